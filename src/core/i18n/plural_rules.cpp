/*
 * Answers plural categories with ICU PluralRules kept per language tag in a mutex-guarded cache.
 */
#include "plural_rules.h"

#include <QHash>
#include <QMutex>
#include <memory>
#include <unicode/locid.h>
#include <unicode/plurrule.h>

namespace core::i18n {

QString pluralCategory(const QString& language, double count)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<icu::PluralRules>> rulesByLanguage;

    // The lock is held through select() too, so one rules object is never used by two threads at
    // once.
    QMutexLocker guard(&mutex);
    auto it = rulesByLanguage.find(language);
    if (it == rulesByLanguage.end()) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale = icu::Locale::forLanguageTag(language.toStdString(), status);
        std::shared_ptr<icu::PluralRules> rules;
        if (U_SUCCESS(status)) {
            rules.reset(icu::PluralRules::forLocale(locale, status));
            if (U_FAILURE(status))
                rules.reset();
        }
        // A null entry is cached as well, so a tag ICU cannot handle is not retried on later
        // calls.
        it = rulesByLanguage.insert(language, rules);
    }
    if (!*it)
        return QStringLiteral("other");
    const icu::UnicodeString keyword = (*it)->select(count);
    return QString::fromUtf16(keyword.getBuffer(), keyword.length());
}

} // namespace core::i18n
