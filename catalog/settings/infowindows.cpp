/*
 * Builds the informational windows: the fading start-up splash, the about dialog, the read-me text
 * and the news page. Tfrm_Logo runs two timers in turn: Timer1 holds the splash opaque for
 * LogoShowMs, then hands over to Timer2, which lowers the opacity every LogoFadeMs until the
 * window closes. The about and read-me dialogs run through ExecModal, while the news window is
 * shown without waiting; all of them delete themselves on close.
 */
#include "catalog/settings/infowindows.h"

#include "catalog/settings/infocommands.h"
#include "catalog/ui/beall.h"
#include "common/folders.h"
#include "common/formpos.h"
#include "common/maker.h"
#include "common/messages.h"
#include "common/modal.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

namespace {

void centreOnWorkArea(QWidget* w)
{
    const QRect area = WorkArea();
    // Integer halves of the spare room, offset by the work area's corner; for a 1920 × 1040 area
    // at (0, 40) and a 600 × 200 window this gives (660, 460).
    w->move(area.left() + (area.width() - w->width()) / 2, area.top() + (area.height() - w->height()) / 2);
}

QLabel* bannerLabel(QWidget* parent)
{
    auto* image = new QLabel(parent);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(BannerPicture());
    // Fixed at 600 × 200, the width of every window that shows the banner.
    image->setFixedSize(600, 200);
    return image;
}

} // namespace

// ---------------------------------------------------------------- splash

Tfrm_Logo::Tfrm_Logo(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frm_Logo"));
    // The splash frees itself once Timer2Timer closes it, so the creator need not keep the
    // pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    Image1 = bannerLabel(this);
    Image1->move(0, 0);
    setFixedSize(600, 200);
    // Centred after setFixedSize, because centreOnWorkArea uses the current size.
    centreOnWorkArea(this);
    // m_alpha starts at LogoAlphaStart (255), so the first opacity is 1.0.
    setWindowOpacity(m_alpha / 255.0);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(LogoShowMs);
    connect(Timer1, &QTimer::timeout, this, &Tfrm_Logo::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(LogoFadeMs);
    connect(Timer2, &QTimer::timeout, this, &Tfrm_Logo::Timer2Timer);
}

void Tfrm_Logo::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The show delay starts when the window is shown, not at construction.
    Timer1->start();
}

void Tfrm_Logo::Timer1Timer()
{
    Timer2->start();
    // Timer1 fires once per showing: it starts the fade and stops itself.
    Timer1->stop();
}

void Tfrm_Logo::Timer2Timer()
{
    // From 255 in steps of 10 the values run 245, 235 … 35, then 25 is at or below 33, so the
    // window closes after 23 steps, about half a second at 21 ms each, without ever reaching full
    // transparency.
    m_alpha -= LogoAlphaStep;
    if (m_alpha <= LogoAlphaLast) {
        Timer2->stop();
        // close() with WA_DeleteOnClose also frees the widget, so nothing may touch members after
        // it; hence the immediate return.
        close();
        return;
    }
    setWindowOpacity(m_alpha / 255.0);
}

// ---------------------------------------------------------------- about

QString UsageTermsText()
{
    return QStringLiteral("A programot magánszemélyek és szervezetek díjmentesen használhatják, "
                          "másolhatják és továbbadhatják. A program használatából eredő károkért "
                          "a szerző felelősséget nem vállal.");
}

QString ContactText()
{
    return QStringLiteral("Készítette: %1\nHonlap: %2\nLevél: %3")
        .arg(MakerName(), MakerWebAddress(), MakerMailAddress());
}

