#pragma once

#include "engine/server.h"

#include <QDialog>
#include <QVariant>

#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace Engine {
class Table;
}

// The inventory mask's formatter (counter, mask) -> identifier; the catalogue's numbering owns it.
using MaskFormatter = std::function<QString(double value, const QString& mask)>;

// What the settings window needs of the main window: its cursor on the beallit table (closed
// between uses) and the formatter of the inventory mask.
struct SettingsContext
{
    Engine::Table* TblBeallit = nullptr;
    MaskFormatter formatMask;
};

// The "Beállítások" command. True when the user confirmed and the beallit row was saved.
bool EditSettings(const SettingsContext& context, QWidget* parent = nullptr);

// Identifiers hold at most this many characters.
constexpr int kAzonositoWidth = 10;

// Why the counter and mask of the beallit row cannot be saved; empty when they can.
QString NumberingError(const QVariant& leltszam, const QString& mask, const MaskFormatter& formatMask);

// Captions of the nine kind lines, tipus 1..9.
const std::array<QString, 9>& SettingsKindCaptions();

class Tfrm_Beallit : public QDialog
{
    Q_OBJECT

public:
    // The beallit row of context.TblBeallit must be in edit mode.
    Tfrm_Beallit(const SettingsContext& context, QWidget* parent = nullptr);

    void BitBtn1Click();
    void BitBtn2Click();
    // "Kapcsolat próba": tells whether the server typed in the group is reached and holds a catalogue.
    void ButtonProbaClick();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void FormShow();
    void Button1Click();

    SettingsContext m_context;
    bool m_shown = false;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton* BitBtn1 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QToolButton* BitBtn2 = nullptr;
    QListWidget* cb = nullptr;
    QLabel* Image1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* DBEdit1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* DBEdit2 = nullptr;
    QLabel* Label5 = nullptr;
    QSpinBox* SpinKolcsonNapok = nullptr;
    QGroupBox* GroupKiszolgalo = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* EditKiszolgalo = nullptr;
    QLabel* Label7 = nullptr;
    QSpinBox* SpinPort = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* EditAdatbazis = nullptr;
    QLabel* Label9 = nullptr;
    QLineEdit* EditFelhasznalo = nullptr;
    QPushButton* ButtonProba = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};

// What "Kapcsolat próba" says of server, asking its password when needed.
struct ServerProbe
{
    enum Outcome { Local, Ok, NoCatalogue, Failed };
    Outcome outcome = Failed;
    QString text; // Hungarian, for the user
};
ServerProbe ProbeServer(const Engine::ServerSettings& server, QWidget* parent = nullptr);
