/*
 * Paints report pages onto any QPainter device and uses that one routine for the on-screen
 * preview, the printer and PDF files. A page is a list of placed lines, texts and boxes in report
 * units. paintPage scales each item into the printable area and draws text through a FontCache.
 * Text first tries a direct glyph run and otherwise falls back to drawText with the text trimmed
 * to fit. Plain and rich boxes are laid out with QTextLayout or a QTextDocument, and only whole
 * lines are drawn. Tfrm_Preview renders the current page into a PageView image at the chosen zoom
 * and hands pages to printPages or writePdf, which both paint through paintAll on the same A4
 * layout.
 */
#include "catalog/reports/reportview.h"

#include "common/appinit.h"
#include "common/formpos.h"
#include "common/messages.h"
#include "common/modal.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRawFont>
#include <QSaveFile>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <list>

namespace Reports {

// Builds the QFont for a FontSpec; FontCache::get calls it once for each spec it has not yet
// cached.
QFont toFont(const FontSpec& spec)
{
    QFont f(spec.family);
    f.setPointSizeF(spec.pointSize);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    // With kerning off, the drawText fallback spaces characters by their own advances, like the
    // per-character advances that simpleGlyphs places.
    f.setKerning(false);
    return f;
}

namespace {

// No picture or file named by the data is ever loaded into a report.
class LocalDocument : public QTextDocument
{
protected:
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

// The longest beginning of text that fits in width, so the PDF holds only what is seen.
QString fitting(const QFontMetricsF& fm, const QString& text, double width)
{
    // When the whole string fits, no search is needed.
    if (fm.horizontalAdvance(text) <= width)
        return text;
    // Binary search for the longest prefix: lo is always a length that fits and hi an upper bound,
    // and rounding mid up keeps the loop moving when hi is lo + 1. For 10 characters where 6 fit:
    // mid 5 fits (lo 5), mid 8 fails (hi 7), mid 6 fits (lo 6), mid 7 fails (hi 6), so the result
    // is 6 characters.
    qsizetype lo = 0, hi = text.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (fm.horizontalAdvance(text.left(mid)) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    // A high surrogate left at the cut is dropped so that the prefix never ends in half a pair.
    if (lo > 0 && text.at(lo - 1).isHighSurrogate())
        --lo;
    return text.left(lo);
}

void drawPlainBox(QPainter& p, const QFont& font, const QString& raw, const QRectF& r)
{
    QString text = raw;
    // CRLF is replaced first so that it becomes one separator rather than two; lone LF and CR
    // follow. QChar::LineSeparator breaks lines inside a single paragraph of the layout.
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    // Laying out against the painter's device makes line heights and widths come out in that
    // device's resolution.
    QTextLayout layout(text, font, p.device());
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    const QFontMetricsF fm(font, p.device());
    double y = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine l = layout.createLine();
        if (!l.isValid())
            break;
        l.setLineWidth(r.width());
        // Lines are stacked from y 0, with 0.5 of slack for rounding. The first line that would
        // cross the bottom is emptied to zero columns and the loop ends, so no later lines are
        // created.
        if (y + l.height() > r.height() + 0.5) {
            l.setNumColumns(0);
            break;
        }
        l.setPosition(QPointF(0, y));
        y += l.height();
    }
    layout.endLayout();
    // Only the lines that fit whole are drawn; the rest of the text is cut at the box's bottom.
    p.save();
    // The clip holds any ink reaching past the box edges, and save/restore returns the painter's
    // earlier clip afterwards.
    p.setClipRect(r);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine l = layout.lineAt(i);
        // textLength() == 0 skips the line emptied by setNumColumns(0). Line positions are
        // relative to the box, which is why they are drawn at r.topLeft().
        if (l.y() + l.height() > r.height() + 0.5 || l.textLength() == 0)
            continue;
        l.draw(&p, r.topLeft());
    }
    p.restore();
}

void drawRichBox(QPainter& p, const QFont& font, const QString& html, const QRectF& r)
{
    LocalDocument doc;
    // As in drawPlainBox, the layout measures on the target device so that heights match what is
    // painted.
    doc.documentLayout()->setPaintDevice(p.device());
    doc.setDefaultFont(font);
    // A zero margin puts the first line at the box's top-left corner, like plain boxes.
    doc.setDocumentMargin(0);
    doc.setHtml(html);
    doc.setTextWidth(r.width());
    // As with plain text, only the lines that fit whole are drawn.
    double fit = 0;
    bool full = false;
    for (QTextBlock b = doc.begin(); b.isValid() && !full; b = b.next()) {
        const QRectF br = doc.documentLayout()->blockBoundingRect(b);
        const QTextLayout* l = b.layout();
        for (int i = 0; l && i < l->lineCount(); ++i) {
            const double bottom = br.top() + l->lineAt(i).y() + l->lineAt(i).height();
            if (bottom > r.height() + 0.5) {
                full = true;
                break;
            }
            fit = std::max(fit, bottom);
        }
    }
    // When the document is empty or not even its first line fits, nothing is drawn.
    if (fit <= 0)
        return;
    p.save();
    p.translate(r.topLeft());
    // The origin is now the box corner. Clipping at fit - 0.5 stops the next line, which begins at
    // fit, from being painted.
    doc.drawContents(&p, QRectF(0, 0, r.width(), fit - 0.5));
    p.restore();
}

} // namespace

namespace {

// Fonts and their metrics on one device, made once per report rather than once per value.
class FontCache
{
public:
    // The device is not owned and must outlive the cache; every entry's metrics and raw font are
    // made for it.
    explicit FontCache(QPaintDevice* device) : m_device(device) {}
    // metrics and maxWidth are measured on the device. raw is the font resolved for the device and
    // feeds direct glyph runs. glyphs remembers each character's glyph index and advance once it
    // has been looked up.
    struct Entry
    {
        QFont font;
        QFontMetricsF metrics;
        double maxWidth;
        QRawFont raw;
        QHash<QChar, QPair<quint32, double>> glyphs; // glyph 0: not in the font
    };
    // Linear search by FontSpec equality. A miss builds the font, its device metrics and raw font
    // once, appends them and returns the new entry.
    Entry& get(const FontSpec& spec)
    {
        // A report uses a handful of fonts: a short list beats building a key for every value.
        for (auto& e : m_entries)
            if (e.first == spec)
                return e.second;
        const QFont f = toFont(spec);
        const QFontMetricsF fm(f, m_device);
        // QFont(f, m_device) resolves the font for the device, so raw glyph advances come out in
        // device units.
        m_entries.push_back({spec, Entry{f, fm, fm.maxWidth(), QRawFont::fromFont(QFont(f, m_device)), {}}});
        return m_entries.back().second;
    }

private:
    QPaintDevice* m_device;
    std::list<std::pair<FontSpec, Entry>> m_entries; // references stay valid as it grows
};

// The glyphs of text that fit in width, placed from the origin, straight from the font's character
// map: report values are plain Latin text, and shaping every one of them is what makes a long list
// slow. False when a character needs more (not in the font, outside the basic plane).
bool simpleGlyphs(FontCache::Entry& f, const QString& text, double width, QGlyphRun& run, double& advance)
{
    // Without usable raw font data, every value takes the drawText path.
    if (!f.raw.isValid())
        return false;
    QList<quint32> indexes;
    QList<QPointF> positions;
    indexes.reserve(text.size());
    positions.reserve(text.size());
    advance = 0;
    for (const QChar c : text) {
        // Surrogate pairs and combining marks need shaping, so any one of them sends the whole
        // string to the fallback.
        if (c.isSurrogate() || c.category() == QChar::Mark_NonSpacing)
            return false;
        auto it = f.glyphs.constFind(c);
        if (it == f.glyphs.constEnd()) {
            // A character seen for the first time is mapped on its own; anything that does not
            // give exactly one glyph is stored as glyph 0. The miss is cached, so later strings
            // containing it fail at once.
            const QList<quint32> g = f.raw.glyphIndexesForString(QString(c));
            const quint32 glyph = g.size() == 1 ? g[0] : 0;
            const double adv = glyph ? f.raw.advancesForGlyphIndexes(g).value(0).x() : 0.0;
            it = f.glyphs.insert(c, qMakePair(glyph, adv));
        }
        if (it->first == 0)
            return false;
        // Placing stops at the first character that would pass the width, with 0.01 of slack, and
        // characters after the cut are not examined. At width 20 with advances of 6: 6, 12 and 18
        // are placed, 24 exceeds 20.01, and advance ends at 18.
        if (advance + it->second > width + 0.01)
            break;
        indexes.append(it->first);
        positions.append(QPointF(advance, 0));
        advance += it->second;
    }
    run.setRawFont(f.raw);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    return true;
}

void paintPage(QPainter& p, const Page& page, const QRectF& printable, FontCache& fonts)
{
    // s maps report units to device units, and both axes use it, so proportions are kept. If
    // printable were 4000 wide and PrintWidth 800, s would be 5, and an item at x 10 would land 50
    // units right of printable.left().
    const double s = printable.width() / PrintWidth;
    const auto toDevice = [&](const QRectF& r) {
        return QRectF(printable.left() + r.left() * s, printable.top() + r.top() * s, r.width() * s,
                      r.height() * s);
    };
    // current and pen remember what was last set on the painter so that repeated text items do not
    // set them again; current points into page.items.
    const FontSpec* current = nullptr;
    QColor pen;
    for (const Placed& it : page.items) {
        const QRectF r = toDevice(it.rect);
        switch (it.type) {
        case Placed::Type::Line:
            // A line is a filled rectangle, so its thickness is the rect's scaled height or width.
            p.fillRect(r, it.color);
            break;
        case Placed::Type::Text: {
            FontCache::Entry& f = fonts.get(it.font);
            if (pen != it.color) {
                p.setPen(it.color);
                pen = it.color;
            }
            // Capitals centred in the box: captions and values of other fonts share a baseline.
            const double baseline = r.top() + (r.height() + f.metrics.capHeight()) / 2;
            // Cut to what fits, so the PDF holds only what is seen.
            QGlyphRun run;
            double w = 0;
            // The run is already cut to fit, and w is its width, used for alignment: centring a
            // 60-wide run in a 100-wide box starts it 20 right of the left edge.
            if (simpleGlyphs(f, it.text, r.width(), run, w)) {
                double x = r.left();
                if (it.align & Qt::AlignRight)
                    x = r.right() - w;
                else if (it.align & Qt::AlignHCenter)
                    x = r.left() + (r.width() - w) / 2;
                p.drawGlyphRun(QPointF(x, baseline), run);
                break;
            }
            // The font is set only when the spec differs from the last one drawn with drawText.
            if (!current || !(*current == it.font)) {
                p.setFont(f.font);
                current = &it.font;
            }
            // If the widest glyph times the character count fits, the text cannot overflow and the
            // binary search is skipped: with maxWidth 10, 8 characters and a box 90 wide, 80 <=
            // 90.
            const bool surelyFits = f.maxWidth * double(it.text.size()) <= r.width();
            const QString text = surelyFits ? it.text : fitting(f.metrics, it.text, r.width());
            double x = r.left();
            // Left-aligned text needs no measuring.
            if (it.align & (Qt::AlignRight | Qt::AlignHCenter)) {
                const double tw = f.metrics.horizontalAdvance(text);
                x = it.align & Qt::AlignRight ? r.right() - tw : r.left() + (r.width() - tw) / 2;
            }
            p.drawText(QPointF(x, baseline), text);
            break;
        }
        case Placed::Type::Box:
            // After a box, the next text item sets its font again.
            current = nullptr;
            pen = it.color;
            p.setPen(it.color);
            drawPlainBox(p, fonts.get(it.font).font, it.text, r);
            break;
        case Placed::Type::RichBox:
            current = nullptr;
            // An invalid colour never equals an item's colour, so the next text item sets its pen
            // again.
            pen = QColor();
            drawRichBox(p, fonts.get(it.font).font, it.text, r);
            break;
        }
    }
}

} // namespace

void paintPage(QPainter& p, const Page& page, const QRectF& printable)
{
    RegisterLayoutFonts();
    // A new cache is made for each call, built on this painter's device, so metrics from one
    // resolution never reach another device.
    FontCache fonts(p.device());
    paintPage(p, page, printable, fonts);
}

namespace {

// A4 portrait with MarginMm millimetres on every side. The PDF writer and the printer share it, so
// both get the same printable area.
QPageLayout a4Layout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm), QPageLayout::Millimeter);
}

