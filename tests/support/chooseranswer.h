#pragma once

#include "catalog/masterdata/torzslist.h"
#include "catalog/masterdata/torzsmembers.h"
#include "engine/table.h"
#include "tests/support/modalanswers.h"

#include <QAction>
#include <QDialog>
#include <QString>
#include <QTest>
#include <QVariant>

#include <functional>
#include <optional>

// How a chooser list stood when it came up: its master table, the key of its current row (the code
// for classification codes) and whether that is the list's first row (as without a start row), and
// for the lists with groups the group and the caption (-1 and empty for the others).
struct ChooserOpening
{
    QString table;
    QVariant current;
    bool atFirstRow = false;
    int tip = -1;
    QString caption;
};

// What the user does in a chooser list: the row to choose, or nullopt to leave with Bezár. A number
// is the row's key, a text the row's search field (the name; the code for classification codes);
// a null value chooses the row the list stands on.
using ChooserPick =
    std::function<std::optional<QVariant>(const ChooserOpening& opening, TorzsListWindow& list)>;

// Answers every master list run as a chooser while answers lives: the row pick names is made
// current in the real list and its Elfogad pressed, or its Bezár. A row the list does not hold
// fails the test and leaves with Bezár.
inline void AnswerChoosers(ModalAnswers& answers, ChooserPick pick)
{
    answers.onClass<TorzsListWindow>([pick = std::move(pick)](QDialog& dlg) {
        auto& list = static_cast<TorzsListWindow&>(dlg);
        const TorzsMember& m = list.member();
        ChooserOpening opening{m.table, list.currentKey(), false, m.partitioned ? list.partition() : -1,
                               m.partitioned ? list.listCaption() : QString()};
        list.Tbl->first();
        opening.atFirstRow = list.currentKey() == opening.current;
        if (!opening.atFirstRow)
            list.Tbl->locate(m.keyField, opening.current);
        const std::optional<QVariant> row = pick(opening, list);
        const QString command = row ? QStringLiteral("aElfogad") : QStringLiteral("aBezar");
        const bool byKey = row && row->typeId() == QMetaType::Int;
        if (row && !row->isNull() && !list.Tbl->locate(byKey ? m.keyField : m.searchField(), *row)) {
            QTest::qFail(qPrintable(QStringLiteral("%1 has no row %2").arg(m.table, row->toString())),
                         __FILE__, __LINE__);
            return int(QDialog::Rejected);
        }
        auto* action = list.findChild<QAction*>(command);
        if (!action) {
            QTest::qFail(qPrintable(QStringLiteral("%1 has no %2").arg(dlg.objectName(), command)), __FILE__,
                         __LINE__);
            return int(QDialog::Rejected);
        }
        dlg.setResult(QDialog::Rejected);
        action->trigger();
        return dlg.result();
    });
}
