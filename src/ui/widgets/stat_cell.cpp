/*
 * Builds a dashboard figure as a frame holding three elided labels in a vertical layout, with any
 * added widgets below them. The setters write the texts and keep string properties on the frame
 * and labels that style sheet rules select on. Each property change goes through
 * setStyleProperty() so the matching rules apply. setAmount() takes its text, tooltip and compact
 * form from the currency formatting helpers, while setValue() resets all three.
 */
#include "stat_cell.h"

#include "amount_display.h"
#include "core/i18n/currency_format.h"
#include "elided_label.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace ui::widgets {

namespace {

void setStyleProperty(QWidget* widget, const char* name, const QVariant& value)
{
    // An unchanged value returns early, skipping a needless restyle.
    if (widget->property(name) == value)
        return;
    widget->setProperty(name, value);
    // Style sheets are not re-evaluated when a property changes, so the widget is unpolished and
    // polished again for a rule on, say, tone "negative" to take effect.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

StatCell::StatCell(const QString& label, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("statCell"));
    setAttribute(Qt::WA_StyledBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    m_label = new ElidedLabel(label, this);
    m_label->setObjectName(QStringLiteral("statLabel"));
    m_value = new ElidedLabel(this);
    m_value->setObjectName(QStringLiteral("statValue"));
    m_hint = new ElidedLabel(this);
    m_hint->setObjectName(QStringLiteral("statHint"));
    m_hint->hide();

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(16, 14, 16, 14);
    m_layout->setSpacing(4);
    m_layout->addWidget(m_label);
    m_layout->addWidget(m_value);
    m_layout->addWidget(m_hint);

    // Starting values are set directly so property selectors match from the first polish.
    setProperty("tone", toneName(Tone::Neutral));
    setProperty("clickable", false);
    m_value->setProperty("sign", QString());
    m_hint->setProperty("tone", toneName(Tone::Neutral));
    m_hint->setProperty("trend", QStringLiteral("none"));
}

void StatCell::setLabel(const QString& label)
{
    m_label->setText(label);
}

QString StatCell::label() const
{
    return m_label->text();
}

void StatCell::setValue(const QString& value)
{
    m_value->setText(value);
    // Clears the compact form, tooltip and sign left over from an earlier setAmount().
    m_value->setShortText(QString());
    m_value->setToolTip(QString());
    setStyleProperty(m_value, "sign", QString());
}

void StatCell::setAmount(double amount, const core::i18n::FormatSettings& settings)
{
    const core::i18n::AmountText shown = core::i18n::amountText(amount, settings);
    m_value->setText(shown.text);
    // Too narrow for the whole amount: the compact form, the whole amount on hover, rather than "$3,33…".
    m_value->setShortText(shown.toolTip.isEmpty() ? core::i18n::formatCompactCurrency(amount, settings)
                                                  : QString());
    m_value->setToolTip(shown.toolTip);
    setStyleProperty(m_value, "sign", AmountDisplay::signOf(amount));
}

QString StatCell::value() const
{
    return m_value->text();
}

QString StatCell::valueToolTip() const
{
    return m_value->toolTip();
}

void StatCell::setHint(const QString& hint, Trend trend, Tone tone)
{
    QString shown = hint;
    if (!hint.isEmpty() && trend == Trend::Up)
        shown = QStringLiteral("▲ ") + hint;
    else if (!hint.isEmpty() && trend == Trend::Down)
        shown = QStringLiteral("▼ ") + hint;
    m_hint->setText(shown);
    m_hint->setVisible(!hint.isEmpty());
    // Tone and trend are stored even when an empty hint hides the line.
    setStyleProperty(m_hint, "tone", toneName(tone));
    setStyleProperty(m_hint, "trend",
                     trend == Trend::Up     ? QStringLiteral("up")
                     : trend == Trend::Down ? QStringLiteral("down")
                                            : QStringLiteral("none"));
}

QString StatCell::hint() const
{
    return m_hint->text();
}

void StatCell::setTone(Tone tone)
{
    setStyleProperty(this, "tone", toneName(tone));
    // Children's rules depend on the cell's property: polish them again too.
    for (QWidget* child :
         {static_cast<QWidget*>(m_label), static_cast<QWidget*>(m_value), static_cast<QWidget*>(m_hint)}) {
        child->style()->unpolish(child);
        child->style()->polish(child);
    }
}

void StatCell::addWidget(QWidget* widget)
{
    widget->setParent(this);
    m_layout->addWidget(widget);
}

void StatCell::setClickable(bool clickable)
{
    m_clickable = clickable;
    // Focus lets Enter and Space reach keyPressEvent; a non-clickable cell takes none.
    setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setStyleProperty(this, "clickable", clickable);
}

void StatCell::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the cell, after the press was dragged away, does not count as a click.
    if (m_clickable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void StatCell::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (m_clickable && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        Q_EMIT clicked();
        return;
    }
    QFrame::keyPressEvent(event);
}

QString StatCell::toneName(Tone tone)
{
    // Neutral and any value outside the enum both give "neutral".
    switch (tone) {
    case Tone::Positive:
        return QStringLiteral("positive");
    case Tone::Negative:
        return QStringLiteral("negative");
    case Tone::Warning:
        return QStringLiteral("warning");
    case Tone::Neutral:
        break;
    }
    return QStringLiteral("neutral");
}

} // namespace ui::widgets
