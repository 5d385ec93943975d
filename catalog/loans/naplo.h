#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QVector>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// What the loan log gets from the main window.
struct LoanLogContext
{
    QString connection;
    int item = 0;      // az of the item whose loans are listed; 0: every loan
    QString itemTitle; // its title, for the window's caption
    // Makes the item current in its kind's view; empty: the jump only closes the log.
    std::function<void(int az, int tipus)> moveTo;
};

enum class LoanShow { All, Open, Overdue };

struct LoanQuery
{
    int item = 0;
    QString borrower; // part of the borrower's name, letter case ignored; empty: every borrower
    LoanShow show = LoanShow::All;
    int sortColumn = 3; // a LoanLogModel column
    bool descending = true;
    QDate today;
};

struct LoanRow
{
    int loan = 0;
    int az = 0;
    int tipus = 0; // 0 when the item is no longer in the catalogue
    QString cim;
    QString nev;
    QDate kiadva;
    QDate visszakell;
    QDate vissza;
};

// An open loan is overdue from its due date on, and always when it has none: the rule by which
// the catalogue's views paint lent items red.
bool LoanOverdue(const LoanRow& row, const QDate& today);

// The keys of the query's loans in its order. Throws Engine::DbError.
QVector<int> LoanKeys(const QString& connection, const LoanQuery& query);
// The loans of these keys, in no particular order. Throws Engine::DbError.
QList<LoanRow> ReadLoanRows(const QString& connection, const QVector<int>& keys);

class LoanLogModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Cim, Fajta, Nev, Kiadva, Visszakell, Vissza, ColumnCount };

    explicit LoanLogModel(QObject* parent = nullptr);
    // Reads the keys of the query's loans; the loans themselves are read as they are shown, a block
    // at a time, so a long history opens at once. Throws Engine::DbError.
    void setQuery(const QString& connection, const LoanQuery& query);
    // An empty LoanRow (az 0) when it cannot be read.
    const LoanRow& row(int r) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    static constexpr int kBlock = 64;
    QString m_connection;
    QVector<int> m_keys;
    mutable QHash<int, LoanRow> m_rows;
    QDate m_today;
};

// "Kölcsönzési napló": the loans, filtered by borrower and by open or overdue, sorted by a column.
class Tfrm_KolcsonNaplo : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrm_KolcsonNaplo(const LoanLogContext& context, QWidget* parent = nullptr);

    // Reads the loans again with the window's filter and order; false (and told) when it fails.
    bool requery();
    LoanLogModel* model() const { return m_model; }
    // The loan of the current row, nullptr when there is none.
    const LoanRow* currentLoan() const;
    // The item chosen with Enter, a double click or Ugrás; 0 when none was.
    int chosenAz() const { return m_chosen.az; }
    int chosenTipus() const { return m_chosen.tipus; }

    void Grid1TitleClick(int column);
    void aUgrasExecute();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LoanLogContext m_context;
    LoanQuery m_query;
    LoanRow m_chosen;
    bool m_shown = false;
    bool m_stored = false;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QTableView* Grid1 = nullptr;
    LoanLogModel* m_model = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* btnUgras = nullptr;
    QPushButton* btnBezar = nullptr;
};

// The loan log of the main window. When the user jumps to an item, the window closes and
// context.moveTo makes it current. Gives the chosen az, or -1.
int ShowLoanLog(const LoanLogContext& context, QWidget* parent);
