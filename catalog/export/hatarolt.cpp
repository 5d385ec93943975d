/*
 * A dialog that exports the records of an ExportSource to a file chosen by the user. The field
 * list, the separator and qualifier radio groups and the option boxes are read back by options()
 * and chosen() when Export is pressed. Button1Click sends names ending in .xls or .xlsx to
 * WriteXlsx and every other name to WriteDelimited. During a delimited export the write loop keeps
 * handing pending events to Qt, so the Stop button can clear m_running, and the progress callback
 * turns that into a stop. While m_running is set, done() refuses to close the window. The position
 * is restored on the first show and stored on close.
 */
#include "catalog/export/hatarolt.h"

#include "catalog/export/exportfile.h"
#include "catalog/export/xlsxexport.h"
#include "catalog/ui/beall.h"
#include "catalog/ui/formutil.h"
#include "common/folders.h"
#include "common/formpos.h"
#include "common/messages.h"
#include "common/modal.h"
#include "engine/table.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

QString HataroltFileFilter()
{
    // Four entries separated by ";;", as the Qt file dialogs split a filter string; the last one
    // lets any name through.
    return QStringLiteral("CSV állományok (*.csv);;Text állományok (*.txt);;Excel munkalap (*.xlsx *.xls);;"
                          "Minden állomány (*)");
}

QString ProposedExportName(const QString& fileName)
{
    // An empty name from the caller becomes File001.csv in the documents folder; any other name is
    // kept unchanged, even one without a suffix.
    return fileName.isEmpty() ? DocumentsFolder() + QStringLiteral("/File001.csv") : fileName;
}

bool IsSpreadsheetName(const QString& fileName)
{
    // QFileInfo::suffix is the text after the last dot, compared in upper case: "Lista.XLSX"
    // counts as a worksheet, while "lista.xlsx.bak" and a name with no dot do not.
    const QString suffix = QFileInfo(fileName).suffix().toUpper();
    return suffix == QLatin1String("XLS") || suffix == QLatin1String("XLSX");
}

namespace {

// Builds a titled box of radio buttons, one per item, checking only the one at index checked. Each
// button is also appended to the caller's list, so a button's index in that list is its item's
// position, which is what checkedItem reports.
QGroupBox* radioGroup(QWidget* parent, const QString& name, const QString& caption, const QStringList& items,
                      int checked, QList<QRadioButton*>& buttons)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    auto* layout = new QVBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], box);
        // Object names are the group name plus the item index, e.g. "RadioGroup2_0" for the first
        // separator.
        b->setObjectName(QStringLiteral("%1_%2").arg(name).arg(i));
        b->setChecked(i == checked);
        layout->addWidget(b);
        buttons.append(b);
    }
    return box;
}

// The position of the first checked button, or -1 when none is checked.
int checkedItem(const QList<QRadioButton*>& buttons)
{
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked())
            return i;
    return -1;
}

} // namespace

