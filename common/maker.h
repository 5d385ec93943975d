#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The maker's contact data and the program's name and version, printed, shown and linked from
// one place.
QString MakerName();
QString MakerWebAddress(); // as printed: "www.vemla.example.org"
QString MakerHomePage();   // as opened: a full web address
QString MakerMailAddress();
QString ProgramProductName(); // "Vemla Lerovani"
QString ProgramVersionText(); // "V8.0.0.233"

// The program's banner (600 × 200), drawn for the splash and the About window.
QPixmap BannerPicture();
// The window icon of both programs.
QIcon ProgramIcon();
