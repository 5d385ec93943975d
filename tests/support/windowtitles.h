#pragma once

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// The title the desktop shows for a window: the platform appends the application's display name
// (after a dash) to every title that does not already end with it, whenever one has been set.
inline QString ShownWindowTitle(const QWidget* w)
{
    const QString title = w->windowTitle();
    const QString display = QGuiApplication::applicationDisplayName();
    if (display == QCoreApplication::applicationName() || title.endsWith(display))
        return title;
    return title.isEmpty() ? display : title + QStringLiteral(" \u2014 ") + display;
}

// Watches every top-level window shown while it lives and records the ones whose shown title
// is not exactly their caption, or that have no caption at all. Tests create one and check
// mismatches() at the end: "objectName: shown title".
class WindowTitleWatcher : public QObject
{
public:
    WindowTitleWatcher() { qApp->installEventFilter(this); }
    ~WindowTitleWatcher() override { qApp->removeEventFilter(this); }

    QStringList mismatches() const { return m_bad; }
    int windowsSeen() const { return m_seen; }

    // For a window that is already on screen.
    void check(const QWidget* w)
    {
        ++m_seen;
        const QString shown = ShownWindowTitle(w);
        if (w->windowTitle().isEmpty() || shown != w->windowTitle())
            m_bad.append(w->objectName() + QStringLiteral(": ") + shown);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            // Tool tips, pop-up menus and the like have no title bar.
            if (w->isWindow() && !(w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip ||
                                   w->windowType() == Qt::SplashScreen))
                check(w);
        }
        return false;
    }

private:
    QStringList m_bad;
    int m_seen = 0;
};
