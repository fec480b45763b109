/*
 * Keeps one query's rows in step with the adapter: setQuery starts from the adapter's cached rows
 * under the SQL-and-parameters key and runs at once, each adapter change queues at most one
 * refresh per event-loop turn, and each successful run writes its rows back to that shared cache.
 */
#include "live_query.h"

#include <QMetaObject>

namespace ui::shell {

LiveQuery::LiveQuery(core::data::Adapter& adapter, QObject* parent) : QObject(parent), m_adapter(adapter)
{
    connect(&m_adapter, &core::data::Adapter::changed, this, &LiveQuery::scheduleRefresh);
}

void LiveQuery::setQuery(const QString& sql, const QJsonArray& params)
{
    const QString key = core::data::Adapter::cacheKey(sql, params);
    // Setting the active query again does nothing, but a cleared query is always processed, so an
    // empty SQL text still resets rows and loading.
    if (key == m_key && !m_sql.isEmpty())
        return;
    m_sql = sql;
    m_params = params;
    m_key = key;
    const bool hadError = !m_error.isEmpty();
    m_error.clear();
    if (hadError)
        Q_EMIT errorChanged();

    const std::optional<core::data::Rows> cached = m_adapter.cachedRows(key);
    const core::data::Rows start = cached.value_or(core::data::Rows());
    if (start != m_rows) {
        m_rows = start;
        Q_EMIT rowsChanged();
    }
    // Loading is set only when no cached rows can be shown; refresh() below clears it either way.
    setLoading(!cached.has_value() && !sql.isEmpty());
    refresh();
}

qint64 LiveQuery::count() const
{
    if (m_rows.isEmpty())
        return 0;
    return m_rows.first().value(u"count").toLongLong();
}

void LiveQuery::scheduleRefresh()
{
    if (m_refreshPending || m_sql.isEmpty())
        return;
    // refresh() clears the flag first, so a write made during a run queues another.
    m_refreshPending = true;
    QMetaObject::invokeMethod(this, &LiveQuery::refresh, Qt::QueuedConnection);
}

void LiveQuery::refresh()
{
    m_refreshPending = false;
    if (m_sql.isEmpty()) {
        setLoading(false);
        return;
    }
    core::Result<core::data::Rows> result = m_adapter.getAll(m_sql, m_params);
    if (!result) {
        if (m_error != result.error().message) {
            m_error = result.error().message;
            Q_EMIT errorChanged();
        }
        setLoading(false);
        return;
    }
    if (!m_error.isEmpty()) {
        m_error.clear();
        Q_EMIT errorChanged();
    }
    const std::optional<core::data::Rows> cached = m_adapter.cachedRows(m_key);
    // The cache is rewritten only when its rows differ from the fresh ones.
    if (!cached || *cached != *result)
        m_adapter.storeRows(m_key, *result);
    if (m_rows != *result) {
        m_rows = std::move(result).value();
        Q_EMIT rowsChanged();
    }
    setLoading(false);
}

void LiveQuery::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

} // namespace ui::shell
