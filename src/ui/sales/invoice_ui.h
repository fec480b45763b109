#pragma once

#include "core/data/adapter.h"
#include "core/i18n/catalog.h"
#include "core/i18n/currency_format.h"
#include "core/result.h"
#include "core/sales/sale_context.h"
#include "ui/widgets/screen_format.h"

#include <QString>
#include <QStringList>

namespace ui::shell {
struct AppContext;
}

namespace ui::sales {

// The texts of the sale invoice screens: "sales:invoiceScreens." + key.
inline QString itext(const QString& key, const core::i18n::Values& values = {})
{
    return core::i18n::text(QStringLiteral("sales:invoiceScreens.") + key, values);
}

// As itext, with the plural form chosen by `count`.
QString iplural(const QString& key, double count, const core::i18n::Values& values = {});

// Money as the invoice screens write it: in the screen format.
inline QString imoney(double amount)
{
    return widgets::screenMoney(amount);
}

// Who sells: the signed-in member's business, user and branch, the profile answers the sale rules need and
// whether the member holds credit.override; the author error when nobody is signed in.
core::Result<core::sales::SaleContext> saleContext(shell::AppContext& context);

// The words of an invoice status ("Unpaid", "Overdue", ...).
QString invoiceStatusText(const QString& status);

// What the status menu of the detail offers for a stored status, in order; empty for `returned` (the menu
// is then disabled).
QStringList statusChoices(const QString& storedStatus);

// The running amount of a form line, in two-decimal steps: gross = round2(quantity x price); net =
// round2(gross - round2(gross x discount% / 100)); amount = round2(net + round2(net x tax% / 100)).
double lineRunningAmount(double quantity, double price, double discountPercent, double taxPercent);

// The line discount typed as an amount, as the percentage stored: amount / (price x quantity) x 100, 0 when
// the gross is 0.
double discountPercentFromAmount(double amount, double quantity, double price);

// An executor over the adapter's read connections, for the read-only building blocks that take an
// Executor (the credit-limit check) outside a write job. execute() refuses: it never writes.
class ReadExecutor : public core::data::Executor
{
public:
    explicit ReadExecutor(core::data::Adapter& adapter) : m_adapter(adapter) {}
    core::Result<host::Rows> execute(const QString& sql, const QJsonArray& params = {}) override;
    core::Result<host::Rows> getAll(const QString& sql, const QJsonArray& params = {}) override;

private:
    core::data::Adapter& m_adapter;
};

} // namespace ui::sales
