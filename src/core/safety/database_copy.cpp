#include "database_copy.h"

#include "host/database.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace core::safety {

Status copyDatabaseTo(host::Database& database, const QString& target)
{
    const QFileInfo info(target);
    if (target.isEmpty() || info.isDir())
        return Error::invalid(QStringLiteral("No file chosen for the copy"));
    const QString partial = info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                            QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128) +
                            QStringLiteral(".part");
    // The target is a bound value, never part of the statement's text.
    const host::QueryOutcome copied = database.query(QStringLiteral("VACUUM INTO ?"), QJsonArray{partial});
    if (!copied.ok()) {
        QFile::remove(partial);
        return Error{copied.error};
    }
    if (QFile::exists(target) && !QFile::remove(target)) {
        QFile::remove(partial);
        return Error{QStringLiteral("The existing file could not be replaced")};
    }
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        return Error{QStringLiteral("The copy could not be put in place")};
    }
    return {};
}

} // namespace core::safety
