/*
 * Maps each route path to a factory that builds its screen on demand. registerScreens is called
 * once with the router and the shared AppContext. Each factory keeps the context's address and,
 * when run, creates a new page from the context or its auth store, and for some routes from the
 * Location as well. The sign-in and setup pages report success back through the context: they show
 * a toast and then navigate to /. The purchase order routes reuse the purchases page by turning
 * their path into the search values that page is given.
 */
#include "screen_registry.h"

#include "app_context.h"
#include "core/i18n/catalog.h"
#include "core/identity/auth_store.h"
#include "router.h"
#include "shell_text.h"
#include "signed_in_home.h"
#include "toast_overlay.h"
#include "ui/auth/setup_page.h"
#include "ui/auth/sign_in_page.h"
#include "ui/inventory/items_page.h"
#include "ui/inventory/stock_count_page.h"
#include "ui/money/bank_accounts_page.h"
#include "ui/money/cash_in_hand_page.h"
#include "ui/money/cheques_page.h"
#include "ui/payments/payment_in_page.h"
#include "ui/purchases/purchases_page.h"
#include "ui/sales/customers_page.h"
#include "ui/sales/estimates_page.h"
#include "ui/sales/invoices_page.h"
#include "ui/settings/backup_settings_page.h"
#include "ui/settings/business_type_page.h"
#include "ui/settings/company_settings_page.h"
#include "ui/settings/help_page.h"
#include "ui/settings/preferences_page.h"
#include "ui/settings/profile_page.h"
#include "ui/settings/settings_home_page.h"
#include "ui/settings/tax_settings_page.h"
#include "ui/settings/team_settings_page.h"
#include "ui/settings/templates_page.h"

