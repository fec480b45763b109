/*
 * Fills a combo box with the languages from core::i18n, each item holding its code as data. It
 * keeps the current language selected and switches language when the user picks one.
 */
#include "language_picker.h"

#include "core/i18n/catalog.h"
#include "core/i18n/languages.h"
#include "ui/shell/app_context.h"
#include "ui/shell/language_switch.h"

#include <QPointer>

namespace ui::settings {

LanguagePicker::LanguagePicker(shell::AppContext& context, QWidget* parent)
    : QComboBox(parent), m_context(context)
{
    setObjectName(QStringLiteral("languagePicker"));
    for (const core::i18n::Language& language : core::i18n::languages())
        addItem(language.nativeName, language.code);
    setMaxVisibleItems(13);
    showCurrent();
    // activated fires only on a user's choice, so the setCurrentIndex in showCurrent does not
    // trigger another switch.
    connect(this, &QComboBox::activated, this, [this](int index) { choose(itemData(index).toString()); });
}

void LanguagePicker::choose(const QString& code)
{
    // Switching may rebuild the screen this picker sits on.
    const QPointer<LanguagePicker> self(this);
    if (code != core::i18n::language())
        shell::switchLanguage(m_context.device, code);
    if (self)
        showCurrent();
}

void LanguagePicker::showCurrent()
{
    const int index = findData(core::i18n::language());
    // A current code missing from the list falls back to the first item.
    setCurrentIndex(index >= 0 ? index : 0);
}

} // namespace ui::settings
