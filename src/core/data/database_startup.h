#pragma once

#include "core/result.h"
#include "schema_upgrade.h"

#include <functional>

namespace core::data {

class Adapter;

// Prepares the database for an interface that is starting: ends any transaction a previous interface
// left open on the long-lived connection (its failure ignored), creates or upgrades the tables (with a
// safety copy at `safetyCopyPath` when one is needed), then starts the periodic maintenance jobs.
//
// Safe to run off the interface thread.
Result<UpgradeReport> initializeDatabase(Adapter& adapter, const SafetyCopyPath& safetyCopyPath);

} // namespace core::data
