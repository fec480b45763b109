#pragma once

#include <QString>

namespace core::i18n {

// The cardinal plural category of `count` in `language` by the CLDR rules ICU carries: "zero",
// "one", "two", "few", "many" or "other". English gives "one" for 1 and "other" otherwise; Chinese
// always "other". A language ICU has no rules for, or any ICU failure, gives "other". Thread-safe;
// the rules of each language are built once and reused.
QString pluralCategory(const QString& language, double count);

} // namespace core::i18n
