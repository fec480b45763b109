/*
 * Looks up interface texts by "namespace:path" keys in JSON catalogs, for the current language or
 * a given one, with plural forms and {{name}} placeholders. Catalog::trees loads each language's
 * namespace files once through readLanguage and caches them under a read-write lock; resolve
 * splits the key, builds the candidate paths for each language and searches them with findPath.
 * The current language is shared state under the same lock, and setLanguage loads the trees before
 * switching. Free functions forward to one process-wide catalog.
 */
#include "catalog.h"

#include "languages.h"
#include "plural_rules.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>
#include <QLoggingCategory>
#include <optional>

// All catalog read warnings go to this category, so they can be filtered or silenced together.
Q_LOGGING_CATEGORY(lcCatalog, "korvane.i18n")

namespace core::i18n {

namespace {

constexpr QLatin1String kEnglish("en");
constexpr QLatin1String kDefaultNamespace("common");
constexpr QLatin1String kSharedNamespace("shared");

struct SplitKey
{
    QString ns;
    QString path;
};

// Splits at the first colon only, so "a:b:c" gives namespace "a" and path "b:c". A key with no
// colon goes to "common". A leading colon gives an empty namespace, which resolve does not accept
// and so returns the key unchanged.
SplitKey splitKey(const QString& key)
{
    const qsizetype colon = key.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {kDefaultNamespace, key};
    return {key.left(colon), key.mid(colon + 1)};
}

// One namespace file as a tree; anything but a JSON object gives an empty tree.
QJsonObject readTree(const QString& fileName)
{
    // A missing file is skipped without a warning. Only a file that exists but cannot be opened,
    // or cannot be parsed, is logged.
    QFile file(fileName);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcCatalog) << "Cannot read catalog" << fileName << file.errorString();
        return {};
    }
    const QByteArray bytes = file.readAll();
    // A file holding only whitespace counts as empty and is not logged, unlike malformed JSON.
    if (bytes.trimmed().isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        qCWarning(lcCatalog) << "Ignoring unreadable catalog" << fileName << error.errorString();
        return {};
    }
    if (!document.isObject()) {
        qCWarning(lcCatalog) << "Ignoring unreadable catalog" << fileName << "(not a JSON object)";
        return {};
    }
    return document.object();
}

// The value at a dotted path. A level may also hold a key that itself contains dots ("a.b" under
// "x"), so every split of the remaining path is tried, shortest first.
QJsonValue findPath(const QJsonObject& tree, QStringView path)
{
    // Tracing "x.a.b" over {"x": {"a.b": "hi"}}: head "x" is an object, so it recurses on "a.b".
    // There "a" is missing, so the next head "a.b" matches the whole remainder and returns "hi".
    // If a recursion finds nothing, the loop goes on to the longer heads "x.a" and then "x.a.b" at
    // this level.
    qsizetype dot = -1;
    while (true) {
        dot = path.indexOf(QLatin1Char('.'), dot + 1);
        const QStringView head = dot < 0 ? path : path.left(dot);
        const auto it = tree.constFind(head);
        if (it != tree.constEnd()) {
            if (dot < 0)
                return *it;
            // A non-object found with path still remaining is a dead end for this head; the loop
            // then tries a longer head.
            if (it->isObject()) {
                const QJsonValue found = findPath(it->toObject(), path.mid(dot + 1));
                if (!found.isUndefined())
                    return found;
            }
        }
        // Undefined, not Null, marks "not found"; the caller and the recursion above test for
        // isUndefined.
        if (dot < 0)
            return QJsonValue(QJsonValue::Undefined);
    }
}

