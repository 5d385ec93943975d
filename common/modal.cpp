#include "common/modal.h"

#include <QDialog>
#include <QFileDialog>

namespace {

ModalStandIn& standIn()
{
    static ModalStandIn s;
    return s;
}

} // namespace

int ExecModal(QDialog& dlg)
{
    if (standIn())
        return standIn()(dlg);
    return dlg.exec();
}

QString ChosenPath(const QFileDialog& dlg)
{
    const QVariant chosen = dlg.property(ChosenPathProperty);
    if (chosen.isValid())
        return chosen.toString();
    return dlg.selectedFiles().value(0);
}

ModalStandIn setModalStandIn(ModalStandIn s)
{
    ModalStandIn old = std::move(standIn());
    standIn() = std::move(s);
    return old;
}
