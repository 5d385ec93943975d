#pragma once

#include <QChar>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;

// Book and sheet-music numbers as people write them: an ISBN-10 ("963-11-1234-5", "X" as check
// digit allowed), an ISBN-13 ("978-963-11-1234-2"), an old ISMN ("M-2306-7118-7") or a 13-digit ISMN
// ("979-0-2306-7118-7"). Hyphens and spaces are only for reading; a leading "ISBN" or "ISMN" word is
// kept as it stands.

enum class IsbnKind { None, Isbn10, Isbn13, Ismn10, Ismn13 };

struct IsbnResult
{
    enum Status { NotIsbn, Valid, Wrong };
    Status status = NotIsbn;
    IsbnKind kind = IsbnKind::None;
    QChar expected; // the check digit the other digits call for
};

// Text that does not have the shape of one of the four forms is NotIsbn, whatever it says.
IsbnResult IsbnCheck(const QString& text);

// The same number in the other length; nothing when the text is not a number with a correct check
// digit that has such a form (a 979 ISBN has no 10-digit one). Separators stay where the user put
// them; a text without separators gets none. An old ISMN becomes a 979-0 one and back.
std::optional<QString> ToIsbn13(const QString& text);
std::optional<QString> ToIsbn10(const QString& text);

// "Hibás ISBN ellenőrző jegy (helyesen: 7)" for a wrong check digit; empty text otherwise.
QString IsbnHintText(const IsbnResult& r);

// Hooks the checks to the ISBN field of an editor: leaving the field with a wrong check digit colours
// its text and tells the right digit in the returned label (the save goes on as ever), and the field's
// context menu offers the conversions. The label belongs in the window's layout.
QLabel* InstallIsbnField(QLineEdit* edit);
