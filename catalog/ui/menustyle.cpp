/*
 * Paints menu items and menu bar items in its own flat look on top of the Fusion style, and makes
 * menu items larger to fit that look; every other element goes to Fusion unchanged. drawControl
 * turns a menu item's style option into a MenuItemLook (caption and shortcut split at the tab,
 * state flags, icon) and passes it to DrawMenuItem, which does the painting. Menu bar items are
 * painted inline, with centred text. instance() hands out one shared object, owned by the
 * application object.
 */
#include "catalog/ui/menustyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

MenuStyle::MenuStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

MenuStyle* MenuStyle::instance()
{
    // The style is built on the first call only. Parenting it to qApp makes the application delete
    // it, so the first call must come after the QApplication exists.
    static MenuStyle* style = [] {
        auto* s = new MenuStyle;
        s->setParent(qApp);
        return s;
    }();
    return style;
}

void DrawMenuItem(QPainter* painter, const QRect& r, const MenuItemLook& item)
{
    painter->save();
    // When the item is selected, d moves the icon one pixel up and to the left inside the frame
    // drawn around the item.
    int d = 0;
    if (item.selected && !item.separator) {
        painter->fillRect(r, QColor(222, 170, 141));
        painter->setPen(QColor(128, 128, 128));
        painter->drawRect(r.adjusted(0, 0, -1, -1));
        d = -1;
    } else {
        painter->fillRect(r, QColor(222, 222, 222));
    }
    QString text = item.caption;
    // Mnemonic markers are dropped rather than underlined, so "&File" shows as "File". A caption
    // of "-" or "&-" then reads as a separator.
    text.remove(QLatin1Char('&'));
    if (item.separator || text == QLatin1String("-")) {
        painter->setPen(QColor(162, 162, 162));
        const int y = r.top() + r.height() / 2;
        painter->drawLine(r.left() + 2, y, r.right() - 2, y);
        painter->restore();
        return;
    }
    painter->setPen(item.enabled ? QColor(Qt::black) : QColor(128, 128, 128));
    const QFontMetrics fm(painter->font());
    // Text starts 22 pixels from the left, past the strip that holds the check bullet or the
    // 16-pixel icon. Its baseline is 4 pixels plus the font ascent below the item top.
    const int baseline = r.top() + 4 + fm.ascent();
    painter->drawText(r.left() + 22, baseline, text);
    // The shortcut is right-aligned, ending 4 pixels before the right edge, on the caption's
    // baseline.
    if (!item.shortcut.isEmpty())
        painter->drawText(r.right() - 4 - fm.horizontalAdvance(item.shortcut), baseline, item.shortcut);
    if (item.checked) {
        painter->setBrush(painter->pen().color());
        // A checked item shows a 7x7 bullet in the pen colour instead of its icon. The bullet's
        // top is 5 + (height - 8) / 2 below the item top, e.g. 9 pixels for a font height of 16.
        painter->drawEllipse(QRect(r.left() + 8, r.top() + 5 + (fm.height() - 8) / 2, 7, 7));
    } else if (!item.icon.isNull()) {
        item.icon.paint(painter, QRect(r.left() + 2 + d, r.top() + 2 + d, 16, 16));
    }
    painter->restore();
}

void MenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const
{
    if (element == CE_MenuItem) {
        if (const auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            MenuItemLook look;
            const int tab = mi->text.indexOf(QLatin1Char('\t'));
            // The shortcut follows a tab in the item text, so "Open\tCtrl+O" gives the caption
            // "Open" and the shortcut "Ctrl+O"; text without a tab is all caption.
            look.caption = tab >= 0 ? mi->text.left(tab) : mi->text;
            look.shortcut = tab >= 0 ? mi->text.mid(tab + 1) : QString();
            look.selected = mi->state & State_Selected;
            look.enabled = mi->state & State_Enabled;
            look.checked = mi->checkType != QStyleOptionMenuItem::NotCheckable && mi->checked;
            look.separator = mi->menuItemType == QStyleOptionMenuItem::Separator;
            look.icon = mi->icon;
            DrawMenuItem(painter, mi->rect, look);
            return;
        }
    }
    if (element == CE_MenuBarItem) {
        if (const auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            MenuItemLook look;
            look.caption = mi->text;
            // A bar item is drawn as selected while it is pressed (Sunken) as well as while it is
            // selected.
            look.selected = mi->state & (State_Selected | State_Sunken);
            look.enabled = mi->state & State_Enabled;
            // Menu bar captions stand centred in their item; the painter places text at a fixed offset.
            painter->save();
            painter->fillRect(mi->rect, look.selected ? QColor(222, 170, 141) : QColor(222, 222, 222));
            if (look.selected) {
                painter->setPen(QColor(128, 128, 128));
                painter->drawRect(mi->rect.adjusted(0, 0, -1, -1));
            }
            painter->setPen(look.enabled ? QColor(Qt::black) : QColor(128, 128, 128));
            QString text = mi->text;
            text.remove(QLatin1Char('&'));
            painter->drawText(mi->rect, Qt::AlignCenter, text);
            painter->restore();
            return;
        }
    }
    // Any other element, or an option that is not a menu item option, goes to Fusion.
    QProxyStyle::drawControl(element, option, painter, widget);
}

QSize MenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                  const QWidget* widget) const
{
    QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
    // Menu items become 40 pixels wider and 4 taller than Fusion measures them, e.g. 100x20
    // becomes 140x24, which makes room for the indents DrawMenuItem uses.
    if (type == CT_MenuItem)
        s += QSize(40, 4);
    return s;
}
