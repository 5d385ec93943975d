/*
 * Shows a modal window that prints a shelf label for one catalogue item. The constructor reads the
 * item's shelf name, author, title and serial number once through ReadLabelValues into m_values,
 * shows them in a framed preview, and fills the printer and label file fields from the Dymo
 * settings section. OK checks both fields and writes the printlabel command into Dymo.bat in the
 * settings folder through the export file helpers. It then starts printlabel directly, passing the
 * same values as an argument list. Whichever way the window closes, done writes the printer and
 * label file back to the settings and saves the window bounds.
 */
#include "catalog/export/dymo.h"

#include "catalog/export/exportfile.h"
#include "catalog/ui/beall.h"
#include "catalog/ui/formutil.h"
#include "common/folders.h"
#include "common/formpos.h"
#include "common/guarded.h"
#include "common/messages.h"
#include "common/modal.h"
#include "common/settingsfile.h"
#include "engine/database.h"
#include "engine/dberror.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QSqlQuery>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Settings section holding the keys Printer and UgyfFile; the constructor reads both and done
// writes both back.
const QString kSection = QStringLiteral("Dymo");

// Builds one centred, bold preview line on the framed panel. Plain text format keeps a database
// value that contains markup from being shown as rich text.
QLabel* labelLine(QWidget* parent, const QString& name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Arial"), 10);
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// Yields empty when the file is missing or names a folder, so the label file field starts blank
// rather than proposing a path that the OK check would refuse.
QString DefaultLabelFile()
{
    const QString file = HomeDir() + QStringLiteral("/ugyfcimke.lwl");
    return QFileInfo(file).isFile() ? file : QString();
}

// Reads one row by item id; the outer join keeps an item without a shelf, leaving polcNev empty.
// When no row matches, every value stays empty. A null serial number stays empty, and any other
// goes through toLongLong, so a stored 42 becomes "42".
LabelValues ReadLabelValues(int az)
{
    LabelValues v;
    QSqlQuery q =
        Engine::Database::exec(CatalogConnection(),
                               QStringLiteral("SELECT\n"
                                              " polc.polc_nev,konyv.szerzo,konyv.cim,konyv.sorszam\n"
                                              "FROM konyv\n"
                                              " LEFT OUTER JOIN polc ON (konyv.polc=polc.polc)\n"
                                              "WHERE az=:paz;"),
                               {{QStringLiteral("paz"), az}});
    if (q.next()) {
        v.polcNev = q.value(0).toString();
        v.szerzo = q.value(1).toString();
        v.cim = q.value(2).toString();
        if (!q.value(3).isNull())
            v.sorszam = QString::number(q.value(3).toLongLong());
    }
    return v;
}

Tfrm_Dymo::Tfrm_Dymo(int az, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_Dymo"));
    setWindowTitle(QStringLiteral("DYMO etikett nyomtatás"));
    setModal(true);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    ApplyFontSize(this, Beall.FontSize);

    Label1 = new QLabel(QStringLiteral("Nyomtató"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Editable with NoInsert: a printer name typed by hand is used as is but is not added to the
    // list, and the stored name is shown even when that printer is not installed.
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems(QPrinterInfo::availablePrinterNames());
    ComboBox1->setEditText(IniReadString(kSection, QStringLiteral("Printer"), QString()));
    Label1->setBuddy(ComboBox1);
    Label3 = new QLabel(QStringLiteral("Cimke file"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    // The stored label file comes first; DefaultLabelFile is used only when nothing is stored.
    Edit2 = new QLineEdit(IniReadString(kSection, QStringLiteral("UgyfFile"), DefaultLabelFile()), this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Label3->setBuddy(Edit2);
    BitBtn1 = new QToolButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIcon(QIcon::fromTheme(QStringLiteral("document-open"),
                                      style()->standardIcon(QStyle::SP_DialogOpenButton)));
    BitBtn1->setToolTip(QStringLiteral("Cimke file megnyitás"));

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setStyleSheet(
        QStringLiteral("#Shape1 { border: 2px solid black; border-radius: 12px; background: white; }"));
    lblPolc = labelLine(Shape1, QStringLiteral("lblPolc"));
    lblSorszam = labelLine(Shape1, QStringLiteral("lblSorszam"));
    lblSzerzo = labelLine(Shape1, QStringLiteral("lblSzerzo"));
    lblCim = labelLine(Shape1, QStringLiteral("lblCim"));
    auto* shape = new QVBoxLayout(Shape1);
    for (QLabel* l : {lblPolc, lblSorszam, lblSzerzo, lblCim})
        shape->addWidget(l);
    Label4 =
        new QLabel(QStringLiteral("Az azonosító mezőben található értéket a címkén vonalkódként is meg lehet "
                                  "jeleníteni."),
                   this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setWordWrap(true);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(
        QIcon::fromTheme(QStringLiteral("printer"), style()->standardIcon(QStyle::SP_ComputerIcon))
            .pixmap(48, 48));
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(QStringLiteral("Mégsem"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(ComboBox1, 0, 1, 1, 2);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(BitBtn1, 1, 2);
    grid->setColumnStretch(1, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(Shape1, 2);
    auto* note = new QVBoxLayout;
    note->addWidget(Label4);
    note->addWidget(Image1, 0, Qt::AlignCenter);
    note->addStretch();
    middle->addLayout(note, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(middle, 1);
    main->addLayout(buttons);
    resize(616, 259);

    // If ReadLabelValues throws, the assignment is never reached, so m_values keeps its empty
    // values and the preview lines below come out blank.
    Guarded(this, [&] { m_values = ReadLabelValues(az); });
    lblPolc->setText(m_values.polcNev);
    // The preview pads the serial number to eight digits, so "42" is shown as "00000042", while
    // m_values keeps the unpadded form that goes on the label. An empty serial stays blank instead
    // of turning into zeros.
    lblSorszam->setText(m_values.sorszam.isEmpty() ? QString()
                                                   : QStringLiteral("%1").arg(m_values.sorszam.toLongLong(),
                                                                              8, 10, QLatin1Char('0')));
    lblSzerzo->setText(m_values.szerzo);
    lblCim->setText(m_values.cim);

    InstallFocusHighlight(ComboBox1);
    InstallFocusHighlight(Edit2);
    connect(BitBtn1, &QToolButton::clicked, this, &Tfrm_Dymo::BitBtn1Click);
    connect(Button1, &QPushButton::clicked, this, &Tfrm_Dymo::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrm_Dymo::showEvent(QShowEvent* e)
{
    // Bounds are restored on the first show only, so hiding and showing the window again keeps
    // where the user moved it. The deselect clears any selection on the printer name in the combo
    // box's line edit.
    if (!m_placed) {
        m_placed = true;
        RestoreFormBounds(this);
        ComboBox1->lineEdit()->deselect();
    }
    QDialog::showEvent(e);
}

void Tfrm_Dymo::done(int result)
{
    // The choices are kept whichever button closed the window.
    const bool stored = IniWriteString(kSection, QStringLiteral("Printer"), ComboBox1->currentText()) &&
                        IniWriteString(kSection, QStringLiteral("UgyfFile"), Edit2->text());
    // The && skips the UgyfFile write when the Printer write already failed. Either failure gives
    // one error message, and the window still stores its bounds and closes.
    if (!stored)
        ShowError(IniWriteErrorText(), this);
    StoreFormBounds(this);
    QDialog::done(result);
}

void Tfrm_Dymo::BitBtn1Click()
{
    const QString file = AskOpenFileName(this, QStringLiteral("Cimke file megnyitás"), Edit2->text(),
                                         QStringLiteral("Cimke file-ok (*.lwl)"));
    // An empty name means the file dialog was cancelled, so the field keeps its previous path.
    if (!file.isEmpty())
        Edit2->setText(file);
}

// Checks the printer first, then the label file, putting focus on the first failing field and
// leaving the window open. Every failure below also returns without closing, so only a started
// print accepts the window.
void Tfrm_Dymo::Button1Click()
{
    const QString printer = ComboBox1->currentText();
    if (printer.isEmpty()) {
        ShowError(QStringLiteral("Válassz nyomtatót!"), this);
        ComboBox1->setFocus();
        return;
    }
    const QString labelFile = Edit2->text();
    // The label file must exist as a regular file; an empty field, a folder or a missing path is
    // refused.
    if (labelFile.isEmpty() || !QFileInfo(labelFile).isFile()) {
        ShowError(QStringLiteral("Válassz címke file-t!"), this);
        Edit2->setFocus();
        return;
    }
    // Dymo.bat is written before printlabel is looked up, so the command is kept even when the
    // program cannot be found, and the message below names the batch file.
    const QString batch = HomeDir() + QStringLiteral("/Dymo.bat");
    QSaveFile out(batch);
    QString reason;
    if (!OpenExportFile(out, &reason)) {
        ShowError(QStringLiteral("Hiba: ") + reason, this);
        return;
    }
    const QByteArray line = DymoBatchLine(printer, m_values, labelFile);
    // A short write cancels the save, so CommitExportFile below fails and any earlier Dymo.bat is
    // left as it was.
    if (out.write(line) != line.size())
        out.cancelWriting();
    if (!CommitExportFile(out, &reason)) {
        ShowError(QStringLiteral("Hiba: ") + reason, this);
        return;
    }
    // The command is started directly with its arguments, so nothing in a value can run as a command.
    const QString program = FindPrintLabel(HomeDir());
    if (program.isEmpty()) {
        ShowError(
            QStringLiteral("A címkenyomtató programja (printlabel) nem található sem a keresési úton, sem a "
                           "beállítások mappájában (%1), ezért a címke nem nyomtatható. A parancs a(z) %2 "
                           "fájlba került.")
                .arg(QDir::toNativeSeparators(HomeDir()), QDir::toNativeSeparators(batch)),
            this);
        return;
    }
    // printlabel runs detached, with the settings folder as its working directory. The window does
    // not wait for it, so a print that fails later is not reported here.
    if (!QProcess::startDetached(program, PrintLabelArguments(printer, m_values, labelFile), HomeDir())) {
        ShowError(QStringLiteral("A címkenyomtató programja (%1) nem indítható el.")
                      .arg(QDir::toNativeSeparators(program)),
                  this);
        return;
    }
    accept();
}

void PrintShelfLabel(int az, QWidget* parent)
{
    // The window lives on the stack for the modal run. Its result is not used, since done has
    // already stored the settings.
    Tfrm_Dymo frm(az, parent);
    ExecModal(frm);
}
