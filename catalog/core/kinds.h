#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The nine kinds of item (tipus 1..9) and everything the catalogue shows about each.
namespace Core {

// A grid column over one field of konyv.
struct Column
{
    QString field;
    QString title;
    double share = 0.0; // part of the grid width
    QString format;     // "00000": zero-padded number
};

// A caption and the fields shown beside it under the grid ("kölcsönadva": borrower and date).
struct DetailField
{
    QString caption;
    QStringList fields;
};

struct KindInfo
{
    int tipus;
    QString caption;  // the view's name: its command, menu entry and tooltip
    QString command;  // object name of the command: aKonyvek ...
    QString shortcut; // portable key text, "Ctrl+F1"
    QString tabCaption;
    int tabWidth;
    QString panel, grid, detail; // object names: p0, DBGrid1, PAlja0
    QString icon;                // name of the kind's drawn picture
    QList<Column> columns;
    QList<DetailField> details;
    QString printTitle; // the grid's printed list
    QString htmlTitle;  // the grid's HTML export
};

// In tipus order: Kinds()[tipus - 1].
const QList<KindInfo>& Kinds();
// nullptr for a tipus outside 1..9.
const KindInfo* FindKind(int tipus);

} // namespace Core
