#pragma once

#include "catalog/reports/reportmodel.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QPushButton;
class QRadioButton;

namespace Reports {

// The master-data list that asks which one group is printed.
enum class GroupChooser { Mufaj, Kiado, Targykor, Sorozat, Prgtipus, Minoseg };

struct GroupOption
{
    QString caption;  // in the option window
    QString keyField; // the catalogue's lookup key; its name field is keyField + "_nev"
    GroupChooser chooser;
    int tip = -1; // list group of the chooser (-1: the list has none)
    QString chooserCaption;
};

struct GroupColumn
{
    QString heading;
    QString field;
    double left;
    double width;
    Qt::Alignment align = Qt::AlignLeft;
    QString format;
};

// What the nine grouped lists differ in, as data.
struct GroupedKind
{
    int kind;
    QString windowName; // component name of the option window, its section in the settings file
    QString windowCaption;
    QList<GroupOption> options;
    QString title;
    QList<GroupColumn> columns;
    QString code;        // footer line 1 right; empty for none
    QString footerMaker; // footer line 3 right
    bool withSorszam;    // the query reads konyv.sorszam
};

const GroupedKind& groupedKind(int kind); // 1..9; throws std::out_of_range otherwise

// The result of the option window; an empty tail means that nothing is printed.
struct Grouping
{
    QString keyField;
    QString nameField;
    QString tail;
};

// "WHERE (tipus=N)", for one group " and (key = K)", CR LF, "ORDER BY key_nev, cim".
// key < 0 prints every group.
QString groupingTail(int kind, const QString& keyField, int key);

// The report statement with the tail as its last line.
QString groupedListSql(int kind, const QString& tail);

ReportDef buildGroupedList(int kind, const QString& keyField, const QString& nameField);

// The option window of one kind: the grouping options in two columns, the first one selected,
// "Csak egy csoport nyomtatása" cleared.
class Tfrm_NyomCsop : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrm_NyomCsop(int kind, QWidget* parent = nullptr);
    int kind() const { return m_kind; }
    int option() const; // index into the kind's options
    void setOption(int index);
    bool oneGroupOnly() const;
    void setOneGroupOnly(bool on);

private:
    int m_kind;
    QList<QRadioButton*> m_options;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};

Grouping AskGrouping(int kind, QWidget* parent = nullptr);

// Asks for the grouping and previews every item of the kind in it; cancel prints nothing.
void ShowGroupedList(int kind, QWidget* parent = nullptr);

} // namespace Reports
