// Times the catalogue's work on a PostgreSQL server against the same catalogue in a local folder, in
// one run: opening the catalogue up to the first painted view, tab switch, sort change and one search
// keystroke (each with its repaint, as the main window's views do them over the one shared cursor),
// and the detailed search window. The catalogue is generated into a folder and copied into a new
// database of the server by the maintenance program's transfer; the database is dropped at the end.
//   bench_server [items=100000] [--server "host=... port=... user=... password=..."] [--keep]
// --keep leaves the server database there (its name is printed) for a look at the server's plans.
// Without --server, LEROVANI_TEST_PG names the server (scripts/testserver.sh start prints it).
#include "bench/generator/generator.h"
#include "bench/support/benchtiming.h"
#include "catalog/core/kinds.h"
#include "catalog/search/keres.h"
#include "catalog/search/searchsql.h"
#include "catalog/ui/beall.h"
#include "catalog/ui/dbgrid.h"
#include "catalog/ui/tablemodel.h"
#include "common/folders.h"
#include "engine/database.h"
#include "engine/dberror.h"
#include "engine/table.h"
#include "maintenance/transfer.h"
#include "schema/schema.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/testserver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cstdio>
#include <memory>

namespace {

using Bench::Timing;

// The main window's views: one cursor over konyv shared by a grid per kind, filtered to the kind on
// screen and ordered by the index of its sort field; the grids of other kinds sleep.
class CatalogueView : public QWidget
{
public:
    explicit CatalogueView(const QString& connection)
    {
        m_tbl = new Engine::Table(connection, this);
        m_tbl->setTableName(QStringLiteral("Konyv.DB"));
        m_tbl->setFieldDefs(Schema::boundKonyvFields());
        m_tbl->addCalcField(QStringLiteral("polconstr"), Engine::FieldType::String, 10);
        m_tbl->setCalcFields([](Engine::RowRef r) {
            const QVariant p = r.value(QStringLiteral("polcon"));
            r.setValue(QStringLiteral("polconstr"),
                       !p.isNull() && p.toBool() ? QStringLiteral("Igen") : QStringLiteral("Nem"));
        });
        m_tbl->setIndexFieldNames(QStringLiteral("sorszam"));
        m_tbl->setFilter(KindFilter(1));
        m_tbl->setFiltered(true);
        m_tbl->open();
        m_stack = new QStackedLayout(this);
        for (const Core::KindInfo& k : Core::Kinds()) {
            auto* g = new DBGrid(this);
            g->setTable(m_tbl, k.columns);
            m_stack->addWidget(g);
            m_grids.append(g);
        }
        m_sortField.fill(QStringLiteral("azonosito"));
        resize(1000, 700);
    }

    DBGrid* grid() const { return m_grids[m_kind - 1]; }
    void repaint() { grid()->viewport()->repaint(); }

    void showKind(int kind)
    {
        m_lastAz[m_kind] = m_tbl->value(QStringLiteral("az")).toInt();
        m_tbl->beginUpdate();
        for (DBGrid* g : m_grids)
            if (g != m_grids[kind - 1] && g->tableModel())
                g->tableModel()->setSleeping(true);
        m_tbl->setFilter(KindFilter(kind));
        m_tbl->setFiltered(true);
        m_tbl->setIndexName(QStringLiteral("idx_") + m_sortField[kind]);
        m_tbl->locate(QStringLiteral("az"), m_lastAz[kind]);
        m_tbl->endUpdate();
        m_kind = kind;
        m_grids[kind - 1]->tableModel()->setSleeping(false);
        m_stack->setCurrentWidget(m_grids[kind - 1]);
    }

    void sortBy(const QString& field)
    {
        const int az = m_tbl->value(QStringLiteral("az")).toInt();
        m_tbl->setIndexName(QStringLiteral("idx_") + field);
        m_sortField[m_kind] = field;
        m_tbl->locate(QStringLiteral("az"), az);
    }

