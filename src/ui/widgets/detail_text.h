#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace ui::widgets {

class ElidedLabel;

// A label of a detail pane: wraps, and its text can be selected and copied. `objectName` picks its style.
QLabel* detailLabel(const QString& text, QWidget* parent, const QString& objectName = {});

// A name or a number heading a detail pane (a customer, a supplier, an item, a document): one line, cut
// with "…" when the pane is too narrow, the whole text shown on hover. `objectName` picks its style.
ElidedLabel* detailTitle(const QString& text, QWidget* parent,
                         const QString& objectName = QStringLiteral("cardTitle"));

// A stored date ("2026-09-15", or a timestamp's date part) in the date format; other text unchanged.
QString dateText(const QString& value);

// The local date of a stored timestamp ("2026-09-15T09:00:00.000Z") in the date format; empty when
// unreadable.
QString stampDateText(const QString& timestamp);

} // namespace ui::widgets
