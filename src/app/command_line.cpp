#include "command_line.h"

#include "core/data/adapter.h"
#include "core/data/schema.h"
#include "core/data/schema_upgrade.h"
#include "core/documents/document_sources.h"
#include "core/i18n/catalog.h"
#include "core/i18n/languages.h"
#include "core/inventory/stock_movement_totals.h"
#include "core/safety/backup_destination.h"
#include "core/safety/backup_foreign_ids.h"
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
#include "ui/documents/document_output.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>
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

// SQLite's own words for a file another connection is writing to (SQLITE_BUSY once the wait is over).
bool heldByAnotherWriter(const QString& error)
{
    return error.contains(QLatin1String("database is locked"));
}

// A failure to say: while another program writes to the file, what holds it and what to do (exit 3);
// anything else as it is (exit 1).
int failedWith(const QString& message, const QString& databaseFile)
{
    if (heldByAnotherWriter(message)) {
        err(text("settings:backup.cli.locked",
                 {{QStringLiteral("file"), QDir::toNativeSeparators(databaseFile)}}));
        return Busy;
    }
    err(message);
    return Failed;
}

// Whether the file already has every table, column, trigger and the version of this build, read without
// taking the write lock, so that a backup of a current file needs no upgrade (which writes).
bool schemaIsCurrent(core::data::Adapter& adapter)
{
    const auto version = adapter.get(QStringLiteral("SELECT user_version AS v FROM pragma_user_version"));
    if (!version || !*version || (*version)->value(u"v").toInt() != core::data::kSchemaVersion)
        return false;
    for (const core::data::TableDefinition& table : core::data::schemaTables()) {
        const auto columns =
            adapter.getAll(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table.name});
        if (!columns)
            return false;
        QSet<QString> existing;
        for (const host::Row& row : *columns)
            existing.insert(row.value(u"name").toString());
        for (const core::data::ColumnDefinition& column : table.columns) {
            if (!existing.contains(column.name))
                return false;
        }
    }
    const auto objects =
        adapter.getAll(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'trigger')"));
    if (!objects)
        return false;
    QSet<QString> names;
    for (const host::Row& row : *objects)
        names.insert(row.value(u"name").toString());
    if (!names.contains(QStringLiteral("local_users")) ||
        !names.contains(core::inventory::stockTotalsTable()))
        return false;
    for (const QString& trigger : core::inventory::stockTotalsTriggerNames()) {
        if (!names.contains(trigger))
            return false;
    }
    return true;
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
    const QString databaseFile = core::safety::databaseFileOf(adapter);
    std::unique_ptr<core::safety::BackupTarget> target;
    QString kind = QStringLiteral("local");
    // Every attempt goes into the history, a failure as well; the history needs a write, which another
    // program may hold: the backup itself stands then, with a word on standard error.
    auto recordAttempt = [&](const core::safety::BackupRecord& record) {
        if (const core::Status recorded = core::safety::createBackupRecord(adapter, userId, record);
            !recorded)
            (void)failedWith(recorded.message(), databaseFile);
    };
    auto failed = [&](const QString& message) {
        recordAttempt({QStringLiteral("manual"), kind, 0, QStringLiteral("failed"), message, {}});
        err(text("settings:backup.manual.failed", {{QStringLiteral("message"), message}}));
        return Failed;
    };
    if (!folder.isEmpty()) {
        target = std::make_unique<core::safety::FolderBackupTarget>(QFileInfo(folder).absoluteFilePath());
    } else if (const auto destination = core::safety::loadBackupDestination(device)) {
        kind = destination->historyKind();
        QString secret;
        if (destination->needsSecret()) {
            const host::CredentialVault vault;
            const auto loaded = core::safety::BackupSecretStore(vault).load();
            if (!loaded)
                return failed(loaded.error().message);
            if (!*loaded || (*loaded)->isEmpty())
                return failed(text("settings:backup.automatic.secretMissing"));
            secret = **loaded;
        }
        target = core::safety::makeBackupTarget(*destination, secret);
        if (!target) {
            kind = QStringLiteral("unknown");
            return failed(text("settings:backup.automatic.unavailable"));
        }
    } else {
        target = std::make_unique<core::safety::FolderBackupTarget>(host::downloadsDirectory());
    }

    QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("korvane-backup-XXXXXX.json")));
    if (!file.open())
        return failed(file.errorString());
    const core::Result<qint64> written = core::safety::writeBackup(databaseFile, userId, file);
    if (!written)
        return failed(written.error().message);
    file.flush();
    file.seek(0);
    // A backup made in the same second as another gets the next second's name, never the other's file.
    const core::Result<QString> where =
        core::safety::writeNewBackup(*target, QDateTime::currentDateTime(), file);
    if (!where)
        return failed(where.error().message);
    recordAttempt({QStringLiteral("manual"), kind, *written, QStringLiteral("success"), {}, *where});
    out(text("settings:backup.cli.saved",
             {{QStringLiteral("path"), *where}, {QStringLiteral("size"), QString::number(*written)}}));
    return Done;
}

