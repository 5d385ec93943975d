#pragma once

#include "catalog/export/delimited.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QGroupBox;
class QToolButton;
namespace Engine {
class Table;
}

// "Határolt szöveg export": the records of a dataset as delimited text, or as a worksheet when the
// file name ends in ".xls" or ".xlsx".
class Tfrm_Hatarolt : public QDialog
{
    Q_OBJECT

public:
    Tfrm_Hatarolt(std::unique_ptr<ExportSource> source, const QString& fileName, QWidget* parent = nullptr);
    ~Tfrm_Hatarolt() override;

    QListWidget* CheckListBox1 = nullptr;
    QPushButton* Button4 = nullptr; // összes
    QPushButton* Button5 = nullptr; // egyik sem
    QGroupBox* RadioGroup2 = nullptr;
    QList<QRadioButton*> separatorItems;
    QGroupBox* RadioGroup1 = nullptr;
    QList<QRadioButton*> qualifierItems;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QPushButton* Button1 = nullptr; // Export indítás
    QPushButton* Button3 = nullptr; // Megállít
    QPushButton* Button2 = nullptr; // Bezár
    QProgressBar* ProgressBar1 = nullptr;

    // The choices of the window as the writer takes them.
    DelimitedOptions options() const;

    void Button1Click();
    void Button3Click();
    void SpeedButton1Click();

protected:
    void done(int result) override;
    void showEvent(QShowEvent* e) override;

private:
    bool exportDelimited(const QString& fileName);
    bool exportXlsx(const QString& fileName);
    QList<bool> chosen() const;
    std::unique_ptr<ExportSource> m_source;
    bool m_running = false;
    bool m_placed = false;
};

// "CSV állományok (*.csv)" and the other three file types of the save dialog.
QString HataroltFileFilter();
// The name the window proposes: the caller's, or File001.csv in the documents folder.
QString ProposedExportName(const QString& fileName);
// A name ending in ".xls" or ".xlsx", in any case, is written as a worksheet.
bool IsSpreadsheetName(const QString& fileName);

// Opens the export window modally over the dataset; its current item stays where it was.
void ExportDelimited(Engine::Table* dataSet, const QString& fileName, QWidget* parent = nullptr);
// The same for any other source (the free SQL window's result).
void ExportDelimited(std::unique_ptr<ExportSource> source, const QString& fileName,
                     QWidget* parent = nullptr);
