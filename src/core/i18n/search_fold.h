#pragma once

#include <QString>

namespace core::i18n {

// Text folded so that two spellings a reader takes for the same compare equal, in every language: Unicode
// compatibility normalisation with full case folding (ICU's NFKC_Casefold), so "ПАРАЦЕТАМОЛ" and
// "Парацетамол", "PARACÉTAMOL" and "paracétamol" (precomposed or not), "Straße" and "STRASSE", a no-break
// space and a space all fold alike; control characters are dropped, every run of white space becomes one
// space and the ends are trimmed. Used for stored keys and for the text searched with, so both sides fold
// by the same rule.
QString searchFold(const QString& text);

// searchFold without any white space: "200 mg", "200mg" and "200\u00a0MG" fold alike.
QString compactFold(const QString& text);

} // namespace core::i18n
