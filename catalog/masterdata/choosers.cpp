/*
 * Runs the master-data pick lists as modal choosers and hands back the chosen row. runChooser
 * creates the list window for a kind and gives partitioned kinds a caption and partition. It then
 * positions the list on the start key, runs it modally and, when accepted, reads the current key
 * and name. The per-kind wrappers turn that pair into an int key with a name out-parameter, or
 * into text. AskMasterLines opens the master-data text window with initial text and returns what
 * was entered.
 */
#include "catalog/masterdata/choosers.h"

#include "catalog/masterdata/torzsadat.h"
#include "catalog/masterdata/torzslist.h"
#include "common/guarded.h"
#include "common/messages.h"
#include "common/modal.h"
#include "engine/dberror.h"
#include "engine/table.h"

#include <memory>

namespace {

using Choice = std::optional<std::pair<QVariant, QString>>;

// Returns an empty optional when setting up the list throws or the dialog is not accepted;
// otherwise it returns the current row's key and display name.
Choice runChooser(TorzsKind kind, const QVariant& start, int tip, const QString& caption, QWidget* parent,
                  const QString& windowTitle = QString())
{
    const TorzsMember& m = TorzsMemberOf(kind);
    // Owned here, so the window is deleted on return from every path.
    std::unique_ptr<TorzsListWindow> w(m.createList(parent));
    Choice result;
    try {
        // Only partitioned kinds use caption and tip; other kinds ignore both.
        if (m.partitioned)
            w->setListCaption(caption);
        w->enableElfogad();
        if (m.partitioned)
            w->setPartition(tip);
        // Positions the list on the row whose key is start.
        w->openAt(start);
        // A title of its own where the same list is already open below it for another purpose.
        if (!windowTitle.isEmpty())
            w->setWindowTitle(windowTitle);
    } catch (const Engine::DbError& e) {
        // A set-up error is shown and ends the chooser before it is displayed.
        ShowError(e.message(), parent);
        return result;
    }
    if (ExecModal(*w) == QDialog::Accepted) {
        // result is set only if the lambda completes inside Guarded.
        Guarded(parent, [&] { result = std::make_pair(w->currentKey(), w->currentName()); });
    }
    // Runs after the dialog whether it was accepted or rejected.
    w->Tbl->close();
    return result;
}

int chooseKey(TorzsKind kind, int start, int tip, const QString& caption, QString& name, QWidget* parent)
{
    const Choice c = runChooser(kind, start, tip, caption, parent);
    // Cancel gives -1 and leaves name unchanged; otherwise name gets the row's name and the key is
    // read as an int.
    if (!c)
        return -1;
    name = c->second;
    return c->first.toInt();
}

} // namespace

QString ChooseSzerzo(int start, int tip, const QString& caption, QWidget* parent)
{
    const Choice c = runChooser(TorzsKind::Szerzo, start, tip, caption, parent);
    // Gives the chosen name, not the key; an empty string when nothing is chosen.
    return c ? c->second : QString();
}

int ChooseKiado(int start, int tip, const QString& caption, QString& name, QWidget* parent)
{
    return chooseKey(TorzsKind::Kiado, start, tip, caption, name, parent);
}

int ChooseTargykor(int start, int tip, const QString& caption, QString& name, QWidget* parent)
{
    return chooseKey(TorzsKind::Targykor, start, tip, caption, name, parent);
}

int ChooseMufaj(int start, int tip, const QString& caption, QString& name, QWidget* parent)
{
    return chooseKey(TorzsKind::Mufaj, start, tip, caption, name, parent);
}

int ChoosePrgtipus(int start, int tip, const QString& caption, QString& name, QWidget* parent)
{
    return chooseKey(TorzsKind::PrgTipus, start, tip, caption, name, parent);
}

int ChooseMinoseg(int start, int tip, const QString& caption, QString& name, QWidget* parent)
{
    return chooseKey(TorzsKind::Minoseg, start, tip, caption, name, parent);
}

int ChooseSorozat(int start, QString& name, QWidget* parent)
{
    // No caption and tip 0, which runChooser uses only for partitioned kinds.
    return chooseKey(TorzsKind::Sorozat, start, 0, QString(), name, parent);
}

int ChoosePolc(int start, QString& name, QWidget* parent)
{
    return chooseKey(TorzsKind::Polc, start, 0, QString(), name, parent);
}

QString ChooseSzakjel(const QString& start, QString& description, QWidget* parent)
{
    const Choice c = runChooser(TorzsKind::Szakjel, start, 0, QString(), parent);
    if (!c)
        return QString();
    description = c->second;
    // Keys here are text: the key comes back as a string and the name goes into description.
    // Cancel gives an empty key and leaves description as it was.
    return c->first.toString();
}

std::optional<std::pair<QVariant, QString>> ChooseRow(TorzsKind kind, const QVariant& start, int tip,
                                                      const QString& caption, QWidget* parent,
                                                      const QString& windowTitle)
{
    return runChooser(kind, start, tip, caption, parent, windowTitle);
}

QString AskMasterLines(QWidget* parent)
{
    return AskMasterLines(QString(), parent);
}

QString AskMasterLines(const QString& initialText, QWidget* parent, const MasterLinesSave& save)
{
    Tfrm_Torzsadat w(parent);
    // The save callback is handed over before the window is shown.
    w.save = save;
    w.Memo1->setPlainText(initialText);
    // Puts the cursor at the end so typing continues the given text.
    w.Memo1->moveCursor(QTextCursor::End);
    // Anything other than acceptance gives an empty string.
    if (ExecModal(w) != QDialog::Accepted)
        return QString();
    return w.Memo1->toPlainText();
}
