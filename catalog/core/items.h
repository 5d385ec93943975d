#pragma once

#include <QString>

namespace Engine {
class Table;
}

// What happens to items apart from their windows: the values of a new one, its numbers, and the
// counter the session leaves behind. Errors throw Engine::DbError with a text for the user.

// One above the highest sorszam of kind (1 for the first item of the kind).
int NextSorszam(const QString& connection, int kind);

// One above the highest az in konyv.
int NextAz(const QString& connection);

// Fills the row just inserted into item with the values a new item of kind starts with: its
// identifier, the next sorszam of its kind, on the shelf, one volume, acquired today.
void FillNewItem(Engine::Table& item, int kind, const QString& azonosito);

// Raises the stored counter to counter when it is lower; returns whether it was written.
bool WriteCounterBack(const QString& connection, int counter);
