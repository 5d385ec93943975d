#pragma once

#include "catalog/export/exportsource.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class DBGrid;
class QIODevice;

struct HtmlColumn
{
    QString caption;
    int width = 0; // percent of the grid's width
    Qt::Alignment alignment = Qt::AlignLeft;
    int field = -1; // index into the source's fields
    QString format; // display format ("00000")
};

// The columns of the grid that show a field, in the order the grid shows them.
QList<HtmlColumn> GridHtmlColumns(const DBGrid* grid);

// "&", "<" and ">" as entities.
QString HtmlText(const QString& text);
// Windows-1250 bytes; a character the code page lacks becomes a numeric character reference.
QByteArray HtmlBytes(const QString& text);
// The paragraph tag that puts a cell's text to the column's side; nothing for the left.
QString AlignPrefix(Qt::Alignment alignment);

struct HtmlResult
{
    bool ok = true;
    int records = 0;
};

// The page: a table with a heading row and one row per record, the row count, now and appTitle.
// progress hears of every tenth record (1-based record number).
HtmlResult WriteGridHtmlTo(QIODevice* out, const QString& title, const QList<HtmlColumn>& columns,
                           const ExportSource& source, const QDateTime& now, const QString& appTitle,
                           const std::function<void(int)>& progress = {});
