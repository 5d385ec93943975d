#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QString>

class QWidget;

// Window positions in the settings file, one section per window (its component name), keys
// Left, Top and, for resizable windows, Width and Height. Left and Top are where the window's
// frame starts, Width and Height the size of its client area: what is saved is what is restored.

// A window's geometry (frame position, client size) pulled onto area, where frame is the room
// the window manager's decoration takes around the client area. Anything past the right or
// bottom edge is moved back, anything left of or above the area is moved in, anything larger
// than the area is shrunk to it. Computed in 64 bits, so any stored number is safe.
QRect FitToArea(qint64 left, qint64 top, qint64 width, qint64 height, const QRect& area,
                const QMargins& frame = QMargins());

// Left and top, each 10 when missing; not clamped (RestoreFormPos clamps with the window's size).
QPoint LoadFormPos(const QString& section);
// Left and top default to the values given (windows pass 10, 10), width and height to the window's
// own size; the result is pulled onto WorkArea().
QRect LoadFormBounds(const QString& section, int left, int top, int width, int height);
// False when the settings file cannot be written.
bool SaveFormPos(const QString& section, int left, int top);
bool SaveFormBounds(const QString& section, int left, int top, int width, int height);

// The same with the widget's objectName() as the section. Restore moves (and resizes) the window
// and keeps it on the work area; RestoreFormBounds takes the widget's current size as its design
// size unless one is given. They work before and after the window is first shown.
void RestoreFormPos(QWidget* w);
bool StoreFormPos(QWidget* w);
void RestoreFormBounds(QWidget* w, const QSize& designSize = QSize());
bool StoreFormBounds(QWidget* w);

// Puts the window's frame at framePos with the given client size, pulled onto WorkArea().
void PlaceWindow(QWidget* w, const QPoint& framePos, const QSize& clientSize);
// The geometry that Store* saves: frame position and client size of the window as it is when
// neither maximised nor full screen.
QRect WindowPlacement(const QWidget* w);

// The font of the widget, and so of every child that does not set its own, gets this point size;
// a window is then widened where its tool bars need it (FitToolBars).
void ApplyFontSize(QWidget* w, int pointSize);

// Width a window needs so that each of its tool bars shows every command, none behind the bar's
// overflow button; 0 without tool bars.
int ToolBarsWidth(const QWidget* window);
// Makes that the window's minimum width (at most the work area's width) and widens it if needed.
void FitToolBars(QWidget* window);
