#pragma once

#include "catalog/ui/beall.h"

#include <QRect>
#include <QStringList>
#include <QVariant>

#include <climits>

#include <functional>
#include <vector>

// One key of the settings file behind the settings record, with its default and the field it fills.
struct SettingsKey
{
    enum class Type { Bool, Int, Text };

    QString section;
    QString key;
    Type type;
    // Evaluated when read: the folder defaults follow HomeDir(). Empty for the window's bounds.
    std::function<QVariant()> defaultValue;
    // The record's field; empty for the window's bounds, which are kept in the file but not in the record.
    std::function<QVariant(const TBeall&)> get;
    std::function<void(TBeall&, const QVariant&)> set;
    int windowBound = -1; // 0..3: left, top, width, height of the main window
    // What the settings window calls the field; empty when the settings window does not show it.
    QString caption;
    // Int keys: a stored value outside minimum..maximum gives the default.
    int minimum = INT_MIN;
    int maximum = INT_MAX;
    // Written only when the record differs from the default (or chosen says the user chose it) or the
    // file already has the key, so a file of an older version gains no key the user never set.
    bool writtenWhenSet = false;
    std::function<bool(const TBeall&)> chosen = {};

    QString path() const { return section + QLatin1Char('/') + key; }
};

// The folders a first start uses: Data and Html beside the settings file.
QString DefaultDatabasePath();
QString DefaultHtmlPath();

// Every key of the settings record, in the order they are written.
const std::vector<SettingsKey>& SettingsKeys();

// The row of section/key; the caller names a key of the table.
const SettingsKey& SettingsKeyOf(const QString& section, const QString& key);

// The nine VisibleTabs rows, kinds 1..9.
std::vector<const SettingsKey*> VisibleTabKeys();

struct SettingsReadResult
{
    // The stored database folder did not exist and was replaced by the default one; the user is told.
    bool databasePathReplaced = false;
};

// Fills the record from the settings file; missing or unreadable keys give their defaults. A database
// folder that does not exist is replaced by the default one (created when missing), unless the
// catalogue is on a server and the folder is not used; an HTML folder that does not exist silently by
// its default. windowBounds are the defaults of the window's bound keys.
SettingsReadResult ReadSettingsRecord(TBeall& record, const QRect& windowBounds);

// Writes every key of the record and the window's bounds; gives the "section/key" of every key that
// could not be stored (IniWriteErrorText() says why).
QStringList WriteSettingsRecord(const TBeall& record, const QRect& windowBounds);
