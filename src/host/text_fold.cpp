#include "text_fold.h"

#include <sqlite3.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace host {

namespace {

QString normalisedCaseFold(const QString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* fold = icu::Normalizer2::getNFKCCasefoldInstance(status);
    if (U_FAILURE(status) || fold == nullptr)
        return text.normalized(QString::NormalizationForm_KC).toCaseFolded();
    const icu::UnicodeString source(false, reinterpret_cast<const char16_t*>(text.utf16()),
                                    static_cast<int32_t>(text.size()));
    const icu::UnicodeString folded = fold->normalize(source, status);
    if (U_FAILURE(status))
        return text.normalized(QString::NormalizationForm_KC).toCaseFolded();
    return QString(reinterpret_cast<const QChar*>(folded.getBuffer()), folded.length());
}

// Printable ASCII with single inner spaces folds to its lower case and nothing else: the common case,
// answered without ICU.
bool isPlainAscii(const char* text, qsizetype size)
{
    if (size == 0)
        return true;
    if (text[0] == ' ' || text[size - 1] == ' ')
        return false;
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ') {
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
        sqlite3_result_text(context, out, size, sqlite3_free);
        return;
    }
    const QByteArray folded = foldText(QString::fromUtf8(text, size)).toUtf8();
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

} // namespace

QString foldText(const QString& text, const QString& separator, bool unifyI)
{
    const QString normal = normalisedCaseFold(text);
    QString out;
    out.reserve(normal.size());
    bool pendingSpace = false;
    for (qsizetype i = 0; i < normal.size();) {
        char32_t c = normal.at(i).unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < normal.size() && normal.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(normal.at(i), normal.at(i + 1));
            width = 2;
        }
        const UChar32 point = static_cast<UChar32>(c);
        if (u_isUWhiteSpace(point)) {
            pendingSpace = !out.isEmpty();
        } else if (u_charType(point) != U_CONTROL_CHAR && u_charType(point) != U_FORMAT_CHAR) {
            if (pendingSpace)
                out += separator;
            pendingSpace = false;
            if (unifyI && point == 0x0131) {
                // Dotless ı reads as i.
                out += QLatin1Char('i');
            } else if (unifyI && point == 0x0307 && out.endsWith(QLatin1Char('i'))) {
                // The dot that folding leaves after the i of a capital İ.
            } else {
                out += normal.mid(i, width);
            }
        }
        i += width;
    }
    return out;
}

int registerTextFold(sqlite3* connection)
{
    return sqlite3_create_function_v2(connection, "search_fold", 1,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                      &searchFoldFunction, nullptr, nullptr, nullptr);
}

} // namespace host
