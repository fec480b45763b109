/*
 * Lets the user add to or remove from one item's stock by a whole quantity and saves that change
 * through adjustStock. The item's stock and unit are a snapshot taken when the dialog is built and
 * are never re-read. update() runs on every keystroke and every mode change. It keeps the quantity
 * label, the error label and the new-level preview in step. save() runs update() again and then
 * treats any text left in the error label as the verdict, so the two must agree on the same rules.
 */
#include "stock_adjustment_dialog.h"

#include "core/data/adapter.h"
#include "core/identity/organisation_context.h"
#include "core/inventory/item_operations.h"
#include "core/inventory/stock_numbers.h"
#include "inventory_text.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/unsaved_changes.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace ui::inventory {

// The stock and unit are kept for checking and previewing; the item id is used only when saving.
StockAdjustmentDialog::StockAdjustmentDialog(shell::AppContext& context, const QString& itemId,
                                             const QString& name, double stock, const QString& unit,
                                             QWidget* parent)
    : QDialog(parent), m_context(context), m_itemId(itemId), m_stock(stock), m_unit(unit)
{
    setObjectName(QStringLiteral("stockAdjustmentDialog"));
    setModal(true);
    setWindowTitle(invText("adjust.title"));
    auto* title = new QLabel(invText("adjust.title"), this);
    title->setObjectName(QStringLiteral("cardTitle"));
    auto* subtitle = new QLabel(invText("adjust.description", {{QStringLiteral("name"), name}}), this);
    subtitle->setObjectName(QStringLiteral("pageSubtitle"));
    subtitle->setWordWrap(true);
    auto* current = new QLabel(invText("adjust.current") + QStringLiteral(": ") +
                                   core::inventory::quantityText(stock) + QLatin1Char(' ') + unit,
                               this);
    current->setObjectName(QStringLiteral("currentStock"));

    m_addMode = new QRadioButton(invText("adjust.add"), this);
    m_addMode->setObjectName(QStringLiteral("addMode"));
    // Add starts checked so the label and preview have a mode from the first paint. The button
    // group keeps the two modes exclusive.
    m_addMode->setChecked(true);
    m_removeMode = new QRadioButton(invText("adjust.remove"), this);
    m_removeMode->setObjectName(QStringLiteral("removeMode"));
    auto* modes = new QButtonGroup(this);
    modes->addButton(m_addMode);
    modes->addButton(m_removeMode);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(m_addMode);
    modeRow->addWidget(m_removeMode);
    modeRow->addStretch(1);

    m_quantityLabel = new QLabel(this);
    m_quantity = new QLineEdit(this);
    m_quantity->setObjectName(QStringLiteral("quantityField"));
    m_quantityLabel->setBuddy(m_quantity);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("fieldError"));
    m_error->setWordWrap(true);
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("statHint"));

    auto* cancel = new QPushButton(invText("adjust.cancel"), this);
    // Only Save is the default button, so Enter in the quantity field saves instead of cancelling.
    cancel->setAutoDefault(false);
    m_save = new QPushButton(invText("adjust.save"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setProperty("primary", true);
    m_save->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &StockAdjustmentDialog::save);
    // Only the add button's toggle is connected; in the exclusive group, choosing Remove also
    // unchecks Add, so this one signal covers both modes.
    connect(m_addMode, &QRadioButton::toggled, this, &StockAdjustmentDialog::update);
    connect(m_quantity, &QLineEdit::textChanged, this, &StockAdjustmentDialog::update);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addWidget(current);
    layout->addLayout(modeRow);
    layout->addWidget(m_quantityLabel);
    layout->addWidget(m_quantity);
    layout->addWidget(m_error);
    layout->addWidget(m_preview);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(420, 320);
    // One run before any typing sets the quantity label and hides the empty error and preview.
    update();
    m_quantity->setFocus();
    // Hooks the dialog and its save button into the unsaved-changes helper that reject() consults
    // below.
    widgets::askBeforeDiscarding(this, m_save);
}

void StockAdjustmentDialog::reject()
{
    // Cancel is connected to QDialog::reject, which is virtual, so both Esc and Cancel reach this
    // check. The dialog closes only when mayReject agrees.
    if (widgets::mayReject(this))
        QDialog::reject();
}

int StockAdjustmentDialog::quantity() const
{
    // Read as a whole number the way parseInt reads: leading digits count, the rest is dropped.
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?\\d+)"));
    // For example, " 12kg" reads 12, "2.5" reads 2, "-3" reads -3 and "abc" has no match and reads
    // 0.
    const QRegularExpressionMatch match = leading.match(m_quantity->text());
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const int value = match.captured(1).toInt(&ok);
    // A digit run too long for an int fails toInt and reads as 0, which is then refused as not
    // positive.
    return ok ? value : 0;
}

void StockAdjustmentDialog::update()
{
    const bool adding = m_addMode->isChecked();
    m_quantityLabel->setText(adding ? invText("adjust.quantityAdd") : invText("adjust.quantityRemove"));
    const int amount = quantity();
    QString error;
    // An empty field shows no error, but its amount of 0 still keeps the preview hidden and is
    // refused by save().
    if (!m_quantity->text().trimmed().isEmpty()) {
        if (amount <= 0)
            error = invText("adjust.positive");
        else if (!adding && amount > m_stock + core::inventory::kQuantityTolerance)
            error = invText("adjust.tooMuch", {{QStringLiteral("quantity"), QString::number(amount)},
                                               {QStringLiteral("stock"), core::inventory::quantityText(m_stock)}});
    }
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    // A valid amount is positive and has no error. Only then is the preview shown.
    const bool valid = amount > 0 && error.isEmpty();
    // For example, stock 10 with Remove 3 gives 7. Rounding clears noise left over from fractional
    // stock.
    const double next = core::inventory::roundQuantity(m_stock + (adding ? amount : -amount));
    m_preview->setText(valid ? invText("adjust.newLevel") + QStringLiteral(": ") +
                                   core::inventory::quantityText(next) + QLatin1Char(' ') + m_unit
                             : QString());
    m_preview->setVisible(valid);
}

void StockAdjustmentDialog::save()
{
    // Reruns the checks so the error label reflects the current text, even if save is reached
    // without a prior edit.
    update();
    const int amount = quantity();
    // An empty field passes update() without an error, so the positive-quantity message is shown
    // here explicitly.
    if (amount <= 0) {
        m_error->setText(invText("adjust.positive"));
        m_error->show();
        return;
    }
    // The only error left at this point is removing more than the stock.
    if (!m_error->text().isEmpty())
        return;
    // Without an author stamp nothing is written. The dialog stays open with a failure toast.
    const core::Result<core::identity::AuthorStamp> author = m_context.organisation.authorStamp();
    if (!author) {
        m_context.toasts.showError(invText("adjust.failed"));
        return;
    }
    // With no write branch, an empty branch is passed.
    const core::inventory::InventoryContext context{*author,
                                                    m_context.organisation.writeBranch().value_or(QString())};
    const double delta = m_addMode->isChecked() ? amount : -amount;
    const core::Result<double> done = core::inventory::adjustStock(m_context.adapter, context, m_itemId, delta);
    if (!done) {
        m_context.toasts.showError(invText("adjust.failed"));
        return;
    }
    m_context.toasts.show(invText("adjust.done"), shell::ToastOverlay::Kind::Success);
    // The dialog is accepted only after a successful write, so callers see Accepted only when the
    // stock really changed.
    accept();
}

} // namespace ui::inventory
