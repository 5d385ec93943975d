/*
 * Converts between Paradox single-byte text and Unicode through per-code-page tables. Bytes below
 * 0x80 are taken as ASCII, and each higher byte indexes the table's 128-entry upper half. Decoding
 * falls back to the 1250 table for an unknown page, so it always gives text. Encoding instead
 * refuses an unknown page or any character the page cannot hold.
 */
#include "maintenance/paradox/paradoxcodepage.h"

#include "maintenance/paradox/codepagetables.h"

#include <QHash>

namespace Maintenance {

namespace {

// Linear search over the table list; gives null for a page with no table.
const CodePageTables::Table* findTable(int codePage)
{
    for (int i = 0; i < CodePageTables::tableCount; ++i) {
        if (CodePageTables::tables[i].codePage == codePage)
            return &CodePageTables::tables[i];
    }
    return nullptr;
}

const CodePageTables::Table* tableOrDefault(int codePage)
{
    const CodePageTables::Table* table = findTable(codePage);
    return table ? table : findTable(1250);
}

} // namespace

bool ParadoxCodePage::isSupported(int codePage)
{
    return findTable(codePage) != nullptr;
}

QList<int> ParadoxCodePage::supported()
{
    QList<int> pages;
    for (int i = 0; i < CodePageTables::tableCount; ++i)
        pages.append(CodePageTables::tables[i].codePage);
    return pages;
}

QString ParadoxCodePage::displayName(int codePage)
{
    if (const CodePageTables::Table* table = findTable(codePage))
        return QString::fromUtf8(table->name);
    return QString::number(codePage);
}

QString ParadoxCodePage::decode(QByteArrayView bytes, int codePage)
{
    const CodePageTables::Table* table = tableOrDefault(codePage);
    QString text;
    // One output character for each input byte, so the text length always equals the byte count.
    text.resize(bytes.size());
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = b < 0x80 ? QChar(b) : QChar(table->upper[b - 0x80]);
    }
    return text;
}

std::optional<QByteArray> ParadoxCodePage::encode(const QString& text, int codePage)
{
    const CodePageTables::Table* table = findTable(codePage);
    if (!table)
        return std::nullopt;
    // The reverse map is rebuilt on every call. Slots holding U+FFFD have no character and are
    // left out, so those bytes can never be produced. If two bytes map to the same character, the
    // higher byte wins because it is inserted later.
    QHash<char16_t, char> reverse;
    for (int i = 0; i < 128; ++i) {
        if (table->upper[i] != 0xFFFD)
            reverse.insert(table->upper[i], char(0x80 + i));
    }
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            bytes.append(char(u));
            continue;
        }
        const auto it = reverse.constFind(u);
        // A single unmappable character rejects the whole string; nothing is substituted.
        if (it == reverse.constEnd())
            return std::nullopt;
        bytes.append(it.value());
    }
    return bytes;
}

} // namespace Maintenance
