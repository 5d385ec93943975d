/*
 * Provides a plain-text editor with a line-number gutter and the fixed-size multi-line dialog
 * built around it. LineNumberEdit owns a private gutter widget that hands its size hint and its
 * painting back to the editor. The editor reserves a left viewport margin as wide as the gutter,
 * lays the gutter over that margin on resize and on font change, and scrolls or repaints it on
 * each updateRequest. Tfrm_Torzsadat places one editor above an OK/cancel row; on OK it passes the
 * text to the optional save callback and stays open when the callback refuses.
 */
#include "catalog/masterdata/torzsadat.h"

#include "catalog/ui/beall.h"
#include "catalog/ui/formutil.h"
#include "common/formpos.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

class LineNumberArea : public QWidget
{
public:
    explicit LineNumberArea(LineNumberEdit* editor) : QWidget(editor), m_editor(editor) {}
    // Only the width matters here; the height comes from the setGeometry calls in the editor.
    QSize sizeHint() const override { return QSize(m_editor->lineNumberAreaWidth(), 0); }

protected:
    void paintEvent(QPaintEvent* e) override { m_editor->paintLineNumbers(e); }

private:
    LineNumberEdit* m_editor;
};

} // namespace

LineNumberEdit::LineNumberEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    m_gutter = new LineNumberArea(this);
    m_gutter->setObjectName(QStringLiteral("LineNumberArea"));
    // Without wrapping each block is one visual line, so each gutter number labels exactly one
    // line of text.
    setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(this, &QPlainTextEdit::blockCountChanged, this, &LineNumberEdit::updateGutterWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &LineNumberEdit::updateGutter);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &LineNumberEdit::highlightCaretLine);
    // Both run once here because the connected signals fire only on later changes; without them
    // the margin and the caret highlight would be missing until the first edit.
    updateGutterWidth();
    highlightCaretLine();
}

int LineNumberEdit::lineNumberAreaWidth() const
{
    int digits = 1;
    for (int n = std::max(1, blockCount()); n >= 10; n /= 10)
        ++digits;
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(2, digits);
}

void LineNumberEdit::updateGutterWidth()
{
    setViewportMargins(lineNumberAreaWidth(), 0, 0, 0);
}

void LineNumberEdit::updateGutter(const QRect& rect, int dy)
{
    // A non-zero dy means the text scrolled and the gutter scrolls by the same amount; otherwise
    // only the horizontal strip the editor repaints is repainted in the gutter.
    if (dy)
        m_gutter->scroll(0, dy);
    else
        m_gutter->update(0, rect.y(), m_gutter->width(), rect.height());
    // A request covering the whole viewport also recomputes the margin.
    if (rect.contains(viewport()->rect()))
        updateGutterWidth();
}

void LineNumberEdit::resizeEvent(QResizeEvent* e)
{
    QPlainTextEdit::resizeEvent(e);
    const QRect cr = contentsRect();
    m_gutter->setGeometry(QRect(cr.left(), cr.top(), lineNumberAreaWidth(), cr.height()));
}

void LineNumberEdit::changeEvent(QEvent* e)
{
    QPlainTextEdit::changeEvent(e);
    // The gutter's width follows the digits of the font.
    if (e->type() == QEvent::FontChange) {
        updateGutterWidth();
        const QRect cr = contentsRect();
        m_gutter->setGeometry(QRect(cr.left(), cr.top(), lineNumberAreaWidth(), cr.height()));
    }
}

void LineNumberEdit::highlightCaretLine()
{
    QTextEdit::ExtraSelection line;
    line.format.setBackground(CaretLineColor());
    line.format.setProperty(QTextFormat::FullWidthSelection, true);
    line.cursor = textCursor();
    line.cursor.clearSelection();
    // Passing a one-element list replaces the earlier selection, so the previous caret line loses
    // its colour.
    setExtraSelections({line});
}

void LineNumberEdit::paintLineNumbers(QPaintEvent* e)
{
    QPainter painter(m_gutter);
    painter.fillRect(e->rect(), palette().color(QPalette::Window));
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    QTextBlock block = firstVisibleBlock();
    int number = block.blockNumber();
    // Converts the first visible block's position to viewport coordinates; the loop then walks
    // block by block until it passes the bottom of the repaint rectangle, drawing 1-based numbers,
    // right-aligned 4 pixels short of the edge, only for visible blocks that reach into it.
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + qRound(blockBoundingRect(block).height());
    const int h = fontMetrics().height();
    while (block.isValid() && top <= e->rect().bottom()) {
        if (block.isVisible() && bottom >= e->rect().top())
            painter.drawText(0, top, m_gutter->width() - 4, h, Qt::AlignRight, QString::number(number + 1));
        block = block.next();
        top = bottom;
        bottom = top + qRound(blockBoundingRect(block).height());
        ++number;
    }
}

Tfrm_Torzsadat::Tfrm_Torzsadat(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_Torzsadat"));
    setWindowTitle(QStringLiteral("Törzsadatok hozzáadása"));

    Memo1 = new LineNumberEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::TypeWriter);
    Memo1->setFont(mono);

    // Enter belongs to the text: it starts a new line, never closes the window.
    QHBoxLayout* buttons = MakeOkCancelRow(this, btnOK, btnMegsem);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    setFixedSize(420, 320);

    connect(btnOK, &QPushButton::clicked, this, &Tfrm_Torzsadat::btnOKClick);
    connect(btnMegsem, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrm_Torzsadat::showEvent(QShowEvent* e)
{
    // Font size, position and focus are set only on the first show, so a later show keeps what the
    // user changed.
    if (!m_shown) {
        m_shown = true;
        ApplyFontSize(this, Beall.FontSize);
        ApplyFontSize(Memo1, Beall.FontSize);
        RestoreFormPos(this);
        Memo1->setFocus();
    }
    QDialog::showEvent(e);
}

void Tfrm_Torzsadat::btnOKClick()
{
    QString text = Memo1->toPlainText();
    // Empty text is accepted without calling save. On refusal the possibly changed text goes back
    // into the editor; setPlainText is skipped when nothing changed, since it would reset the undo
    // history and the caret.
    if (save && !text.isEmpty() && !save(text)) {
        if (text != Memo1->toPlainText())
            Memo1->setPlainText(text);
        Memo1->setFocus();
        return;
    }
    accept();
}

void Tfrm_Torzsadat::done(int r)
{
    // A dialog closed without ever being shown stores no position.
    if (m_shown)
        StoreFormPos(this);
    QDialog::done(r);
}
