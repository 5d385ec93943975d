#pragma once

#include "engine/folderuse.h"
#include "engine/server.h"
#include "engine/serveruse.h"
#include "maintenance/paradoximport.h"
#include "maintenance/progress.h"
#include "maintenance/transfer.h"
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
void TellTransferEnding(const Maintenance::TransferResult& result, QWidget* owner);

// The program's picture at the top left of its window.
QPixmap MaintenancePicture(int size);

// The maintenance program's only window: the database folder, "Karbantartás" (index
// rebuild), "Verzióváltás" (upgrade, after bringing over a Paradox folder), "Bezár" and
// "Áttöltés kiszolgálóra". When the settings name a server, the first two work on the catalogue
// there, and the transfer copies the folder's catalogue onto it.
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
    void btnAttoltesClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    bool OpeningSequence();
    bool OpenConnection(const QString& notDone);
    // The server catalogue on the connection, under exclusive use; false (and told why) otherwise.
    // An empty server database is offered a new catalogue when offerNew is set.
    bool ServerPasswordKnown(const QString& notDone);
    bool UpgradeOpenCatalogue(); // runs the upgrade on the open connection and tells how it ended
    bool OpenServer(const QString& notDone, bool offerNew);
    void ServerRebuild();
    void ServerUpgrade();
    // A local catalogue at the current schema to copy from: the folder itself, or a work copy in
    // work brought over from Paradox and/or upgraded. Empty (and told why) when there is none.
    QString TransferSource(const QString& work);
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
    QPushButton* btnAttoltes;
    QLabel* lblKiszolgalo;
    QPlainTextEdit* Memo1;
    QLabel* Label2;
    QProgressBar* ProgressBar1;

    QString m_folder; // without a trailing separator
    bool m_running = false;
    Engine::FolderUse m_folderUse;   // held while an operation works on the folder
    Engine::ServerSettings m_server; // from the settings; not set: the folder is the catalogue
    Engine::ServerUse m_serverUse;   // held while an operation works on the server catalogue
};