// The checks a restore makes before it changes anything: the file's form and rows (readBackupSummary),
// then, with a database, that no row's id is another business's there. Nothing when the file passes;
// else the exit code, the reason said.
std::optional<int> refuseUnfit(const QString& path, core::data::Adapter* adapter, const QString& userId,
                               core::safety::BackupSummary* summary)
{
    auto invalid = [](const QString& message) {
        err(text("settings:backup.restore.invalid", {{QStringLiteral("message"), message}}));
        return Failed;
    };
    const core::Result<core::safety::BackupSummary> read = core::safety::readBackupSummary(path);
    if (!read)
        return invalid(read.error().message);
    *summary = *read;
    if (!adapter)
        return std::nullopt;
    const core::Status free = core::safety::checkBackupIdsAreFree(
        path, userId,
        [adapter](const QString& sql, const QJsonArray& params) { return adapter->getAll(sql, params); });
    if (free)
        return std::nullopt;
    if (free.error().is(core::ErrorCode::Invalid))
        return invalid(free.message());
    return failedWith(free.message(), core::safety::databaseFileOf(*adapter));
}

// Checks the file as a restore would, changing nothing: against this data folder's database when it
// holds an account, else on its own.
int verify(const QString& path)
{
    core::safety::BackupSummary summary;
    std::optional<int> refused;
    if (QFileInfo::exists(QDir(host::dataDirectory()).filePath(QStringLiteral("korvane.db")))) {
        host::Database database;
        core::data::Adapter adapter(database);
        const std::optional<QString> userId = owner(adapter);
        refused = refuseUnfit(path, userId ? &adapter : nullptr, userId.value_or(QString()), &summary);
    } else {
        refused = refuseUnfit(path, nullptr, {}, &summary);
    }
    if (refused)
        return *refused;
    qint64 rows = 0;
    for (const qint64 count : std::as_const(summary.rowCounts))
        rows += count;
    out(text("settings:backup.cli.valid",
             {{QStringLiteral("tables"), QString::number(summary.rowCounts.size())},
              {QStringLiteral("rows"), QString::number(rows)},
              {QStringLiteral("timestamp"), summary.timestamp}}));
    return Done;
}

int restore(core::data::Adapter& adapter, const QString& userId, const QString& path)
{
    // The ids another business holds are found by the restore itself, as it writes: no extra pass.
    core::safety::BackupSummary summary;
    if (const std::optional<int> refused = refuseUnfit(path, nullptr, userId, &summary))
        return *refused;
    const core::safety::BackupOutcome outcome = core::safety::restoreWithSafetyCopy(
        adapter, path, summary, userId, host::downloadsDirectory(), [](const QString& table, qint64 rows) {
            if (rows == 0)
                err(text("settings:backup.cli.restoring", {{QStringLiteral("table"), table}}));
        });
    if (!outcome.ok)
        return failedWith(outcome.message, core::safety::databaseFileOf(adapter));
    out(outcome.message);
    return Done;
}

