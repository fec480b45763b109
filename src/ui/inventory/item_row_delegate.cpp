/*
 * Paints each row of the items list as a rounded card. sizeHint gives every row the same height,
 * and paint reads the row from the shared WindowedQueryModel by its row number. paint draws the
 * card's fill and outline first. Only once the row has been read does it turn the row into
 * ItemRowContent through the content function and draw three text lines. All colours are derived
 * from the application palette's base, text and highlight, so the card follows the theme. The
 * model is held by reference, so it must outlive the delegate.
 */
#include "item_row_delegate.h"

#include "ui/widgets/colour_blend.h"
#include "ui/widgets/windowed_query_model.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace ui::inventory {

namespace {

using widgets::blend;

// A badge's text colour for the background it sits on: strong on light cards, light on dark ones.
QColor toneColour(ItemRowContent::Tone tone, bool dark)
{
    // Danger and Warning have their own colour pair; Neutral breaks out to the default pair below.
    switch (tone) {
    case ItemRowContent::Tone::Danger:
        return dark ? QColor(0xfc, 0xa5, 0xa5) : QColor(0xb9, 0x1c, 0x1c);
    case ItemRowContent::Tone::Warning:
        return dark ? QColor(0xfb, 0xbf, 0x24) : QColor(0xb4, 0x53, 0x09);
    case ItemRowContent::Tone::Neutral:
        break;
    }
    return dark ? QColor(0xcb, 0xd5, 0xe1) : QColor(0x47, 0x55, 0x69);
}

} // namespace

// Keeps a reference to the model, not a copy, and moves the content function in.
ItemRowDelegate::ItemRowDelegate(const widgets::WindowedQueryModel& model, ContentOf content, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model), m_content(std::move(content))
{
}

// The index is ignored: every row is kRowHeight tall and as wide as the view gives, so all rows
// share one fixed height.
QSize ItemRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(index)
    return {option.rect.width(), kRowHeight};
}

void ItemRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    const host::Row row = m_model.rowAt(index.row());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The application's palette, not the view's: the list's own style sheet makes its background (and so
    // its palette's base) transparent.
    const QPalette palette = QGuiApplication::palette();
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    // Lightness runs 0 to 255, so a base below the middle counts as the dark theme. That choice
    // sets the selection and badge blend strengths and the badge text colours.
    const bool dark = base.lightness() < 128;
    // The muted text and the border are both derived from base and text with blend, using factors
    // 0.62 and 0.16.
    const QColor muted = blend(base, text, 0.62);
    const QColor border = blend(base, text, 0.16);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);

    // The card is inset 8.5 px at the sides and half the gap plus 0.5 px at top and bottom. The
    // half pixel keeps a 1 px antialiased outline on pixel centres. For a 96 px row the card is 96
    // - 2 × 4.5 = 87 px tall.
    const QRectF card = QRectF(option.rect).adjusted(8.5, kGap / 2.0 + 0.5, -8.5, -kGap / 2.0 - 0.5);
    QPainterPath outline;
    outline.addRoundedRect(card, 10, 10);
    const QColor highlight = palette.color(QPalette::Highlight);
    // Selected rows get a stronger highlight blend in the dark theme (0.28 against 0.14), and
    // hovered rows a faint text tint. The resulting fill is reused as the backdrop of the badges.
    QColor fill = base;
    if (selected)
        fill = blend(base, highlight, dark ? 0.28 : 0.14);
    else if (hovered)
        fill = blend(base, text, 0.04);
    painter->fillPath(outline, fill);
    // The outline thickens to 2 px only for a focused row that is also selected; a focused but
    // unselected row keeps the plain 1 px border.
    const bool focused = option.state.testFlag(QStyle::State_HasFocus) && selected;
    painter->setPen(QPen(selected ? highlight : border, focused ? 2.0 : 1.0));
    painter->drawPath(outline);

    if (row.size() == 0) { // not read yet: the empty placeholder
        // restore must run on this early return too, so that the save above stays balanced.
        painter->restore();
        return;
    }
    const ItemRowContent content = m_content(row);
    // The text area is the card rounded out to whole pixels, inset 14 px sideways and 10 px
    // vertically, then split into three equal lines. For example, an 87 px card aligns to 88 px,
    // leaves 68 px inside and gives 22 px lines, with 2 px left at the bottom.
    const QRect inner = card.toAlignedRect().adjusted(14, 10, -14, -10);
    const int lineHeight = inner.height() / 3;
    const QRect line1(inner.left(), inner.top(), inner.width(), lineHeight);
    const QRect line2 = line1.translated(0, lineHeight);
    const QRect line3 = line2.translated(0, lineHeight);

    QFont bold = option.font;
    bold.setBold(true);
    QFont small = option.font;
    // A font sized in pixels reports no point size and so keeps its size; otherwise the small font
    // is 90% of the normal one.
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() * 0.9);

    // The right text is drawn first at its full width. The left text then gets the rest of the
    // line, minus a 16 px gap when there is right text, and is elided. So the price and stock are
    // never cut, while the name and generic name may be.
    auto drawPair = [&](const QRect& line, const QFont& leftFont, const QColor& leftColour,
                        const QString& left, const QFont& rightFont, const QColor& rightColour,
                        const QString& right) {
        painter->setFont(rightFont);
        const int rightWidth = right.isEmpty() ? 0 : QFontMetrics(rightFont).horizontalAdvance(right);
        painter->setPen(rightColour);
        painter->drawText(line, Qt::AlignRight | Qt::AlignVCenter, right);
        painter->setFont(leftFont);
        painter->setPen(leftColour);
        const QRect leftRect = line.adjusted(0, 0, -(rightWidth + (rightWidth ? 16 : 0)), 0);
        painter->drawText(leftRect, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(leftFont).elidedText(left, Qt::ElideRight, leftRect.width()));
    };
    drawPair(line1, bold, text, content.name, bold, text, content.price);
    drawPair(line2, option.font, muted, content.generic, option.font, muted, content.stock);

    // Third line: the badges from the right, then the code and category in the room left.
    painter->setFont(small);
    const QFontMetrics smallMetrics(small);
    int right = line3.right();
    // Badges are laid out from the last to the first, right to left, so they read in the given
    // order. Each pill is its text width plus 16 px, and no taller than the line. At the first
    // pill that would cross the left edge, the loop stops, so the earliest badges are the ones
    // dropped.
    for (qsizetype i = content.badges.size() - 1; i >= 0; --i) {
        const ItemRowContent::Badge& badge = content.badges.at(i);
        const int width = smallMetrics.horizontalAdvance(badge.text) + 16;
        const int height = std::min(line3.height(), smallMetrics.height() + 6);
        const QRectF pill(right - width + 1, line3.center().y() - height / 2.0 + 1, width, height);
        if (pill.left() < line3.left())
            break;
        const QColor colour = toneColour(badge.tone, dark);
        QPainterPath shape;
        shape.addRoundedRect(pill, height / 2.0, height / 2.0);
        // The pill's background is blended from the card's current fill, so it follows the
        // selected and hover states.
        painter->fillPath(shape, blend(fill, colour, dark ? 0.22 : 0.12));
        painter->setPen(colour);
        painter->drawText(pill, Qt::AlignCenter, badge.text);
        // The next pill ends 6 px left of this one.
        right = int(pill.left()) - 6;
    }
    QStringList details;
    if (!content.sku.isEmpty())
        details << content.sku;
    if (!content.category.isEmpty())
        details << content.category;
    // The code and category get only the room left of the badges, minus 10 px, clamped at zero.
    // They are joined with a middle dot and elided.
    const QRect detailRect(line3.left(), line3.top(), std::max(0, right - line3.left() - 10), line3.height());
    painter->setPen(muted);
    painter->drawText(detailRect, Qt::AlignLeft | Qt::AlignVCenter,
                      smallMetrics.elidedText(details.join(QStringLiteral("  \u00b7  ")), Qt::ElideRight,
                                              detailRect.width()));
    // Balances the save at the start of paint, so the painter leaves in the state it came in.
    painter->restore();
}

} // namespace ui::inventory
