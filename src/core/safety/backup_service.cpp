/*
 * Runs the three backup actions: a manual save to a chosen path, an automatic backup to the stored
 * destination, and a restore preceded by a safety copy. Each result becomes a BackupOutcome with a
 * translated sentence. Manual and automatic attempts, whether they succeed or fail, are written to
 * the backup history. A history write that fails is only logged and never changes the outcome. The
 * automatic path reads the device's schedule markers and updates them, so repeated checks inside
 * the back-off window return without running.
 */
#include "backup_service.h"

#include "backup_destination.h"
#include "backup_names.h"
#include "backup_restore.h"
#include "backup_schedule.h"
#include "backup_secret_store.h"
#include "backup_settings.h"
#include "backup_target.h"
#include "backup_writer.h"
#include "core/clock.h"
#include "core/i18n/catalog.h"
#include "host/device_store.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryFile>

Q_LOGGING_CATEGORY(lcBackupService, "korvane.safety.backup")

namespace core::safety {

namespace {

QString text(const char* key, const i18n::Values& values = {})
{
    return i18n::text(QLatin1String(key), values);
}

// History is secondary: its failure is logged and the caller's outcome stands.
void record(data::Adapter& adapter, const QString& userId, const BackupRecord& entry)
{
    if (const Status recorded = createBackupRecord(adapter, userId, entry); !recorded)
        qCWarning(lcBackupService) << "Backup history not recorded:" << recorded.message();
}

} // namespace

BackupOutcome saveManualBackup(data::Adapter& adapter, const QString& userId, const QString& path)
{
    BackupOutcome outcome;
    outcome.ran = true;
    const Result<qint64> written = writeBackupFile(databaseFileOf(adapter), userId, path);
    if (!written) {
        // A failed manual attempt is recorded with size 0, the error text and the chosen path.
        record(adapter, userId,
               {QStringLiteral("manual"), QStringLiteral("local"), 0, QStringLiteral("failed"),
                written.error().message, QDir::toNativeSeparators(path)});
        outcome.message =
            text("settings:backup.manual.failed", {{QStringLiteral("message"), written.error().message}});
        return outcome;
    }
    outcome.ok = true;
    outcome.size = *written;
    outcome.location = QDir::toNativeSeparators(path);
    record(adapter, userId,
           {QStringLiteral("manual"),
            QStringLiteral("local"),
            *written,
            QStringLiteral("success"),
            {},
            outcome.location});
    outcome.message = text("settings:backup.manual.saved");
    return outcome;
}

BackupOutcome runAutomaticBackup(data::Adapter& adapter, host::DeviceStore& device,
                                 const BackupSecretStore& secrets, const QString& userId,
                                 const QDateTime& now, const QString& temporaryFolder)
{
    BackupOutcome outcome;
    const Result<BackupSettings> settings = loadBackupSettings(adapter, userId);
    // A settings read error is treated like a disabled schedule: `ran` stays false and there is no
    // message, so nothing is reported.
    if (!settings || !settings->autoBackupEnabled)
        return outcome;
    if (!shouldRunAutomaticBackup(*settings, lastAutomaticBackup(device), lastAutomaticBackupFailure(device),
                                  now))
        return outcome;
    // With no stored destination the check also ends silently with `ran` false.
    const std::optional<BackupDestination> destination = loadBackupDestination(device);
    if (!destination)
        return outcome;

    outcome.ran = true;
    // Every failure from here on goes through this lambda. It sets the failure marker, which
    // starts the 6-hour back-off, and records history without a file path. It returns the outcome
    // with `ran` true and `ok` false.
    auto fail = [&](const QString& kind, const QString& message) {
        markAutomaticBackupFailed(device, now);
        record(adapter, userId,
               {QStringLiteral("automatic"), kind, 0, QStringLiteral("failed"), message, {}});
        outcome.message = text("settings:backup.automatic.failed", {{QStringLiteral("message"), message}});
        return outcome;
    };

    QString secret;
    if (destination->needsSecret()) {
        const Result<std::optional<QString>> loaded = secrets.load();
        if (!loaded)
            return fail(destination->historyKind(), loaded.error().message);
        // An absent or empty secret fails the attempt instead of trying the destination without
        // one.
        if (!*loaded || (*loaded)->isEmpty())
            return fail(destination->historyKind(), text("settings:backup.automatic.secretMissing"));
        secret = **loaded;
    }
    const std::unique_ptr<BackupTarget> target = makeBackupTarget(*destination, secret);
    if (!target)
        return fail(QStringLiteral("unknown"), text("settings:backup.automatic.unavailable"));

    // QTemporaryFile replaces the XXXXXX part with a unique suffix and removes the file when
    // `file` goes out of scope, after the upload.
    QTemporaryFile file(QDir(temporaryFolder.isEmpty() ? QDir::tempPath() : temporaryFolder)
                            .filePath(QStringLiteral("korvane-backup-XXXXXX.json")));
    if (!file.open())
        return fail(destination->historyKind(), file.errorString());
    const Result<qint64> written = writeBackup(databaseFileOf(adapter), userId, file);
    if (!written)
        return fail(destination->historyKind(), written.error().message);
    // Flushing and rewinding let writeNewBackup read from the start everything writeBackup wrote
    // through the same open file.
    file.flush();
    file.seek(0);
    const Result<QString> where = writeNewBackup(*target, now.toLocalTime(), file);
    if (!where)
        return fail(destination->historyKind(), where.error().message);

    // The success marker and history entry come before pruning, so only a backup already in place
    // can lead to old ones being removed.
    markAutomaticBackupSucceeded(device, now);
    record(adapter, userId,
           {QStringLiteral("automatic"),
            destination->historyKind(),
            *written,
            QStringLiteral("success"),
            {},
            *where});
    pruneBackups(*target, settings->retentionDays, now.toLocalTime());
    outcome.ok = true;
    outcome.size = *written;
    outcome.location = *where;
    return outcome;
}

BackupOutcome restoreWithSafetyCopy(data::Adapter& adapter, const QString& path, const BackupSummary& summary,
                                    const QString& userId, const QString& downloadsFolder,
                                    const std::function<void(const QString& table, qint64 rows)>& progress)
{
    BackupOutcome outcome;
    outcome.ran = true;
    // A copy made a moment ago (an earlier restore in the same second) is never replaced.
    const Result<QString> copy = writeNewBackupFile(databaseFileOf(adapter), userId, downloadsFolder,
                                                    Clock::nowUtc().toLocalTime(), &preRestoreFileName);
    // When the safety copy fails, the restore is not attempted at all and no location is reported.
    if (!copy) {
        outcome.message =
            text("settings:backup.restore.copyFailed", {{QStringLiteral("message"), copy.error().message}});
        return outcome;
    }
    // The location is set before restoring, so the failure message can still point at the copy of
    // the earlier data.
    outcome.location = QDir::toNativeSeparators(*copy);
    const Result<QString> restored = restoreBackup(adapter, path, summary, userId, progress);
    if (!restored) {
        outcome.message =
            text("settings:backup.restore.failed", {{QStringLiteral("message"), restored.error().message},
                                                    {QStringLiteral("location"), outcome.location}});
        return outcome;
    }
    outcome.ok = true;
    outcome.message = text("settings:backup.restore.done", {{QStringLiteral("location"), outcome.location}});
    return outcome;
}

} // namespace core::safety
