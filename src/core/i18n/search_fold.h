#pragma once

#include <QString>

namespace core::i18n {

// The search rule every list, picker and search follows, in every language.
//
// Typed text becomes a search term by searchFold: trimmed (no-break and other spaces too), control and
// format characters dropped (a NUL inside the text too), compatibility-normalised with full ICU case
// folding (NFKC_Casefold), so "ÉCOLE" finds "école", "σοφος" finds "ΣΟΦΟΣ", a precomposed "Café" finds
// one stored decomposed, "Straße" finds "STRASSE"; the dotted İ and dotless ı of Turkish read as i; every
// run of white space becomes one space. The stored side is folded by the same code, registered on every
// database connection as the SQL function search_fold(text) (host/text_fold.h), and a query compares
// `search_fold(column) LIKE ? ESCAPE '\'` with a pattern from containsPattern: the typed % and _ are
// matched as themselves, never as wildcards (data/text_search.h builds the conditions).
QString searchFold(const QString& text);

// The folded text without any white space, for the stored substitute keys: "200 mg", "200mg" and
// "200\u00a0MG" fold alike. Unlike searchFold it keeps the dotless ı apart from i, as the stored keys
// always have.
QString compactFold(const QString& text);

// The text with \, % and _ escaped by a backslash, for LIKE ... ESCAPE '\'.
QString escapeLike(const QString& text);

// The LIKE pattern that finds the typed text anywhere in a folded value: the search term escaped and
// wrapped in %. Empty when the text folds to nothing (there is nothing to search for).
QString containsPattern(const QString& typed);

// The LIKE pattern that finds folded values starting with the typed text (escaped). Empty as above.
QString prefixPattern(const QString& typed);

// The same rule over text already in memory: whether `text` contains the typed text once both are folded.
// An empty search term matches everything.
bool searchMatches(const QString& text, const QString& typed);

// Text as it is saved where it can be searched or compared: Unicode NFC, so one name is stored one way
// whichever keyboard or file it came from.
QString nfc(const QString& text);

} // namespace core::i18n
