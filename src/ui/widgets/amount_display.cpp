/*
 * Formats a money amount with amountText and shows it in an elided label, along with any tooltip
 * that amountText returns. refresh runs after every change of amount or settings. It marks the
 * widget compact whenever a tooltip came back, and sets the "sign" and "compact" properties,
 * repolishing so that style-sheet rules on them apply.
 */
#include "amount_display.h"

#include "core/i18n/currency_format.h"
#include "screen_format.h"

#include <QStyle>
#include <cmath>

namespace ui::widgets {

namespace {

// Money compares with a tolerance of half a cent.
constexpr double kMoneyTolerance = 0.005;

} // namespace

AmountDisplay::AmountDisplay(QWidget* parent) : AmountDisplay(screenFormat(), parent)
{
    m_followsScreen = true;
    // Settings given through the two-argument setAmount clear m_followsScreen, so later
    // screen-format changes leave this widget alone.
    onScreenFormatChange(this, [this] {
        if (m_followsScreen)
            setFormatSettings(screenFormat());
    });
}

AmountDisplay::AmountDisplay(const core::i18n::FormatSettings& settings, QWidget* parent)
    : ElidedLabel(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("amountDisplay"));
    refresh();
}

void AmountDisplay::setAmount(double amount)
{
    m_amount = amount;
    refresh();
}

void AmountDisplay::setAmount(double amount, const core::i18n::FormatSettings& settings)
{
    m_followsScreen = false;
    m_settings = settings;
    setAmount(amount);
}

void AmountDisplay::setFormatSettings(const core::i18n::FormatSettings& settings)
{
    m_settings = settings;
    refresh();
}

QString AmountDisplay::signOf(double amount)
{
    // Non-finite amounts count as zero, as does any amount under 0.005 in size: -0.004 gives
    // "zero" and -0.006 gives "negative".
    if (!std::isfinite(amount) || std::abs(amount) < kMoneyTolerance)
        return QStringLiteral("zero");
    return amount < 0 ? QStringLiteral("negative") : QStringLiteral("positive");
}

void AmountDisplay::refresh()
{
    const core::i18n::AmountText shown = core::i18n::amountText(m_amount, m_settings);
    setText(shown.text);
    setToolTip(shown.toolTip);
    m_compact = !shown.toolTip.isEmpty();

    const QString sign = signOf(m_amount);
    // Setting a property does not restyle the widget by itself, so the style is reapplied through
    // unpolish and polish, and only when a value actually changed.
    if (property("sign").toString() != sign || property("compact").toBool() != m_compact) {
        setProperty("sign", sign);
        setProperty("compact", m_compact);
        style()->unpolish(this);
        style()->polish(this);
    }
}

} // namespace ui::widgets