// Numbers, booleans, objects, null and empty strings all count as absent, so lookup falls through
// to the next candidate or to English.
std::optional<QString> usableText(const QJsonObject& tree, const QString& path)
{
    const QJsonValue value = findPath(tree, path);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

// Surrounding blanks are ignored, so " 3 " counts as 3. A count that does not read as a number
// ("three") gives no count, and no plural forms are tried.
std::optional<double> countOf(const Values& values)
{
    const auto it = values.constFind(QStringLiteral("count"));
    if (it == values.constEnd())
        return std::nullopt;
    bool ok = false;
    const double count = it->trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return count;
}

// The paths to try in one language, best first.
QStringList candidatePaths(const QString& path, const QString& language, std::optional<double> count)
{
    // With count 0 and pluralCategory giving "other", the list is path_zero, path_other,
    // path_other, path. removeDuplicates then leaves path_zero, path_other, path.
    if (!count)
        return {path};
    QStringList paths;
    if (*count == 0)
        paths << path + QStringLiteral("_zero");
    // The category depends on the language, which is why resolve builds this list separately for
    // each language it tries.
    paths << path + QLatin1Char('_') + pluralCategory(language, *count);
    paths << path + QStringLiteral("_other") << path;
    paths.removeDuplicates();
    return paths;
}

QString plainNumber(double count)
{
    // Uses the C locale so that {{count}} gets '.' as decimal mark whatever the interface
    // language. Shortest form gives "3" for 3.0 and "1.5" for 1.5.
    return QLocale::c().toString(count, 'f', QLocale::FloatingPointShortest);
}

} // namespace

// Nothing is read here; each language's files are read on first use through trees.
Catalog::Catalog(QString root) : m_root(std::move(root)), m_language(kEnglish) {}

// A function-local static, so it is built once, safely, even on first use from several threads.
// readLanguage reads files in this order, and resolve refuses any other namespace.
const QStringList& Catalog::namespaces()
{
    static const QStringList list = {
        QStringLiteral("common"),
        QStringLiteral("auth"),
        QStringLiteral("setup"),
        QStringLiteral("dashboard"),
        QStringLiteral("sales"),
        QStringLiteral("purchases"),
        QStringLiteral("pos"),
        QStringLiteral("inventory"),
        QStringLiteral("reports"),
        QStringLiteral("settings"),
        QStringLiteral("cashbank"),
        QStringLiteral("customers"),
        QStringLiteral("business"),
        QStringLiteral("layout"),
        QStringLiteral("mobile-common"),
        QStringLiteral("mobile-sales"),
        QStringLiteral("mobile-purchases"),
        QStringLiteral("mobile-reports"),
        QStringLiteral("mobile-settings"),
        QStringLiteral("mobile-screens"),
        QStringLiteral("shared"),
        QStringLiteral("pdf"),
    };
    return list;
}

QString Catalog::language() const
{
    QReadLocker guard(&m_lock);
    return m_language;
}

QString Catalog::setLanguage(const QString& code)
{
    // The trees are loaded before the write lock is taken, and before the switch, so a thread that
    // sees the new language finds its catalogs already cached. An unknown code falls back to "en"
    // instead of failing.
    const QString used = findLanguage(code) ? code : QString(kEnglish);
    trees(used); // read the catalogs now rather than on the first text
    QWriteLocker guard(&m_lock);
    m_language = used;
    return used;
}

QString Catalog::translate(const QString& key, const Values& values) const
{
    // The plural form is taken from a "count" entry in the values, if one reads as a number.
    return resolve(language(), key, values, countOf(values));
}

QString Catalog::translatePlural(const QString& key, double count, Values values) const
{
    // `values` is taken by copy, so the added "count" never reaches the caller. A count the caller
    // supplies is shown as given, while the plural form still follows the numeric `count`.
    if (!values.contains(QStringLiteral("count")))
        values.insert(QStringLiteral("count"), plainNumber(count));
    return resolve(language(), key, values, count);
}

QString Catalog::translateIn(const QString& lang, const QString& key, const Values& values) const
{
    // m_language is neither read nor changed here; the other language's trees are loaded on demand
    // like any other.
    return resolve(findLanguage(lang) ? lang : QString(kEnglish), key, values, countOf(values));
}

