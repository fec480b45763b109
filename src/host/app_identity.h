#pragma once

#include <QString>

// Who this program is: fixed at build time and shown in the window title and the About box.
namespace host::identity {

inline QString productName()
{
    return QStringLiteral("Korvane Offline");
}
inline QString identifier()
{
    return QStringLiteral("com.korvane.offline");
}
inline QString executableName()
{
    return QStringLiteral("korvane-offline");
}
inline QString version()
{
    return QStringLiteral("2.3.0");
}

// "Korvane Offline v2.3.0": the About text.
inline QString aboutText()
{
    return productName() + QStringLiteral(" v") + version();
}

// "Korvane Offline 2.3.0": what --version prints.
inline QString versionLine()
{
    return productName() + QLatin1Char(' ') + version();
}

} // namespace host::identity
