/*
 * Prints the catalogue grouped by one lookup, in nine kinds held as fixed data that give each its
 * option window, grouping options, columns and footer. AskGrouping shows Tfrm_NyomCsop and turns
 * the chosen option into a key field, its "_nev" name field and a WHERE/ORDER BY tail; when one
 * group is wanted, it first asks the option's master-data chooser for the key. groupedListSql
 * wraps the joined catalogue query so the tail applies to it, and buildGroupedList makes a report
 * grouped on the key field. ShowGroupedList runs this path and previews the laid-out query rows;
 * an empty tail stands for cancel at any step.
 */
#include "catalog/reports/groupedlist.h"

#include "catalog/masterdata/choosers.h"
#include "catalog/reports/reportquery.h"
#include "catalog/reports/reportview.h"
#include "catalog/ui/beall.h"
#include "common/formpos.h"
#include "common/messages.h"
#include "common/modal.h"
#include "engine/dberror.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace Reports {

namespace {

// Turns the UTF-8 source literals, with their accented captions, into QString.
QString U(const char* s)
{
    return QString::fromUtf8(s);
}

// The key is read as Latin-1 because it is a plain field name; the caption and the chooser caption
// are UTF-8.
GroupOption O(const char* caption, const char* key, GroupChooser chooser, int tip, const char* chooserCaption)
{
    return {U(caption), QString::fromLatin1(key), chooser, tip, U(chooserCaption)};
}

// Left and width are in report units and are shared by the heading label and the detail field;
// format stays empty unless given.
GroupColumn C(const char* heading, const char* field, double left, double width,
              Qt::Alignment align = Qt::AlignLeft, const char* format = "")
{
    return {U(heading), QString::fromLatin1(field), left, width, align, QString::fromLatin1(format)};
}

// The appends must stay in kind order 1..9, because groupedKind indexes by kind - 1 and each
// entry's own kind value only repeats that position. The positional initialisers follow
// GroupedKind's field order: kind, window name, caption, options, title, columns, code, footer
// maker and withSorszam.
QList<GroupedKind> build()
{
    using G = GroupChooser;
    // music is shared by kinds 3, 5 and 7. film is shared by kinds 4, 6 and 8, each placing its
    // own identifier column in front of it.
    const QList<GroupColumn> music{C("azon.", "azonosito", 0, 52), C("előadó/szerző", "szerzo", 56, 173),
                                   C("album/cím", "cim", 232, 297)};
    const QList<GroupColumn> film{C("cím", "cim", 56, 233), C("rendezte", "kiado_nev", 292, 109),
                                  C("főszereplők", "szerzo", 404, 169)};
    const QString vemla = U("Vemla Lerovani");
    QList<GroupedKind> k;
    // Books print their sorszam column with the "00000" format and have a price column.
    // withSorszam is true because the query selects konyv.sorszam only for kinds that set it.
    // Sorozat's option has no list group (-1) and no chooser caption, since its chooser takes
    // neither.
    k.append(
        {1,
         U("frm_NyomKonyv3"),
         U("Könyvek nyomtatás"),
         {O("Műfaj", "mufaj", G::Mufaj, 1, "Műfaj"), O("Kiadó", "kiado", G::Kiado, 1, "Kiadó"),
          O("Tárgykör", "targykor", G::Targykor, 1, "Tárgykör"), O("Sorozat", "sorozat", G::Sorozat, -1, ""),
          O("Nyelv", "prgtipus", G::Prgtipus, 121, "Nyelv")},
         U("Könyvek listája"),
         {C("azon.", "sorszam", 0, 52, Qt::AlignLeft, "00000"), C("szerző", "szerzo", 56, 173),
          C("cím", "cim", 232, 285), C("ár", "ar", 520, 52, Qt::AlignRight)},
         U("qrKonyv3"),
         vemla,
         true});
    k.append(
        {2,
         U("frm_NyomCDProgi3"),
         U("Program CD-k nyomtatás"),
         {O("Kiadó", "kiado", G::Kiado, 2, "Kiadó"), O("Típus", "prgtipus", G::Prgtipus, 1, "Program típus")},
         U("Program CD-k listája"),
         {C("azon.", "azonosito", 0, 52), C("program neve", "cim", 56, 297),
          C("kiadó/szerző", "kiado_nev", 356, 173)},
         U("qrCDProgi3"),
         vemla,
         false});
    k.append({3,
              U("frm_NyomCDZene3"),
              U("Zenei CD-k nyomtatás"),
              {O("Műfaj", "mufaj", G::Mufaj, 3, "Műfaj"), O("Kiadó", "kiado", G::Kiado, 3, "Kiadó")},
              U("Zenei CD-k listája"),
              music,
              U("qrCDZene3"),
              vemla,
              false});
    k.append({4,
              U("frm_NyomCDVideo3"),
              U("Video CD-k nyomtatás"),
              {O("Műfaj", "mufaj", G::Mufaj, 4, "Műfaj"), O("Formátum", "minoseg", G::Minoseg, 4, "Formátum"),
               O("Rendező", "kiado", G::Kiado, 4, "Rendező"),
               O("Nyelvi típus", "prgtipus", G::Prgtipus, 21, "Nyelvi típus")},
              U("Video CD-k listája"),
              QList<GroupColumn>{C("azon.", "azonosito", 0, 52)} + film,
              U("qrCDVideo3"),
              vemla,
              false});
    // The vinyl records' footer has no report code and a shorter name.
    k.append({5,
              U("frm_NyomBakelit3"),
              U("Hanglemezek nyomtatás"),
              {O("Műfaj", "mufaj", G::Mufaj, 3, "Műfaj"), O("Kiadó", "kiado", G::Kiado, 3, "Kiadó")},
              U("Hanglemezek listája"),
              music,
              QString(),
              U("Lerovani"),
              false});
    k.append({6,
              U("frm_NyomVHS3"),
              U("Videokazetták nyomtatás"),
              {O("Műfaj", "mufaj", G::Mufaj, 4, "Műfaj"), O("Minőség", "minoseg", G::Minoseg, 6, "Minőség"),
               O("Rendező", "kiado", G::Kiado, 4, "Rendező"),
               O("Nyelv", "prgtipus", G::Prgtipus, 21, "Nyelvi típus")},
              U("Videokazetták listája"),
              QList<GroupColumn>{C("azon.", "azonosito", 0, 52)} + film,
              U("qrVHS3"),
              vemla,
              false});
    // "Minőség" groups by quality, in the list group that the audio cassette editor keeps it in.
    k.append({7,
              U("frm_NyomHang3"),
              U("Hangkazetták nyomtatás"),
              {O("Kiadó", "kiado", G::Kiado, 3, "Kiadó"), O("Minőség", "minoseg", G::Minoseg, 3, "Minőség")},
              U("Hangkazetták listája"),
              music,
              U("qrHang3"),
              vemla,
              false});
    // The DVD identifier column reads sorszam, so this kind also needs withSorszam.
    k.append({8,
              U("frm_NyomDVD3"),
              U("DVD-k nyomtatás"),
              {O("Műfaj", "mufaj", G::Mufaj, 4, "Műfaj"), O("Rendező", "kiado", G::Kiado, 4, "Rendező"),
               O("Nyelvi típus", "prgtipus", G::Prgtipus, 21, "Nyelvi típus")},
              U("DVD-k listája"),
              QList<GroupColumn>{C("azon.", "sorszam", 0, 52)} + film,
              U("qrDVD3"),
              vemla,
              true});
    k.append({9,
              U("frm_NyomKotta3"),
              U("Kották nyomtatás"),
              {O("Műfaj", "mufaj", G::Mufaj, 99, "Műfaj"), O("Kiadó", "kiado", G::Kiado, 1, "Kiadó"),
               O("Típus", "targykor", G::Targykor, 99, "Típus"), O("Sorozat", "sorozat", G::Sorozat, -1, ""),
               O("Nyelv", "prgtipus", G::Prgtipus, 121, "Nyelv")},
              U("Kották listája"),
              {C("azon.", "azonosito", 0, 52), C("szerző", "szerzo", 56, 173), C("cím", "cim", 232, 297)},
              U("qrKotta3"),
              vemla,
              false});
    return k;
}

// Each chooser opens with nothing preselected (-1), and its result is returned unchanged;
// AskGrouping treats a negative result as cancel. The name the chooser fills in is not used.
int choose(const GroupOption& o, QWidget* parent)
{
    QString name;
    switch (o.chooser) {
    case GroupChooser::Mufaj:
        return ChooseMufaj(-1, o.tip, o.chooserCaption, name, parent);
    case GroupChooser::Kiado:
        return ChooseKiado(-1, o.tip, o.chooserCaption, name, parent);
    case GroupChooser::Targykor:
        return ChooseTargykor(-1, o.tip, o.chooserCaption, name, parent);
    case GroupChooser::Sorozat:
        return ChooseSorozat(-1, name, parent);
    case GroupChooser::Prgtipus:
        return ChoosePrgtipus(-1, o.tip, o.chooserCaption, name, parent);
    case GroupChooser::Minoseg:
        return ChooseMinoseg(-1, o.tip, o.chooserCaption, name, parent);
    }
    // Reached only for a GroupChooser value outside the enum.
    return -1;
}

} // namespace