QString Catalog::sharedText(const QString& key, const Values& values) const
{
    // With count 1 and values {"count": "1"}, the tries are path_one, then path. English's CLDR
    // rules are not used here, only an exact 1.
    const QString prefix = kSharedNamespace + QLatin1Char(':');
    const QString path = key.startsWith(prefix) ? key.mid(prefix.size()) : key;
    QStringList paths;
    if (const std::optional<double> count = countOf(values))
        paths << path + (*count == 1 ? QStringLiteral("_one") : QStringLiteral("_other"));
    paths << path;
    const QJsonObject tree = trees(kEnglish).value(kSharedNamespace);
    for (const QString& each : paths) {
        if (const std::optional<QString> found = usableText(tree, each))
            return interpolate(*found, values);
    }
    return prefix + path;
}

// Double-checked load: look up under the read lock, read the files with no lock held, then look
// again under the write lock. If another thread stored the language meanwhile, its copy is
// returned and this one is dropped, so every caller sees the same trees. A language with no files
// is cached as empty and is not read again.
Catalog::Trees Catalog::trees(const QString& lang) const
{
    {
        QReadLocker guard(&m_lock);
        const auto it = m_loaded.constFind(lang);
        if (it != m_loaded.constEnd())
            return *it;
    }
    Trees read = readLanguage(lang); // outside the lock: reading never blocks lookups
    QWriteLocker guard(&m_lock);
    const auto it = m_loaded.constFind(lang);
    if (it != m_loaded.constEnd())
        return *it; // another thread was first
    m_loaded.insert(lang, read);
    return read;
}

// Files that are absent, empty or unreadable are left out of the map, so resolve sees an empty
// tree for that namespace and moves on to English.
Catalog::Trees Catalog::readLanguage(const QString& lang) const
{
    Trees read;
    for (const QString& ns : namespaces()) {
        const QJsonObject tree =
            readTree(m_root + QLatin1Char('/') + lang + QLatin1Char('/') + ns + QStringLiteral(".json"));
        if (!tree.isEmpty())
            read.insert(ns, tree);
    }
    return read;
}

QString Catalog::resolve(const QString& lang, const QString& key, const Values& values,
                         std::optional<double> count) const
{
    // An unregistered namespace or an empty path returns the key as written, without reading any
    // catalog.
    const SplitKey split = splitKey(key);
    if (!namespaces().contains(split.ns) || split.path.isEmpty())
        return key;
    // English is tried only once, even when it is the requested language.
    QStringList order = {lang};
    if (lang != kEnglish)
        order << kEnglish;
    for (const QString& each : order) {
        const QJsonObject tree = trees(each).value(split.ns);
        if (tree.isEmpty())
            continue;
        for (const QString& path : candidatePaths(split.path, each, count)) {
            if (const std::optional<QString> found = usableText(tree, path))
                return interpolate(*found, values);
        }
    }
    return key;
}

// Built on first call with the compiled-in root; the language stays "en" until setLanguage is
// called.
Catalog& applicationCatalog()
{
    static Catalog catalog;
    return catalog;
}

QString text(const QString& key, const Values& values)
{
    return applicationCatalog().translate(key, values);
}

QString pluralText(const QString& key, double count, const Values& values)
{
    return applicationCatalog().translatePlural(key, count, values);
}

QString setLanguage(const QString& code)
{
    return applicationCatalog().setLanguage(code);
}

QString language()
{
    return applicationCatalog().language();
}

QString sharedText(const QString& key, const Values& values)
{
    return applicationCatalog().sharedText(key, values);
}

// "{{ count }} items" with count "3" gives "3 items". An unknown {{x}} is copied with its braces.
// A "{{" with no closing "}}" copies the rest of the text unchanged, and the scan goes on after
// each "}}", so inserted values are never scanned.
QString interpolate(const QString& text, const Values& values)
{
    QString result;
    result.reserve(text.size());
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf(QStringLiteral("{{"), from);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QStringLiteral("}}"), open + 2);
        if (close < 0) {
            result += QStringView(text).mid(from);
            return result;
        }
        const QString name = text.mid(open + 2, close - open - 2).trimmed();
        result += QStringView(text).mid(from, open - from);
        const auto it = values.constFind(name);
        if (it != values.constEnd())
            result += *it;
        else
            result += QStringView(text).mid(open, close + 2 - open);
        from = close + 2;
    }
}

} // namespace core::i18n
