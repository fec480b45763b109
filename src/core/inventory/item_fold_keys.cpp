#include "item_fold_keys.h"

#include "core/i18n/search_fold.h"

namespace core::inventory {

QString substituteKey(const QString& genericName, const QString& strength)
{
    const QString generic = i18n::compactFold(genericName);
    if (generic.isEmpty())
        return {};
    return generic + QChar(0x1F) + i18n::compactFold(strength);
}

ItemFoldKeys itemFoldKeys(const QString& name, const QString& genericName, const QString& strength)
{
    return {i18n::searchFold(name), substituteKey(genericName, strength)};
}

} // namespace core::inventory
