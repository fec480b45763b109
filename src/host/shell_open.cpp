/*
 * Opens web addresses and PDF paths with the system's default application after checking them
 * against one pattern.
 */
#include "shell_open.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QUrl>

namespace host {

bool isAllowedShellTarget(const QString& target)
{
    static const QRegularExpression pattern(QStringLiteral("(^https?://)|(.*\\.pdf$)"));
    return pattern.match(target).hasMatch();
}

bool openWithShell(const QString& target, QString* error)
{
    if (!isAllowedShellTarget(target)) {
        if (error)
            *error = QStringLiteral("The shell may open only web addresses and PDF files");
        return false;
    }
    const bool web =
        target.startsWith(QLatin1String("http://")) || target.startsWith(QLatin1String("https://"));
    // Web addresses are parsed strictly; anything else is treated as a local path and turned into
    // a file URL.
    const QUrl url = web ? QUrl(target, QUrl::StrictMode) : QUrl::fromLocalFile(target);
    if (!url.isValid() || !QDesktopServices::openUrl(url)) {
        if (error)
            *error = QStringLiteral("The system could not open %1").arg(target);
        return false;
    }
    return true;
}

} // namespace host
