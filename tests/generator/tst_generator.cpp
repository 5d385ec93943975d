#include "bench/generator/generator.h"
#include "catalog/editors/editorkinds.h"
#include "engine/database.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// The generated catalogue is what the benchmarks time: its lookup keys have to be the ones the
// editors and choosers of each kind work with.
class tst_Generator : public QObject
{
    Q_OBJECT

private slots:
    void keysInOwnGroups();
};

void tst_Generator::keysInOwnGroups()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    GeneratorOptions o;
    o.items = 180;
    o.lookupRows = 4;
    GenerateCatalogue(dir.path(), o);
    const QString c = QStringLiteral("tst_generator");
    Engine::Database::open(c, dir.path());
    for (const char* table : {"kiado", "targykor", "mufaj", "prgtipus", "minoseg"}) {
        const QString t = QString::fromLatin1(table);
        for (int kind = 1; kind <= 9; ++kind) {
            int group = 0;
            for (const EditorKinds::ListSpec& l : EditorKinds::kindSpec(kind).lists)
                if (l.table == t)
                    group = l.tip;
            // Items whose key is in another group, or whose name copy differs from the row's name.
            QSqlQuery q = Engine::Database::exec(
                c,
                QStringLiteral("SELECT count(*) FROM konyv k LEFT JOIN %1 m ON m.%1 = k.%1 "
                               "WHERE k.tipus = %2 AND ((k.%1 <> 0 AND (m.tip IS NOT %3 OR m.%1_nev IS NOT "
                               "k.%1_nev)) OR (k.%1 = 0 AND k.%1_nev IS NOT NULL))")
                    .arg(t)
                    .arg(kind)
                    .arg(group));
            QVERIFY(q.next());
            QVERIFY2(q.value(0).toInt() == 0, qPrintable(QStringLiteral("%1, kind %2").arg(t).arg(kind)));
            // Every item of a kind with such a field has a key, and no other item has one.
            QSqlQuery used = Engine::Database::exec(
                c,
                QStringLiteral("SELECT count(*) FROM konyv WHERE tipus = %1 AND %2 <> 0").arg(kind).arg(t));
            QVERIFY(used.next());
            QCOMPARE(used.value(0).toInt(), group ? o.items / 9 : 0);
        }
    }
    Engine::Database::close(c);
}

QTEST_MAIN(tst_Generator)
#include "tst_generator.moc"
