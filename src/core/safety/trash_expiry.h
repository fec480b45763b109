#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace core::safety {

// How long an entry stays in the trash.
constexpr int kTrashRetentionDays = 30;

// Reads a trash entry's deleted_at leniently: an ISO date and time ("2024-05-01T09:30:00.000Z"), where a
// blank may stand for the T between date and time and the offset may be Z, ±hh:mm, ±hhmm or whole hours
// (±hh). A time without an offset is UTC, as everything this application and SQLite write; a date alone
// is its midnight UTC. Nothing when the text is not such a time.
std::optional<QDateTime> readDeletedAt(const QString& text);

// Whether an entry deleted at `deletedAt` has used up its days at `now`: deleted_at + 30 days is at or
// before now. An entry whose time cannot be read never expires.
bool isTrashExpired(const QString& deletedAt, const QDateTime& now);

} // namespace core::safety
