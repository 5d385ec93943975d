// paradox_probe <table.DB> <folder>: reads the table and imports it into a new database in
// folder, as the version change does. Exit 0: imported; 2: refused with a message (printed);
// anything else, or no end at all, is a fault. Run in a child process by the tests and by
// bench/paradox, so that a hang or crash is seen and not suffered.

#include "engine/database.h"
#include "engine/dberror.h"
#include "maintenance/paradox/paradoxreader.h"
#include "maintenance/paradoximport.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: paradox_probe <table.DB> <folder>\n");
        return 64;
    }
    QString error;
    const auto table = Maintenance::ParadoxReader::read(args[1], {}, &error);
    if (!table) {
        if (error.isEmpty())
            return 3; // refused without saying why
        std::printf("%s\n", qPrintable(error));
        return 2;
    }
    if (table->rows.size() != table->recordCount)
        return 4;
    for (const QVector<QVariant>& row : table->rows)
        if (row.size() != table->fields.size())
            return 4;
    if (!QDir().mkpath(args[2]))
        return 5;
    try {
        Engine::Database::open(QStringLiteral("probe"), args[2], Engine::Database::OpenMode::CreateIfMissing);
    } catch (const Engine::DbError& e) {
        std::printf("%s\n", qPrintable(e.message()));
        return 5;
    }
    Maintenance::TableImportReport report;
    const bool imported = Maintenance::ImportParadoxTable(QStringLiteral("probe"), *table, &error, &report);
    Engine::Database::close(QStringLiteral("probe"));
    if (!imported) {
        if (error.isEmpty())
            return 3;
        std::printf("%s\n", qPrintable(error));
        return 2;
    }
    return 0;
}