const GroupedKind& groupedKind(int kind)
{
    // The table is built once, on first use; as a function-local static its initialisation is
    // thread-safe. Kind 1 is at index 0.
    static const QList<GroupedKind> kinds = build();
    if (kind < 1 || kind > kinds.size())
        throw std::out_of_range("grouped kind");
    return kinds[kind - 1];
}

// For kind 3, key field mufaj and key 7 the result is "WHERE (tipus=3) and (mufaj = 7)", then CR
// LF, then "ORDER BY mufaj_nev, cim"; a key of -1 leaves out the middle part. The tail is never
// empty, which is why an empty tail can stand for cancel.
QString groupingTail(int kind, const QString& keyField, int key)
{
    QString tail = QStringLiteral("WHERE (tipus=%1)").arg(kind);
    if (key >= 0)
        tail += QStringLiteral(" and (%1 = %2)").arg(keyField).arg(key);
    return tail + QStringLiteral("\r\nORDER BY %1_nev, cim").arg(keyField);
}

// Every lookup is joined with a left outer join, so items without a lookup still appear, with a
// null name. groupedKind throws std::out_of_range for an unknown kind before anything is built.
QString groupedListSql(int kind, const QString& tail)
{
    QStringList cols{QStringLiteral("konyv.az")};
    if (groupedKind(kind).withSorszam)
        cols << QStringLiteral("konyv.sorszam");
    cols << QStringLiteral("konyv.tipus") << QStringLiteral("tipus.tipus_nev")
         << QStringLiteral("konyv.szerzo") << QStringLiteral("konyv.cim") << QStringLiteral("konyv.kiado")
         << QStringLiteral("kiado.kiado_nev") << QStringLiteral("konyv.kiadas")
         << QStringLiteral("konyv.targykor") << QStringLiteral("targykor.targykor_nev")
         << QStringLiteral("konyv.kolcsonadva") << QStringLiteral("konyv.datum")
         << QStringLiteral("konyv.polcon") << QStringLiteral("konyv.prgkod")
         << QStringLiteral("konyv.prgtipus") << QStringLiteral("prgtipus.prgtipus_nev")
         << QStringLiteral("konyv.mufaj") << QStringLiteral("mufaj.mufaj_nev")
         << QStringLiteral("konyv.minoseg") << QStringLiteral("minoseg.minoseg_nev")
         << QStringLiteral("konyv.kotetszam") << QStringLiteral("konyv.hossz")
         << QStringLiteral("konyv.tartalom") << QStringLiteral("konyv.azonosito")
         << QStringLiteral("konyv.szoveg") << QStringLiteral("konyv.lista") << QStringLiteral("konyv.isbn")
         << QStringLiteral("konyv.alcim") << QStringLiteral("konyv.szerkeszto") << QStringLiteral("konyv.ar")
         << QStringLiteral("konyv.sorozat") << QStringLiteral("sorozat.sorozat_nev");
    QStringList lines{QStringLiteral("SELECT")};
    for (qsizetype i = 0; i < cols.size(); ++i)
        lines << QLatin1Char(' ') + cols[i] + (i + 1 < cols.size() ? QStringLiteral(",") : QString());
    lines << QStringLiteral("FROM konyv");
    // Each lookup table is joined on the konyv column that bears the table's name, matched against
    // the table's key column of the same name.
    for (const char* t : {"tipus", "kiado", "targykor", "prgtipus", "mufaj", "minoseg", "sorozat"})
        lines << QStringLiteral(" LEFT OUTER JOIN %1 ON (konyv.%1 = %1.%1)").arg(QLatin1String(t));
    // The tail names its columns without a table ("tipus", "kiado", "kiado_nev"), which the joined
    // tables make ambiguous; over the joined rows as one table each name is the selected column.
    return QStringLiteral("SELECT * FROM (\r\n") + lines.join(QStringLiteral("\r\n")) +
           QStringLiteral("\r\n) AS tetelek\r\n") + tail;
}

