/*
 * The loan log: LoanKeys runs the filtered, sorted query and fetches only the loan keys, and
 * LoanLogModel keeps those keys and reads the full rows in blocks through ReadLoanRows as the view
 * asks for them. Tfrm_KolcsonNaplo keeps a LoanQuery and calls requery whenever the borrower text,
 * the show filter or the sort column changes; requery rebuilds the model and clears its row cache.
 * ShowLoanLog runs the first query before showing the window, opens it modally and, when a loan is
 * chosen, passes its item to the caller's moveTo and returns the item's key.
 */
#include "catalog/loans/naplo.h"

#include "catalog/core/displaytext.h"
#include "catalog/core/kinds.h"

#include "catalog/ui/beall.h"
#include "catalog/ui/formutil.h"
#include "common/formpos.h"
#include "common/messages.h"
#include "engine/database.h"
#include "engine/dberror.h"
#include "schema/schema.h"

#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Maps a model column to its ORDER BY expression. Title and borrower name sort with the HU
// collation; Kiadva and any unknown column fall back to the loan date.
QString orderTerm(int column)
{
    switch (column) {
    case LoanLogModel::Cim:
        return QStringLiteral("konyv.cim COLLATE HU");
    case LoanLogModel::Fajta:
        return QStringLiteral("konyv.tipus");
    case LoanLogModel::Nev:
        return QStringLiteral("kolcson.nev COLLATE HU");
    case LoanLogModel::Visszakell:
        return QStringLiteral("kolcson.visszakell");
    case LoanLogModel::Vissza:
        return QStringLiteral("kolcson.vissza");
    default:
        return QStringLiteral("kolcson.kiadva");
    }
}

// The borrower box's text as a LIKE pattern: its own % and _ are plain characters.
QString containsPattern(const QString& text)
{
    // The backslash is escaped first; otherwise the backslashes added for % and _ would be doubled
    // again. For example, "50%_x" becomes "%50\%\_x%", which matches those five characters
    // anywhere in a name.
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QDate isoDate(const QVariant& v)
{
    // A NULL column and text that is not an ISO date both give an invalid QDate, which the rest of
    // the file treats as no date.
    return v.isNull() ? QDate() : QDate::fromString(v.toString(), Qt::ISODate);
}

QString kindCaption(int tipus)
{
    const Core::KindInfo* kind = Core::FindKind(tipus);
    // An unknown kind number, including the 0 of a deleted item, shows an empty caption.
    return kind ? kind->caption : QString();
}

QString shown(const QDate& d)
{
    return d.isValid() ? Core::DisplayText(d) : QString();
}

} // namespace

bool LoanOverdue(const LoanRow& row, const QDate& today)
{
    // Returned loans are never overdue. An open loan with no due date always is, and so is one
    // whose due date is today or earlier: a loan due on the 10th is overdue on the 10th itself.
    return !row.vissza.isValid() && (!row.visszakell.isValid() || today >= row.visszakell);
}

