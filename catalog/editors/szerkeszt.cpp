/*
 * Edits one catalog item in a modal window shared by kinds 1 to 9. The kind's spec from kindSpec
 * lists the fields, lookup lists, helper buttons and captions. buildWindow lays these out on a
 * first page, with two memo pages after it. EditItem creates the window for the kind and calls
 * run. run puts the row into insert or edit state, copies the date in, fills the lookup combos,
 * binds the controls through FieldLink and shows a picture. On OK, Button1Click commits the
 * controls, writes the date back, resolves typed lookup names to keys and posts. Cancelling or
 * failing cancels the row and decrements Beall.NextLeltszam for a new item.
 */
#include "catalog/editors/szerkeszt.h"

#include "catalog/editors/isbn.h"
#include "catalog/editors/kindicon.h"
#include "catalog/masterdata/choosers.h"
#include "catalog/ui/beall.h"
#include "catalog/ui/fieldlink.h"
#include "catalog/ui/formutil.h"
#include "common/convert.h"
#include "common/formpos.h"
#include "common/guarded.h"
#include "common/messages.h"
#include "engine/database.h"
#include "engine/dberror.h"
#include "engine/table.h"
#include "schema/schema.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStringListModel>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

using namespace EditorKinds;

namespace {

// The date system's day 0: what the picker shows for an item without acquisition date.
const QDate kEmptyDate(1899, 12, 30);

// The Clear action gets a clear icon. Every other action gets a list icon, with a style icon as
// fallback when the theme has none.
QIcon buttonIcon(Action a, QStyle* style)
{
    if (a == Action::Clear)
        return CommandIcon(QStringLiteral("edit-clear"));
    return QIcon::fromTheme(QStringLiteral("view-list-details"),
                            style->standardIcon(QStyle::SP_FileDialogContentsView));
}

// Clear and the three fixed choosers get fixed tooltips. Every other action uses its own caption.
QString buttonHint(const ButtonSpec& b)
{
    switch (b.action) {
    case Action::Clear:
        return QStringLiteral("Törlés");
    case Action::ChoosePolc:
        return QStringLiteral("Polcok");
    case Action::ChooseSorozat:
        return QStringLiteral("Sorozatok");
    case Action::ChooseSzakjel:
        return QStringLiteral("Szakjelek");
    default:
        return b.caption;
    }
}

// Returns 0 when the table or the field is not in the schema. The caller treats 0 as no limit.
int masterNameSize(const QString& table, const QString& nameField)
{
    if (const Schema::TableDef* t = Schema::table(table))
        for (const Schema::FieldDef& f : t->fields)
            if (f.name == nameField)
                return f.size;
    return 0;
}

// Writes only on a real change. Nullness is compared separately, so a null value and an empty or
// zero one count as different.
void setIfDifferent(Engine::Table& t, const QString& field, const QVariant& v)
{
    const QVariant cur = t.value(field);
    if (cur.isNull() != v.isNull() || cur != v)
        t.setValue(field, v);
}

// Dispatches to the chooser for the named master table. Any other table gives -1, which callers
// treat the same as a cancelled choice.
int chooseLookup(const QString& table, int start, int tip, const QString& caption, QString& name,
                 QWidget* parent)
{
    if (table == QLatin1String("kiado"))
        return ChooseKiado(start, tip, caption, name, parent);
    if (table == QLatin1String("targykor"))
        return ChooseTargykor(start, tip, caption, name, parent);
    if (table == QLatin1String("mufaj"))
        return ChooseMufaj(start, tip, caption, name, parent);
    if (table == QLatin1String("prgtipus"))
        return ChoosePrgtipus(start, tip, caption, name, parent);
    if (table == QLatin1String("minoseg"))
        return ChooseMinoseg(start, tip, caption, name, parent);
    return -1;
}

} // namespace

// The spec is copied from kindSpec in the initializer because buildWindow, called last, reads it.
// The font is set to Tahoma 8 and then scaled by Beall.FontSize.
Tfrm_Szerk::Tfrm_Szerk(int kind, QWidget* parent) : QDialog(parent), m_spec(kindSpec(kind))
{
    setObjectName(m_spec.windowName);
    setWindowTitle(m_spec.caption);
    setModal(true);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    ApplyFontSize(this, Beall.FontSize);
    buildWindow();
}

