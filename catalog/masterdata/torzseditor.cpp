/*
 * Builds the edit dialog for one master list row, whose line edits are bound through FieldLink to
 * the calling list window's Tbl and so show and change the row that list is on. The list puts Tbl
 * into append or edit state before running the dialog, and cancels the row when the dialog is not
 * accepted. OK commits the field edits, asks the list whether items follow the new name, requires
 * a classification code where there is one, and posts. Any other close discards the field edits in
 * done.
 */
#include "catalog/masterdata/torzseditor.h"

#include "catalog/masterdata/torzslist.h"
#include "catalog/ui/beall.h"
#include "catalog/ui/fieldlink.h"
#include "catalog/ui/formutil.h"
#include "catalog/ui/waitcursor.h"
#include "common/formpos.h"
#include "common/messages.h"
#include "engine/dberror.h"
#include "engine/table.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TorzsEditor::TorzsEditor(TorzsKind kind, TorzsListWindow* list)
    : QDialog(list), m_member(TorzsMemberOf(kind)), m_list(list)
{
    setObjectName(m_member.editorWindowName());
    setWindowTitle(m_member.editorCaption);

    Label1 = new QLabel(m_member.editorLabel, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Plain text, so a caption passed through setLabelAndCaption is never read as rich text.
    Label1->setTextFormat(Qt::PlainText); // the caller's caption
    DBEdit1 = new QLineEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setMinimumWidth(280);
    Label1->setBuddy(DBEdit1);

    auto* fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(DBEdit1, 1, 0);
    // Only the classification code list has two fields, its code on top in bold and the name
    // below; every other list binds DBEdit1 to its name field and leaves DBEdit2 null.
    if (m_member.isSzakjel()) {
        QFont bold(QStringLiteral("Arial"));
        bold.setPointSize(11);
        bold.setBold(true);
        DBEdit1->setFont(bold);
        FieldLink::bind(DBEdit1, list->Tbl, m_member.keyField);
        Label2 = new QLabel(QStringLiteral("Megnevezés"), this);
        Label2->setObjectName(QStringLiteral("Label2"));
        DBEdit2 = new QLineEdit(this);
        DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
        Label2->setBuddy(DBEdit2);
        FieldLink::bind(DBEdit2, list->Tbl, m_member.nameField);
        fields->addWidget(Label2, 2, 0);
        fields->addWidget(DBEdit2, 3, 0);
    } else {
        FieldLink::bind(DBEdit1, list->Tbl, m_member.nameField);
    }

    // Enter moves between the controls; it presses a button only when that has the focus.
    QHBoxLayout* buttons = MakeOkCancelRow(this, btnOK, btnMegsem);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // The dialog takes the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // DBEdit2 exists only in the classification code editor, so the tab chain is built with or
    // without it.
    if (DBEdit2) {
        setTabOrder(DBEdit1, DBEdit2);
        setTabOrder(DBEdit2, btnOK);
    } else {
        setTabOrder(DBEdit1, btnOK);
    }
    setTabOrder(btnOK, btnMegsem);

    connect(btnOK, &QPushButton::clicked, this, &TorzsEditor::btnOKClick);
    connect(btnMegsem, &QPushButton::clicked, this, &QDialog::reject);
    FieldLink::markDiscarding(btnMegsem);
    InstallFocusHighlightAll(this);
    InstallEnterNavigation(this);
}

void TorzsEditor::setLabelAndCaption(const QString& text)
{
    Label1->setText(text);
    setWindowTitle(text);
}

void TorzsEditor::showEvent(QShowEvent* e)
{
    if (!m_shown) {
        m_shown = true;
        // Lists whose member sets editorKeepsFont keep their designed font size.
        if (!m_member.editorKeepsFont)
            ApplyFontSize(this, Beall.FontSize);
        RestoreFormPos(this);
        DBEdit1->setFocus();
    }
    QDialog::showEvent(e);
}

void TorzsEditor::done(int r)
{
    if (m_shown)
        StoreFormPos(this);
    // Rejecting drops the uncommitted field edits; cancelling Tbl itself is left to the list.
    if (r != QDialog::Accepted)
        FieldLink::discardAll(this);
    QDialog::done(r);
}

void TorzsEditor::btnOKClick()
{
    Engine::Table* t = m_list->Tbl;
    // Both steps may end OK early with the dialog open: a field that fails to commit, or a
    // negative answer from askItemsFollowName.
    if (!FieldLink::commitAll(this))
        return;
    if (!m_list->askItemsFollowName(this))
        return;
    try {
        // The code is the row's key: a row without one could never be found or told apart.
        if (m_member.isSzakjel() && t->value(m_member.keyField).toString().trimmed().isEmpty())
            throw Engine::DbError(QStringLiteral("A szakjel megadása kötelező."));
        // The check and the post both throw DbError; the catch leaves the window open on the
        // edited row instead of accepting.
        WaitCursor wait;
        t->post();
    } catch (const Engine::DbError& e) {
        t->resumeRefused(); // the window still shows the change; the user may correct it and try again
        ShowError(QStringLiteral("Hiányos, vagy hibás adatmegadás\n") + e.message(), this);
        DBEdit1->setFocus();
        return;
    }
    accept();
}
