/*
 * Reads and writes the Paradox table and memo file formats. parseHeader checks a table file's
 * header and field descriptors and fills a Header. walkBlocks follows the chain of data blocks
 * that the header starts. decodeValue and encodeValue turn one field's bytes into a QVariant and
 * back. Memo and blob fields hold pointers into a memo file, read by MbFile and built by MbWriter.
 * In records, numbers are big-endian with sign changes so that their bytes sort in value order,
 * and an all-zero field means empty. Failures come back as return values with out-parameters, not
 * exceptions.
 */
#include "maintenance/paradox/paradoxformat.h"

#include "maintenance/paradox/paradoxtable.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace Maintenance::ParadoxFormat {

namespace {

// Julian day of 31 December 1 BC: Paradox counts dates from 1 January 1 as day 1.
constexpr qint64 JulianDayOffset = 1721425;
// Timestamps count milliseconds, and this splits them into days and a time of day.
constexpr qint64 MsecsPerDay = 86400000;

quint16 u16(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 u32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

// The header's block size byte, in KiB; any other value makes the file count as not Paradox.
bool validTableSize(int kib)
{
    return kib == 1 || kib == 2 || kib == 3 || kib == 4 || kib == 8 || kib == 16 || kib == 32;
}

bool allZero(const char* data, int size)
{
    for (int i = 0; i < size; ++i) {
        if (data[i] != 0)
            return false;
    }
    return true;
}

// Paradox stores integers big-endian with the sign bit inverted, so that byte order sorts.
std::optional<qint64> readInteger(const char* data, int bytes)
{
    // All zero bytes means an empty field, not the most negative number, which would otherwise
    // have this encoding.
    if (allZero(data, bytes))
        return std::nullopt;
    quint64 raw = 0;
    for (int i = 0; i < bytes; ++i)
        raw = (raw << 8) | static_cast<unsigned char>(data[i]);
    // Flipping the sign bit restores two's complement. For example, with 2 bytes, 0x80 0x05 gives
    // 0x8005 ^ 0x8000 = 5, and 0x7F 0xFB gives 0xFFFB, whose sign bit is set, so 0xFFFB - 0x10000
    // = -5.
    const quint64 signBit = quint64(1) << (bytes * 8 - 1);
    raw ^= signBit;
    if (raw & signBit)
        return qint64(raw) - qint64(signBit << 1);
    return qint64(raw);
}

void writeInteger(char* out, int bytes, qint64 value)
{
    const quint64 signBit = quint64(1) << (bytes * 8 - 1);
    // Only the low bytes are written, most significant first. A negative value's two's complement
    // still comes out right when it fits; encodeValue checks that it does.
    quint64 raw = quint64(value) ^ signBit;
    for (int i = bytes - 1; i >= 0; --i) {
        out[i] = char(raw & 0xFF);
        raw >>= 8;
    }
}

// Doubles: big-endian; positive ones with the sign bit set, negative ones all bits inverted.
std::optional<double> readDouble(const char* data)
{
    if (allZero(data, 8))
        return std::nullopt;
    unsigned char b[8];
    std::memcpy(b, data, 8);
    // A set top bit means a positive value, and clearing it restores the IEEE bits. Otherwise
    // every bit was inverted, so 1.0 (0x3FF0...) is stored as 0xBFF0..., and -1.0 (0xBFF0...) as
    // 0x400F....
    if (b[0] & 0x80) {
        b[0] &= 0x7F;
    } else {
        for (unsigned char& c : b)
            c = static_cast<unsigned char>(~c);
    }
    return qFromBigEndian<double>(b);
}

void writeDouble(char* out, double value)
{
    qToBigEndian<double>(value, out);
    // Zero, and also negative zero since it compares >= 0, becomes 0x80 followed by zeros, which
    // stays different from the all-zero empty value.
    if (value >= 0) {
        out[0] = char(out[0] | 0x80);
    } else {
        for (int i = 0; i < 8; ++i)
            out[i] = char(~out[i]);
    }
}

// Nibbles are counted from the high half of byte 0; for example, index 2 is the high nibble of
// byte 1.
int nibble(const char* data, int index)
{
    const auto byte = static_cast<unsigned char>(data[index / 2]);
    return index % 2 ? byte & 0x0F : byte >> 4;
}

// 17 bytes: a flag byte (0x40 set: not empty; 0x80 set: positive) with the number of
// decimals, then 32 digits, all inverted for negative numbers. Paradox leaves junk in the
// digits beyond a double's precision; the first non-digit after the point ends the number.
std::optional<double> readBcd(const char* data, bool* invalid)
{
    const auto head = static_cast<unsigned char>(data[0]);
    // A clear 0x40 bit marks an empty field, which is not an error, so *invalid is left unchanged.
    if (!(head & 0x40))
        return std::nullopt;
    const bool negative = !(head & 0x80);
    const int decimals = head & 0x3F;
    if (decimals > 32) {
        *invalid = true;
        return std::nullopt;
    }
    const int flip = negative ? 0x0F : 0;
    QByteArray text;
    if (negative)
        text.append('-');
    text.append('0');
    // Nibbles 0 and 1 are the flag byte, and nibbles 2 to 33 are the 32 digits. With 2 decimals
    // the point goes before nibble 32, so the last two digits are the fraction, and text such as
    // "-0…0012.50" reads as -12.5.
    for (int i = 2; i < 34; ++i) {
        const bool fraction = i >= 34 - decimals;
        if (i == 34 - decimals)
            text.append('.');
        const int digit = nibble(data, i) ^ flip;
        if (digit > 9) {
            if (fraction)
                break;
            *invalid = true;
            return std::nullopt;
        }
        text.append(char('0' + digit));
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok) {
        *invalid = true;
        return std::nullopt;
    }
    return value;
}

bool writeBcd(char* out, int decimals, double value)
{
    if (!std::isfinite(value) || decimals < 0 || decimals > 32)
        return false;
    const bool negative = value < 0;
    // The number is formatted with exactly the field's decimals and the point is then removed. For
    // example, 12.5 with 2 decimals becomes "12.50", then "1250", which is left-padded with zeros
    // to 32 digits. More than 32 digits fails.
    QByteArray digits = QByteArray::number(std::fabs(value), 'f', decimals);
    digits.replace('.', QByteArray());
    if (digits.size() > 32)
        return false;
    digits = QByteArray(32 - digits.size(), '0') + digits;
    std::memset(out, 0, BcdSize);
    // 0xC0 marks a positive number that is not empty, and 0x40 a negative one; the decimal count
    // fills the low six bits. Negative digits are inverted nibble by nibble, as readBcd expects.
    out[0] = char((negative ? 0x40 : 0xC0) | decimals);
    const int flip = negative ? 0x0F : 0;
    for (int i = 0; i < 32; ++i) {
        const int digit = (digits[i] - '0') ^ flip;
        const int index = i + 2;
        // Digit i goes to nibble i + 2, so digits 0 and 1 share byte 1 and the flag byte keeps
        // byte 0.
        char& byte = out[index / 2];
        if (index % 2)
            byte = char((byte & 0xF0) | digit);
        else
            byte = char((byte & 0x0F) | (digit << 4));
    }
    return true;
}

// A null QVariant that still carries its type, so an empty field reports the same type as a filled
// one.
template <typename T> QVariant nullOf()
{
    return QVariant(QMetaType::fromType<T>());
}

} // namespace

// Lists every field type byte parseHeader accepts; a descriptor with any other byte makes the
// header count as corrupt.
bool isValidFieldType(char type)
{
    switch (type) {
    case ParadoxType::Alpha:
    case ParadoxType::Date:
    case ParadoxType::Short:
    case ParadoxType::Long:
    case ParadoxType::Currency:
    case ParadoxType::Number:
    case ParadoxType::Logical:
    case ParadoxType::MemoBLOb:
    case ParadoxType::BLOb:
    case ParadoxType::FmtMemoBLOb:
    case ParadoxType::OLE:
    case ParadoxType::Graphic:
    case ParadoxType::Time:
    case ParadoxType::Timestamp:
    case ParadoxType::AutoInc:
    case ParadoxType::BCD:
    case ParadoxType::Bytes:
        return true;
    default:
        return false;
    }
}

namespace {

// Stored size byte of a field that is valid for its type; BCD stores its decimals.
bool validFieldSize(char type, int size)
{
    switch (type) {
    case ParadoxType::Alpha:
    case ParadoxType::Bytes:
        return size >= 1 && size <= 255;
    case ParadoxType::Short:
        return size == 2;
    case ParadoxType::Logical:
        return size == 1;
    case ParadoxType::Date:
    case ParadoxType::Long:
    case ParadoxType::Time:
    case ParadoxType::AutoInc:
        return size == 4;
    case ParadoxType::Currency:
    case ParadoxType::Number:
    case ParadoxType::Timestamp:
        return size == 8;
    case ParadoxType::BCD:
        // For BCD the stored byte is the decimal count, not a length; the field always takes
        // BcdSize bytes.
        return size >= 0 && size <= 32;
    default: // memo and blob fields: an optional in-record prefix and the pointer
        return size >= BlobPointerSize && size <= 255;
    }
}

} // namespace

// Resets *header first, so after any failure it holds defaults. *detail is set only for the
// truncated and corrupt results, and holds a Hungarian text ready to show to the user. Empty,
// NotParadox, NotDataTable and Encrypted leave it unchanged.
HeaderStatus parseHeader(const QByteArray& file, Header* header, QString* detail)
{
    *header = Header();
    const qint64 size = file.size();
    const char* p = file.constData();
    if (size == 0)
        return HeaderStatus::Empty;
    if (size < MainHeaderSize) {
        // Plausible first bytes of a header cut short, or something else altogether.
        if (size >= 6 && static_cast<unsigned char>(p[4]) <= 8 &&
            validTableSize(static_cast<unsigned char>(p[5])) && u16(p) > 0 && u16(p + 2) >= MainHeaderSize) {
            *detail = QStringLiteral("a fájl csak %1 bájt, a fejléc ennél hosszabb").arg(size);
            return HeaderStatus::TruncatedHeader;
        }
        return HeaderStatus::NotParadox;
    }

    Header h;
    h.recordSize = u16(p);
    h.headerSize = u16(p + 2);
    h.fileType = static_cast<unsigned char>(p[4]);
    const int tableKib = static_cast<unsigned char>(p[5]);
    h.versionId = static_cast<unsigned char>(p[0x39]);
    // Version bytes 3 to 12 and file types up to 8 count as Paradox; of these, only types 0 and 2
    // are data tables.
    if (h.fileType > 8 || !validTableSize(tableKib) || h.versionId < 3 || h.versionId > 12 ||
        h.recordSize == 0 || h.headerSize < MainHeaderSize)
        return HeaderStatus::NotParadox;
    if (h.fileType != 0 && h.fileType != 2)
        return HeaderStatus::NotDataTable;

    h.blockSize = tableKib * 1024;
    // The version byte becomes a file version: 3 gives 30, 4 gives 35, 5 to 9 give 40, 10 and 11
    // give 50, and 12 gives 70. Only tables from 40 on have the data header.
    if (h.versionId == 3)
        h.fileVersion = 30;
    else if (h.versionId == 4)
        h.fileVersion = 35;
    else if (h.versionId <= 9)
        h.fileVersion = 40;
    else if (h.versionId <= 11)
        h.fileVersion = 50;
    else
        h.fileVersion = 70;
    h.hasDataHeader = h.fileVersion >= 40;

    if (size < h.headerSize) {
        *detail = QStringLiteral("a fájl %1 bájt, a fejléc %2 bájt volna").arg(size).arg(h.headerSize);
        return HeaderStatus::TruncatedHeader;
    }
    if (h.hasDataHeader && h.headerSize < DataHeaderEnd) {
        *detail = QStringLiteral("a fejléc mérete (%1 bájt) kisebb a szükségesnél").arg(h.headerSize);
        return HeaderStatus::Corrupt;
    }

    // Either word can hold the encryption value; any nonzero value stops parsing before the field
    // layout is read.
    const quint32 encryption1 = u32(p + 0x25);
    if (encryption1 == 0xFF00FF00u) {
        // The mark that sends the reader to the data header, in a table that has none.
        if (!h.hasDataHeader) {
            *detail = QStringLiteral("a titkosítás jelzése érvénytelen");
            return HeaderStatus::Corrupt;
        }
        h.encryption = u32(p + 0x5C);
    } else {
        h.encryption = encryption1;
    }
    if (h.encryption != 0)
        return HeaderStatus::Encrypted;

    h.numRecords = qint32(u32(p + 6));
    h.fileBlocks = u16(p + 0x0C);
    h.firstBlock = u16(p + 0x0E);
    h.lastBlock = u16(p + 0x10);
    const int numFields = qint16(u16(p + 0x21));
    h.primaryKeyFields = qint16(u16(p + 0x23));
    h.autoInc = qint32(u32(p + 0x49));
    // Only the data header holds a code page; older tables report 0.
    h.codePage = h.hasDataHeader ? u16(p + 0x6A) : 0;

    if (h.numRecords < 0) {
        *detail = QStringLiteral("a rekordok száma (%1) érvénytelen").arg(h.numRecords);
        return HeaderStatus::Corrupt;
    }
    if (numFields < 1 || numFields > 255) {
        *detail = QStringLiteral("a mezők száma (%1) érvénytelen").arg(numFields);
        return HeaderStatus::Corrupt;
    }
    if (h.primaryKeyFields < 0 || h.primaryKeyFields > numFields) {
        *detail = QStringLiteral("a kulcsmezők száma (%1) érvénytelen").arg(h.primaryKeyFields);
        return HeaderStatus::Corrupt;
    }
    // Each data block must hold at least one record after its block header, which also keeps the
    // capacity in walkBlocks at 1 or more.
    if (h.recordSize + DataBlockHeaderSize > h.blockSize) {
        *detail = QStringLiteral("a rekord (%1 bájt) nem fér el egy %2 bájtos adatblokkban")
                      .arg(h.recordSize)
                      .arg(h.blockSize);
        return HeaderStatus::Corrupt;
    }
    // Every block the header counts must be in the file; for example, a 2048-byte header with 10
    // blocks of 4 KiB needs 2048 + 40960 = 43008 bytes.
    const qint64 needed = qint64(h.headerSize) + qint64(h.fileBlocks) * h.blockSize;
    if (size < needed) {
        *detail = QStringLiteral("a fejléc szerint %1 adatblokk van benne (%2 bájt), a fájl csak %3 bájt")
                      .arg(h.fileBlocks)
                      .arg(needed)
                      .arg(size);
        return HeaderStatus::TruncatedData;
    }

    // Field descriptors follow the data header when there is one, or the main header otherwise, at
    // 2 bytes each: type, then size.
    qint64 pos = h.hasDataHeader ? DataHeaderEnd : MainHeaderSize;
    if (pos + 2 * numFields > h.headerSize) {
        *detail = QStringLiteral("a mezőleírások nem férnek el a fejlécben");
        return HeaderStatus::Corrupt;
    }
    int recordSize = 0;
    for (int i = 0; i < numFields; ++i) {
        RawField field;
        field.type = p[pos + 2 * i];
        const int stored = static_cast<unsigned char>(p[pos + 2 * i + 1]);
        if (!isValidFieldType(field.type)) {
            *detail = QStringLiteral("a(z) %1. mező típusa (%2) ismeretlen")
                          .arg(i + 1)
                          .arg(static_cast<unsigned char>(field.type));
            return HeaderStatus::Corrupt;
        }
        if (!validFieldSize(field.type, stored)) {
            *detail = QStringLiteral("a(z) %1. mező (%2) hossza (%3) érvénytelen")
                          .arg(i + 1)
                          .arg(ParadoxType::name(field.type))
                          .arg(stored);
            return HeaderStatus::Corrupt;
        }
        if (field.type == ParadoxType::BCD) {
            field.size = BcdSize;
            field.decimals = stored;
        } else {
            field.size = stored;
        }
        recordSize += field.size;
        h.fields.append(field);
    }
    // The descriptors' sizes, with BCD counted as BcdSize, must add up exactly to the header's
    // record size.
    if (recordSize != h.recordSize) {
        *detail = QStringLiteral("a mezők együttes hossza (%1) eltér a rekord hosszától (%2)")
                      .arg(recordSize)
                      .arg(h.recordSize);
        return HeaderStatus::Corrupt;
    }

    // Pointer to the table name and one pointer per field name, then the name itself.
    pos += 2 * numFields + 4 + 4 * numFields;
    // Version byte 12 reserves 261 bytes for the table name and older versions 79; the name needs
    // its terminating zero within that space.
    const int tableNameLength = h.versionId >= 12 ? 261 : 79;
    if (pos + tableNameLength > h.headerSize) {
        *detail = QStringLiteral("a tábla neve nem fér el a fejlécben");
        return HeaderStatus::Corrupt;
    }
    const int tableNameEnd = int(qstrnlen(p + pos, tableNameLength));
    if (tableNameEnd == tableNameLength) {
        *detail = QStringLiteral("a tábla neve nincs lezárva");
        return HeaderStatus::Corrupt;
    }
    h.tableName = QByteArray(p + pos, tableNameEnd);
    pos += tableNameLength;

    for (int i = 0; i < numFields; ++i) {
        // Each field name is zero-terminated and may take at most 255 bytes plus the zero, all
        // inside the header.
        const qint64 room = qMin<qint64>(h.headerSize - pos, 256);
        const int length = room > 0 ? int(qstrnlen(p + pos, size_t(room))) : 0;
        if (room <= 0 || length == room) {
            *detail = QStringLiteral("a(z) %1. mező neve hiányzik vagy nincs lezárva").arg(i + 1);
            return HeaderStatus::Corrupt;
        }
        h.fields[i].name = QByteArray(p + pos, length);
        pos += length + 1;
    }

    *header = h;
    return HeaderStatus::Ok;
}

// Follows the next-block numbers from firstBlock, so blocks come in chain order rather than file
// order. Each entry records the block's number, offset and record count. A table with no blocks,
// or no first block, gives an empty list and success.
bool walkBlocks(const QByteArray& file, const Header& header, QList<DataBlock>* blocks, QString* detail)
{
    blocks->clear();
    if (header.fileBlocks == 0 || header.firstBlock == 0)
        return true;
    const char* p = file.constData();
    const int capacity = (header.blockSize - DataBlockHeaderSize) / header.recordSize;
    // Indexed by block number from 1 to fileBlocks; a block met twice means the chain loops back
    // on itself.
    QList<bool> seen(header.fileBlocks + 1, false);
    int number = header.firstBlock;
    while (number != 0) {
        if (number < 1 || number > header.fileBlocks) {
            *detail = QStringLiteral("a(z) %1. adatblokk nem létezik (a fájlban %2 blokk van)")
                          .arg(number)
                          .arg(header.fileBlocks);
            return false;
        }
        if (seen[number]) {
            *detail = QStringLiteral("az adatblokkok lánca önmagába tér vissza (%1. blokk)").arg(number);
            return false;
        }
        seen[number] = true;
        // Blocks are numbered from 1 and follow the header. For example, block 3 of 4 KiB after a
        // 2048-byte header starts at 2048 + 2 × 4096 = 10240.
        const qint64 offset = header.headerSize + qint64(number - 1) * header.blockSize;
        if (offset + header.blockSize > file.size()) { // parseHeader checked it; kept for safety
            *detail = QStringLiteral("a(z) %1. adatblokk a fájl végén túl van").arg(number);
            return false;
        }
        const int next = u16(p + offset);
        // The block stores the offset of its last record, signed. With 30-byte records, 60 means 3
        // records and -30 means an empty block with 0 records. Anything not a whole multiple of
        // the record size, or beyond the capacity, is rejected.
        const int addDataSize = qint16(u16(p + offset + 4));
        const int records = addDataSize / header.recordSize + 1;
        if (addDataSize % header.recordSize != 0 || records < 0 || records > capacity) {
            *detail = QStringLiteral("a(z) %1. adatblokk rekordszáma érvénytelen").arg(number);
            return false;
        }
        blocks->append({number, offset, records});
        number = next;
    }
    return true;
}

// Returns a typed null for an empty field, and sets *invalid when the bytes cannot be a value of
// the type. Alpha and Bytes come back as undecoded bytes. Memo, blob and other types fall to the
// default case and are marked invalid.
QVariant decodeValue(char type, const char* data, int size, bool* invalid)
{
    *invalid = false;
    switch (type) {
    case ParadoxType::Alpha: {
        // Alpha text ends at the first zero byte or at the field size; a zero-length string is
        // null.
        const int length = int(qstrnlen(data, size_t(size)));
        return length ? QVariant(QByteArray(data, length)) : nullOf<QByteArray>();
    }
    case ParadoxType::Short:
    case ParadoxType::Long:
    case ParadoxType::AutoInc: {
        // Short is read from 2 bytes, Long and AutoInc from 4, and all three come back as qint64.
        const auto value = readInteger(data, type == ParadoxType::Short ? 2 : 4);
        return value ? QVariant::fromValue<qint64>(*value) : nullOf<qint64>();
    }
    case ParadoxType::Number:
    case ParadoxType::Currency: {
        const auto value = readDouble(data);
        return value ? QVariant(*value) : nullOf<double>();
    }
    case ParadoxType::BCD: {
        const auto value = readBcd(data, invalid);
        return value ? QVariant(*value) : nullOf<double>();
    }
    case ParadoxType::Date: {
        const auto days = readInteger(data, 4);
        if (!days)
            return nullOf<QDate>();
        // Day 1 is 1 January of year 1, so a stored 1 becomes Julian day 1721426.
        const QDate date = QDate::fromJulianDay(*days + JulianDayOffset);
        if (!date.isValid()) {
            *invalid = true;
            return nullOf<QDate>();
        }
        return date;
    }
    case ParadoxType::Time: {
        const auto msecs = readInteger(data, 4);
        if (!msecs)
            return nullOf<QTime>();
        if (*msecs < 0 || *msecs >= MsecsPerDay) {
            *invalid = true;
            return nullOf<QTime>();
        }
        return QTime::fromMSecsSinceStartOfDay(int(*msecs));
    }
    case ParadoxType::Timestamp: {
        const auto stored = readDouble(data);
        if (!stored)
            return nullOf<QDateTime>();
        // Whole milliseconds; beyond some million years a double has no room for them.
        if (!std::isfinite(*stored) || std::fabs(*stored) > 1e17) {
            *invalid = true;
            return nullOf<QDateTime>();
        }
        // Stored as milliseconds since the same epoch as dates, held in a double. After rounding
        // it is split into days and milliseconds, with a negative remainder borrowed from the day
        // before: -1 ms gives day -1 at 86399999 ms.
        const qint64 msecs = qint64(std::llround(*stored));
        qint64 days = msecs / MsecsPerDay;
        qint64 rest = msecs % MsecsPerDay;
        if (rest < 0) {
            rest += MsecsPerDay;
            --days;
        }
        const QDate date = QDate::fromJulianDay(days + JulianDayOffset);
        if (!date.isValid()) {
            *invalid = true;
            return nullOf<QDateTime>();
        }
        // Read back as UTC; no time zone is stored.
        return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(rest)), Qt::UTC);
    }
    case ParadoxType::Logical: {
        const auto b = static_cast<unsigned char>(data[0]);
        if (b == 0)
            return nullOf<bool>();
        // Any nonzero low seven bits means true, so 0x80 alone is false; encodeValue writes 0x81
        // or 0x80.
        return (b & 0x7F) != 0;
    }
    case ParadoxType::Bytes:
        return allZero(data, size) ? nullOf<QByteArray>() : QVariant(QByteArray(data, size));
    default:
        *invalid = true;
        return QVariant();
    }
}