Tfrm_Szerk::~Tfrm_Szerk() = default;

// The date field becomes the single QDateEdit kept in DateTimePicker1, list fields become editable
// combos, and everything else a line edit. Each control is registered in m_fieldWidgets by field
// name, which is how every later step finds it.
QWidget* Tfrm_Szerk::buildFieldControl(const FieldSpec& f, QWidget* page)
{
    QWidget* w = nullptr;
    if (f.field == DateField) {
        DateTimePicker1 = new QDateEdit(page);
        DateTimePicker1->setCalendarPopup(false);
        DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
        // Lowers QDateEdit's default minimum date (1752-09-14), so that older dates can also be
        // entered.
        DateTimePicker1->setMinimumDate(QDate(100, 1, 1));
        w = DateTimePicker1;
    } else if (isListField(f.field)) {
        auto* combo = new QComboBox(page);
        combo->setEditable(true);
        // NoInsert keeps Enter from adding the typed text to the combo's list.
        combo->setInsertPolicy(QComboBox::NoInsert);
        // What is typed stays as typed; the names are matched when the item is saved.
        combo->setCompleter(nullptr);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(22);
        combo->setMaxVisibleItems(20);
        if (auto* view = qobject_cast<QListView*>(combo->view()))
            view->setUniformItemSizes(true);
        w = combo;
    } else {
        auto* edit = new QLineEdit(page);
        // The sorszam box is sized to ten digits of its bold 11-point font plus 12 pixels of
        // margin.
        if (f.field == QLatin1String("sorszam")) {
            edit->setFont(QFont(QStringLiteral("Arial"), 11, QFont::Bold));
            edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
        }
        edit->setMinimumWidth(fontMetrics().averageCharWidth() * 26);
        w = edit;
    }
    w->setObjectName(controlName(f.field));
    m_fieldWidgets.insert(f.field, w);
    return w;
}

