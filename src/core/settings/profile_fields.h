#pragma once

#include "field_state.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace core::settings {

// Where a field sits on the forms and on the business-type screen.
enum class FieldGroup { Item, Medicine, Batch, Sale };

// One field of the profile: a fixed column (or columns) of an item, batch or sale that a business can
// hide, offer or demand.
struct ProfileField
{
    QString key; // "item.sku"
    FieldGroup group = FieldGroup::Item;
    QStringList columns; // the record's column(s); the first decides whether it is empty
    FieldState defaultState = FieldState::Optional;
    bool productsOnly = false;       // not shown for services
    bool zeroIsEmpty = false;        // a stored 0 counts as no value
    bool neverRequired = false;      // hidden or optional only
    bool prescriptionModule = false; // hidden while the prescription module is off

    // The field's label from the catalog ("SKU / item code").
    QString label() const;
};

// Every profile field, in the fixed order screens list them.
const QList<ProfileField>& profileFields();

// The field with that key, or nullptr.
const ProfileField* findProfileField(const QString& key);

// "item", "medicine", "batch" or "sale".
QString fieldGroupKey(FieldGroup group);

// The title of a group's card ("Item fields", "Medicine details", ...).
QString fieldGroupTitle(FieldGroup group);

} // namespace core::settings
