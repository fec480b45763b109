#pragma once

namespace host {
class DeviceStore;
}
namespace core::data {
class Adapter;
}
namespace core::identity {
class AuthStore;
class OrganisationContext;
} // namespace core::identity
namespace ui::settings {
class BusinessProfileProvider;
}

namespace ui::shell {

class DisplaySettings;
class Router;
class ToastOverlay;
class UiState;

// What every screen may reach: the database adapter, the sign-in state, the active member, navigation,
// notices and the device's interface choices. Owned by the interface root; valid while a screen lives.
struct AppContext
{
    core::data::Adapter& adapter;
    core::identity::AuthStore& auth;
    core::identity::OrganisationContext& organisation;
    Router& router;
    ToastOverlay& toasts;
    host::DeviceStore& device;
    UiState& uiState;
    // The business profile of the active business (which fields are shown or required); set once the
    // session exists, null before.
    settings::BusinessProfileProvider* profile = nullptr;
    // The signed-in user's preferences as applied to the screen format and the look; set with the
    // session, null before.
    DisplaySettings* display = nullptr;
};

} // namespace ui::shell
