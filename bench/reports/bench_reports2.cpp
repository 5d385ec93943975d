#include "catalog/reports/groupedlist.h"
#include "catalog/reports/periodreports.h"
#include "catalog/reports/reportview.h"
#include "common/modal.h"
#include "engine/database.h"
#include "engine/dberror.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <ctime>
#include <functional>

// bench_reports2 <database folder>
// Times the books grouped by publisher, the item statistics and the lent items report: query,
// layout and opening the preview.
int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A folder without the database file counts as a usage error (code 2), so no generator runs
    // here.
    if (args.size() < 2 || !QFile::exists(Engine::Database::filePath(args[1]))) {
        std::fprintf(stderr, "Használat: bench_reports2 <adatbázis mappa>\n");
        return 2;
    }
    try {
        Engine::Database::open(QStringLiteral("Lerovani"), args[1]);
        QElapsedTimer t;
        qint64 shown = 0;
        double cpu = 0;
        std::clock_t c0 = 0;
        int pages = 0, records = 0;
        setModalStandIn([&](QDialog& d) {
            if (auto* w = qobject_cast<Reports::Tfrm_NyomCsop*>(&d)) {
                // The dialog is accepted with option 1 set and never runs its own loop, so the
                // grouped list goes ahead without input.
                w->setOption(1); // publisher
                return int(QDialog::Accepted);
            }
            auto* p = qobject_cast<Reports::Tfrm_Preview*>(&d);
            if (!p)
                return d.exec();
            p->show();
            QApplication::processEvents();
            shown = t.elapsed();
            cpu = double(std::clock() - c0) / CLOCKS_PER_SEC;
            pages = int(p->pages().size());
            // records is taken from the last page's recordsToPage, and is 0 when the preview has
            // no pages.
            records = p->pages().isEmpty() ? 0 : p->pages().last().recordsToPage;
            return int(QDialog::Rejected);
        });
        const auto run = [&](const char* name, const std::function<void()>& f) {
            t.start();
            c0 = std::clock();
            f();
            std::printf("%s: %d records, %d pages; query, layout and preview %.2f s (cpu %.2f)\n", name,
                        records, pages, shown / 1000.0, cpu);
        };
        run("books grouped by publisher", [] { Reports::ShowGroupedList(1); });
        run("item statistics", [] { Reports::ShowItemStatistics(); });
        run("lent items", [] { Reports::ShowLoans(); });
        run("acquisitions of ten years",
            [] { Reports::ShowAcquisitions(QDate::currentDate().addYears(-10), QDate::currentDate()); });
        setModalStandIn({});
    } catch (const Engine::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
