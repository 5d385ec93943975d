/*
 * Reads a Paradox table file into memory and turns it into a ParadoxTable holding field
 * descriptions, decoded rows and user-facing warnings. readTable does all the work. It checks the
 * path, reads the whole file, and validates the header with parseHeader and the block chain with
 * walkBlocks. It then chooses a code page and computes the offset of every record. Only when rows
 * are wanted does it open the companion memo file and decode each field, taking BLOb values from
 * the record's leading bytes or from the memo file. ParadoxReader::read and readHeader differ only
 * in whether rows are decoded, and per-value warnings are capped through ValueWarnings, which
 * writes into table.warnings.
 */
#include "maintenance/paradox/paradoxreader.h"

#include "maintenance/paradox/paradoxcodepage.h"
#include "maintenance/paradox/paradoxformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace Maintenance {

using namespace ParadoxFormat;

namespace {

// Number of per-value warnings reported in full for one table; the rest are only counted.
constexpr int MaxDetailedWarnings = 20;

// Warnings about single values: the first ones in full, then only how many more.
class ValueWarnings
{
public:
    // The list is not owned and must outlive this object.
    explicit ValueWarnings(QStringList* out) : m_out(out) {}
    void add(const QString& text)
    {
        // Every call is counted, even past the cap, so finish can report the excess; for example,
        // 25 calls append 20 texts and finish reports 5 more.
        if (++m_count <= MaxDetailedWarnings)
            m_out->append(text);
    }
    void finish(const QString& table)
    {
        // Must be called once, after all values of the table, so the count covers the whole table.
        if (m_count > MaxDetailedWarnings)
            m_out->append(QStringLiteral("A(z) %1 táblában további %2 hasonló hiba van.")
                              .arg(table)
                              .arg(m_count - MaxDetailedWarnings));
    }

private:
    QStringList* m_out;
    int m_count = 0;
};

// Looks for a file next to db with the same complete base name and the given suffix. It first
// tries the suffix in the case of db's own suffix (ORDERS.DB leads to ORDERS.MB), then scans the
// directory case-insensitively so mixed-case names are found on case-sensitive file systems.
// Returns an empty string when nothing matches.
QString companionFile(const QFileInfo& db, const QString& suffix)
{
    const QDir dir = db.absoluteDir();
    // A suffix with no letters equals its upper-case form and so counts as upper case.
    const bool upper = db.suffix() == db.suffix().toUpper();
    const QString preferred =
        db.completeBaseName() + QLatin1Char('.') + (upper ? suffix.toUpper() : suffix.toLower());
    if (QFileInfo::exists(dir.filePath(preferred)))
        return dir.filePath(preferred);
    const QString wanted = db.completeBaseName() + QLatin1Char('.') + suffix;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return QString();
}

// A formatted memo holds a table of sections and then the plain text, NUL-terminated.
std::optional<QByteArray> formattedMemoText(const QByteArray& blob)
{
    // The blob needs at least the two little-endian 32-bit counts that open it.
    if (blob.size() < 8)
        return std::nullopt;
    const quint32 sections = qFromLittleEndian<quint32>(blob.constData());
    const quint32 textLength = qFromLittleEndian<quint32>(blob.constData() + 4);
    // Section counts outside 1..64 and a zero text length are rejected, which also keeps start
    // small.
    if (sections < 1 || sections > 64 || textLength == 0)
        return std::nullopt;
    // The text starts 8 bytes in plus 6 bytes for each section beyond the first; with 3 sections
    // that is 8 + 12 = 20.
    const qint64 start = 8 + qint64(sections - 1) * 6;
    // textLength includes the terminating NUL, which must lie inside the blob. With start 20 and
    // textLength 5, the blob needs at least 25 bytes and byte 24 must be NUL; bytes 20..23 are
    // returned.
    if (start + textLength > blob.size() || blob[start + textLength - 1] != '\0')
        return std::nullopt;
    return blob.mid(start, textLength - 1);
}

// Only trailing NULs are removed; inner NULs stay, and an all-NUL input becomes empty.
QByteArray withoutTrailingNuls(QByteArray bytes)
{
    qsizetype end = bytes.size();
    while (end > 0 && bytes[end - 1] == '\0')
        --end;
    bytes.truncate(end);
    return bytes;
}

// Builds a typed null: text types give a null QString, other types a null QByteArray, so null
// cells match the type that non-null text values are decoded to.
QVariant nullFor(char type)
{
    switch (type) {
    case ParadoxType::Alpha:
    case ParadoxType::MemoBLOb:
    case ParadoxType::FmtMemoBLOb:
        return QVariant(QMetaType::fromType<QString>());
    default:
        return QVariant(QMetaType::fromType<QByteArray>());
    }
}

// Maps a header status to its message. Only the truncated and corrupt cases use detail, and Ok
// yields an empty string, although readTable calls this only for other statuses.
QString headerError(HeaderStatus status, const QString& shown, const QString& detail)
{
    switch (status) {
    case HeaderStatus::Ok:
        break;
    case HeaderStatus::Empty:
        return QStringLiteral("A fájl üres, nem Paradox-tábla: %1").arg(shown);
    case HeaderStatus::NotParadox:
        return QStringLiteral("A fájl nem Paradox-tábla: %1").arg(shown);
    case HeaderStatus::NotDataTable:
        return QStringLiteral("A fájl Paradox-indexfájl, nem adattábla: %1").arg(shown);
    case HeaderStatus::TruncatedHeader:
        return QStringLiteral("A Paradox-tábla fejléce csonka (%1): %2").arg(detail, shown);
    case HeaderStatus::TruncatedData:
        return QStringLiteral("A Paradox-tábla csonka (%1): %2").arg(detail, shown);
    case HeaderStatus::Corrupt:
        return QStringLiteral("A Paradox-tábla fejléce sérült (%1): %2").arg(detail, shown);
    case HeaderStatus::Encrypted:
        return QStringLiteral("A Paradox-tábla jelszóval védett (titkosított), ezért nem olvasható be. "
                              "Vegye le róla a jelszót a Paradoxban, és próbálja újra: %1")
            .arg(shown);
    }
    return QString();
}

QString codePageText(int codePage)
{
    return codePage == 0 ? QStringLiteral("nincs megadva") : ParadoxCodePage::displayName(codePage);
}

// With withRows false, this stops once records are counted: no memo file is opened, no rows are
// built and no count mismatch is reported. error is written only on failure, and only if it is
// non-null.
std::optional<ParadoxTable> readTable(const QString& dbPath, const ParadoxReader::ReadOptions& opt,
                                      bool withRows, QString* error)
{
    const auto fail = [error](const QString& message) -> std::optional<ParadoxTable> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    const QString shown = QDir::toNativeSeparators(dbPath);
    const QFileInfo info(dbPath);
    // A dangling symlink does not exist but is a symlink, so it passes here and fails later at
    // open with the unreadable message.
    if (!info.exists() && !info.isSymLink())
        return fail(QStringLiteral("A Paradox-tábla nem található: %1").arg(shown));
    if (info.isDir())
        return fail(QStringLiteral("Mappa, nem Paradox-tábla: %1").arg(shown));
    // A pipe or device would block the read for ever.
    if (info.exists() && !info.isFile())
        return fail(QStringLiteral("Nem közönséges fájl, nem Paradox-tábla: %1").arg(shown));

    // 65535 blocks of 32 KiB behind a header of at most 64 KiB: anything larger is no table,
    // and is not read into memory.
    if (info.exists() && info.size() > qint64(0xFFFF) * 32768 + 0x10000)
        return fail(QStringLiteral("A fájl túl nagy egy Paradox-táblához: %1").arg(shown));

    QFile file(dbPath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("A Paradox-tábla nem olvasható: %1").arg(shown));
    // The whole file is held in memory, and every record offset below indexes into data.
    const QByteArray data = file.readAll();
    // readAll can return partial data on failure, so the device error is checked separately.
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("A Paradox-tábla nem olvasható: %1").arg(shown));
    file.close();

