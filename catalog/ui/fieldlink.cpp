/*
 * Keeps one widget and one field of a table's current row in step. The constructor watches the
 * widget's focus events and the table's value and state signals, and each bind overload prepares
 * one widget type. refresh copies the field into the widget, and commit copies the widget back
 * through the table's setValue. The flags m_updating, m_committing and m_limiting stop the changes
 * made by refresh, commit and limitMemo from feeding back into one another. commitAll and
 * discardAll reach every link through the QObject children of a widget tree, because each link is
 * parented to its widget.
 */
#include "catalog/ui/fieldlink.h"

#include "catalog/core/displaytext.h"
#include "catalog/ui/tablemodel.h"
#include "common/messages.h"
#include "common/textutil.h"
#include "engine/dberror.h"
#include "engine/table.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

FieldLink::FieldLink(QWidget* w, Engine::Table* t, const QString& field, Options o)
    : QObject(w), m_widget(w), m_table(t), m_field(field), m_options(o)
{
    // The widget's focus events reach eventFilter, which commits when the user leaves the widget.
    w->installEventFilter(this);
    // Any change of the row's values or of the table's state redraws the widget, and the refresh
    // below shows the current value at once.
    connect(t, &Engine::Table::currentValuesChanged, this, &FieldLink::refresh);
    connect(t, &Engine::Table::stateChanged, this, &FieldLink::refresh);
    refresh();
}

FieldLink* FieldLink::bind(QLineEdit* w, Engine::Table* t, const QString& field, Options o)
{
    auto* link = new FieldLink(w, t, field, o);
    w->setReadOnly(o.readOnly);
    // The length limit is taken only when the table is open and has the field, and only for a
    // sized String field; otherwise the line edit keeps its own default limit.
    if (t->isActive() && t->hasField(field)) {
        const Engine::FieldInfo f = t->field(field);
        if (f.type == Engine::FieldType::String && f.size > 0)
            w->setMaxLength(f.size);
    }
    // textEdited fires only for the user's edits, not for setText, so the setText below does not
    // loop. The cursor position is restored because setText moves the cursor to the end.
    if (o.upperCase)
        QObject::connect(w, &QLineEdit::textEdited, w, [w](const QString& text) {
            const QString up = text.toUpper();
            if (up != text) {
                const int pos = w->cursorPosition();
                w->setText(up);
                w->setCursorPosition(pos);
            }
        });
    return link;
}

FieldLink* FieldLink::bind(QComboBox* w, Engine::Table* t, const QString& field, Options o)
{
    // The combo is made editable so that it has a line edit to type into, and NoInsert keeps typed
    // text from being added to its list.
    w->setEditable(true);
    w->setInsertPolicy(QComboBox::NoInsert);
    auto* link = new FieldLink(w, t, field, o);
    if (w->lineEdit()) {
        // The focus is in the combo's line edit, so its focus events must reach this link as well
        // as the combo's.
        w->lineEdit()->installEventFilter(link);
        if (t->isActive() && t->hasField(field)) {
            const Engine::FieldInfo f = t->field(field);
            if (f.type == Engine::FieldType::String && f.size > 0)
                w->lineEdit()->setMaxLength(f.size);
        }
    }
    // Picking an item from the list writes it at once instead of waiting for the focus to leave.
    QObject::connect(w, &QComboBox::activated, link, [link] { link->commit(); });
    return link;
}

FieldLink* FieldLink::bind(QPlainTextEdit* w, Engine::Table* t, const QString& field, Options o)
{
    w->setReadOnly(o.readOnly);
    auto* link = new FieldLink(w, t, field, o);
    if (t->isActive() && t->hasField(field)) {
        const Engine::FieldInfo f = t->field(field);
        if (f.type == Engine::FieldType::String && f.size > 0)
            link->m_maxLength = f.size;
    }
    // The starting text is the baseline that limitMemo compares against to find what was just
    // inserted.
    link->m_acceptedText = w->toPlainText();
    QObject::connect(w->document(), &QTextDocument::contentsChanged, link, &FieldLink::limitMemo);
    return link;
}

int FieldLink::remaining() const
{
    auto* p = qobject_cast<QPlainTextEdit*>(m_widget);
    // -1 means no limit applies: the widget is not a multi-line editor, or no field size is known.
    if (!p || m_maxLength <= 0)
        return -1;
    // For example, with a limit of 10 and the text "ab" line break "cd", the count is 6 and 4
    // remain.
    return std::max(0, m_maxLength - CrLfLength(p->toPlainText()));
}

