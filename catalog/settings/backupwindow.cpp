/*
 * Runs the backup command: it closes the catalogue, asks for an archive name, then writes the
 * archive on a worker thread while a modal progress dialog and a local event loop keep the GUI
 * thread responsive. The worker posts progress to the dialog as queued calls, and the dialog's
 * cancel button sets a shared atomic flag that the writer receives. A scope guard reopens the
 * catalogue on every return path, the early ones included.
 */
#include "catalog/settings/backupwindow.h"

#include "catalog/settings/backup.h"
#include "common/folders.h"
#include "common/messages.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

// Resolution of the progress bar: a fraction of 0.4375 from the writer becomes int(0.4375 * 1000)
// = 437 of 1000.
constexpr int kSteps = 1000;

} // namespace

void BackupDatabase(const BackupContext& context, QWidget* parent)
{
    if (context.closeCatalogue)
        context.closeCatalogue();
    // Declared right after the close, so every later return, the early ones included, reopens the
    // catalogue.
    const auto reopen = qScopeGuard([&context] {
        if (context.reopenCatalogue)
            context.reopenCatalogue();
    });

    const QString folder = ArchiveFolder(HomeDir());
    if (!QDir().mkpath(folder)) {
        ShowError(
            QStringLiteral("Az archívum mappa nem hozható létre: %1").arg(QDir::toNativeSeparators(folder)),
            parent);
        return;
    }
    QString archive = AskSaveFileName(parent, QStringLiteral("Adatbázis mentés"),
                                      ProposedArchiveName(HomeDir(), QDate::currentDate()),
                                      QStringLiteral("ZIP archívumok (*.zip)"));
    if (archive.isEmpty())
        return;
    // A name typed without an extension, such as mentes, becomes mentes.zip; a name like
    // mentes.bak keeps its own suffix.
    if (QFileInfo(archive).suffix().isEmpty())
        archive += QStringLiteral(".zip");

    QProgressDialog bar(QStringLiteral("Az adatbázis archiválása..."), QStringLiteral("Mégsem"), 0, kSteps,
                        parent);
    bar.setObjectName(QStringLiteral("frm_Mentes"));
    bar.setWindowTitle(QStringLiteral("Adatbázis mentés"));
    bar.setWindowModality(Qt::ApplicationModal);
    bar.setMinimumDuration(0);
    bar.setAutoClose(false);
    bar.setAutoReset(false);
    bar.setValue(0);

    // Compression runs beside the GUI thread so the window keeps painting and the bar moves.
    std::atomic<bool> stop{false};
    BackupResult result;
    const QString source = context.folder;
    const Engine::ServerSettings server = context.server;
    // Captures by reference, including bar, result and stop. wait() below returns before this
    // function does, so the captured locals outlive the thread.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        const auto progress = [&bar](double done) {
            const int value = int(done * kSteps);
            QMetaObject::invokeMethod(
                &bar, [&bar, value] { bar.setValue(value); }, Qt::QueuedConnection);
        };
        result = server.isSet() ? WriteServerBackupArchive(server, archive, progress, &stop)
                                : WriteBackupArchive(source, archive, progress, &stop);
    }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QObject::connect(&bar, &QProgressDialog::canceled, &bar, [&stop] { stop = true; });
    worker->start();
    bar.show();
    // Quits when the thread finishes. wait() then makes sure the thread has ended before result is
    // read, and removePostedEvents drops any progress calls still queued for bar.
    loop.exec();
    worker->wait();
    QCoreApplication::removePostedEvents(&bar, QEvent::MetaCall);
    bar.close();

    // Done and Cancelled both end without a message; only Failed shows the writer's text.
    if (result.outcome == BackupResult::Failed)
        ShowError(QStringLiteral("Hiba az archiválás közben\r\n") + result.error, parent);
}