// Each column's heading and detail field share the same left and width, so every heading sits over
// its values. groupField is keyField, the column the tail orders the rows by through its name. The
// group header prints nameField, and the group header and detail band each end in a silver rule.
ReportDef buildGroupedList(int kind, const QString& keyField, const QString& nameField)
{
    const GroupedKind& k = groupedKind(kind);
    ReportDef def;
    def.title = k.title;
    def.pageHeader.enabled = true;
    def.pageHeader.height = 63;
    def.pageHeader.items = titleBlock(k.title, 300, 42);
    const FontSpec caption = font("Arial", 9, false, true);
    const FontSpec value = font("Arial", 9);
    for (const GroupColumn& c : k.columns) {
        def.pageHeader.items.append(label(QRectF(c.left, 44, c.width, 14), c.heading, caption, c.align));
        def.detail.items.append(fieldItem(QRectF(c.left, 4, c.width, 14), c.field, value, c.align, c.format));
    }
    def.pageHeader.items.append(line(62, 0, PrintWidth, 2, Silver));

    def.groupField = keyField;
    def.groupHeader.enabled = true;
    def.groupHeader.height = 20;
    def.groupHeader.items = {fieldItem(QRectF(8, 2, PrintWidth - 8, 16), nameField, font("Tahoma", 10, true)),
                             line(19.5, 0, PrintWidth, 1, Silver)};

    def.detail.enabled = true;
    def.detail.height = 20;
    def.detail.items.append(line(19.5, 0, PrintWidth, 1, Silver));

    // The footer takes the kind's code, which is empty for vinyl records, and the kind's maker
    // line.
    def.pageFooter = standardFooter(k.code, QString(), k.footerMaker);
    return def;
}

