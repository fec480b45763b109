/*
 * Turns one SQL query into a flat table for views, reading rows through the adapter. show() swaps
 * in a new query and resets the model. read() counts the rows, then either reads them all or marks
 * the model windowed. apply() installs that result, either as a reset or keeping row positions.
 * While windowed, rowAt(), findRow() and data() go through page(), which holds up to kMaxPages
 * pages. pageQuery() chooses how each page is read: after the page before it, from an anchor key,
 * or by OFFSET. Every adapter change schedules one queued refresh. The page, anchor and error
 * caches are mutable so that const accessors can fill them.
 */
#include "windowed_query_model.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <algorithm>
#include <limits>

// Used for the warnings logged when a page or the anchors of a list cannot be read.
Q_LOGGING_CATEGORY(lcList, "korvane.ui.list")

namespace ui::widgets {

namespace {

// The caller's text without trailing blanks and semicolons, so it can be wrapped and extended.
QString bareStatement(const QString& sql)
{
    QString text = sql.trimmed();
    // Each pass drops one semicolon and the blanks before it, so "SELECT 1 ; ;" ends as "SELECT
    // 1"; otherwise the count wrapper or the appended LIMIT would follow the end of the statement.
    while (text.endsWith(QLatin1Char(';')))
        text = text.chopped(1).trimmed();
    return text;
}

} // namespace

WindowedQueryModel::WindowedQueryModel(core::data::Adapter& adapter, QObject* parent)
    : QAbstractTableModel(parent), m_adapter(adapter)
{
    // Every write the adapter reports goes through scheduleRefresh(), which folds a burst of
    // changes into one queued refresh.
    connect(&m_adapter, &core::data::Adapter::changed, this, &WindowedQueryModel::scheduleRefresh);
}

void WindowedQueryModel::setColumns(const QList<ListColumn>& columns)
{
    // A reset, because the number of columns may change and views must re-read headers and cells.
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void WindowedQueryModel::setQuery(const QString& sql, const QJsonArray& params)
{
    // With no keyed form, the query is counted by wrapping and read in pages by LIMIT and OFFSET.
    show(bareStatement(sql), params, std::nullopt);
}

void WindowedQueryModel::setQuery(const core::data::KeyedListQuery& query)
{
    // A keyed query that is empty or has no keys shows no rows, just like empty SQL.
    if (query.isEmpty() || query.keys.isEmpty()) {
        show(QString(), {}, std::nullopt);
        return;
    }
    // The whole statement serves as the cache key and, when the list is small enough, is read at
    // once.
    const core::data::SqlQuery whole = query.whole();
    show(whole.sql, whole.params, query);
}

void WindowedQueryModel::show(const QString& statement, const QJsonArray& params,
                              std::optional<core::data::KeyedListQuery> keyed)
{
    // An empty statement gives an empty key, so a fresh model given empty SQL returns at once with
    // nothing to reset; the same statement and params again also return early, keeping the rows
    // and selection.
    const QString key = statement.isEmpty() ? QString() : core::data::Adapter::cacheKey(statement, params);
    if (key == m_key)
        return;
    m_sql = statement;
    m_params = params;
    m_key = key;
    // Stored before read(), because read() and pageQuery() consult m_keyed.
    m_keyed = std::move(keyed);
    // A failed read still resets, to an empty snapshot, so a new query that fails shows no rows;
    // read() has already set the error.
    std::optional<Snapshot> snapshot = m_sql.isEmpty() ? std::optional<Snapshot>(Snapshot()) : read();
    apply(snapshot.value_or(Snapshot()), true);
}

void WindowedQueryModel::refresh()
{
    // Cleared first, so a change reported during this read schedules another refresh.
    m_refreshPending = false;
    if (m_sql.isEmpty())
        return;
    Q_EMIT aboutToRefresh();
    // On failure the rows of the last good run stay; refreshed() is emitted either way.
    if (std::optional<Snapshot> snapshot = read())
        apply(std::move(*snapshot), false);
    Q_EMIT refreshed();
}

void WindowedQueryModel::scheduleRefresh()
{
    // At most one queued call at a time: changes that arrive while one is pending add nothing; a
    // model with no query has nothing to refresh.
    if (m_refreshPending || m_sql.isEmpty())
        return;
    m_refreshPending = true;
    QMetaObject::invokeMethod(this, &WindowedQueryModel::refresh, Qt::QueuedConnection);
}

std::optional<WindowedQueryModel::Snapshot> WindowedQueryModel::read()
{
    // A keyed query is counted as itself: wrapping an ordered query would make SQLite walk it in order.
    const core::data::SqlQuery countQuery =
        m_keyed ? m_keyed->count()
                : core::data::SqlQuery{QStringLiteral("SELECT count(*) AS count FROM (\n%1\n)").arg(m_sql),
                                       m_params};
    // A count that fails leaves the snapshot unset; the caller keeps or resets the rows as it
    // decides.
    const core::Result<std::optional<host::Row>> counted = m_adapter.get(countQuery.sql, countQuery.params);
    if (!counted) {
        setError(counted.error().message);
        return std::nullopt;
    }
    Snapshot snapshot;
    // A count query that returns no row counts as zero rows.
    const qint64 total = counted.value() ? counted.value()->value(u"count").toLongLong() : 0;
    // 501 rows: windowed, count 501, no rows read yet; 500 rows: all read now in one statement.
    // The count is clamped to the int range that views use.
    if (total > kReadAllLimit) {
        snapshot.windowed = true;
        snapshot.count = int(std::min<qint64>(total, std::numeric_limits<int>::max()));
    } else {
        // Counted before the statement runs, so an unreadable list still adds to rowReads().
        ++m_rowReads;
        core::Result<host::Rows> rows = m_adapter.getAll(m_sql, m_params);
        if (!rows) {
            setError(rows.error().message);
            return std::nullopt;
        }
        snapshot.all = std::move(rows).value();
        snapshot.count = int(snapshot.all.size());
    }
    // A good read clears any earlier error.
    setError(QString());
    return snapshot;
}

void WindowedQueryModel::apply(Snapshot snapshot, bool reset)
{
    // Taken before take() overwrites m_count; it drives the row insert or remove below.
    const int oldCount = m_count;
    // Drops every held page and the anchors, so later access rereads against the new data; anchors
    // are read again only when a jump needs them.
    auto take = [&] {
        m_count = snapshot.count;
        m_windowed = snapshot.windowed;
        m_all = std::move(snapshot.all);
        m_pages.clear();
        m_anchors.clear();
        m_anchorsRead = false;
    };
    if (reset) {
        beginResetModel();
        take();
        endResetModel();
    } else {
        // Rows keep their positions; the difference in number is made up at the end.
        if (snapshot.count > oldCount) {
            beginInsertRows(QModelIndex(), oldCount, snapshot.count - 1);
            take();
            endInsertRows();
        } else if (snapshot.count < oldCount) {
            beginRemoveRows(QModelIndex(), snapshot.count, oldCount - 1);
            take();
            endRemoveRows();
        } else {
            take();
        }
        const int kept = std::min(oldCount, m_count);
        // index() needs at least one row and one column; without them there is no range to report.
        if (kept > 0 && !m_columns.isEmpty())
            Q_EMIT dataChanged(index(0, 0), index(kept - 1, int(m_columns.size()) - 1));
    }
    // A reset always reports the count, even when it is unchanged, since views were told every row
    // went away.
    if (m_count != oldCount || reset)
        Q_EMIT countChanged(m_count);
}

const host::Rows* WindowedQueryModel::page(int number) const
{
    auto found = m_pages.find(number);
    if (found != m_pages.end()) {
        // A hit only moves the page to most recently used.
        found->lastUse = ++m_useClock;
        return &found->rows;
    }

    const core::data::SqlQuery query = pageQuery(number);
    ++m_rowReads;
    core::Result<host::Rows> rows = m_adapter.getAll(query.sql, query.params);
    // A failed page is not held, so the next access tries again; until then its cells are empty.
    if (!rows) {
        qCWarning(lcList).noquote() << "A page of a list could not be read:" << rows.error().message;
        setError(rows.error().message);
        return nullptr;
    }

    // Eviction happens before inserting, so at most kMaxPages are held: with eight pages used at
    // clock 3..10, the one at 3 goes.
    if (m_pages.size() >= kMaxPages) {
        auto oldest = std::min_element(m_pages.begin(), m_pages.end(),
                                       [](const Page& a, const Page& b) { return a.lastUse < b.lastUse; });
        m_pages.erase(oldest);
    }
    // operator[] inserts the entry, which the following lines fill.
    Page& held = m_pages[number];
    held.rows = std::move(rows).value();
    held.lastUse = ++m_useClock;
    return &held.rows;
}

core::data::SqlQuery WindowedQueryModel::pageQuery(int number) const
{
    if (m_keyed) {
        // Page 0 of a keyed query needs no key: it starts at offset 0.
        if (number == 0)
            return m_keyed->offsetWindow(kPageSize, 0);
        // Scrolling: the page right after a held page starts after its last row.
        const auto before = m_pages.constFind(number - 1);
        // Only a full previous page proves its last key is where this page starts; a short page,
        // or a NULL key that keyOf() returns as empty, falls through to the anchors.
        if (before != m_pages.cend() && before->rows.size() == kPageSize) {
            const QVariantList key = m_keyed->keyOf(before->rows.last());
            if (!key.isEmpty())
                return m_keyed->windowFrom(key, false, kPageSize);
        }
        // A jump: the page starts at its anchor.
        const QList<QVariantList>& starts = anchors();
        if (number < starts.size() && !starts.at(number).isEmpty())
            return m_keyed->windowFrom(starts.at(number), true, kPageSize);
        // Fallback when no anchor exists: page 7 starts at offset 350.
        return m_keyed->offsetWindow(kPageSize, number * kPageSize);
    }
    // LIMIT and OFFSET take the values after the query's own, by number, so they never depend on how
    // the query writes its placeholders.
    const qsizetype own = m_params.size();
    // Joined, not formatted: the query's own text ("LIKE '%2%'") is never read as a format string.
    const QString sql = m_sql + QStringLiteral("\nLIMIT ?") + QString::number(own + 1) +
                        QStringLiteral(" OFFSET ?") + QString::number(own + 2);
    // With two params of its own the query ends "LIMIT ?3 OFFSET ?4"; page 3 appends 50 and 150.
    // The offset is widened to qint64 so large page numbers cannot overflow int.
    QJsonArray params = m_params;
    params.append(kPageSize);
    params.append(qint64(number) * kPageSize);
    return {sql, params};
}

const QList<QVariantList>& WindowedQueryModel::anchors() const
{
    if (m_anchorsRead || !m_keyed)
        return m_anchors;
    // Set before reading, so a failed read is not retried until apply() clears it; until then
    // jumps fall back to OFFSET.
    m_anchorsRead = true;
    ++m_anchorReads;
    // One row per page start, in order, so m_anchors[n] is the key of row n * kPageSize.
    const core::data::SqlQuery query = m_keyed->anchors(kPageSize);
    const core::Result<host::Rows> rows = m_adapter.getAll(query.sql, query.params);
    if (!rows) {
        qCWarning(lcList).noquote() << "The positions of a list could not be read:" << rows.error().message;
        return m_anchors;
    }
    m_anchors.reserve(rows->size());
    for (const host::Row& row : *rows)
        m_anchors.append(m_keyed->keyOf(row)); // empty for a NULL key: that page is read by OFFSET
    return m_anchors;
}

host::Row WindowedQueryModel::rowAt(int row) const
{
    // Negative or past-the-end rows give an empty Row, which data() turns into empty cells.
    if (row < 0 || row >= m_count)
        return {};
    if (!m_windowed)
        return row < m_all.size() ? m_all.at(row) : host::Row();
    // Row 173 lives on page 3, at offset 23.
    const host::Rows* rows = page(row / kPageSize);
    const int offset = row % kPageSize;
    return rows && offset < rows->size() ? rows->at(offset) : host::Row();
}

int WindowedQueryModel::findRow(const QString& field, const QVariant& value, int near) const
{
    // An invalid or null value never matches any row.
    if (!value.isValid() || value.isNull())
        return -1;
    if (!m_windowed) {
        for (int i = 0; i < m_all.size(); ++i) {
            if (m_all.at(i).value(field) == value)
                return i;
        }
        return -1;
    }
    // near 1234 with 600 rows: clamped to 599, which gives page 11. lastPage is also 11, so pages
    // 11 and 10 are searched and 12 is skipped.
    const int centre = std::clamp(near, 0, std::max(0, m_count - 1)) / kPageSize;
    const int lastPage = (m_count - 1) / kPageSize;
    // The nearest pages first: the record has most likely moved by a few rows.
    for (const int number : {centre, centre - 1, centre + 1}) {
        if (number < 0 || number > lastPage)
            continue;
        // Up to three pages may be read here, and each can evict another held page.
        const host::Rows* rows = page(number);
        if (!rows)
            continue;
        for (int i = 0; i < rows->size(); ++i) {
            // The centre page is searched first, then the pages before and after; the first match
            // wins.
            if (rows->at(i).value(field) == value)
                return number * kPageSize + i;
        }
    }
    return -1;
}

QList<int> WindowedQueryModel::heldPages() const
{
    QList<int> starts;
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it)
        starts.append(it.key() * kPageSize);
    std::sort(starts.begin(), starts.end());
    return starts;
}

void WindowedQueryModel::setError(const QString& message) const
{
    // A repeated message emits no signal, so a failure that recurs on every read is reported once.
    if (m_error == message)
        return;
    // error() returns the new text at once; only the signal waits for the next turn.
    m_error = message;
    // Reported on the next turn: a page is read while a view paints, which is no time to signal.
    QMetaObject::invokeMethod(const_cast<WindowedQueryModel*>(this), &WindowedQueryModel::errorChanged,
                              Qt::QueuedConnection);
}

int WindowedQueryModel::rowCount(const QModelIndex& parent) const
{
    // Only the invisible root has rows; no row has children.
    return parent.isValid() ? 0 : m_count;
}

int WindowedQueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant WindowedQueryModel::data(const QModelIndex& index, int role) const
{
    // Also guards against rows beyond a count that a refresh has just lowered.
    if (!index.isValid() || index.row() >= m_count || index.column() >= m_columns.size())
        return {};
    const ListColumn& column = m_columns.at(index.column());
    switch (role) {
    case Qt::TextAlignmentRole:
        // Alignment comes from the column alone and costs no read.
        return int(column.alignment);
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::UserRole: {
        // Reading the row may fetch a page while the view paints.
        const host::Row row = rowAt(index.row());
        // An out-of-range or unreadable row gives empty cells for all three roles.
        if (row.size() == 0)
            return {};
        if (role == Qt::UserRole)
            return row.value(column.field);
        // Only columns that provide a tooltip function show a tooltip.
        if (role == Qt::ToolTipRole)
            return column.toolTip ? QVariant(column.toolTip(row)) : QVariant();
        return column.textOf(row);
    }
    default:
        return {};
    }
}

QVariant WindowedQueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and unknown sections get the base class's default.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns.at(section).title;
    if (role == Qt::TextAlignmentRole)
        return int(m_columns.at(section).alignment);
    return {};
}

} // namespace ui::widgets
