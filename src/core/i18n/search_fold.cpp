/*
 * Builds search terms and SQL LIKE patterns on top of host::foldText, the same fold registered as
 * the SQL search_fold function.
 */
#include "search_fold.h"

#include "host/text_fold.h"

namespace core::i18n {

QString searchFold(const QString& text)
{
    return host::foldText(text, QStringLiteral(" "), true);
}

QString compactFold(const QString& text)
{
    return host::foldText(text, QString(), false);
}

QString escapeLike(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out.append(QLatin1Char('\\'));
        out.append(c);
    }
    return out;
}

QString containsPattern(const QString& typed)
{
    const QString term = searchFold(typed);
    // An empty term gives an empty pattern rather than "%%", which would match every row.
    if (term.isEmpty())
        return {};
    return QLatin1Char('%') + escapeLike(term) + QLatin1Char('%');
}

QString prefixPattern(const QString& typed)
{
    const QString term = searchFold(typed);
    if (term.isEmpty())
        return {};
    return escapeLike(term) + QLatin1Char('%');
}

bool searchMatches(const QString& text, const QString& typed)
{
    const QString term = searchFold(typed);
    // Both sides go through the same fold, so this in-memory check agrees with the SQL one.
    return term.isEmpty() || searchFold(text).contains(term);
}

QString nfc(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

} // namespace core::i18n
