#pragma once

#include "core/result.h"

#include <QDate>
#include <QString>
#include <optional>

namespace core::data {

// Dates a business records (document dates, expiry and manufacture dates) are stored as text in one
// form only: YYYY-MM-DD, four-digit year, two-digit month and day, naming a real calendar day. Text in
// any other form ("2026/09/01", "2026-9-1", "2026-02-30", " 2026-09-01") is not a business date; the
// core refuses it rather than guess, so that stored dates compare and sort as dates.

// The text is exactly a YYYY-MM-DD date of a real calendar day.
bool isBusinessDate(const QString& text);

// The date the text names, or nothing when it is not a business date.
std::optional<QDate> businessDate(const QString& text);

// Empty text (a date left out), or a business date.
bool isOptionalBusinessDate(const QString& text);

// Nothing when the text is a business date (or empty and `mayBeEmpty`); else an Invalid error saying
// ""<text>" is not a date. Type it as year-month-day, for example 2026-09-01."
Status checkBusinessDate(const QString& text, bool mayBeEmpty = false);

} // namespace core::data
