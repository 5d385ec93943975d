#pragma once

#include <QStringList>

namespace Maintenance {

// Names in folder that Qt's own listing leaves out because they are not valid in the
// system's file-name encoding (a table named on an old system in its code page), as far as
// the platform can tell; each decoded with replacement characters, so that it can be named
// to the user (it cannot be opened by that name). Empty where every name decodes.
QStringList UndecodableFileNames(const QString& folder);

} // namespace Maintenance
