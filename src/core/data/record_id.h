#pragma once

#include <QString>

namespace core::data {

// A new record id: a version 7 UUID in its usual text form (8-4-4-4-12 lowercase hex). The first 48 bits
// are the time in milliseconds and the next 12 a counter, so ids made one after the other sort in the order
// they were made, from any thread, even within one millisecond or when the clock steps back; the last 62
// bits are random. Ids in creation order keep each new row at the end of its table's id index instead of
// on a random page of it, which keeps a save's writes few however large the shop's history grows.
QString newRecordId();

} // namespace core::data
