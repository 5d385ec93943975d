#pragma once

#include <QString>
#include <QVariant>

namespace Core {

// The text a user reads for a stored value, in grids, reports and exports alike: decimal comma,
// dates as yyyy.MM.dd, "Igen"/"Nem"; a format of zeros ("00000") pads a number to its width.
QString DisplayText(const QVariant& value, const QString& format = QString());

} // namespace Core
