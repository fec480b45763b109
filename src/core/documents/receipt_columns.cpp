#include "receipt_columns.h"

#include <memory>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

namespace core::documents {

namespace {

bool isPlainAscii(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u >= 0x7F)
            return false;
    }
    return true;
}

// The columns of one cluster, read from its first code point.
int clusterWidth(UChar32 first)
{
    switch (u_charType(first)) {
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_FORMAT_CHAR:
    case U_CONTROL_CHAR:
        return 0;
    default:
        break;
    }
    if (first == 0x200B) // zero width space (a format character in older Unicode data)
        return 0;
    const int width = u_getIntPropertyValue(first, UCHAR_EAST_ASIAN_WIDTH);
    return (width == U_EA_WIDE || width == U_EA_FULLWIDTH) ? 2 : 1;
}

// The character break iterator of this thread (creating one costs far more than using it).
icu::BreakIterator* characterBreaks()
{
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return iterator.get();
}

// Calls visit(start, end, width) for each cluster of `text` in order; stops when visit returns false.
template <typename Visit> void forEachCluster(QStringView text, Visit visit)
{
    if (isPlainAscii(text)) {
        for (qsizetype i = 0; i < text.size(); ++i)
            if (!visit(i, i + 1, 1))
                return;
        return;
    }
    const auto* units = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = static_cast<int64_t>(text.size());
    icu::BreakIterator* breaks = characterBreaks();
    UErrorCode status = U_ZERO_ERROR;
    UText* ut = breaks ? utext_openUChars(nullptr, units, length, &status) : nullptr;
    if (breaks && U_SUCCESS(status))
        breaks->setText(ut, status);
    if (!breaks || U_FAILURE(status)) {
        // Without ICU's rules: code points, each its own cluster.
        utext_close(ut);
        qsizetype i = 0;
        while (i < text.size()) {
            const qsizetype start = i;
            UChar32 c = 0;
            U16_NEXT(units, i, text.size(), c);
            if (!visit(start, i, clusterWidth(c)))
                return;
        }
        return;
    }
    int32_t start = breaks->first();
    for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE; start = end, end = breaks->next()) {
        UChar32 c = 0;
        int32_t at = start;
        U16_NEXT(units, at, end, c);
        if (!visit(start, end, clusterWidth(c)))
            break;
    }
    // Detach the iterator from the text before the text goes away.
    breaks->setText(icu::UnicodeString());
    utext_close(ut);
}

} // namespace

int displayWidth(QStringView text)
{
    if (isPlainAscii(text))
        return static_cast<int>(text.size());
    int width = 0;
    forEachCluster(text, [&](qsizetype, qsizetype, int columns) {
        width += columns;
        return true;
    });
    return width;
}

qsizetype cutAtWidth(QStringView text, int columns)
{
    if (isPlainAscii(text))
        return qMin<qsizetype>(text.size(), qMax(columns, 1));
    qsizetype cut = 0;
    int width = 0;
    forEachCluster(text, [&](qsizetype, qsizetype end, int clusterColumns) {
        if (cut > 0 && width + clusterColumns > columns)
            return false;
        width += clusterColumns;
        cut = end;
        return true;
    });
    return cut;
}

QStringList wrapToWidth(const QString& text, int columns)
{
    QStringList pieces;
    QString rest = text.trimmed();
    while (displayWidth(rest) > columns) {
        // The last blank starting at or before column `columns`.
        qsizetype blank = -1;
        int column = 0;
        forEachCluster(rest, [&](qsizetype start, qsizetype, int clusterColumns) {
            if (column > columns)
                return false;
            if (rest.at(start) == QLatin1Char(' '))
                blank = start;
            column += clusterColumns;
            return true;
        });
        const qsizetype cut = blank > 0 ? blank : cutAtWidth(rest, columns);
        pieces << rest.left(cut);
        rest = rest.mid(cut).trimmed();
    }
    pieces << rest;
    return pieces;
}

} // namespace core::documents