void Tfrm_Szerk::buildWindow()
{
    auto* top = new QVBoxLayout(this);
    // SetFixedSize makes the dialog take exactly the size of its contents, so it cannot be
    // resized.
    top->setSizeConstraint(QLayout::SetFixedSize);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    top->addWidget(PageControl1);

    auto* page1 = new QWidget;
    page1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(page1, QStringLiteral("Törzsadatok"));

    // Picture, the first three fields and the shelf flag at the top; the rest in two columns.
    auto* pageLayout = new QVBoxLayout(page1);
    auto* head = new QHBoxLayout;
    pageLayout->addLayout(head);
    Image1 = new QLabel(page1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(64, 64);
    Image1->setAlignment(Qt::AlignCenter);
    head->addWidget(Image1, 0, Qt::AlignTop);
    auto* headGrid = new QGridLayout;
    head->addLayout(headGrid, 1);
    auto* grid = new QGridLayout;
    pageLayout->addLayout(grid);
    pageLayout->addStretch(1);

    QHash<QString, QHBoxLayout*> buttonRows;
    // Each row takes three grid columns: label, control and a box for helper buttons. col 0 uses
    // grid columns 0–2 and col 1 uses 3–5. Button boxes are stored by field so the buttons can be
    // placed beside their fields later.
    auto addRow = [&](QGridLayout* g, int row, int col, const FieldSpec& f) {
        QWidget* control = buildFieldControl(f, page1);
        auto* label = new QLabel(f.label, page1);
        label->setObjectName(QStringLiteral("Label_") + f.field);
        label->setTextFormat(Qt::PlainText);
        label->setBuddy(control);
        g->addWidget(label, row, col * 3, Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(control, row, col * 3 + 1);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(2);
        g->addLayout(buttons, row, col * 3 + 2, Qt::AlignLeft);
        buttonRows.insert(f.field, buttons);
    };

    // At most the first three fields of the spec go into the head grid beside the picture. A spec
    // with fewer fields puts all of them there.
    const int headCount = std::min<int>(3, static_cast<int>(m_spec.fields.size()));
    for (int i = 0; i < headCount; ++i)
        addRow(headGrid, i, 0, m_spec.fields[i]);
    DBCheckBox1 = new QCheckBox(m_spec.polconLabel, page1);
    DBCheckBox1->setObjectName(controlName(QStringLiteral("polcon")));
    DBCheckBox1->setFocusPolicy(m_spec.polconWritable ? Qt::ClickFocus : Qt::NoFocus);
    // The shelf check box sits in the head grid's first row, column 3, right of that row's button
    // box. The stretch on column 3 keeps the head rows narrow.
    headGrid->addWidget(DBCheckBox1, 0, 3, Qt::AlignLeft);
    headGrid->setColumnStretch(3, 1);

    const int rest = static_cast<int>(m_spec.fields.size()) - headCount;
    // The remaining fields are split over two columns, and the first column takes the odd one. For
    // example, 7 fields give perColumn 4: fields 0–3 go in column 0 and fields 4–6 in column 1.
    // With none remaining, perColumn is 0 and the loop does not run.
    const int perColumn = (rest + 1) / 2;
    for (int i = 0; i < rest; ++i)
        addRow(grid, i % perColumn, i / perColumn, m_spec.fields[headCount + i]);

    for (const ButtonSpec& b : m_spec.buttons) {
        auto* btn = new QPushButton(page1);
        btn->setObjectName(b.name);
        btn->setIcon(buttonIcon(b.action, style()));
        btn->setToolTip(buttonHint(b));
        btn->setFixedSize(26, 22);
        btn->setAutoDefault(false);
        btn->setFocusPolicy(m_spec.buttonsTabStop ? Qt::StrongFocus : Qt::ClickFocus);
        if (QHBoxLayout* row = buttonRows.value(b.besideField()))
            row->addWidget(btn);
        // b refers to an element of m_spec.buttons, which lives as long as the dialog, so the
        // reference stays valid for every click.
        connect(btn, &QPushButton::clicked, this, [this, &b] { buttonClick(b); });
        m_buttons.append(btn);
    }

    const QFont memoFont(QStringLiteral("Courier New"), 9);
    // Each memo page gets a right-aligned label under the memo for the remaining character count.
    // The label is stored by field name so bindFields can connect it.
    auto makeMemo = [&](const char* pageName, const QString& title, const QString& field) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(pageName));
        auto* l = new QVBoxLayout(page);
        auto* memo = new QPlainTextEdit(page);
        memo->setObjectName(controlName(field));
        memo->setFont(memoFont);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setTabChangesFocus(true);
        l->addWidget(memo);
        auto* left = new QLabel(page);
        left->setObjectName(controlName(field) + QStringLiteral("Maradt"));
        left->setTextFormat(Qt::PlainText);
        left->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->addWidget(left);
        m_remainingLabels.insert(field, left);
        PageControl1->addTab(page, title);
        return memo;
    };
    DBMemo1 = makeMemo("TabSheet2", QStringLiteral("Egyéb adatok"), QStringLiteral("tartalom"));
    DBMemo2 = makeMemo("TabSheet3", QStringLiteral("Lista"), QStringLiteral("lista"));

    auto* bottom = new QHBoxLayout;
    // A wrong ISBN check digit is told beside the buttons, where it neither blocks nor moves anything.
    if (auto* isbn = qobject_cast<QLineEdit*>(fieldWidget(QStringLiteral("isbn"))))
        bottom->addWidget(InstallIsbnField(isbn), 1);
    bottom->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Mégsem"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* b : {Button1, Button2}) {
        // With neither button default or auto-default, Enter does not press OK while the user
        // moves between fields.
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumWidth(80);
        bottom->addWidget(b);
    }
    top->addLayout(bottom);
    connect(Button1, &QPushButton::clicked, this, &Tfrm_Szerk::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    FieldLink::markDiscarding(Button2);

    // The focus chain is the order of creation: the page control, the fields in tab order, the
    // picture buttons, the memos, then OK and Mégsem; as a ring that is OK, Mégsem, page control,
    // fields. (Reordering with setTabOrder breaks the ring around compound widgets in Qt 6.4.)
    InstallFocusHighlightAll(this);
    InstallEnterNavigation(this);
    // The date picker is left out of arrow navigation, since a QDateEdit uses Up and Down to step
    // the value.
    for (const FieldSpec& f : m_spec.fields)
        if (f.field != DateField)
            InstallArrowNavigation(fieldWidget(f.field));
}

QWidget* Tfrm_Szerk::fieldWidget(const QString& field) const
{
    return m_fieldWidgets.value(field);
}

