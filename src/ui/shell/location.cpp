/*
 * Converts between "path?query" text and Location: parse turns an empty path into "/" and drops
 * one trailing slash ("/items/" becomes "/items"), and toString writes the parameters in QMap key
 * order, so equal Locations give the same text.
 */
#include "location.h"

#include <QUrl>
#include <QUrlQuery>

namespace ui::shell {

Location Location::parse(const QString& text)
{
    Location location;
    const qsizetype question = text.indexOf(QLatin1Char('?'));
    location.path = question < 0 ? text : text.left(question);
    if (location.path.isEmpty())
        location.path = QStringLiteral("/");
    if (location.path.size() > 1 && location.path.endsWith(QLatin1Char('/')))
        location.path.chop(1);
    if (question >= 0) {
        const QUrlQuery query(text.mid(question + 1));
        // A name repeated in the query keeps its last value, as insert overwrites.
        for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded))
            location.search.insert(name, value);
    }
    return location;
}

QString Location::toString() const
{
    if (search.isEmpty())
        return path;
    QUrlQuery query;
    for (auto it = search.constBegin(); it != search.constEnd(); ++it)
        query.addQueryItem(it.key(), QString::fromUtf8(QUrl::toPercentEncoding(it.value())));
    return path + QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
}

} // namespace ui::shell
