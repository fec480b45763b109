/*
 * Builds the search fold in two stages. ICU's NFKC_Casefold runs first, with Qt as the fallback. A
 * second pass then drops ill-formed sequences and control and format characters, collapses white
 * space into one separator, trims the ends and, on request, maps the Turkish i forms to a plain i.
 * foldText() runs this on QStrings, and the SQL function search_fold() runs the same fold on
 * column values. search_fold() takes a lowercase-only shortcut when the input is plain printable
 * ASCII.
 */
#include "text_fold.h"

#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace host {

namespace {

// NFKC_Casefold of UTF-8 text, as UTF-8; Qt's compatibility form and case folding if ICU fails.
std::string normalisedCaseFold(std::string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* fold = icu::Normalizer2::getNFKCCasefoldInstance(status);
    std::string folded;
    if (U_SUCCESS(status) && fold != nullptr) {
        folded.reserve(text.size());
        icu::StringByteSink<std::string> sink(&folded);
        // ICU appends the result to `folded` through the sink. A failure here falls through to the
        // Qt path.
        fold->normalizeUTF8(0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink,
                            nullptr, status);
        if (U_SUCCESS(status))
            return folded;
    }
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
        .normalized(QString::NormalizationForm_KC)
        .toCaseFolded()
        .toStdString();
}

// The fold of foldText over UTF-8 (ill-formed bytes are dropped).
std::string foldUtf8(std::string_view text, std::string_view separator, bool unifyI)
{
    const std::string normal = normalisedCaseFold(text);
    const char* bytes = normal.data();
    const int32_t size = static_cast<int32_t>(normal.size());
    std::string out;
    out.reserve(normal.size());
    bool pendingSpace = false;
    for (int32_t i = 0; i < size;) {
        const int32_t start = i;
        UChar32 point = 0;
        // Advances i past one code point. An ill-formed sequence yields a negative value, and its
        // bytes are skipped.
        U8_NEXT(bytes, i, size, point);
        if (point < 0)
            continue;
        if (u_isUWhiteSpace(point)) {
            // White space before the first kept character is dropped. A run of any length leaves
            // one pending separator, written only before a following kept character, so trailing
            // white space vanishes.
            pendingSpace = !out.empty();
            continue;
        }
        const int8_t type = u_charType(point);
        // Skipped without touching pendingSpace, so a zero-width format character between two
        // spaces still leaves one separator.
        if (type == U_CONTROL_CHAR || type == U_FORMAT_CHAR)
            continue;
        if (pendingSpace)
            out += separator;
        pendingSpace = false;
        if (unifyI && point == 0x0131) {
            // Dotless ı reads as i.
            out += 'i';
        } else if (unifyI && point == 0x0307 && !out.empty() && out.back() == 'i') {
            // The dot that folding leaves after the i of a capital İ.
        } else {
            // Copies the original bytes of the code point rather than re-encoding it.
            out.append(bytes + start, static_cast<size_t>(i - start));
        }
    }
    return out;
}

// Printable ASCII with single inner spaces folds to its lower case and nothing else: the common case,
// answered without ICU.
bool isPlainAscii(const char* text, int size)
{
    if (size == 0)
        return true;
    // Leading or trailing spaces need trimming, which the fast path does not do.
    if (text[0] == ' ' || text[size - 1] == ' ')
        return false;
    for (int i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ') {
            // The last byte is never a space here, so text[i + 1] stays in range.
            if (text[i + 1] == ' ')
                return false;
        } else if (c < 0x21 || c > 0x7e) {
            return false;
        }
    }
    return true;
}

void searchFoldFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    // Only SQL NULL becomes NULL; numbers and blobs are read through sqlite3_value_text below.
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int size = sqlite3_value_bytes(argv[0]);
    if (text == nullptr) {
        sqlite3_result_error_nomem(context);
        return;
    }
    if (isPlainAscii(text, size)) {
        char* out = static_cast<char*>(sqlite3_malloc(size + 1));
        if (out == nullptr) {
            sqlite3_result_error_nomem(context);
            return;
        }
        for (int i = 0; i < size; ++i) {
            const char c = text[i];
            out[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        }
        out[size] = '\0';
        // SQLite takes ownership of `out` and frees it with sqlite3_free.
        sqlite3_result_text(context, out, size, sqlite3_free);
        return;
    }
    const std::string folded = foldUtf8(std::string_view(text, static_cast<size_t>(size)), " ", true);
    // SQLITE_TRANSIENT makes SQLite copy `folded` before it is destroyed on return.
    sqlite3_result_text64(context, folded.data(), folded.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

} // namespace

QString foldText(const QString& text, const QString& separator, bool unifyI)
{
    const QByteArray utf8 = text.toUtf8();
    const QByteArray gap = separator.toUtf8();
    const std::string folded =
        foldUtf8(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())),
                 std::string_view(gap.constData(), static_cast<size_t>(gap.size())), unifyI);
    return QString::fromUtf8(folded.data(), static_cast<qsizetype>(folded.size()));
}

int registerTextFold(sqlite3* connection)
{
    return sqlite3_create_function_v2(connection, "search_fold", 1,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                      &searchFoldFunction, nullptr, nullptr, nullptr);
}

} // namespace host
