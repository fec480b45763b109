#pragma once

#include "host/result_row.h"

#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>

namespace ui::widgets {
class WindowedQueryModel;
}

namespace ui::inventory {

// What one row of the items list shows. Badges are drawn in the order given, each in its tone.
struct ItemRowContent
{
    enum class Tone { Danger, Warning, Neutral };
    struct Badge
    {
        QString text;
        Tone tone = Tone::Neutral;
    };

    QString name;
    QString generic;  // generic name and strength; empty when not shown
    QString sku;      // "SKU: ..." or empty
    QString category; // empty when none
    QList<Badge> badges;
    QString price;
    QString stock; // products: quantity and unit; empty for services
};

// Paints each row of the items list as a card 88 px high with an 8 px gap to the next (rows are
// kRowHeight high): name and price on the first line, generic name and stock on the second, code,
// category and badges on the third. Texts that do not fit are cut with an ellipsis; the badges keep their
// room. Colours come from the application's palette, so the card reads in the light and the dark theme.
class ItemRowDelegate : public QStyledItemDelegate
{
public:
    static constexpr int kCardHeight = 88;
    static constexpr int kGap = 8;
    static constexpr int kRowHeight = kCardHeight + kGap;

    using ContentOf = std::function<ItemRowContent(const host::Row&)>;

    ItemRowDelegate(const widgets::WindowedQueryModel& model, ContentOf content, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const widgets::WindowedQueryModel& m_model;
    ContentOf m_content;
};

} // namespace ui::inventory