Tfrm_Nevjegy::Tfrm_Nevjegy(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_Nevjegy"));
    setWindowTitle(QStringLiteral("Névjegy"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* image = bannerLabel(this);

    auto* terms = new QLabel(UsageTermsText(), this);
    terms->setObjectName(QStringLiteral("lblJogallas"));
    terms->setWordWrap(true);
    terms->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* product = new QLabel(ProgramProductName() + QLatin1Char('\n') + ProgramVersionText(), this);
    product->setObjectName(QStringLiteral("ProductName"));
    QFont big = product->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    product->setFont(big);
    product->setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto* contact = new QLabel(ContactText(), this);
    contact->setObjectName(QStringLiteral("lblElerhetoseg"));
    contact->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* middle = new QHBoxLayout;
    middle->addWidget(terms, 1);
    middle->addWidget(product);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(contact, 1);
    bottom->addWidget(ok, 0, Qt::AlignBottom);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 12);
    body->addLayout(middle, 1);
    body->addLayout(bottom);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(image);
    root->addLayout(body, 1);
    resize(600, 444);
}

void Tfrm_Nevjegy::showEvent(QShowEvent* e)
{
    // The font size is applied at each showing, before the size is fixed, so sizeHint reflects the
    // chosen font.
    ApplyFontSize(this, Beall.FontSize);
    // A fixed dialog, as large as its texts need at the chosen font size.
    setFixedSize(QSize(600, 444).expandedTo(sizeHint()));
    centreOnWorkArea(this);
    QDialog::showEvent(e);
}

void ShowNevjegy(QWidget* parent)
{
    auto* about = new Tfrm_Nevjegy(parent);
    // The dialog frees itself on close through WA_DeleteOnClose, so the pointer is not used after
    // ExecModal.
    ExecModal(*about);
}

// ---------------------------------------------------------------- important information

QString ReadmeText()
{
    const QString dashes(60, QLatin1Char('-'));
    QStringList lines;
    lines << ProgramProductName() + QLatin1Char(' ') + ProgramVersionText() << dashes
          << QStringLiteral("Fontos információk") << dashes << QString() << QStringLiteral("1. Jogállás")
          << UsageTermsText() << QString() << QStringLiteral("2. Hardware / Software igény")
          << QStringLiteral(
                 "Bármely Linux asztali környezet, amelyben a Qt 6 könyvtárai telepítve vannak. "
                 "Más programot nem kell telepíteni; az adatbázis a program saját állományaiban van.")
          << QStringLiteral(
                 "Több gépről, a program több példányával is lehet ugyanazon az adatbázis mappán "
                 "dolgozni. Egy gépen is futhat több példány, ha külön mappákba telepítették őket.")
          << QString() << QStringLiteral("3. Elérés") << ContactText();
    // The empty QString entries become blank lines between the numbered sections.
    return lines.join(QLatin1Char('\n'));
}

Tfrm_Readme::Tfrm_Readme(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_Readme"));
    setWindowTitle(QStringLiteral("Fontos információk"));
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(true);
    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setPlainText(ReadmeText());
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(memo);
    resize(560, 420);
}

void Tfrm_Readme::showEvent(QShowEvent* e)
{
    // The stored place is restored only on the first showing, so a re-shown dialog stays where the
    // user moved it.
    if (!m_placed) {
        m_placed = true;
        RestoreFormPos(this);
    }
    QDialog::showEvent(e);
}

void Tfrm_Readme::done(int result)
{
    // Accepting, rejecting and closing all pass through done(), so the place is saved however the
    // dialog ends.
    StoreFormPos(this);
    QDialog::done(result);
}

void ShowReadme(QWidget* parent)
{
    auto* readme = new Tfrm_Readme(parent);
    ExecModal(*readme);
}

// ---------------------------------------------------------------- news

QString NewsPageHtml()
{
    // A Qt resource built into the program; when it cannot be opened the news window stays blank.
    QFile page(QStringLiteral(":/info/ujdonsag.html"));
    if (!page.open(QIODevice::ReadOnly))
        return QString();
    QString html = QString::fromUtf8(page.readAll());
    // The longer placeholders {honlapnev} and {levelcim} do not contain the shorter ones with
    // their closing brace, so replacing {honlap} and {level} first leaves them intact.
    html.replace(QStringLiteral("{honlap}"), MakerHomePage());
    html.replace(QStringLiteral("{honlapnev}"), MakerWebAddress());
    html.replace(QStringLiteral("{level}"), MakerMailUrl().toString(QUrl::FullyEncoded));
    html.replace(QStringLiteral("{levelcim}"), MakerMailAddress());
    html.replace(QStringLiteral("{termek}"), ProgramProductName() + QLatin1Char(' ') + ProgramVersionText());
    return html;
}

Tfrm_Reklam::Tfrm_Reklam(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("frm_Reklam"));
    setWindowTitle(QStringLiteral("Újdonságok honlapomon"));
    setAttribute(Qt::WA_DeleteOnClose);
    WebBrowser1 = new QTextBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    // Links are not followed inside the browser; anchorClicked hands each one to OpenUrl, so it
    // opens on the desktop or goes to the test hook.
    WebBrowser1->setOpenLinks(false);
    connect(WebBrowser1, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (!OpenUrl(url))
            ShowError(
                QStringLiteral("A hivatkozás nem nyitható meg: a gépen nincs hozzá beállított program."),
                this);
    });
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(WebBrowser1);
    resize(430, 262);
    centreOnWorkArea(this);
}

void Tfrm_Reklam::showEvent(QShowEvent* e)
{
    // The page is built only while the document is empty, so repeated showings do not rebuild it;
    // an empty result leaves the document empty and the load is tried again.
    if (WebBrowser1->document()->isEmpty())
        WebBrowser1->setHtml(NewsPageHtml());
    QWidget::showEvent(e);
}
