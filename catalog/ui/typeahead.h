#pragma once

#include <QObject>

#include <functional>

class DBGrid;
class QKeyEvent;
class QLineEdit;
class QWidget;

// The search box above a grid: a letter or digit typed in the grid moves to the box and starts the
// search with it, the arrow and page keys in the box go back to the grid, and every change of the
// box's text is handed to find. Lives as long as the box.
class TypeAhead : public QObject
{
    Q_OBJECT

public:
    // grid: the grid the box serves at the moment (a window with several views gives the one shown).
    TypeAhead(QLineEdit* box, std::function<QWidget*()> grid, std::function<void(const QString&)> find);

    // Letters typed in grid go to the box.
    void watch(DBGrid* grid);

    // Digits, the letters a-z and the Hungarian accented vowels, all lower case.
    static bool startsSearch(QChar c);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool gridKeyPress(QKeyEvent* e);

    QLineEdit* m_box;
    std::function<QWidget*()> m_grid;
};
