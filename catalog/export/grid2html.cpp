/*
 * Shows a modal window that saves a grid's visible columns and rows as an HTML page, then
 * optionally opens it or mails it. The file field starts with a name built from the last used HTML
 * folder and the title. OK and E-Mail both go through WriteGridHtml, which creates the folder,
 * opens the target through the export file helpers and writes the page from a TableSource while
 * updating the progress bar. It then commits the file, so a failed export leaves an older file
 * unchanged. Only an accepted window stores the folder in Beall.HtmlPath.
 */
#include "catalog/export/grid2html.h"

#include "catalog/export/exportfile.h"
#include "catalog/export/gridhtml.h"
#include "catalog/export/mapimail.h"
#include "catalog/ui/beall.h"
#include "catalog/ui/dbgrid.h"
#include "catalog/ui/formutil.h"
#include "common/formpos.h"
#include "common/messages.h"
#include "common/modal.h"
#include "common/textutil.h"
#include "engine/table.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

QString ProposedHtmlName(const QString& folder, const QString& title)
{
    // ToFileName is applied to the title with its extension, so the extension goes through the
    // same conversion as the title.
    return folder + QLatin1Char('/') + ToFileName(title + QStringLiteral(".htm"));
}

Tfrm_Grid2Html::Tfrm_Grid2Html(DBGrid* grid, const QString& title, QWidget* parent)
    : QDialog(parent), m_grid(grid), m_title(title)
{
    setObjectName(QStringLiteral("frm_Grid2Html"));
    setWindowTitle(QStringLiteral("HTML export"));
    setModal(true);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    ApplyFontSize(this, Beall.FontSize);

    Label1 = new QLabel(QStringLiteral("Mentés helye"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(ProposedHtmlName(Beall.HtmlPath, title), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label1->setBuddy(Edit1);
    BitBtn1 = new QToolButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIcon(QIcon::fromTheme(QStringLiteral("document-save-as"),
                                      style()->standardIcon(QStyle::SP_DialogSaveButton)));
    BitBtn1->setToolTip(QStringLiteral("Mentés másként"));
    CheckBox1 = new QCheckBox(QStringLiteral("Mentés után megnyitás"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    Button3 = new QPushButton(QStringLiteral("E-Mail"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setAutoDefault(false);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Mégsem"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // A range of 0 to 1 at value 0 shows an empty bar until an export sets the real range.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    auto* main = new QVBoxLayout(this);
    main->addWidget(Label1);
    auto* file = new QHBoxLayout;
    file->addWidget(Edit1, 1);
    file->addWidget(BitBtn1);
    main->addLayout(file);
    auto* row = new QHBoxLayout;
    row->addWidget(CheckBox1);
    row->addStretch();
    row->addWidget(Button3);
    row->addWidget(Button1);
    row->addWidget(Button2);
    main->addLayout(row);
    main->addStretch();
    main->addWidget(ProgressBar1);
    setFixedSize(546, 158);

    InstallFocusHighlight(Edit1);
    connect(BitBtn1, &QToolButton::clicked, this, &Tfrm_Grid2Html::BitBtn1Click);
    connect(Button1, &QPushButton::clicked, this, &Tfrm_Grid2Html::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &Tfrm_Grid2Html::Button3Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrm_Grid2Html::showEvent(QShowEvent* e)
{
    if (!m_placed) {
        m_placed = true;
        // The position is restored on the first show only; done stores it on every close.
        RestoreFormPos(this);
    }
    QDialog::showEvent(e);
}

void Tfrm_Grid2Html::done(int result)
{
    StoreFormPos(this);
    QDialog::done(result);
}

void Tfrm_Grid2Html::BitBtn1Click()
{
    QString name = AskSaveFileName(this, QStringLiteral("Mentés"), Edit1->text(),
                                   QStringLiteral("HTML dokumentum (*.htm *.html)"));
    if (name.isEmpty())
        return;
    // A name without an extension gets .htm, so lista becomes lista.htm; a name with any
    // extension, even .txt, is kept as it is.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".htm");
    Edit1->setText(name);
}

bool Tfrm_Grid2Html::WriteGridHtml()
{
    const QString fileName = Edit1->text();
    QString reason;
    if (fileName.isEmpty()) {
        ShowError(QStringLiteral("Hiba: Nincs megadva a fájl neve."), this);
        return false;
    }
    const TableSource source(m_grid->table());
    // qMax keeps the range valid for an empty table, where a range of 0 to 0 would turn the bar
    // into a busy indicator.
    ProgressBar1->setRange(0, qMax(1, source.recordCount()));
    ProgressBar1->setValue(0);
    // The folder is created before the open, because OpenExportFile refuses a target whose folder
    // does not exist.
    if (!MakeFolderOf(fileName, &reason)) {
        ShowError(QStringLiteral("Hiba: ") + reason, this);
        return false;
    }
    QSaveFile out(fileName);
    if (!OpenExportFile(out, &reason)) {
        ShowError(QStringLiteral("Hiba: ") + reason, this);
        return false;
    }
    const HtmlResult r =
        WriteGridHtmlTo(&out, m_title, GridHtmlColumns(m_grid), source, QDateTime::currentDateTime(),
                        QGuiApplication::applicationDisplayName(), [this](int recNo) {
                            ProgressBar1->setValue(recNo);
                            // Events are processed at each progress report, but without user
                            // input, so the bar repaints while the buttons cannot be clicked again
                            // mid-export.
                            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                        });
    ProgressBar1->setValue(0);
    if (!r.ok)
        out.cancelWriting();
    if (!CommitExportFile(out, &reason)) {
        ShowError(QStringLiteral("Hiba: ") + reason, this);
        return false;
    }
    // The page is opened with its default program only after a successful commit.
    if (CheckBox1->isChecked())
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()));
    return true;
}

void Tfrm_Grid2Html::Button1Click()
{
    if (WriteGridHtml())
        accept();
}

void Tfrm_Grid2Html::Button3Click()
{
    // Unticking open-after-save keeps the page from also opening in the browser when it is mailed.
    // The window stays open after the mail is handed over.
    CheckBox1->setChecked(false);
    if (WriteGridHtml())
        SendMapiMail(QStringLiteral("Html küldés"), QStringLiteral("Html küldés"),
                     QFileInfo(Edit1->text()).absoluteFilePath());
}

void ExportGridToHtml(DBGrid* grid, const QString& title, QWidget* parent)
{
    // Nothing opens without a grid that is bound to a table.
    if (!grid || !grid->table())
        return;
    Tfrm_Grid2Html frm(grid, title, parent);
    if (ExecModal(frm) == QDialog::Accepted)
        Beall.HtmlPath = QFileInfo(frm.Edit1->text()).absolutePath();
}

void ExportGridToHtml(const ViewContext& view)
{
    // A view whose kind has no info exports nothing.
    if (const Core::KindInfo* k = view.info())
        ExportGridToHtml(view.grid, k->htmlTitle, view.window);
}
