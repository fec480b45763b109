/*
 * Draws a checkable card for one document design, with a miniature page in the design's accent
 * colour, a bold name and up to three lines of description. heightForWidth and paintEvent build on
 * the same padding, thumbnail height, gaps and fonts, so the height reported to layouts fits what
 * is painted. paintEvent draws the frame, calls paintThumbnail for the miniature, adds a badge
 * when checked, and then draws the text.
 */
#include "design_card.h"

#include "ui/shell/brand.h"

#include <QKeyEvent>
#include <QPainter>

namespace ui::settings {

namespace {

// Shared by heightForWidth and paintEvent. Changing either one moves the painted text and the
// computed height together.
constexpr int kPadding = 12;
constexpr int kThumbHeight = 84;

QFont boldFont(QFont font)
{
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont smallFont(QFont font)
{
    // Description and badge text use 88% of the widget font's point size.
    font.setPointSizeF(font.pointSizeF() * 0.88);
    return font;
}

} // namespace

DesignCard::DesignCard(const QString& id, const QString& name, const QString& description,
                       const QColor& accent, const QString& selectedText, QWidget* parent)
    : QAbstractButton(parent), m_id(id), m_name(name), m_description(description), m_accent(accent),
      m_selectedText(selectedText)
{
    setObjectName(QStringLiteral("designCard"));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(name);
    setAccessibleDescription(description);
    setToolTip(description);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize DesignCard::sizeHint() const
{
    return {190, heightForWidth(190)};
}

QSize DesignCard::minimumSizeHint() const
{
    return {150, heightForWidth(150)};
}

// The height is padding, thumbnail, a 10-pixel gap, the title, a 2-pixel gap, the description
// capped at three lines, and padding again. For example, with a title height of 17, a line spacing
// of 14 and a five-line description, the result is 12+84+10+17+2+42+12 = 179.
int DesignCard::heightForWidth(int width) const
{
    const QFontMetrics title(boldFont(font()));
    const QFontMetrics small(smallFont(font()));
    const QRect text =
        small.boundingRect(QRect(0, 0, width - 2 * kPadding, 1000), Qt::TextWordWrap, m_description);
    return kPadding + kThumbHeight + 10 + title.height() + 2 +
           std::min(text.height(), 3 * small.lineSpacing()) + kPadding;
}

void DesignCard::keyPressEvent(QKeyEvent* event)
{
    // Enter and Return click the card. Other keys, including Space, go to the button's own
    // handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void DesignCard::paintThumbnail(QPainter& painter, const QRectF& area) const
{
    painter.setPen(QColor(0xe2, 0xe8, 0xf0));
    painter.setBrush(QColor(0xf8, 0xfa, 0xfc));
    painter.drawRoundedRect(area, 6, 6);

    // A little page: a header band in the design's colour, a title bar, then rows of a table.
    const double pageWidth = area.height() * 0.72;
    const QRectF page(area.center().x() - pageWidth / 2, area.top() + 8, pageWidth, area.height() - 8);
    painter.setPen(QColor(0xcb, 0xd5, 0xe1));
    painter.setBrush(Qt::white);
    painter.drawRect(page);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_accent);
    painter.drawRect(QRectF(page.left(), page.top(), page.width(), page.height() * 0.16));
    QColor line(m_accent);
    line.setAlphaF(0.35);
    painter.setBrush(line);
    painter.drawRect(QRectF(page.left() + 5, page.top() + page.height() * 0.24, page.width() * 0.45, 3));
    painter.setBrush(QColor(0xe2, 0xe8, 0xf0));
    // The four table rows sit at 42%, 55%, 68% and 81% of the page height.
    for (int row = 0; row < 4; ++row) {
        const double y = page.top() + page.height() * (0.42 + row * 0.13);
        painter.drawRect(QRectF(page.left() + 5, y, page.width() - 10, 3));
    }
}

void DesignCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const QColor brand = ui::brand::primary();
    // The frame is inset by one pixel so a 2-pixel outline is not clipped at the widget's edge.
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);

    QColor border = colours.color(QPalette::Text);
    border.setAlphaF(0.16);
    // Checked takes precedence over hover and focus. The outline is 2 pixels when checked or
    // focused, and 1 otherwise.
    if (isChecked())
        border = brand;
    else if (underMouse() || hasFocus())
        border = brand.lighter(150);
    painter.setPen(QPen(border, isChecked() || hasFocus() ? 2 : 1));
    painter.setBrush(colours.color(QPalette::Base));
    painter.drawRoundedRect(frame, 10, 10);

    const QRectF thumb(kPadding, kPadding, width() - 2 * kPadding, kThumbHeight);
    paintThumbnail(painter, thumb);

    if (isChecked()) {
        const QFont small = boldFont(smallFont(font()));
        const QFontMetrics metrics(small);
        const double badgeWidth = metrics.horizontalAdvance(m_selectedText) + 14;
        // The badge sits in the thumbnail's top-right corner, 6 pixels in, and is as wide as its
        // text plus 14 pixels.
        const QRectF badge(thumb.right() - badgeWidth - 6, thumb.top() + 6, badgeWidth, metrics.height() + 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(brand);
        painter.drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
        painter.setPen(Qt::white);
        painter.setFont(small);
        painter.drawText(badge, Qt::AlignCenter, m_selectedText);
    }

    double y = thumb.bottom() + 10;
    const QFont title = boldFont(font());
    painter.setFont(title);
    painter.setPen(colours.color(QPalette::Text));
    const QFontMetrics titleMetrics(title);
    // The title is elided on the right to the inner width, so a long name keeps the single line
    // heightForWidth allowed for.
    painter.drawText(QRectF(kPadding, y, width() - 2 * kPadding, titleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(m_name, Qt::ElideRight, width() - 2 * kPadding));
    y += titleMetrics.height() + 2;

    const QFont small = smallFont(font());
    painter.setFont(small);
    QColor muted = colours.color(QPalette::Text);
    muted.setAlphaF(0.6);
    painter.setPen(muted);
    const QFontMetrics smallMetrics(small);
    // The description box is three lines high, matching the cap in heightForWidth.
    painter.drawText(QRectF(kPadding, y, width() - 2 * kPadding, 3 * smallMetrics.lineSpacing()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_description);
}

} // namespace ui::settings