// Clears the field first, so a null value leaves it empty. Every failure path returns false before
// writing anything, so out holds zeros then as well. False means the value does not convert, fit
// the size or stay within the type's range.
bool encodeValue(char type, int size, int decimals, const QVariant& value, char* out)
{
    std::memset(out, 0, size_t(size));
    if (value.isNull())
        return true;
    switch (type) {
    case ParadoxType::Alpha:
    case ParadoxType::Bytes: {
        const QByteArray bytes = value.toByteArray();
        // Bytes are copied as they are, so Alpha text must already be in the table's encoding. A
        // longer value fails instead of being cut short; a shorter one keeps the zero padding,
        // which also ends the text.
        if (bytes.size() > size)
            return false;
        std::memcpy(out, bytes.constData(), size_t(bytes.size()));
        return true;
    }
    case ParadoxType::Short:
    case ParadoxType::Long:
    case ParadoxType::AutoInc: {
        bool ok = false;
        const qint64 v = value.toLongLong(&ok);
        // The most negative value would be stored as all zeros, which means empty.
        const qint64 limit = type == ParadoxType::Short ? 32767 : 2147483647;
        if (!ok || v < -limit || v > limit)
            return false;
        writeInteger(out, type == ParadoxType::Short ? 2 : 4, v);
        return true;
    }
    case ParadoxType::Number:
    case ParadoxType::Currency: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return false;
        writeDouble(out, v);
        return true;
    }
    case ParadoxType::BCD: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        return ok && writeBcd(out, decimals, v);
    }
    case ParadoxType::Date: {
        const QDate date = value.toDate();
        if (!date.isValid())
            return false;
        const qint64 days = date.toJulianDay() - JulianDayOffset;
        // Days must fit in the 4-byte field without using the most negative value, which would be
        // stored as all zeros.
        if (days < -2147483647 || days > 2147483647)
            return false;
        writeInteger(out, 4, days);
        return true;
    }
    case ParadoxType::Time: {
        const QTime time = value.toTime();
        if (!time.isValid())
            return false;
        writeInteger(out, 4, time.msecsSinceStartOfDay());
        return true;
    }
    case ParadoxType::Timestamp: {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return false;
        // The reverse of decoding: days since the epoch times a day's milliseconds, plus the time
        // of day. Date and time are taken as the QDateTime holds them, with no conversion to UTC.
        const double msecs = double(dt.date().toJulianDay() - JulianDayOffset) * MsecsPerDay +
                             dt.time().msecsSinceStartOfDay();
        writeDouble(out, msecs);
        return true;
    }
    case ParadoxType::Logical:
        if (!value.canConvert<bool>())
            return false;
        out[0] = char(value.toBool() ? 0x81 : 0x80);
        return true;
    default:
        return false;
    }
}

