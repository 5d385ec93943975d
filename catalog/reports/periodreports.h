#pragma once

#include "catalog/reports/reportmodel.h"

#include <QDate>
#include <QDialog>

#include <functional>
#include <utility>

class QDateEdit;
class QPushButton;

namespace Reports {

enum class PeriodPreset {
    ThisWeek,  // Monday to Sunday of today's ISO 8601 week
    ThisMonth, // 1st to last day of this month
    LastMonth, // 1st to last day of the month before
    ThisYear,  // 1 January to 31 December
};

// First and last day of a preset on the given day.
std::pair<QDate, QDate> periodOf(PeriodPreset preset, const QDate& today);

// "Időszak megadása": the first and the last day, four presets; Ctrl+Enter accepts, Enter moves on.
class Tfrm_Idoszak : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrm_Idoszak(QWidget* parent = nullptr);
    QDate from() const;
    QDate to() const;
    void setPeriod(const QDate& from, const QDate& to);
    // What the preset buttons take as today; tests give a fixed day.
    void setToday(const QDate& day) { m_today = day; }
    void applyPreset(PeriodPreset preset);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDate today() const { return m_today.isValid() ? m_today : QDate::currentDate(); }
    QDate m_today;
    QDateEdit* eAlso = nullptr;
    QDateEdit* eFelso = nullptr;
};

// True after OK, with from and to holding the dialog's days; on cancel both stay as they were.
bool AskPeriod(QDate& from, QDate& to, QWidget* parent = nullptr);

QString acquisitionsSql();
QString itemStatisticsSql();
QString loansSql();

ReportDef buildAcquisitions(const QDate& from, const QDate& to);
// counts: the kind's name and its number of items, in print order. The summary band closes with a
// bar per kind, the longest one as wide as the widest count.
ReportDef buildItemStatistics(const QList<std::pair<QString, qint64>>& counts = {});
ReportDef buildLoans();

// Lent items with a due date print it, the overdue ones (due before today) in bold red.
inline constexpr double ChartBarMax = 300;
inline const QColor OverdueColor{200, 0, 0};

// Rows of a report query as the reports print them: dates in the short date format of the
// system, and the given numeric fields 0 where they are empty.
class ReportRows : public RowSource
{
public:
    ReportRows(RowSource& rows, QStringList dateFields, QStringList zeroFields = {})
        : m_rows(rows), m_dates(std::move(dateFields)), m_zeros(std::move(zeroFields))
    {
    }
    bool next() override { return m_rows.next(); }
    QVariant value(const QString& field) const override;

private:
    RowSource& m_rows;
    QStringList m_dates;
    QStringList m_zeros;
};

// The lent items' rows with the due date split in two: "visszakell" when it is not yet past,
// "visszakell_lejart" when it is.
class LoanRows : public ReportRows
{
public:
    LoanRows(RowSource& rows, const QDate& today)
        : ReportRows(rows, {QStringLiteral("datum")}), m_rows(rows), m_today(today)
    {
    }
    QVariant value(const QString& field) const override;

private:
    RowSource& m_rows;
    QDate m_today;
};

// Each previews its report over the whole catalogue.
void ShowAcquisitions(const QDate& from, const QDate& to, QWidget* parent = nullptr);
void ShowItemStatistics(QWidget* parent = nullptr);
void ShowLoans(QWidget* parent = nullptr);

} // namespace Reports