Tfrm_Hatarolt::Tfrm_Hatarolt(std::unique_ptr<ExportSource> source, const QString& fileName, QWidget* parent)
    : QDialog(parent), m_source(std::move(source))
{
    setObjectName(QStringLiteral("frm_Hatarolt"));
    setWindowTitle(QStringLiteral("Határolt szöveg export"));
    setModal(true);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    ApplyFontSize(this, Beall.FontSize);

    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    // One checkable row per source field, in the source's order and all checked at the start.
    // chosen() relies on this order, because its list lines up with fields() by index.
    for (const ExportField& f : m_source->fields()) {
        auto* item = new QListWidgetItem(f.name, CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Checked);
    }
    Button4 = new QPushButton(QStringLiteral("összes"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button5 = new QPushButton(QStringLiteral("egyik sem"), this);
    Button5->setObjectName(QStringLiteral("Button5"));
    // The separator starts on item 0 (semicolon) and the qualifier on item 2 (none); options()
    // maps these positions through SeparatorOfItem and QualifierOfItem.
    RadioGroup2 = radioGroup(this, QStringLiteral("RadioGroup2"), QStringLiteral("Határoló karakter"),
                             {QStringLiteral("Pontosvessző (;)"), QStringLiteral("Tabulátor"),
                              QStringLiteral("Vessző (,)"), QStringLiteral("Cső (|)")},
                             0, separatorItems);
    RadioGroup1 = radioGroup(
        this, QStringLiteral("RadioGroup1"), QStringLiteral("Szövegjelölő"),
        {QStringLiteral("Idézőjel (\")"), QStringLiteral("Aposztróf (')"), QStringLiteral("Semmi")}, 2,
        qualifierItems);
    CheckBox1 = new QCheckBox(QStringLiteral("Többsoros mezőket is kiírja"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    CheckBox2 = new QCheckBox(QStringLiteral("Eredeti mezőneveket használja"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox3 = new QCheckBox(QStringLiteral("Fejléc nem kell (az első sorban)"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    CheckBox4 = new QCheckBox(QStringLiteral("Export után megnyitás"), this);
    CheckBox4->setObjectName(QStringLiteral("CheckBox4"));
    Label1 = new QLabel(QStringLiteral("Filenév"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(ProposedExportName(fileName), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label1->setBuddy(Edit1);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setIcon(QIcon::fromTheme(QStringLiteral("document-save-as"),
                                           style()->standardIcon(QStyle::SP_DialogSaveButton)));
    SpeedButton1->setToolTip(QStringLiteral("Mentés másként"));
    Button1 = new QPushButton(QStringLiteral("Export indítás"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button3 = new QPushButton(QStringLiteral("Megállít"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    // Stop is enabled only while a delimited export is running.
    Button3->setEnabled(false);
    Button2 = new QPushButton(QStringLiteral("Bezár"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // A 0..1 range at value 0 shows an empty bar until an export sets the real range.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    auto* right = new QVBoxLayout;
    auto* checks = new QHBoxLayout;
    checks->addWidget(Button4);
    checks->addWidget(Button5);
    checks->addStretch();
    right->addLayout(checks);
    auto* groups = new QHBoxLayout;
    groups->addWidget(RadioGroup2);
    groups->addWidget(RadioGroup1);
    right->addLayout(groups);
    right->addWidget(CheckBox1);
    right->addWidget(CheckBox2);
    right->addWidget(CheckBox3);
    right->addWidget(CheckBox4);
    right->addStretch();
    right->addWidget(Label1);
    auto* file = new QHBoxLayout;
    file->addWidget(Edit1, 1);
    file->addWidget(SpeedButton1);
    right->addLayout(file);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button3);
    buttons->addWidget(Button2);
    right->addLayout(buttons);
    auto* top = new QHBoxLayout;
    top->addWidget(CheckListBox1, 2);
    top->addLayout(right, 3);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addWidget(ProgressBar1);
    // The window has a fixed size; the lists and group boxes have to fit inside it.
    setFixedSize(635, 387);

    InstallFocusHighlight(Edit1);
    connect(Button4, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < CheckListBox1->count(); ++i)
            CheckListBox1->item(i)->setCheckState(Qt::Checked);
    });
    connect(Button5, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < CheckListBox1->count(); ++i)
            CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
    });
    connect(Button1, &QPushButton::clicked, this, &Tfrm_Hatarolt::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &Tfrm_Hatarolt::Button3Click);
    // Close goes through reject and so through done(), which ignores it while an export runs.
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton1, &QToolButton::clicked, this, &Tfrm_Hatarolt::SpeedButton1Click);
}

Tfrm_Hatarolt::~Tfrm_Hatarolt() = default;

void Tfrm_Hatarolt::showEvent(QShowEvent* e)
{
    // The stored position is applied once, before the base class shows the window, so a later hide
    // and show leaves wherever the user moved it.
    if (!m_placed) {
        m_placed = true;
        RestoreFormPos(this);
    }
    QDialog::showEvent(e);
}

void Tfrm_Hatarolt::done(int result)
{
    // accept and reject both end up here; returning without calling the base keeps the dialog
    // open.
    if (m_running)
        return; // the export finishes or is stopped first
    StoreFormPos(this);
    QDialog::done(result);
}

// One flag per row of the field list, true when it is checked. Its indexes match the source's
// fields.
QList<bool> Tfrm_Hatarolt::chosen() const
{
    QList<bool> list;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        list.append(CheckListBox1->item(i)->checkState() == Qt::Checked);
    return list;
}

DelimitedOptions Tfrm_Hatarolt::options() const
{
    DelimitedOptions o;
    // checkedItem gives the position of the chosen radio button; the two map functions turn that
    // position into the character the writer uses.
    o.separator = SeparatorOfItem(checkedItem(separatorItems));
    o.qualifier = QualifierOfItem(checkedItem(qualifierItems));
    o.memos = CheckBox1->isChecked();
    o.realNames = CheckBox2->isChecked();
    o.noHeader = CheckBox3->isChecked();
    o.chosen = chosen();
    return o;
}

void Tfrm_Hatarolt::SpeedButton1Click()
{
    // A cancelled dialog returns an empty name, and the current file name is then kept.
    QString name = AskSaveFileName(this, QStringLiteral("Mentés"), Edit1->text(), HataroltFileFilter());
    if (name.isEmpty())
        return;
    // A name typed without a suffix becomes a CSV name, e.g. "lista" becomes "lista.csv", so it is
    // not taken for a worksheet.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".csv");
    Edit1->setText(name);
}

void Tfrm_Hatarolt::Button3Click()
{
    // Only clears the flag. The click reaches this slot through the processEvents call inside the
    // export's progress callback, and the callback then returns false.
    m_running = false;
}

void Tfrm_Hatarolt::Button1Click()
{
    // A second click can arrive through processEvents while an export is in progress; this guard
    // stops it from starting another export over the same file.
    if (m_running)
        return;
    // With no file name the save dialog is offered first; if it is cancelled as well, nothing is
    // exported.
    if (Edit1->text().isEmpty()) {
        SpeedButton1Click();
        if (Edit1->text().isEmpty())
            return;
    }
    const QString fileName = Edit1->text();
    const bool ok = IsSpreadsheetName(fileName) ? exportXlsx(fileName) : exportDelimited(fileName);
    // The file is opened and the window closed only after a successful export with "open after
    // export" ticked. Otherwise the window stays open for another export.
    if (ok && CheckBox4->isChecked()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()));
        accept();
    }
}

bool Tfrm_Hatarolt::exportDelimited(const QString& fileName)
{
    const DelimitedOptions o = options();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a stopped or
    // failed export leaves any existing file untouched.
    QSaveFile out(fileName);
    QString reason;
    if (!OpenExportFile(out, &reason)) {
        ShowError(QStringLiteral("Hiba: ") + reason, this);
        return false;
    }
    Button3->setEnabled(true);
    m_running = true;
    // qMax keeps the range from becoming 0..0, which a QProgressBar shows as a busy indicator,
    // when the source has no records.
    ProgressBar1->setRange(0, qMax(1, m_source->recordCount()));
    ProgressBar1->setValue(0);
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    const int count = m_source->recordCount();
    // The bar moves at most about 500 times. For example, 100000 records give step 200, so the bar
    // is set at rows 200, 400 and so on; with 300 records the step is 1.
    const int step = qMax(1, count / 500);
    const DelimitedResult r = WriteDelimited(*m_source, o, &out, [this, &sinceEvents, count, step](int row) {
        // Pending events (the stop button, the bar) are looked at every few milliseconds, and the bar
        // moves in steps it can show: once per record would cost more than the export itself on a
        // large catalogue.
        if (sinceEvents.elapsed() >= 15) {
            QApplication::processEvents();
            sinceEvents.restart();
        }
        if (!m_running)
            return false;
        // row is 0-based. The second test sets the final value even when count is not a multiple
        // of step.
        if ((row + 1) % step == 0 || row + 1 == count)
            ProgressBar1->setValue(row + 1);
        return true;
    });
    // The state is cleared before any message box, so done() accepts Close again even when the
    // export failed.
    m_running = false;
    Button3->setEnabled(false);
    ProgressBar1->setValue(0);
    // After cancelWriting, the commit does not replace the target file.
    if (!r.ok)
        out.cancelWriting();
    if (!CommitExportFile(out, &reason)) {
        ShowError(QStringLiteral("Hiba: ") + reason, this);
        return false;
    }
    ShowInfo(fileName + QStringLiteral(" file kész."), this);
    // Characters missing from Windows-1250 were written as "?". Their count is reported after the
    // success message rather than as a failure.
    if (r.replacedValues > 0)
        ShowWarning(QStringLiteral("%1 névben vagy értékben olyan karakter volt, amely a fájl kódlapjában "
                                   "(Windows-1250) nem létezik; ezek helyén „?” áll a fájlban.")
                        .arg(r.replacedValues),
                    this);
    return true;
}

bool Tfrm_Hatarolt::exportXlsx(const QString& fileName)
{
    // Checked before the file is opened, so an empty source creates no file; WriteXlsx refuses an
    // empty source with the same text.
    if (m_source->recordCount() == 0) {
        ShowError(QStringLiteral("Hiba: Nincs egyetlen sor sem, amit a munkalapra lehetne írni; a fájl nem "
                                 "készült el."),
                  this);
        return false;
    }
    QSaveFile out(fileName);
    QString reason;
    if (!OpenExportFile(out, &reason)) {
        ShowError(QStringLiteral("Hiba: ") + reason, this);
        return false;
    }
    // This path does not set m_running, call processEvents or enable Stop, so a worksheet export
    // runs to the end and cannot be stopped.
    ProgressBar1->setRange(0, qMax(1, m_source->recordCount()));
    ProgressBar1->setValue(0);
    const int count = m_source->recordCount();
    const int step = qMax(1, count / 500);
    // The worksheet gets only the field selection; the separator, qualifier and header options
    // apply to delimited text alone.
    const XlsxResult r = WriteXlsx(*m_source, chosen(), &out, [this, count, step](int row) {
        if ((row + 1) % step == 0 || row + 1 == count)
            ProgressBar1->setValue(row + 1);
    });
    ProgressBar1->setValue(0);
    if (!r.ok) {
        // The output is discarded and the temporary file released. The writer's own error text is
        // shown, not the commit's reason.
        out.cancelWriting();
        CommitExportFile(out, &reason);
        ShowError(QStringLiteral("Hiba: ") + r.error, this);
        return false;
    }
    if (!CommitExportFile(out, &reason)) {
        ShowError(QStringLiteral("Hiba: ") + reason, this);
        return false;
    }
    // Texts longer than a cell allows were cut; the file is still complete and the export counts
    // as a success.
    if (r.cutTexts > 0)
        ShowWarning(QStringLiteral("%1 szöveg hosszabb volt, mint amennyit egy munkalap cellája elbír "
                                   "(32 767 karakter); ezek a cella végéig kerültek a fájlba.")
                        .arg(r.cutTexts),
                    this);
    return true;
}

void ExportDelimited(std::unique_ptr<ExportSource> source, const QString& fileName, QWidget* parent)
{
    // The dialog lives on the stack and owns the source, so both are released when ExecModal
    // returns.
    Tfrm_Hatarolt frm(std::move(source), fileName, parent);
    ExecModal(frm);
}

void ExportDelimited(Engine::Table* dataSet, const QString& fileName, QWidget* parent)
{
    // A null dataset opens no window.
    if (!dataSet)
        return;
    ExportDelimited(std::make_unique<TableSource>(dataSet), fileName, parent);
}
