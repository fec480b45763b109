#pragma once

#include "books_check.h"
#include "core/data/adapter.h"

#include <QJsonArray>
#include <QSet>
#include <cmath>
#include <utility>
#include <vector>

// What the books checks share: reading rows, money in the business currency's minor unit, and the SQL
// conditions that hold a check to its scope.
namespace support::books {

inline host::Rows rows(core::data::Adapter& adapter, QStringList& problems, const QString& sql,
                       const QJsonArray& params)
{
    const auto read = adapter.getAll(sql, params);
    if (!read) {
        problems << QStringLiteral("read failed: ") + read.error().message;
        return {};
    }
    return *read;
}

// Money of one business: stored amounts in whole minor units (cents for 2 decimals, yen for 0, fils for 3).
struct Money
{
    int digits = 2;

    double scale() const { return std::pow(10.0, digits); }
    qint64 units(const QVariant& value) const { return std::llround(value.toDouble() * scale()); }
    QString text(qint64 units) const { return QString::number(double(units) / scale(), 'f', digits); }
    QString text(const QVariant& value) const { return text(units(value)); }
    // Half a minor unit, the tolerance of money compared in SQL.
    double half() const { return 0.5 / scale(); }
    // Whether the value is a whole number of minor units (what rounding to the currency leaves).
    bool whole(const QVariant& value) const
    {
        const double scaled = value.toDouble() * scale();
        return std::fabs(scaled - std::round(scaled)) <= 1e-4 * std::max(1.0, std::fabs(scaled) / 1e9);
    }
};

inline Money moneyOf(core::data::Adapter& adapter, const QString& business)
{
    return Money{currencyDigits(adapter, business)};
}

// " AND <column> IN (the ids)" for a scoped check, nothing for a full one; the ids are bound as one JSON
// array read back by json_each. The checks write their business condition as "+user_id = ?" so that
// SQLite looks the ids up by their index instead of walking every row of the business.
inline QString within(const BooksScope& scope, const QSet<QString>& ids, const QString& column,
                      QJsonArray& params)
{
    if (scope.everything)
        return {};
    params.append(QJsonArray::fromStringList(QStringList(ids.cbegin(), ids.cend())));
    return QStringLiteral(" AND ") + column + QStringLiteral(" IN (SELECT value FROM json_each(?))");
}

// " AND (<column> IN (ids) OR ...)" over several sets; nothing for a full check.
using ScopedColumns = std::vector<std::pair<const QSet<QString>*, QString>>;

inline QString withinAny(const BooksScope& scope, const ScopedColumns& sets, QJsonArray& params)
{
    if (scope.everything)
        return {};
    QStringList parts;
    for (const auto& [ids, column] : sets) {
        params.append(QJsonArray::fromStringList(QStringList(ids->cbegin(), ids->cend())));
        parts << column + QStringLiteral(" IN (SELECT value FROM json_each(?))");
    }
    return QStringLiteral(" AND (") + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// The checks over money links (books_check_money.cpp).
QStringList chequePayments(core::data::Adapter& adapter, const QString& business, const BooksScope& scope);
QStringList paymentParties(core::data::Adapter& adapter, const QString& business, const BooksScope& scope);
QStringList transfers(core::data::Adapter& adapter, const QString& business, const BooksScope& scope);
QStringList refunds(core::data::Adapter& adapter, const QString& business, const BooksScope& scope);
QStringList purchases(core::data::Adapter& adapter, const QString& business, const BooksScope& scope);
QStringList minorUnits(core::data::Adapter& adapter, const QString& business, const BooksScope& scope);
// The links between estimates and the invoices made from them (books_check_estimates.cpp).
QStringList estimates(core::data::Adapter& adapter, const QString& business, const BooksScope& scope);

} // namespace support::books
