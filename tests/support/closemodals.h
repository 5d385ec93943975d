#pragma once

#include <QApplication>
#include <QDialog>
#include <QWidget>

// Closes every modal window still open (a check that failed inside one leaves it up), so that
// no test waits for a human.
inline void CloseAllModals()
{
    for (int guard = 0; guard < 10; ++guard) {
        QWidget* m = QApplication::activeModalWidget();
        if (!m)
            return;
        if (auto* d = qobject_cast<QDialog*>(m))
            d->reject();
        else
            m->close();
    }
}
