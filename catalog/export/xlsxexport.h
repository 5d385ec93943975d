#pragma once

#include "catalog/export/exportsource.h"

#include <QList>

#include <functional>

class QIODevice;

struct XlsxResult
{
    bool ok = false;
    QString error; // Hungarian, when not ok
    int records = 0;
    int cutTexts = 0; // texts longer than a cell holds, cut to its limit
};

// An .xlsx workbook of one worksheet: a title row of the chosen fields' display labels in Arial 10 pt
// bold, then one row per record; numbers as numbers, dates as dates, texts in UTF-8. A source without
// records is refused and nothing is written. progress hears of every written record (0-based row).
XlsxResult WriteXlsx(const ExportSource& source, const QList<bool>& chosen, QIODevice* out,
                     const std::function<void(int)>& progress = {});
