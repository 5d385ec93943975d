#pragma once

#include "catalog/search/searchcontext.h"

#include <QDialog>

class DBGrid;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace Engine {
class Table;
}

// Top-left of the search window: its lower right corner 25 pixels inside the main window's.
QPoint KeresPosition(const QRect& mainFrame, const QSize& ownFrame);

// "Tétel keresése": finds the items of one kind whose text fields hold a piece of text.
class Tfrm_Keres : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrm_Keres(const SearchContext& context, QWidget* parent = nullptr);
    ~Tfrm_Keres() override;

    int Tipus = 0; // the kind searched in

    // The SQL of the last search and its row filter.
    QString sqlText() const { return m_sql; }
    QString filterText() const { return m_filter; }
    // az of the current hit, 0 when there is none.
    int currentAz() const;

    Engine::Table* Qry;

    void Button1Click();
    void Button5Click();
    void DBGrid1DblClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();
    void pageChanged(int page);

    SearchContext m_context;
    QString m_sql;
    QString m_filter;
    bool m_shown = false;

    QTabWidget* PageControl1;
    QWidget* ts1;
    QWidget* ts2;
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* Button1;
    QPushButton* Button2;
    DBGrid* DBGrid1;
    QPushButton* Button5;
    QPushButton* Button3;
    QPushButton* Button4;
};

// The detailed search of the main window: shows the window over the context's kind and, when an
// item is chosen, makes it the main view's current item. Gives the chosen az, or -1.
int DetailedSearch(const SearchContext& context, QWidget* parent);
