// Times the exports on a generated catalogue and compares each with sqlite3 -csv of the same rows.
//   bench_export [database folder=/tmp/cat100k]
// Make the folder once: build/bin/lerovani_gen /tmp/cat100k 100000
#include "catalog/export/delimited.h"
#include "catalog/export/gridhtml.h"
#include "catalog/export/xlsxexport.h"
#include "catalog/main/kindviews.h"
#include "catalog/ui/beall.h"
#include "catalog/ui/dbgrid.h"
#include "engine/database.h"
#include "engine/table.h"
#include "schema/schema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QProcess>
#include <QSaveFile>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

namespace {

// Both times are in seconds.
struct Figure
{
    double wall = 0;
    double cpu = 0;
};

// Measures wall time with QElapsedTimer and CPU time with std::clock around one call; for example,
// 250,000,000 ns of wall time is reported as 0.25 s.
Figure timed(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    const std::clock_t c0 = std::clock();
    work();
    return {double(t.nsecsElapsed()) / 1e9, double(std::clock() - c0) / CLOCKS_PER_SEC};
}

// Opens konyv the way the main window does. For a tipus above 0 the table is filtered to that kind
// and follows idx_sorszam; for 0 it holds every item with no filter.
std::unique_ptr<Engine::Table> catalogue(int tipus)
{
    auto t = std::make_unique<Engine::Table>(CatalogConnection());
    t->setTableName(QStringLiteral("konyv.DB"));
    t->setFieldDefs(Schema::boundKonyvFields());
    // As the main window binds it.
    t->addCalcField(QStringLiteral("polconstr"), Engine::FieldType::String, 10);
    // The calculated column turns polcon into Igen or Nem, so the exports pay for calculated
    // fields too.
    t->setCalcFields([](Engine::RowRef r) {
        r.setValue(QStringLiteral("polconstr"), r.value(QStringLiteral("polcon")).toBool()
                                                    ? QStringLiteral("Igen")
                                                    : QStringLiteral("Nem"));
    });
    if (tipus > 0) {
        t->setFilter(QStringLiteral("(tipus=%1)").arg(tipus));
        t->setFiltered(true);
        t->setIndexName(QStringLiteral("idx_sorszam"));
    }
    t->open();
    return t;
}

// Joins the bound field names, so sqlite3 selects exactly the columns the table exports.
QString fieldList()
{
    QStringList names;
    for (const Engine::FieldInfo& f : Schema::boundKonyvFields())
        names.append(f.name);
    return names.join(QLatin1Char(','));
}

// Runs sqlite3 with CSV output and a header into out, and returns the wall seconds, process start
// included; the exit status is not checked.
double sqliteCsv(const QString& db, const QString& sql, const QString& out)
{
    QProcess p;
    p.setStandardOutputFile(out);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), QStringLiteral("-header"), db, sql});
    p.waitForFinished(-1);
    return double(t.nsecsElapsed()) / 1e9;
}

