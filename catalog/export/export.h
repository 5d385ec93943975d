#pragma once

// What the main window and the free SQL window call.
#include "catalog/export/dymo.h"      // PrintShelfLabel
#include "catalog/export/grid2html.h" // ExportGridToHtml
#include "catalog/export/hatarolt.h"  // ExportDelimited
