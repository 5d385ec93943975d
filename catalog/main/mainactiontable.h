#pragma once

#include <QKeyCombination>

#include <array>
#include <span>
#include <vector>

class Tfrm_Main;

// The main window's commands as data: every action with its caption, key, hint, icon and slot, and the
// places it shows in. The window builds its actions, menus, pop-up menus and tool bars from this alone.
namespace MainCommands {

// The main menu's menus in their order, then the pop-up menus, then the two tool bar rows.
enum class Place : unsigned char {
    None,
    Rekordok,
    Kolcson,
    Nezet,
    Nyomtatas,
    Rendszer,
    Ablak,
    Sugo,
    Popup1,
    Popup2,
    Popup3,
    Popup4,
    ToolBar1,
    ToolBar2
};

enum class PlaceKind : unsigned char { MainMenu, PopupMenu, ToolBar };

struct PlaceRow
{
    Place place;
    PlaceKind kind;
    const char* caption; // UTF-8
    const char* name;    // objectName; empty for the main menu's menus
};

// One appearance of a row: its position among the entries of the place, and whether a separator
// comes before it.
struct Spot
{
    Place place = Place::None;
    int order = 0;
    bool separatorBefore = false;
};

enum class RowKind : unsigned char {
    Command,      // a window action
    KindCommands, // the nine kind commands, in the order of the kind views
    MenuButton    // a tool button that drops down a pop-up menu
};

struct CommandRow
{
    RowKind kind;
    const char* name;          // objectName
    const char* caption;       // UTF-8
    QKeyCombination key;       // Qt::Key_unknown: none
    const char* hint;          // status and tool tip; empty: the caption
    const char* icon;          // command icon name; empty: none
    void (Tfrm_Main::*slot)(); // nullptr: greyed, its window comes with a later version
    std::array<Spot, 4> spots;
    Place opens = Place::None; // the pop-up menu of a menu button
};

std::span<const CommandRow> commandRows();
std::span<const PlaceRow> placeRows();

struct PlaceEntry
{
    const CommandRow* row;
    bool separatorBefore;
};

// The rows shown in a place, in their order.
std::vector<PlaceEntry> placeEntries(Place place);

inline bool hasKey(const CommandRow& row)
{
    return row.key.key() != Qt::Key_unknown;
}

} // namespace MainCommands
