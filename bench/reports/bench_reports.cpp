#include "bench/generator/generator.h"
#include "catalog/reports/detailedlist.h"
#include "catalog/reports/gridreport.h"
#include "catalog/reports/reportview.h"
#include "catalog/ui/dbgrid.h"
#include "common/modal.h"
#include "engine/database.h"
#include "engine/dberror.h"
#include "engine/table.h"
#include "schema/schema.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <ctime>
#include <functional>

// bench_reports <database folder> [items] [folder for one PDF page per report]
// Times the books' detailed list and the grid print: layout and opening the preview, then the PDF.
// A folder without a database gets one from the generator first.

namespace {

// Runs f on the report previews instead of showing them; every other window runs as usual.
ModalStandIn previewOnly(std::function<void(Reports::Tfrm_Preview&)> f)
{
    return [f = std::move(f)](QDialog& d) {
        auto* p = qobject_cast<Reports::Tfrm_Preview*>(&d);
        // Any dialog that is not a preview runs its own modal loop, and its result is passed
        // through unchanged.
        if (!p)
            return d.exec();
        f(*p);
        // Once f has done the preview's work, Rejected is reported to the caller as if the preview
        // had been closed.
        return int(QDialog::Rejected);
    };
}

} // namespace

int main(int argc, char* argv[])
{
    // The offscreen platform is set only when the caller has not picked one, so the run needs no
    // display but can still be shown on a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Code 2 marks a usage error, which keeps it apart from code 1 for database errors.
    if (args.size() < 2) {
        std::fprintf(stderr, "Használat: bench_reports <adatbázis mappa> [tételek] [PDF mappa]\n");
        return 2;
    }
    const QString folder = args[1];
    // This is the optional folder for the one-page sample PDFs; when it is empty, no samples are
    // written.
    const QString pngDir = args.size() > 3 ? args[3] : QString();
    const QString conn = QStringLiteral("Lerovani");
    try {
        // The item count in the second argument is read only when the generator runs; an existing
        // database is used as it stands.
        if (!QFile::exists(Engine::Database::filePath(folder))) {
            GeneratorOptions o;
            if (args.size() > 2)
                o.items = args[2].toInt();
            GenerateCatalogue(folder, o);
        }
        Engine::Database::open(conn, folder);
        Engine::Table tbl(conn);
        tbl.setTableName(QStringLiteral("konyv.DB"));
        tbl.setFieldDefs(Schema::boundKonyvFields());
        tbl.setFilter(QStringLiteral("(tipus=1)"));
        tbl.setFiltered(true);
        tbl.setIndexName(QStringLiteral("idx_sorszam"));
        tbl.open();
        // Every report overwrites this one file, so the size printed after a report is the size of
        // that report's PDF.
        const QString pdf = QDir::tempPath() + QStringLiteral("/bench_reports.pdf");

        QElapsedTimer t;
        qint64 shown = 0, written = 0;
        double shownCpu = 0, writtenCpu = 0;
        std::clock_t c0 = 0;
        int pages = 0;
        // The lambda runs inside the report call, so shown, pages, written and the CPU figures are
        // already set when the report function returns to the printf below.
        setModalStandIn(previewOnly([&](Reports::Tfrm_Preview& p) {
            p.show();
            // Processing events lets the preview lay out and paint before the clock is read, so
            // the shown time includes the first paint.
            QApplication::processEvents();
            shown = t.elapsed();
            // A clock difference divided by CLOCKS_PER_SEC gives processor seconds; for example,
            // 2500000 ticks at 1000000 per second is 2.5 s.
            shownCpu = double(std::clock() - c0) / CLOCKS_PER_SEC;
            pages = int(p.pages().size());
            QElapsedTimer w;
            w.start();
            const std::clock_t c1 = std::clock();
            QString error;
            // A failed write is only printed, and the timing and the remaining reports still go
            // ahead.
            if (!Reports::writePdf(p.pages(), QStringLiteral("bench"), pdf, &error))
                std::fprintf(stderr, "%s\n", qPrintable(error));
            written = w.elapsed();
            writtenCpu = double(std::clock() - c1) / CLOCKS_PER_SEC;
        }));

        t.start();
        c0 = std::clock();
        Reports::ShowDetailedList(nullptr, &tbl, 1, QStringLiteral("Sorrend: lelt.szám"), false);
        std::printf("books, detailed list: %d items, %d pages; layout and preview %.2f s (cpu %.2f), PDF "
                    "%.2f s (cpu %.2f, %.1f MB)\n",
                    tbl.recordCount(), pages, shown / 1000.0, shownCpu, written / 1000.0, writtenCpu,
                    QFileInfo(pdf).size() / 1048576.0);

        DBGrid grid;
        grid.setTable(&tbl,
                      {{QStringLiteral("sorszam"), QStringLiteral("azon."), 0.08, QStringLiteral("00000")},
                       {QStringLiteral("szerzo"), QStringLiteral("szerző(k)"), 0.22, QString()},
                       {QStringLiteral("cim"), QStringLiteral("cím"), 0.30, QString()},
                       {QStringLiteral("kiado_nev"), QStringLiteral("kiadó"), 0.15, QString()},
                       {QStringLiteral("kiadas"), QStringLiteral("kiadás"), 0.07, QString()},
                       {QStringLiteral("ar"), QStringLiteral("ár"), 0.08, QString()},
                       {QStringLiteral("polc_nev"), QStringLiteral("polc"), 0.10, QString()}});
        grid.resize(1000, 600);
        // The shares repeat the widths given to setTable; each becomes pixels of the 1000-wide
        // grid, so szerzo gets 0.22 * 1000 = 220. The seven shares add up to 1.00.
        const QList<double> shares{0.08, 0.22, 0.30, 0.15, 0.07, 0.08, 0.10};
        for (int c = 0; c < shares.size(); ++c)
            grid.setColumnWidth(c, int(shares[c] * 1000));
        t.start();
        c0 = std::clock();
        Reports::ShowGridReport(&grid, QStringLiteral("Könyvek"), QStringLiteral("COUNT"));
        std::printf("books, grid print: %d pages; layout and preview %.2f s (cpu %.2f), PDF %.2f s (cpu "
                    "%.2f, %.1f MB)\n",
                    pages, shown / 1000.0, shownCpu, written / 1000.0, writtenCpu,
                    QFileInfo(pdf).size() / 1048576.0);

        if (!pngDir.isEmpty()) {
            // One page of every report, for looking at.
            QDir().mkpath(pngDir);
            setModalStandIn(previewOnly([&](Reports::Tfrm_Preview& p) {
                QString error;
                Reports::writePdf(p.pages().mid(0, 1), QStringLiteral("minta"), pdf, &error);
            }));
            // The filter is changed for each of kinds 1 to 9 before the list is rebuilt. The old
            // copy is removed first because QFile::copy does not overwrite an existing target.
            for (int kind = 1; kind <= 9; ++kind) {
                tbl.setFilter(QStringLiteral("(tipus=%1)").arg(kind));
                Reports::ShowDetailedList(nullptr, &tbl, kind, QStringLiteral("Sorrend: cím"), false);
                QFile::remove(pngDir + QStringLiteral("/kind%1.pdf").arg(kind));
                QFile::copy(pdf, pngDir + QStringLiteral("/kind%1.pdf").arg(kind));
            }
            // The kind 1 filter is put back so that the grid sample shows the same books as the
            // timed grid print.
            tbl.setFilter(QStringLiteral("(tipus=1)"));
            Reports::ShowGridReport(&grid, QStringLiteral("Könyvek"), QStringLiteral("COUNT"));
            QFile::remove(pngDir + QStringLiteral("/grid.pdf"));
            QFile::copy(pdf, pngDir + QStringLiteral("/grid.pdf"));
        }
        setModalStandIn({});
    } catch (const Engine::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
