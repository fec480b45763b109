/*
 * Saves the item form's fields for a new or an existing item. The author stamp is fetched first,
 * and a failure there returns before anything is written. New items go straight to createItem,
 * with batch tracking judged from the requested type and mode. Edits judge tracking from the
 * stored row instead, and may ask the batch-stock question before updateItem runs.
 */
#include "item_saving.h"

#include "core/data/adapter.h"
#include "core/identity/organisation_context.h"
#include "core/inventory/batch_actions.h"
#include "core/inventory/batch_stock.h"
#include "core/inventory/item_operations.h"
#include "core/inventory/stock_numbers.h"
#include "inventory_text.h"
#include "ui/settings/business_profile_provider.h"
#include "ui/shell/app_context.h"
#include "ui/widgets/confirm_dialog.h"

#include <QPushButton>

namespace ui::inventory {

core::Result<QString> saveItem(shell::AppContext& context, QWidget* parent, const std::optional<host::Row>& existing,
                               const QJsonObject& fields)
{
    const core::Result<core::identity::AuthorStamp> author = context.organisation.authorStamp();
    if (!author)
        return author.error();
    // With no write branch, an empty branch id is passed on.
    const core::inventory::InventoryContext inventory{*author, context.organisation.writeBranch().value_or(QString())};
    const core::settings::EffectiveProfile profile =
        context.profile ? context.profile->profile() : core::settings::EffectiveProfile();
    // A missing type counts as "product" when judging batch tracking.
    const QString type = fields.value(QStringLiteral("type")).toString(QStringLiteral("product"));
    const QString mode = fields.value(QStringLiteral("trackingMode")).toString();
    if (!existing)
        return core::inventory::createItem(context.adapter, inventory, fields, profile.tracksBatches(type, mode));

    const QString itemId = existing->value(u"id").toString();
    const bool wasTracked = profile.tracksBatches(existing->value(u"type").toString(),
                                                  existing->value(u"tracking_mode").toString());
    // The question only arises when the stored row was tracked and the fields explicitly set
    // trackingMode to "none".
    if (wasTracked && fields.contains(QStringLiteral("trackingMode")) && mode == QLatin1String("none")) {
        const core::Result<QList<core::inventory::BatchStockRow>> rows =
            core::inventory::loadBatchStock(context.adapter, context.organisation.organisationId(), {itemId});
        if (!rows)
            return rows.error();
        bool holds = false;
        // Only batches other than No batch count, and only with stock above kQuantityTolerance. A
        // No batch row holding stock never triggers the question.
        for (const core::inventory::BatchStockRow& row : *rows)
            holds = holds || (!row.isNoBatch() && row.onHand > core::inventory::kQuantityTolerance);
        if (holds) {
            widgets::ConfirmDialog question({invText("form.moveTitle"), invText("form.moveText"),
                                             invText("form.moveDetail"), invText("form.moveConfirm"),
                                             invText("form.keepBatches")},
                                            parent);
            question.setObjectName(QStringLiteral("trackingQuestion"));
            // Closing the dialog and pressing Keep batches both reject exec, so this flag, set
            // only by the cancel button, tells them apart. When neither move nor keep is chosen,
            // an empty id is returned with no error.
            bool keep = false;
            QObject::connect(question.cancelButton(), &QPushButton::clicked, &question, [&keep] { keep = true; });
            const bool move = question.exec() == QDialog::Accepted;
            if (!move && !keep)
                return QString();
            if (move) {
                // The move runs before updateItem, and a failed move returns its error without
                // updating the item.
                const core::Result<int> moved = core::inventory::moveAllToNoBatch(context.adapter, inventory, itemId);
                if (!moved)
                    return moved.error();
            }
        }
    }
    const core::Status updated = core::inventory::updateItem(context.adapter, inventory, itemId, fields);
    if (!updated)
        return updated.error();
    return itemId;
}

} // namespace ui::inventory
