#pragma once

#include "core/data/sql_query.h"

#include <QString>

namespace core::purchases {

// The reads of the item and party pickers of the document forms (purchases now, sales later).

// Up to `limit` active items of the business whose name or SKU contains the text, or whose barcode or SKU
// equals it (ignoring case), exact codes first, then by name. Every items column. Text is matched by the
// search rule (i18n/search_fold.h), so % and _ are taken literally.
data::SqlQuery itemPickerQuery(const QString& businessId, const QString& text, int limit = 20);

// Up to `limit` parties of the business whose name or phone contains the text (search rule), by name: active
// ones only unless `includeInactive` (the document forms offer inactive parties too). `type` "supplier" gives
// suppliers and parties of both kinds, "customer" customers and both, empty everyone.
data::SqlQuery partyPickerQuery(const QString& businessId, const QString& text, const QString& type,
                                int limit = 20, bool includeInactive = false);

} // namespace core::purchases