// Returns the combo lines for a master table. The first entry is an empty string so the combo can
// show no choice, and blank names are dropped. A tip of -1 means no tip filter. The list is
// ordered by the schema's primary key, or by the name when the schema lacks the table.
QStringList Tfrm_Szerk::FillLookupList(const QString& connection, const QString& table,
                                       const QString& nameField, int tip)
{
    QVariantMap params;
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(nameField, table);
    if (tip != -1) {
        sql += QStringLiteral(" WHERE tip = :tip");
        params.insert(QStringLiteral("tip"), tip);
    }
    sql += QStringLiteral(" ORDER BY %1")
               .arg(Schema::table(table) ? Schema::table(table)->primaryKey.join(u',') : nameField);
    QSqlQuery q = Engine::Database::exec(connection, sql, params);
    QStringList lines{QString()};
    while (q.next()) {
        const QString name = q.value(0).toString();
        if (!name.isEmpty())
            lines.append(name);
    }
    return lines;
}

// Turns the typed name into a key. A blank name clears the key to 0. Otherwise the name is matched
// case-insensitively, taking the lowest key on several matches. With no match, a new master row is
// created. For example, typing "penguin" when "Penguin" exists stores that row's key and the
// "Penguin" spelling.
void Tfrm_Szerk::ResolveLookup(Engine::Table& item, const QString& table, const QString& keyField, int tip,
                               const QString& nameField)
{
    const QString name = VarToStrDef(item.value(nameField), QString());
    const bool codeIsKey = keyField == nameField;
    if (name.trimmed().isEmpty()) {
        // No name, no lookup: an empty master row would only collect blank names.
        if (!name.isEmpty())
            item.setValue(nameField, QStringLiteral(""));
        // When the key is the name itself, there is no separate key to reset.
        if (!codeIsKey)
            setIfDifferent(item, keyField, 0);
        return;
    }

    QVariantMap params{{QStringLiteral("name"), name}};
    QString sql = QStringLiteral("SELECT %1, %2 FROM %3 WHERE lower(%2) = lower(:name)")
                      .arg(keyField, nameField, table);
    if (tip != -1) {
        sql += QStringLiteral(" AND tip = :tip");
        params.insert(QStringLiteral("tip"), tip);
    }
    sql += QStringLiteral(" ORDER BY %1 LIMIT 1").arg(keyField);
    QSqlQuery q = Engine::Database::exec(item.connectionName(), sql, params);
    if (q.next()) {
        setIfDifferent(item, keyField, q.value(0));
        setIfDifferent(item, nameField, q.value(1).toString());
        return;
    }

    // No match was found, so a master row is appended holding the typed name and, when given, the
    // tip.
    Engine::Table TblC(item.connectionName());
    TblC.setTableName(table + QStringLiteral(".DB"));
    TblC.open();
    TblC.append();
    TblC.setValue(nameField, name);
    if (tip != -1)
        TblC.setValue(QStringLiteral("tip"), tip);
    // When the name is the key, the master table's own _nev column, if it has one, is set to an
    // empty string rather than left unset.
    if (codeIsKey && TblC.hasField(table + QStringLiteral("_nev")))
        TblC.setValue(table + QStringLiteral("_nev"), QStringLiteral(""));
    TblC.post();
    // The key is read after post, from the row as stored, and is then written into the item.
    const QVariant key = TblC.value(keyField);
    TblC.close();
    setIfDifferent(item, keyField, key);
}

void Tfrm_Szerk::copyDateIn()
{
    const QVariant v = m_tbl->value(DateField);
    const QDate d = v.toDate();
    // A null or invalid date shows as kEmptyDate, which copyDateOut turns back into null.
    DateTimePicker1->setDate(d.isValid() ? d : kEmptyDate);
}

void Tfrm_Szerk::copyDateOut()
{
    const QDate d = DateTimePicker1->date();
    // Day 0 is what an empty date looks like in the picker; it stays empty rather than become a date.
    const QVariant v = d == kEmptyDate ? QVariant() : QVariant(d);
    const QVariant cur = m_tbl->value(DateField);
    // Writes only when the date or its nullness changed, so an untouched picker leaves the field
    // alone.
    if (cur.toDate() != v.toDate() || cur.isNull() != v.isNull())
        m_tbl->setValue(DateField, v);
}

