#include "common/settingsfile.h"

#include "common/folders.h"
#include "common/textutil.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryDir>

namespace {

QString keyPath(const QString& section, const QString& key)
{
    return section + QLatin1Char('/') + key;
}

enum class FileKind { Missing, Utf8, CodePage1250, Foreign };

// Older versions wrote the file in the Windows code page. Such a file is taken only when every line
// looks like a settings line, so a damaged or foreign file is never mistaken for one.
FileKind fileKind(const QString& path, QByteArray* bytes)
{
    QFile f(path);
    if (!f.exists())
        return FileKind::Missing;
    if (!f.open(QIODevice::ReadOnly))
        return FileKind::Foreign;
    *bytes = f.readAll();
    if (bytes->contains('\0'))
        return FileKind::Foreign;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(*bytes);
    Q_UNUSED(text);
    if (!utf8.hasError())
        return FileKind::Utf8;
    const QStringList lines = FromCodePage1250(*bytes).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('[')) || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')) || line.contains(QLatin1Char('=')))
            continue;
        return FileKind::Foreign;
    }
    return FileKind::CodePage1250;
}

// A file in the old code page is read through a UTF-8 copy; the file itself changes only when
// something is written.
QString readablePath()
{
    const QString path = IniFileName();
    QByteArray bytes;
    if (fileKind(path, &bytes) != FileKind::CodePage1250)
        return path;
    static QTemporaryDir dir;
    if (!dir.isValid())
        return path;
    // Named after the contents: the settings reader caches a file by its name.
    const QString copy =
        dir.filePath(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()) +
                     QStringLiteral(".ini"));
    if (!QFileInfo::exists(copy)) {
        QSaveFile out(copy);
        if (!out.open(QIODevice::WriteOnly))
            return path;
        out.write(FromCodePage1250(bytes).toUtf8());
        if (!out.commit())
            return path;
    }
    return copy;
}

// The original bytes are kept once beside it as Lerovani.ini.bak; from then on the file is UTF-8.
bool convertOldFile(const QString& path, const QByteArray& bytes)
{
    const QString bak = path + QStringLiteral(".bak");
    if (!QFileInfo::exists(bak)) {
        QSaveFile old(bak);
        if (!old.open(QIODevice::WriteOnly) || old.write(bytes) != bytes.size() || !old.commit())
            return false;
    }
    QSaveFile out(path);
    const QByteArray utf8 = FromCodePage1250(bytes).toUtf8();
    return out.open(QIODevice::WriteOnly) && out.write(utf8) == utf8.size() && out.commit();
}

QString readText(const QString& section, const QString& key, bool* found)
{
    const QSettings ini(readablePath(), QSettings::IniFormat);
    const QVariant v = ini.value(keyPath(section, key));
    *found = v.isValid();
    // An unquoted value with commas (written by hand) comes back as a list.
    if (v.metaType().id() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

bool readInt(const QString& section, const QString& key, int* value)
{
    bool found = false;
    const QString text = readText(section, key, &found);
    if (!found)
        return false;
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (ok)
        *value = n;
    return ok;
}

QString& lastWriteError()
{
    static QString reason;
    return reason;
}

bool refuse(const QString& reason)
{
    lastWriteError() = reason;
    return false;
}

bool write(const QString& section, const QString& key, const QString& value)
{
    lastWriteError().clear();
    // QSettings would create a missing folder; the settings folder is the installation's choice.
    if (!QFileInfo(QFileInfo(IniFileName()).absolutePath()).isDir())
        return refuse(QStringLiteral("A beállítások mappája nem létezik."));
    // QSettings reads anything and would write back only what it understood: a file that is not
    // settings text is left as it is.
    QByteArray bytes;
    switch (fileKind(IniFileName(), &bytes)) {
    case FileKind::Foreign:
        return refuse(QStringLiteral("A fájl nem olvasható beállítási fájlként, ezért változatlan marad."));
    case FileKind::CodePage1250:
        if (!convertOldFile(IniFileName(), bytes))
            return refuse(QStringLiteral("A régi kódolású fájl nem alakítható át: a fájl vagy a mentése (%1) "
                                         "nem írható.")
                              .arg(QFileInfo(IniFileName()).fileName() + QStringLiteral(".bak")));
        break;
    case FileKind::Missing:
    case FileKind::Utf8:
        break;
    }
    QSettings ini(IniFileName(), QSettings::IniFormat);
    if (ini.status() == QSettings::FormatError)
        return refuse(QStringLiteral("A fájl formátuma hibás."));
    if (ini.status() != QSettings::NoError)
        return refuse(QStringLiteral("A fájl nem olvasható."));
    ini.setValue(keyPath(section, key), value);
    ini.sync();
    if (ini.status() == QSettings::AccessError)
        return refuse(QStringLiteral("A fájl nem írható."));
    if (ini.status() == QSettings::FormatError)
        return refuse(QStringLiteral("A fájl formátuma hibás."));
    return true;
}

} // namespace

int IniReadInt(const QString& section, const QString& key, int def)
{
    int value = def;
    return readInt(section, key, &value) ? value : def;
}

bool IniReadBool(const QString& section, const QString& key, bool def)
{
    int value = 0;
    return readInt(section, key, &value) ? value != 0 : def;
}

QString IniReadString(const QString& section, const QString& key, const QString& def)
{
    bool found = false;
    const QString text = readText(section, key, &found);
    return found ? text : def;
}

bool IniWriteInt(const QString& section, const QString& key, int value)
{
    return write(section, key, QString::number(value));
}

bool IniWriteBool(const QString& section, const QString& key, bool value)
{
    return write(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniWriteString(const QString& section, const QString& key, const QString& value)
{
    return write(section, key, value);
}

QString IniWriteErrorText()
{
    QString text =
        QStringLiteral("A beállítások nem menthetők: %1").arg(QDir::toNativeSeparators(IniFileName()));
    if (!lastWriteError().isEmpty())
        text += QLatin1Char('\n') + lastWriteError();
    return text;
}
