/*
 * Builds the printlabel command for a shelf label in two forms: a CR LF terminated byte line for
 * the batch file, and an argument list for starting the program directly. Also finds where
 * printlabel lives.
 */
#include "catalog/export/dymobatch.h"

#include "common/textutil.h"

#include <QDir>
#include <QStandardPaths>

namespace {

// Replaces every character below code 32, such as tab, CR and LF, with a space, so "a\nb" becomes
// "a b" and an argument never carries a line break.
QString blanked(QString text)
{
    for (QChar& c : text)
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    return text;
}

} // namespace

// The printer name and label file are quoted and encoded as Windows-1250. The four label values
// are encoded as code page 852, each written as /objdata "name=value".
QByteArray DymoBatchLine(const QString& printer, const LabelValues& values, const QString& labelFile)
{
    QByteArray line = "printlabel /printer \"";
    line += ToCodePage1250(printer);
    line += "\" /tray 0 /copies 1 ";
    const auto objdata = [&line](const char* name, const QString& value) {
        line += "/objdata \"";
        line += name;
        line += '=';
        line += ToCodePage852(value);
        line += "\" ";
    };
    objdata("polc_nev", values.polcNev);
    objdata("szerzo", values.szerzo);
    objdata("cim", values.cim);
    objdata("sorszam", values.sorszam);
    line += '"';
    line += ToCodePage1250(QDir::toNativeSeparators(labelFile));
    line += "\"\r\n";
    return line;
}

QStringList PrintLabelArguments(const QString& printer, const LabelValues& values, const QString& labelFile)
{
    return {QStringLiteral("/printer"),
            printer,
            QStringLiteral("/tray"),
            QStringLiteral("0"),
            QStringLiteral("/copies"),
            QStringLiteral("1"),
            QStringLiteral("/objdata"),
            QStringLiteral("polc_nev=") + blanked(values.polcNev),
            QStringLiteral("/objdata"),
            QStringLiteral("szerzo=") + blanked(values.szerzo),
            QStringLiteral("/objdata"),
            QStringLiteral("cim=") + blanked(values.cim),
            QStringLiteral("/objdata"),
            QStringLiteral("sorszam=") + blanked(values.sorszam),
            QDir::toNativeSeparators(labelFile)};
}

QString FindPrintLabel(const QString& folder)
{
    // The search path is tried first; folder is searched only when printlabel is not on it.
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("printlabel"));
    if (!onPath.isEmpty())
        return onPath;
    return QStandardPaths::findExecutable(QStringLiteral("printlabel"), {folder});
}
