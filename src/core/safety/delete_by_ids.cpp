#include "delete_by_ids.h"

#include "core/data/adapter.h"

#include <QJsonArray>

namespace core::safety {

Status deleteByIds(data::Executor& db, const QString& table, const QString& businessId, const QStringList& ids)
{
    for (qsizetype start = 0; start < ids.size(); start += kDeleteGroupSize) {
        const QStringList group = ids.mid(start, kDeleteGroupSize);
        QStringList marks;
        QJsonArray params{businessId};
        for (const QString& id : group) {
            marks << QStringLiteral("?");
            params.append(id);
        }
        const Result<host::Rows> deleted =
            db.execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE user_id = ? AND id IN (") +
                           marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                       params);
        if (!deleted)
            return deleted.error();
    }
    return {};
}

} // namespace core::safety
