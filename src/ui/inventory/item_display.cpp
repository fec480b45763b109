/*
 * Helpers the item views share. One tests whether an item row leaves empty a required profile
 * field or a required active own field, reading own values from the row's JSON custom_fields text.
 * The other prints a number with its trailing zeros cut.
 */
#include "item_display.h"

#include "core/settings/own_field.h"
#include "ui/settings/business_profile_provider.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace ui::inventory {

bool itemMissesDetails(const settings::BusinessProfileProvider& profile, const host::Row& item)
{
    const QJsonObject values = item.toJsonObject();
    if (!profile.profile().missingItemFields(values).isEmpty())
        return true;
    // When custom_fields is blank or not valid JSON, object() gives an empty object, so every
    // required active own field reads as missing.
    const QJsonObject own =
        QJsonDocument::fromJson(item.value(u"custom_fields").toString().toUtf8()).object();
    for (const core::settings::OwnField& field : profile.ownFields()) {
        if (!field.isActive() || field.effectiveState() != core::settings::FieldState::Required)
            continue;
        const QJsonValue value = own.value(field.id);
        // A yes/no value is a bool, which is never null, undefined or a string, so it always
        // counts as filled.
        if (value.isNull() || value.isUndefined() || (value.isString() && value.toString().trimmed().isEmpty()))
            return true;
    }
    return false;
}

QString plainNumber(const QVariant& value, int decimals)
{
    if (value.isNull() || !value.isValid())
        return QString();
    QString text = QString::number(value.toDouble(), 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // Example with 3 decimals: -0.0004 prints "-0.000", the zeros and the dot are cut to "-0", and
    // that is shown as "0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

} // namespace ui::inventory
