#pragma once

#include <QString>

class QSaveFile;

// The exported files are written beside their target and put in its place only when complete, so a
// failed export leaves an older file as it was. The reasons are Hungarian, for "Hiba: " + reason.

// Opens out for writing; false with the reason when the target cannot be written. A read-only file is
// refused although its folder would let it be replaced.
bool OpenExportFile(QSaveFile& out, QString* reason);
// Puts the written file in place; false with the reason when any write failed.
bool CommitExportFile(QSaveFile& out, QString* reason);
// Creates the folder of path with its parents; false with the reason.
bool MakeFolderOf(const QString& path, QString* reason);
