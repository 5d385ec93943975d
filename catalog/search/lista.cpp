/*
 * Builds the list compilation. One query over konyv gives the az, title and lista text of each
 * item that passes the main view's filter, and each line of the lista text becomes its own row
 * beside the title. The rows sort by Hungarian sort keys made once per text. ShowList creates the
 * window, fills it through build and runs it modally; when it is accepted, the main view moves to
 * the chosen item through the context's moveTo or Tbl's locate. Column clicks re-sort through
 * m_sortColumn, and the window's position is restored on first show and saved once on close.
 */
#include "catalog/search/lista.h"

#include "catalog/ui/waitcursor.h"
#include "common/formpos.h"
#include "common/guarded.h"
#include "common/messages.h"
#include "common/modal.h"
#include "engine/database.h"
#include "engine/dberror.h"
#include "engine/dialect.h"
#include "engine/table.h"

#include <QAction>
#include <QHeaderView>
#include <QSqlQuery>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <unicode/ucol.h>

#include <memory>

namespace {

// One entry: the line, the title and (in a column nobody sees) the item's az. The Hungarian sort
// keys of the two shown columns are made once, so sorting compares bytes.
class ListaItem : public QTreeWidgetItem
{
public:
    // Both keys come from HungarianSortKey; build gives all the lines of one item the same title
    // key.
    ListaItem(const QStringList& texts, const QByteArray& lineKey, const QByteArray& titleKey)
        : QTreeWidgetItem(texts), m_keys{lineKey, titleKey}
    {
    }
    bool operator<(const QTreeWidgetItem& other) const override
    {
        // An item not yet in a tree compares by column 0, the line. Any other column, such as the
        // hidden az column, gives false, so every pair counts as equal there.
        const int col = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (col < 0 || col > 1)
            return false;
        // The cast is unchecked; build adds only ListaItem rows to the list, so it holds there.
        return m_keys[col] < static_cast<const ListaItem&>(other).m_keys[col];
    }

private:
    QByteArray m_keys[2];
};

// Adding the action to the owner lets its shortcuts fire anywhere in the window, not only through
// the toolbar; the tooltip and status tip repeat the caption.
QAction* makeAction(QWidget* owner, const char* name, const QString& caption, const QList<QKeySequence>& keys,
                    const QIcon& icon)
{
    auto* a = new QAction(icon, caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(caption);
    a->setStatusTip(caption);
    a->setShortcuts(keys);
    owner->addAction(a);
    return a;
}

} // namespace

QByteArray HungarianSortKey(const QString& text)
{
    // The collator is opened on the first call and kept for the rest of the run. Secondary
    // strength makes accents count but not case, so "Ábel" and "ábel" get the same key.
    static UCollator* collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* c = ucol_open("hu", &status);
        if (U_FAILURE(status))
            return static_cast<UCollator*>(nullptr);
        ucol_setStrength(c, UCOL_SECONDARY);
        return c;
    }();
    // If the Hungarian collator cannot be opened, the UTF-8 bytes serve as the key, which orders
    // by code point.
    if (!collator)
        return text.toUtf8();
    const auto* src = reinterpret_cast<const UChar*>(text.utf16());
    const int len = static_cast<int>(text.size());
    // A 64-byte first try covers short texts. ucol_getSortKey returns the full length it needs,
    // closing zero included, so a longer key is made by a second call with a buffer of exactly
    // that size.
    QByteArray key(64, Qt::Uninitialized);
    int n = ucol_getSortKey(collator, src, len, reinterpret_cast<uint8_t*>(key.data()),
                            static_cast<int>(key.size()));
    if (n > key.size()) {
        key.resize(n);
        n = ucol_getSortKey(collator, src, len, reinterpret_cast<uint8_t*>(key.data()), n);
    }
    // A result of 10 keeps 9 bytes; a result of 0 gives an empty key.
    key.resize(n > 0 ? n - 1 : 0); // without the closing zero byte
    return key;
}

// Example: "a\r\nb\n" becomes "a\nb", then the lines "a" and "b". Inner empty lines stay, so
// "a\n\nb" gives three lines.
QStringList ListaLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    return t.split(QLatin1Char('\n'));
}

