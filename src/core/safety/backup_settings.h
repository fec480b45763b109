#pragma once

#include "core/result.h"
#include "host/result_row.h"

#include <QString>
#include <QStringList>

namespace core::data {
class Adapter;
}

namespace core::safety {

// The automatic-backup schedule of one user (table backup_settings, one row per user, created on the
// first save). Readers get these defaults until then.
struct BackupSettings
{
    bool autoBackupEnabled = false;
    QString frequency = QStringLiteral("daily"); // daily, weekly, monthly
    QString time = QStringLiteral("00:00");      // HH:MM, local time
    int retentionDays = 30;                      // 7, 14, 30, 60, 90 or 365
    QString destination = QStringLiteral("local");
    QString cloudProvider; // empty for null
    QString lastBackup;    // ISO time; when not stored, the newest successful backup's

    friend bool operator==(const BackupSettings&, const BackupSettings&) = default;
};

const QStringList& backupFrequencies();
const QList<int>& retentionChoices();

// The user's settings with the stored values read leniently: an unknown frequency, time or retention
// reads as its default.
Result<BackupSettings> loadBackupSettings(data::Adapter& adapter, const QString& userId);

// Saves the schedule fields (enabled, frequency, time, retention), inserting the row with the defaults for
// the rest on the first save. A frequency, time or retention outside the choices is refused (Invalid).
Status updateBackupSettings(data::Adapter& adapter, const QString& userId, const BackupSettings& settings);

// One attempt to back up, as the history shows it.
struct BackupRecord
{
    QString type;        // manual, automatic
    QString destination; // local, webdav, s3, unknown
    qint64 fileSize = 0; // bytes; 0 on failure
    QString status;      // success, failed
    QString errorMessage;
    QString filePath; // a full path or a URL
};

// Adds one history row stamped with the current time.
Status createBackupRecord(data::Adapter& adapter, const QString& userId, const BackupRecord& record);

// The newest `limit` history rows of the user, newest first.
Result<host::Rows> recentBackupHistory(data::Adapter& adapter, const QString& userId, int limit = 10);

// Deletes every history row of the user.
Status clearBackupHistory(data::Adapter& adapter, const QString& userId);

// The danger zone's "Delete All Data": every business record of the business (documents, payments,
// parties, items, money and history tables, the trash), in one write job. Keeps the account, profile,
// company, invoice and tax settings, numbering and backup history.
Status deleteAllBusinessData(data::Adapter& adapter, const QString& userId);

} // namespace core::safety
