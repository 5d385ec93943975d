#pragma once

#include <QString>
#include <QStringList>

// Set-up that both programs do right after the application object exists: the program's name,
// Qt's own texts (Igen, Nem, Mégse) in Hungarian, the fonts the layouts name, the icon theme.
// No display name is set, because the platform would append it to every window title: a window's
// title is exactly its caption.
void InitApplication(const QString& programName);

// Makes Tahoma, Arial, Times New Roman and Courier New resolve to the installed metric-compatible
// fonts, wherever the system's font configuration looks or not: the font files found in the known
// folders (and in a "fonts" folder beside the program) are registered, and the Windows names are
// mapped to the free families. Returns the files registered. Safe to call more than once.
QStringList RegisterLayoutFonts();
