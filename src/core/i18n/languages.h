#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace core::i18n {

// One interface and document language.
struct Language
{
    QString code;        // "en", "zh-Hans": the folder name of its catalogs and the stored choice
    QString englishName; // "Chinese (Simplified)"
    QString nativeName;  // "简体中文", shown in language pickers
    bool rightToLeft = false;
};

// The 25 languages in picker order, English first. English is the default and the fallback.
const QList<Language>& languages();

// The language with exactly this code, or nullptr when the code is not one of languages().
const Language* findLanguage(QStringView code);

// True for the right-to-left languages (ar, fa, ur); false for every other or unknown code.
bool isRightToLeft(QStringView code);

} // namespace core::i18n