// The last BlobPointerSize bytes of a memo or blob field hold the pointer, and any bytes before
// them are an in-record prefix. All of it is little-endian. In the first word, the low byte is the
// entry index and the rest is the memo file offset; then come the length and the modification
// number.
BlobPointer blobPointer(const char* field, int size)
{
    const char* p = field + size - BlobPointerSize;
    BlobPointer pointer;
    const quint32 location = u32(p);
    pointer.offset = location & 0xFFFFFF00u;
    pointer.index = int(location & 0xFF);
    pointer.length = u32(p + 4);
    pointer.modNr = u16(p + 8);
    return pointer;
}

void putBlobPointer(char* field, int size, const BlobPointer& pointer)
{
    char* p = field + size - BlobPointerSize;
    qToLittleEndian<quint32>(pointer.offset | quint32(pointer.index & 0xFF), p);
    qToLittleEndian<quint32>(pointer.length, p + 4);
    qToLittleEndian<quint16>(quint16(pointer.modNr), p + 8);
}

MbFile::MbFile(QByteArray data) : m_data(std::move(data)) {}

bool MbFile::looksValid() const
{
    // Needs at least one whole block, with a first byte of 0, the value read treats as the header
    // block.
    return m_data.size() >= MbBlockSize && m_data[0] == 0;
}