    Header header;
    QString detail;
    const HeaderStatus status = parseHeader(data, &header, &detail);
    if (status != HeaderStatus::Ok)
        return fail(headerError(status, shown, detail));
    QList<DataBlock> blocks;
    if (!walkBlocks(data, header, &blocks, &detail))
        return fail(QStringLiteral("A Paradox-tábla sérült (%1): %2").arg(detail, shown));

    ParadoxTable table;
    table.fileName = dbPath;
    table.tableName = info.completeBaseName();
    table.primaryKeyFields = header.primaryKeyFields;
    table.fileVersion = header.fileVersion;
    table.headerCodePage = header.codePage;

    const QString fileLabel = info.fileName();
    // Code page order: an override must be supported or the read fails; otherwise the header's
    // code page is used if supported; otherwise the fallback is used if supported, else 1250, with
    // a warning.
    if (opt.codePageOverride != 0) {
        if (!ParadoxCodePage::isSupported(opt.codePageOverride))
            return fail(QStringLiteral("A megadott kódlap (%1) nem támogatott: %2")
                            .arg(opt.codePageOverride)
                            .arg(shown));
        table.codePageUsed = opt.codePageOverride;
    } else if (ParadoxReader::isCodePagePlausible(header.codePage)) {
        table.codePageUsed = header.codePage;
    } else {
        table.codePageUsed = ParadoxCodePage::isSupported(opt.fallbackCodePage) ? opt.fallbackCodePage : 1250;
        table.warnings.append(QStringLiteral("A(z) %1 tábla fejlécében megadott kódlap (%2) nem használható; "
                                             "a szövegek %3 kódlappal kerültek beolvasásra.")
                                  .arg(fileLabel, codePageText(header.codePage),
                                       ParadoxCodePage::displayName(table.codePageUsed)));
    }
    const int codePage = table.codePageUsed;

