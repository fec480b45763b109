#pragma once

#include <QHash>
#include <QJsonObject>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>
#include <optional>

namespace core::i18n {

// Placeholder values of a message, by name. The name "count" also chooses the plural form (below).
using Values = QHash<QString, QString>;

// The message catalogs of all languages and the current interface language.
//
// Keys are written "namespace:dotted.path" ("settings:company.saved"); a key without a namespace is
// looked up in `common`. Catalogs are JSON trees, one file per language and namespace, at
// <root>/<language>/<namespace>.json. A language is read whole the first time it is needed and then
// kept. A missing, empty or unreadable file counts as an empty tree (an unreadable one is logged), so
// its texts fall back to English.
//
// Resolution, for the current language and then for English: the text at the path, when it is a
// non-empty string. Missing, empty, null and non-text values fall through; when neither language has
// a text, the key itself comes back as written. Placeholders {{name}} are filled from the values in
// one pass and without escaping; a name with no value stays as it stands.
//
// Plurals: when the values hold a "count" that reads as a number ("3", "1.5"), each language first
// tries path_<category> with that language's CLDR category for the count ("_zero", "_one", "_two",
// "_few", "_many", "_other"), then path_other, then the bare path. A count of exactly 0 tries
// path_zero first in every language, so a catalog may give "no items" its own wording.
//
// All members are safe to call from any thread.
class Catalog
{
public:
    // Catalogs under `root`; the default is the set compiled into the application.
    explicit Catalog(QString root = QStringLiteral(":/i18n"));

    Catalog(const Catalog&) = delete;
    Catalog& operator=(const Catalog&) = delete;

    // The namespaces, in registration order; only these names are looked up.
    static const QStringList& namespaces();

    // The current language code; "en" until setLanguage chooses another.
    QString language() const;

    // Makes `code` the current language, reading its catalogs if this is the first use, and returns
    // the code in use afterwards. A code that is not one of languages() becomes "en". Never fails: a
    // language whose catalogs are missing switches all the same and shows English texts.
    QString setLanguage(const QString& code);

    // The text of `key` in the current language, resolved as described above.
    QString translate(const QString& key, const Values& values = {}) const;

    // As translate(key, values), with the plural form chosen by `count`. {{count}} shows values'
    // "count" when given (for a count the caller has already formatted), else the plain number.
    // (A separate name rather than an overload of translate: translate(key, {}) must never mean
    // a count of zero.)
    QString translatePlural(const QString& key, double count, Values values = {}) const;

    // The text of `key` in `language` (English when the code is unknown), without changing the
    // current language: for documents printed in their own language.
    QString translateIn(const QString& language, const QString& key, const Values& values = {}) const;

    // A text of the `shared` namespace from the English tree alone, whatever the current language:
    // what code that runs before a language is chosen may show. `key` is "shared:path" or just the
    // path. With a "count" value the form is path_one when count is exactly 1, else path_other; then
    // the bare path. Placeholders are filled as by translate; a missing text yields "shared:path".
    QString sharedText(const QString& key, const Values& values = {}) const;

private:
    using Trees = QHash<QString, QJsonObject>; // namespace -> tree

    Trees trees(const QString& language) const;
    Trees readLanguage(const QString& language) const;
    QString resolve(const QString& language, const QString& key, const Values& values,
                    std::optional<double> count) const;

    const QString m_root;
    mutable QReadWriteLock m_lock;
    mutable QHash<QString, Trees> m_loaded; // language -> its namespaces, guarded by m_lock
    QString m_language;                     // guarded by m_lock
};

// The application's catalog, over the compiled-in catalogs. Created on first use.
Catalog& applicationCatalog();

// applicationCatalog().translate(key, values).
QString text(const QString& key, const Values& values = {});

// applicationCatalog().translatePlural(key, count, values).
QString pluralText(const QString& key, double count, const Values& values = {});

// applicationCatalog().setLanguage(code): the code in use afterwards ("en" for an unknown code).
// Storing the choice on the device is the caller's business.
QString setLanguage(const QString& code);

// applicationCatalog().language().
QString language();

// applicationCatalog().sharedText(key, values).
QString sharedText(const QString& key, const Values& values = {});

// Fills {{name}} placeholders from `values` in one pass (a filled value is never scanned again);
// blanks around the name are ignored and a name with no value is left as it stands.
QString interpolate(const QString& text, const Values& values);

} // namespace core::i18n