// document KIND NUMBER --out FILE [--design NAME] [--language CODE]: the PDF of a stored document, drawn
// as the screens draw it, in the design and language the business prints it with unless told otherwise. It
// only reads, so it runs beside the application; a database that needs an upgrade first is upgraded only when
// the application does not hold it.
int document(const QStringList& arguments)
{
    auto documentUsage = [] {
        err(text("pdf:errors.usage"));
        return Usage;
    };
    if (arguments.size() < 3 || arguments[2].trimmed().isEmpty())
        return documentUsage();
    const QString kind = arguments[1];
    const QString number = arguments[2];
    QString file;
    QString language; // empty: the design's own
    QString design;   // empty: the one the business prints this kind with
    for (qsizetype i = 3; i < arguments.size(); i += 2) {
        if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty())
            return documentUsage();
        if (arguments[i] == QLatin1String("--out"))
            file = QFileInfo(arguments[i + 1]).absoluteFilePath();
        else if (arguments[i] == QLatin1String("--language"))
            language = arguments[i + 1];
        else if (arguments[i] == QLatin1String("--design"))
            design = arguments[i + 1];
        else
            return documentUsage();
    }
    static const QStringList kinds{QStringLiteral("sale-invoice"), QStringLiteral("estimate"),
                                   QStringLiteral("credit-note"), QStringLiteral("purchase")};
    if (file.isEmpty() || !kinds.contains(kind))
        return documentUsage();
    if (!language.isEmpty() && !core::i18n::findLanguage(language)) {
        QStringList codes;
        for (const core::i18n::Language& known : core::i18n::languages())
            codes << known.code;
        err(text("pdf:errors.unknownLanguage",
                 {{QStringLiteral("code"), language},
                  {QStringLiteral("codes"), codes.join(QStringLiteral(", "))}}));
        return Usage;
    }
    if (kind == QLatin1String("credit-note")) {
        err(text("pdf:errors.notAvailable", {{QStringLiteral("kind"), kind}}));
        return Failed;
    }

    const QString dataFolder = host::dataDirectory();
    const QString databaseFile = QDir(dataFolder).filePath(QStringLiteral("korvane.db"));
    if (!QFileInfo::exists(databaseFile)) {
        err(text("settings:backup.cli.noAccount"));
        return Failed;
    }
    host::Database database;
    core::data::Adapter adapter(database);
    if (!schemaIsCurrent(adapter)) {
        host::SingleInstance instance(dataFolder);
        if (!instance.holdQuietly()) {
            err(text("settings:backup.cli.busy"));
            return Busy;
        }
        const auto upgraded = core::data::upgradeSchema(database, &core::data::safetyCopyInDownloads);
        if (!upgraded)
            return failedWith(upgraded.error().message, databaseFile);
    }
    const std::optional<QString> userId = owner(adapter);
    if (!userId) {
        err(text("settings:backup.cli.noAccount"));
        return Failed;
    }
    const core::Result<QString> id = core::documents::findDocumentId(adapter, *userId, kind, number);
    if (!id)
        return failedWith(id.error().message, databaseFile);
    const auto model =
        core::documents::loadDocumentModel(adapter, *userId, *userId, kind, *id, language, design);
    if (!model)
        return failedWith(model.error().message, databaseFile);
    const core::Result<int> pages = ui::documents::saveDocumentPdf(*model, file);
    if (!pages) {
        err(pages.error().message);
        return Failed;
    }
    out(core::i18n::pluralText(QStringLiteral("pdf:errors.cliSaved"), *pages,
                               {{QStringLiteral("path"), QDir::toNativeSeparators(file)}}));
    return Done;
}

} // namespace

bool isCommand(const QStringList& arguments)
{
    return !arguments.isEmpty() &&
           (arguments.first() == QLatin1String("backup") || arguments.first() == QLatin1String("restore") ||
            arguments.first() == QLatin1String("verify") || arguments.first() == QLatin1String("document"));
}

int run(const QStringList& arguments)
{
    const QString command = arguments.value(0);
    if (command == QLatin1String("document"))
        return document(arguments);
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
    // The upgrade writes: a backup of a file that needs none only reads.
    if (command != QLatin1String("backup") || !schemaIsCurrent(adapter)) {
        const auto upgraded = core::data::upgradeSchema(database, &core::data::safetyCopyInDownloads);
        if (!upgraded)
            return failedWith(upgraded.error().message,
                              QDir(dataFolder).filePath(QStringLiteral("korvane.db")));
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
