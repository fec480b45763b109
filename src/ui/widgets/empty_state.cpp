#include "empty_state.h"

#include "icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace ui::widgets {

namespace {

constexpr int kPictureSize = 40;
constexpr int kBadgeSize = 72;
constexpr int kColumnWidth = 400;
constexpr int kSideMargin = 24;
constexpr int kEndMargin = 32;

// Drops the cached sizes of `layout` and of the layouts inside it (invalidate() reaches only the one).
void forgetSizes(QLayout* layout)
{
    layout->invalidate();
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* inner = layout->itemAt(i)->layout())
            forgetSizes(inner);
}

} // namespace

EmptyState::EmptyState(const QString& title, const QString& text, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("emptyState"));
    setAttribute(Qt::WA_StyledBackground);

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("emptyStateIcon"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setFixedSize(kBadgeSize, kBadgeSize);
    m_picture->installEventFilter(this);

    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("emptyStateTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);

    m_text = new QLabel(text, this);
    m_text->setObjectName(QStringLiteral("emptyStateText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setVisible(!text.isEmpty());

    m_action = new QPushButton(this);
    m_action->setObjectName(QStringLiteral("emptyStateAction"));
    m_action->setProperty("primary", true);
    m_action->setAutoDefault(false);
    m_action->hide();
    connect(m_action, &QPushButton::clicked, this, &EmptyState::actionTriggered);

    // A column of readable width, centred both ways.
    auto* column = new QVBoxLayout;
    m_column = column;
    column->setSpacing(8);
    column->addWidget(m_picture, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(m_title);
    column->addWidget(m_text);
    column->addSpacing(8);
    column->addWidget(m_action, 0, Qt::AlignHCenter);
    column->setContentsMargins(0, 0, 0, 0);
    auto* centre = new QWidget(this);
    centre->setLayout(column);
    centre->setMaximumWidth(kColumnWidth);

    // Side stretches rather than an alignment, so the wrapped texts get the height they need.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(centre, 10);
    row->addStretch(1);
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(kSideMargin, kEndMargin, kSideMargin, kEndMargin);
    m_outer->addStretch(1);
    m_outer->addLayout(row);
    m_outer->addStretch(1);

    updatePicture();
}

void EmptyState::setTitle(const QString& title)
{
    m_title->setText(title);
}

QString EmptyState::title() const
{
    return m_title->text();
}

void EmptyState::setText(const QString& text)
{
    m_text->setText(text);
    fitToHeight();
}

QString EmptyState::text() const
{
    return m_text->text();
}

void EmptyState::setIcon(const QIcon& icon)
{
    m_icon = icon;
    m_glyph.clear();
    updatePicture();
}

void EmptyState::setGlyph(const QString& glyph)
{
    m_glyph = glyph;
    m_icon = QIcon();
    updatePicture();
}

void EmptyState::setAction(const QString& text)
{
    m_action->setText(text);
    m_action->setVisible(!text.isEmpty());
    fitToHeight();
}

QString EmptyState::actionText() const
{
    return m_action->isHidden() ? QString() : m_action->text();
}

bool EmptyState::eventFilter(QObject* watched, QEvent* event)
{
    // The picture is drawn in the badge's own colours, which the style sheet sets on it.
    if (watched == m_picture &&
        (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange))
        updatePicture();
    return QWidget::eventFilter(watched, event);
}

void EmptyState::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitToHeight();
}

int EmptyState::neededHeight() const
{
    // The column's parts were just shown or hidden: measure it afresh, not from its cached hints.
    forgetSizes(m_column);
    m_column->parentWidget()->updateGeometry();
    forgetSizes(layout());
    return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width())
                                         : layout()->totalMinimumSize().height();
}

void EmptyState::fitToHeight()
{
    const bool withText = !m_text->text().isEmpty();
    // Everything first, then the parts that can go, in order, while the column does not fit: the picture,
    // the line of text, the room above and below, the title. The button stays, at its full size.
    m_outer->setContentsMargins(kSideMargin, kEndMargin, kSideMargin, kEndMargin);
    m_picture->setVisible(true);
    m_text->setVisible(withText);
    m_title->setVisible(true);
    if (neededHeight() <= height())
        return;
    m_picture->setVisible(false);
    if (neededHeight() <= height())
        return;
    m_text->setVisible(false);
    if (neededHeight() <= height())
        return;
    m_outer->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    const int spare = height() - neededHeight();
    if (spare >= 0) {
        const int end = std::min(kEndMargin, spare / 2);
        m_outer->setContentsMargins(kSideMargin, end, kSideMargin, end);
        return;
    }
    m_title->setVisible(false);
}

void EmptyState::updatePicture()
{
    if (!m_glyph.isEmpty()) {
        QFont font = m_picture->font();
        font.setPixelSize(kPictureSize * 3 / 4);
        m_picture->setFont(font);
        m_picture->setText(m_glyph);
        return;
    }
    QColor ink = m_picture->palette().color(m_picture->foregroundRole());
    ink.setAlphaF(0.55f);
    const QIcon icon = m_icon.isNull() ? widgets::icon(QStringLiteral("inbox"), ink) : m_icon;
    m_picture->setPixmap(icon.pixmap(QSize(kPictureSize, kPictureSize), devicePixelRatio()));
}

} // namespace ui::widgets
