#pragma once

#include <QJsonArray>
#include <QString>

namespace core::data {

// An SQL text and the values for its placeholders, in order: what a screen hands to a live query, so the
// text itself stays in core.
struct SqlQuery
{
    QString sql;
    QJsonArray params;
};

} // namespace core::data
