#pragma once

#include <functional>

class QDialog;
class QFileDialog;
class QString;

// Every modal window of the programs (message boxes, file and folder dialogs, one-line inputs,
// choosers, report settings) is run through ExecModal. Without a stand-in it is dlg.exec(). A
// stand-in (tests, benchmarks) gets the dialog fully built, with its objectName, caption and
// controls, answers it in place of the user (sets its controls, presses its buttons) and returns the
// result code exec() would have returned.
int ExecModal(QDialog& dlg);

// A QFileDialog cannot be made to select a path that does not exist; a stand-in answering a file or
// folder dialog puts the chosen path in this property instead, and ChosenPath reads it back.
inline constexpr const char* ChosenPathProperty = "chosenPath";
// The path the user accepted in a file or folder dialog.
QString ChosenPath(const QFileDialog& dlg);

using ModalStandIn = std::function<int(QDialog& dlg)>;
// An empty function brings the real windows back. Returns the stand-in it replaces.
ModalStandIn setModalStandIn(ModalStandIn standIn);
