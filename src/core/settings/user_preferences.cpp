/*
 * Reads and writes each user's display, number, print and guide preferences in the
 * user_preferences table. Reading takes the first row of userPreferencesQuery and checks every
 * column against its allowed choices or range, falling back to the UserPreferences defaults; JSON
 * columns are parsed through storedDocument. Writing turns a JSON object of named changes into
 * columns through columnsFor, refusing the whole set if any entry is rejected, then passes them to
 * writeOwnerRow inside a write transaction. setGuideFlag reads and rewrites guide_state within one
 * transaction, so it merges against the row as stored at write time.
 */
#include "user_preferences.h"

#include "core/i18n/catalog.h"
#include "owner_row.h"
#include "stored_values.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

namespace core::settings {

namespace {

Q_LOGGING_CATEGORY(lcPreferences, "korvane.settings.preferences")

const QStringList kThemes{QStringLiteral("light"), QStringLiteral("dark"), QStringLiteral("system")};
// These choice lists are shared by the read path and by columnFor, so a value accepted on write is
// also accepted on read; a new choice must be added here.
const QStringList kDateFormats{QStringLiteral("DD/MM/YYYY"), QStringLiteral("MM/DD/YYYY"),
                               QStringLiteral("YYYY-MM-DD"), QStringLiteral("DD-MMM-YYYY")};
const QStringList kDecimalSeparators{QStringLiteral("."), QStringLiteral(",")};
const QStringList kThousandsSeparators{QStringLiteral(","), QStringLiteral("."), QStringLiteral(" ")};
const QStringList kPaperSizes{QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("Letter"),
                              QStringLiteral("Legal")};
// Invoice terms are a fixed set of day counts. A value such as 20 is refused on write and reads
// back as the default.
const QList<int> kInvoiceTerms{7, 14, 15, 30, 45, 60, 90};

Error genericFailure()
{
    return Error{i18n::text(QStringLiteral("settings:errors.generic"))};
}

Error authRequired()
{
    return Error{i18n::text(QStringLiteral("settings:errors.preferencesAuthRequired"))};
}

QString choiceOr(const QVariant& value, const QStringList& choices, const QString& fallback)
{
    // A space is a real choice (the thousands separator), so only NULL and "" fall back.
    const QString text = value.typeId() == QMetaType::QString ? value.toString() : QString();
    // A non-text value becomes empty text, which no list contains, so NULL or a number falls back.
    // The match is exact, so "Dark" falls back as well.
    return choices.contains(text) ? text : fallback;
}

// The JSON text of a column, or nothing (with a warning) when it is set but unreadable or of the wrong
// kind. NULL and empty text are simply absent.
std::optional<QJsonDocument> storedDocument(const QVariant& value, const char* column, bool wantArray)
{
    const QString text = value.toString();
    // Text made only of whitespace counts as absent and takes the default without a warning.
    if (value.isNull() || text.trimmed().isEmpty())
        return std::nullopt;
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // A parse error and a document of the wrong shape are treated alike; for example, an object
    // stored in dashboard_widgets is rejected.
    if (error.error != QJsonParseError::NoError || (wantArray ? !document.isArray() : !document.isObject())) {
        qCWarning(lcPreferences) << "Unreadable stored preference" << column << "- using the default";
        return std::nullopt;
    }
    return document;
}

PrintSettings printSettingsFrom(const QJsonObject& object)
{
    PrintSettings settings;
    // A missing or unknown paper size leaves the default A4.
    const QString paper = object.value(u"paperSize").toString();
    if (kPaperSizes.contains(paper))
        settings.paperSize = paper;
    const QJsonObject margins = object.value(u"margins").toObject();
    auto margin = [&](QStringView name, int& into) {
        const QJsonValue value = margins.value(name);
        // Only numbers from 0 to 100 are taken. toInt returns its default for a non-whole number,
        // so 12 sets 12, 12.5 keeps the current margin and 150 is ignored.
        if (value.isDouble() && value.toDouble() >= 0 && value.toDouble() <= 100)
            into = value.toInt(into);
    };
    margin(u"top", settings.marginTop);
    margin(u"right", settings.marginRight);
    margin(u"bottom", settings.marginBottom);
    margin(u"left", settings.marginLeft);
    auto flag = [&](QStringView name, bool& into) {
        const QJsonValue value = object.value(name);
        // Only JSON booleans count; 1 or "true" leaves the default on.
        if (value.isBool())
            into = value.toBool();
    };
    flag(u"showLogo", settings.showLogo);
    flag(u"showSignature", settings.showSignature);
    flag(u"showTerms", settings.showTerms);
    return settings;
}

QString compactJson(const QJsonDocument& document)
{
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

// The column and stored value of one preference change, or nothing when the key is unknown or the value
// is of the wrong kind or outside its choices.
std::optional<ColumnValue> columnFor(const QString& key, const QJsonValue& value)
{
    auto text = [&](const char* column, const QStringList& choices) -> std::optional<ColumnValue> {
        if (!value.isString() || !choices.contains(value.toString()))
            return std::nullopt;
        // The JSON string itself is stored, already checked against the choice list.
        return ColumnValue{QLatin1String(column), value};
    };
    auto flag = [&](const char* column) -> std::optional<ColumnValue> {
        if (!value.isBool())
            return std::nullopt;
        // Booleans are stored as 1 or 0, matching how isOne reads them back.
        return ColumnValue{QLatin1String(column), value.toBool() ? 1 : 0};
    };
    if (key == u"theme")
        return text("theme", kThemes);
    if (key == u"dateFormat")
        return text("date_format", kDateFormats);
    if (key == u"decimalSeparator")
        return text("decimal_separator", kDecimalSeparators);
    if (key == u"thousandsSeparator")
        return text("thousands_separator", kThousandsSeparators);
    if (key == u"decimalPlaces") {
        // toInt(-1) returns -1 for a fractional value, so 2.5 fails the equality check; 4 fails
        // the range check, and 2 is accepted.
        if (!value.isDouble() || value.toDouble() != value.toInt(-1) || value.toInt() < 0 ||
            value.toInt() > 3)
            return std::nullopt;
        return ColumnValue{QStringLiteral("decimal_places"), value.toInt()};
    }
    if (key == u"defaultInvoiceTerms") {
        // A fraction such as 30.5 is refused, while 30 passes both the list check and the
        // whole-number check.
        if (!value.isDouble() || !kInvoiceTerms.contains(value.toInt()) || value.toDouble() != value.toInt())
            return std::nullopt;
        return ColumnValue{QStringLiteral("default_invoice_terms"), value.toInt()};
    }
    if (key == u"compactMode")
        return flag("compact_mode");
    if (key == u"autoSave")
        return flag("auto_save");
    if (key == u"dashboardWidgets") {
        if (!value.isArray())
            return std::nullopt;
        // Array elements are not checked here; non-text elements are dropped when the column is
        // read back.
        return ColumnValue{QStringLiteral("dashboard_widgets"), compactJson(QJsonDocument(value.toArray()))};
    }
    if (key == u"printSettings") {
        if (!value.isObject())
            return std::nullopt;
        // Stored merged over the defaults, so a partial object never loses the other switches.
        return ColumnValue{QStringLiteral("print_settings"),
                           compactJson(QJsonDocument(printSettingsFrom(value.toObject()).toJson()))};
    }
    if (key == u"guideState") {
        if (!value.isObject())
            return std::nullopt;
        // Any object is accepted as the guide state and stored as given.
        return ColumnValue{QStringLiteral("guide_state"), compactJson(QJsonDocument(value.toObject()))};
    }
    // Any other key, such as a misspelt one, is refused.
    return std::nullopt;
}

Result<ColumnValues> columnsFor(const QJsonObject& changes)
{
    ColumnValues columns;
    // The first rejected entry aborts the whole set with the generic failure, before anything is
    // written.
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
        std::optional<ColumnValue> column = columnFor(it.key(), it.value());
        if (!column) {
            qCWarning(lcPreferences) << "Preference refused:" << it.key();
            return genericFailure();
        }
        columns.append(*column);
    }
    return columns;
}

} // namespace

QJsonObject PrintSettings::toJson() const
{
    // Every field is written, so a stored print_settings object is always complete.
    return QJsonObject{
        {QStringLiteral("paperSize"), paperSize},
        {QStringLiteral("margins"), QJsonObject{{QStringLiteral("top"), marginTop},
                                                {QStringLiteral("right"), marginRight},
                                                {QStringLiteral("bottom"), marginBottom},
                                                {QStringLiteral("left"), marginLeft}}},
        {QStringLiteral("showLogo"), showLogo},
        {QStringLiteral("showSignature"), showSignature},
        {QStringLiteral("showTerms"), showTerms},
    };
}

QStringList UserPreferences::defaultDashboardWidgets()
{
    return {QStringLiteral("sales-chart"), QStringLiteral("receivables"), QStringLiteral("payables"),
            QStringLiteral("recent-transactions"), QStringLiteral("quick-actions")};
}

data::SqlQuery userPreferencesQuery(const QString& userId)
{
    return {
        QStringLiteral("SELECT theme, date_format, decimal_separator, thousands_separator, decimal_places, "
                       "default_invoice_terms, compact_mode, auto_save, dashboard_widgets, print_settings, "
                       "guide_state FROM user_preferences WHERE user_id = ? ORDER BY created_at, id LIMIT 1"),
        {userId}};
}

StoredPreferences userPreferencesFromRows(const data::Rows& rows)
{
    StoredPreferences result;
    if (rows.isEmpty())
        return result;
    // stored is true whenever a row exists, even if every column in it falls back to a default.
    result.stored = true;
    // Only the first row is used; the query orders by created_at and id and takes one row.
    const data::Row& row = rows.first();
    UserPreferences& preferences = result.preferences;
    const UserPreferences defaults;
    preferences.theme = choiceOr(row.value(u"theme"), kThemes, defaults.theme);
    preferences.dateFormat = choiceOr(row.value(u"date_format"), kDateFormats, defaults.dateFormat);
    preferences.decimalSeparator =
        choiceOr(row.value(u"decimal_separator"), kDecimalSeparators, defaults.decimalSeparator);
    preferences.thousandsSeparator =
        choiceOr(row.value(u"thousands_separator"), kThousandsSeparators, defaults.thousandsSeparator);
    // integerOr gives the default for NULL or a fraction, and the range check then catches whole
    // numbers outside 0..3, so a stored 5 reads as 2.
    const qint64 places = stored::integerOr(row.value(u"decimal_places"), defaults.decimalPlaces);
    preferences.decimalPlaces =
        places >= 0 && places <= 3 ? static_cast<int>(places) : defaults.decimalPlaces;
    const qint64 terms = stored::integerOr(row.value(u"default_invoice_terms"), defaults.defaultInvoiceTerms);
    // A stored value outside the list, such as 21, or NULL reads as the default of 30 days.
    preferences.defaultInvoiceTerms = kInvoiceTerms.contains(static_cast<int>(terms))
                                          ? static_cast<int>(terms)
                                          : defaults.defaultInvoiceTerms;
    preferences.compactMode = stored::isOne(row.value(u"compact_mode"));
    // A stored row reads true only for 1.
    preferences.autoSave = stored::isOne(row.value(u"auto_save"));
    if (const auto widgets = storedDocument(row.value(u"dashboard_widgets"), "dashboard_widgets", true)) {
        QStringList list;
        // Non-text elements are skipped. A valid empty array gives an empty list, not the default
        // widgets.
        for (const QJsonValue& value : widgets->array())
            if (value.isString())
                list << value.toString();
        preferences.dashboardWidgets = list;
    }
    if (const auto print = storedDocument(row.value(u"print_settings"), "print_settings", false))
        preferences.printSettings = printSettingsFrom(print->object());
    if (const auto guide = storedDocument(row.value(u"guide_state"), "guide_state", false))
        preferences.guideState = guide->object();
    return result;
}

Result<StoredPreferences> readUserPreferences(data::Adapter& adapter, const QString& userId)
{
    const data::SqlQuery query = userPreferencesQuery(userId);
    Result<data::Rows> rows = adapter.getAll(query.sql, query.params);
    if (!rows)
        return rows.error();
    return userPreferencesFromRows(*rows);
}

i18n::FormatSettings screenFormatFor(const UserPreferences& preferences, const QString& currency,
                                     const QString& locale)
{
    // Only the separators, decimal places and date format come from the preferences;
    // dateFormatFromText converts the stored pattern text.
    i18n::FormatSettings settings;
    settings.currency = currency;
    settings.locale = locale;
    settings.decimalSeparator = preferences.decimalSeparator;
    settings.thousandsSeparator = preferences.thousandsSeparator;
    settings.decimalPlaces = preferences.decimalPlaces;
    settings.dateFormat = i18n::dateFormatFromText(preferences.dateFormat);
    return settings;
}

Status updateUserPreferences(data::Adapter& adapter, const QString& userId, const QJsonObject& changes)
{
    // A missing user is refused before the changes are checked.
    if (userId.isEmpty())
        return authRequired();
    Result<ColumnValues> columns = columnsFor(changes);
    if (!columns)
        return columns.error();
    return adapter.writeTransaction([&](data::Executor& db) {
        return writeOwnerRow(db, QStringLiteral("user_preferences"), userId, *columns);
    });
}

Status setGuideFlag(data::Adapter& adapter, const QString& userId, const QString& flag,
                    const QJsonValue& value, const QString& currentTheme)
{
    if (userId.isEmpty())
        return authRequired();
    // The row is read through db inside the transaction, so the merge uses the current stored
    // guide state.
    return adapter.writeTransaction([&](data::Executor& db) -> Status {
        const data::SqlQuery query = userPreferencesQuery(userId);
        Result<data::Rows> rows = db.getAll(query.sql, query.params);
        if (!rows)
            return rows.error();
        const StoredPreferences current = userPreferencesFromRows(*rows);
        QJsonObject guide = current.preferences.guideState;
        // A null or undefined value removes the flag. Any other JSON value, including false, is
        // stored.
        if (value.isNull() || value.isUndefined())
            guide.remove(flag);
        else
            guide.insert(flag, value);
        ColumnValues columns{{QStringLiteral("guide_state"), compactJson(QJsonDocument(guide))}};
        // When no row exists yet, the insert also sets a theme: anything other than "dark",
        // including "system", is stored as "light".
        if (!current.stored) {
            columns.append({QStringLiteral("theme"),
                            currentTheme == u"dark" ? QStringLiteral("dark") : QStringLiteral("light")});
            // A stored row counts auto-save on only for 1: the first flag must not switch it off.
            columns.append({QStringLiteral("auto_save"), 1});
        }
        return writeOwnerRow(db, QStringLiteral("user_preferences"), userId, columns);
    });
}

} // namespace core::settings
