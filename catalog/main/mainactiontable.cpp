/*
 * Holds the main window's command table and its places, and lists what each menu, popup and tool
 * bar contains. Each command row gives a kind, object name, caption, key, hint, icon and slot. It
 * also has spots, each naming a place, an order within it and whether a separator comes first, and
 * menu button rows also name the popup they open. placeEntries collects every spot of one place
 * and sorts them by order, and the window's builders turn those entries into menus and tool bars.
 */
#include "catalog/main/mainactiontable.h"

#include "catalog/main/mainwindow.h"

#include <algorithm>

namespace MainCommands {

namespace {

using P = Place;
using T = Tfrm_Main;
// An empty key combination, for commands that have no shortcut.
constexpr QKeyCombination kNone{};

// Creation order is the order of the window's actions; the spots give each menu and tool bar its order.
// clang-format off
const CommandRow kRows[] = {
    {RowKind::Command, "aUj", "Új sor", Qt::Key_Insert, "", "document-new", &T::aUjExecute,
     {{{P::Rekordok, 1}, {P::Popup1, 1}, {P::ToolBar2, 1}}}},
    {RowKind::Command, "aSzerkeszt", "Szerkeszt", Qt::Key_F2, "", "document-edit", &T::aSzerkesztExecute,
     {{{P::Rekordok, 2}, {P::Popup1, 2}, {P::ToolBar2, 2}}}},
    {RowKind::Command, "aTorol", "Sor törlése", Qt::CTRL | Qt::Key_Delete, "", "edit-delete",
     &T::aTorolExecute,
     {{{P::Rekordok, 3}, {P::Popup1, 3}, {P::ToolBar2, 3}}}},
    {RowKind::Command, "aCsatolt", "Csatolt dokumentumok, képek", Qt::Key_F3, "Képek, egyebek",
     "mail-attachment", &T::aCsatoltExecute,
     {{{P::Rekordok, 4, true}, {P::Popup4, 2, true}}}},
    {RowKind::Command, "aKilep", "Kilépés a programból", kNone, "", "application-exit", &T::aKilepExecute,
     {{{P::Rekordok, 8, true}, {P::ToolBar1, 9, true}}}},
    {RowKind::Command, "aNyomtat", "Nyomtat", Qt::CTRL | Qt::Key_P, "Egyszerű lista nyomtatás",
     "document-print", &T::aNyomtatExecute,
     {{{P::Rekordok, 6, true}, {P::Nyomtatas, 1}, {P::Popup1, 5, true}, {P::Popup3, 1}}}},
    {RowKind::Command, "aReszletes", "Részletes lista nyomtatás", kNone, "", "", &T::aReszletesExecute,
     {{{P::Nyomtatas, 2}, {P::Popup3, 2}}}},
    {RowKind::Command, "aAktualis", "Aktuális tétel adatlapja", kNone, "", "", &T::aAktualisExecute,
     {{{P::Nyomtatas, 3}, {P::Popup3, 3}}}},
    {RowKind::Command, "aNyomCsop", "Csoportosított lista", Qt::CTRL | Qt::SHIFT | Qt::Key_P, "", "",
     &T::aNyomCsopExecute,
     {{{P::Nyomtatas, 4}, {P::Popup3, 4}}}},
    {RowKind::Command, "aNyomLejart", "Kölcsönadott tételek", kNone, "", "", &T::aNyomLejartExecute,
     {{{P::Nyomtatas, 5, true}}}},
    {RowKind::Command, "aBeszerzesek", "Beszerzések időszakra", kNone, "", "", &T::aBeszerzesekExecute,
     {{{P::Nyomtatas, 6}}}},
    {RowKind::Command, "aTetelStat", "Tételek statisztika", kNone, "", "", &T::aTetelStatExecute,
     {{{P::Nyomtatas, 7, true}}}},
    {RowKind::Command, "aKeresReszlet", "Keresés", Qt::CTRL | Qt::Key_T, "Részletes keresés", "edit-find",
     &T::aKeresReszletExecute,
     {{{P::Nezet, 3, true}, {P::Popup1, 4, true}, {P::Popup4, 1}}}},
    {RowKind::Command, "aLista", "Lista összeállítás", Qt::Key_F4, "", "", &T::aListaExecute,
     {{{P::Rekordok, 5}, {P::Popup4, 3}}}},
    {RowKind::Command, "aExcelbe", "Excelbe...", Qt::CTRL | Qt::Key_E, "", "x-office-spreadsheet",
     &T::aExcelbeExecute,
     {{{P::Rekordok, 7}, {P::Popup1, 6}, {P::Popup3, 5, true}}}},
    {RowKind::Command, "aHtml", "Html export", Qt::CTRL | Qt::Key_H, "", "", &T::aHtmlExecute,
     {{{P::Popup3, 6}}}},
    {RowKind::Command, "aDymo", "Dymo címke", kNone, "Etikett nyomtatás", "printer", &T::aDymoExecute,
     {{{P::ToolBar2, 8}}}},
    {RowKind::Command, "aSQL", "Szabad lekérdezés (SQL)", kNone, "", "", &T::aSQLExecute,
     {{{P::Rendszer, 3, true}}}},
    {RowKind::Command, "aBeallit", "Beállítások", kNone, "", "preferences-system", &T::aBeallitExecute,
     {{{P::Rendszer, 4, true}, {P::ToolBar1, 4, true}}}},
    {RowKind::Command, "aFontos", "Fontos információk", kNone, "", "dialog-information", &T::aFontosExecute,
     {{{P::Sugo, 2, true}, {P::ToolBar1, 6}}}},
    {RowKind::Command, "aNevjegy", "Névjegy", Qt::ALT | Qt::Key_F1, "", "", &T::aNevjegyExecute,
     {{{P::Sugo, 6, true}}}},
    {RowKind::Command, "aKolcsonad", "Kölcsönad", Qt::Key_F5, "", "go-next", &T::aKolcsonadExecute,
     {{{P::Kolcson, 1}, {P::Popup1, 7, true}, {P::ToolBar2, 6}}}},
    {RowKind::Command, "aVisszavesz", "Visszavesz", Qt::Key_F6, "", "go-previous", &T::aVisszaveszExecute,
     {{{P::Kolcson, 2}, {P::Popup1, 8}, {P::ToolBar2, 7}}}},
    {RowKind::Command, "aKolcsonNaplo", "Kölcsönzési napló", kNone, "", "", &T::aKolcsonNaploExecute,
     {{{P::Kolcson, 3, true}}}},
    {RowKind::Command, "aTetelKolcsonei", "A tétel kölcsönzései", Qt::SHIFT | Qt::Key_F6, "", "",
     &T::aTetelKolcsoneiExecute,
     {{{P::Kolcson, 4}, {P::Popup1, 9}}}},
    {RowKind::Command, "aSugo", "Súgó", Qt::Key_F1, "", "help-browser", &T::aSugoExecute,
     {{{P::Sugo, 1}, {P::ToolBar1, 5, true}}}},
    {RowKind::Command, "aHonlap", "Ferolin honlapja", kNone, "", "go-home", &T::aHonlapExecute,
     {{{P::Sugo, 3, true}, {P::ToolBar1, 7}}}},
    {RowKind::Command, "aLevel", "Levélküldés Ferolinnak", kNone, "", "", &T::aLevelExecute,
     {{{P::Sugo, 4}}}},
    {RowKind::Command, "aUjdonsag", "Újdonságok az Interneten", kNone, "", "emblem-new", &T::aUjdonsagExecute,
     {{{P::Sugo, 5}, {P::ToolBar1, 8}}}},
    {RowKind::Command, "aKarbantart", "Adatbázis karbantartás", kNone, "", "", &T::aKarbantartExecute,
     {{{P::Rendszer, 1}}}},
    {RowKind::Command, "aAdatMent", "Adatbázis biztonsági mentése", kNone, "", "", &T::aAdatMentExecute,
     {{{P::Rendszer, 2}}}},
    {RowKind::Command, "aBetuNovel", "Betűméret növelése", Qt::CTRL | Qt::Key_F10, "", "font-size-up",
     &T::aBetuNovelExecute,
     {{{P::Nezet, 1}, {P::ToolBar1, 2, true}}}},
    {RowKind::Command, "aBetuCsokkent", "Betűméret csökkentése", Qt::SHIFT | Qt::Key_F10, "",
     "font-size-down", &T::aBetuCsokkentExecute,
     {{{P::Nezet, 2}, {P::ToolBar1, 3}}}},
    {RowKind::KindCommands, "", "", kNone, "", "", nullptr,
     {{{P::Ablak, 1}, {P::Popup2, 1}, {P::ToolBar1, 1}}}},
    {RowKind::MenuButton, "btnKereses", "Keresés", kNone, "Részletes keresés", "edit-find", nullptr,
     {{{P::ToolBar2, 4}}}, P::Popup4},
    {RowKind::MenuButton, "btnNyomtat", "Nyomtat", kNone, "Egyszerű lista nyomtatás", "document-print",
     nullptr,
     {{{P::ToolBar2, 5}}}, P::Popup3},
};

// Menus join the menu bar, and tool bars the window, in this order. The name is the object name by
// which menus and popups are found again, and popups have no caption.
const PlaceRow kPlaces[] = {
    {P::Rekordok, PlaceKind::MainMenu, "Rekordok", "Rekordok1"},
    {P::Kolcson, PlaceKind::MainMenu, "Kölcsön", "Kolcson1"},
    {P::Nezet, PlaceKind::MainMenu, "Nézet", "Nezet1"},
    {P::Nyomtatas, PlaceKind::MainMenu, "Nyomtatás", "Nyomtatas1"},
    {P::Rendszer, PlaceKind::MainMenu, "Rendszer", "Rendszer1"},
    {P::Ablak, PlaceKind::MainMenu, "Ablak", "Ablak1"},
    {P::Sugo, PlaceKind::MainMenu, "Súgó", "Sugo1"},
    {P::Popup1, PlaceKind::PopupMenu, "", "PopupMenu1"},
    {P::Popup2, PlaceKind::PopupMenu, "", "PopupMenu2"},
    {P::Popup3, PlaceKind::PopupMenu, "", "PopupMenu3"},
    {P::Popup4, PlaceKind::PopupMenu, "", "PopupMenu4"},
    {P::ToolBar1, PlaceKind::ToolBar, "Nézetek", "ToolBar1"},
    {P::ToolBar2, PlaceKind::ToolBar, "Parancsok", "ToolBar2"},
};
// clang-format on

} // namespace

// A view over the static table, so its rows, and the row pointers placeEntries hands out, live as
// long as the program. The KindCommands row has no name or slot and stands for all nine kind
// actions, and menu button rows have no slot either.
std::span<const CommandRow> commandRows()
{
    return kRows;
}

std::span<const PlaceRow> placeRows()
{
    return kPlaces;
}

// Gives the rows that have a spot in one place, ordered by each spot's order number rather than by
// table order. For ToolBar2 this gives aUj 1, aSzerkeszt 2, aTorol 3, btnKereses 4, btnNyomtat 5,
// aKolcsonad 6, aVisszavesz 7 and aDymo 8.
std::vector<PlaceEntry> placeEntries(Place place)
{
    // Pairs each entry with its order number, only for the sort.
    struct Ordered
    {
        int order;
        PlaceEntry entry;
    };
    std::vector<Ordered> found;
    // Asking for Place::None always yields an empty list.
    for (const CommandRow& row : kRows)
        for (const Spot& spot : row.spots)
            if (spot.place == place && place != Place::None)
                found.push_back({spot.order, {&row, spot.separatorBefore}});
    // The sort is stable, so spots with equal order numbers keep table order. In Rekordok, aKilep
    // is fifth in the table but, numbered 8, ends up last, after aNyomtat 6 and aExcelbe 7.
    std::stable_sort(found.begin(), found.end(),
                     [](const Ordered& a, const Ordered& b) { return a.order < b.order; });
    // Drops the order numbers, and each entry keeps its row pointer and separatorBefore flag.
    std::vector<PlaceEntry> entries;
    entries.reserve(found.size());
    for (const Ordered& o : found)
        entries.push_back(o.entry);
    // For Popup1 the result runs aUj, aSzerkeszt and aTorol. Separators then come before
    // aKeresReszlet, before aNyomtat with aExcelbe, and before aKolcsonad with aVisszavesz and
    // aTetelKolcsonei.
    return entries;
}

} // namespace MainCommands
