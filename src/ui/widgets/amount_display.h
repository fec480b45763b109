#pragma once

#include "core/i18n/format_settings.h"
#include "elided_label.h"

namespace ui::widgets {

// A money amount in a narrow place (cards, report totals, list rows). It shows formatCurrency's text of
// the amount; when that text is longer than 12 characters it shows the compact form ("$12.3M") and keeps
// the full text as its tooltip. The text never wraps and is cut with an ellipsis when the room is still
// too small.
//
// Style sheet: object name "amountDisplay"; the dynamic property "sign" is "negative", "zero" or
// "positive" (an amount within half a cent of zero is "zero"), and "compact" is true while the compact
// form is shown.
class AmountDisplay : public ElidedLabel
{
    Q_OBJECT

public:
    // Shows amounts in the screen format and follows its changes.
    explicit AmountDisplay(QWidget* parent = nullptr);
    // Shows amounts in `settings`.
    explicit AmountDisplay(const core::i18n::FormatSettings& settings, QWidget* parent = nullptr);

    // Shows `amount` with the current format settings.
    void setAmount(double amount);
    // Takes `settings` for this and later amounts (no longer following the screen format), and shows
    // `amount`.
    void setAmount(double amount, const core::i18n::FormatSettings& settings);
    // Takes `settings` and shows the current amount again with them.
    void setFormatSettings(const core::i18n::FormatSettings& settings);

    double amount() const { return m_amount; }
    const core::i18n::FormatSettings& formatSettings() const { return m_settings; }
    bool isCompact() const { return m_compact; }

    // "negative", "zero" or "positive": the value of the "sign" property for `amount`.
    static QString signOf(double amount);

private:
    void refresh();

    core::i18n::FormatSettings m_settings;
    double m_amount = 0.0;
    bool m_compact = false;
    bool m_followsScreen = false;
};

} // namespace ui::widgets
