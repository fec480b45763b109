/*
 * Lists the built-in invoice designs and translates between a design id and the settings fields
 * that select it. Each design names a template family and an accent colour. Picking a design
 * writes its family as pdfTemplate and its id as the default for every document kind, and
 * currentDesignId reads the choice back from those same fields.
 */
#include "design_choices.h"

namespace core::settings {

namespace {

DesignChoice choice(const char* id, const char* family, const char* accent)
{
    const QString name = QLatin1String(id);
    // Catalog keys are built from the id; for example, "tax" gives settings:tax.designs.tax.name
    // and settings:tax.designs.tax.description.
    return {name, QStringLiteral("settings:tax.designs.") + name + QStringLiteral(".name"),
            QStringLiteral("settings:tax.designs.") + name + QStringLiteral(".description"),
            QLatin1String(family), QLatin1String(accent)};
}

} // namespace

const QList<DesignChoice>& builtInDesignChoices()
{
    static const QList<DesignChoice> designs = {
        choice("classic", "classic", "#847DE6"),    choice("modern", "modern", "#3B82F6"),
        choice("minimal", "minimal", "#0F172A"),    choice("tax", "classic", "#1F3A5F"),
        choice("letterhead", "classic", "#2B2B2B"), choice("compact-a5", "minimal", "#0F766E"),
        choice("pharmacy", "classic", "#0E7490"),
    };
    return designs;
}

const DesignChoice* findDesignChoice(const QString& id)
{
    for (const DesignChoice& design : builtInDesignChoices()) {
        if (design.id == id)
            return &design;
    }
    return nullptr;
}

const QStringList& designDocumentKinds()
{
    static const QStringList kinds = {
        QStringLiteral("sale-invoice"),   QStringLiteral("estimate"),    QStringLiteral("purchase-invoice"),
        QStringLiteral("purchase-order"), QStringLiteral("credit-note"), QStringLiteral("payment-receipt"),
    };
    return kinds;
}

QJsonObject designPickFields(const QString& designId)
{
    const DesignChoice* design = findDesignChoice(designId);
    // An unknown id gives an empty object rather than a partial one.
    if (!design)
        return {};
    QJsonObject defaults;
    for (const QString& kind : designDocumentKinds())
        defaults.insert(kind, design->id);
    return {{QStringLiteral("pdfTemplate"), design->family},
            {QStringLiteral("pdfTemplateDefaults"), defaults}};
}

QString currentDesignId(const InvoiceSettings& settings)
{
    // The sale-invoice default takes precedence. If it is a string that names no known design, the
    // result is empty text and pdfTemplate is not consulted. pdfTemplate is checked only when that
    // entry is missing or not a string, and "classic" is the final fallback.
    if (settings.pdfTemplateDefaults) {
        const QJsonValue sale = settings.pdfTemplateDefaults->value(QStringLiteral("sale-invoice"));
        if (sale.isString())
            return findDesignChoice(sale.toString()) ? sale.toString() : QString();
    }
    if (findDesignChoice(settings.pdfTemplate))
        return settings.pdfTemplate;
    return QStringLiteral("classic");
}

} // namespace core::settings