Tfrm_NyomCsop::Tfrm_NyomCsop(int kind, QWidget* parent) : QDialog(parent), m_kind(kind)
{
    // An unknown kind throws from groupedKind before any widget is made.
    const GroupedKind& k = groupedKind(kind);
    setObjectName(k.windowName);
    setWindowTitle(k.windowCaption);
    QFont f(QStringLiteral("Tahoma"), 8);
    setFont(f);

    auto* RadioGroup1 = new QGroupBox(QStringLiteral("Sorrend (csoport)"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* grid = new QGridLayout(RadioGroup1);
    // Half the options go in each column, rounded up. Five options give 3 rows, so rb0..rb2 fill
    // the first column and rb3 and rb4 the second; two options give one row with one button per
    // column.
    const int perColumn = int((k.options.size() + 1) / 2);
    for (int i = 0; i < k.options.size(); ++i) {
        auto* b = new QRadioButton(k.options[i].caption, RadioGroup1);
        b->setObjectName(QStringLiteral("rb%1").arg(i));
        grid->addWidget(b, i % perColumn, i / perColumn);
        m_options.append(b);
    }
    // first() needs at least one option, and every kind in the table has at least two.
    m_options.first()->setChecked(true);

    CheckBox1 = new QCheckBox(QStringLiteral("Csak egy csoport nyomtatása"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Button1 = new QPushButton(QStringLiteral("Nyomtat"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Bezár"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(RadioGroup1);
    v->addWidget(CheckBox1);
    v->addStretch();
    v->addLayout(buttons);

    // The font size from the settings is applied before the window is sized, so the fixed size is
    // at least 254 by 167 but grows with the larger font's size hint.
    ApplyFontSize(this, Beall.FontSize);
    const QSize hint = sizeHint();
    setFixedSize(qMax(254, hint.width()), qMax(167, hint.height()));
}

// Returns the index of the checked button, or 0 when none is checked.
int Tfrm_NyomCsop::option() const
{
    for (int i = 0; i < m_options.size(); ++i)
        if (m_options[i]->isChecked())
            return i;
    return 0;
}

void Tfrm_NyomCsop::setOption(int index)
{
    // at() needs an index inside the kind's options.
    m_options.at(index)->setChecked(true);
}

bool Tfrm_NyomCsop::oneGroupOnly() const
{
    return CheckBox1->isChecked();
}

void Tfrm_NyomCsop::setOneGroupOnly(bool on)
{
    CheckBox1->setChecked(on);
}

// The window's position is restored before the modal run and stored after it, whichever button
// closed it. Cancel gives an empty Grouping, and so does cancelling the chooser when a single
// group was asked for. Otherwise the name field is keyField + "_nev" and the tail comes from
// groupingTail, with key -1 for all groups.
Grouping AskGrouping(int kind, QWidget* parent)
{
    Tfrm_NyomCsop w(kind, parent);
    RestoreFormPos(&w);
    const int result = ExecModal(w);
    StoreFormPos(&w);
    if (result != QDialog::Accepted)
        return {};
    const GroupOption& o = groupedKind(kind).options.at(w.option());
    int key = -1;
    if (w.oneGroupOnly()) {
        // The chooser is parented to the caller's widget, because the option window is already
        // closed.
        key = choose(o, parent);
        if (key < 0)
            return {};
    }
    return {o.keyField, o.keyField + QStringLiteral("_nev"), groupingTail(kind, o.keyField, key)};
}

void ShowGroupedList(int kind, QWidget* parent)
{
    // An empty tail means the user cancelled, so nothing is built or queried.
    const Grouping g = AskGrouping(kind, parent);
    if (g.tail.isEmpty())
        return;
    try {
        const ReportDef def = buildGroupedList(kind, g.keyField, g.nameField);
        QSqlQuery q = openReportQuery(groupedListSql(kind, g.tail));
        QueryRowSource rows(&q);
        const QList<Page> pages = layoutReport(def, rows, QDateTime::currentDateTime());
        // The query is finished once layoutReport has read all its rows, before the preview is
        // shown. Only Engine::DbError is caught here.
        q.finish();
        ShowPreview(parent, def.title, pages);
    } catch (const Engine::DbError& e) {
        ShowError(QStringLiteral("A lista nem nyomtatható.\n") + e.message(), parent);
    }
}

} // namespace Reports
