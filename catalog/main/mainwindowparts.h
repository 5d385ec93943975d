#pragma once

// Shared by the main window's source files, which are split by job.

#include <QDir>
#include <QString>

#include <algorithm>

namespace MainWindowParts {

inline constexpr int kDesignWidth = 968;
inline constexpr int kDesignHeight = 762;
inline constexpr int kNoTab = 9; // LastAz slot used before any tab is selected
inline constexpr int kStatusWidths[4] = {77, 225, 120, 100};
// QStatusBar's own layout: room before the first panel and between panels.
inline constexpr int kStatusBarLeft = 2;
inline constexpr int kStatusBarSpacing = 6;

inline bool hasParadoxTables(const QString& folder)
{
    const QStringList found =
        QDir(folder).entryList({QStringLiteral("*.db"), QStringLiteral("*.DB")}, QDir::Files);
    return std::any_of(found.begin(), found.end(), [](const QString& f) {
        return f.compare(QLatin1String("konyv.db"), Qt::CaseInsensitive) == 0;
    });
}

inline const QString kOpenFailed = QStringLiteral("Adatbázis megnyitása sikertelen");

} // namespace MainWindowParts
