/*
 * Turns a grid into an HTML page encoded as Windows-1250. GridHtmlColumns reads the grid's visible
 * columns in screen order, with their titles, width shares, alignment and formats. WriteGridHtmlTo
 * then builds the whole page in memory from an ExportSource, row by row through those columns, and
 * writes it to the device in one call. HtmlText escapes text for element content, and HtmlBytes
 * encodes each line, writing numeric character references for characters the code page lacks.
 */
#include "catalog/export/gridhtml.h"

#include "catalog/core/displaytext.h"
#include "catalog/ui/dbgrid.h"
#include "catalog/ui/tablemodel.h"
#include "common/textutil.h"
#include "engine/table.h"

#include <QHeaderView>
#include <QIODevice>

QList<HtmlColumn> GridHtmlColumns(const DBGrid* grid)
{
    QList<HtmlColumn> result;
    const TableModel* model = grid->tableModel();
    const Engine::Table* table = grid->table();
    if (!model || !table)
        return result;
    const QHeaderView* header = grid->horizontalHeader();
    const int gridWidth = grid->width();
    // Going through visual positions keeps the user's column order. Hidden sections, out-of-range
    // indexes and columns whose field the table lacks are skipped.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || logical >= model->columns().size() || header->isSectionHidden(logical))
            continue;
        const Core::Column& c = model->columns()[logical];
        const int field = table->fieldIndex(c.field);
        if (field < 0)
            continue;
        HtmlColumn h;
        h.caption = c.title;
        // Width is the column's percentage of the grid's width, so 150 of 600 pixels gives 25; a
        // grid of zero width gives 0.
        h.width = gridWidth > 0 ? qRound(double(grid->columnWidth(logical)) / gridWidth * 100.0) : 0;
        h.alignment = FieldAlignment(table->fields()[field].type);
        h.field = field;
        h.format = c.format;
        result.append(h);
    }
    return result;
}

QString HtmlText(const QString& text)
{
    QString s;
    s.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            s += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            s += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            s += QLatin1String("&gt;");
        else
            s += c;
    }
    return s;
}

QByteArray HtmlBytes(const QString& text)
{
    const QByteArray plain = ToCodePage1250(text);
    // When the encoded bytes hold as many '?' as the text, every character counts as encoded and
    // the whole line is returned at once.
    if (plain.count('?') == text.count(QLatin1Char('?')))
        return plain;
    QByteArray result;
    const QList<uint> codes = text.toUcs4();
    // Otherwise each code point is encoded alone. One that comes back as '?' without being '?' is
    // written as a decimal reference, so 中 (20013) becomes &#20013;.
    for (const uint code : codes) {
        const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        const QByteArray b = ToCodePage1250(one);
        if (b == "?" && code != '?')
            result += "&#" + QByteArray::number(code) + ';';
        else
            result += b;
    }
    return result;
}

// Right wins over centre when both flags are set; left alignment adds no paragraph tag.
QString AlignPrefix(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return QStringLiteral("<p align=\"right\">");
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral("<p align=\"center\">");
    return QString();
}

HtmlResult WriteGridHtmlTo(QIODevice* out, const QString& title, const QList<HtmlColumn>& columns,
                           const ExportSource& source, const QDateTime& now, const QString& appTitle,
                           const std::function<void(int)>& progress)
{
    HtmlResult result;
    QByteArray page;
    // Each line goes through HtmlBytes and ends with CR LF.
    const auto line = [&page](const QString& text) {
        page += HtmlBytes(text);
        page += "\r\n";
    };
    // The title, captions, values and application title are escaped; the markup itself is written
    // as is.
    const QString t = HtmlText(title);
    line(QStringLiteral("<html>"));
    line(QString());
    line(QStringLiteral("<head>"));
    line(QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">"));
    line(QStringLiteral("<title>") + t + QStringLiteral("</title>"));
    line(QStringLiteral("<meta name=\"GENERATOR\" content=\"Ferolin Bt. Grid2Html\">"));
    line(QStringLiteral("</head>"));
    line(QString());
    line(QStringLiteral("<body>"));
    line(QStringLiteral("<p><strong><font face=\"Verdana\" size=\"2\">") + t +
         QStringLiteral("</font></strong></p>"));
    line(QStringLiteral("<p><strong><font face=\"Verdana\" size=\"1\"></font></strong></p>"));
    line(QStringLiteral("<div align=\"center\"><center>"));
    line(QString());
    line(QStringLiteral("<table border=\"1\" cellpadding=\"3\" cellspacing=\"0\" width=\"90%\">"));
    line(QStringLiteral("  <tr>"));
    for (const HtmlColumn& c : columns)
        line(QStringLiteral(
                 "    <td width=\"%1%\" bgcolor=\"#C0C0C0\"><font face=\"Verdana\" size=\"1\"><strong>")
                 .arg(c.width) +
             AlignPrefix(c.alignment) + HtmlText(c.caption) + QStringLiteral("</strong></font></td>"));
    line(QStringLiteral("  </tr>"));
    const int count = source.recordCount();
    for (int row = 0; row < count; ++row) {
        line(QStringLiteral("  <tr>"));
        for (const HtmlColumn& c : columns)
            line(QStringLiteral("    <td width=\"%1%\"><font face=\"Verdana\" size=\"1\">").arg(c.width) +
                 AlignPrefix(c.alignment) +
                 HtmlText(Core::DisplayText(source.value(row, c.field), c.format)) +
                 QStringLiteral("</font></td>"));
        line(QStringLiteral("  </tr>"));
        ++result.records;
        // Progress is reported after every tenth row, that is after rows 10, 20 and 30; a final
        // batch of fewer than ten rows is not reported.
        if (progress && result.records % 10 == 0)
            progress(result.records);
    }
    line(QStringLiteral("</table>"));
    line(QStringLiteral("</center></div>"));
    line(QString());
    line(QStringLiteral("<p><font face=\"Verdana\" size=\"1\">Összesen %1 sor.</font></p>")
             .arg(result.records));
    line(QString());
    line(QStringLiteral("<p><font face=\"Verdana\" size=\"1\">") +
         now.toString(QStringLiteral("yyyy.MM.dd hh:mm:ss")) + QStringLiteral("</font></p>"));
    line(QString());
    line(QStringLiteral("<p><font face=\"Courier New\" size=\"1\">") + HtmlText(appTitle) +
         QStringLiteral("</font></p>"));
    line(QString());
    line(QStringLiteral("</body>"));
    line(QStringLiteral("</html>"));
    // ok holds only when the device took every byte of the page; records counts the rows put into
    // the page either way.
    result.ok = out->write(page) == page.size();
    return result;
}
