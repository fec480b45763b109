#pragma once

#include "host/result_row.h"

#include <QString>

namespace ui::settings {
class BusinessProfileProvider;
}

namespace ui::inventory {

// Whether an item (an items row) lacks a detail the business requires: a required profile field shown for
// its type, or a required active own field, left empty.
bool itemMissesDetails(const settings::BusinessProfileProvider& profile, const host::Row& item);

// A number as typed fields show it: at most `decimals` decimals, no trailing zeros; empty for NULL.
QString plainNumber(const QVariant& value, int decimals = 3);

} // namespace ui::inventory
