/*
 * Builds a list of damaged copies of a Paradox .DB file and its optional .MB file, and runs the
 * probe program on one copy in a child process to classify how it ended. mutations() first applies
 * fixed edits: header fields set to extreme values, single header bytes, cuts, block-header words
 * and .MB bytes. It then adds seeded random edits, so the list depends only on its arguments.
 * withBytes signals an offset outside the data with a null array, and add() drops those. runProbe
 * writes the copy as X.DB and X.MB, starts the probe and maps its exit onto an Outcome, which
 * outcomeName turns into a word for reports.
 */
#include "tests/paradox/paradoxmutation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QtEndian>

namespace ParadoxMutation {

namespace {

// Overwrites bytes starting at at without growing the data. For example, a 4-byte value placed 2
// bytes before the end writes only its first two bytes. An offset outside the data returns a null
// array, the signal that add() uses to skip the mutation.
QByteArray withBytes(QByteArray data, qsizetype at, const QByteArray& bytes)
{
    if (at < 0 || at >= data.size())
        return QByteArray();
    data.replace(at, qMin(bytes.size(), data.size() - at), bytes.left(data.size() - at));
    return data;
}

// Two bytes of v, least significant first, the order the header fields are read in.
QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// Four bytes of v, least significant first; callers cut the result with left() for narrower
// fields.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// True only when the file was opened, emptied and given the whole array.
bool store(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

} // namespace

// Mutations come in a fixed order: header fields, header bytes, cuts, block headers, .MB damage,
// then randomCount random ones.
QList<Mutation> mutations(const QByteArray& db, const QByteArray& mb, int randomCount, quint32 seed)
{
    QList<Mutation> out;
    // A null d marks a mutation that withBytes could not apply. A null m is allowed and means that
    // no .MB is written for that copy.
    const auto add = [&](const QString& name, const QByteArray& d, const QByteArray& m) {
        if (!d.isNull())
            out.append({name, d, m});
    };
    // For damage to the .DB only; the .MB goes along unchanged.
    const auto addDb = [&](const QString& name, const QByteArray& d) { add(name, d, mb); };
    // A file shorter than this yields no mutations at all, since the header size and block size
    // below are read from it.
    if (db.size() < 0x58)
        return out;
    const int headerSize = qFromLittleEndian<quint16>(db.constData() + 2);
    // Byte 5 gives the block size in KiB, so a value of 2 means 2048-byte blocks. Both values come
    // from the intact file and fix where the block-header edits and cuts below land.
    const int blockSize = static_cast<unsigned char>(db[5]) * 1024;

    // The header fields every reader relies on, made huge, zero or negative.
    struct Field
    {
        const char* name;
        int offset;
        int bytes;
    };
    const Field fields[] = {{"rekordhossz", 0x00, 2},  {"fejléchossz", 0x02, 2}, {"blokkméret", 0x05, 1},
                            {"rekordszám", 0x06, 4},   {"blokkok", 0x0C, 2},     {"első blokk", 0x0E, 2},
                            {"utolsó blokk", 0x10, 2}, {"mezőszám", 0x21, 2},    {"kulcsmezők", 0x23, 2},
                            {"titkosítás", 0x25, 4},   {"verzió", 0x39, 1},      {"autoinc", 0x49, 4},
                            {"titkosítás 2", 0x5C, 4}, {"kódlap", 0x6A, 2}};
    // Each of the 14 fields gets the same five values. When 0xFF00FF00 lands on the four-byte
    // field at 0x25, it is also the mark of an encrypted table that the header comment lists.
    for (const Field& f : fields) {
        for (const quint32 v : {0u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0xFF00FF00u}) {
            // Narrow fields keep only the low-order bytes: 0xFF00FF00 writes 00 FF into a 2-byte
            // field and 00 into a 1-byte one.
            QByteArray bytes = le32(v).left(f.bytes);
            addDb(QStringLiteral("%1 = %2").arg(QString::fromUtf8(f.name)).arg(v, 8, 16, QLatin1Char('0')),
                  withBytes(db, f.offset, bytes));
        }
    }
    // Field descriptions: types and sizes.
    for (int at = 0x58; at < qMin(headerSize, 0x78 + 16); ++at)
        for (const char v : {'\0', char(0xFF)})
            addDb(QStringLiteral("fejléc %1 = %2").arg(at, 0, 16).arg(quint8(v), 2, 16, QLatin1Char('0')),
                  withBytes(db, at, QByteArray(1, v)));
    // Cuts: inside the header, at its end, inside the first block.
    for (const qsizetype cut : {qsizetype(0), qsizetype(1), qsizetype(6), qsizetype(0x25), qsizetype(0x58),
                                qsizetype(headerSize - 1), qsizetype(headerSize), qsizetype(headerSize + 6),
                                qsizetype(headerSize + blockSize / 2), db.size() - 1})
        if (cut >= 0 && cut < db.size())
            addDb(QStringLiteral("csonka: %1 bájt").arg(cut), db.left(cut));
    // Block headers: next block, previous block, size of the data in it.
    for (int block = 0; block < 3 && blockSize > 0; ++block) {
        // Block n+1 starts right after the header. With a 2048-byte header and 2048-byte blocks,
        // the first three start at 2048, 4096 and 6144. The loops just above set each header byte
        // from 0x58 on to 00 and to FF, and cut the file at fixed points inside the header and the
        // first block.
        const qsizetype at = headerSize + qsizetype(block) * blockSize;
        // Each block header is three 16-bit words, at +0, +2 and +4. The first block whose header
        // does not fit in the file ends the loop.
        if (at + 6 > db.size())
            break;
        // Five values for each of the three words give up to 15 mutations per block, 45 at most.
        for (const int part : {0, 2, 4})
            for (const quint16 v :
                 {quint16(0), quint16(0xFFFF), quint16(0x7FFF), quint16(0x8000), quint16(1)})
                addDb(QStringLiteral("%1. blokk +%2 = %3").arg(block + 1).arg(part).arg(v),
                      withBytes(db, at + part, le16(v)));
    }
    // The blob file: its header and a cut.
    if (!mb.isEmpty()) {
        // Offsets 0 to 3 hit the .MB's first block, and the others hit the second block at 4096,
        // at its start and 12 bytes in. withBytes cuts the four FF bytes short at the end of the
        // file.
        for (const qsizetype at : {qsizetype(0), qsizetype(1), qsizetype(3), qsizetype(4096), qsizetype(4097),
                                   qsizetype(4099), qsizetype(4096 + 12)})
            if (at < mb.size())
                add(QStringLiteral("MB %1 = ff").arg(at), db, withBytes(mb, at, QByteArray(4, char(0xFF))));
        // Half of the .MB file beside an intact .DB.
        add(QStringLiteral("MB csonka"), db, mb.left(mb.size() / 2));
        // A null .MB makes runProbe write no X.MB, so the reader finds none beside X.DB.
        add(QStringLiteral("MB hiányzik"), db, QByteArray());
    }

    // Seeded, so the same seed yields the same random mutations on every run.
    QRandomGenerator random(seed);
    for (int i = 0; i < randomCount; ++i) {
        QByteArray d = db;
        QByteArray m = mb;
        // The .MB is chosen one time in three, and only when there is one.
        const bool inMb = !m.isEmpty() && random.bounded(3) == 0;
        QByteArray& target = inMb ? m : d;
        // Between one and six bytes of the chosen file are changed.
        const int changes = 1 + random.bounded(6);
        QStringList what;
        for (int c = 0; c < changes; ++c) {
            // Mostly the header, where a wrong byte does the most harm.
            const qsizetype limit =
                !inMb && random.bounded(2) ? qMin<qsizetype>(headerSize, target.size()) : target.size();
            // qMax keeps bounded() from being given 0.
            const int at = random.bounded(int(qMax<qsizetype>(limit, 1)));
            // The fifth value is drawn whether or not it is picked. Every change therefore uses
            // the same number of draws, and the sequence stays fixed for a given seed.
            const char values[] = {'\0', char(0xFF), char(0x80), char(0x7F), char(random.bounded(256))};
            target[at] = values[random.bounded(5)];
            // Changed offsets go into the mutation's name in hexadecimal.
            what.append(QString::number(at, 16));
        }
        add(QStringLiteral("véletlen %1 (%2: %3)")
                .arg(i)
                .arg(inMb ? QStringLiteral("MB") : QStringLiteral("DB"), what.join(QLatin1Char(','))),
            d, m);
    }
    return out;
}

// The probe gets the damaged copy and a work folder for its database. The work folder is removed
// before each run, so every import starts without one.
ProbeResult runProbe(const QString& probe, const QString& folder, const Mutation& m, int timeoutMs)
{
    ProbeResult result;
    const QDir dir(folder);
    const QString db = dir.filePath(QStringLiteral("X.DB"));
    const QString mb = dir.filePath(QStringLiteral("X.MB"));
    // An X.MB left by an earlier mutation is removed first, so a mutation without an .MB really
    // has none.
    QFile::remove(mb);
    // A failed write leaves the outcome NotRun with a message, and so does a child that cannot
    // start.
    if (!store(db, m.db) || (!m.mb.isNull() && !store(mb, m.mb))) {
        result.output = QStringLiteral("cannot write the damaged copy");
        return result;
    }
    QDir(dir.filePath(QStringLiteral("work"))).removeRecursively();
    QProcess child;
    // Merged channels put stdout and stderr into one stream, so refusal messages and sanitizer
    // reports both end up in output.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(probe, {db, dir.filePath(QStringLiteral("work"))});
    if (!child.waitForStarted()) {
        result.output = child.errorString();
        return result;
    }
    // A child still running after timeoutMs is killed and waited for, so no process outlives the
    // call; what it printed so far is kept.
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished();
        result.outcome = Outcome::TimedOut;
        result.output = QString::fromUtf8(child.readAll());
        return result;
    }
    result.output = QString::fromUtf8(child.readAll());
    // paradox_probe exits 0 after importing and 2 after a refusal whose message it printed. Any
    // other code, including 3 for a refusal without a message, counts as Crashed, and so does an
    // abnormal end.
    if (child.exitStatus() != QProcess::NormalExit)
        result.outcome = Outcome::Crashed;
    else if (child.exitCode() == 0)
        result.outcome = Outcome::Read;
    else if (child.exitCode() == 2)
        result.outcome = Outcome::Refused;
    else
        result.outcome = Outcome::Crashed; // a sanitizer report ends with its own exit code
    return result;
}

// NotRun, and any value outside the enum, fall through to the final return.
QString outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Read:
        return QStringLiteral("read");
    case Outcome::Refused:
        return QStringLiteral("refused");
    case Outcome::Crashed:
        return QStringLiteral("crashed");
    case Outcome::TimedOut:
        return QStringLiteral("timed out");
    case Outcome::NotRun:
        break;
    }
    return QStringLiteral("not run");
}

} // namespace ParadoxMutation
