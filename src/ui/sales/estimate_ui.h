#pragma once

#include "sales_text.h"

#include <QString>

namespace ui::sales {

// The texts of the estimate screens: "sales:estimates." + key, through the module's one text helper.
inline QString etext(const QString& key, const core::i18n::Values& values = {})
{
    return text(QStringLiteral("sales:estimates.") + key, values);
}

// As etext, with the plural form chosen by `count`.
inline QString eplural(const QString& key, double count, const core::i18n::Values& values = {})
{
    return core::i18n::pluralText(QStringLiteral("sales:estimates.") + key, count, values);
}

// The label of an estimate status ("Draft", "Converted", ...).
inline QString estimateStatusText(const QString& status)
{
    return etext(QStringLiteral("status.") + status);
}

} // namespace ui::sales
