#pragma once

#include "core/data/sql_query.h"
#include "effective_profile.h"
#include "own_field.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace core::settings {

// The labels of every required item detail: required profile fields outside the sale group, then
// required active own fields (a yes/no field never is).
QStringList requiredDetailLabels(const EffectiveProfile& profile, const QList<OwnField>& fields);

// Counts the business's active items with a required detail empty (column "count"); an empty SQL text
// when nothing is required.
data::SqlQuery missingDetailsCountQuery(const QString& organisationId, const EffectiveProfile& profile,
                                        const QList<OwnField>& fields);

// The notice under the business-type cards: with exactly one required detail it names that field in
// lower case ("3 items have no barcode. They keep working ..."), else "3 items lack a required field.
// ..."; an empty text when no item misses anything.
QString missingDetailsNotice(qint64 count, const QStringList& requiredLabels);

} // namespace core::settings
