#include "command_line.h"

#include "core/data/adapter.h"
#include "core/data/schema_upgrade.h"
#include "core/i18n/catalog.h"
#include "core/safety/backup_destination.h"
#include "core/safety/backup_names.h"
#include "core/safety/backup_parser.h"
#include "core/safety/backup_secret_store.h"
#include "core/safety/backup_service.h"
#include "core/safety/backup_settings.h"
#include "core/safety/backup_target.h"
#include "core/safety/backup_writer.h"
#include "core/safety/folder_backup_target.h"
#include "host/credential_vault.h"
#include "host/data_dir.h"
#include "host/database.h"
#include "host/device_store.h"
#include "host/single_instance.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>

namespace app::command_line {

namespace {

QString text(const char* key, const core::i18n::Values& values = {})
{
    return core::i18n::text(QLatin1String(key), values);
}

void out(const QString& line)
{
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

void err(const QString& line)
{
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}

int usage()
{
    err(text("settings:backup.cli.usage"));
    return Usage;
}

// The business the data folder belongs to: its first local account.
std::optional<QString> owner(core::data::Adapter& adapter)
{
    const auto row =
        adapter.get(QStringLiteral("SELECT id FROM local_users ORDER BY created_at, rowid LIMIT 1"));
    if (!row || !*row)
        return std::nullopt;
    return (*row)->value(u"id").toString();
}

int backup(core::data::Adapter& adapter, host::DeviceStore& device, const QString& userId,
           const QString& folder)
{
    std::unique_ptr<core::safety::BackupTarget> target;
    QString kind = QStringLiteral("local");
    if (!folder.isEmpty()) {
        target = std::make_unique<core::safety::FolderBackupTarget>(QFileInfo(folder).absoluteFilePath());
    } else if (const auto destination = core::safety::loadBackupDestination(device)) {
        QString secret;
        if (destination->needsSecret()) {
            const host::CredentialVault vault;
            const auto loaded = core::safety::BackupSecretStore(vault).load();
            if (!loaded) {
                err(loaded.error().message);
                return Failed;
            }
            if (!*loaded) {
                err(text("settings:backup.automatic.secretMissing"));
                return Failed;
            }
            secret = **loaded;
        }
        target = core::safety::makeBackupTarget(*destination, secret);
        kind = destination->historyKind();
    } else {
        target = std::make_unique<core::safety::FolderBackupTarget>(host::downloadsDirectory());
    }

    auto failed = [&](const QString& message) {
        (void)core::safety::createBackupRecord(
            adapter, userId, {QStringLiteral("manual"), kind, 0, QStringLiteral("failed"), message, {}});
        err(text("settings:backup.manual.failed", {{QStringLiteral("message"), message}}));
        return Failed;
    };
    QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("korvane-backup-XXXXXX.json")));
    if (!file.open())
        return failed(file.errorString());
    const core::Result<qint64> written =
        core::safety::writeBackup(core::safety::databaseFileOf(adapter), userId, file);
    if (!written)
        return failed(written.error().message);
    file.flush();
    file.seek(0);
    const core::Result<QString> where =
        target->write(core::safety::backupFileName(QDateTime::currentDateTime()), file);
    if (!where)
        return failed(where.error().message);
    (void)core::safety::createBackupRecord(
        adapter, userId, {QStringLiteral("manual"), kind, *written, QStringLiteral("success"), {}, *where});
    out(text("settings:backup.cli.saved",
             {{QStringLiteral("path"), *where}, {QStringLiteral("size"), QString::number(*written)}}));
    return Done;
}

int verify(const QString& path)
{
    const core::Result<core::safety::BackupSummary> summary = core::safety::readBackupSummary(path);
    if (!summary) {
        err(text("settings:backup.restore.invalid", {{QStringLiteral("message"), summary.error().message}}));
        return Failed;
    }
    qint64 rows = 0;
    for (const qint64 count : summary->rowCounts)
        rows += count;
    out(text("settings:backup.cli.valid",
             {{QStringLiteral("tables"), QString::number(summary->rowCounts.size())},
              {QStringLiteral("rows"), QString::number(rows)},
              {QStringLiteral("timestamp"), summary->timestamp}}));
    return Done;
}

int restore(core::data::Adapter& adapter, const QString& userId, const QString& path)
{
    const core::Result<core::safety::BackupSummary> summary = core::safety::readBackupSummary(path);
    if (!summary) {
        err(text("settings:backup.restore.invalid", {{QStringLiteral("message"), summary.error().message}}));
        return Failed;
    }
    const core::safety::BackupOutcome outcome = core::safety::restoreWithSafetyCopy(
        adapter, path, *summary, userId, host::downloadsDirectory(), [](const QString& table, qint64 rows) {
            if (rows == 0)
                err(text("settings:backup.cli.restoring", {{QStringLiteral("table"), table}}));
        });
    if (!outcome.ok) {
        err(outcome.message);
        return Failed;
    }
    out(outcome.message);
    return Done;
}

} // namespace

bool isCommand(const QStringList& arguments)
{
    return !arguments.isEmpty() &&
           (arguments.first() == QLatin1String("backup") || arguments.first() == QLatin1String("restore") ||
            arguments.first() == QLatin1String("verify"));
}

int run(const QStringList& arguments)
{
    const QString command = arguments.value(0);
    QString file;
    QString folder;
    if (command == QLatin1String("backup")) {
        if (arguments.size() == 3 && arguments[1] == QLatin1String("--to") && !arguments[2].isEmpty())
            folder = arguments[2];
        else if (arguments.size() != 1)
            return usage();
    } else if (arguments.size() == 2 && !arguments[1].isEmpty()) {
        file = QFileInfo(arguments[1]).absoluteFilePath();
    } else {
        return usage();
    }
    if (command == QLatin1String("verify"))
        return verify(file);

    const QString dataFolder = host::dataDirectory();
    host::SingleInstance instance(dataFolder);
    if (!instance.holdQuietly()) {
        err(text("settings:backup.cli.busy"));
        return Busy;
    }
    if (!QFileInfo::exists(QDir(dataFolder).filePath(QStringLiteral("korvane.db")))) {
        err(text("settings:backup.cli.noAccount"));
        return Failed;
    }
    host::Database database;
    core::data::Adapter adapter(database);
    const auto upgraded = core::data::upgradeSchema(database, &core::data::safetyCopyInDownloads);
    if (!upgraded) {
        err(upgraded.error().message);
        return Failed;
    }
    const std::optional<QString> userId = owner(adapter);
    if (!userId) {
        err(text("settings:backup.cli.noAccount"));
        return Failed;
    }
    if (command == QLatin1String("backup")) {
        host::DeviceStore device;
        return backup(adapter, device, *userId, folder);
    }
    return restore(adapter, *userId, file);
}

} // namespace app::command_line