// What does not fit is taken off the end of what was just typed or pasted, as a line edit does.
void FieldLink::limitMemo()
{
    auto* p = qobject_cast<QPlainTextEdit*>(m_widget);
    // m_limiting stops the removal below from re-entering this method through contentsChanged.
    if (!p || m_limiting)
        return;
    if (m_maxLength > 0) {
        const QString text = p->toPlainText();
        int excess = CrLfLength(text) - m_maxLength;
        if (excess > 0) {
            // The new part lies between what is unchanged at both ends.
            const QString& before = m_acceptedText;
            // head becomes the length of the prefix shared by the accepted text and the new text.
            qsizetype head = 0;
            while (head < before.size() && head < text.size() && before[head] == text[head])
                ++head;
            // tail is the shared suffix, bounded so that it never overlaps the shared prefix. For
            // example, with "abcd" before and "abXYcd" now, head is 2, tail is 2 and the new part
            // is "XY".
            qsizetype tail = 0;
            while (tail < before.size() - head && tail < text.size() - head &&
                   before[before.size() - 1 - tail] == text[text.size() - 1 - tail])
                ++tail;
            const qsizetype end = text.size() - tail;
            qsizetype start = end;
            // Characters are dropped backwards from the end of the new part until the excess is
            // covered. start never passes head, so unchanged text survives. In the example above,
            // with a limit of 5, the excess is 1, "Y" is removed and "abXcd" is left.
            while (excess > 0 && start > head) {
                --start;
                excess -= text[start] == QLatin1Char('\n') ? 2 : 1;
            }
            if (start < end) {
                m_limiting = true;
                QTextCursor c(p->document());
                c.setPosition(int(start));
                c.setPosition(int(end), QTextCursor::KeepAnchor);
                c.removeSelectedText();
                m_limiting = false;
                // No beep when the excess arrived through refresh writing the field's own value.
                if (!m_updating)
                    QApplication::beep();
            }
        }
        // The baseline is renewed after every change, even when nothing had to be cut.
        m_acceptedText = p->toPlainText();
    }
    // Emitted on every content change; -1 when no limit applies.
    emit remainingChanged(remaining());
}

FieldLink* FieldLink::bind(QCheckBox* w, Engine::Table* t, const QString& field, Options o)
{
    auto* link = new FieldLink(w, t, field, o);
    // A read-only box is drawn like any other, so that its value reads well, but takes no input.
    if (o.readOnly) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->setFocusPolicy(Qt::NoFocus);
    }
    // clicked comes only from the user, not from setChecked in refresh, so showing a value never
    // writes it back.
    QObject::connect(w, &QCheckBox::clicked, link, [link] { link->commit(); });
    return link;
}

FieldLink* FieldLink::bind(QLabel* w, Engine::Table* t, const QString& field, Options o)
{
    // Forcing readOnly matters little here, since commit also returns early for any label.
    o.readOnly = true;
    // What a user typed is shown as it was typed, never taken for markup.
    w->setTextFormat(Qt::PlainText);
    return new FieldLink(w, t, field, o);
}

QString FieldLink::widgetText() const
{
    if (auto* e = qobject_cast<QLineEdit*>(m_widget))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(m_widget))
        return c->currentText();
    if (auto* p = qobject_cast<QPlainTextEdit*>(m_widget))
        return ToCrLf(p->toPlainText());
    if (auto* l = qobject_cast<QLabel*>(m_widget))
        return l->text();
    return QString();
}

void FieldLink::setWidgetText(const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(m_widget)) {
        // The text is replaced only when it differs, so an unchanged refresh keeps the cursor and
        // selection. After a real change the cursor goes to the start, so the beginning of a long
        // value is shown.
        if (e->text() != text) {
            e->setText(text);
            e->setCursorPosition(0);
        }
    } else if (auto* c = qobject_cast<QComboBox*>(m_widget)) {
        if (c->currentText() != text)
            c->setEditText(text);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(m_widget)) {
        const QString shown = FromCrLf(text);
        if (p->toPlainText() != shown)
            p->setPlainText(shown);
    } else if (auto* l = qobject_cast<QLabel*>(m_widget)) {
        l->setText(text);
    }
}

// Only text widgets can hold unsaved typing; check boxes and labels report false.
static bool userModified(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->isModified();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->lineEdit() && c->lineEdit()->isModified();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        return p->document()->isModified();
    return false;
}

static void clearModified(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setModified(false);
    else if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit())
        c->lineEdit()->setModified(false);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->document()->setModified(false);
}