QVector<int> LoanKeys(const QString& connection, const LoanQuery& query)
{
    QStringList where;
    QVariantMap params;
    // Item 0 means no item filter, i.e. loans of every item.
    if (query.item != 0) {
        where << QStringLiteral("kolcson.tetel = :az");
        params.insert(QStringLiteral(":az"), query.item);
    }
    if (!query.borrower.trimmed().isEmpty()) {
        where << QStringLiteral("upper(kolcson.nev) LIKE upper(:nev) ESCAPE '\\'");
        params.insert(QStringLiteral(":nev"), containsPattern(query.borrower.trimmed()));
    }
    if (query.show == LoanShow::Open)
        where << QStringLiteral("kolcson.vissza IS NULL");
    // Matches LoanOverdue. The dates are ISO text, so <= compares them in calendar order.
    if (query.show == LoanShow::Overdue) {
        where << QStringLiteral(
            "kolcson.vissza IS NULL AND (kolcson.visszakell IS NULL OR kolcson.visszakell <= "
            ":today)");
        params.insert(QStringLiteral(":today"), query.today.toString(Qt::ISODate));
    }
    // Only title and kind come from konyv, so the join is added just for those two sort columns. A
    // LEFT JOIN keeps loans whose item no longer exists.
    const bool byItem = query.sortColumn == LoanLogModel::Cim || query.sortColumn == LoanLogModel::Fajta;
    // An empty date or name is the smallest value, as SQLite has it; a server has to be told.
    const QString direction =
        query.descending ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" NULLS FIRST");
    // %4 appears twice, so the loan key breaks ties in the same direction. For example, sorting by
    // name ascending gives "ORDER BY kolcson.nev COLLATE HU NULLS FIRST, kolcson.kolcsonzes NULLS
    // FIRST".
    const QString sql =
        QStringLiteral("SELECT kolcson.kolcsonzes FROM kolcson%1%2 ORDER BY %3%4, kolcson.kolcsonzes%4")
            .arg(byItem ? QStringLiteral(" LEFT JOIN konyv ON konyv.az = kolcson.tetel") : QString(),
                 where.isEmpty() ? QString()
                                 : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")),
                 orderTerm(query.sortColumn), direction);
    QSqlQuery q(Engine::Database::handle(connection));
    q.setForwardOnly(true);
    // translate adapts the SQL to the connection's database. Every failure, including one hit
    // while stepping through rows, is thrown as DbError with the connection's wording.
    if (!q.prepare(Engine::Database::translate(connection, sql)))
        throw Engine::DbError(Engine::Database::errorText(q.lastError(), connection));
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bindValue(it.key(), it.value());
    if (!q.exec())
        throw Engine::DbError(Engine::Database::errorText(q.lastError(), connection));
    QVector<int> keys;
    while (q.next())
        keys.append(q.value(0).toInt());
    // next() also returns false on an error, so the last error is checked to tell a failure from
    // the end of the result.
    if (q.lastError().isValid())
        throw Engine::DbError(Engine::Database::errorText(q.lastError(), connection));
    return keys;
}

QList<LoanRow> ReadLoanRows(const QString& connection, const QVector<int>& keys)
{
    QStringList marks;
    QVariantMap params;
    // One named placeholder per key, :k0, :k1 and so on, each bound to its key.
    for (int i = 0; i < keys.size(); ++i) {
        marks << QStringLiteral(":k%1").arg(i);
        params.insert(marks.last(), keys.at(i));
    }
    QList<LoanRow> rows;
    // An empty key list returns at once, because "IN ()" is not valid SQL.
    if (keys.isEmpty())
        return rows;
    // Rows come back in whatever order the database picks, not in key order; the model stores them
    // by key, so the order does not matter.
    QSqlQuery q = Engine::Database::exec(
        connection,
        QStringLiteral(
            "SELECT kolcson.kolcsonzes, kolcson.tetel, konyv.tipus, konyv.cim, kolcson.nev, "
            "kolcson.kiadva, kolcson.visszakell, kolcson.vissza "
            "FROM kolcson LEFT JOIN konyv ON konyv.az = kolcson.tetel WHERE kolcson.kolcsonzes IN (%1)")
            .arg(marks.join(QStringLiteral(", "))),
        params);
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString(),
                     q.value(4).toString(), isoDate(q.value(5)), isoDate(q.value(6)), isoDate(q.value(7))});
    return rows;
}

// ---------------------------------------------------------------- model

LoanLogModel::LoanLogModel(QObject* parent) : QAbstractTableModel(parent) {}

void LoanLogModel::setQuery(const QString& connection, const LoanQuery& query)
{
    // The keys are fetched before the reset starts, so a DbError leaves the model and the view as
    // they were.
    QVector<int> keys = LoanKeys(connection, query);
    beginResetModel();
    m_connection = connection;
    m_keys = std::move(keys);
    // Cached rows are dropped because the new keys may point at changed data.
    m_rows.clear();
    m_today = query.today;
    endResetModel();
}

// Returns the cached row for view row r, loading its whole block first when it is missing. The row
// stays cached until the next setQuery.
const LoanRow& LoanLogModel::row(int r) const
{
    const int key = m_keys.at(r);
    auto it = m_rows.constFind(key);
    if (it != m_rows.cend())
        return *it;
    // The rows around r, as a grid paints them; a row that cannot be read stays empty.
    const int first = r - r % kBlock;
    const QVector<int> block = m_keys.mid(first, kBlock);
    try {
        for (const LoanRow& loan : ReadLoanRows(m_connection, block))
            m_rows.insert(loan.loan, loan);
    } catch (const Engine::DbError&) {
    }
    for (int k : block) {
        // Keys the query did not return get a row that holds only the loan key. The block is then
        // never read again, and m_rows[key] below always finds an entry, since key is part of the
        // block.
        if (!m_rows.contains(k)) {
            LoanRow unreadable;
            unreadable.loan = k;
            m_rows.insert(k, unreadable);
        }
    }
    return m_rows[key];
}

int LoanLogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_keys.size());
}

int LoanLogModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LoanLogModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_keys.size())
        return QVariant();
    // Other roles return before row() is called, so asking for them never touches the database.
    if (role != Qt::DisplayRole && role != Qt::ForegroundRole)
        return QVariant();
    const LoanRow& r = row(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Cim:
            // A tipus of 0 means the loan's item was not found in konyv.
            return r.tipus == 0 ? QStringLiteral("(törölt tétel)") : r.cim;
        case Fajta:
            return kindCaption(r.tipus);
        case Nev:
            return r.nev;
        case Kiadva:
            return shown(r.kiadva);
        case Visszakell:
            return shown(r.visszakell);
        case Vissza:
            return shown(r.vissza);
        default:
            return QVariant();
        }
    }
    // Open loans in the colours of lent items in the views: overdue red, the others blue.
    if (role == Qt::ForegroundRole && !r.vissza.isValid())
        return LoanOverdue(r, m_today) ? QColor(255, 0, 0) : QColor(0, 0, 255);
    return QVariant();
}

QVariant LoanLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and roles other than display are left to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Cim:
        return QStringLiteral("cím");
    case Fajta:
        return QStringLiteral("fajta");
    case Nev:
        return QStringLiteral("kölcsönző");
    case Kiadva:
        return QStringLiteral("kiadva");
    case Visszakell:
        return QStringLiteral("határidő");
    case Vissza:
        return QStringLiteral("visszahozva");
    default:
        return QVariant();
    }
}

// ---------------------------------------------------------------- window

