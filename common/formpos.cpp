#include "common/formpos.h"

#include "common/folders.h"
#include "common/settingsfile.h"

#include <QFont>
#include <QLayout>
#include <QPointer>
#include <QToolBar>
#include <QWidget>
#include <QWindow>

#include <algorithm>

QPoint LoadFormPos(const QString& section)
{
    return QPoint(IniReadInt(section, QStringLiteral("Left"), 10),
                  IniReadInt(section, QStringLiteral("Top"), 10));
}

QRect FitToArea(qint64 left, qint64 top, qint64 width, qint64 height, const QRect& area,
                const QMargins& frame)
{
    // R and B are the coordinates just past the work area (x + width), not QRect::right(), which
    // is one less: a window exactly as wide as the area, placed at its left, fits.
    const qint64 ax = area.x();
    const qint64 ay = area.y();
    const qint64 r = ax + area.width();
    const qint64 b = ay + area.height();
    const qint64 fw = qint64(frame.left()) + frame.right();
    const qint64 fh = qint64(frame.top()) + frame.bottom();
    width = std::clamp<qint64>(width, 1, std::max<qint64>(1, area.width() - fw));
    height = std::clamp<qint64>(height, 1, std::max<qint64>(1, area.height() - fh));
    if (left > r)
        left = ax;
    if (top > b)
        top = ay;
    if (left + fw + width > r)
        left = r - fw - width;
    if (top + fh + height > b)
        top = b - fh - height;
    left = std::max(left, ax);
    top = std::max(top, ay);
    return QRect(int(left), int(top), int(width), int(height));
}

QRect LoadFormBounds(const QString& section, int left, int top, int width, int height)
{
    left = IniReadInt(section, QStringLiteral("Left"), left);
    top = IniReadInt(section, QStringLiteral("Top"), top);
    // A size of zero or less is no size: the window keeps its own.
    const int w = IniReadInt(section, QStringLiteral("Width"), width);
    const int h = IniReadInt(section, QStringLiteral("Height"), height);
    return FitToArea(left, top, w > 0 ? w : width, h > 0 ? h : height, WorkArea());
}

bool SaveFormPos(const QString& section, int left, int top)
{
    bool ok = IniWriteInt(section, QStringLiteral("Left"), left);
    ok = IniWriteInt(section, QStringLiteral("Top"), top) && ok;
    return ok;
}

bool SaveFormBounds(const QString& section, int left, int top, int width, int height)
{
    bool ok = SaveFormPos(section, left, top);
    ok = IniWriteInt(section, QStringLiteral("Width"), width) && ok;
    ok = IniWriteInt(section, QStringLiteral("Height"), height) && ok;
    return ok;
}

namespace {

constexpr const char* kPlacedFrame = "lerovaniPlacedFrame";
constexpr const char* kPlacedNormal = "lerovaniPlacedNormal";

// The room the window manager's decoration takes around the client area; empty until the
// window has been shown with a frame.
QMargins frameMargins(const QWidget* w)
{
    const QRect f = w->frameGeometry();
    const QRect g = w->geometry();
    return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
}

// Placed before the window manager had framed the window: once the frame is known, a window
// whose frame reaches past the work area is pulled onto it again, with the same client size where
// that fits. Deletes itself after that one check.
class FrameCheck : public QObject
{
public:
    explicit FrameCheck(QWidget* w) : QObject(w)
    {
        setObjectName(name());
        w->installEventFilter(this);
    }
    static QString name() { return QStringLiteral("lerovaniFrameCheck"); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Move && e->type() != QEvent::Resize && e->type() != QEvent::Show)
            return false;
        auto* w = static_cast<QWidget*>(o);
        if (!w->isVisible())
            return false;
        if (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) {
            deleteLater();
            return false;
        }
        if (frameMargins(w).isNull())
            return false;
        w->removeEventFilter(this);
        deleteLater();
        // Looked at once the show has finished, when the widget's geometry is the window's.
        QPointer<QWidget> guard(w);
        QMetaObject::invokeMethod(
            w,
            [guard] {
                if (!guard || !guard->isVisible() ||
                    (guard->windowState() & ~Qt::WindowActive) != Qt::WindowNoState)
                    return;
                if (!WorkArea().contains(guard->frameGeometry()))
                    PlaceWindow(guard, guard->frameGeometry().topLeft(), guard->size());
            },
            Qt::QueuedConnection);
        return false;
    }
};

} // namespace