namespace ui::shell {

void registerScreens(Router& router, AppContext& context)
{
    // The factories run later, whenever the router builds a screen, so they keep a pointer to the
    // context; the context must stay alive as long as the router may call them.
    AppContext* app = &context;

    router.registerScreen(QStringLiteral("/login"), [app](const Location&) -> QWidget* {
        auto* page = new auth::SignInPage(app->auth);
        // The page is the connection's context object, so the connection is dropped when the page
        // is destroyed. The toast is shown before the navigation to the signed-in home.
        QObject::connect(page, &auth::SignInPage::signedIn, page, [app] {
            app->toasts.show(text("auth:signIn.welcome"), ToastOverlay::Kind::Success);
            app->router.navigate(QStringLiteral("/"));
        });
        return page;
    });
    // One factory is kept in a variable so that /setup and /signup build the same setup page with
    // the same success handling.
    auto setup = [app](const Location&) -> QWidget* {
        auto* page = new auth::SetupPage(app->auth);
        QObject::connect(page, &auth::SetupPage::accountCreated, page, [app] {
            app->toasts.show(text("auth:setup.created"), ToastOverlay::Kind::Success);
            app->router.navigate(QStringLiteral("/"));
        });
        return page;
    };
    router.registerScreen(QStringLiteral("/setup"), setup);
    router.registerScreen(QStringLiteral("/signup"), setup);

    router.registerScreen(QStringLiteral("/"), [app](const Location&) -> QWidget* {
        // With no signed-in user, the home screen gets an empty name rather than reading a missing
        // user.
        const auto& user = app->auth.state().user;
        return new SignedInHome(user ? user->fullName : QString());
    });
    router.registerScreen(QStringLiteral("/settings"), [app](const Location&) -> QWidget* {
        // Settings pages receive the whole context and ignore the Location.
        return new settings::SettingsHomePage(*app);
    });
    router.registerScreen(QStringLiteral("/settings/company"), [app](const Location&) -> QWidget* {
        return new settings::CompanySettingsPage(*app);
    });
    router.registerScreen(QStringLiteral("/settings/business-type"), [app](const Location&) -> QWidget* {
        return new settings::BusinessTypePage(*app);
    });
    router.registerScreen(QStringLiteral("/settings/tax"),
                          [app](const Location&) -> QWidget* { return new settings::TaxSettingsPage(*app); });
    router.registerScreen(QStringLiteral("/settings/backup"), [app](const Location&) -> QWidget* {
        return new settings::BackupSettingsPage(*app);
    });
    router.registerScreen(QStringLiteral("/settings/team"), [app](const Location&) -> QWidget* {
        return new settings::TeamSettingsPage(*app);
    });
    router.registerScreen(QStringLiteral("/settings/templates"),
                          [app](const Location&) -> QWidget* { return new settings::TemplatesPage(*app); });
    router.registerScreen(QStringLiteral("/settings/profile"),
                          [app](const Location&) -> QWidget* { return new settings::ProfilePage(*app); });
    router.registerScreen(QStringLiteral("/settings/preferences"),
                          [app](const Location&) -> QWidget* { return new settings::PreferencesPage(*app); });
    router.registerScreen(QStringLiteral("/help"),
                          [app](const Location&) -> QWidget* { return new settings::HelpPage(*app); });

    // Customers and suppliers; cash and bank.
    router.registerScreen(QStringLiteral("/customers"), [app](const Location& location) -> QWidget* {
        // Pages that are given the Location can read its search values, such as the invoiceId,
        // estimateId and new keys named below.
        return new sales::CustomersPage(*app, location);
    });
    router.registerScreen(QStringLiteral("/cash-bank/cash"),
                          [app](const Location&) -> QWidget* { return new money::CashInHandPage(*app); });
    router.registerScreen(QStringLiteral("/cash-bank/accounts"),
                          [app](const Location&) -> QWidget* { return new money::BankAccountsPage(*app); });

    // Items, stock and the stock count.
    router.registerScreen(QStringLiteral("/items"), [app](const Location& location) -> QWidget* {
        return new inventory::ItemsPage(*app, location);
    });
    router.registerScreen(QStringLiteral("/inventory/count"),
                          [app](const Location&) -> QWidget* { return new inventory::StockCountPage(*app); });

    // Sale invoices: `invoiceId` opens an invoice, `new` the sale form.
    router.registerScreen(QStringLiteral("/sale/invoices"), [app](const Location& location) -> QWidget* {
        return new sales::InvoicesPage(*app, location);
    });
    // Estimates: `estimateId` opens an estimate, `new` the estimate form.
    router.registerScreen(QStringLiteral("/sale/estimates"), [app](const Location& location) -> QWidget* {
        return new sales::EstimatesPage(*app, location);
    });

    // Purchases. New orders open the purchase form until the order builder exists.
    router.registerScreen(QStringLiteral("/purchase/invoices"), [app](const Location& location) -> QWidget* {
        return new purchases::PurchasesPage(*app, location);
    });
    router.registerScreen(QStringLiteral("/purchase/orders/new"), [app](const Location&) -> QWidget* {
        // A fresh Location is built with only new=1 in its search, and it is handed to the
        // purchases page in place of the order path.
        Location opened;
        opened.search.insert(QStringLiteral("new"), QStringLiteral("1"));
        return new purchases::PurchasesPage(*app, opened);
    });
    router.registerScreen(
        QStringLiteral("/purchase/orders/$id"), [app](const Location& location) -> QWidget* {
            Location opened;
            // The last path segment becomes invoiceId. For /purchase/orders/42, section('/', -1)
            // gives 42, so the purchases page is given invoiceId=42.
            opened.search.insert(QStringLiteral("invoiceId"), location.path.section(QLatin1Char('/'), -1));
            return new purchases::PurchasesPage(*app, opened);
        });

    // Payments in and the cheque register.
    router.registerScreen(QStringLiteral("/sale/payment-in"), [app](const Location& location) -> QWidget* {
        // Payments in also get the Location; the cheque register below takes only the context.
        return new payments::PaymentInPage(*app, location);
    });
    router.registerScreen(QStringLiteral("/cash-bank/cheques"),
                          [app](const Location&) -> QWidget* { return new money::ChequesPage(*app); });
}

} // namespace ui::shell
