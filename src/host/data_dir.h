#pragma once

#include <QString>

namespace host {

// The per-user data folder that holds korvane.db, app-state.json and the device store.
//
// KORVANE_DATA_DIR, when set and not empty, names the folder outright (tests and tools use it).
// Otherwise it is the roaming application-data folder joined with com.korvane.offline
// (%APPDATA%\com.korvane.offline on Windows, ~/.local/share/com.korvane.offline on Linux).
// The folder is not created here; see ensureDataDirectory().
QString dataDirectory();

// Creates the data folder and any missing parents. On failure returns false and, when given,
// sets *error to a sentence naming the folder and the system's reason.
bool ensureDataDirectory(QString* error = nullptr);

// The user's Downloads folder, where safety copies and exports go. KORVANE_DOWNLOADS_DIR, when set and not
// empty, names it outright; otherwise the system's Downloads folder (under the home folder).
QString downloadsDirectory();

// The path of a file inside the data folder.
QString dataFilePath(const QString& fileName);

} // namespace host
