/*
 * Draws a settings tile as a clickable button: a 40-pixel badge holding an icon or an initial,
 * next to a title and a wrapping description, with the painting left to the style sheet. The child
 * labels let mouse events pass through, so every click or hover on the tile reaches the button
 * itself. Enter and Return are turned into a click, in addition to the Space key that
 * QAbstractButton already handles.
 */
#include "settings_tile.h"

#include "ui/widgets/icon.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

namespace ui::settings {

namespace {

// Transparent for mouse events, so the label never takes the clicks or hover meant for the tile.
QLabel* part(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

SettingsTile::SettingsTile(const QString& path, const QString& title, const QString& description,
                           QWidget* parent, const QString& icon)
    : QAbstractButton(parent), m_path(path)
{
    setObjectName(QStringLiteral("settingsTile"));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    setAccessibleDescription(description);
    setText(title);
    // The tile stretches across its grid column but keeps the height of its content.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // The initial is used only when there is no icon; with an icon, the label gets empty text and
    // a pixmap instead.
    auto* badge = part(icon.isEmpty() ? title.left(1).toUpper() : QString(), "settingsTileBadge", this);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(40, 40);
    if (!icon.isEmpty()) {
        // White on the brand-coloured badge.
        badge->setPixmap(widgets::icon(icon, QColor(Qt::white)).pixmap(QSize(22, 22), devicePixelRatioF()));
    }
    auto* heading = part(title, "settingsTileTitle", this);
    auto* line = part(description, "settingsTileText", this);
    line->setWordWrap(true);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(heading);
    texts->addWidget(line);
    texts->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(14);
    layout->addWidget(badge, 0, Qt::AlignTop);
    layout->addLayout(texts, 1);
}

void SettingsTile::paintEvent(QPaintEvent*)
{
    // Background, border and states come from the style sheet.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void SettingsTile::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // click() emits clicked() as a mouse click would, and the key goes no further.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace ui::settings
