/*
 * Holds the fixed list of business-type keys and maps a stored type to a catalog label. Lookup and
 * labelling both trim their input first, so stored text with surrounding spaces still matches a
 * key.
 */
#include "business_types.h"

#include "core/i18n/catalog.h"

namespace core::settings {

const QStringList& businessTypeKeys()
{
    static const QStringList keys = {
        QStringLiteral("general"),   QStringLiteral("pharmacy"),    QStringLiteral("grocery"),
        QStringLiteral("hardware"),  QStringLiteral("electronics"), QStringLiteral("clothing"),
        QStringLiteral("wholesale"), QStringLiteral("cafe"),        QStringLiteral("warehouse"),
    };
    return keys;
}

bool isKnownBusinessType(const QString& key)
{
    return businessTypeKeys().contains(key.trimmed());
}

QString businessTypeLabel(const QString& key)
{
    const QString trimmed = key.trimmed();
    // Blank text is checked before membership, so whitespace-only text reads as "not set" rather
    // than "other".
    if (trimmed.isEmpty())
        return i18n::text(QStringLiteral("business:types.notSet"));
    if (!isKnownBusinessType(trimmed))
        return i18n::text(QStringLiteral("business:types.other"));
    return i18n::text(QStringLiteral("business:types.") + trimmed);
}

} // namespace core::settings