// Only two block types give data. A type 2 block holds one blob after a 9-byte header, and its
// pointer index must be 0xFF. A type 3 block holds up to 64 small blobs, each reached through a
// 5-byte entry at 12 + index × 5 that gives its first paragraph, paragraph count and bytes used in
// the last paragraph. In both cases the stored length must equal the pointer's.
std::optional<QByteArray> MbFile::read(const BlobPointer& pointer, QString* problem) const
{
    const qint64 size = m_data.size();
    const qint64 offset = pointer.offset;
    const qint64 length = pointer.length;
    const char* p = m_data.constData();
    if (offset == 0) {
        *problem = QStringLiteral("a mutatója nem jelöl ki helyet a feljegyzésfájlban");
        return std::nullopt;
    }
    if (offset % MbBlockSize != 0) {
        *problem = QStringLiteral("a mutatója (%1) nem blokkhatárra mutat").arg(offset);
        return std::nullopt;
    }
    if (offset + 12 > size) {
        *problem = QStringLiteral("a mutatója (%1) a %2 bájtos feljegyzésfájl végén túlra mutat")
                       .arg(offset)
                       .arg(size);
        return std::nullopt;
    }
    const int type = static_cast<unsigned char>(p[offset]);
    if (type == 2) {
        if (pointer.index != 0xFF) {
            *problem = QStringLiteral("a mutatója önálló blokkra mutat, de sorszámot (%1) is megad")
                           .arg(pointer.index);
            return std::nullopt;
        }
        const qint64 stored = u32(p + offset + 3);
        if (stored != length) {
            *problem = QStringLiteral("a hossza (%1) eltér a feljegyzésfájlban tárolttól (%2)")
                           .arg(length)
                           .arg(stored);
            return std::nullopt;
        }
        const qint64 start = offset + 9;
        if (start + length > size) {
            *problem = QStringLiteral("a tartalma a feljegyzésfájl végén túlra nyúlna");
            return std::nullopt;
        }
        return m_data.mid(start, length);
    }
    if (type == 3) {
        if (pointer.index >= 64) {
            *problem = QStringLiteral("a mutatója érvénytelen bejegyzésre (%1) mutat").arg(pointer.index);
            return std::nullopt;
        }
        const qint64 entry = offset + 12 + pointer.index * 5;
        if (entry + 5 > size) {
            *problem = QStringLiteral("a bejegyzése a feljegyzésfájl végén túl van");
            return std::nullopt;
        }
        const int paragraph = static_cast<unsigned char>(p[entry]);
        const int paragraphs = static_cast<unsigned char>(p[entry + 1]);
        const int lastBytes = static_cast<unsigned char>(p[entry + 4]);
        if (paragraph == 0 || paragraphs == 0) {
            *problem = QStringLiteral("a feljegyzésfájlban a bejegyzése üres (törölt)");
            return std::nullopt;
        }
        // For example, 3 paragraphs with 5 bytes in the last give 2 × 16 + 5 = 37 bytes.
        const qint64 stored = qint64(paragraphs - 1) * 16 + lastBytes;
        if (stored != length) {
            *problem = QStringLiteral("a hossza (%1) eltér a feljegyzésfájlban tárolttól (%2)")
                           .arg(length)
                           .arg(stored);
            return std::nullopt;
        }
        const qint64 start = offset + qint64(paragraph) * 16;
        // The data must start past the 64-entry table, 12 + 320 = 332 bytes in, and end inside the
        // same block and the file.
        if (start < offset + 12 + 64 * 5 || start + length > offset + MbBlockSize || start + length > size) {
            *problem = QStringLiteral("a tartalma kilóg a feljegyzésfájl blokkjából");
            return std::nullopt;
        }
        return m_data.mid(start, length);
    }
    if (type == 0)
        *problem = QStringLiteral("a mutatója a feljegyzésfájl fejlécére mutat");
    else if (type == 4)
        *problem = QStringLiteral("a mutatója a feljegyzésfájl szabad (törölt) blokkjára mutat");
    else
        *problem = QStringLiteral("a mutatója ismeretlen típusú (%1) blokkra mutat").arg(type);
    return std::nullopt;
}

