/*
 * Writes the chosen fields of an ExportSource as an .xlsx worksheet through libxlsxwriter, which
 * needs a path of its own. The workbook is therefore built in a temporary folder and then copied
 * into the caller's device. A title row of field labels comes first, then one row per record, each
 * cell written by the variant's type: numbers, booleans, dates and date-times natively, anything
 * else as text cut to the cell limit. Constant-memory mode flushes each row once the next one
 * starts, so cells are written strictly row by row from the top.
 */
#include "catalog/export/xlsxexport.h"

#include "common/convert.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace {

// The largest number of characters a worksheet cell holds. Longer texts are cut to this length and
// counted in cutTexts.
constexpr int kMaxCellText = 32767;

lxw_datetime toLxw(const QDate& d, const QTime& t = QTime(0, 0))
{
    // A date passed without a time gets midnight, so it lands on the whole day. Seconds are passed
    // as a double because that is the field's type.
    return lxw_datetime{d.year(), d.month(), d.day(), t.hour(), t.minute(), double(t.second())};
}

} // namespace

XlsxResult WriteXlsx(const ExportSource& source, const QList<bool>& chosen, QIODevice* out,
                     const std::function<void(int)>& progress)
{
    XlsxResult result;
    const int count = source.recordCount();
    if (count == 0) {
        result.error =
            QStringLiteral("Nincs egyetlen sor sem, amit a munkalapra lehetne írni; a fájl nem készült el.");
        return result;
    }
    const QList<ExportField> fields = source.fields();
    QList<int> columns;
    // Fields are kept only where chosen says true. Chosen flags beyond the field count are
    // ignored, and fields beyond chosen's length are left out: with five fields and chosen {true,
    // false, true}, columns is {0, 2}.
    for (int i = 0; i < fields.size(); ++i)
        if (i < chosen.size() && chosen[i])
            columns.append(i);

    // The writer wants a file of its own; it is made aside and then copied to out.
    QTemporaryDir work;
    if (!work.isValid()) {
        result.error = QStringLiteral("Nem hozható létre ideiglenes mappa a munkalaphoz.");
        return result;
    }
    // encodeName gives the path in the local 8-bit encoding the C library opens files with.
    const QByteArray path = QFile::encodeName(work.filePath(QStringLiteral("munkalap.xlsx")));
    const QByteArray tmp = QFile::encodeName(work.path());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // The library keeps the pointer rather than a copy, so tmp has to live until workbook_close;
    // it lives until the end of the function.
    options.tmpdir = const_cast<char*>(tmp.constData());
    // Zip64 lets the package grow past the 4 GB limit of plain zip.
    options.use_zip64 = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(path.constData(), &options);
    if (!book) {
        result.error = QStringLiteral("A munkalap nem hozható létre.");
        return result;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* title = workbook_add_format(book);
    format_set_font_name(title, "Arial");
    format_set_font_size(title, 10);
    format_set_bold(title);
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy.mm.dd");
    lxw_format* dateTime = workbook_add_format(book);
    format_set_num_format(dateTime, "yyyy.mm.dd hh:mm:ss");

    for (int c = 0; c < columns.size(); ++c) {
        worksheet_write_string(sheet, 0, lxw_col_t(c), fields[columns[c]].label.toUtf8().constData(), title);
        // Every exported column gets the same width of 16 character units.
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), 16, nullptr);
    }
    for (int row = 0; row < count; ++row) {
        // Row 0 holds the titles, so record 0 goes to sheet row 1.
        const lxw_row_t r = lxw_row_t(row + 1);
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant v = source.value(row, columns[c]);
            const Engine::FieldType type = fields[columns[c]].type;
            // Null values and blobs leave the cell empty; the rest of the row is still written.
            if (VarIsNull(v) || type == Engine::FieldType::Blob)
                continue;
            const lxw_col_t col = lxw_col_t(c);
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Double:
            case QMetaType::Float:
                // Every integer and floating type is written as a double, so integers above 2^53
                // lose their lowest digits.
                worksheet_write_number(sheet, r, col, v.toDouble(), nullptr);
                continue;
            case QMetaType::Bool:
                worksheet_write_boolean(sheet, r, col, v.toBool(), nullptr);
                continue;
            case QMetaType::QDate: {
                lxw_datetime d = toLxw(v.toDate());
                worksheet_write_datetime(sheet, r, col, &d, date);
                continue;
            }
            case QMetaType::QDateTime: {
                lxw_datetime d = toLxw(v.toDateTime().date(), v.toDateTime().time());
                worksheet_write_datetime(sheet, r, col, &d, dateTime);
                continue;
            }
            default:
                break;
            }
            // Strings and every type not handled above are written as their text.
            QString text = v.toString();
            // The limit is counted in QString units (UTF-16), so a character outside the Basic
            // Multilingual Plane uses two of them.
            if (text.size() > kMaxCellText) {
                text.truncate(kMaxCellText);
                ++result.cutTexts;
            }
            worksheet_write_string(sheet, r, col, text.toUtf8().constData(), nullptr);
        }
        ++result.records;
        if (progress)
            progress(row);
    }
    // workbook_close writes the package to disk and frees the workbook; the book pointer must not
    // be used after it, even on failure.
    if (workbook_close(book) != LXW_NO_ERROR) {
        result.error = QStringLiteral("A munkalap írása nem sikerült.");
        return result;
    }
    QFile made(QFile::decodeName(path));
    if (!made.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("Az elkészült munkalap nem olvasható.");
        return result;
    }
    while (!made.atEnd()) {
        // The finished file is copied in 1 MiB chunks. A short write stops the copy with an error,
        // and out is neither closed nor rolled back here.
        const QByteArray chunk = made.read(1 << 20);
        if (out->write(chunk) != chunk.size()) {
            result.error = QStringLiteral("A munkalap fájlba írása nem sikerült.");
            return result;
        }
    }
    // ok is set only after the whole file has been copied.
    result.ok = true;
    return result;
}