void PlaceWindow(QWidget* w, const QPoint& framePos, const QSize& clientSize)
{
    if (!w)
        return;
    // A size the layout still owes the window (after a font change, say) is taken now, so that the
    // window is not resized, and so placed anew by the platform, after it has been placed here.
    if (w->layout())
        w->layout()->activate();
    const QRect r = FitToArea(framePos.x(), framePos.y(), clientSize.width(), clientSize.height(), WorkArea(),
                              frameMargins(w));
    w->resize(r.size());
    // Before the window exists move() places its frame. Once it exists but is not yet on screen
    // (in a show event) move() would place the client area, which leaves the frame above and left
    // of where it was saved and so creeps with every run; the frame position is told explicitly.
    w->move(r.topLeft());
    if (w->testAttribute(Qt::WA_WState_Created) && w->windowHandle())
        w->windowHandle()->setFramePosition(r.topLeft());
    // What was placed, for a window that is then shown maximised and never in its normal state.
    w->setProperty(kPlacedFrame, r);
    w->setProperty(kPlacedNormal, w->normalGeometry());
    if (frameMargins(w).isNull() && w->isWindow() &&
        !w->findChild<QObject*>(FrameCheck::name(), Qt::FindDirectChildrenOnly))
        new FrameCheck(w);
}

QRect WindowPlacement(const QWidget* w)
{
    if (!w)
        return QRect();
    if (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        const QRect n = w->normalGeometry();
        if (n == w->property(kPlacedNormal).toRect())
            return w->property(kPlacedFrame).toRect();
        if (n.isValid()) {
            const QMargins m = frameMargins(w);
            return QRect(n.topLeft() - QPoint(m.left(), m.top()), n.size());
        }
    }
    return QRect(w->frameGeometry().topLeft(), w->size());
}

void RestoreFormPos(QWidget* w)
{
    if (!w || w->objectName().isEmpty())
        return;
    // A dialog not yet shown has not taken the size of its layout yet; it is kept on screen with that size.
    if (!w->isVisible() && !w->testAttribute(Qt::WA_Resized))
        w->adjustSize();
    PlaceWindow(w, LoadFormPos(w->objectName()), w->size());
}

bool StoreFormPos(QWidget* w)
{
    if (!w || w->objectName().isEmpty())
        return false;
    const QRect g = WindowPlacement(w);
    return SaveFormPos(w->objectName(), g.x(), g.y());
}

void RestoreFormBounds(QWidget* w, const QSize& designSize)
{
    if (!w || w->objectName().isEmpty())
        return;
    const QSize design = designSize.isValid() ? designSize : w->size();
    const QRect r = LoadFormBounds(w->objectName(), 10, 10, design.width(), design.height());
    PlaceWindow(w, r.topLeft(), r.size());
}

bool StoreFormBounds(QWidget* w)
{
    if (!w || w->objectName().isEmpty())
        return false;
    const QRect g = WindowPlacement(w);
    return SaveFormBounds(w->objectName(), g.x(), g.y(), g.width(), g.height());
}

void ApplyFontSize(QWidget* w, int pointSize)
{
    // A size of 0 or less cannot be set on a font; the window keeps the one it has.
    if (!w || pointSize <= 0)
        return;
    QFont f = w->font();
    f.setPointSize(pointSize);
    w->setFont(f);
    FitToolBars(w);
}

int ToolBarsWidth(const QWidget* window)
{
    if (!window)
        return 0;
    int need = 0;
    for (const QToolBar* tb : window->findChildren<QToolBar*>()) {
        if (tb->isHidden() || tb->orientation() != Qt::Horizontal)
            continue;
        // What the bar needs with every command on it, plus the room the window keeps around it.
        const QMargins m = window->layout() ? window->layout()->contentsMargins() : QMargins();
        need = std::max(need, tb->sizeHint().width() + m.left() + m.right());
    }
    return need;
}

void FitToolBars(QWidget* window)
{
    if (!window || !window->isWindow())
        return;
    const int need = ToolBarsWidth(window);
    if (need <= 0)
        return;
    window->setMinimumWidth(std::min(need, WorkArea().width()));
    if (window->width() < window->minimumWidth())
        window->resize(window->minimumWidth(), window->height());
}
