#pragma once

#include "core/data/adapter.h"

#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QString>

namespace ui::shell {

// A query a screen shows: runs when it is set, and again after every committed write, at most once per
// turn of the event loop however many writes came in that turn. It starts from the rows last seen for the
// same SQL text and parameters, so a screen shown again has its data at once; rowsChanged() is emitted
// only when the rows really differ from those. A failed run keeps the previous rows and sets error().
class LiveQuery : public QObject
{
    Q_OBJECT

public:
    explicit LiveQuery(core::data::Adapter& adapter, QObject* parent = nullptr);

    // Sets the query and runs it (unless it is the one already set). An empty SQL text clears it.
    void setQuery(const QString& sql, const QJsonArray& params = {});

    const core::data::Rows& rows() const { return m_rows; }
    bool isLoading() const { return m_loading; }
    const QString& error() const { return m_error; }

    // The count column of the first row, or 0.
    qint64 count() const;

    // Runs the query now.
    void refresh();

Q_SIGNALS:
    void rowsChanged();
    void errorChanged();
    void loadingChanged();

private:
    void scheduleRefresh();
    void setLoading(bool loading);

    core::data::Adapter& m_adapter;
    QString m_sql;
    QJsonArray m_params;
    QString m_key;
    core::data::Rows m_rows;
    QString m_error;
    bool m_loading = false;
    bool m_refreshPending = false;
};

} // namespace ui::shell
