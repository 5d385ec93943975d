#pragma once

// What the main window and the free SQL window call.
#include "dymo.h"      // PrintShelfLabel
#include "grid2html.h" // ExportGridToHtml
#include "hatarolt.h"  // ExportDelimited
