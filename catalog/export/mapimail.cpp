#include "catalog/export/mapimail.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

int SendMapiMail(const QString& subject, const QString& body, const QString& attachment)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty())
        return -1;
    // Started directly with its arguments: nothing in a file name is read by a shell.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(program);
    process->setArguments({QStringLiteral("--subject"), subject, QStringLiteral("--body"), body,
                           QStringLiteral("--attach"), attachment});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->start();
    if (!process->waitForStarted(3000)) {
        process->deleteLater();
        return 1;
    }
    if (process->waitForFinished(3000))
        return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : 1;
    // A mail program that keeps its starter waiting is left to run; the user sees its window.
    return 0;
}