void paintAll(QPainter& painter, QPagedPaintDevice& device, const QList<Page>& pages, int resolution)
{
    // The paint rectangle is taken at the painter's resolution and moved to 0,0, because a painter
    // on a paged device starts at the paint rectangle's corner.
    const QRect paint = device.pageLayout().paintRectPixels(resolution);
    const QRectF printable(0, 0, paint.width(), paint.height());
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // The device opens with its first page already started, so a new page is begun only before
        // the second page onward.
        if (i > 0)
            device.newPage();
        paintPage(painter, pages[i], printable);
    }
}

} // namespace

bool writePdf(const QList<Page>& pages, const QString& title, const QString& path, QString* error)
{
    RegisterLayoutFonts();
    // Fills error only when a pointer was given, with the native-style path on the first line and
    // the reason on the second, and always yields false.
    const auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("A PDF fájl nem írható: %1\n%2").arg(QDir::toNativeSeparators(path), why);
        return false;
    };
    // QSaveFile writes to a temporary file that replaces the target only on commit().
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("A mappa nem létezik, vagy nincs jog a fájl írására."));
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(a4Layout());
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Vemla Lerovani"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            // Abandoning the save discards the temporary file and leaves any existing file at path
            // untouched.
            file.cancelWriting();
            return fail(QStringLiteral("A PDF nem készíthető el."));
        }
        paintAll(painter, writer, pages, writer.resolution());
        painter.end();
    }
    if (!file.commit())
        return fail(QStringLiteral("A lemez megtelt, vagy nincs jog a fájl írására."));
    return true;
}

