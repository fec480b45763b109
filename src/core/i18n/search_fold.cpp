#include "search_fold.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace core::i18n {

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

// The folded text with white space runs replaced by `separator` (none when empty) and control characters
// dropped, trimmed.
QString folded(const QString& text, const QString& separator)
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
            out += normal.mid(i, width);
        }
        i += width;
    }
    return out;
}

} // namespace

QString searchFold(const QString& text)
{
    return folded(text, QStringLiteral(" "));
}

QString compactFold(const QString& text)
{
    return folded(text, QString());
}

} // namespace core::i18n
