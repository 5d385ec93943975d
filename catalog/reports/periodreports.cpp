/*
 * Builds the period and summary reports. Tfrm_Idoszak asks for a date range, and its preset
 * buttons use periodOf to fill in the current week, the current or previous month, or the current
 * year. Three reports are each made of an SQL statement and a ReportDef built here: acquisitions
 * in a period, item counts and values per kind with a bar chart, and loaned items grouped by kind.
 * Their rows pass through ReportRows, which formats chosen date fields and turns chosen null
 * numbers into zero, or through LoanRows, which splits the return date into an on-time field and
 * an overdue field. layoutReport then paginates the rows for the preview, and a database error
 * ends in an error message instead.
 */
#include "catalog/reports/periodreports.h"

#include "catalog/reports/reportquery.h"
#include "catalog/reports/reportview.h"
#include "catalog/ui/beall.h"
#include "catalog/ui/formutil.h"
#include "common/formpos.h"
#include "common/messages.h"
#include "common/modal.h"
#include "engine/dberror.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace Reports {

// dayOfWeek runs from 1 for Monday to 7 for Sunday, so on a Thursday (4) monday is today minus 3
// and the week ends on the following Sunday. A month's last day is the next month's first day
// minus one, so month lengths and leap years come out right.
std::pair<QDate, QDate> periodOf(PeriodPreset preset, const QDate& today)
{
    switch (preset) {
    case PeriodPreset::ThisWeek: {
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        return {monday, monday.addDays(6)};
    }
    case PeriodPreset::ThisMonth: {
        const QDate first(today.year(), today.month(), 1);
        return {first, first.addMonths(1).addDays(-1)};
    }
    case PeriodPreset::LastMonth: {
        // Steps back one month from the first of the current month; in January this gives December
        // of the previous year.
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
        return {first, first.addMonths(1).addDays(-1)};
    }
    case PeriodPreset::ThisYear:
        return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    }
    // Reached only for a preset outside the enum: a one-day period of today.
    return {today, today};
}

namespace {

QDateEdit* datePicker(const QString& name, QWidget* parent)
{
    auto* e = new QDateEdit(parent);
    e->setObjectName(name);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    // Lowers QDateEdit's default minimum date, so early dates can be entered and shown without
    // being clamped.
    e->setMinimumDate(QDate(1, 1, 1));
    InstallFocusHighlight(e);
    return e;
}

} // namespace