// Paints exactly the pages it is given; choosing a page range is up to the caller.
void printPages(const QList<Page>& pages, const QString& title, QPrinter* printer)
{
    RegisterLayoutFonts();
    printer->setDocName(title);
    QPainter painter;
    // If the printer cannot be started, the user is told and nothing is painted.
    if (!painter.begin(printer)) {
        ShowError(QStringLiteral("A nyomtatás nem indítható el."));
        return;
    }
    paintAll(painter, *printer, pages, printer->resolution());
    painter.end();
}

class PageView : public QWidget
{
public:
    explicit PageView(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("PageView")); }

    // Renders the page once into m_image at zoom times the screen's logical DPI, so paintEvent
    // only copies it. At 96 dpi and zoom 1 that is about 3.78 pixels per millimetre, so a page 210
    // mm wide would be 794 pixels.
    void setPage(const Page* page, double zoom)
    {
        m_page = page;
        const double pxPerMm = logicalDpiX() / 25.4 * zoom;
        m_image = QImage(qRound(PageWidthMm * pxPerMm), qRound(PageHeightMm * pxPerMm), QImage::Format_RGB32);
        // With dots per metre set, the image reports the zoomed resolution, so point-sized fonts
        // painted into it scale with the zoom just as the page does.
        m_image.setDotsPerMeterX(qRound(pxPerMm * 1000));
        m_image.setDotsPerMeterY(qRound(pxPerMm * 1000));
        m_image.fill(Qt::white);
        // A null page leaves a blank white sheet.
        if (m_page) {
            QPainter p(&m_image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            paintPage(p, *m_page,
                      QRectF(MarginMm * pxPerMm, MarginMm * pxPerMm, (PageWidthMm - 2 * MarginMm) * pxPerMm,
                             (PageHeightMm - 2 * MarginMm) * pxPerMm));
        }
        // The extra 16 pixels make the 8-pixel grey border on each side that paintEvent leaves
        // around the image.
        setFixedSize(m_image.size() + QSize(16, 16));
        update();
    }
    const QImage& image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        p.drawImage(8, 8, m_image);
    }

