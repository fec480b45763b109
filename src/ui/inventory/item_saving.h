#pragma once

#include "core/result.h"
#include "host/result_row.h"

#include <QJsonObject>
#include <optional>

class QWidget;

namespace ui::shell {
struct AppContext;
}

namespace ui::inventory {

// Saves what the item form hands on: createItem for a new item (opening stock assigned to the batch the
// form names when batch tracking applies), else updateItem. An edit that switches tracking_mode to "none"
// while a batch of the item holds stock first asks "Move this item's batch stock to No batch?": "Move to
// No batch" moves it all and then updates, "Keep batches" updates alone, closing the question saves
// nothing (answers an empty id without error). Answers the item's id.
core::Result<QString> saveItem(shell::AppContext& context, QWidget* parent, const std::optional<host::Row>& existing,
                               const QJsonObject& fields);

} // namespace ui::inventory
