#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The picture at the top left of an item editor.

// The kind's picture, drawn by the program so that every kind has its own and it looks the same on
// every desktop (the themes draw most of these kinds as the same grey disc).
QPixmap KindPixmap(int kind, int size);
// Whether a picture of that name is drawn; a kind without one gets a plain grey disc.
bool HasKindPicture(const QString& name);
// The same as an icon for commands, tabs and menus.
QIcon KindIcon(int kind);

// The item's first attached file (in path order) that is a readable image, scaled to fit size;
// a null pixmap when there is none.
QPixmap AttachedPicture(const QString& connection, int az, int size);
