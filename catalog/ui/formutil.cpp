/*
 * Form helpers: event filters that colour the focused entry control and move the focus with Enter
 * or the arrow keys, plus small utilities for grids, status panels, scalar queries, menu styling,
 * opening files and links, and command icons. The focus highlighter and the arrow navigator each
 * exist once for the whole application, parented to qApp, and are shared by every control they
 * watch. An Enter navigator is made for each form and owned by it. QueryInt reads its connection
 * name from a function-local static that SetQueryIntConnection replaces, so each query uses the
 * name set last.
 */
#include "catalog/ui/formutil.h"

#include "catalog/ui/dbgrid.h"
#include "catalog/ui/menustyle.h"
#include "common/folders.h"
#include "engine/database.h"
#include "engine/dberror.h"
#include "engine/table.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTextEdit>
#include <QUrl>

namespace {

class FocusHighlighter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
            QWidget* target = w;
            // A combo box's editor belongs to the combo box.
            if (auto* combo = qobject_cast<QComboBox*>(w->parentWidget()))
                target = combo;
            // Only Base is changed on the widget's own palette, so its other colours stay. The
            // normal colour is the application palette's Base for that widget's class.
            QPalette p = target->palette();
            const QColor normal = QApplication::palette(target).color(QPalette::Base);
            p.setColor(QPalette::Base, event->type() == QEvent::FocusIn ? FocusColor() : normal);
            target->setPalette(p);
            // The combo's line edit gets the same palette so that its text area shows the colour
            // too.
            if (auto* combo = qobject_cast<QComboBox*>(target); combo && combo->lineEdit())
                combo->lineEdit()->setPalette(p);
        }
        return QObject::eventFilter(watched, event);
    }
};

FocusHighlighter* highlighter()
{
    // Made once on first use and owned by the application, so one filter serves all controls.
    static auto* h = new FocusHighlighter(qApp);
    return h;
}

bool isEntryControl(QWidget* w)
{
    // The controls that take typed or spun input; buttons, labels and grids are left out.
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
           qobject_cast<QTextEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w);
}

// The next (or previous) tab stop of the window, wrapping around.
void moveFocus(QWidget* from, bool forward)
{
    QWidget* form = from->window();
    QWidget* w = from;
    // The guard bounds the walk along the focus chain. The walk also ends when it comes back to
    // the starting widget or the chain breaks.
    for (int guard = 0; guard < 10000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return;
        // A stop must be in the same window, take Tab focus, be visible and enabled, and not hand
        // its focus to a proxy.
        if (w->window() == form && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() &&
            !w->focusProxy()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

class EnterNavigator : public QObject
{
public:
    explicit EnterNavigator(QWidget* form) : QObject(form), m_form(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning false lets every other event pass untouched.
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* ke = static_cast<QKeyEvent*>(event);
        // Only Return or Enter with no modifier other than the keypad flag; for example,
        // Shift+Enter passes through.
        if ((ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter) ||
            ke->modifiers() & ~Qt::KeypadModifier)
            return false;
        QWidget* w = qobject_cast<QWidget*>(watched);
        // Child widgets that are windows of their own keep their Enter.
        if (!w || w->window() != m_form)
            return false;
        // Multi-line editors keep Enter for a new line.
        if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w))
            return false;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            // The button is pressed and the key swallowed so that nothing else acts on it.
            b->click();
            return true;
        }
        // While the combo's list is open, Enter is left to the combo to choose the item.
        if (auto* combo = qobject_cast<QComboBox*>(w->parentWidget()); combo && combo->view()->isVisible())
            return false;
        // The walk starts from the application's focus widget when there is one, otherwise from
        // the watched widget.
        moveFocus(QApplication::focusWidget() ? QApplication::focusWidget() : w, true);
        return true;
    }

private:
    QWidget* m_form;
};

