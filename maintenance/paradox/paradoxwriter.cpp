/*
 * Builds a Paradox .DB file from field descriptions and rows of QVariants, plus a .MB file when
 * any field is of a blob kind. write checks the field list first. It then encodes every row into a
 * fixed-size record buffer and collects long blob values in an MbWriter, and only after that opens
 * the file and hands the field list and records to pxlib. collectPxMessage gathers pxlib's
 * messages into the failure text. A failure after the .DB exists removes it again.
 */
#include "maintenance/paradox/paradoxwriter.h"

#include "maintenance/paradox/paradoxcodepage.h"
#include "maintenance/paradox/paradoxformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QtEndian>

// paradox.h has no C++ linkage block of its own.
extern "C" {
#include <paradox.h>
}

#include <cstdio>
#include <cstring>

namespace Maintenance {

using namespace ParadoxFormat;

namespace {

struct PxMessages
{
    QStringList messages;
};

void collectPxMessage(pxdoc_t*, int level, const char* message, void* data)
{
    // Warnings are dropped; messages of every other level are kept in the order they arrive.
    if (data && message && level != PX_Warning)
        static_cast<PxMessages*>(data)->messages.append(QString::fromLocal8Bit(message));
}

// Accepted sizes per type: fixed byte widths for the numeric, date and time kinds, 1–255 for Alpha
// and Bytes, a blob pointer up to 250 bytes in all for the blob kinds, and decimals 0–32 for BCD.
// Formatted memo and unknown codes are refused.
bool validSize(const ParadoxField& field)
{
    switch (field.pxType) {
    case ParadoxType::Alpha:
    case ParadoxType::Bytes:
        return field.size >= 1 && field.size <= 255;
    case ParadoxType::Short:
        return field.size == 2;
    case ParadoxType::Logical:
        return field.size == 1;
    case ParadoxType::Date:
    case ParadoxType::Long:
    case ParadoxType::Time:
    case ParadoxType::AutoInc:
        return field.size == 4;
    case ParadoxType::Currency:
    case ParadoxType::Number:
    case ParadoxType::Timestamp:
        return field.size == 8;
    case ParadoxType::BCD:
        return field.size == BcdSize && field.decimals >= 0 && field.decimals <= 32;
    case ParadoxType::MemoBLOb:
    case ParadoxType::BLOb:
    case ParadoxType::OLE:
    case ParadoxType::Graphic:
        return field.size >= BlobPointerSize && field.size <= 250;
    default:
        return false;
    }
}

} // namespace

bool ParadoxWriter::write(const QString& dbPath, const QList<ParadoxField>& fields, int primaryKeyFields,
                          const QList<QVector<QVariant>>& rows, int codePage, QString* error)
{
    // Stores the message when the caller gave a place for it and returns false, so each check ends
    // write in one statement.
    const auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    const QString shown = QDir::toNativeSeparators(dbPath);
    if (!ParadoxCodePage::isSupported(codePage))
        return fail(QStringLiteral("A kódlap (%1) nem támogatott: %2").arg(codePage).arg(shown));
    if (fields.isEmpty() || fields.size() > 255)
        return fail(QStringLiteral("A táblának 1–255 mezője lehet: %1").arg(shown));
    if (primaryKeyFields < 0 || primaryKeyFields > fields.size())
        return fail(QStringLiteral("A kulcsmezők száma érvénytelen: %1").arg(shown));

    QList<QByteArray> names;
    QSet<QString> seenNames;
    bool hasBlobs = false;
    for (const ParadoxField& field : fields) {
        const auto name = ParadoxCodePage::encode(field.name, codePage);
        if (!name || name->isEmpty() || name->size() > 25 || name->contains('\0'))
            return fail(
                QStringLiteral("A(z) „%1” mezőnév nem használható (1–25 karakter a tábla kódlapján): %2")
                    .arg(field.name, shown));
        // Duplicates are caught without regard to case, so "Név" and "NÉV" clash.
        if (seenNames.contains(field.name.toLower()))
            return fail(QStringLiteral("A(z) „%1” mezőnév kétszer szerepel: %2").arg(field.name, shown));
        seenNames.insert(field.name.toLower());
        if (!validSize(field))
            return fail(QStringLiteral("A(z) „%1” mező típusa vagy hossza nem írható (%2, %3 bájt): %4")
                            .arg(field.name, ParadoxType::name(field.pxType))
                            .arg(field.size)
                            .arg(shown));
        names.append(*name);
        hasBlobs = hasBlobs || ParadoxType::isBlob(field.pxType);
    }

    // Every record is built before any file is touched, so a bad value leaves nothing behind.
    int recordSize = 0;
    // Each field takes its size in bytes at the running offset, in field order, so the record size
    // is their sum.
    for (const ParadoxField& field : fields)
        recordSize += field.size;
    MbWriter mb;
    QList<QByteArray> records;
    qint64 autoInc = 0;
    // A first pass finds the largest AutoInc value given in any row, and null AutoInc cells are
    // numbered after it. With given values 5 and 3 and two nulls, the nulls get 6 and 7; with none
    // given, numbering starts at 1.
    for (const QVector<QVariant>& row : rows) {
        for (int f = 0; f < fields.size(); ++f) {
            if (fields[f].pxType == ParadoxType::AutoInc && f < row.size() && !row[f].isNull())
                autoInc = qMax(autoInc, row[f].toLongLong());
        }
    }
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QVector<QVariant>& row = rows[r];
        if (row.size() != fields.size())
            return fail(QStringLiteral("A(z) %1. sorban %2 érték van %3 helyett: %4")
                            .arg(r + 1)
                            .arg(row.size())
                            .arg(fields.size())
                            .arg(shown));
        // Each record starts zeroed, so a field that is skipped below stays empty.
        QByteArray record(recordSize, '\0');
        int offset = 0;
        for (int f = 0; f < fields.size(); ++f) {
            const ParadoxField& field = fields[f];
            char* out = record.data() + offset;
            offset += field.size;
            QVariant value = row[f];
            const auto bad = [&](const QString& why) {
                return fail(QStringLiteral("A(z) %1. sor „%2” mezője nem írható (%3): %4")
                                .arg(r + 1)
                                .arg(field.name, why, shown));
            };
            if (field.pxType == ParadoxType::AutoInc && value.isNull())
                value = QVariant::fromValue<qint64>(++autoInc);
            if (ParadoxType::isText(field.pxType) && !value.isNull()) {
                const auto encoded = ParadoxCodePage::encode(value.toString(), codePage);
                if (!encoded)
                    return bad(QStringLiteral("a szöveg nem írható le a(z) %1 kódlappal")
                                   .arg(ParadoxCodePage::displayName(codePage)));
                // An empty encoded text becomes null, so empty text and null are written alike, as
                // an empty field.
                value = encoded->isEmpty() ? QVariant() : QVariant(*encoded);
            }

            if (!ParadoxType::isBlob(field.pxType)) {
                if (field.pxType == ParadoxType::Alpha && value.toByteArray().contains('\0'))
                    return bad(QStringLiteral("a szövegben 0 kódú karakter van"));
                if (!encodeValue(field.pxType, field.size, field.decimals, value, out))
                    return bad(QStringLiteral("az érték nem fér el a(z) %1 típusú mezőben")
                                   .arg(ParadoxType::name(field.pxType)));
                continue;
            }
            if (value.isNull())
                continue;
            QByteArray blob = value.toByteArray();
            if (blob.isEmpty())
                continue;
            // The leader is the part of a blob field before its pointer and holds the first bytes
            // of the value. A value that fits in the leader needs only its length in the pointer;
            // a longer one goes to the .MB through mb.add, which returns the pointer to store.
            const int leader = field.size - BlobPointerSize;
            std::memcpy(out, blob.constData(), size_t(qMin<qsizetype>(leader, blob.size())));
            BlobPointer pointer;
            if (field.pxType == ParadoxType::Graphic) {
                // A graphic value in the .MB goes behind a GraphicPrefixSize-byte prefix: bytes 0
                // and 3 are 1, the value's length is little-endian from byte 4, and the rest are
                // zero. A graphic kept in the record also counts the prefix in its length.
                QByteArray prefix(GraphicPrefixSize, '\0');
                prefix[0] = 1;
                prefix[3] = 1;
                qToLittleEndian<quint32>(quint32(blob.size()), prefix.data() + 4);
                if (blob.size() <= leader) {
                    pointer.length = quint32(blob.size() + GraphicPrefixSize);
                } else {
                    pointer = mb.add(prefix + blob);
                }
            } else if (blob.size() <= leader) {
                pointer.length = quint32(blob.size());
            } else {
                pointer = mb.add(blob);
            }
            putBlobPointer(out, field.size, pointer);
        }
        records.append(record);
    }

