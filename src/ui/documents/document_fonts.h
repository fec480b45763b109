#pragma once

#include "core/result.h"

#include <QString>
#include <QStringList>

namespace ui::documents {

// The fonts a document is drawn with: the Noto family of the document language first, then the other
// Noto families as fallbacks for text in other scripts (a customer's name in Arabic on an English
// invoice). Every family is an installed font, embedded in the PDF.

// The Noto family of a document language: Noto Sans for Latin and Cyrillic languages, Noto Naskh Arabic
// for Arabic, Persian and Urdu, Noto Sans Devanagari, Bengali, Gurmukhi, Tamil and Thai, Noto Sans CJK JP,
// KR and SC for Japanese, Korean and Chinese.
QString primaryFamily(const QString& language);

// The families for a document in `language` whose texts are `texts`: the language's family (after Noto Sans
// for Chinese, Japanese and Korean, which take Latin letters and digits from it), then the fallbacks. Refused
// with a clear message naming the Noto packages when the language's family is not
// installed or some character of the texts (other than blanks and invisible marks) has no glyph in any
// of them, so no document ever prints boxes.
core::Result<QStringList> documentFontFamilies(const QString& language, const QStringList& texts);

} // namespace ui::documents
