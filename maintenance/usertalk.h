#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace Maintenance {

// How one Paradox table's import ended, handed over as soon as it is known.
struct TableOutcome
{
    QString path;         // the Paradox file
    QString failure;      // why it stayed out; empty when it came in
    QStringList warnings; // what came in changed: the reader's and the database's words
    QString renumbered;   // keys given anew; empty when every row kept its key
    bool imported() const { return failure.isEmpty(); }
};

// The questions a maintenance worker must ask while it works; the workers hold no window and
// return how they ended. The maintenance window fills this with its message boxes (BoxTalk in
// maintenance/updmain.h). A member left empty answers No, or cancels, or stays silent.
struct UserTalk
{
    std::function<bool(const QString& question)> confirm;          // Yes is the default answer
    std::function<bool(const QString& question)> confirmDefaultNo; // No is the default answer
    // The code page a Paradox table's text was written in, when its header names none that can be
    // right; 0 for a cancel.
    std::function<int(const QString& tableFile, int headerCodePage)> codePage;
    // A table whose import failed or changed something: told at once, since the next table may
    // ask its code page and the question whether to keep an incomplete import refers to these.
    std::function<void(const TableOutcome& table)> tableTrouble;

    bool ask(const QString& question) const { return confirm && confirm(question); }
    bool askDefaultNo(const QString& question) const
    {
        return confirmDefaultNo && confirmDefaultNo(question);
    }
    int askCodePage(const QString& tableFile, int headerCodePage) const
    {
        return codePage ? codePage(tableFile, headerCodePage) : 0;
    }
    void tellTableTrouble(const TableOutcome& table) const
    {
        if (tableTrouble)
            tableTrouble(table);
    }
};

} // namespace Maintenance