void Tfrm_Szerk::fillLists()
{
    const QString conn = m_tbl->connectionName();
    for (const ListSpec& l : m_spec.lists) {
        auto* combo = qobject_cast<QComboBox*>(fieldWidget(l.itemField()));
        // Lists whose item field has no combo on this window are skipped.
        if (!combo)
            continue;
        const QStringList lines = FillLookupList(conn, l.table, l.nameField(), l.tip);
        // The combo box deletes the model it owned before.
        combo->setModel(new QStringListModel(lines, combo));
    }
}

void Tfrm_Szerk::bindFields()
{
    for (const FieldSpec& f : m_spec.fields) {
        if (f.field == DateField)
            continue;
        QWidget* w = fieldWidget(f.field);
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            FieldLink::bind(combo, m_tbl, f.field);
            combo->setCompleter(nullptr);
            // A name longer than the master table keeps would never be found again after saving.
            for (const ListSpec& l : m_spec.lists) {
                if (l.itemField() != f.field)
                    continue;
                // Only lowers the line edit's existing limit and never raises it. A master size of
                // 0 leaves the limit as it is.
                const int size = masterNameSize(l.table, l.nameField());
                if (size > 0 && combo->lineEdit() &&
                    (combo->lineEdit()->maxLength() <= 0 || size < combo->lineEdit()->maxLength()))
                    combo->lineEdit()->setMaxLength(size);
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            FieldLink::Options o;
            // Upper case turns a typed lower-case x check digit into the X that ISBN-10 numbers
            // use.
            o.upperCase = f.field == QLatin1String("isbn");
            if (f.field == QLatin1String("sorszam"))
                o.format = QStringLiteral("00000");
            FieldLink::bind(edit, m_tbl, f.field, o);
        }
    }
    for (const auto& [memo, field] :
         {std::pair{DBMemo1, QStringLiteral("tartalom")}, std::pair{DBMemo2, QStringLiteral("lista")}}) {
        FieldLink* link = FieldLink::bind(memo, m_tbl, field);
        QLabel* left = m_remainingLabels.value(field);
        if (!left)
            continue;
        // The remaining-characters label is hidden when the link reports no maximum length.
        left->setVisible(link->maxLength() > 0);
        auto show = [left](int n) { left->setText(FieldLink::remainingText(n)); };
        connect(link, &FieldLink::remainingChanged, left, show);
        // Called once so the label is right for the starting value, before any change arrives.
        show(link->remaining());
    }
    FieldLink::Options polcon;
    // The shelf flag is bound read-only unless the kind's spec allows writing it.
    polcon.readOnly = !m_spec.polconWritable;
    FieldLink::bind(DBCheckBox1, m_tbl, QStringLiteral("polcon"), polcon);
}

// An attached image is preferred over the drawn kind picture. Size 64 matches Image1's fixed size.
// A row whose az reads as 0 gets the kind picture without a query.
void Tfrm_Szerk::showPicture()
{
    const int az = m_tbl->value(QStringLiteral("az")).toInt();
    QPixmap pm = AttachedPicture(m_tbl->connectionName(), az, 64);
    if (pm.isNull())
        pm = KindPixmap(m_spec.kind, 64);
    Image1->setPixmap(pm);
}

// Returns the saved row's az, or -1. The row must be in insert or edit state before the date copy,
// the list fill and the binding, because all of these read m_tbl. If neither call leaves it
// editing, the window is never shown.
int Tfrm_Szerk::run(bool isNew, const EditorContext& ctx)
{
    m_tbl = ctx.tbl;
    m_isNew = isNew;
    try {
        if (isNew)
            ctx.insertNewItem(m_spec.kind);
        else
            m_tbl->edit();
        if (!m_tbl->isEditing())
            return -1;
        copyDateIn();
        fillLists();
        bindFields();
        showPicture();
    } catch (const Engine::DbError& e) {
        ShowError(e.message(), parentWidget());
        if (m_tbl->isEditing()) {
            m_tbl->cancel();
            // A dropped new row decrements Beall.NextLeltszam, both here and after a cancelled
            // dialog below.
            if (isNew)
                --Beall.NextLeltszam;
        }
        return -1;
    }

    RestoreFormPos(this);
    // In this window only Button1Click calls accept, and only after a successful post has set
    // m_result.
    if (exec() == QDialog::Accepted)
        return m_result;
    m_tbl->cancel();
    if (isNew)
        --Beall.NextLeltszam;
    return -1;
}

