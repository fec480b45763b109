#pragma once

#include <QStringList>

namespace app {

// The command line of the same program, for shops that script their machines; needs no display:
//
//   korvane-offline backup [--to FOLDER]   a backup of the business, to FOLDER, else to the destination
//                                          saved on this computer, else to the Downloads folder
//   korvane-offline restore FILE           restore FILE, after a safety copy in the Downloads folder
//   korvane-offline verify FILE            check FILE without changing anything
//   korvane-offline document sale-invoice|purchase NUMBER --out FILE.pdf [--language CODE]
//                                          the PDF of a stored document, in a document language
//
// It works on the data folder of the person running it (KORVANE_DATA_DIR names another) and refuses to
// start while the application has that folder's database open (a document only reads: it runs beside
// the application unless the database needs an upgrade first).
//
// Exit codes: 0 done; 1 the backup, restore or check failed (the reason on standard error); 2 the command
// line is wrong; 3 the application holds the database.
namespace command_line {

enum ExitCode { Done = 0, Failed = 1, Usage = 2, Busy = 3 };

// Whether the arguments (without the program name) ask for one of the commands.
bool isCommand(const QStringList& arguments);

// Runs the command; needs a QCoreApplication.
int run(const QStringList& arguments);

} // namespace command_line
} // namespace app
