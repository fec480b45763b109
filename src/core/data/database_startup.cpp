#include "database_startup.h"

#include "adapter.h"
#include "host/database.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStartup, "korvane.data.startup")

namespace core::data {

Result<UpgradeReport> initializeDatabase(Adapter& adapter, const SafetyCopyPath& safetyCopyPath)
{
    Result<UpgradeReport> report = Error{QString()};
    {
        // The roll-back and the upgrade take their turn with every other writer of the file, so an
        // interface rebuilt while another one writes neither ends nor splits that write.
        host::Database::WriteTurn turn(adapter.database());
        if (!turn.ok())
            return Error{turn.error()};
        adapter.database().query(QStringLiteral("ROLLBACK"));
        report = upgradeSchema(adapter.database(), safetyCopyPath);
    }
    if (!report) {
        qCWarning(lcStartup) << "database start-up failed:" << report.error().message;
        return report;
    }
    if (!report->addedColumns.isEmpty())
        qCInfo(lcStartup) << "columns added:" << report->addedColumns;
    // The trash purge joins here once deleted records are kept: it runs once at start and then daily.
    return report;
}

} // namespace core::data
