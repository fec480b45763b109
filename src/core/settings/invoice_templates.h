#pragma once

#include "core/data/adapter.h"
#include "core/data/sql_query.h"
#include "core/documents/design.h"
#include "core/identity/author_stamp.h"
#include "core/result.h"
#include "invoice_settings.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace core::settings {

// A business's own document design, started from a built-in one.
struct InvoiceTemplate
{
    QString id;
    QString name;
    QString baseDesign = QStringLiteral("classic"); // the built-in design it started from
    // The stored design, read as a usable design; nothing when the stored text cannot be read or has
    // no valid layout (such a template is left out of every list and resolves to nothing).
    std::optional<documents::Design> spec;
    QString createdAt;
    QString updatedAt;

    bool isUsable() const { return spec.has_value(); }
};

// Everything design resolution needs: the business's templates (unreadable ones included, for the
// defaults rule) and its invoice settings (the legacy family and the per-kind defaults).
struct DesignSources
{
    QList<InvoiceTemplate> templates; // by name
    QString pdfTemplate = QStringLiteral("classic");
    QJsonObject defaults; // document kind -> design or template id

    const InvoiceTemplate* findTemplate(const QString& id) const;
};

// The business's templates, for a live query: every row, by name. templatesFromRows() reads them.
data::SqlQuery invoiceTemplatesQuery(const QString& businessId);
QList<InvoiceTemplate> templatesFromRows(const data::Rows& rows);

// The usable templates only, by name.
QList<InvoiceTemplate> usableTemplates(const QList<InvoiceTemplate>& templates);

// Reads the templates and the design fields of the invoice settings once (inside a write job when
// `db` is one). Fails when the database fails.
Result<DesignSources> readDesignSources(data::Executor& db, const QString& businessId);
Result<DesignSources> readDesignSources(data::Adapter& adapter, const QString& businessId);

// A built-in design by id, else a usable template with that id; nothing otherwise.
std::optional<documents::Design> findDesign(const QString& id, const DesignSources& sources);

// True when older versions changed only the legacy family: it is set, the sale-invoice default
// resolves to a design, and that design's family differs from it.
bool legacyOverrideInForce(const DesignSources& sources);

// The design a document kind prints with: the first of the kind's candidates that resolves (the kind's
// default, then the legacy family; the other way round when the default is a built-in design and the
// legacy override is in force), else the classic design.
documents::Design designForKind(const QString& kind, const DesignSources& sources);

// The id designForKind() took its design from ("classic" when nothing resolved).
QString designIdForKind(const QString& kind, const DesignSources& sources);

// Built-in ids then usable template ids, with the kind's current design moved to the front.
QStringList choosableDesigns(const QString& kind, const DesignSources& sources);

// The defaults and legacy family after merging `changes` (kind -> id) as the defaults rule says.
struct DesignDefaults
{
    QJsonObject defaults;
    QString pdfTemplate;
};
DesignDefaults mergedDesignDefaults(const DesignSources& sources, const QJsonObject& changes);

// Creates a template in one write job and answers its id. The name is trimmed and must not be empty;
// an unknown base design is stored as "classic".
Result<QString> createTemplate(data::Adapter& adapter, const QString& businessId, const QString& name,
                               const QString& baseDesign, const documents::Design& spec);

// Changes the given fields of a template in one write job, matched on id and business. When the
// template is the default for any kind the legacy family is recomputed, so it follows the new layout.
struct TemplateChanges
{
    std::optional<QString> name;
    std::optional<QString> baseDesign;
    std::optional<documents::Design> spec;
};
Status updateTemplate(data::Adapter& adapter, const QString& businessId, const QString& id,
                      const TemplateChanges& changes);

// Merges per-kind changes into the defaults and recomputes the legacy family, in one write job.
Status setDesignDefaults(data::Adapter& adapter, const QString& businessId, const QJsonObject& changes);

// Deletes a template through the trash in one write job: the kinds that printed with it go back to its
// base design, and the settings change is recorded with the trash entry so that a restore can undo it.
// `forGood` as the trash protocol says.
Status removeTemplate(data::Adapter& adapter, const identity::AuthorStamp& author, const QString& id,
                      bool forGood = false);

} // namespace core::settings