// Example: filter "tipus=3" with filtered true appends " WHERE (tipus=3)" to the wrapped query; an
// unfiltered view or a blank filter appends nothing.
QString ListaSql(const QString& filter, bool filtered)
{
    const QString query = QStringLiteral(
        "SELECT konyv.az, konyv.tipus, tipus.tipus_nev, konyv.szerzo, konyv.cim, konyv.kiado, "
        "kiado.kiado_nev, "
        "konyv.kiadas, konyv.targykor, targykor.targykor_nev, konyv.kolcsonadva, konyv.datum, konyv.polcon, "
        "konyv.prgkod, konyv.prgtipus, prgtipus.prgtipus_nev, konyv.mufaj, mufaj.mufaj_nev, konyv.minoseg, "
        "minoseg.minoseg_nev, konyv.kotetszam, konyv.hossz, konyv.tartalom, konyv.szoveg, konyv.azonosito, "
        "konyv.lista\n"
        "FROM konyv\n"
        "LEFT JOIN tipus ON konyv.tipus = tipus.tipus\n"
        "LEFT JOIN kiado ON konyv.kiado = kiado.kiado\n"
        "LEFT JOIN targykor ON konyv.targykor = targykor.targykor\n"
        "LEFT JOIN prgtipus ON konyv.prgtipus = prgtipus.prgtipus\n"
        "LEFT JOIN mufaj ON konyv.mufaj = mufaj.mufaj\n"
        "LEFT JOIN minoseg ON konyv.minoseg = minoseg.minoseg");
    // Only three columns are read; the filter speaks of the query's columns, as a filter on its
    // rows does. SQLite leaves out the joins whose columns nobody reads.
    const QString where =
        filtered && !filter.trimmed().isEmpty() ? QStringLiteral(" WHERE (%1)").arg(filter) : QString();
    // A server wants a name for the inner query.
    return QStringLiteral("SELECT az, cim, lista FROM (\n%1\n) AS tetelek%2").arg(query, where);
}

Tfrm_Lista::Tfrm_Lista(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_Lista"));
    setWindowTitle(QStringLiteral("Lista"));
    setSizeGripEnabled(true);
    resize(580, 440);

    const QStyle* st = style();
    // Return and Enter both jump and Escape closes, wherever the focus is in the window.
    aUgrik = makeAction(this, "aUgrik", QStringLiteral("Erre ugrunk"),
                        {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)},
                        QIcon::fromTheme(QStringLiteral("go-jump"), st->standardIcon(QStyle::SP_ArrowRight)));
    aBezar = makeAction(
        this, "aBezar", QStringLiteral("Bezár"), {QKeySequence(Qt::Key_Escape)},
        QIcon::fromTheme(QStringLiteral("window-close"), st->standardIcon(QStyle::SP_DialogCloseButton)));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setMovable(false);
    ToolBar1->addAction(aUgrik);
    ToolBar1->addAction(aBezar);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    // Column 2 holds the az as text and stays hidden; selectedAz reads it back. Sorting is not
    // enabled on the tree, so rows move only when sortList runs.
    ListView1->setColumnCount(3);
    ListView1->setHeaderLabels({QStringLiteral("Lista"), QStringLiteral("Cím"), QString()});
    ListView1->setColumnWidth(0, 300);
    ListView1->setColumnWidth(1, 250);
    ListView1->setColumnHidden(2, true);
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setAllColumnsShowFocus(true);
    // The headers stay clickable so ListView1ColumnClick can re-sort, even though no sort
    // indicator is shown.
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setSortIndicatorShown(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(ListView1, 1);

    connect(aUgrik, &QAction::triggered, this, &Tfrm_Lista::aUgrikExecute);
    connect(aBezar, &QAction::triggered, this, &Tfrm_Lista::aBezarExecute);
    // A double click also goes through aUgrikExecute, so it accepts only while a row is selected.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { aUgrikExecute(); });
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, &Tfrm_Lista::ListView1ColumnClick);
}

Tfrm_Lista::~Tfrm_Lista() = default;