    // The search box: the typed text located in the sort field, as a prefix, letter case ignored.
    void type(const QString& text) { m_tbl->locate(m_sortField[m_kind], text, {true, true}); }

private:
    Engine::Table* m_tbl;
    QStackedLayout* m_stack;
    QList<DBGrid*> m_grids;
    std::array<QString, 10> m_sortField;
    std::array<int, 10> m_lastAz{};
    int m_kind = 1;
};

struct Figures
{
    double startup = 0;
    Timing tabs, sorts, keys, search;
    QList<int> hits; // rows the detailed search found, per word
};

const QStringList kSearchWords{QStringLiteral("egri"), QStringLiteral("kék ház"), QStringLiteral("zzz"),
                               QStringLiteral("szív"), QStringLiteral("ő")};

Figures measure(const std::function<void()>& openCatalogue)
{
    Figures f;
    QElapsedTimer start;
    start.start();
    openCatalogue();
    auto view = std::make_unique<CatalogueView>(CatalogConnection());
    view->showKind(1);
    view->show();
    (void)QTest::qWaitForWindowExposed(view.get());
    view->repaint();
    f.startup = start.nsecsElapsed() / 1e6;

    const auto repaint = [&] { view->repaint(); };
    for (int round = 0; round < 5; ++round)
        for (int kind : {1, 3, 8, 5, 9, 6})
            Bench::timed(
                f.tabs, [&] { view->showKind(kind); }, repaint);
    view->showKind(1);
    for (int round = 0; round < 5; ++round)
        for (const char* field : {"cim", "szerzo", "kiado_nev", "mufaj_nev", "sorszam", "targykor_nev"})
            Bench::timed(
                f.sorts, [&] { view->sortBy(QString::fromLatin1(field)); }, repaint);
    view->sortBy(QStringLiteral("cim"));
    for (const QString& word :
         {QStringLiteral("az utolsó"), QStringLiteral("egri cs"), QStringLiteral("a kék ház"),
          QStringLiteral("zzz"), QStringLiteral("egy őszi")})
        for (qsizetype n = 1; n <= word.size(); ++n)
            Bench::timed(
                f.keys, [&] { view->type(word.left(n)); }, repaint);

    SearchContext ctx;
    ctx.connection = CatalogConnection();
    ctx.kind = 1;
    Tfrm_Keres w(ctx);
    w.show();
    auto* edit = w.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    auto* grid = w.findChild<DBGrid*>(QStringLiteral("DBGrid1"));
    for (int round = 0; round < 3; ++round)
        for (const QString& word : kSearchWords) {
            edit->setText(word);
            Bench::timed(
                f.search, [&] { w.Button1Click(); }, [&] { grid->viewport()->repaint(); });
            if (round == 0)
                f.hits.append(w.Qry->isActive() ? w.Qry->recordCount() : 0);
        }
    w.close();
    view.reset();
    Engine::Database::close(CatalogConnection());
    return f;
}

void print(const char* where, const Figures& f)
{
    std::printf("\n%s\n", where);
    std::printf("start-up to first painted view: %.1f ms\n", f.startup);
    Bench::report("tab switch", f.tabs);
    Bench::report("sort change", f.sorts);
    Bench::report("search keystroke", f.keys);
    Bench::report("detailed search", f.search);
    QStringList hits;
    for (int i = 0; i < f.hits.size(); ++i)
        hits.append(QStringLiteral("„%1” %2").arg(kSearchWords[i]).arg(f.hits[i]));
    std::printf("detailed search hits: %s\n", qPrintable(hits.join(QStringLiteral(", "))));
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int items = 100000;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--keep") == 0)
            keep = true;
        else if (qstrcmp(argv[i], "--server") == 0 && i + 1 < argc)
            qputenv("LEROVANI_TEST_PG", argv[++i]);
        else
            items = QString::fromLocal8Bit(argv[i]).toInt();
    }
    if (!TestServer()) {
        std::fprintf(stderr, "no server: give --server \"host=... port=... user=... password=...\" or set "
                             "LEROVANI_TEST_PG\n");
        return 2;
    }
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    ResetFolders();
    MessageRecorder boxes;
    const QString folder = home.path() + QStringLiteral("/db");
    try {
        QElapsedTimer t;
        t.start();
        GeneratorOptions o;
        o.items = items;
        GenerateCatalogue(folder, o);
        std::printf("generated %d items into the folder in %.1f s\n", items, t.nsecsElapsed() / 1e9);
        t.restart();
        const Engine::ServerSettings server = FreshServerDatabase(QStringLiteral("bench"));
        if (!server.isSet())
            return 1;
        const Maintenance::TransferResult copied = Maintenance::TransferToServer(folder, server, {}, {});
        if (copied.outcome != Maintenance::TransferResult::Outcome::Done) {
            std::fprintf(stderr, "%s\n", qPrintable(Maintenance::TransferEndingText(copied)));
            DropServerDatabases();
            return 1;
        }
        qint64 rows = 0;
        for (const Maintenance::TableCount& c : copied.counts)
            rows += c.target;
        std::printf("copied %lld rows to the server %s in %.1f s\n", rows, qPrintable(server.label()),
                    t.nsecsElapsed() / 1e9);

        const Figures local = measure([&] { Schema::openCatalogue(CatalogConnection(), folder); });
        const Figures remote = measure([&] { Schema::openServerCatalogue(CatalogConnection(), server); });
        print("local folder", local);
        print("server", remote);
        if (local.hits != remote.hits)
            std::printf("THE DETAILED SEARCH FOUND OTHER ROWS ON THE SERVER\n");
    } catch (const Engine::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        if (!keep)
            DropServerDatabases();
        return 1;
    }
    if (!keep)
        DropServerDatabases();
    return 0;
}