// Starts with only the header block; add appends blocks after it and data returns the whole file
// so far.
MbWriter::MbWriter() : m_data(MbBlockSize, '\0')
{
    char* p = m_data.data();
    // The header as Paradox writes it: block count, modification count, block sizes and
    // the suballocation limits (64 entries, blobs up to 2 KiB).
    qToLittleEndian<quint16>(1, p + 1);
    qToLittleEndian<quint16>(1, p + 3);
    const unsigned char fixed[] = {0x82, 0x73, 0x02, 0x00, 0x29, 0x00};
    std::memcpy(p + 5, fixed, sizeof fixed);
    qToLittleEndian<quint16>(0x1000, p + 11);
    qToLittleEndian<quint16>(0x1000, p + 13);
    p[15] = 0x10;
    qToLittleEndian<quint16>(0x0040, p + 16);
    qToLittleEndian<quint16>(0x0800, p + 18);
}

// Blobs up to 2048 bytes share type 3 blocks, packed in 16-byte paragraphs; larger ones get a run
// of type 2 blocks of their own. Each call raises the modification number, which is written into
// the entry or block and into the header word at byte 3.
BlobPointer MbWriter::add(const QByteArray& blob)
{
    BlobPointer pointer;
    pointer.length = quint32(blob.size());
    pointer.modNr = ++m_modNr;
    if (blob.size() <= 2048) {
        // Rounded up: 37 bytes take 3 paragraphs, and the entry records 37 - 32 = 5 bytes in the
        // last one.
        const int paragraphs = int((blob.size() + 15) / 16);
        // A new shared block is started when there is none yet, when all 64 entries are used, or
        // when the blob would run past paragraph 256.
        if (m_subBlock < 0 || m_subEntries >= 64 || m_subNextParagraph + paragraphs > 256) {
            m_subBlock = m_data.size();
            m_data.append(QByteArray(MbBlockSize, '\0'));
            m_data[m_subBlock] = 3;
            qToLittleEndian<quint16>(1, m_data.data() + m_subBlock + 1);
            m_subEntries = 0;
            // Paragraph 21 starts at byte 336, the first paragraph boundary after 12 + 64 × 5 =
            // 332.
            m_subNextParagraph = 21; // first paragraph after the 64 entries
        }
        char* block = m_data.data() + m_subBlock;
        char* entry = block + 12 + m_subEntries * 5;
        entry[0] = char(m_subNextParagraph);
        entry[1] = char(paragraphs);
        qToLittleEndian<quint16>(quint16(pointer.modNr), entry + 2);
        entry[4] = char(blob.size() - (paragraphs - 1) * 16);
        std::memcpy(block + m_subNextParagraph * 16, blob.constData(), size_t(blob.size()));
        pointer.offset = quint32(m_subBlock);
        pointer.index = m_subEntries;
        ++m_subEntries;
        m_subNextParagraph += paragraphs;
    } else {
        // The 9-byte block header plus the data, rounded up to whole blocks, all given to this one
        // blob.
        const qint64 blocks = (9 + blob.size() + MbBlockSize - 1) / MbBlockSize;
        const qint64 offset = m_data.size();
        m_data.append(QByteArray(blocks * MbBlockSize, '\0'));
        char* block = m_data.data() + offset;
        block[0] = 2;
        qToLittleEndian<quint16>(quint16(blocks), block + 1);
        qToLittleEndian<quint32>(quint32(blob.size()), block + 3);
        qToLittleEndian<quint16>(quint16(pointer.modNr), block + 7);
        std::memcpy(block + 9, blob.constData(), size_t(blob.size()));
        pointer.offset = quint32(offset);
        // Index 0xFF marks a blob with its own block, the value MbFile::read requires for type 2.
        pointer.index = 0xFF;
    }
    qToLittleEndian<quint16>(quint16(m_modNr), m_data.data() + 3);
    return pointer;
}

QByteArray MbWriter::data() const
{
    return m_data;
}

} // namespace Maintenance::ParadoxFormat
