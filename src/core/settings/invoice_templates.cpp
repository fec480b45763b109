/*
 * Stores a business's own invoice designs in the invoice_templates table and decides which design
 * each document kind prints with. readSources loads the template rows and the design fields of the
 * invoice settings into one DesignSources. The resolution functions (findDesign, candidates,
 * designIdForKind, mergedDesignDefaults) then work on that value without touching the database.
 * The writers run inside adapter.writeTransaction. Update and remove re-read the sources inside
 * that same job and write recomputed defaults through writeDefaults, so the per-kind defaults and
 * the legacy pdfTemplate family are rebuilt from the rows as they stand in that job.
 */
#include "invoice_templates.h"

#include "core/clock.h"
#include "core/data/record_id.h"
#include "core/i18n/catalog.h"
#include "core/safety/trash_writer.h"

#include <QJsonDocument>
#include <QLoggingCategory>

namespace core::settings {

namespace {

// Write failures are logged here with the database message, which the user-facing saveFailed text
// does not show.
Q_LOGGING_CATEGORY(lcTemplates, "korvane.settings.templates")

const QString kSaleInvoice = QStringLiteral("sale-invoice");

// Callers return this before opening any write job, so an empty business id writes nothing.
Error authRequired()
{
    return Error{i18n::text(QStringLiteral("settings:templates.authRequired"))};
}

Error saveFailed()
{
    return Error{i18n::text(QStringLiteral("settings:templates.saveFailed"))};
}

// Serialises a design as compact JSON for the spec column; templatesFromRows reads it back through
// documents::usableDesign.
QString specText(const documents::Design& design)
{
    return QString::fromUtf8(QJsonDocument(design.toJson()).toJson(QJsonDocument::Compact));
}

// Keeps the id only if it names a built-in design; anything else, including an empty id or a
// template id, becomes classic, so a base written through here is always a built-in id.
QString knownBase(const QString& id)
{
    return documents::builtInDesign(id) ? id : QStringLiteral("classic");
}

// Generic over the reader so the same two queries serve both readDesignSources overloads; the
// reader must offer getAll(sql, params). If the templates query fails, its error is returned and
// the settings query is not run.
template <typename Reader> Result<DesignSources> readSources(Reader& reader, const QString& businessId)
{
    const data::SqlQuery templates = invoiceTemplatesQuery(businessId);
    Result<data::Rows> rows = reader.getAll(templates.sql, templates.params);
    if (!rows)
        return rows.error();
    const data::SqlQuery settings = invoiceSettingsQuery(businessId);
    Result<data::Rows> settingsRows = reader.getAll(settings.sql, settings.params);
    if (!settingsRows)
        return settingsRows.error();
    DesignSources sources;
    sources.templates = templatesFromRows(*rows);
    // Missing settings fall back to invoiceSettingsOrDefaults, and absent pdfTemplateDefaults
    // become an empty object, so no kind then has a preferred design.
    const InvoiceSettings stored = invoiceSettingsOrDefaults(invoiceSettingsFromRows(*settingsRows));
    sources.pdfTemplate = stored.pdfTemplate;
    sources.defaults = stored.pdfTemplateDefaults.value_or(QJsonObject());
    return sources;
}

// The family of the design `id` resolves to, if any.
std::optional<QString> familyOf(const QString& id, const DesignSources& sources)
{
    if (const auto design = findDesign(id, sources))
        return documents::layoutFamily(design->layout);
    return std::nullopt;
}

// Example: defaults {sale-invoice: modern} and pdfTemplate letterhead, with the override in force
// and modern built in, give [letterhead, modern]; otherwise [modern, letterhead]. With no default
// for the kind, only [letterhead] remains after the empty entry is dropped.
QStringList candidates(const QString& kind, const DesignSources& sources)
{
    const QString preferred = sources.defaults.value(kind).toString();
    QStringList list;
    if (!preferred.isEmpty() && documents::builtInDesign(preferred) && legacyOverrideInForce(sources))
        list = {sources.pdfTemplate, preferred};
    else
        list = {preferred, sources.pdfTemplate};
    list.removeAll(QString());
    return list;
}

// Writes the design defaults inside the caller's write job.
Status writeDefaults(data::Executor& db, const QString& businessId, const DesignDefaults& defaults)
{
    return applyInvoiceSettings(db, businessId,
                                {{QStringLiteral("pdfTemplateDefaults"), defaults.defaults},
                                 {QStringLiteral("pdfTemplate"), defaults.pdfTemplate}});
}

// updateTemplate uses this to skip rewriting settings for a template that no kind prints with.
bool isDefaultAnywhere(const QString& id, const DesignSources& sources)
{
    for (auto it = sources.defaults.constBegin(); it != sources.defaults.constEnd(); ++it)
        if (it.value().toString() == id)
            return true;
    return false;
}

} // namespace

// Linear scan in name order that also finds unusable templates. The pointer refers into templates
// and stays valid only while that list is unchanged.
const InvoiceTemplate* DesignSources::findTemplate(const QString& id) const
{
    for (const InvoiceTemplate& stored : templates)
        if (stored.id == id)
            return &stored;
    return nullptr;
}

// Equal names ignoring case are ordered by exact name, then by id, so the order is stable. The
// business id is matched against the user_id column.
data::SqlQuery invoiceTemplatesQuery(const QString& businessId)
{
    return {
        QStringLiteral("SELECT id, name, base_design, spec, created_at, updated_at FROM invoice_templates "
                       "WHERE user_id = ? ORDER BY name COLLATE NOCASE, name, id"),
        {businessId}};
}

QList<InvoiceTemplate> templatesFromRows(const data::Rows& rows)
{
    QList<InvoiceTemplate> templates;
    templates.reserve(rows.size());
    for (const data::Row& row : rows) {
        InvoiceTemplate stored;
        stored.id = row.value(u"id").toString();
        stored.name = row.value(u"name").toString();
        const QString base = row.value(u"base_design").toString();
        // An empty base_design reads as classic, the same as the struct default.
        stored.baseDesign = base.isEmpty() ? QStringLiteral("classic") : base;
        // A spec that usableDesign rejects leaves spec empty, but the row is still kept so that
        // removal and the defaults rule can see it.
        stored.spec = documents::usableDesign(row.value(u"spec").toString());
        stored.createdAt = row.value(u"created_at").toString();
        stored.updatedAt = row.value(u"updated_at").toString();
        templates << stored;
    }
    return templates;
}

QList<InvoiceTemplate> usableTemplates(const QList<InvoiceTemplate>& templates)
{
    QList<InvoiceTemplate> usable;
    for (const InvoiceTemplate& stored : templates)
        if (stored.isUsable())
            usable << stored;
    return usable;
}

// Both overloads share readSources, one for use on a write job's executor and one on the adapter.
Result<DesignSources> readDesignSources(data::Executor& db, const QString& businessId)
{
    return readSources(db, businessId);
}

Result<DesignSources> readDesignSources(data::Adapter& adapter, const QString& businessId)
{
    return readSources(adapter, businessId);
}

// Built-in ids are checked first, so a template with the same id as a built-in design is never
// returned. An unusable template yields nothing because its spec is empty.
std::optional<documents::Design> findDesign(const QString& id, const DesignSources& sources)
{
    if (auto builtIn = documents::builtInDesign(id))
        return builtIn;
    if (const InvoiceTemplate* stored = sources.findTemplate(id))
        return stored->spec;
    return std::nullopt;
}

// Example: with pdfTemplate classic and a sale-invoice default whose layout family is not classic,
// this gives true. An empty pdfTemplate, or a default that resolves to nothing, gives false.
bool legacyOverrideInForce(const DesignSources& sources)
{
    if (sources.pdfTemplate.isEmpty())
        return false;
    const std::optional<QString> family = familyOf(sources.defaults.value(kSaleInvoice).toString(), sources);
    return family && *family != sources.pdfTemplate;
}

// A default naming a deleted or unreadable template does not resolve, so the next candidate (or
// classic) is used instead.
QString designIdForKind(const QString& kind, const DesignSources& sources)
{
    for (const QString& id : candidates(kind, sources))
        if (findDesign(id, sources))
            return id;
    return QStringLiteral("classic");
}

documents::Design designForKind(const QString& kind, const DesignSources& sources)
{
    // The classic built-in design is the last resort when the chosen id no longer resolves.
    return findDesign(designIdForKind(kind, sources), sources)
        .value_or(*documents::builtInDesign(QStringLiteral("classic")));
}

QStringList choosableDesigns(const QString& kind, const DesignSources& sources)
{
    QStringList ids;
    // Built-in ids come in this fixed order, then usable templates in name order; unusable
    // templates are never offered.
    for (const char* id : {"classic", "modern", "minimal", "tax", "letterhead", "compact-a5", "pharmacy"})
        ids << QLatin1String(id);
    for (const InvoiceTemplate& stored : usableTemplates(sources.templates))
        ids << stored.id;
    QString first = QStringLiteral("classic");
    // The first candidate that is in the offered list goes to the front. A candidate naming an
    // unusable template is skipped, and when none is found, classic goes to the front.
    for (const QString& id : candidates(kind, sources)) {
        if (ids.contains(id)) {
            first = id;
            break;
        }
    }
    // Removing the id and then prepending it moves it to the front without leaving a duplicate.
    ids.removeAll(first);
    ids.prepend(first);
    return ids;
}

DesignDefaults mergedDesignDefaults(const DesignSources& sources, const QJsonObject& changes)
{
    QJsonObject defaults = sources.defaults;
    // Defaults that only an older version's family change overrode take that family for good.
    if (legacyOverrideInForce(sources) && documents::builtInDesign(sources.pdfTemplate)) {
        // Example: with defaults {sale-invoice: modern, quote: T1}, pdfTemplate letterhead (built
        // in) and the override in force, modern becomes letterhead and the template id T1 stays.
        for (auto it = defaults.begin(); it != defaults.end(); ++it)
            if (documents::builtInDesign(it.value().toString()))
                it.value() = sources.pdfTemplate;
    }
    // Changes are applied after the legacy rewrite, so a kind the caller sets keeps the caller's
    // id.
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
        defaults.insert(it.key(), it.value());

    DesignSources merged = sources;
    merged.defaults = defaults;
    const QString saleDefault = defaults.value(kSaleInvoice).toString();
    QString family;
    const InvoiceTemplate* stored = merged.findTemplate(saleDefault);
    // An unreadable sale-invoice template has no layout to read, so the family comes from its
    // built-in base design.
    if (stored && !stored->isUsable() && documents::builtInDesign(stored->baseDesign)) {
        family = documents::layoutFamily(documents::builtInDesign(stored->baseDesign)->layout);
    } else if (const auto resolved = familyOf(saleDefault, merged)) {
        family = *resolved;
    } else {
        // With no resolvable sale-invoice default, the family of the current pdfTemplate design is
        // used, or classic when that does not resolve either.
        family = familyOf(sources.pdfTemplate, merged).value_or(QStringLiteral("classic"));
    }
    return {defaults, family};
}

Result<QString> createTemplate(data::Adapter& adapter, const QString& businessId, const QString& name,
                               const QString& baseDesign, const documents::Design& spec)
{
    // Both checks run before any write job is opened; a missing business id or a blank trimmed
    // name returns an error and nothing is written.
    if (businessId.isEmpty())
        return authRequired();
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return Error{i18n::text(QStringLiteral("settings:templates.nameRequired"))};
    // The id and timestamp are created once, so created_at equals updated_at on a new row.
    const QString id = data::newRecordId();
    const QString now = Clock::timestamp();
    const Status written = adapter.writeTransaction([&](data::Executor& db) -> Status {
        const auto inserted = db.execute(
            QStringLiteral("INSERT INTO invoice_templates (id, user_id, name, base_design, spec, created_at, "
                           "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {id, businessId, trimmed, knownBase(baseDesign), specText(spec), now, now});
        // An insert error becomes the job's Status, and that Status is checked below.
        return inserted ? Status() : Status(inserted.error());
    });
    // Any failure is logged with its database message and replaced by the generic saveFailed
    // error.
    if (!written) {
        qCWarning(lcTemplates) << "template not created:" << written.error().message;
        return saveFailed();
    }
    return id;
}

Status updateTemplate(data::Adapter& adapter, const QString& businessId, const QString& id,
                      const TemplateChanges& changes)
{
    if (businessId.isEmpty())
        return authRequired();
    // A name made only of whitespace is refused before the job; an absent name leaves the column
    // untouched.
    if (changes.name && changes.name->trimmed().isEmpty())
        return Error{i18n::text(QStringLiteral("settings:templates.nameRequired"))};
    const Status written = adapter.writeTransaction([&](data::Executor& db) -> Status {
        // updated_at is always set, so a call with no changes still updates that column and still
        // reports a missing template.
        QStringList sets{QStringLiteral("updated_at = ?")};
        QJsonArray params{Clock::timestamp()};
        if (changes.name) {
            sets << QStringLiteral("name = ?");
            params << changes.name->trimmed();
        }
        if (changes.baseDesign) {
            sets << QStringLiteral("base_design = ?");
            params << knownBase(*changes.baseDesign);
        }
        if (changes.spec) {
            sets << QStringLiteral("spec = ?");
            params << specText(*changes.spec);
        }
        // The id and business go last, after the SET placeholders, to match the WHERE
        // placeholders; e.g. name and spec changes give [now, name, spec, id, businessId].
        params << id << businessId;
        // Only fixed column fragments are joined into the SQL text; every value is bound.
        // RETURNING id yields a row only when both id and business match.
        const auto updated =
            db.execute(QStringLiteral("UPDATE invoice_templates SET %1 WHERE id = ? AND user_id = ? "
                                      "RETURNING id")
                           .arg(sets.join(QStringLiteral(", "))),
                       params);
        if (!updated)
            return updated.error();
        if (updated->isEmpty())
            return Error::notFound(i18n::text(QStringLiteral("settings:templates.notFound")));
        // The legacy family follows a default template's new layout.
        Result<DesignSources> sources = readDesignSources(db, businessId);
        if (!sources)
            return sources.error();
        // Templates that no kind uses need no settings rewrite.
        if (!isDefaultAnywhere(id, *sources))
            return {};
        // A merge with no changes recomputes the family from the current defaults and the
        // template's new layout.
        return writeDefaults(db, businessId, mergedDesignDefaults(*sources, {}));
    });
    // Not-found is passed through unchanged so callers can tell a missing template from a failed
    // save; every other error becomes saveFailed.
    if (!written && written.error().code != QLatin1String(ErrorCode::NotFound)) {
        qCWarning(lcTemplates) << "template not saved:" << written.error().message;
        return saveFailed();
    }
    return written;
}

Status setDesignDefaults(data::Adapter& adapter, const QString& businessId, const QJsonObject& changes)
{
    if (businessId.isEmpty())
        return authRequired();
    // The merge reads the settings inside the same job that writes them.
    return adapter.writeTransaction([&](data::Executor& db) -> Status {
        Result<DesignSources> sources = readDesignSources(db, businessId);
        if (!sources)
            return sources.error();
        return writeDefaults(db, businessId, mergedDesignDefaults(*sources, changes));
    });
}

Status removeTemplate(data::Adapter& adapter, const identity::AuthorStamp& author, const QString& id,
                      bool forGood)
{
    if (author.businessId.isEmpty())
        return authRequired();
    return adapter.writeTransaction([&](data::Executor& db) -> Status {
        Result<DesignSources> sources = readDesignSources(db, author.businessId);
        if (!sources)
            return sources.error();
        // Unusable templates are found too, so they can still be removed.
        const InvoiceTemplate* stored = sources->findTemplate(id);
        if (!stored)
            return Error::notFound(i18n::text(QStringLiteral("settings:templates.notFound")));
        // Each kind that printed with this template is pointed at its base design, or classic when
        // that is not built in; e.g. {sale-invoice: T1, quote: modern}, with T1 based on tax,
        // gives {sale-invoice: tax}.
        QJsonObject reassigned;
        for (auto it = sources->defaults.constBegin(); it != sources->defaults.constEnd(); ++it)
            if (it.value().toString() == id)
                reassigned.insert(it.key(), knownBase(stored->baseDesign));
        std::optional<DesignDefaults> after;
        safety::TrashOptions options;
        // Settings change only when some kind used the template; in that case the trash entry
        // records the reassigned kinds and the family before and after.
        if (!reassigned.isEmpty()) {
            after = mergedDesignDefaults(*sources, reassigned);
            options.settings = {
                {QStringLiteral("pdf_template_defaults"), reassigned},
                {QStringLiteral("pdf_template"), QJsonObject{{QStringLiteral("before"), sources->pdfTemplate},
                                                             {QStringLiteral("after"), after->pdfTemplate}}},
            };
        }
        // Within the one job, the trash entry is made first, then the new defaults are written,
        // then the row is deleted; a failure at any step returns its error.
        const auto moved =
            safety::moveToTrash(db, safety::TrashKind::InvoiceTemplate, id, {author, forGood}, options);
        if (!moved)
            return moved.error();
        if (after) {
            if (Status written = writeDefaults(db, author.businessId, *after); !written)
                return written;
        }
        const auto deleted =
            db.execute(QStringLiteral("DELETE FROM invoice_templates WHERE id = ? AND user_id = ?"),
                       {id, author.businessId});
        return deleted ? Status() : Status(deleted.error());
    });
}

} // namespace core::settings
