#pragma once

#include "engine/server.h"

#include <QString>

#include <functional>

class QWidget;

// What the backup needs of the main window: the database folder (or the server when the catalogue
// lives on one), and how to let the catalogue go and take it up again (reopen the cursor, then select
// the first tab).
struct BackupContext
{
    QString folder;
    std::function<void()> closeCatalogue;
    std::function<void()> reopenCatalogue;
    Engine::ServerSettings server = {}; // set: the catalogue on this server is saved, not the folder
};

// The "Adatbázis biztonsági mentése" command: save dialog, archive with a progress bar, error box.
// The catalogue is reopened in every outcome.
void BackupDatabase(const BackupContext& context, QWidget* parent = nullptr);