    for (int i = 0; i < header.fields.size(); ++i) {
        const RawField& raw = header.fields[i];
        ParadoxField field;
        field.name = ParadoxCodePage::decode(raw.name, codePage);
        // A field whose decoded name is empty is named by its 1-based position, so the third field
        // becomes Mezo3.
        if (field.name.isEmpty()) {
            field.name = QStringLiteral("Mezo%1").arg(i + 1);
            table.warnings.append(
                QStringLiteral("A(z) %1 tábla %2. mezőjének nincs neve; „%3” néven került be.")
                    .arg(fileLabel)
                    .arg(i + 1)
                    .arg(field.name));
        }
        field.pxType = raw.type;
        field.size = raw.size;
        field.decimals = raw.decimals;
        table.fields.append(field);
    }

    // Record r of a block starts after the block header at offset + DataBlockHeaderSize + r *
    // recordSize. With recordSize 30 and r = 2, that is 60 bytes past the header. recordCount
    // therefore comes from the blocks, not from header.numRecords.
    QList<qint64> positions;
    for (const DataBlock& block : blocks) {
        for (int r = 0; r < block.records; ++r)
            positions.append(block.offset + DataBlockHeaderSize + qint64(r) * header.recordSize);
    }
    table.recordCount = int(positions.size());
    if (!withRows)
        return table;

    // When the header count and the blocks disagree, every record found in the blocks is still
    // read, and only a warning is added.
    if (positions.size() != header.numRecords)
        table.warnings.append(
            QStringLiteral("A(z) %1 tábla fejléce szerint %2 rekord van benne, az adatblokkokban "
                           "%3 található; mind a(z) %3 beolvasásra került.")
                .arg(fileLabel)
                .arg(header.numRecords)
                .arg(positions.size()));