private:
    const Page* m_page = nullptr;
    QImage m_image;
};

Tfrm_Preview::Tfrm_Preview(const QString& title, QList<Page> pages, QWidget* parent)
    : QDialog(parent), m_title(title), m_pages(std::move(pages))
{
    RegisterLayoutFonts();
    setObjectName(QStringLiteral("frm_Preview"));
    setWindowTitle(QStringLiteral("Nyomtatási kép - ") + title);
    setModal(true);

    auto* bar = new QHBoxLayout;
    const auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // With autoDefault off, Enter does not press whichever toolbar button has focus.
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    m_first = button("btnElso", QStringLiteral("|<"));
    m_first->setToolTip(QStringLiteral("Első oldal"));
    m_prev = button("btnElozo", QStringLiteral("<"));
    m_prev->setToolTip(QStringLiteral("Előző oldal"));
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("lblOldal"));
    m_pageLabel->setTextFormat(Qt::PlainText);
    bar->addWidget(m_pageLabel);
    m_next = button("btnKovetkezo", QStringLiteral(">"));
    m_next->setToolTip(QStringLiteral("Következő oldal"));
    m_last = button("btnUtolso", QStringLiteral(">|"));
    m_last->setToolTip(QStringLiteral("Utolsó oldal"));
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("cbZoom"));
    // Each item's data is the zoom factor; index 1 is 80%, which matches the default m_zoom of
    // 0.8.
    for (int z : {50, 80, 100, 125, 150, 200})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    m_zoomBox->setCurrentIndex(1);
    bar->addWidget(m_zoomBox);
    bar->addStretch();
    QPushButton* print = button("btnNyomtat", QStringLiteral("Nyomtatás..."));
    QPushButton* pdf = button("btnPdf", QStringLiteral("PDF"));
    pdf->setToolTip(QStringLiteral("Mentés PDF fájlba"));
    QPushButton* close = button("btnBezar", QStringLiteral("Bezár"));

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollBox1"));
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView(m_scroll);
    m_scroll->setWidget(m_view);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addWidget(m_scroll, 1);

    connect(m_first, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(m_prev, &QPushButton::clicked, this, [this] { showPage(m_current - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(m_current + 1); });
    connect(m_last, &QPushButton::clicked, this, [this] { showPage(int(m_pages.size()) - 1); });
    // activated fires only on a user choice, so setZoom setting the index itself causes no second
    // call.
    connect(m_zoomBox, &QComboBox::activated, this,
            [this](int i) { setZoom(m_zoomBox->itemData(i).toDouble()); });
    connect(print, &QPushButton::clicked, this, &Tfrm_Preview::printReport);
    connect(pdf, &QPushButton::clicked, this, &Tfrm_Preview::exportPdf);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    resize(900, 1000);
    // With no pages showPage does nothing, leaving the view blank and the page label empty.
    showPage(0);
}

void Tfrm_Preview::showPage(int index)
{
    if (m_pages.isEmpty())
        return;
    // Any index is clamped into range: with 5 pages, 7 becomes 4 and -1 becomes 0.
    m_current = qBound(0, index, int(m_pages.size()) - 1);
    m_view->setPage(&m_pages[m_current], m_zoom);
    updateControls();
}

void Tfrm_Preview::setZoom(double zoom)
{
    // The zoom is clamped to between a quarter and four times. A value not in the list leaves the
    // combo box unchanged, and the current page is rendered again at the new scale.
    m_zoom = qBound(0.25, zoom, 4.0);
    const int i = m_zoomBox->findData(m_zoom);
    if (i >= 0)
        m_zoomBox->setCurrentIndex(i);
    showPage(m_current);
}

void Tfrm_Preview::keyPressEvent(QKeyEvent* e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (e->key() == Qt::Key_PageDown)
        showPage(m_current + 1);
    else if (e->key() == Qt::Key_PageUp)
        showPage(m_current - 1);
    else if (ctrl && e->key() == Qt::Key_Home)
        showPage(0);
    else if (ctrl && e->key() == Qt::Key_End)
        showPage(int(m_pages.size()) - 1);
    else
        QDialog::keyPressEvent(e);
}

void Tfrm_Preview::updateControls()
{
    const int n = int(m_pages.size());
    // The label counts pages from 1, while m_current counts from 0.
    m_pageLabel->setText(QStringLiteral("%1 / %2 oldal").arg(m_current + 1).arg(n));
    m_first->setEnabled(m_current > 0);
    m_prev->setEnabled(m_current > 0);
    m_next->setEnabled(m_current < n - 1);
    m_last->setEnabled(m_current < n - 1);
}

void Tfrm_Preview::printReport()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(a4Layout());
    // The dialog's page range is bounded by the report's own pages.
    printer.setFromTo(1, int(m_pages.size()));
    QPrintDialog dlg(&printer, this);
    dlg.setObjectName(QStringLiteral("PrintDialog1"));
    if (ExecModal(dlg) != QDialog::Accepted)
        return;
    // A chosen page range, or the current page, is cut out of the list and passed on. From 2 to 4
    // gives mid(1, 3), which is pages 2, 3 and 4; any other range prints everything.
    if (printer.printRange() == QPrinter::PageRange || printer.printRange() == QPrinter::CurrentPage) {
        const int from = printer.printRange() == QPrinter::CurrentPage ? m_current + 1 : printer.fromPage();
        const int to = printer.printRange() == QPrinter::CurrentPage ? m_current + 1 : printer.toPage();
        printPages(m_pages.mid(from - 1, to - from + 1), m_title, &printer);
    } else {
        printPages(m_pages, m_title, &printer);
    }
}

bool Tfrm_Preview::exportPdf()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString path = AskSaveFileName(this, QStringLiteral("Mentés PDF fájlba"), dir,
                                   QStringLiteral("PDF fájl (*.pdf);;Minden fájl (*)"));
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return false;
    // A name without an extension gets .pdf: "report" becomes "report.pdf", while "report.txt" is
    // kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    QString error;
    if (!writePdf(m_pages, m_title, path, &error)) {
        ShowError(error, this);
        return false;
    }
    return true;
}

void ShowPreview(QWidget* owner, const QString& title, const QList<Page>& pages)
{
    Tfrm_Preview preview(title, pages, owner);
    // The dialog's saved bounds are restored before it runs and stored again after it closes.
    RestoreFormBounds(&preview);
    ExecModal(preview);
    StoreFormBounds(&preview);
}

} // namespace Reports
