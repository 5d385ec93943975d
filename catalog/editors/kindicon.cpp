/*
 * Draws a picture for each item kind with QPainter, and finds the first image among an item's
 * attached files. KindPixmap and KindIcon both go through drawnIcon. drawnIcon looks up the kind's
 * icon name in a static table of drawing functions and falls back to a grey disc when there is no
 * match. Every drawing places its shapes in fractions of the pixmap side s, so one function serves
 * every size. AttachedPicture reads the item's attachment paths from the megj table in path order
 * and returns the first one that decodes as an image.
 */
#include "catalog/editors/kindicon.h"

#include "catalog/core/kinds.h"
#include "engine/database.h"
#include "engine/dberror.h"

#include <QHash>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QSqlQuery>
#include <algorithm>

namespace {

// Draws an outlined disc with a white centre hole whose radius is a ninth of the disc width. The
// ring pen is width/16 but never thinner than one pixel: at size 16 the disc is 14.08 wide, so the
// pen stays 1.
void drawDisc(QPainter& p, const QRectF& r, const QColor& face, const QColor& ring)
{
    p.setPen(QPen(ring, std::max(1.0, r.width() / 16.0)));
    p.setBrush(face);
    p.drawEllipse(r);
    const QPointF c = r.center();
    p.setBrush(Qt::white);
    p.drawEllipse(c, r.width() / 9.0, r.width() / 9.0);
}

enum class Mark { Window, Note, Play, Layers };

// A white mark on a disc's face, right of its hole, so that discs of different kinds differ in shape
// as well as in colour.
void discMark(QPainter& p, const QRectF& r, Mark mark)
{
    const double s = r.width();
    const QPointF c = r.center();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Offsets are fractions of the disc width s, measured from the disc centre, so each mark
    // scales with the icon and stays clear of the hole (radius s/9).
    switch (mark) {
    case Mark::Window: // program: a small window
        p.setPen(QPen(Qt::white, std::max(1.0, s / 16.0)));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(c.x() - s * 0.3, c.y() - s * 0.38, s * 0.6, s * 0.22));
        break;
    case Mark::Note: {
        p.drawEllipse(QPointF(c.x() + s * 0.14, c.y() + s * 0.28), s * 0.09, s * 0.07);
        p.setPen(QPen(Qt::white, std::max(1.0, s / 14.0)));
        p.drawLine(QPointF(c.x() + s * 0.22, c.y() + s * 0.27), QPointF(c.x() + s * 0.22, c.y() - s * 0.05));
        break;
    }
    case Mark::Play: {
        QPolygonF t;
        t << QPointF(c.x() + s * 0.16, c.y() - s * 0.4) << QPointF(c.x() + s * 0.16, c.y() - s * 0.16)
          << QPointF(c.x() + s * 0.36, c.y() - s * 0.28);
        p.drawPolygon(t);
        break;
    }
    case Mark::Layers:
        p.setPen(QPen(Qt::white, std::max(1.0, s / 14.0)));
        p.setBrush(Qt::NoBrush);
        // Qt arc angles are in sixteenths of a degree, so each arc starts at 20° and sweeps 100°
        // counter-clockwise over the upper part. The two arcs are inset by 12% and 22% of s.
        p.drawArc(r.adjusted(s * 0.12, s * 0.12, -s * 0.12, -s * 0.12), 20 * 16, 100 * 16);
        p.drawArc(r.adjusted(s * 0.22, s * 0.22, -s * 0.22, -s * 0.22), 20 * 16, 100 * 16);
        break;
    }
}

// Draws a cassette body as a rounded rectangle filling box. Its window spans the middle 64% of the
// width and 36% of the height. The two white hubs sit a quarter and three quarters across the
// window, with a radius of 0.32 of the window height.
void drawReels(QPainter& p, const QRectF& box, const QColor& body, const QColor& window)
{
    const double w = box.width();
    p.setPen(QPen(Qt::black, std::max(1.0, w / 50.0)));
    p.setBrush(body);
    p.drawRoundedRect(box, w / 14.0, w / 14.0);
    const QRectF win(box.left() + w * 0.18, box.top() + box.height() * 0.28, w * 0.64, box.height() * 0.36);
    p.setBrush(window);
    p.drawRect(win);
    p.setBrush(Qt::white);
    const double rad = win.height() * 0.32;
    p.drawEllipse(QPointF(win.left() + win.width() * 0.25, win.center().y()), rad, rad);
    p.drawEllipse(QPointF(win.left() + win.width() * 0.75, win.center().y()), rad, rad);
}

using Drawing = void (*)(QPainter& p, double s, const QRectF& disc);

// Each Drawing gets the side s and the disc rectangle. The book, the sheet music and the cassettes
// ignore the disc and place themselves in fractions of s.
void drawBook(QPainter& p, double s, const QRectF&)
{
    p.setPen(QPen(QColor(60, 40, 20), s / 40.0));
    p.setBrush(QColor(170, 60, 40));
    p.drawRoundedRect(QRectF(s * 0.2, s * 0.08, s * 0.62, s * 0.84), s / 30.0, s / 30.0);
    p.setBrush(QColor(120, 40, 25));
    p.drawRect(QRectF(s * 0.2, s * 0.08, s * 0.1, s * 0.84));
    p.setBrush(QColor(245, 235, 200));
    p.drawRect(QRectF(s * 0.4, s * 0.22, s * 0.32, s * 0.14));
}

