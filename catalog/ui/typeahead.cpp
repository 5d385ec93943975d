/*
 * Links a search box to the grid it serves. Letters and digits typed in a watched grid start a
 * search in the box, arrow and page keys in the box send focus back to the grid, and each change
 * of the box's text calls find. The object is a child of the box and filters the box's key
 * presses.
 */
#include "catalog/ui/typeahead.h"

#include "catalog/ui/dbgrid.h"

#include <QKeyEvent>
#include <QLineEdit>

TypeAhead::TypeAhead(QLineEdit* box, std::function<QWidget*()> grid, std::function<void(const QString&)> find)
    : QObject(box), m_box(box), m_grid(std::move(grid))
{
    setObjectName(QStringLiteral("TypeAhead"));
    connect(box, &QLineEdit::textChanged, this,
            [find = std::move(find)](const QString& text) { find(text); });
    box->installEventFilter(this);
}

void TypeAhead::watch(DBGrid* grid)
{
    // The grid gets gridKeyPress's answer, which is true once the key has gone to the box.
    grid->setKeyPressHandler([this](QKeyEvent* e) { return gridKeyPress(e); });
}

bool TypeAhead::startsSearch(QChar c)
{
    static const QString hungarian = QStringLiteral("áéíóöőúüű");
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || hungarian.contains(c);
}

bool TypeAhead::gridKeyPress(QKeyEvent* e)
{
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    // Lower-casing first lets Shift+B start a search as "b". Keys pressed with Ctrl or Alt stay
    // with the grid.
    const QString typed = e->text().toLower();
    if (typed.size() != 1 || !startsSearch(typed[0]))
        return false;
    m_box->setFocus(Qt::OtherFocusReason);
    // This replaces any earlier search text, and the textChanged it emits runs find with the one
    // character.
    m_box->setText(typed);
    m_box->setCursorPosition(1);
    return true;
}

bool TypeAhead::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_box || event->type() != QEvent::KeyPress)
        return false;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (QWidget* g = m_grid())
            g->setFocus(Qt::OtherFocusReason);
        // The key is swallowed even when no grid is shown.
        return true;
    default:
        return false;
    }
}
