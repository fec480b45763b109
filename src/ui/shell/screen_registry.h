#pragma once

namespace ui::shell {

class Router;
struct AppContext;

// Registers the screen of every route that has one. Each new screen adds its line here.
void registerScreens(Router& router, AppContext& context);

} // namespace ui::shell
