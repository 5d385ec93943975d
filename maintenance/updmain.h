#pragma once

#include "engine/folderuse.h"
#include "maintenance/paradoximport.h"
#include "maintenance/progress.h"
#include "maintenance/upgrade.h"
#include "maintenance/usertalk.h"

#include <QDialog>
#include <QPixmap>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The workers' questions as message boxes over owner, the code page as a choice list; a table's
// troubled import is told at once.
Maintenance::UserTalk BoxTalk(QWidget* owner);

// How a worker ended, told in one message box over owner (none for a plain success).
void TellUpgradeEnding(const Maintenance::UpgradeResult& result, QWidget* owner);
void TellImportEnding(const Maintenance::ImportResult& result, QWidget* owner);
void TellOfferEnding(const Maintenance::ImportResult& result, QWidget* owner);

// The program's picture at the top left of its window.
QPixmap MaintenancePicture(int size);

// The maintenance program's only window: the database folder, "Karbantartás" (index
// rebuild), "Verzióváltás" (upgrade, after bringing over a Paradox folder) and "Bezár".
class Tfrm_Upd_Main : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrm_Upd_Main(QWidget* parent = nullptr);

    static QString version() { return QStringLiteral("8.0.0.233"); }
    static QString connectionName() { return QStringLiteral("Lerovani_Upd"); }

public slots:
    void Button1Click();
    void Button3Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    bool OpeningSequence();
    bool OpenConnection(const QString& notDone);
    // Takes the maintenance lock; false (and told why) while another copy works on the folder.
    bool TakeFolder(const QString& notDone);
    void CloseConnection();
    void ResetProgress();
    Maintenance::Progress progress();

    QLabel* Image1;
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* Button1;
    QPushButton* Button3;
    QPushButton* Button2;
    QPlainTextEdit* Memo1;
    QLabel* Label2;
    QProgressBar* ProgressBar1;

    QString m_folder; // without a trailing separator
    bool m_running = false;
    Engine::FolderUse m_folderUse; // held while an operation works on the folder
};
