#pragma once

#include <QString>

#include <functional>

class DBGrid;
class QWidget;

namespace Engine {
class Table;
}

// What the grid report needs to print a result grid; the main window passes it on to the report.
struct GridPrintRequest
{
    DBGrid* grid = nullptr; // its columns, titles and rows, in the grid's order
    QString title;
    bool preview = true;
    bool portrait = true;
    bool sumLine = false;
    int fontSize = 8;
};

// What the search and list windows get from the main window.
struct SearchContext
{
    QString connection;            // the catalogue connection
    Engine::Table* Tbl = nullptr;  // the main table: its filter is the view's, its current row moves
    int kind = 0;                  // tipus of the current row, 0 when the view has none
    QWidget* mainWindow = nullptr; // the search window sits at its lower right corner
    // Prints a result grid; empty: the print button stays disabled.
    std::function<void(const GridPrintRequest&)> print;
    // Makes the item with this az current in the main view; empty: located in Tbl.
    std::function<void(int az)> moveTo;
};
