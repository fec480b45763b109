/*
 * Builds and reads the names of backup files, which carry the local time they were made. The time
 * is written with hyphens between hours, minutes and seconds. backupNameTime reads that time back
 * only from names of the plain backup form.
 */
#include "backup_names.h"

#include <QRegularExpression>

namespace core::safety {

namespace {

QString stamp(const QDateTime& local)
{
    return local.toString(QStringLiteral("yyyy-MM-dd'T'HH-mm-ss"));
}

} // namespace

QString backupFileName(const QDateTime& local)
{
    return QStringLiteral("korvane-offline-backup-") + stamp(local) + QStringLiteral(".json");
}

QString preRestoreFileName(const QDateTime& local)
{
    return QStringLiteral("pre-restore-korvane-backup-") + stamp(local) + QStringLiteral(".json");
}

std::optional<QDateTime> backupNameTime(const QString& name)
{
    // Anchored at both ends, so the pre-restore safety copy's name or any extra prefix or suffix
    // does not match. The name is compiled once and reused.
    static const QRegularExpression pattern(QStringLiteral(
        "^korvane-offline-backup-(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2})-(\\d{2})-(\\d{2})\\.json$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    auto n = [&match](int group) { return match.captured(group).toInt(); };
    const QDateTime time(QDate(n(1), n(2), n(3)), QTime(n(4), n(5), n(6)));
    // The pattern accepts any two digits, so month 13 or hour 25 still matches it. QDate or QTime
    // then comes out invalid, and the name is refused.
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace core::safety
