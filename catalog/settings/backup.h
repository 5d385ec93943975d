#pragma once

#include "engine/server.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// Backup archive of a database folder: every file below it under its relative path, Deflate at
// the highest level. The database file goes in as a snapshot taken in one read transaction, so a
// copy saving meanwhile never leaves a torn page in the archive; the presence files of running
// copies and the database's journal are left out. The archive replaces a file of the same name
// only once it is complete.

// HomeDir/Archiv/yyyymmdd.zip
QString ArchiveFolder(const QString& homeDir);
QString ProposedArchiveName(const QString& homeDir, const QDate& day);

// The files of folder that go into its archive, relative paths with "/", in a stable order.
// Files that belong to the archive being written (it may lie inside the folder) are left out.
QStringList BackupEntries(const QString& folder, const QString& archive = QString());

struct BackupResult
{
    enum Outcome { Done, Failed, Cancelled };
    Outcome outcome = Failed;
    QString error; // Hungarian, for the user, when Failed
};

// Writes the archive; runs on any thread and shows no window. progress gets 0..1; stop, when set,
// ends the work without an archive.
BackupResult WriteBackupArchive(const QString& folder, const QString& archive,
                                const std::function<void(double)>& progress = {},
                                const std::atomic<bool>* stop = nullptr);

// The backup of a catalogue on a server: a snapshot of the server database, read in one
// repeatable-read, read-only transaction on a connection of its own, written as a local catalogue
// (the entry lerovani.sqlite, with every table, key and index), so that the archive unpacked into a
// folder is a catalogue the program opens as a local one. The server is only read.
BackupResult WriteServerBackupArchive(const Engine::ServerSettings& server, const QString& archive,
                                      const std::function<void(double)>& progress = {},
                                      const std::atomic<bool>* stop = nullptr);
