#pragma once

#include "core/settings/effective_profile.h"
#include "core/settings/own_field.h"

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

namespace ui::inventory {

// What the item form holds when it is saved: the typed text of every field by form key (choices give their
// stored value), and the own-field inputs by own-field id (text for text, number and date fields, a bool for
// yes/no).
struct ItemFormInput
{
    QHash<QString, QString> texts;
    QHash<QString, QJsonValue> own;
    bool isNew = true;
    std::function<bool(const QString& formKey)> shown; // whether the form shows a field now
};

// Why the form cannot be sent: the fields to mark with their messages (the first decides the tab), and the
// toast's title and description.
struct ItemFormProblem
{
    QList<QPair<QString, QString>> marks;
    QString title;
    QString description;
};

// The profile field key of a form key ("sku" -> "item.sku"); empty for the fields every item has.
QString profileKeyOf(const QString& formKey);

// The checks of the item form, in order; the first that fails answers:
// 1. the field rules (name and unit required, sale price and other prices not negative, tax rate 0 to 100,
//    generic name at most 100 and strength at most 30 characters, pack size above 0, the length limits of
//    the text fields; a typed number that does not read as one); empty numbers read as not given;
// 2. fields the profile requires and shows, left empty (0 counts as empty for pack size and MRP);
// 3. own number fields whose text is not a number;
// 4. on a new item, required own fields left empty;
// 5. a pack name equal to the unit (ignoring case and spaces around).
std::optional<ItemFormProblem> checkItemForm(const ItemFormInput& input,
                                             const core::settings::EffectiveProfile& profile,
                                             const QList<core::settings::OwnField>& ownFields);

} // namespace ui::inventory