void FieldLink::refresh()
{
    // Skipped when the widget is gone, when a commit is under way (it refreshes at its own end),
    // when the table is closed, or when the field is unknown.
    if (!m_widget || m_committing || !m_table->isActive() || !m_table->hasField(m_field))
        return;
    // Text typed into this widget and not yet written to the row is not overwritten when
    // another field of the row changes.
    if (m_table->isEditing() && userModified(m_widget))
        return;
    // m_updating tells limitMemo not to beep and eventFilter not to commit while the value is
    // being shown.
    m_updating = true;
    const QVariant v = m_table->value(m_field);
    if (auto* box = qobject_cast<QCheckBox*>(m_widget)) {
        box->setChecked(v.toBool());
    } else {
        QString text = Core::DisplayText(v, m_options.format);
        // A date with a format is formatted with it directly, and that text replaces
        // DisplayText's.
        if (!m_options.format.isEmpty() && v.typeId() == QMetaType::QDate)
            text = v.toDate().toString(m_options.format);
        if (m_options.upperCase)
            text = text.toUpper();
        setWidgetText(text);
    }
    // Once the value is shown the widget counts as unmodified, so the next refresh may overwrite
    // it again.
    clearModified(m_widget);
    m_updating = false;
}

bool FieldLink::commit()
{
    // Having nothing to write counts as success, so commitAll moves past read-only links, labels
    // and tables that are not being edited.
    if (!m_widget || m_options.readOnly || qobject_cast<QLabel*>(m_widget) || !m_table->isEditing())
        return true;
    QVariant value;
    if (auto* box = qobject_cast<QCheckBox*>(m_widget)) {
        value = box->isChecked();
    } else {
        const QString text = widgetText();
        const QVariant current = m_table->value(m_field);
        // Unchanged display text writes nothing, so the focus merely passing through does not
        // rewrite a value.
        if (Core::DisplayText(current, m_options.format) == text) {
            clearModified(m_widget);
            return true;
        }
        value = text;
        // Empty text becomes a null value for any field but String and Memo, so a cleared number
        // or date is stored as empty rather than as "".
        if (text.isEmpty() && m_table->field(m_field).type != Engine::FieldType::String &&
            m_table->field(m_field).type != Engine::FieldType::Memo)
            value = QVariant();
    }
    // m_committing keeps the refresh fired by setValue's signals from overwriting the widget in
    // the middle of the write.
    m_committing = true;
    try {
        m_table->setValue(m_field, value);
    } catch (const Engine::DbError& e) {
        m_committing = false;
        ShowError(e.message(), m_widget->window());
        QWidget* w = m_widget;
        // The focus is given back on a later pass of the event loop, after the current focus
        // change has finished. Using the widget as context drops the call if the widget is
        // destroyed first.
        QTimer::singleShot(0, w, [w] { w->setFocus(); });
        return false;
    }
    m_committing = false;
    clearModified(m_widget);
    // The widget then shows the value as the table now holds and formats it.
    refresh();
    return true;
}

bool FieldLink::commitAll(QWidget* root)
{
    for (FieldLink* link : root->findChildren<FieldLink*>()) {
        // The first refusal stops the loop, so links after it are not committed.
        if (!link->commit()) {
            if (link->widget())
                link->widget()->setFocus();
            return false;
        }
    }
    return true;
}

namespace {
const char* const kDiscardsProperty = "lerovaniDiscardsEdits";
}

void FieldLink::markDiscarding(QWidget* button)
{
    button->setProperty(kDiscardsProperty, true);
}

void FieldLink::discardAll(QWidget* root)
{
    // Each link keeps this state until its widget next receives the focus.
    for (FieldLink* link : root->findChildren<FieldLink*>())
        link->m_discarding = true;
}

bool FieldLink::eventFilter(QObject* watched, QEvent* event)
{
    // Entering the widget again ends its discarding state.
    if (event->type() == QEvent::FocusIn)
        m_discarding = false;
    if (event->type() == QEvent::FocusOut && !m_updating && !m_discarding && m_widget) {
        auto* combo = qobject_cast<QComboBox*>(m_widget);
        // The combo's own line edit loses the focus to its pop-up list; that is no leaving.
        const bool toOwnList = combo && combo->view() && combo->view()->isVisible();
        // The widget that now has the focus is taken as the one the user moved to.
        const QWidget* next = QApplication::focusWidget();
        const bool toDiscard = next && next->property(kDiscardsProperty).toBool();
        if (!toOwnList && !toDiscard)
            commit();
    }
    // The event is never swallowed; the widget still handles its focus change.
    return QObject::eventFilter(watched, event);
}
