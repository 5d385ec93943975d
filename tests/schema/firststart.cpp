// Starts on a database folder the way the catalogue does, for the tests that start several
// copies at once or kill one in the middle: "start <folder> <items>" says "ready", waits for
// one line on its input, makes the database when there is none, opens it and saves items.
#include "engine/database.h"
#include "engine/dberror.h"
#include "schema/schema.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 || args[1] != QLatin1String("start"))
        return 2;
    const QString folder = args[2];
    const int items = args[3].toInt();
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 2;
    try {
        if (!Engine::Database::hasDatabase(folder))
            Schema::ensureDatabase(folder);
        const QString c = QStringLiteral("copy");
        Schema::openCatalogue(c, folder);
        for (int i = 0; i < items; ++i) {
            Engine::Database::begin(c);
            Engine::Database::exec(
                c,
                QStringLiteral("INSERT INTO konyv (az, tipus, cim) SELECT IFNULL(MAX(az), 0) + 1, "
                               "1, :c FROM konyv"),
                {{QStringLiteral(":c"), QStringLiteral("%1 #%2").arg(app.applicationPid()).arg(i)}});
            Engine::Database::commit(c);
        }
        Engine::Database::close(c);
    } catch (const Engine::DbError& e) {
        QTextStream(stderr) << e.message() << Qt::endl;
        return 1;
    }
    out << "ok" << Qt::endl;
    return 0;
}