void Tfrm_Szerk::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // m_shown limits this setup to the first show, so later show events leave the cursor and focus
    // where the user put them.
    if (m_shown)
        return;
    m_shown = true;
    for (const FieldSpec& f : m_spec.fields)
        if (auto* combo = qobject_cast<QComboBox*>(fieldWidget(f.field)); combo && combo->lineEdit()) {
            combo->lineEdit()->deselect();
            // Puts the cursor after the first character, or at 0 for empty text, instead of
            // leaving the whole text selected.
            combo->lineEdit()->setCursorPosition(
                std::min<int>(1, static_cast<int>(combo->currentText().size())));
        }
    // Focus starts on sorszam when the kind has that field. Otherwise it stays where Qt puts it.
    if (QWidget* first = fieldWidget(QStringLiteral("sorszam")))
        first->setFocus(Qt::OtherFocusReason);
}

void Tfrm_Szerk::done(int r)
{
    // Stores the geometry on every close. FieldLink::discardAll runs on anything but accept.
    StoreFormPos(this);
    if (r != QDialog::Accepted)
        FieldLink::discardAll(this);
    QDialog::done(r);
}

// If FieldLink::commitAll refuses, the save stops and the dialog stays open. The typed azonosito
// is cut to the column size before posting, so truncation alone does not count as renumbering. For
// example, with size 10, "ABC-1234567" is compared as "ABC-123456". After the post, the stored
// azonosito is compared with this copy, and a difference is reported only for a new item.
void Tfrm_Szerk::Button1Click()
{
    if (!m_tbl || !m_tbl->isEditing())
        return;
    QString renumbered;
    try {
        if (!FieldLink::commitAll(this))
            return;
        copyDateOut();
        for (const ListSpec& l : m_spec.lists)
            ResolveLookup(*m_tbl, l.table, l.keyField(), l.tip, l.nameField());
        QString typed = VarToStrDef(m_tbl->value(QStringLiteral("azonosito")), QString());
        if (const int size = m_tbl->field(QStringLiteral("azonosito")).size; size > 0)
            typed.truncate(size);
        m_tbl->post();
        m_result = m_tbl->value(QStringLiteral("az")).toInt();
        renumbered = VarToStrDef(m_tbl->value(QStringLiteral("azonosito")), QString());
        if (!m_isNew || renumbered == typed)
            renumbered.clear();
    } catch (const Engine::DbError& e) {
        // The refused save left the row as it was; the window still shows what was typed, so the
        // row takes it up again and the next try numbers it anew.
        m_tbl->resumeRefused();
        ShowError(e.message(), this);
        return;
    }
    // Another copy saved an item with the same identifier meanwhile: the save gave this one a new one.
    if (!renumbered.isEmpty())
        ShowInfo(QStringLiteral("A tétel új leltári azonosítót kapott: %1").arg(renumbered), this);
    accept();
}

void Tfrm_Szerk::focusTo(const QString& target)
{
    // Buttons are matched first by object name, then fields by field name. An unknown target
    // leaves the focus unchanged.
    for (QPushButton* b : m_buttons)
        if (b->objectName() == target) {
            b->setFocus(Qt::OtherFocusReason);
            return;
        }
    if (QWidget* w = fieldWidget(target))
        w->setFocus(Qt::OtherFocusReason);
}

