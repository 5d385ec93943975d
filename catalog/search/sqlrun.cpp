/*
 * Prepares the free SQL window's text before it runs. The mode comes from the first word, a table
 * name from the first line, and .sql file bytes are decoded into text. A script is cut into
 * statements by a small scanner that skips strings and comments. Each function works only on its
 * argument and keeps no state.
 */
#include "catalog/search/sqlrun.h"

#include "common/textutil.h"

#include <QStringDecoder>

// Only the start counts: "select * from x" gives Query, while a text that opens with a comment or
// with WITH gives Script.
SqlRunMode SqlRunModeOf(const QString& text)
{
    const QString t = text.trimmed().toUpper();
    if (t.startsWith(QLatin1String("TABLE")))
        return SqlRunMode::Table;
    if (t.startsWith(QLatin1String("SELECT")))
        return SqlRunMode::Query;
    return SqlRunMode::Script;
}

QString SqlTableModeName(const QString& text)
{
    QString first = text.section(QLatin1Char('\n'), 0, 0);
    if (first.endsWith(QLatin1Char('\r')))
        first.chop(1);
    const QStringList pieces = first.split(QLatin1Char(':'));
    return pieces.size() > 1 ? pieces[1] : QString();
}

QStringList SqlScriptStatements(const QString& text)
{
    // A ";" in a string or a comment ends nothing: a statement commented out must never run.
    QStringList out;
    const QString t = text.trimmed();
    const qsizetype n = t.size();
    qsizetype from = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = t[i];
        if (c == u'-' && i + 1 < n && t[i + 1] == u'-') {
            while (i < n && t[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && t[i + 1] == u'*') {
            const qsizetype end = t.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            const qsizetype end = t.indexOf(close, i + 1);
            i = end < 0 ? n : end + 1;
        } else {
            ++i;
            if (c == u';') {
                out.append(t.mid(from, i - from));
                from = i;
            }
        }
    }
    return out;
}

bool SqlIsEmptyStatement(const QString& statement)
{
    const qsizetype n = statement.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = statement[i];
        if (c.isSpace() || c == u';') {
            ++i;
        } else if (c == u'-' && i + 1 < n && statement[i + 1] == u'-') {
            while (i < n && statement[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && statement[i + 1] == u'*') {
            const qsizetype end = statement.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            return false;
        }
    }
    return true;
}

QString DecodeSqlText(const QByteArray& bytes)
{
    // Stateless decodes the whole file in one go. Then hasError reports any invalid sequence, and
    // such bytes go to FromCodePage1250 instead.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return FromCodePage1250(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}
