#pragma once

#include "catalog/ui/viewcontext.h"

#include <QDialog>

class DBGrid;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

// "HTML export": the grid of a view as an HTML page, opened in the browser or handed to the mail program.
class Tfrm_Grid2Html : public QDialog
{
    Q_OBJECT

public:
    Tfrm_Grid2Html(DBGrid* grid, const QString& title, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton* BitBtn1 = nullptr;
    QCheckBox* CheckBox1 = nullptr; // Mentés után megnyitás
    QPushButton* Button3 = nullptr; // E-Mail
    QPushButton* Button1 = nullptr; // OK
    QPushButton* Button2 = nullptr; // Mégsem
    QProgressBar* ProgressBar1 = nullptr;

    // Writes the page to the file named in Edit1; false (after telling the user) when it could not.
    bool WriteGridHtml();
    void Button1Click();
    void Button3Click();
    void BitBtn1Click();

protected:
    void done(int result) override;
    void showEvent(QShowEvent* e) override;

private:
    DBGrid* m_grid;
    QString m_title;
    bool m_placed = false;
};

// The page's file name in folder: the title made safe for a file name, with ".htm".
QString ProposedHtmlName(const QString& folder, const QString& title);

// Opens the export window modally; after OK the next export of the run proposes the folder used.
void ExportGridToHtml(DBGrid* grid, const QString& title, QWidget* parent = nullptr);
// The view's grid under its kind's title.
void ExportGridToHtml(const ViewContext& view);