void Tfrm_Szerk::buttonClick(const ButtonSpec& b)
{
    if (!m_tbl || !m_tbl->isEditing())
        return;
    Guarded(this, [&] {
        // Commits the typed text first, so the action works on the values on screen. done records
        // whether the field changed, for the focus step at the end.
        if (!FieldLink::commitAll(this))
            return;
        bool done = false;
        switch (b.action) {
        case Action::AppendName: {
            const QString name = ChooseSzerzo(-1, b.tip, b.caption, this);
            if (!name.isEmpty()) {
                QString joined = AppendedName(VarToStrDef(m_tbl->value(b.field), QString()), name);
                const int size = m_tbl->field(b.field).size;
                // For example, with size 40 and a joined text of 45 characters, the user is asked.
                // No leaves the field unchanged, and yes cuts the text to 40 characters.
                if (size > 0 && joined.size() > size) {
                    if (!AskConfirm(
                            QStringLiteral("A név hozzáadásával a szöveg %1 karakter lenne, de a mező "
                                           "legfeljebb %2 karaktert tárol.\n"
                                           "Hozzáadjam így, a szöveg végét levágva?")
                                .arg(joined.size())
                                .arg(size),
                            QStringLiteral("Megerősítés"), this))
                        break;
                    joined.truncate(size);
                }
                m_tbl->setValue(b.field, joined);
                done = true;
            }
            break;
        }
        case Action::Clear:
            m_tbl->setValue(b.field, QStringLiteral(""));
            done = true;
            break;
        case Action::ChooseLookup:
        case Action::ChooseSorozat:
        case Action::ChoosePolc: {
            // The generic ChooseLookup action uses b.field as both the master table and the item
            // column. The chosen key goes into the column named like the table, and the name into
            // that name plus "_nev".
            const QString table = b.action == Action::ChooseSorozat ? QStringLiteral("sorozat")
                                  : b.action == Action::ChoosePolc  ? QStringLiteral("polc")
                                                                    : b.field;
            const int start = VarToIntDef(m_tbl->value(table), 0);
            QString name;
            const int key = b.action == Action::ChooseSorozat ? ChooseSorozat(start, name, this)
                            : b.action == Action::ChoosePolc
                                ? ChoosePolc(start, name, this)
                                : chooseLookup(table, start, b.tip, b.caption, name, this);
            // -1 means the chooser was cancelled, and the row stays as it was.
            if (key != -1) {
                m_tbl->setValue(table, key);
                m_tbl->setValue(table + QStringLiteral("_nev"), name);
                done = true;
            }
            break;
        }
        case Action::ChooseSzakjel: {
            QString description;
            const QString code = ChooseSzakjel(
                VarToStrDef(m_tbl->value(QStringLiteral("szakjel")), QString()), description, this);
            if (!code.isEmpty()) {
                m_tbl->setValue(QStringLiteral("szakjel"), code);
                done = true;
            }
            break;
        }
        }
        // The focus moves to focusAfter only after a change, unless focusAlways is set.
        if (!b.focusAfter.isEmpty() && (done || b.focusAlways))
            focusTo(b.focusAfter);
    });
}

// Joins the two with a comma: "A" and "B" give "A, B", and an empty text gives just the name.
QString AppendedName(const QString& text, const QString& name)
{
    return text.isEmpty() ? name : text + QStringLiteral(", ") + name;
}

int EditItem(int kind, bool isNew, const EditorContext& ctx, QWidget* parent)
{
    // A cursor already in edit state belongs to someone else's change; it is not ours to end.
    if (!ctx.tbl || kind < 1 || kind > 9 || (isNew && !ctx.insertNewItem) || ctx.tbl->isEditing())
        return -1;
    try {
        // No blank row without numbers and kind is ever started on an empty view.
        if (!isNew && (!ctx.tbl->isActive() || ctx.tbl->recordCount() == 0 || ctx.tbl->recNo() == 0))
            return -1;
    } catch (const Engine::DbError& e) {
        ShowError(e.message(), parent);
        return -1;
    }
    // The window lives only for this call. Kind 9 reaches the default branch.
    std::unique_ptr<Tfrm_Szerk> w;
    switch (kind) {
    case 1:
        w = std::make_unique<Tfrm_Szerk_Konyv>(parent);
        break;
    case 2:
        w = std::make_unique<Tfrm_Szerk_Program>(parent);
        break;
    case 3:
        w = std::make_unique<Tfrm_Szerk_CDZene>(parent);
        break;
    case 4:
        w = std::make_unique<Tfrm_Szerk_CDVideo>(parent);
        break;
    case 5:
        w = std::make_unique<Tfrm_Szerk_Bakelit>(parent);
        break;
    case 6:
        w = std::make_unique<Tfrm_Szerk_VHS>(parent);
        break;
    case 7:
        w = std::make_unique<Tfrm_Szerk_Hang>(parent);
        break;
    case 8:
        w = std::make_unique<Tfrm_Szerk_DVD>(parent);
        break;
    default:
        w = std::make_unique<Tfrm_Szerk_Kotta>(parent);
        break;
    }
    return w->run(isNew, ctx);
}