    bool hasBlobFields = false;
    for (const RawField& raw : header.fields)
        hasBlobFields = hasBlobFields || ParadoxType::isBlob(raw.type);

    std::optional<MbFile> mb;
    // Default memo file name used in messages even when no file is found, in the same case as the
    // table's suffix.
    QString mbLabel = table.tableName + (info.suffix() == info.suffix().toUpper() ? QStringLiteral(".MB")
                                                                                  : QStringLiteral(".mb"));
    bool mbMissing = false;
    // The memo file is looked for only if some field is a BLOb. Failing to open, read or validate
    // it adds a warning, sets mbMissing and lets the read go on with only the bytes stored in
    // records.
    if (hasBlobFields) {
        const QString mbPath = companionFile(info, QStringLiteral("mb"));
        if (mbPath.isEmpty()) {
            mbMissing = true;
        } else {
            mbLabel = QFileInfo(mbPath).fileName();
            QFile mbFile(mbPath);
            if (!mbFile.open(QIODevice::ReadOnly)) {
                table.warnings.append(QStringLiteral("A(z) %1 feljegyzésfájl nem olvasható.").arg(mbLabel));
                mbMissing = true;
            } else {
                MbFile candidate(mbFile.readAll());
                if (mbFile.error() != QFileDevice::NoError) {
                    table.warnings.append(
                        QStringLiteral("A(z) %1 feljegyzésfájl nem olvasható.").arg(mbLabel));
                    mbMissing = true;
                } else if (!candidate.looksValid()) {
                    table.warnings.append(
                        QStringLiteral("A(z) %1 nem Paradox-feljegyzésfájl (vagy a fejléce sérült).")
                            .arg(mbLabel));
                    mbMissing = true;
                } else {
                    mb = std::move(candidate);
                }
            }
        }
    }

