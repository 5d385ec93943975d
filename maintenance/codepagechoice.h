#pragma once

#include <QString>

class QWidget;

namespace Maintenance {

// Asks which code page a Paradox table's text was written in, when its header names none
// or one that cannot be right; Windows-1250 is proposed. 0 when the user cancels. The modal
// window is named "CodePageDialog" and carries the table file and the header's code page in
// these properties.
int AskCodePage(const QString& tableFile, int headerCodePage, QWidget* owner);
inline constexpr const char* CodePageTableProperty = "tableFile";
inline constexpr const char* CodePageHeaderProperty = "headerCodePage";

} // namespace Maintenance
