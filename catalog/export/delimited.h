#pragma once

#include "catalog/export/exportsource.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class QIODevice;

struct DelimitedOptions
{
    QChar separator = QLatin1Char(';');
    QString qualifier;      // put before and after every name and value; empty for none
    bool memos = true;      // memo fields with their text, else "BLOB"
    bool realNames = false; // the header names the fields, not their display labels
    bool noHeader = false;  // the first line stays empty
    QList<bool> chosen;     // per field of the source; a field beyond the list is not written
};

// The choices of the export window's two radio groups, by item.
QChar SeparatorOfItem(int item);
QString QualifierOfItem(int item);

// A value as text without its display format: decimal integers, numbers in their shortest general
// form with a decimal comma, dates in the short date form, "True"/"False", null as nothing.
QString PlainText(const QVariant& value, Engine::FieldType type);

struct DelimitedResult
{
    bool ok = true;
    int records = 0;        // record lines written
    int replacedValues = 0; // names and values holding a character Windows-1250 lacks, written as "?"
};

// Writes the header line and one line per record in Windows-1250 with CR LF after every line.
// progress is asked before each record (0-based row); false stops, keeping the lines written so far.
DelimitedResult WriteDelimited(const ExportSource& source, const DelimitedOptions& options, QIODevice* out,
                               const std::function<bool(int)>& progress = {});
