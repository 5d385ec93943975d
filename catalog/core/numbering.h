#pragma once

#include <QString>

#include <functional>

namespace Engine {
class Table;
}

// The counter formatted by an inventory mask: "0" digit, "#" optional digit, "." and ","
// decimal and thousands markers, E+/E- scientific notation, quoted text, up to three ";"
// sections (positive, negative, zero). The whole part is never cut.
QString FormatMask(double value, const QString& mask);

struct Azonosito
{
    int number = 0;
    QString text;
};

// The lowest counter value at or above from whose formatted text, cut to width characters, is not
// taken. Throws Engine::DbError, with a text for the user, when the cut text cannot change any more.
Azonosito FirstFreeAzonosito(int from, const QString& mask, int width,
                             const std::function<bool(const QString&)>& isTaken);

// The identifier of a new item, taken in one write transaction: the first free one from counter
// on, and the stored counter set one above it. counter follows only when that went through.
QString TakeAzonosito(const QString& connection, int& counter, const QString& mask);

// For the save of a new item, inside its transaction: when another item holds the row's identifier
// by now (another copy saved first), numbers the row again from the higher of counter and the
// stored counter, stores the counter and returns the new identifier; otherwise an empty text.
QString RenumberIfTaken(Engine::Table& item, int& counter, const QString& mask);
