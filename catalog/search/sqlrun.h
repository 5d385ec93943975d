#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// How the free SQL window runs a text: the text, trimmed and upper-cased, decides.
enum class SqlRunMode { Table, Query, Script };

SqlRunMode SqlRunModeOf(const QString& text);

// "TABLE:konyv.DB": the characters between the first and the second colon of the first line;
// empty when the first line has no colon.
QString SqlTableModeName(const QString& text);

// The statements of a script: the trimmed text cut after every ";" that stands outside strings
// and comments (each piece keeps its ";"). Text after the last such ";" is not a statement.
QStringList SqlScriptStatements(const QString& text);

// A piece made of nothing but blanks and comments: there is nothing for the engine to run.
bool SqlIsEmptyStatement(const QString& statement);

// An .sql file's text: UTF-8 (a byte-order mark dropped), or Windows-1250 as older versions
// wrote it when the bytes are not UTF-8.
QString DecodeSqlText(const QByteArray& bytes);
