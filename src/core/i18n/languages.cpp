/*
 * Holds the fixed list of supported languages and looks entries up by code. languages() builds the
 * list once on first use. findLanguage scans it in order and returns a pointer into it, and
 * isRightToLeft reads the flag of the entry found.
 */
#include "languages.h"

namespace core::i18n {

const QList<Language>& languages()
{
    // A function-local static, so under C++ rules it is built once, thread-safely, and lives until
    // the program ends; the optional fourth field marks right-to-left scripts and is false when
    // omitted.
    static const QList<Language> list = {
        {QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("English")},
        {QStringLiteral("ar"), QStringLiteral("Arabic"), QStringLiteral("العربية"), true},
        {QStringLiteral("bn"), QStringLiteral("Bengali"), QStringLiteral("বাংলা")},
        {QStringLiteral("de"), QStringLiteral("German"), QStringLiteral("Deutsch")},
        {QStringLiteral("es"), QStringLiteral("Spanish"), QStringLiteral("Español")},
        {QStringLiteral("fa"), QStringLiteral("Persian"), QStringLiteral("فارسی"), true},
        {QStringLiteral("fr"), QStringLiteral("French"), QStringLiteral("Français")},
        {QStringLiteral("hi"), QStringLiteral("Hindi"), QStringLiteral("हिन्दी")},
        {QStringLiteral("id"), QStringLiteral("Indonesian"), QStringLiteral("Bahasa Indonesia")},
        {QStringLiteral("it"), QStringLiteral("Italian"), QStringLiteral("Italiano")},
        {QStringLiteral("ja"), QStringLiteral("Japanese"), QStringLiteral("日本語")},
        {QStringLiteral("ko"), QStringLiteral("Korean"), QStringLiteral("한국어")},
        {QStringLiteral("ms"), QStringLiteral("Malay"), QStringLiteral("Bahasa Melayu")},
        {QStringLiteral("nl"), QStringLiteral("Dutch"), QStringLiteral("Nederlands")},
        {QStringLiteral("pa"), QStringLiteral("Punjabi"), QStringLiteral("ਪੰਜਾਬੀ")},
        {QStringLiteral("pl"), QStringLiteral("Polish"), QStringLiteral("Polski")},
        {QStringLiteral("pt"), QStringLiteral("Portuguese"), QStringLiteral("Português")},
        {QStringLiteral("ru"), QStringLiteral("Russian"), QStringLiteral("Русский")},
        {QStringLiteral("sw"), QStringLiteral("Swahili"), QStringLiteral("Kiswahili")},
        {QStringLiteral("ta"), QStringLiteral("Tamil"), QStringLiteral("தமிழ்")},
        {QStringLiteral("th"), QStringLiteral("Thai"), QStringLiteral("ไทย")},
        {QStringLiteral("tr"), QStringLiteral("Turkish"), QStringLiteral("Türkçe")},
        {QStringLiteral("ur"), QStringLiteral("Urdu"), QStringLiteral("اردو"), true},
        {QStringLiteral("vi"), QStringLiteral("Vietnamese"), QStringLiteral("Tiếng Việt")},
        {QStringLiteral("zh-Hans"), QStringLiteral("Chinese (Simplified)"), QStringLiteral("简体中文")},
    };
    // The returned reference, and every pointer findLanguage hands out into it, stay valid for the
    // whole run.
    return list;
}

const Language* findLanguage(QStringView code)
{
    // Linear scan in picker order; the comparison is exact and case-sensitive, so "EN", "en-US" or
    // "zh-hans" give nullptr.
    for (const Language& language : languages()) {
        if (language.code == code)
            return &language;
    }
    return nullptr;
}

bool isRightToLeft(QStringView code)
{
    const Language* language = findLanguage(code);
    // An unknown code gives nullptr, which reads as left-to-right.
    return language && language->rightToLeft;
}

} // namespace core::i18n