void Tfrm_Lista::build(const QString& connection, const QString& filter, bool filtered)
{
    QList<QTreeWidgetItem*> items;
    // The query runs before the old rows are cleared, so a DbError from it leaves the list as it
    // was.
    QSqlQuery q = Engine::Database::exec(connection, ListaSql(filter, filtered));
    const int azCol = 0;
    const int cimCol = 1;
    const int listaCol = 2;
    while (q.next()) {
        const QStringList lines = ListaLines(q.value(listaCol).toString());
        if (lines.isEmpty())
            continue;
        const QString cim = q.value(cimCol).toString();
        const QByteArray cimKey = HungarianSortKey(cim);
        // The az is stored as decimal text in the hidden third column.
        const QString az = QString::number(q.value(azCol).toInt());
        // Each line becomes its own row. Items without lines were skipped above and do not appear
        // at all.
        for (const QString& line : lines)
            items.append(new ListaItem(QStringList{line, cim, az}, HungarianSortKey(line), cimKey));
    }
    ListView1->clear();
    ListView1->addTopLevelItems(items);
    // Sorting uses the kept m_sortColumn, so a rebuild keeps the user's chosen order.
    sortList();
    if (ListView1->topLevelItemCount() > 0)
        ListView1->setCurrentItem(ListView1->topLevelItem(0));
}

void Tfrm_Lista::sortList()
{
    ListView1->sortItems(m_sortColumn, Qt::AscendingOrder);
}

int Tfrm_Lista::selectedAz() const
{
    const QList<QTreeWidgetItem*> sel = ListView1->selectedItems();
    if (sel.isEmpty())
        return -1;
    // Single selection allows only one item, so the first one is the choice.
    return sel.first()->text(2).toInt();
}

void Tfrm_Lista::aUgrikExecute()
{
    // Accepting with nothing selected would end the window without an az, so the jump is ignored
    // then.
    if (!ListView1->selectedItems().isEmpty())
        accept();
}

void Tfrm_Lista::aBezarExecute()
{
    reject();
}

void Tfrm_Lista::ListView1ColumnClick(int column)
{
    // The column is kept so that later builds sort the same way.
    m_sortColumn = column;
    sortList();
}

void Tfrm_Lista::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // m_shown limits the position restore to the first show; later shows keep the current
    // position.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrm_Lista::FormShow()
{
    move(LoadFormPos(objectName()));
    ListView1->setFocus();
}

void Tfrm_Lista::FormClose()
{
    // Closing through the window's close button runs closeEvent and then, through QDialog's
    // reject, done. The flag makes the position be saved only once.
    if (m_closed)
        return;
    m_closed = true;
    SaveFormPos(objectName(), x(), y());
}

void Tfrm_Lista::closeEvent(QCloseEvent* e)
{
    FormClose();
    QDialog::closeEvent(e);
}

void Tfrm_Lista::done(int r)
{
    FormClose();
    QDialog::done(r);
}

int ShowList(const SearchContext& context, QWidget* parent)
{
    // The window lives on the stack and is destroyed when ShowList returns; only the az outlives
    // it.
    Tfrm_Lista w(parent);
    try {
        // The wait cursor covers only the query and the building. It ends with the try block,
        // before the modal loop starts.
        auto wait = std::make_unique<WaitCursor>();
        const QString filter = context.Tbl ? context.Tbl->filter() : QString();
        // Without a main table the list covers every item, unfiltered.
        const bool filtered = context.Tbl && context.Tbl->filtered();
        w.build(context.connection, filter, filtered);
    } catch (const Engine::DbError& e) {
        ShowError(e.message(), parent);
        return -1;
    }
    int az = -1;
    if (ExecModal(w) == QDialog::Accepted)
        az = w.selectedAz();
    // A rejected or closed window leaves -1, which is returned without moving anything.
    if (az < 0)
        return -1;
    // The main window's moveTo comes first; only without it is the row located in Tbl by its az
    // field.
    Guarded(parent, [&] {
        if (context.moveTo)
            context.moveTo(az);
        else if (context.Tbl)
            context.Tbl->locate(QStringLiteral("az"), az);
    });
    return az;
}
