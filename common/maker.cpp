/*
 * Holds the fixed texts that name the maker and the program, and draws two pictures in code with
 * QPainter: the 600 × 200 banner and a multi-size window icon. Both pictures share drawEmblem,
 * which paints on a 64-unit grid scaled to the box it is given. Neither picture needs image files.
 */
#include "common/maker.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

QString MakerName()
{
    return QStringLiteral("Ferolin");
}

QString MakerWebAddress()
{
    return QStringLiteral("www.vemla.example.org");
}

QString MakerHomePage()
{
    // Built from the printed address, so the printed and the opened address cannot differ.
    return QStringLiteral("https://") + MakerWebAddress() + QLatin1Char('/');
}

QString MakerMailAddress()
{
    return QStringLiteral("ferolin@vemla.example.org");
}

QString ProgramProductName()
{
    return QStringLiteral("Vemla Lerovani");
}

QString ProgramVersionText()
{
    return QStringLiteral("V8.0.0.233");
}

namespace {

// A closed book seen from the side and a disc behind it: the two halves of the collection.
void drawEmblem(QPainter& p, const QRectF& box)
{
    // The emblem is laid out on a 64 × 64 grid. Only the box's width sets the scale, so a box that
    // is not square still gets a square emblem.
    const double u = box.width() / 64.0;
    // Saved and restored so the translation and scale do not carry into the caller's later
    // drawing, such as the banner text.
    p.save();
    p.translate(box.topLeft());
    p.scale(u, u);
    p.setRenderHint(QPainter::Antialiasing);

    // The focal point sits up and to the left of the centre, which places the light highlight
    // there.
    QRadialGradient disc(QPointF(40, 26), 22, QPointF(34, 20));
    disc.setColorAt(0, QColor(250, 250, 255));
    disc.setColorAt(0.6, QColor(176, 196, 222));
    disc.setColorAt(1, QColor(112, 128, 160));
    p.setPen(QPen(QColor(60, 70, 90), 1.2));
    p.setBrush(disc);
    // The disc spans x 19 to 61. It is drawn first so that the book, from x 6 to 40, covers its
    // left part.
    p.drawEllipse(QPointF(40, 26), 21, 21);
    p.setBrush(QColor(60, 70, 90));
    p.drawEllipse(QPointF(40, 26), 4, 4);

    p.setPen(QPen(QColor(70, 30, 20), 1.4));
    p.setBrush(QColor(178, 34, 34));
    p.drawRoundedRect(QRectF(6, 20, 34, 40), 3, 3);
    p.setBrush(QColor(245, 235, 210));
    // A pale strip just inside and past the book's right edge, standing for the page edges.
    p.drawRect(QRectF(36, 23, 5, 34));
    p.setPen(QPen(QColor(240, 200, 90), 2));
    p.drawLine(QPointF(12, 30), QPointF(32, 30));
    p.drawLine(QPointF(12, 50), QPointF(32, 50));
    p.restore();
}

} // namespace

QPixmap BannerPicture()
{
    // The image is not cleared, but the fillRect below covers every pixel.
    QImage img(600, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 600, 200);
    sky.setColorAt(0, QColor(16, 40, 86));
    sky.setColorAt(1, QColor(24, 110, 130));
    p.fillRect(img.rect(), sky);

    // Shelf lines in the background.
    p.setPen(QPen(QColor(255, 255, 255, 28), 3));
    // Draws lines at y = 40, 88, 136 and 184.
    for (int y = 40; y < 200; y += 48)
        p.drawLine(0, y, 600, y);

    // The emblem fills 28 to 172 horizontally, leaving the text to start at x = 190.
    drawEmblem(p, QRectF(28, 28, 144, 144));

    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(50);
    title.setBold(true);
    // Whatever font stands in for Arial, the name stays whole.
    while (title.pixelSize() > 20 && QFontMetrics(title).horizontalAdvance(ProgramProductName()) > 390)
        title.setPixelSize(title.pixelSize() - 2);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(190, 36, 400, 70), Qt::AlignLeft | Qt::AlignVCenter, ProgramProductName());

    QFont sub(QStringLiteral("Arial"));
    sub.setPixelSize(20);
    p.setFont(sub);
    p.setPen(QColor(220, 235, 245));
    p.drawText(QRectF(192, 108, 400, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Könyvek és felvételek nyilvántartása"));
    p.drawText(QRectF(192, 140, 400, 30), Qt::AlignLeft | Qt::AlignVCenter, MakerWebAddress());
    // Painting is ended before the image is read into the pixmap.
    p.end();
    return QPixmap::fromImage(img);
}

QIcon ProgramIcon()
{
    QIcon icon;
    // One pixmap per size, so QIcon can pick the size closest to what each place asks for.
    for (int size : {16, 24, 32, 48, 64, 128}) {
        QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
        // Cleared to transparent because the rounded corners leave the pixels outside them
        // undrawn.
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(16, 60, 100));
        // The corner radius scales with the size: 32 pixels gives about 5.3.
        p.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        drawEmblem(p, QRectF(0, 0, size, size));
        p.end();
        icon.addPixmap(QPixmap::fromImage(img));
    }
    return icon;
}
