#pragma once

#include <QString>

#include <functional>

namespace Maintenance {

// How a maintenance worker tells the user what happens and asks what it must while it works; the
// workers hold no window. The maintenance window fills this with its message boxes (BoxTalk in
// maintenance/updmain.h). A member left empty stays silent, or answers No, or cancels.
struct UserTalk
{
    std::function<void(const QString& text)> error;
    std::function<void(const QString& text)> warning;
    std::function<void(const QString& text)> info;
    std::function<bool(const QString& question)> confirm;          // Yes is the default answer
    std::function<bool(const QString& question)> confirmDefaultNo; // No is the default answer
    // The code page a Paradox table's text was written in, when its header names none that can be
    // right; 0 for a cancel.
    std::function<int(const QString& tableFile, int headerCodePage)> codePage;

    void tellError(const QString& text) const
    {
        if (error) error(text);
    }
    void tellWarning(const QString& text) const
    {
        if (warning) warning(text);
    }
    void tellInfo(const QString& text) const
    {
        if (info) info(text);
    }
    bool ask(const QString& question) const { return confirm && confirm(question); }
    bool askDefaultNo(const QString& question) const
    {
        return confirmDefaultNo && confirmDefaultNo(question);
    }
    int askCodePage(const QString& tableFile, int headerCodePage) const
    {
        return codePage ? codePage(tableFile, headerCodePage) : 0;
    }
};

} // namespace Maintenance
