/*
 * Chooses the font families a document is drawn with and checks them against the document's
 * characters before any drawing starts. primaryFamily maps a language code to one family.
 * documentFontFamilies builds the ordered list from that family plus the installed fallbacks, then
 * walks each distinct visible character and asks the Coverage cache whether any listed family has
 * a glyph. Coverage keeps one QFontMetricsF per family in a process-wide, mutex-guarded hash, so
 * later documents reuse the metrics. The first uncovered character ends the check with an error
 * naming it.
 */
#include "document_fonts.h"

#include "core/i18n/catalog.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <memory>

namespace ui::documents {

namespace {

const QString kLatin = QStringLiteral("Noto Sans");
const QString kArabic = QStringLiteral("Noto Naskh Arabic");

// Every family a document may fall back on, in the order they are tried.
const QStringList& fallbackFamilies()
{
    // Built once, on first use. The order is the order in which fallbacks join the list, so it
    // decides which family is tried first for a script the primary family lacks.
    static const QStringList families{kLatin,
                                      kArabic,
                                      QStringLiteral("Noto Sans Devanagari"),
                                      QStringLiteral("Noto Sans Bengali"),
                                      QStringLiteral("Noto Sans Gurmukhi"),
                                      QStringLiteral("Noto Sans Tamil"),
                                      QStringLiteral("Noto Sans Thai"),
                                      QStringLiteral("Noto Sans CJK JP"),
                                      QStringLiteral("Noto Sans CJK KR"),
                                      QStringLiteral("Noto Sans CJK SC")};
    return families;
}

// Characters that draw nothing and need no glyph: blanks, controls, direction and joiner marks.
bool drawsNothing(char32_t c)
{
    // isSpace covers ordinary blanks. The categories catch control characters, format marks such
    // as joiners and direction marks, and the line and paragraph separators, none of which need a
    // glyph.
    const QChar::Category category = QChar::category(c);
    return QChar::isSpace(c) || category == QChar::Other_Control || category == QChar::Other_Format ||
           category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

// Which families hold a glyph for a character, remembered across documents.
class Coverage
{
public:
    bool covered(char32_t c, const QStringList& families)
    {
        // One lock covers the whole lookup, so two threads asking for the same family never build
        // its metrics twice or read the hash while it grows.
        QMutexLocker lock(&m_mutex);
        for (const QString& family : families) {
            auto it = m_metrics.find(family);
            if (it == m_metrics.end()) {
                QFont font(family);
                // NoFontMerging stops Qt from borrowing a glyph from another installed font, so
                // inFontUcs4 answers for this family alone.
                font.setStyleStrategy(QFont::NoFontMerging);
                it = m_metrics.insert(family, std::make_shared<QFontMetricsF>(font));
            }
            // Returns at the first family that has the glyph. A character no family covers costs
            // one probe per family each time it is asked about.
            if ((*it)->inFontUcs4(c))
                return true;
        }
        return false;
    }

private:
    QMutex m_mutex;
    QHash<QString, std::shared_ptr<QFontMetricsF>> m_metrics;
};

// A function-local static, created on first use and shared by every document for the rest of the
// process.
Coverage& coverage()
{
    static Coverage instance;
    return instance;
}

QString missingFont(const QString& what)
{
    // The catalog message takes either a family name or a character with its code point as its
    // script value.
    return core::i18n::text(QStringLiteral("pdf:errors.missingFont"), {{QStringLiteral("script"), what}});
}

} // namespace

QString primaryFamily(const QString& language)
{
    static const QHash<QString, QString> families{
        {QStringLiteral("ar"), kArabic},
        {QStringLiteral("fa"), kArabic},
        {QStringLiteral("ur"), kArabic},
        {QStringLiteral("hi"), QStringLiteral("Noto Sans Devanagari")},
        {QStringLiteral("bn"), QStringLiteral("Noto Sans Bengali")},
        {QStringLiteral("pa"), QStringLiteral("Noto Sans Gurmukhi")},
        {QStringLiteral("ta"), QStringLiteral("Noto Sans Tamil")},
        {QStringLiteral("th"), QStringLiteral("Noto Sans Thai")},
        {QStringLiteral("ja"), QStringLiteral("Noto Sans CJK JP")},
        {QStringLiteral("ko"), QStringLiteral("Noto Sans CJK KR")},
        {QStringLiteral("zh-Hans"), QStringLiteral("Noto Sans CJK SC")},
    };
    // Keys match exactly, so any code not in the table falls back to Noto Sans. That includes
    // region-tagged codes such as "ar-EG" and Chinese codes other than "zh-Hans".
    return families.value(language, kLatin);
}

core::Result<QStringList> documentFontFamilies(const QString& language, const QStringList& texts)
{
    const QString primary = primaryFamily(language);
    // The installed names are read once per call and matched exactly, so a family installed under
    // another name counts as missing.
    const QStringList installed = QFontDatabase::families();
    if (!installed.contains(primary))
        return core::Error::withCode(core::ErrorCode::Failed, missingFont(primary));
    // Chinese, Japanese and Korean documents take Latin letters and digits from Noto Sans: the CJK
    // fonts' own Latin glyphs come out of shaping as forms a PDF reader cannot map back to digits.
    QStringList families;
    // Examples: "ja" gives Noto Sans (if installed), Noto Sans CJK JP, then the other installed
    // fallbacks. "ar" gives Noto Naskh Arabic, then Noto Sans, then the rest.
    const bool cjk = primary.startsWith(QLatin1String("Noto Sans CJK"));
    if (cjk && installed.contains(kLatin))
        families << kLatin;
    families << primary;
    // For a non-CJK primary, Noto Sans comes second, so Latin text on any document is drawn from
    // it before any other script's font.
    if (!families.contains(kLatin) && installed.contains(kLatin))
        families << kLatin;
    // Fallbacks missing from the system are left out quietly. The check below then fails only if a
    // character actually needs one of them.
    for (const QString& family : fallbackFamilies()) {
        if (!families.contains(family) && installed.contains(family))
            families << family;
    }
    // Each distinct character is checked once per call. Characters that draw nothing are skipped
    // without being recorded.
    QSet<char32_t> seen;
    for (const QString& text : texts) {
        for (const char32_t c : text.toUcs4()) {
            if (seen.contains(c) || drawsNothing(c))
                continue;
            seen.insert(c);
            // The check stops at the first uncovered character in text order, so the error names a
            // single character even when several lack glyphs.
            if (!coverage().covered(c, families)) {
                // At least four hex digits, upper case: code point 0x41 gives "U+0041" and 0x1F600
                // gives "U+1F600".
                const QString code =
                    QStringLiteral("U+") +
                    QString::number(quint32(c), 16).rightJustified(4, QLatin1Char('0')).toUpper();
                return core::Error::withCode(
                    core::ErrorCode::Failed,
                    missingFont(QString::fromUcs4(&c, 1) + QStringLiteral(" (") + code + QLatin1Char(')')));
            }
        }
    }
    return families;
}

} // namespace ui::documents