Tfrm_KolcsonNaplo::Tfrm_KolcsonNaplo(const LoanLogContext& context, QWidget* parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("frm_KolcsonNaplo"));
    // With an item in the context the window lists only that item's loans and names the item in
    // the title.
    setWindowTitle(context.item != 0 ? QStringLiteral("A tétel kölcsönzései: %1").arg(context.itemTitle)
                                     : QStringLiteral("Kölcsönzési napló"));
    m_query.item = context.item;
    // Today is taken once, when the window opens; the overdue filter and the colours use this date
    // until the window closes.
    m_query.today = QDate::currentDate();

    Label1 = new QLabel(QStringLiteral("Kölcsönző:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setClearButtonEnabled(true);
    Label1->setBuddy(Edit1);
    Label2 = new QLabel(QStringLiteral("Mutat:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The item's position is cast straight to LoanShow, so the order of these three texts has to
    // follow the enum's order.
    ComboBox1->addItems({QStringLiteral("Összes kölcsönzés"), QStringLiteral("Kint lévő tételek"),
                         QStringLiteral("Lejárt kölcsönzések")});
    Label2->setBuddy(ComboBox1);

    m_model = new LoanLogModel(this);
    m_model->setObjectName(QStringLiteral("LoanLogModel"));
    Grid1 = new QTableView(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setModel(m_model);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setTabKeyNavigation(false);
    Grid1->verticalHeader()->setDefaultSectionSize(Grid1->fontMetrics().height() + 6);
    Grid1->verticalHeader()->hide();
    QHeaderView* header = Grid1->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setStretchLastSection(true);
    // Starting widths for the model's columns in order; the last one also stretches with the
    // window.
    const int widths[] = {240, 100, 160, 80, 80, 80};
    for (int c = 0; c < LoanLogModel::ColumnCount; ++c)
        Grid1->setColumnWidth(c, widths[c]);
    // The filter is what lets Enter on the grid jump to the item.
    Grid1->installEventFilter(this);

    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    btnUgras = new QPushButton(QStringLiteral("Ugrás a tételre"), this);
    btnUgras->setObjectName(QStringLiteral("btnUgras"));
    btnBezar = new QPushButton(QStringLiteral("Bezár"), this);
    btnBezar->setObjectName(QStringLiteral("btnBezar"));
    btnUgras->setAutoDefault(false);
    btnBezar->setAutoDefault(false);

    auto* filters = new QHBoxLayout;
    filters->addWidget(Label1);
    filters->addWidget(Edit1, 1);
    filters->addSpacing(12);
    filters->addWidget(Label2);
    filters->addWidget(ComboBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Label3);
    buttons->addStretch(1);
    buttons->addWidget(btnUgras);
    buttons->addWidget(btnBezar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(Grid1, 1);
    layout->addLayout(buttons);
    resize(800, 440);

    InstallFocusHighlight(Edit1);
    InstallFocusHighlight(ComboBox1);
    Edit1->installEventFilter(this);

    // Every keystroke runs a new query and moves the current row back to the first.
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_query.borrower = text;
        requery();
    });
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_query.show = static_cast<LoanShow>(index);
        requery();
    });
    connect(header, &QHeaderView::sectionClicked, this, &Tfrm_KolcsonNaplo::Grid1TitleClick);
    connect(Grid1, &QAbstractItemView::doubleClicked, this, &Tfrm_KolcsonNaplo::aUgrasExecute);
    connect(btnUgras, &QPushButton::clicked, this, &Tfrm_KolcsonNaplo::aUgrasExecute);
    connect(btnBezar, &QPushButton::clicked, this, &QDialog::reject);
}

bool Tfrm_KolcsonNaplo::requery()
{
    try {
        // On a database error the message is shown and the model keeps its previous rows.
        m_model->setQuery(m_context.connection, m_query);
    } catch (const Engine::DbError& e) {
        ShowError(e.message(), this);
        return false;
    }
    Grid1->horizontalHeader()->setSortIndicator(m_query.sortColumn, m_query.descending ? Qt::DescendingOrder
                                                                                       : Qt::AscendingOrder);
    Label3->setText(QStringLiteral("%1 kölcsönzés").arg(m_model->rowCount()));
    // The first row becomes current so Enter and the jump button have a loan to act on.
    if (m_model->rowCount() > 0)
        Grid1->setCurrentIndex(m_model->index(0, 0));
    btnUgras->setEnabled(m_model->rowCount() > 0);
    return true;
}

const LoanRow* Tfrm_KolcsonNaplo::currentLoan() const
{
    const QModelIndex i = Grid1->currentIndex();
    // No current row, or a row past the end, gives null.
    if (!i.isValid() || i.row() >= m_model->rowCount())
        return nullptr;
    const LoanRow& loan = m_model->row(i.row());
    // A row with az 0 counts as no loan, and null is returned.
    return loan.az != 0 ? &loan : nullptr;
}

void Tfrm_KolcsonNaplo::Grid1TitleClick(int column)
{
    // A second click on the same title turns the order round.
    m_query.descending = column == m_query.sortColumn ? !m_query.descending : false;
    m_query.sortColumn = column;
    requery();
}

void Tfrm_KolcsonNaplo::aUgrasExecute()
{
    const LoanRow* loan = currentLoan();
    if (!loan)
        return;
    // The loan's item no longer exists, so there is nothing to move to, and the window stays open.
    if (loan->tipus == 0) {
        ShowError(QStringLiteral("Ez a tétel már nincs a katalógusban."), this);
        return;
    }
    // A copy is kept because the model's row cache belongs to the model; chosenAz and chosenTipus
    // read this copy after exec returns.
    m_chosen = *loan;
    accept();
}

bool Tfrm_KolcsonNaplo::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == Grid1 && enter) {
            aUgrasExecute();
            // The key is consumed so the view does not handle Enter as well.
            return true;
        }
        // From the name box Enter and the arrows go on to the list.
        if (watched == Edit1 && (enter || key == Qt::Key_Down || key == Qt::Key_Up)) {
            Grid1->setFocus(Qt::OtherFocusReason);
            // Consumed, so the line edit does not act on the key; focus moves and the grid's
            // current row is kept.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrm_KolcsonNaplo::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Font size, stored bounds and initial focus are applied only on the first show.
    if (m_shown)
        return;
    m_shown = true;
    ApplyFontSize(this, Beall.FontSize);
    RestoreFormBounds(this);
    Edit1->setFocus(Qt::OtherFocusReason);
}

void Tfrm_KolcsonNaplo::done(int r)
{
    // The bounds are stored once, however many times done is called.
    if (!m_stored) {
        m_stored = true;
        StoreFormBounds(this);
    }
    QDialog::done(r);
}

int ShowLoanLog(const LoanLogContext& context, QWidget* parent)
{
    Tfrm_KolcsonNaplo w(context, parent);
    // The first query runs before the window is shown; if it fails, the error has already been
    // shown and no window appears.
    if (!w.requery())
        return -1;
    // -1 also covers a window that was closed without choosing a loan.
    if (w.exec() != QDialog::Accepted || w.chosenAz() == 0)
        return -1;
    // moveTo is optional; the chosen item's key is returned either way.
    if (context.moveTo)
        context.moveTo(w.chosenAz(), w.chosenTipus());
    return w.chosenAz();
}