void drawVinyl(QPainter& p, double s, const QRectF& disc)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(25, 25, 25));
    p.drawEllipse(disc);
    p.setPen(QPen(QColor(80, 80, 80), s / 80.0));
    p.setBrush(Qt::NoBrush);
    // The three groove rings have radii 0.36, 0.30 and 0.24 of s, all inside the disc, whose
    // radius is 0.44 of s.
    for (double f : {0.36, 0.30, 0.24})
        p.drawEllipse(disc.center(), s * f, s * f);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 40));
    p.drawEllipse(disc.center(), s * 0.14, s * 0.14);
    p.setBrush(Qt::white);
    p.drawEllipse(disc.center(), s * 0.03, s * 0.03);
}

void drawSheetMusic(QPainter& p, double s, const QRectF&)
{
    p.setPen(QPen(QColor(90, 90, 90), std::max(1.0, s / 32.0)));
    p.setBrush(QColor(255, 255, 245));
    p.drawRect(QRectF(s * 0.1, s * 0.06, s * 0.8, s * 0.88));
    p.setPen(QPen(Qt::black, std::max(0.8, s / 60.0)));
    for (int i = 0; i < 5; ++i) {
        const double y = s * (0.3 + i * 0.09);
        p.drawLine(QPointF(s * 0.16, y), QPointF(s * 0.84, y));
    }
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(s * 0.45, s * 0.615), s * 0.07, s * 0.05);
    p.setPen(QPen(Qt::black, std::max(1.0, s / 30.0)));
    p.drawLine(QPointF(s * 0.515, s * 0.61), QPointF(s * 0.515, s * 0.2));
}

// Plain drawings, so the program needs no image files of uncertain licence. The kinds name theirs.
const QHash<QString, Drawing>& drawings()
{
    // This function-local static is built once on the first call and is shared by drawnIcon and
    // HasKindPicture. Its keys are the icon names that kinds carry.
    static const QHash<QString, Drawing> all = {
        {QStringLiteral("book"), drawBook},
        {QStringLiteral("program-disc"),
         [](QPainter& p, double, const QRectF& disc) {
             drawDisc(p, disc, QColor(40, 100, 200), QColor(20, 50, 110));
             discMark(p, disc, Mark::Window);
         }},
        {QStringLiteral("music-disc"),
         [](QPainter& p, double, const QRectF& disc) {
             drawDisc(p, disc, QColor(220, 160, 0), QColor(120, 80, 0));
             discMark(p, disc, Mark::Note);
         }},
        {QStringLiteral("video-disc"),
         [](QPainter& p, double, const QRectF& disc) {
             drawDisc(p, disc, QColor(30, 150, 60), QColor(10, 80, 30));
             discMark(p, disc, Mark::Play);
         }},
        {QStringLiteral("vinyl"), drawVinyl},
        {QStringLiteral("video-cassette"),
         [](QPainter& p, double s, const QRectF&) {
             drawReels(p, QRectF(s * 0.04, s * 0.18, s * 0.92, s * 0.64), QColor(40, 40, 40),
                       QColor(150, 150, 150));
         }},
        {QStringLiteral("audio-cassette"),
         [](QPainter& p, double s, const QRectF&) {
             drawReels(p, QRectF(s * 0.08, s * 0.24, s * 0.84, s * 0.52), QColor(225, 90, 40),
                       QColor(250, 235, 210));
         }},
        {QStringLiteral("dvd"),
         [](QPainter& p, double, const QRectF& disc) {
             drawDisc(p, disc, QColor(130, 50, 170), QColor(70, 20, 100));
             discMark(p, disc, Mark::Layers);
         }},
        {QStringLiteral("sheet-music"), drawSheetMusic},
    };
    return all;
}

QPixmap drawnIcon(int kind, int size)
{
    QPixmap pm(size, size);
    // The pixmap is filled transparent so that the corners outside the drawn shapes show whatever
    // lies behind the icon.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    const QRectF disc(s * 0.06, s * 0.06, s * 0.88, s * 0.88);
    const Core::KindInfo* k = Core::FindKind(kind);
    // An unknown kind number and an icon name missing from the table both give a null Drawing,
    // because QHash::value returns a default-constructed value. In both cases the grey disc is
    // drawn instead.
    if (const Drawing draw = k ? drawings().value(k->icon) : nullptr)
        draw(p, s, disc);
    else
        drawDisc(p, disc, Qt::lightGray, Qt::darkGray);
    return pm;
}

} // namespace

QPixmap KindPixmap(int kind, int size)
{
    return drawnIcon(kind, size);
}

bool HasKindPicture(const QString& name)
{
    return drawings().contains(name);
}

QIcon KindIcon(int kind)
{
    QIcon icon;
    // Drawing each size separately lets QIcon pick an exact pixmap instead of scaling one drawing
    // up or down.
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(drawnIcon(kind, size));
    return icon;
}

QPixmap AttachedPicture(const QString& connection, int az, int size)
{
    // A non-positive az never reaches the database, so an unsaved item simply has no picture.
    if (az <= 0)
        return QPixmap();
    QStringList paths;
    try {
        QSqlQuery q = Engine::Database::exec(
            connection, QStringLiteral("SELECT doknev FROM megj WHERE konyv = :az ORDER BY doknev"),
            {{"az", az}});
        while (q.next())
            paths.append(q.value(0).toString());
    } catch (const Engine::DbError&) {
        return QPixmap(); // the picture is decoration; the editor opens without it
    }
    for (const QString& path : paths) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        // Paths that are missing or not in a readable image format are skipped, and the next path
        // in order is tried.
        if (!reader.canRead())
            continue;
        const QSize full = reader.size();
        // Scaling in the reader decodes a large file at reduced size. For example, 4000×3000 at
        // size 64 is read as 64×48. The later scaled() call still fits the result when the reader
        // reports no size or ignores the scaled size.
        if (full.isValid())
            reader.setScaledSize(full.scaled(size, size, Qt::KeepAspectRatio));
        const QImage img = reader.read();
        if (!img.isNull())
            return QPixmap::fromImage(img.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    return QPixmap();
}
