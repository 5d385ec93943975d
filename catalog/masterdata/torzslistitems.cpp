// The list commands that keep the items in step with the list: renaming a row that items use,
// merging two rows, and the count of users before a row is deleted.

#include "catalog/masterdata/choosers.h"
#include "catalog/masterdata/lookupmerge.h"
#include "catalog/masterdata/torzslist.h"
#include "catalog/ui/formutil.h"
#include "catalog/ui/waitcursor.h"
#include "common/convert.h"
#include "common/messages.h"
#include "engine/dberror.h"
#include "engine/table.h"

#include <QAction>
#include <QMenu>
#include <QStyle>

// aOsszevonExecute passes the rowLabel of the row being merged, so the chooser's caption names
// that row inside Hungarian quotation marks.
QString MergeChooserTitle(const QString& mergedLabel)
{
    return QStringLiteral("Melyik sorral vonjam össze: „%1”?").arg(mergedLabel);
}

namespace {

// Puts action right after the command after, or at the end.
void insertAfter(QWidget* owner, QAction* after, QAction* action)
{
    // indexOf gives -1 when after is not among owner's actions. A null before makes insertAction
    // append, and the same happens when after is the last action.
    const QList<QAction*> actions = owner->actions();
    const qsizetype at = actions.indexOf(after);
    QAction* before = at >= 0 && at + 1 < actions.size() ? actions[at + 1] : nullptr;
    owner->insertAction(before, action);
}

} // namespace

void TorzsListWindow::setupItemCommands()
{
    // The hook is set for every list, ahead of the usedByItems test, so each save of any list
    // passes through TblBeforePost. The merge command below exists only where items hold the row's
    // key, which in TorzsMembers is every kind but Szerzo.
    Tbl->setBeforePost([this] { TblBeforePost(); });
    if (!m_member.usedByItems())
        return;
    QIcon icon = CommandIcon(QStringLiteral("edit-merge"));
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_ArrowRight);
    aOsszevon = new QAction(icon, QStringLiteral("Összevonás"), this);
    aOsszevon->setObjectName(QStringLiteral("aOsszevon"));
    aOsszevon->setToolTip(QStringLiteral("Összevonás egy másik sorral"));
    aOsszevon->setStatusTip(aOsszevon->toolTip());
    aOsszevon->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    // Starts disabled; updateOsszevon sets it from the table's state each time one of the three
    // signals connected below fires.
    aOsszevon->setEnabled(false);
    addAction(aOsszevon);
    // Not on the tool bar: a seventh button would no longer fit the lists' design widths.
    insertAfter(PopupMenu1, aTorol, aOsszevon);
    connect(aOsszevon, &QAction::triggered, this, &TorzsListWindow::aOsszevonExecute);
    connect(Tbl, &Engine::Table::rowsReset, this, &TorzsListWindow::updateOsszevon);
    connect(Tbl, &Engine::Table::afterScroll, this, &TorzsListWindow::updateOsszevon);
    connect(Tbl, &Engine::Table::stateChanged, this, &TorzsListWindow::updateOsszevon);
}

void TorzsListWindow::updateOsszevon()
{
    // Lists whose items hold no key never create the command, so the pointer stays null.
    if (!aOsszevon)
        return;
    try {
        // Merging needs a row to remove and another to keep, hence at least two rows. It also
        // needs no pending edit, since the merge refreshes the table.
        aOsszevon->setEnabled(Tbl->isActive() && !Tbl->isEditing() && Tbl->recordCount() >= 2);
    } catch (const Engine::DbError&) {
        // The list cannot be read now; the command says so when it is chosen.
        aOsszevon->setEnabled(true);
    }
}

// Reads the current row's value as the table holds it, through valueAt. This differs from
// Tbl->value, which askItemsFollowName and TblBeforePost use for the value being edited; comparing
// the two tells whether the edit changed the field.
QVariant TorzsListWindow::storedValue(const QString& field) const
{
    return Tbl->valueAt(Tbl->currentIndex(), Tbl->fieldIndex(field));
}

// For Szakjel the label is the code with the name in brackets, e.g. key 512 and name Fizika give
// "512 (Fizika)", or the code alone when the name is empty. Other kinds show only the name.
QString TorzsListWindow::rowLabel(const QVariant& key, const QString& name) const
{
    if (!m_member.isSzakjel() || name.isEmpty())
        return m_member.isSzakjel() ? key.toString() : name;
    return QStringLiteral("%1 (%2)").arg(key.toString(), name);
}

QString TorzsListWindow::deleteQuestion() const
{
    const QString question = QStringLiteral("Valóban töröljem a sort?");
    // With 3 users the box reads "3 tétel használja ezt a sort." above the question; with none,
    // only the question.
    const int users = LookupMerge::CountUsers(Tbl->connectionName(), m_member, currentKey());
    if (users == 0)
        return question;
    return QStringLiteral("%1 tétel használja ezt a sort.\n").arg(users) + question;
}

