#pragma once

#include <QString>

namespace host {

// Whether the shell may hand a target to the system's default application: only an http or https
// address, or a path ending in ".pdf".
bool isAllowedShellTarget(const QString& target);

// Opens an allowed target with the system's default application (a browser, a PDF viewer). A target
// that is not allowed is refused with an error in *error and nothing is opened.
bool openWithShell(const QString& target, QString* error = nullptr);

} // namespace host
