/*
 * Reads the year, the month and the ISO 8601 week number of a QDate.
 */
#include "common/dateutil.h"

int YearOfDate(QDate date)
{
    return date.year();
}

int MonthOfDate(QDate date)
{
    return date.month();
}

int WeekOfDate(QDate date)
{
    return date.weekNumber();
}
