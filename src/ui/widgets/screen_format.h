#pragma once

#include "core/i18n/format_settings.h"

#include <QObject>

namespace ui::widgets {

// How money, numbers and dates look on screen right now: the active business's currency and locale
// with the signed-in user's separators, decimal places and date format. The shell keeps it current
// (on sign-in, on a business switch and after either settings record is saved); before that it holds
// the defaults. Every screen, list, card and dialog formats through it rather than through a
// default-constructed FormatSettings. UI thread only.
const core::i18n::FormatSettings& screenFormat();

// Formats `amount` with screenFormat(): core::i18n::formatCurrency for the screen.
QString screenMoney(double amount);

// Writes a stored date (a business date "YYYY-MM-DD" or a timestamp) in the user's date format;
// text that is not a date comes back unchanged.
QString screenDate(const QString& value);

// Tells every open screen that the texts or the formats changed: the language was switched, or the
// currency, locale or number and date preferences. Screens that stay open across such a change
// (dialogs, pages kept alive) refresh what they show on changed().
class ScreenFormatNotifier : public QObject
{
    Q_OBJECT

public:
    static ScreenFormatNotifier& instance();

    // Makes `settings` the screen format (and the number input marks) and emits changed() when it
    // differs from the current one.
    void setFormat(const core::i18n::FormatSettings& settings);

    // Emits changed() after the interface language was switched.
    void languageSwitched();

Q_SIGNALS:
    // The format or the language changed: redraw what is shown.
    void changed();
    // The language changed (changed() goes out too): texts already shown need building again.
    void languageChanged();

private:
    ScreenFormatNotifier() = default;
};

// Calls `refresh` on `owner` whenever the screen format or the language changes, for as long as
// `owner` lives.
template <typename Refresh> void onScreenFormatChange(QObject* owner, Refresh refresh)
{
    QObject::connect(&ScreenFormatNotifier::instance(), &ScreenFormatNotifier::changed, owner, refresh);
}

} // namespace ui::widgets
