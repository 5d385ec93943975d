#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What a shelf label shows of an item.
struct LabelValues
{
    QString polcNev;
    QString szerzo;
    QString cim;
    QString sorszam; // plain decimal, no leading zeros; empty when there is no item
};

// The one line of Dymo.bat with its CR LF: the four values in code page 852 with control characters
// as blanks, the printer name and the label file as Windows-1250.
QByteArray DymoBatchLine(const QString& printer, const LabelValues& values, const QString& labelFile);

// The same command as an argument list for starting printlabel directly, without a shell.
QStringList PrintLabelArguments(const QString& printer, const LabelValues& values, const QString& labelFile);

// printlabel on the search path or in folder; empty when it is in neither.
QString FindPrintLabel(const QString& folder);
