#pragma once

#include "batch_options.h"
#include "core/result.h"
#include "profile_merge.h"

#include <QString>
#include <functional>
#include <optional>

namespace core::data {
class Adapter;
}

namespace core::settings {

// The writes of the business-type screen and the first-run set-up, each one saveBusinessProfile call
// (one transaction, the same refusals). `organisationId` is the active business; a given `name` is
// saved as well (it is needed when the business has no company row yet).

// Stores a chosen type. With `usePreset`, its preset is applied to the profile and its own fields are
// added; without, the profile only records that the current preset version was seen ("Keep my
// settings"). `name` creates the company row when there is none (or renames it).
Status chooseBusinessType(data::Adapter& adapter, const QString& organisationId, const QString& type,
                          bool usePreset, const std::optional<QString>& name = std::nullopt);

// Writes field-state, module, option or preset changes through the profile merge.
Status saveProfileChange(data::Adapter& adapter, const QString& organisationId, const ProfileChange& change,
                         const std::optional<QString>& name = std::nullopt);

// Turns batch tracking on or off (an expiry date stored as hidden becomes optional when it goes on).
Status setBatchTracking(data::Adapter& adapter, const QString& organisationId, bool on,
                        const std::optional<QString>& name = std::nullopt);

// Stores the batch options.
Status saveBatchOptions(data::Adapter& adapter, const QString& organisationId, const BatchOptions& options,
                        const std::optional<QString>& name = std::nullopt);

// Runs an own-field operation (see own_field_definitions.h) on the stored definitions and writes its
// result; its refusal is returned unchanged and nothing is written.
using OwnFieldOperation = std::function<Result<QString>(const QString& definitions)>;
Status changeOwnFields(data::Adapter& adapter, const QString& organisationId,
                       const OwnFieldOperation& operation, const std::optional<QString>& name = std::nullopt);

} // namespace core::settings
