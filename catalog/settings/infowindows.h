#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextBrowser;
class QTimer;

// Splash alpha: fully opaque at first, then lowered by this much every fade step; the window
// closes once it is at or below the last value.
inline constexpr int LogoAlphaStart = 255;
inline constexpr int LogoAlphaStep = 10;
inline constexpr int LogoAlphaLast = 33;
inline constexpr int LogoShowMs = 1000;
inline constexpr int LogoFadeMs = 21;

// The start-up splash: borderless, 600 × 200, centred on the desktop, on top; it stays fully
// visible for a second, then fades out and closes (and frees) itself.
class Tfrm_Logo : public QWidget
{
    Q_OBJECT

public:
    explicit Tfrm_Logo(QWidget* parent = nullptr);
    int alpha() const { return m_alpha; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Timer1Timer();
    void Timer2Timer();

    int m_alpha = LogoAlphaStart;
    QLabel* Image1 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
};

// "Névjegy": the banner, the product label, the usage terms and the maker's contact data.
class Tfrm_Nevjegy : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrm_Nevjegy(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;
};

// "Fontos információk": the read-only text of ReadmeText(), its place kept in the settings file.
class Tfrm_Readme : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrm_Readme(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;

private:
    bool m_placed = false;
};

// "Újdonságok honlapomon": the news page that comes with the program; its links open in the
// desktop's browser.
class Tfrm_Reklam : public QWidget
{
    Q_OBJECT

public:
    explicit Tfrm_Reklam(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;

private:
    QTextBrowser* WebBrowser1 = nullptr;
};

QString UsageTermsText();
QString ContactText();
QString ReadmeText();
// The shipped news page with the maker's addresses filled in.
QString NewsPageHtml();

void ShowNevjegy(QWidget* parent = nullptr);
void ShowReadme(QWidget* parent = nullptr);
