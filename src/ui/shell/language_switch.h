#pragma once

#include <QString>

namespace host {
class DeviceStore;
}

namespace ui::shell {

// The interface language of this device, stored under korvane.language, and the layout direction.
//
// The interface reads left to right in every language, as shop software usually does; a device may
// choose "Right-to-left layout" to mirror the whole interface while an Arabic, Persian or Urdu
// interface language is in use.

// Switches to the language stored on this device, before the first window is drawn. An unknown,
// missing or unreadable choice leaves English. Returns the code in use.
QString applyStoredLanguage(const host::DeviceStore& device);

// Switches the interface language at once on every open screen (an unknown code becomes "en"), stores
// the choice on this device and returns the code in use.
QString switchLanguage(host::DeviceStore& device, const QString& code);

// The device's "Right-to-left layout" choice (off unless chosen).
bool rightToLeftLayoutChosen(const host::DeviceStore& device);

// Stores the choice and applies the layout direction at once.
void setRightToLeftLayout(host::DeviceStore& device, bool on);

// Right to left only when the device chose it and the interface language is written right to left.
void applyLayoutDirection(const host::DeviceStore& device);

} // namespace ui::shell
