#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace core::safety {

// The name of a backup made at `local` (local time): korvane-offline-backup-2024-01-31T09-15-00.json.
QString backupFileName(const QDateTime& local);

// The name of the safety copy made before a restore: pre-restore-korvane-backup-2024-01-31T09-15-00.json.
QString preRestoreFileName(const QDateTime& local);

// The local time in a backup name of exactly this edition's form; nothing for any other name (other
// editions' backups, safety copies, files the user put there).
std::optional<QDateTime> backupNameTime(const QString& name);

} // namespace core::safety
