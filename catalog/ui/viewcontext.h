#pragma once

#include "catalog/core/kinds.h"

#include <QString>

class DBGrid;
class QWidget;

namespace Engine {
class Table;
}

// The view on screen as the main window hands it to a command of a feature.
struct ViewContext
{
    Engine::Table* tbl = nullptr; // the one cursor on konyv, filtered to the view's kind
    int kind = 0;                 // tipus of the view, 0 when none is shown
    QString sortField;            // the field the view is ordered by
    QString sortText;             // the order as the status bar tells it ("Sorrend: szerző")
    DBGrid* grid = nullptr;       // the view's grid
    QWidget* window = nullptr;    // the main window, owner of the feature's windows

    const Core::KindInfo* info() const { return Core::FindKind(kind); }
};
