#pragma once

#include <QString>

struct sqlite3;

namespace host {

// The text fold every search compares by, in every language: ICU's NFKC_Casefold (compatibility
// normalisation with full case folding, so "ÉCOLE" and "école", "ΣΟΦΟΣ" and "σοφος", a precomposed and a
// decomposed "Café", "Straße" and "STRASSE" fold alike), the dotted and dotless i of Turkish folded to a
// plain "i" (a name is found whichever keyboard typed it), control and format characters dropped (a NUL
// too), every run of white space (no-break spaces included) made one `separator` and the ends trimmed.
// Lives in the host because the database registers it as an SQL function, so stored text and typed text
// fold by the same code.
QString foldText(const QString& text, const QString& separator = QStringLiteral(" "), bool unifyI = true);

// Registers search_fold(text) on a connection: foldText(text) for a text, NULL for NULL, any other value
// folded as its text. Deterministic, so SQLite may evaluate it once per row. Answers an SQLite result code.
int registerTextFold(sqlite3* connection);

} // namespace host
