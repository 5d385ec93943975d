#pragma once

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// Another application's SQLite file at path, in the given journal mode; returns its bytes, so a
// test can show that they are left as they were. Empty when the file could not be made.
inline QByteArray MakeForeignSqliteFile(const QString& path,
                                        const QString& journalMode = QStringLiteral("WAL"))
{
    bool made = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            made = q.exec(QStringLiteral("PRAGMA journal_mode=") + journalMode) &&
                   q.exec(QStringLiteral("CREATE TABLE jegyzet (id INTEGER PRIMARY KEY, szoveg TEXT)")) &&
                   q.exec(QStringLiteral("INSERT INTO jegyzet (szoveg) VALUES ('más program adata')"));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    QFile f(path);
    if (!made || !f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
