#pragma once

#include "catalog/export/dymobatch.h"

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// "DYMO etikett nyomtatás": a shelf label of one item through the label software's printlabel command.
class Tfrm_Dymo : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrm_Dymo(int az, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr; // printer
    QLabel* Label3 = nullptr;
    QLineEdit* Edit2 = nullptr; // label file
    QToolButton* BitBtn1 = nullptr;
    QFrame* Shape1 = nullptr;
    QLabel* lblPolc = nullptr;
    QLabel* lblSorszam = nullptr;
    QLabel* lblSzerzo = nullptr;
    QLabel* lblCim = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* Button1 = nullptr; // OK
    QPushButton* Button2 = nullptr; // Mégsem

    const LabelValues& values() const { return m_values; }
    void Button1Click();
    void BitBtn1Click();

protected:
    void done(int result) override;
    void showEvent(QShowEvent* e) override;

private:
    LabelValues m_values;
    bool m_placed = false;
};

// The label values of the item az (empty values when there is no such item). Throws Engine::DbError.
LabelValues ReadLabelValues(int az);

// The settings folder's ugyfcimke.lwl when it exists, else empty.
QString DefaultLabelFile();

// Opens the label window for the item az (0: none).
void PrintShelfLabel(int az, QWidget* parent = nullptr);