// Prints one result line: the wall and CPU times, ok or MISSED against limit, and the ratio to
// sqlite3. When sqlite3 did not run, the ratio is 0; for example, 0.6 s against 0.2 s prints 3.0.
void report(const char* what, int rows, const Figure& f, double limit, double sqlite, const QString& file)
{
    std::printf("%-34s %7d rows  %6.3f s (cpu %6.3f s, target <= %.1f s %s)  sqlite3 -csv %6.3f s  ratio "
                "%5.1f  %lld bytes\n",
                what, rows, f.wall, f.cpu, limit, f.wall <= limit ? "ok" : "MISSED", sqlite,
                sqlite > 0 ? f.wall / sqlite : 0.0, QFileInfo(file).size());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/cat100k");
    const QString db = folder + QStringLiteral("/lerovani.sqlite");
    if (!QFileInfo::exists(db)) {
        std::fprintf(stderr, "No catalogue in %s; make one with lerovani_gen.\n", qPrintable(folder));
        return 1;
    }
    // Without sqlite3 on the path, every comparison reports 0 s.
    const bool haveSqlite = !QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty();
    Engine::Database::open(CatalogConnection(), folder);
    QTemporaryDir out;
    // These queries select the same rows in the same order as catalogue(1) and catalogue(0): books
    // by sorszam, all items by az.
    const QString books =
        QStringLiteral("SELECT %1 FROM konyv WHERE tipus=1 ORDER BY sorszam").arg(fieldList());
    const QString all = QStringLiteral("SELECT %1 FROM konyv ORDER BY az").arg(fieldList());
    const auto sqlite = [&](const QString& sql, const QString& name) {
        if (!haveSqlite)
            return 0.0;
        sqliteCsv(db, sql, out.filePath(name)); // warms the file cache
        return sqliteCsv(db, sql, out.filePath(name));
    };

    // Exports one view with every field chosen; the callback returns true on each call. The timing
    // includes opening and committing the file, and the lambda returns the time together with the
    // record count.
    const auto delimited = [&](int tipus, const QString& name) {
        auto table = catalogue(tipus);
        const TableSource source(table.get());
        DelimitedOptions o;
        o.chosen = QList<bool>(source.fields().size(), true);
        int rows = 0;
        const Figure f = timed([&] {
            QSaveFile file(out.filePath(name));
            file.open(QIODevice::WriteOnly);
            rows = WriteDelimited(source, o, &file, [](int) { return true; }).records;
            file.commit();
        });
        return std::pair{f, rows};
    };
    {
        // These are baselines for what any export must spend: reading every value through
        // TableSource, then through one query. Counting the non-null values into sum, which is
        // then printed, keeps both loops from being dropped.
        auto table = catalogue(0);
        const TableSource source(table.get());
        const int n = source.recordCount(), m = int(source.fields().size());
        qint64 sum = 0;
        const Figure f = timed([&] {
            for (int r = 0; r < n; ++r)
                for (int c = 0; c < m; ++c)
                    sum += source.value(r, c).isNull() ? 0 : 1;
        });
        std::printf("reading all values only: %.3f s (cpu %.3f s) %lld\n", f.wall, f.cpu, sum);
        const Figure g = timed([&] {
            QSqlQuery q(Engine::Database::handle(CatalogConnection()));
            // Forward-only, so the query does not keep the rows it has already passed.
            q.setForwardOnly(true);
            q.exec(QStringLiteral("SELECT %1 FROM konyv ORDER BY az").arg(fieldList()));
            while (q.next())
                for (int c = 0; c < m; ++c)
                    sum += q.value(c).isNull() ? 0 : 1;
        });
        std::printf("reading by one query: %.3f s (cpu %.3f s) %lld\n", g.wall, g.cpu, sum);
    }
    {
        const double s = sqlite(books, QStringLiteral("books_sqlite.csv"));
        auto [f, rows] = delimited(1, QStringLiteral("books.csv"));
        report("delimited, books view", rows, f, 0.5, s, out.filePath(QStringLiteral("books.csv")));
    }
    {
        const double s = sqlite(all, QStringLiteral("all_sqlite.csv"));
        auto [f, rows] = delimited(0, QStringLiteral("all.csv"));
        report("delimited, all items", rows, f, 3.0, s, out.filePath(QStringLiteral("all.csv")));
    }
    {
        // The HTML export reads its columns from a real grid, so one is built over the books table
        // with the first kind view.
        const double s = sqlite(books, QStringLiteral("books_sqlite.csv"));
        auto table = catalogue(1);
        DBGrid grid;
        const KindView& view = kindViews().first();
        grid.setTable(table.get(), view.columns);
        grid.resize(1000, 600);
        // Each column width is its share of 1000 pixels; for example, a share of 0.25 gives 250.
        for (int i = 0; i < view.columns.size(); ++i)
            grid.setColumnWidth(i, int(view.columns[i].share * 1000));
        const TableSource source(table.get());
        int rows = 0;
        const QString name = out.filePath(QStringLiteral("books.htm"));
        const Figure f = timed([&] {
            QSaveFile file(name);
            file.open(QIODevice::WriteOnly);
            rows = WriteGridHtmlTo(&file, view.htmlTitle, GridHtmlColumns(&grid), source,
                                   QDateTime::currentDateTime(),
                                   QStringLiteral("Vemla Lerovani - otthoni célra"))
                       .records;
            file.commit();
        });
        report("HTML, books view", rows, f, 0.5, s, name);
    }
    {
        const double s = sqlite(books, QStringLiteral("books_sqlite.csv"));
        auto table = catalogue(1);
        const TableSource source(table.get());
        int rows = 0;
        const QString name = out.filePath(QStringLiteral("books.xlsx"));
        const Figure f = timed([&] {
            QSaveFile file(name);
            file.open(QIODevice::WriteOnly);
            // Exports every field of the books view to xlsx.
            rows = WriteXlsx(source, QList<bool>(source.fields().size(), true), &file).records;
            file.commit();
        });
        report("xlsx, books view", rows, f, 3.0, s, name);
    }
    Engine::Database::close(CatalogConnection());
    return 0;
}
