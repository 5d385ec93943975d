#pragma once

#include <QString>

class QWidget;

// Every question and error of the programs reaches the user through these boxes.
// Button texts come from Qt's Hungarian translation, which the programs install.
bool AskConfirm(const QString& msg, const QString& caption, QWidget* owner = nullptr);
// The same question with Nem as the default button, where Enter must not choose the risky answer.
bool AskConfirmDefaultNo(const QString& msg, const QString& caption, QWidget* owner = nullptr);
void ShowError(const QString& msg, QWidget* owner = nullptr);
void ShowWarning(const QString& msg, QWidget* owner = nullptr);
void ShowInfo(const QString& msg, QWidget* owner = nullptr);

// File dialogs: filter in Qt's syntax ("Szöveg (*.txt);;Minden fájl (*)"); empty result = cancelled.
QString AskOpenFileName(QWidget* owner, const QString& title, const QString& dir, const QString& filter);
QString AskSaveFileName(QWidget* owner, const QString& title, const QString& dir, const QString& filter);

// The file dialogs run as modal windows named "FileDialog", the message boxes as ones named
// "MessageBox". The file dialog keeps the start path and filter it was asked with in these properties.
inline constexpr const char* FileDialogDirProperty = "askedDir";
inline constexpr const char* FileDialogFilterProperty = "askedFilter";