    const QFileInfo info(dbPath);
    // The .DB is opened only now, after every record is built; "wb+" creates the file or truncates
    // an existing one.
    FILE* file = std::fopen(QFile::encodeName(dbPath).constData(), "wb+");
    if (!file)
        return fail(QStringLiteral("A fájl nem hozható létre: %1").arg(shown));
    PxMessages messages;
    pxdoc_t* px = PX_new3(collectPxMessage, nullptr, nullptr, nullptr, &messages);
    if (!px) {
        std::fclose(file);
        return fail(QStringLiteral("A Paradox-tábla nem írható: %1").arg(shown));
    }
    // pxlib takes ownership of the field list and frees it with its own allocator.
    auto* pxFields =
        static_cast<pxfield_t*>(px->malloc(px, sizeof(pxfield_t) * size_t(fields.size()), "fields"));
    for (int f = 0; f < fields.size(); ++f) {
        pxFields[f].px_fname = PX_strdup(px, names[f].constData());
        pxFields[f].px_ftype = fields[f].pxType;
        pxFields[f].px_flen = fields[f].size;
        pxFields[f].px_fdc = fields[f].pxType == ParadoxType::BCD ? fields[f].decimals : 0;
    }
    bool ok = PX_create_fp(px, pxFields, int(fields.size()), file,
                           primaryKeyFields > 0 ? pxfFileTypIndexDB : pxfFileTypNonIndexDB) >= 0;
    if (!ok) {
        // If creation failed before pxlib set up a header, the names and the list are freed here;
        // once a header exists they are left to pxlib.
        if (!px->px_head) {
            for (int f = 0; f < fields.size(); ++f)
                px->free(px, pxFields[f].px_fname);
            px->free(px, pxFields);
        }
    } else {
        // The table name inside the header is the file name, as Paradox writes it.
        const auto tableName = ParadoxCodePage::encode(info.fileName(), codePage);
        // A name the code page cannot encode, or one of 79 bytes or more, is not set.
        if (tableName && tableName->size() < 79)
            ok = PX_set_parameter(px, "tablename", tableName->constData()) >= 0;
        ok = ok && PX_set_value(px, "numprimkeys", float(primaryKeyFields)) >= 0;
        for (QByteArray& record : records) {
            if (!ok)
                break;
            ok = PX_put_record(px, record.data()) >= 0;
        }
        // The AutoInc counter and the code page are set only after every record went in.
        if (ok) {
            // The last number given out, from which Paradox goes on counting.
            px->px_head->px_autoinc = int(autoInc);
            ok = PX_set_value(px, "codepage", float(codePage)) >= 0;
        }
    }
    PX_close(px);
    PX_delete(px);
    // A failed fclose counts as a failed write, like a pxlib error; the error text joins pxlib's
    // collected messages, which may be empty.
    const bool closed = std::fclose(file) == 0;
    if (!ok || !closed) {
        QFile::remove(dbPath);
        return fail(QStringLiteral("A Paradox-tábla nem írható (%1): %2")
                        .arg(messages.messages.join(QStringLiteral("; ")), shown));
    }

    // hasBlobs depends only on the field types, so a table with a blob field gets a .MB even when
    // every value fit in its record.
    if (hasBlobs) {
        // The .MB suffix follows the case of the .DB suffix: "ORDERS.DB" gives "ORDERS.MB", while
        // "orders.db" and "orders.Db" give "orders.mb".
        const bool upper = info.suffix() == info.suffix().toUpper();
        const QString mbPath = info.absoluteDir().filePath(
            info.completeBaseName() + (upper ? QStringLiteral(".MB") : QStringLiteral(".mb")));
        // QSaveFile replaces the .MB only on commit, so a failed write leaves no partly written
        // .MB; the .DB written above is removed as well.
        QSaveFile mbFile(mbPath);
        if (!mbFile.open(QIODevice::WriteOnly) || mbFile.write(mb.data()) != mb.data().size() ||
            !mbFile.commit()) {
            QFile::remove(dbPath);
            return fail(
                QStringLiteral("A feljegyzésfájl nem írható: %1").arg(QDir::toNativeSeparators(mbPath)));
        }
    }
    return true;
}

} // namespace Maintenance
