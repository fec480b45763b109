/*
 * Reads and writes a business's backup settings row, adds to and reads its backup history, and
 * wipes its business tables. Loading keeps the struct's default for any stored value outside the
 * allowed frequencies, times and retention choices. When the row has no last-backup time, loading
 * fills it from the newest successful history entry. Writes run inside adapter.write jobs.
 * Updating validates first, then either updates the user's row or inserts one with destination
 * 'local'. Wiping suspends the stock movement totals, deletes table by table in a fixed order,
 * then resumes the totals for the user.
 */
#include "backup_settings.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/record_id.h"
#include "core/i18n/catalog.h"
#include "core/inventory/stock_movement_totals.h"

#include <QRegularExpression>

namespace core::safety {

namespace {

bool validTime(const QString& time)
{
    // Accepts 24-hour HH:mm with a two-digit hour from 00 to 23 and minutes from 00 to 59; "7:30"
    // and "24:00" both fail.
    static const QRegularExpression pattern(QStringLiteral("^([01]\\d|2[0-3]):[0-5]\\d$"));
    return pattern.match(time).hasMatch();
}

} // namespace

const QStringList& backupFrequencies()
{
    static const QStringList frequencies = {QStringLiteral("daily"), QStringLiteral("weekly"),
                                            QStringLiteral("monthly")};
    return frequencies;
}

const QList<int>& retentionChoices()
{
    // The only retention lengths in days; loading ignores and updating rejects any other value.
    static const QList<int> choices = {7, 14, 30, 60, 90, 365};
    return choices;
}

Result<BackupSettings> loadBackupSettings(data::Adapter& adapter, const QString& userId)
{
    const auto row =
        adapter.get(QStringLiteral("SELECT * FROM backup_settings WHERE user_id = ? LIMIT 1"), {userId});
    if (!row)
        return row.error();
    BackupSettings settings;
    // With no settings row, every field keeps its default, and the history lookup below still
    // runs.
    if (*row) {
        const host::Row& r = **row;
        // Only an exact 1 counts as enabled; a null or any other number reads as off.
        settings.autoBackupEnabled = r.value(u"auto_backup_enabled").toLongLong() == 1;
        if (const QString f = r.value(u"backup_frequency").toString(); backupFrequencies().contains(f))
            settings.frequency = f;
        if (const QString t = r.value(u"backup_time").toString(); validTime(t))
            settings.time = t;
        // A missing value converts to 0, which is not a choice, so the default is kept.
        if (const int days = r.value(u"retention_days").toInt(); retentionChoices().contains(days))
            settings.retentionDays = days;
        // An empty destination keeps the default instead of clearing it.
        if (const QString d = r.value(u"backup_destination").toString(); !d.isEmpty())
            settings.destination = d;
        settings.cloudProvider = r.value(u"cloud_provider").toString();
        settings.lastBackup = r.value(u"last_backup").toString();
    }
    // Falls back to the newest successful history entry, ordered by the timestamp column, when the
    // row has no last_backup or there is no row.
    if (settings.lastBackup.isEmpty()) {
        const auto newest =
            adapter.get(QStringLiteral("SELECT timestamp FROM backup_history WHERE user_id = ? AND "
                                       "status = 'success' ORDER BY timestamp DESC LIMIT 1"),
                        {userId});
        if (!newest)
            return newest.error();
        if (*newest)
            settings.lastBackup = (*newest)->value(u"timestamp").toString();
    }
    return settings;
}

Status updateBackupSettings(data::Adapter& adapter, const QString& userId, const BackupSettings& settings)
{
    // Invalid values are rejected before any write job starts, with one generic message for all
    // three checks.
    if (!backupFrequencies().contains(settings.frequency) || !validTime(settings.time) ||
        !retentionChoices().contains(settings.retentionDays))
        return Error::invalid(i18n::text(QStringLiteral("settings:backup.settingsFailed")));
    // One timestamp serves as updated_at and, on insert, also as created_at.
    const QString now = Clock::timestamp();
    return adapter.write([&](data::Executor& tx) -> Status {
        const auto existing =
            tx.get(QStringLiteral("SELECT id FROM backup_settings WHERE user_id = ? LIMIT 1"), {userId});
        if (!existing)
            return existing.error();
        // The values are in the order of the UPDATE's placeholders; the row id is appended last
        // for its WHERE clause.
        const QJsonArray values{settings.autoBackupEnabled ? 1 : 0, settings.frequency, settings.time,
                                settings.retentionDays, now};
        Result<host::Rows> written = host::Rows{};
        if (*existing) {
            QJsonArray params = values;
            params.append((*existing)->value(u"id").toString());
            written = tx.execute(
                QStringLiteral("UPDATE backup_settings SET auto_backup_enabled = ?, backup_frequency = ?, "
                               "backup_time = ?, retention_days = ?, updated_at = ? WHERE id = ?"),
                params);
        } else {
            // Insert order: new id, user, the five shared values, then created_at. Neither branch
            // writes destination or cloudProvider from `settings`, and a new row always gets
            // 'local'.
            QJsonArray params{data::newRecordId(), userId};
            for (const QJsonValue& v : values)
                params.append(v);
            params.append(now);
            written = tx.execute(
                QStringLiteral(
                    "INSERT INTO backup_settings (id, user_id, auto_backup_enabled, backup_frequency, "
                    "backup_time, retention_days, updated_at, backup_destination, created_at) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, 'local', ?)"),
                params);
        }
        if (!written)
            return written.error();
        return {};
    });
}

Status createBackupRecord(data::Adapter& adapter, const QString& userId, const BackupRecord& record)
{
    return adapter.write([&](data::Executor& tx) -> Status {
        // The timestamp is taken now, not from the record. An empty error message or path is
        // stored as SQL NULL, and the size is passed as a JSON number.
        const auto inserted = tx.execute(
            QStringLiteral(
                "INSERT INTO backup_history (id, user_id, timestamp, type, destination, file_size, "
                "status, error_message, file_path) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {data::newRecordId(), userId, Clock::timestamp(), record.type, record.destination,
             double(record.fileSize), record.status,
             record.errorMessage.isEmpty() ? QJsonValue() : QJsonValue(record.errorMessage),
             record.filePath.isEmpty() ? QJsonValue() : QJsonValue(record.filePath)});
        if (!inserted)
            return inserted.error();
        return {};
    });
}

Result<host::Rows> recentBackupHistory(data::Adapter& adapter, const QString& userId, int limit)
{
    // rowid DESC breaks ties between entries with the same timestamp, so the later insert comes
    // first.
    return adapter.getAll(
        QStringLiteral(
            "SELECT * FROM backup_history WHERE user_id = ? ORDER BY timestamp DESC, rowid DESC LIMIT ?"),
        {userId, limit});
}

Status clearBackupHistory(data::Adapter& adapter, const QString& userId)
{
    return adapter.write([&](data::Executor& tx) -> Status {
        const auto deleted =
            tx.execute(QStringLiteral("DELETE FROM backup_history WHERE user_id = ?"), {userId});
        if (!deleted)
            return deleted.error();
        return {};
    });
}

Status deleteAllBusinessData(data::Adapter& adapter, const QString& userId)
{
    // Rows that point at others come before the rows they point at, e.g. invoice lines before
    // invoices and batches before items. backup_settings and backup_history are not listed, so
    // both survive.
    static const char* const kTables[] = {"trash",
                                          "sale_invoice_items",
                                          "estimate_items",
                                          "credit_note_items",
                                          "purchase_invoice_items",
                                          "purchase_return_items",
                                          "payment_ins",
                                          "payment_outs",
                                          "credit_notes",
                                          "estimates",
                                          "expenses",
                                          "sale_invoices",
                                          "purchase_invoices",
                                          "purchase_returns",
                                          "loan_payments",
                                          "loans",
                                          "bank_transactions",
                                          "cash_transactions",
                                          "cheques",
                                          "bank_accounts",
                                          "item_history",
                                          "invoice_history",
                                          "payment_history",
                                          "transaction_history",
                                          "pos_scan_events",
                                          "item_batches",
                                          "items",
                                          "categories",
                                          "customers"};
    return adapter.write([&](data::Executor& tx) -> Status {
        // Nothing of the business moves stock afterwards: its movement totals are not kept row by row
        // while the rows go, and are emptied at the end.
        if (Status suspended = inventory::suspendStockTotals(tx); !suspended)
            return suspended;
        // The first delete that fails returns its error and ends the job before the later tables
        // or the resume step.
        for (const char* table : kTables) {
            const auto deleted = tx.execute(
                QStringLiteral("DELETE FROM %1 WHERE user_id = ?").arg(QLatin1String(table)), {userId});
            if (!deleted)
                return deleted.error();
        }
        // Movement totals are rebuilt only after every listed table has been emptied for this
        // user.
        return inventory::resumeStockTotals(tx, userId);
    });
}

} // namespace core::safety