Tfrm_Idoszak::Tfrm_Idoszak(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_Idoszak"));
    setWindowTitle(QStringLiteral("Időszak megadása"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    auto* period = new QGroupBox(QStringLiteral("Időszak"), this);
    period->setObjectName(QStringLiteral("GroupBox1"));
    eAlso = datePicker(QStringLiteral("eAlso"), period);
    eFelso = datePicker(QStringLiteral("eFelso"), period);
    auto* pv = new QVBoxLayout(period);
    pv->addWidget(eAlso);
    pv->addWidget(eFelso);

    auto* presets = new QGroupBox(QStringLiteral("Intervallum"), this);
    presets->setObjectName(QStringLiteral("GroupBox2"));
    auto* iv = new QVBoxLayout(presets);
    const std::pair<const char*, PeriodPreset> buttons[] = {{"Ez a hét", PeriodPreset::ThisWeek},
                                                            {"Ez a hónap", PeriodPreset::ThisMonth},
                                                            {"Múlt hónap", PeriodPreset::LastMonth},
                                                            {"Idén", PeriodPreset::ThisYear}};
    // The preset buttons are named Button3 to Button6, after the OK and Mégsem buttons Button1 and
    // Button2.
    int n = 3;
    for (const auto& [caption, preset] : buttons) {
        auto* b = new QPushButton(QString::fromUtf8(caption), presets);
        b->setObjectName(QStringLiteral("Button%1").arg(n++));
        // None of the buttons is auto-default, so Return reaches eventFilter instead of pressing a
        // button.
        b->setAutoDefault(false);
        // The lambda captures the preset by value, so each button applies its own preset.
        connect(b, &QPushButton::clicked, this, [this, p = preset] { applyPreset(p); });
        iv->addWidget(b);
    }

    auto* Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* Button2 = new QPushButton(QStringLiteral("Mégsem"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* b : {Button1, Button2})
        b->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto* Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Image1);
    bottom->addStretch();
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(period);
    v->addWidget(presets);
    v->addStretch();
    v->addLayout(bottom);

    // Keys reach the window before any control.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    ApplyFontSize(this, Beall.FontSize);
    const QSize hint = sizeHint();
    // The font size is applied before sizing, so the window is at least 258 by 296 and grows with
    // the size hint.
    setFixedSize(qMax(258, hint.width()), qMax(296, hint.height()));
}

QDate Tfrm_Idoszak::from() const
{
    return eAlso->date();
}

QDate Tfrm_Idoszak::to() const
{
    return eFelso->date();
}

void Tfrm_Idoszak::setPeriod(const QDate& from, const QDate& to)
{
    eAlso->setDate(from);
    eFelso->setDate(to);
}

void Tfrm_Idoszak::applyPreset(PeriodPreset preset)
{
    const auto [first, last] = periodOf(preset, today());
    setPeriod(first, last);
}

// Return or Enter pressed in any child moves the focus to the next control, and with Ctrl it
// accepts the window. In both cases the key is consumed, so no control sees it; every other event
// is handled as usual.
bool Tfrm_Idoszak::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (k->modifiers() & Qt::ControlModifier)
                accept();
            else
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// from and to are in-out parameters: they fill the pickers first and are overwritten only on OK.
// On cancel they keep their values and the result is false; the window's position is stored in
// both cases.
bool AskPeriod(QDate& from, QDate& to, QWidget* parent)
{
    Tfrm_Idoszak w(parent);
    w.setPeriod(from, to);
    RestoreFormPos(&w);
    const int result = ExecModal(w);
    StoreFormPos(&w);
    if (result != QDialog::Accepted)
        return false;
    from = w.from();
    to = w.to();
    return true;
}

QString acquisitionsSql()
{
    // d1 and d2 are bound by name, and BETWEEN includes both ends. NULLS FIRST puts items without
    // an identifier at the top.
    return QStringLiteral("SELECT\r\n"
                          " konyv.*,\r\n"
                          " tipus.tipus_nev\r\n"
                          "FROM konyv\r\n"
                          " LEFT OUTER JOIN tipus ON (konyv.tipus = tipus.tipus)\r\n"
                          "WHERE dat_beszerzes BETWEEN :d1 AND :d2\r\n"
                          "ORDER BY konyv.azonosito NULLS FIRST;");
}

QString itemStatisticsSql()
{
    // Gives one row per kind, with its item count and price sum. SUM is null for a kind whose
    // prices are all null, and ShowItemStatistics prints that as 0 through ReportRows.
    return QStringLiteral("SELECT\r\n"
                          " konyv.tipus,\r\n"
                          " tipus.tipus_nev,\r\n"
                          " COUNT(konyv.az) AS db,\r\n"
                          " SUM(konyv.ar) AS ar\r\n"
                          "FROM konyv\r\n"
                          " LEFT OUTER JOIN tipus ON (konyv.tipus = tipus.tipus)\r\n"
                          "GROUP BY  konyv.tipus, tipus.tipus_nev\r\n"
                          "ORDER BY konyv.tipus;");
}

QString loansSql()
{
    // Selects items whose polcon is 0, ordered by kind first so that buildLoans can group on
    // tipus.
    return QStringLiteral("SELECT\r\n"
                          " konyv.*,\r\n"
                          " tipus.tipus_nev\r\n"
                          "FROM konyv\r\n"
                          " LEFT JOIN tipus ON (konyv.tipus = tipus.tipus)\r\n"
                          "WHERE konyv.polcon=0\r\n"
                          "ORDER BY konyv.tipus, konyv.azonosito NULLS FIRST;");
}

namespace {

const QString Grouped = QStringLiteral("### ### ##0");

FontSpec captionFont()
{
    return font("Tahoma", 9, false, true);
}

FontSpec valueFont(bool bold = false)
{
    return font("Tahoma", 9, bold);
}

// height sets both the band's height and the y of its closing 2-wide silver rule, so column
// headings placed by callers must stay above height - 1.
void header(ReportDef& def, const QString& title, double height)
{
    def.title = title;
    def.pageHeader.enabled = true;
    def.pageHeader.height = height;
    def.pageHeader.items = titleBlock(title, 300, 45);
    def.pageHeader.items.append(line(height - 1, 0, PrintWidth, 2, Silver));
}

struct Col
{
    const char* heading;
    const char* field;
    double left, width;
    bool right;
};

} // namespace

ReportDef buildAcquisitions(const QDate& from, const QDate& to)
{
    const QString title = QStringLiteral("Beszerzések időszakra");
    ReportDef def;
    header(def, title, 87);
    const QString period = from.toString(QStringLiteral("yyyy.MM.dd")) + QStringLiteral(" - ") +
                           to.toString(QStringLiteral("yyyy.MM.dd"));
    // The period is printed as "from - to" in the same yyyy.MM.dd form the pickers use.
    def.pageHeader.items.append(label(QRectF(0, 48, 400, 18), period, font("Arial", 12, true)));
    const Col cols[] = {{"dátum", "dat_beszerzes", 4, 85, false},
                        {"azonosító", "sorszam", 92, 93, false},
                        {"tétel megnevezés", "cim", 188, 177, false},
                        {"médiatípus", "tipus_nev", 368, 97, false},
                        {"ár", "ar", 468, 73, true}};
    def.detail.enabled = true;
    def.detail.height = 20;
    for (const Col& c : cols) {
        const Qt::Alignment a = c.right ? Qt::AlignRight : Qt::AlignLeft;
        def.pageHeader.items.append(
            label(QRectF(c.left, 68, c.width, 14), QString::fromUtf8(c.heading), captionFont(), a));
        def.detail.items.append(
            fieldItem(QRectF(c.left, 3, c.width, 14), QString::fromLatin1(c.field), valueFont(), a));
    }
    def.summary.enabled = true;
    def.summary.height = 20;
    def.summary.items = {
        label(QRectF(64, 3, 98, 14), QStringLiteral("tételek száma"), captionFont()),
        counterItem(QRectF(164, 3, 100, 14), Counter::RecordCount, QString(), valueFont(true)),
        label(QRectF(348, 3, 102, 14), QStringLiteral("beszerzési érték"), captionFont()),
        counterItem(QRectF(452, 3, 89, 14), Counter::Sum, QString(), valueFont(true), Qt::AlignRight,
                    QStringLiteral("ar")),
        line(19.5, 0, PrintWidth, 1, Silver)};
    // items[3] is the price sum. The index depends on the order of the list above, so reordering
    // that list moves the format to another item.
    def.summary.items[3].format = Grouped;
    def.pageFooter = standardFooter(QStringLiteral("nyomtatva: ") + title, QString());
    return def;
}

// counts holds one name and count per kind, in query order. The chart is added only when at least
// one count is positive.
ReportDef buildItemStatistics(const QList<std::pair<QString, qint64>>& counts)
{
    ReportDef def;
    header(def, QStringLiteral("Tételek statisztika"), 87);
    def.pageHeader.items.append(label(QRectF(40, 68, 145, 14), QStringLiteral("típus"), captionFont()));
    def.pageHeader.items.append(
        label(QRectF(192, 68, 93, 14), QStringLiteral("tételszám"), captionFont(), Qt::AlignRight));
    def.pageHeader.items.append(
        label(QRectF(288, 68, 81, 14), QStringLiteral("össz érték"), captionFont(), Qt::AlignRight));
    def.detail.enabled = true;
    def.detail.height = 20;
    def.detail.items = {
        fieldItem(QRectF(40, 3, 145, 14), QStringLiteral("tipus_nev"), valueFont()),
        fieldItem(QRectF(192, 3, 93, 14), QStringLiteral("db"), valueFont(), Qt::AlignRight, Grouped),
        fieldItem(QRectF(288, 3, 81, 14), QStringLiteral("ar"), valueFont(), Qt::AlignRight, Grouped)};
    def.summary.enabled = true;
    def.summary.height = 20;
    def.summary.items = {label(QRectF(40, 3, 145, 14), QStringLiteral("összesen"), captionFont()),
                         counterItem(QRectF(192, 3, 93, 14), Counter::Sum, QString(), valueFont(true),
                                     Qt::AlignRight, QStringLiteral("db")),
                         counterItem(QRectF(288, 3, 81, 14), Counter::Sum, QString(), valueFont(true),
                                     Qt::AlignRight, QStringLiteral("ar"))};
    // Indexes 1 and 2 are the count and price sums of the list above.
    def.summary.items[1].format = Grouped;
    def.summary.items[2].format = Grouped;
    qint64 most = 0;
    for (const auto& c : counts)
        most = std::max(most, c.second);
    if (most > 0) {
        const double top = 36, step = 16;
        def.summary.items.append(label(QRectF(40, top, 400, 16), QStringLiteral("Tételek száma típusonként"),
                                       font("Arial", 10, true)));
        double y = top + 22;
        for (const auto& [name, n] : counts) {
            def.summary.items.append(label(QRectF(40, y, 145, 14), name, valueFont()));
            // The bar length scales so the largest count reaches ChartBarMax: with most 40 and n
            // 10 the bar is a quarter of ChartBarMax. Any positive count gets at least 1 unit, and
            // a count of zero gets no bar, so its number sits 4 units right of x 192.
            const double w = n > 0 ? std::max(1.0, ChartBarMax * double(n) / double(most)) : 0;
            if (w > 0) {
                Item bar = line(y + 7, 192, w, 10, QColor(70, 110, 170));
                def.summary.items.append(bar);
            }
            def.summary.items.append(
                label(QRectF(192 + w + 4, y, 80, 14), displayText(n, Grouped), valueFont()));
            y += step;
        }
        // The band grows to hold the chart: 58 + 16 per kind + 8.
        def.summary.height = y + 8;
    }
    def.pageFooter = standardFooter(QStringLiteral("qrErtek"), QString());
    return def;
}

ReportDef buildLoans()
{
    ReportDef def;
    header(def, QStringLiteral("Kölcsönadott tételek"), 63);
    def.groupField = QStringLiteral("tipus");
    def.groupHeader.enabled = true;
    // The column headings go in the group header, so they repeat under each kind's name.
    def.groupHeader.height = 44;
    def.groupHeader.items = {
        fieldItem(QRectF(8, 3, 400, 18), QStringLiteral("tipus_nev"), font("Tahoma", 11, true))};
    const Col cols[] = {{"azonosító", "azonosito", 0, 93, false},
                        {"tétel megnevezés", "cim", 96, 177, false},
                        {"kölcs.dátum", "datum", 276, 69, false},
                        {"kinek", "kolcsonadva", 348, 149, false},
                        {"határidő", "visszakell", 500, 75, false}};
    def.detail.enabled = true;
    def.detail.height = 20;
    for (const Col& c : cols) {
        def.groupHeader.items.append(
            label(QRectF(c.left, 24, c.width, 14), QString::fromUtf8(c.heading), captionFont()));
        def.detail.items.append(
            fieldItem(QRectF(c.left, 3, c.width, 14), QString::fromLatin1(c.field), valueFont()));
    }
    FontSpec overdue = valueFont(true);
    // This field sits in the same box as visszakell. LoanRows gives a date to at most one of the
    // two, so an overdue date prints bold in OverdueColor and any other date prints plain.
    Item late = fieldItem(QRectF(500, 3, 75, 14), QStringLiteral("visszakell_lejart"), overdue);
    late.color = OverdueColor;
    def.detail.items.append(late);
    def.groupHeader.items.append(line(43, 0, PrintWidth, 2, Silver));
    def.pageFooter = standardFooter(QStringLiteral("qrLejart"), QString());
    return def;
}

// Fields listed in m_dates print in the locale's short date format, whether they arrive as a QDate
// or as text that starts with yyyy-MM-dd. Nulls stay null, and text that does not parse is
// returned unchanged. Fields listed in m_zeros give 0.0 instead of null.
QVariant ReportRows::value(const QString& field) const
{
    const QVariant v = m_rows.value(field);
    if (m_dates.contains(field)) {
        if (v.isNull())
            return v;
        const QDate d = v.typeId() == QMetaType::QDate
                            ? v.toDate()
                            : QDate::fromString(v.toString().left(10), Qt::ISODate);
        return d.isValid() ? QVariant(QLocale().toString(d, QLocale::ShortFormat)) : v;
    }
    if (v.isNull() && m_zeros.contains(field))
        return 0.0;
    return v;
}

// Both fields read dat_visszakell. visszakell_lejart gets the date only when it is before m_today,
// and visszakell only when it is not; a null or invalid date leaves both empty. Every other field
// goes through ReportRows.
QVariant LoanRows::value(const QString& field) const
{
    const bool late = field == QLatin1String("visszakell_lejart");
    if (!late && field != QLatin1String("visszakell"))
        return ReportRows::value(field);
    const QVariant v = m_rows.value(QStringLiteral("dat_visszakell"));
    if (v.isNull())
        return QVariant();
    const QDate d =
        v.typeId() == QMetaType::QDate ? v.toDate() : QDate::fromString(v.toString().left(10), Qt::ISODate);
    if (!d.isValid() || (d < m_today) != late)
        return QVariant();
    return QLocale().toString(d, QLocale::ShortFormat);
}

namespace {

void preview(QWidget* parent, const ReportDef& def, const QString& sql, const QVariantMap& params,
             const QStringList& dates, const QStringList& zeros)
{
    try {
        QSqlQuery q = openReportQuery(sql, params);
        QueryRowSource raw(&q);
        ReportRows rows(raw, dates, zeros);
        const QList<Page> pages = layoutReport(def, rows, QDateTime::currentDateTime());
        // The query is finished after layoutReport has read every row, and before the preview
        // opens.
        q.finish();
        ShowPreview(parent, def.title, pages);
    } catch (const Engine::DbError& e) {
        ShowError(QStringLiteral("A kimutatás nem nyomtatható.\n") + e.message(), parent);
    }
}

} // namespace

void ShowAcquisitions(const QDate& from, const QDate& to, QWidget* parent)
{
    // dat_beszerzes is formatted as a date, and no field is turned from null into zero.
    preview(parent, buildAcquisitions(from, to), acquisitionsSql(),
            {{QStringLiteral("d1"), from}, {QStringLiteral("d2"), to}}, {QStringLiteral("dat_beszerzes")},
            {});
}

void ShowItemStatistics(QWidget* parent)
{
    try {
        // One row per kind: read first, so that the chart knows the largest count.
        QSqlQuery q = openReportQuery(itemStatisticsSql());
        QList<QVariantMap> rows;
        QList<std::pair<QString, qint64>> counts;
        while (q.next()) {
            QVariantMap r;
            // Only these four columns are copied. ListRowSource replays them afterwards, and a
            // null ar becomes 0 through ReportRows.
            for (const char* f : {"tipus", "tipus_nev", "db", "ar"})
                r.insert(QString::fromLatin1(f), q.value(QString::fromLatin1(f)));
            counts.append({r.value(QStringLiteral("tipus_nev")).toString(),
                           r.value(QStringLiteral("db")).toLongLong()});
            rows.append(r);
        }
        q.finish();
        const ReportDef def = buildItemStatistics(counts);
        ListRowSource list(rows);
        ReportRows printed(list, {}, {QStringLiteral("ar")});
        ShowPreview(parent, def.title, layoutReport(def, printed, QDateTime::currentDateTime()));
    } catch (const Engine::DbError& e) {
        ShowError(QStringLiteral("A kimutatás nem nyomtatható.\n") + e.message(), parent);
    }
}

void ShowLoans(QWidget* parent)
{
    try {
        const ReportDef def = buildLoans();
        QSqlQuery q = openReportQuery(loansSql());
        QueryRowSource raw(&q);
        // The date is taken once, so every row is compared with the same today.
        LoanRows rows(raw, QDate::currentDate());
        const QList<Page> pages = layoutReport(def, rows, QDateTime::currentDateTime());
        q.finish();
        ShowPreview(parent, def.title, pages);
    } catch (const Engine::DbError& e) {
        ShowError(QStringLiteral("A kimutatás nem nyomtatható.\n") + e.message(), parent);
    }
}

} // namespace Reports
