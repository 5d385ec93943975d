#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The one-line input dialog behind AskString.
class Tfrm_InpStr : public QDialog
{
    Q_OBJECT

public:
    Tfrm_InpStr(const QString& caption, const QString& prompt, const QString& value, bool normalCase,
                int maxLength, QWidget* parent = nullptr);

    QString text() const;
    // Earlier entries offered while typing: any entry holding the typed text, letter case ignored.
    void setCompletions(const QStringList& entries);
    // Called by OK; when it refuses, the dialog stays open.
    std::function<bool(const QString& text)> save;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    QLabel* Label1 = nullptr;
    QLabel* Image1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};

// AskString whose box offers completions (see Tfrm_InpStr::setCompletions); the test hook of
// AskString answers it too.
bool AskStringCompleting(const QString& caption, const QString& prompt, QString& value, bool normalCase,
                         int maxLength, const QStringList& completions, QWidget* parent = nullptr);