    ValueWarnings valueWarnings(&table.warnings);
    int cutByMissingMb = 0;
    table.rows.reserve(positions.size());
    for (qsizetype r = 0; r < positions.size(); ++r) {
        // walkBlocks placed every record inside the file; no other reader sees the bytes.
        const char* record = data.constData() + positions[r];

        QVector<QVariant> row(header.fields.size());
        // Fields lie one after another in the record, so each field's offset is the sum of the
        // sizes before it.
        int offset = 0;
        for (int f = 0; f < header.fields.size(); ++f) {
            const RawField& raw = header.fields[f];
            const char* value = record + offset;
            offset += raw.size;
            const auto where = [&] {
                return QStringLiteral("A(z) %1 tábla %2. rekordjának „%3” mezője")
                    .arg(fileLabel)
                    .arg(r + 1)
                    .arg(table.fields[f].name);
            };

            if (!ParadoxType::isBlob(raw.type)) {
                bool invalid = false;
                const QVariant v = decodeValue(raw.type, value, raw.size, &invalid);
                // An invalid value adds a capped warning, and whatever decodeValue returned is
                // still stored.
                if (invalid)
                    valueWarnings.add(where() +
                                      QStringLiteral(" érvénytelen értéket tartalmaz; üresen került be."));
                // Alpha bytes are decoded with the chosen code page, and a null stays a typed null
                // QString.
                if (raw.type == ParadoxType::Alpha)
                    row[f] = v.isNull() ? nullFor(raw.type)
                                        : QVariant(ParadoxCodePage::decode(v.toByteArray(), codePage));
                else
                    row[f] = v;
                continue;
            }

            const bool text = ParadoxType::isText(raw.type);
            const bool graphic = raw.type == ParadoxType::Graphic;
            // A BLOb field holds the first leader bytes of its value in the record, followed by a
            // pointer of BlobPointerSize bytes into the memo file.
            const int leader = raw.size - BlobPointerSize;
            const BlobPointer pointer = blobPointer(value, raw.size);
            const QByteArray prefix = withoutTrailingNuls(QByteArray(value, leader));
            std::optional<QByteArray> bytes;
            if (pointer.length == 0) {
                // An empty value, whatever bytes an earlier value left in the record.
            } else if (graphic && pointer.length < GraphicPrefixSize) {
                valueWarnings.add(where() + QStringLiteral(" hibás hosszt jelez; üresen került be."));
            } else {
                const qint64 length =
                    graphic ? qint64(pointer.length) - GraphicPrefixSize : qint64(pointer.length);
                // A value that fits in the leader is taken from the record alone; with a leader of
                // 10 and a length of 6, the first 6 bytes are used.
                if (length <= leader) {
                    bytes = QByteArray(value, length);
                } else if (!mb) {
                    ++cutByMissingMb;
                    if (text)
                        bytes = prefix;
                } else {
                    QString problem;
                    const auto stored = mb->read(pointer, &problem);
                    // When the memo read fails, text falls back to the leader and binary values
                    // stay null.
                    if (!stored) {
                        valueWarnings.add(where() + QLatin1Char(' ') + problem +
                                          (text ? QStringLiteral("; csak a rekordban tárolt eleje került be.")
                                                : QStringLiteral("; üresen került be.")));
                        if (text)
                            bytes = prefix;
                    } else {
                        bytes = graphic ? stored->mid(GraphicPrefixSize) : *stored;
                    }
                }
            }

            // A missing or empty value becomes a typed null.
            if (!bytes || bytes->isEmpty()) {
                row[f] = nullFor(raw.type);
            } else if (!text) {
                row[f] = *bytes;
            } else {
                QByteArray plain = *bytes;
                // If the formatted memo layout cannot be parsed, all NULs are removed so the raw
                // bytes can still be decoded as text.
                if (raw.type == ParadoxType::FmtMemoBLOb) {
                    if (const auto extracted = formattedMemoText(*bytes)) {
                        plain = *extracted;
                    } else {
                        valueWarnings.add(where() +
                                          QStringLiteral(" formázása nem értelmezhető; "
                                                         "a tárolt bájtok szövegként kerültek be."));
                        plain.replace('\0', QByteArray());
                    }
                }
                // Trailing NULs are stripped before decoding, and text that ends up empty is
                // stored as null.
                plain = withoutTrailingNuls(plain);
                row[f] =
                    plain.isEmpty() ? nullFor(raw.type) : QVariant(ParadoxCodePage::decode(plain, codePage));
            }
        }
        table.rows.append(row);
    }
    valueWarnings.finish(fileLabel);

    // The summary says whether any value actually needed the memo file. cutByMissingMb also counts
    // values when the file exists but was unusable.
    if (mbMissing) {
        if (cutByMissingMb > 0)
            table.warnings.append(
                QStringLiteral(
                    "A(z) %1 feljegyzésfájl hiányzik vagy használhatatlan: %2 feljegyzésből csak a "
                    "rekordban tárolt eleje került be, a képek és bináris adatok üresek maradtak.")
                    .arg(mbLabel)
                    .arg(cutByMissingMb));
        else
            table.warnings.append(
                QStringLiteral("A(z) %1 feljegyzésfájl hiányzik, de egyik rekord sem hivatkozik rá.")
                    .arg(mbLabel));
    }
    return table;
}

} // namespace

std::optional<ParadoxTable> ParadoxReader::read(const QString& dbPath, const ReadOptions& opt, QString* error)
{
    // Decodes every row using the given options.
    return readTable(dbPath, opt, true, error);
}

std::optional<ParadoxTable> ParadoxReader::readHeader(const QString& dbPath, QString* error)
{
    // Default ReadOptions are used, so the header's code page or the default fallback decides
    // field names. The result has recordCount set but no rows.
    return readTable(dbPath, ReadOptions(), false, error);
}

bool ParadoxReader::isCodePagePlausible(int codePage)
{
    // A code page counts as plausible exactly when ParadoxCodePage supports it.
    return ParadoxCodePage::isSupported(codePage);
}

} // namespace Maintenance
