#pragma once

#include "tests/support/closemodals.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

inline void activate(QWidget* w)
{
    w->activateWindow();
    QApplication::setActiveWindow(w);
}

// The watchers still waiting for their window.
inline QList<QPointer<QTimer>>& PendingWatchers()
{
    static QList<QPointer<QTimer>> list;
    return list;
}

// Runs fn on the modal window called name as soon as it is the active modal widget. A window that
// fn leaves open (a failed check returns early) is closed with the cancel result, so no test waits.
// A window that must appear and does not within timeoutMs fails the test.
inline void whenShown(const QString& name, std::function<void(QDialog*)> fn, int timeoutMs = 10000,
                      bool mustAppear = true)
{
    auto* timer = new QTimer;
    PendingWatchers().append(timer);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, name, fn, timeoutMs, mustAppear] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dlg && dlg->objectName() == name && dlg->isVisible()) {
            timer->stop();
            timer->deleteLater();
            activate(dlg);
            (void)QTest::qWaitForWindowActive(dlg, 1000);
            fn(dlg);
            if (dlg->isVisible())
                dlg->reject();
            return;
        }
        if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            if (!mustAppear)
                return;
            QTest::qFail(qPrintable(QStringLiteral("%1 did not appear").arg(name)), __FILE__, __LINE__);
            CloseAllModals();
        }
    });
    timer->start(5);
}

// Forgets the watchers whose window has not come (rightly so, in some tests), so that none acts
// in the next test.
inline void StopWatching()
{
    for (const QPointer<QTimer>& t : PendingWatchers())
        delete t.data();
    PendingWatchers().clear();
}
