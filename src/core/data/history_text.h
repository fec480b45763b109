#pragma once

#include <QString>
#include <QStringList>

// The pieces history descriptions are built from. Descriptions are fixed English sentences stored with
// the row, never translated, so nothing here reads the catalog or the user's number format.
namespace core::data::history_text {

// A number as descriptions write it unless they say otherwise: the shortest text that reads back as the
// same number, without fixed decimals (50, 12.5, 0.1, -3); exponent form only below 1e-6 and from 1e21
// (1e-7, 1e+21).
QString number(double value);

// A number with exactly two decimals, rounded (12.5 gives 12.50).
QString amount(double value);

// number(), with a plus sign in front of a positive value (+5, -3, 0).
QString signedNumber(double value);

// The text, or "none" when it is empty.
QString orNone(const QString& text);

// One change of an edit: "{field}: {from} -> {to}". Callers pass orNone() values where a side may be
// missing.
QString change(const QString& field, const QString& from, const QString& to);

// The changes of an edit, comma separated: "Total: 10 -> 20, Items: 1 -> 2".
QString changes(const QStringList& list);

// "Updated: " followed by changes(list).
QString updated(const QStringList& list);

// A manual stock adjustment of an item, with the arrow →:
// Stock adjusted for "{name}": {before} → {after} ({signed delta}).
QString stockAdjusted(const QString& name, double before, double after, double delta);

// A stock adjustment of one batch, with "->":
// Stock adjusted for "{name}" ({batch label}): {before} -> {after} ({signed delta}).
QString batchStockAdjusted(const QString& name, const QString& batchLabel, double before, double after,
                           double delta);

// The first payment given with a new invoice: "Initial payment of {amount} recorded via {mode}".
QString initialPayment(double paid, const QString& mode);

// "Restored from Trash": the `created` row of any record brought back from the trash.
QString restoredFromTrash();

// "Item deleted": the one row an item keeps once deleted.
QString itemDeleted();

} // namespace core::data::history_text
