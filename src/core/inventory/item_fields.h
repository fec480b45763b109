#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariant>

namespace core::inventory {

// The item fields that createItem and updateItem accept, keyed by the item form's names. Writers take a
// QJsonObject of these keys; a key that is absent is "not given" and keeps its stored value. Own-field
// values travel under kOwnValuesKey as an object from own-field id to value.
enum class ItemFieldKind { Text, Number, Whole };

struct ItemFieldDefinition
{
    QString key;    // the form's name: "salePrice"
    QString column; // the items column: "sale_price" (a fixed schema name)
    ItemFieldKind kind;
    int maxLength = 0;   // texts: the longest value accepted (0: no limit)
    QString changeLabel; // the change list's label ("Sale Price"); empty for the special wordings
};

inline const QString kOwnValuesKey = QStringLiteral("customFields");

// Every writable field, in the order of the change list.
const QList<ItemFieldDefinition>& itemFieldDefinitions();

// The definition of a form key, or nullptr.
const ItemFieldDefinition* itemField(const QString& key);

// A given value as stored: empty text, undefined and null are NULL, texts are trimmed, true/false are 1/0
// and numbers stay numbers (a whole-number field rounds); a number field given as text is read as a number
// (NULL when unreadable).
QJsonValue normalisedItemValue(const ItemFieldDefinition& field, const QJsonValue& given);

// A stored column value in the same normal form.
QJsonValue storedItemValue(const ItemFieldDefinition& field, const QVariant& stored);

// The words of a tracking mode in the change list: "Track batches", "Do not track batches" or "Same as
// the business".
QString trackingModeWords(const QJsonValue& mode);

} // namespace core::inventory
