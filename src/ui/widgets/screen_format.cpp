/*
 * Holds the screen format in one function-local static. screenFormat, screenMoney and screenDate
 * read it, and only the notifier's setFormat writes it.
 */
#include "screen_format.h"

#include "core/i18n/currency_format.h"
#include "core/i18n/date_format.h"
#include "core/i18n/number_parser.h"
#include "number_input.h"

namespace ui::widgets {

namespace {

core::i18n::FormatSettings& current()
{
    static core::i18n::FormatSettings settings;
    return settings;
}

} // namespace

const core::i18n::FormatSettings& screenFormat()
{
    return current();
}

QString screenMoney(double amount)
{
    return core::i18n::formatCurrency(amount, current());
}

QString screenDate(const QString& value)
{
    return core::i18n::formatDate(value, current().dateFormat);
}

ScreenFormatNotifier& ScreenFormatNotifier::instance()
{
    static ScreenFormatNotifier notifier;
    return notifier;
}

void ScreenFormatNotifier::setFormat(const core::i18n::FormatSettings& settings)
{
    // The input marks are set before the equality test, so they are refreshed even when the
    // settings did not change.
    setInputMarks(core::i18n::numberMarksOf(settings));
    if (current() == settings)
        return;
    current() = settings;
    Q_EMIT changed();
}

void ScreenFormatNotifier::languageSwitched()
{
    Q_EMIT languageChanged();
    Q_EMIT changed();
}

} // namespace ui::widgets
