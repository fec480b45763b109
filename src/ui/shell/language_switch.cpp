/*
 * Applies and stores the device's interface language and right-to-left choice; each function that
 * changes either one ends in applyLayoutDirection, so mirroring follows the language the catalog
 * actually uses.
 */
#include "language_switch.h"

#include "core/i18n/catalog.h"
#include "core/i18n/languages.h"
#include "host/device_store.h"
#include "ui/widgets/screen_format.h"

#include <QGuiApplication>

namespace ui::shell {

namespace {

const QString kLanguageKey = QStringLiteral("korvane.language");
const QString kRightToLeftKey = QStringLiteral("korvane.rtlLayout");

} // namespace

QString applyStoredLanguage(const host::DeviceStore& device)
{
    const QString stored = device.text(kLanguageKey);
    // A stored code the language list does not know never reaches setLanguage; the catalog keeps
    // its current language.
    const QString code = core::i18n::findLanguage(stored) ? core::i18n::setLanguage(stored)
                                                          : core::i18n::applicationCatalog().language();
    applyLayoutDirection(device);
    return code;
}

QString switchLanguage(host::DeviceStore& device, const QString& code)
{
    const QString previous = core::i18n::applicationCatalog().language();
    const QString used = core::i18n::setLanguage(code);
    // The code setLanguage returned is stored, not the one asked for, so an unknown request is
    // saved as the language in use.
    device.set(kLanguageKey, used);
    applyLayoutDirection(device);
    // Screens are told to reformat only on a real change; choosing the current language again
    // still stores it and reapplies the direction.
    if (used != previous)
        ui::widgets::ScreenFormatNotifier::instance().languageSwitched();
    return used;
}

bool rightToLeftLayoutChosen(const host::DeviceStore& device)
{
    return device.value(kRightToLeftKey).toBool(false);
}

void setRightToLeftLayout(host::DeviceStore& device, bool on)
{
    device.set(kRightToLeftKey, on);
    applyLayoutDirection(device);
}

void applyLayoutDirection(const host::DeviceStore& device)
{
    // The device choice alone does not mirror a left-to-right language.
    const bool mirrored = rightToLeftLayoutChosen(device) &&
                          core::i18n::isRightToLeft(core::i18n::applicationCatalog().language());
    QGuiApplication::setLayoutDirection(mirrored ? Qt::RightToLeft : Qt::LeftToRight);
}

} // namespace ui::shell