bool TorzsListWindow::askItemsFollowName(QWidget* owner)
{
    QWidget* box = owner ? owner : this;
    // Cleared first, so an earlier answer never survives into this save; only a yes below sets it
    // again.
    m_itemsFollow.reset();
    // There is nothing to ask for lists whose items keep no copy, or outside Edit state, such as a
    // row being inserted, which no item can use yet.
    if (!m_member.hasItemCopy() || Tbl->state() != Engine::Table::State::Edit)
        return true;
    try {
        const QVariant key = storedValue(m_member.keyField);
        // Both sides go through VarToStrDef with an empty default, so a null and an empty value
        // count as equal and raise no question.
        const QString before = VarToStrDef(storedValue(m_member.copiedField), QString());
        const QString after = VarToStrDef(Tbl->value(m_member.copiedField), QString());
        if (after == before)
            return true;
        // A changed value that no item uses is saved without a question.
        const int users = LookupMerge::CountUsers(Tbl->connectionName(), m_member, key);
        if (users == 0)
            return true;
        if (AskConfirm(QStringLiteral("%1 tétel használja ezt a %2. Frissítsem a tételekben is?")
                           .arg(users)
                           .arg(m_member.copyNoun),
                       QStringLiteral("Megerősítés"), box))
            m_itemsFollow = key;
    } catch (const Engine::DbError& e) {
        // False tells the editor the question was not put; m_itemsFollow stays empty, so the save
        // leaves the items alone.
        ShowError(e.message(), box);
        return false;
    }
    return true;
}

// Runs inside the save's transaction: the row and its copies change together or not at all.
void TorzsListWindow::TblBeforePost()
{
    // Acts only on a pending yes, and only when an edited row is being saved.
    if (!m_itemsFollow || Tbl->state() != Engine::Table::State::Edit)
        return;
    const QVariant key = *m_itemsFollow;
    // Reset before the key check, so one answer updates the items at most once.
    m_itemsFollow.reset();
    // An answer given for another row (an editor left with Mégsem) does not count.
    if (storedValue(m_member.keyField) != key)
        return;
    // For example, with a 50-character field and a 60-character new name the items receive the
    // first 50 characters, the same text the row keeps. A size of 0 or less leaves the value
    // whole.
    const int size = Tbl->field(m_member.copiedField).size;
    QString value = VarToStrDef(Tbl->value(m_member.copiedField), QString());
    if (size > 0)
        value.truncate(size); // as the save stores it
    LookupMerge::UpdateItemCopies(Tbl->connectionName(), m_member, key, value);
}

void TorzsListWindow::aOsszevonExecute()
{
    try {
        // Checked again here because updateOsszevon enables the command when the table could not
        // be read.
        if (!Tbl->isActive() || Tbl->isEditing() || Tbl->recordCount() < 2)
            return;
        const QVariant oldKey = currentKey();
        const QString oldLabel = rowLabel(oldKey, currentName());
        // The chooser opens on the row to be merged, in the same partition and under the same
        // caption as this list.
        const auto chosen =
            ChooseRow(m_member.kind, oldKey, m_tip, m_caption, this, MergeChooserTitle(oldLabel));
        // The chooser lets the user change the list on the way.
        Tbl->refresh();
        // The refresh comes before the cancel test, so changes made in the chooser show even when
        // the user picks nothing.
        if (!chosen)
            return;
        // Makes the merged row current again, and stops when that row was deleted inside the
        // chooser.
        if (!Tbl->locate(m_member.keyField, oldKey)) {
            ShowWarning(QStringLiteral("Az összevonandó sor már nincs a listában."), this);
            return;
        }
        const QVariant keptKey = chosen->first;
        // An empty key, or 0 (the key an empty list yields), counts as no choice.
        if (keptKey.toString().isEmpty() || keptKey.toString() == QLatin1String("0"))
            return;
        // Keys are compared as text, so the same key held once as a number and once as a string
        // still matches.
        if (keptKey.toString() == oldKey.toString()) {
            ShowWarning(QStringLiteral("Egy sort önmagával nem lehet összevonni, válasszon egy másik sort."),
                        this);
            return;
        }
        const QString keptLabel = rowLabel(keptKey, chosen->second);
        // Counted before the question so the box can name the number; the count MergeInto returns
        // is compared with it afterwards.
        const int users = LookupMerge::CountUsers(Tbl->connectionName(), m_member, oldKey);
        if (!AskConfirmDefaultNo(QStringLiteral("%1 tétel kerül át ide: „%2”.\n"
                                                "„%3” ezután törlődik a listából.\nÖsszevonjam?")
                                     .arg(users)
                                     .arg(keptLabel, oldLabel),
                                 QStringLiteral("Megerősítés"), this))
            return;
        int moved = 0;
        {
            // The wait cursor lasts only for the merge and the reload, and it is gone before any
            // message box appears.
            WaitCursor wait;
            moved = LookupMerge::MergeInto(Tbl->connectionName(), m_member, oldKey, keptKey);
            Tbl->refresh();
            Tbl->locate(m_member.keyField, keptKey);
        }
        // The counts differ when items changed between the question and the merge, e.g. 4
        // announced and 5 moved; the user is then told the real number.
        if (moved != users)
            ShowInfo(QStringLiteral("A tételek időközben változtak: %1 tétel került át ide: „%2”.")
                         .arg(moved)
                         .arg(keptLabel),
                     this);
    } catch (const Engine::DbError& e) {
        ShowError(e.message(), this);
    }
}
