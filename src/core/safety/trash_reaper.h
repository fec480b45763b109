#pragma once

#include "core/result.h"

namespace core::data {
class Adapter;
class MaintenanceTimer;
} // namespace core::data

namespace core::safety {

// Removes every trash entry of every business whose 30 days are over (see isTrashExpired), whoever may see
// it, in one write transaction, 500 ids per statement. Answers how many went; a failure rolls the whole
// run back and is answered.
Result<int> reapTrash(data::Adapter& adapter);

// Makes the timer run reapTrash at start and every 24 hours. A failed run is only logged; the next run
// tries again. Register before the timer starts; the adapter must outlive the timer.
void registerTrashReaper(data::MaintenanceTimer& timer, data::Adapter& adapter);

} // namespace core::safety
