#include "tests/support/testhome.h"

#include "common/folders.h"

TemporaryHome::TemporaryHome()
{
    qputenv("HOME", m_dir.path().toUtf8());
    qputenv("XDG_DATA_HOME", QByteArray());
    ResetFolders();
}

QString SharedFixture(const QString& relative)
{
    return QStringLiteral(LEROVANI_SHARED_FIXTURES "/") + relative;
}