class ArrowNavigator : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() != Qt::Key_Right && ke->key() != Qt::Key_Left)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        // A combo box is watched itself, so the caret is read from its line edit.
        QLineEdit* edit = qobject_cast<QLineEdit*>(watched);
        if (!edit)
            if (auto* combo = qobject_cast<QComboBox*>(watched))
                edit = combo->lineEdit();
        if (!edit || !w)
            return false;
        // "All" means the whole text is selected; then either arrow leaves the control.
        const bool all = edit->hasSelectedText() && edit->selectedText() == edit->text();
        const int pos = edit->cursorPosition();
        QWidget* form = w->window();
        // For example, with the text "abc" and the cursor at 3, Right moves on; with the cursor at
        // 1 it only moves the caret.
        if (ke->key() == Qt::Key_Right && (all || pos >= edit->text().size())) {
            // The move is queued, so the control first handles the key itself, since the filter
            // returns false. Using the form as context drops the call if the form is destroyed
            // first.
            QMetaObject::invokeMethod(
                form,
                [edit] { moveFocus(QApplication::focusWidget() ? QApplication::focusWidget() : edit, true); },
                Qt::QueuedConnection);
        } else if (ke->key() == Qt::Key_Left && (all || pos == 0)) {
            QMetaObject::invokeMethod(
                form,
                [edit] {
                    moveFocus(QApplication::focusWidget() ? QApplication::focusWidget() : edit, false);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

// A function-local static, so the default name exists before its first use.
QString& queryIntConnection()
{
    static QString name = QStringLiteral("Lerovani");
    return name;
}

} // namespace

void InstallFocusHighlight(QWidget* control)
{
    // A combo's line edit is watched too, as it is what actually receives the focus.
    control->installEventFilter(highlighter());
    if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(highlighter());
}

void InstallFocusHighlightAll(QWidget* form)
{
    for (QWidget* w : form->findChildren<QWidget*>())
        if (isEntryControl(w) && !qobject_cast<QComboBox*>(w->parentWidget()))
            InstallFocusHighlight(w);
}

void InstallEnterNavigation(QWidget* form)
{
    auto* nav = new EnterNavigator(form);
    // Only widgets that exist at this call are watched; controls added later get no Enter
    // handling.
    for (QWidget* w : form->findChildren<QWidget*>())
        w->installEventFilter(nav);
}

void InstallArrowNavigation(QWidget* control)
{
    // One navigator, created on first use and owned by the application, serves every control.
    static auto* nav = new ArrowNavigator(qApp);
    // An editable combo box hands keys to its editor by a direct call that filters never see,
    // so the combo box itself is watched.
    control->installEventFilter(nav);
}

void HighlightSortColumn(QTableView* grid, const QString& field)
{
    // Grids whose model is not a TableModel are left as they are.
    auto* model = qobject_cast<TableModel*>(grid->model());
    if (!model)
        return;
    for (int c = 0; c < model->columnCount(); ++c)
        model->setColumnColor(c, model->columnField(c) == field ? SortColumnColor() : QColor());
}

QString RecordPosText(const Engine::Table& table)
{
    return QStringLiteral("%1: %2").arg(table.recordCount()).arg(table.recNo());
}

void SetQueryIntConnection(const QString& connectionName)
{
    queryIntConnection() = connectionName;
}

int QueryInt(const QString& sql, int def)
{
    const QVariant v = Engine::Database::scalar(queryIntConnection(), sql);
    // No row, or an SQL NULL, gives def.
    if (!v.isValid() || v.isNull())
        return def;
    bool ok = false;
    const int n = v.toInt(&ok);
    // A value that is not a whole number raises a DbError naming the value, rather than falling
    // back to def.
    if (!ok)
        throw Engine::DbError(QStringLiteral("'%1' nem érvényes egész szám.").arg(v.toString()));
    return n;
}

void SetupMenuDrawing(QWidget* window)
{
    for (QMenu* m : window->findChildren<QMenu*>())
        m->setStyle(MenuStyle::instance());
    for (QMenuBar* b : window->findChildren<QMenuBar*>())
        b->setStyle(MenuStyle::instance());
}

void ShellOpen(const QString& target)
{
    // An empty target does nothing.
    if (target.isEmpty())
        return;
    const QFileInfo fi(target);
    // A file with execute permission and no suffix is started as a program: detached, with no
    // arguments and with ExeDir() as its working folder.
    if (fi.isFile() && fi.isExecutable() && fi.suffix().isEmpty()) {
        QProcess::startDetached(fi.absoluteFilePath(), {}, ExeDir());
        return;
    }
    // Existing paths, and any text without a colon, open as absolute local files; other text with
    // a colon, such as a scheme-prefixed address, goes to the desktop as a URL. For example,
    // "notes.txt" is a file, while "x:y" that does not exist is a URL.
    const QUrl url = fi.exists() || !target.contains(QLatin1Char(':'))
                         ? QUrl::fromLocalFile(fi.absoluteFilePath())
                         : QUrl(target);
    QDesktopServices::openUrl(url);
}

QHBoxLayout* MakeOkCancelRow(QWidget* parent, QPushButton*& ok, QPushButton*& cancel, const QString& okName,
                             const QString& cancelName)
{
    ok = new QPushButton(QStringLiteral("OK"), parent);
    ok->setObjectName(okName);
    cancel = new QPushButton(QStringLiteral("Mégsem"), parent);
    cancel->setObjectName(cancelName);
    for (QPushButton* b : {ok, cancel}) {
        // autoDefault is cleared as well as default, because a focused autoDefault button in a
        // dialog becomes the default and would take Enter.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // The layout has no parent; the caller adds it to its own layout.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

int StatusPanelWidth(const QLabel* panel, int designWidth)
{
    if (!panel)
        return designWidth;
    const int frame = panel->frameWidth() * 2 + panel->margin() * 2;
    // A little room on both sides, as the panel's frame sits close to the text.
    const int text = panel->fontMetrics().horizontalAdvance(panel->text()) + frame + 8;
    // For example, 100 pixels of text with a frame width of 1 and a margin of 2 needs 100 + 6 + 8
    // = 114, which beats a design width of 80.
    return std::max(designWidth, text);
}

int StatusHintPanelWidth(int tabLeft, int firstLeft, int width0, int width2, int spacing)
{
    constexpr int gapBeforeTabs = 4;
    // The sum is taken in 64 bits so that large inputs cannot overflow, and it is clamped to
    // 0..100000. For example, 900 - 4 - 2 - 200 - 150 - 6 gives 538.
    const qint64 w = qint64(tabLeft) - gapBeforeTabs - firstLeft - width0 - width2 - 2 * qint64(spacing);
    return int(std::clamp<qint64>(w, 0, 100000));
}

namespace {

QPixmap drawnCommand(const QString& name, int size)
{
    QPixmap pm(size, size);
    // The background is transparent, so only the drawn strokes show.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    const QColor ink(40, 40, 40);
    if (name == QLatin1String("font-size-up") || name == QLatin1String("font-size-down")) {
        const bool up = name == QLatin1String("font-size-up");
        QFont f(QStringLiteral("Liberation Sans"));
        f.setBold(true);
        // The letter is 80% of the icon for larger and 62% for smaller, so the two icons differ at
        // a glance.
        f.setPixelSize(int(s * (up ? 0.8 : 0.62)));
        p.setFont(f);
        p.setPen(ink);
        // The letter sits in the left 68% of the icon, leaving the top right for the sign.
        p.drawText(QRectF(0, s * 0.05, s * 0.68, s * 0.95), Qt::AlignHCenter | Qt::AlignBottom,
                   QStringLiteral("A"));
        // The sign, drawn in green for larger, red for smaller.
        p.setPen(QPen(up ? QColor(0, 130, 0) : QColor(190, 0, 0), std::max(1.5, s / 9.0), Qt::SolidLine,
                      Qt::FlatCap));
        // The sign is centred near the top right; the minus is always drawn, and the vertical bar
        // turns it into a plus.
        const double cx = s * 0.8, cy = s * 0.25, r = s * 0.17;
        p.drawLine(QPointF(cx - r, cy), QPointF(cx + r, cy));
        if (up)
            p.drawLine(QPointF(cx, cy - r), QPointF(cx, cy + r));
    } else if (name == QLatin1String("edit-clear")) {
        // A backspace key: a tag pointing left with a bold cross on it.
        QPolygonF tag;
        tag << QPointF(s * 0.04, s * 0.5) << QPointF(s * 0.32, s * 0.18) << QPointF(s * 0.94, s * 0.18)
            << QPointF(s * 0.94, s * 0.82) << QPointF(s * 0.32, s * 0.82);
        p.setPen(QPen(ink, std::max(1.0, s / 16.0)));
        p.setBrush(QColor(255, 255, 255));
        p.drawPolygon(tag);
        p.setPen(QPen(QColor(190, 0, 0), std::max(1.6, s / 8.0), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s * 0.46, s * 0.34), QPointF(s * 0.76, s * 0.66));
        p.drawLine(QPointF(s * 0.46, s * 0.66), QPointF(s * 0.76, s * 0.34));
    } else if (name == QLatin1String("document-edit")) {
        // A sheet with lines and a pencil across it.
        p.setPen(QPen(ink, std::max(1.0, s / 16.0)));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.12, s * 0.06, s * 0.6, s * 0.82));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(s * 0.22, s * (0.24 + i * 0.15)), QPointF(s * 0.56, s * (0.24 + i * 0.15)));
        // The painter is moved to the lower right and turned 45 degrees, so the pencil's body and
        // tip are drawn upright in the rotated coordinates.
        p.translate(s * 0.62, s * 0.62);
        p.rotate(45);
        p.setBrush(QColor(240, 170, 30));
        p.drawRect(QRectF(-s * 0.1, -s * 0.5, s * 0.2, s * 0.62));
        p.setBrush(QColor(60, 60, 60));
        QPolygonF tip;
        tip << QPointF(-s * 0.1, s * 0.12) << QPointF(s * 0.1, s * 0.12) << QPointF(0, s * 0.32);
        p.drawPolygon(tip);
    }
    return pm;
}

} // namespace

QIcon CommandIcon(const QString& name)
{
    // These names must match the branches of drawnCommand, which otherwise returns a blank
    // transparent pixmap.
    const bool ownDrawing = name == QLatin1String("font-size-up") ||
                            name == QLatin1String("font-size-down") ||
                            name == QLatin1String("document-edit") || name == QLatin1String("edit-clear");
    if (!ownDrawing) {
        for (const QString& n : {name, name + QStringLiteral("-symbolic")}) {
            const QIcon theme = QIcon::fromTheme(n);
            // An icon counts as found when the theme lists sizes for it or can render a 16-pixel
            // pixmap; a non-null icon with neither is passed over.
            if (!theme.isNull() && !theme.availableSizes().isEmpty())
                return theme;
            if (!theme.isNull() && !theme.pixmap(16, 16).isNull())
                return theme;
        }
        return QIcon();
    }
    QIcon icon;
    // Drawn at four sizes, so the icon can pick the nearest one for each use instead of scaling a
    // single image.
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(drawnCommand(name, size));
    return icon;
}
