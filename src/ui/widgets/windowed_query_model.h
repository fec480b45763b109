#pragma once

#include "core/data/adapter.h"
#include "core/data/keyed_list_query.h"
#include "core/data/sql_query.h"
#include "list_column.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <optional>

namespace ui::widgets {

// The rows of one query, as a table for a view, read so that a list of 100,000 rows costs no more than
// one of 100.
//
// Setting a query counts its rows with SELECT count(*) FROM (<sql>). At most 500 rows: all are read at
// once. More: the model reads them on demand in pages of 50, by appending LIMIT and OFFSET placeholders
// (numbered after the query's own values) to the query, and holds only the 8 pages asked for most
// recently, so what a view shows and its neighbourhood stay in memory while the rest is read again when
// scrolled back to. The query must therefore order its rows fully (ORDER BY ... , id) and carry no
// LIMIT of its own; a trailing semicolon is dropped.
//
// A query given in parts (core::data::KeyedListQuery) is read by key instead: it is counted without
// being wrapped, the page after a held page starts after that page's last key, and a page with no held
// neighbour (a jump down the scroll bar) starts at its anchor: the keys of every 50th row, read in one
// ordered pass the first time such a jump is needed after each (re)run of the query. A page deep in the
// list therefore costs one index seek and its 50 rows, like the first; OFFSET is used only for a key
// holding NULL.
//
// After every change signal of the adapter the query runs again, once per turn of the event loop
// however many writes came in that turn. A refresh keeps the row positions: rows that were there stay
// (dataChanged), rows are added or removed at the end, so a view keeps its selection and scroll
// position; ListView goes further and follows the selected record by its key. A query that fails
// keeps the rows of the last good run and sets error(); a page that cannot be read shows empty cells.
//
// Display, tooltip and alignment come from the columns; Qt::UserRole gives the field's raw value.
// The adapter must outlive the model.
class WindowedQueryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kReadAllLimit = 500;
    static constexpr int kPageSize = 50;
    static constexpr int kMaxPages = 8;

    explicit WindowedQueryModel(core::data::Adapter& adapter, QObject* parent = nullptr);

    void setColumns(const QList<ListColumn>& columns);
    const QList<ListColumn>& columns() const { return m_columns; }

    // Shows the rows of `sql` with `params` (a reset: views drop their selection). Setting the query
    // already shown does nothing; an empty SQL text shows no rows.
    void setQuery(const QString& sql, const QJsonArray& params = {});
    void setQuery(const core::data::SqlQuery& query) { setQuery(query.sql, query.params); }
    // Shows the rows of a query given in parts, read by key (above).
    void setQuery(const core::data::KeyedListQuery& query);

    // Runs the query again now, keeping row positions as described above.
    void refresh();

    // True when the query matched more than kReadAllLimit rows and is read in pages.
    bool isWindowed() const { return m_windowed; }

    // The row at `row`, read now if its page is not held; an empty Row when out of range or unreadable.
    host::Row rowAt(int row) const;

    // The row whose `field` equals `value`: searched among all rows when all are read, else in the page
    // holding `near` and the pages on either side (reading them if needed). -1 when not found there.
    int findRow(const QString& field, const QVariant& value, int near) const;

    // The message of the last failed read; empty after a good one.
    QString error() const { return m_error; }

    // The first row of each page held, in ascending order (empty when all rows are read).
    QList<int> heldPages() const;
    // How many statements have read rows (whole lists or pages) since the model was made.
    quint64 rowReads() const { return m_rowReads; }
    // How many times the anchors of a keyed query have been read.
    quint64 anchorReads() const { return m_anchorReads; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // Around a refresh of the same query (not around setQuery, which resets the model).
    void aboutToRefresh();
    void refreshed();
    // The number of rows has changed (after setQuery or a refresh).
    void countChanged(int count);
    void errorChanged();

private:
    struct Page
    {
        host::Rows rows;
        quint64 lastUse = 0;
    };

    struct Snapshot
    {
        int count = 0;
        bool windowed = false;
        host::Rows all;
    };

    void show(const QString& sql, const QJsonArray& params, std::optional<core::data::KeyedListQuery> keyed);
    std::optional<Snapshot> read();
    void apply(Snapshot snapshot, bool reset);
    const host::Rows* page(int index) const;
    core::data::SqlQuery pageQuery(int number) const;
    const QList<QVariantList>& anchors() const;
    void scheduleRefresh();
    void setError(const QString& message) const;

    core::data::Adapter& m_adapter;
    QList<ListColumn> m_columns;
    QString m_sql;
    QJsonArray m_params;
    QString m_key;
    std::optional<core::data::KeyedListQuery> m_keyed;

    int m_count = 0;
    bool m_windowed = false;
    host::Rows m_all;                 // every row, when not windowed
    mutable QHash<int, Page> m_pages; // page number -> its rows, when windowed
    mutable quint64 m_useClock = 0;   // orders the pages by last use
    mutable quint64 m_rowReads = 0;
    mutable QList<QVariantList> m_anchors; // keyed: the keys of rows 0, 50, 100, ...
    mutable bool m_anchorsRead = false;
    mutable quint64 m_anchorReads = 0;
    mutable QString m_error;
    bool m_refreshPending = false;
};

} // namespace ui::widgets
