#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace core::documents {

// Widths on a receipt's fixed character grid, counted in display columns: a grapheme cluster (a letter
// with its vowel signs and combining marks, an emoji sequence) is one unit that is never split; a cluster
// whose first character is East Asian wide or fullwidth takes two columns, one that starts with a
// combining mark, a format character or a control takes none, every other cluster one.

// The columns `text` takes.
int displayWidth(QStringView text);

// The length, in UTF-16 units, of the longest run of whole clusters at the start of `text` that is at most
// `columns` wide. A non-empty text always gives at least its first cluster, so a cut always moves on.
qsizetype cutAtWidth(QStringView text, int columns);

// `text` trimmed and cut into pieces of at most `columns` columns: each piece ends at the last blank that
// starts at or before column `columns` (the blank itself is dropped), or exactly at the width when there is
// no such blank or it is the first character; the rest is trimmed and cut the same way. A text that fits
// gives itself; an empty text gives one empty piece. No piece ends inside a cluster.
QStringList wrapToWidth(const QString& text, int columns);

} // namespace core::documents
