/*
 * Lists stock rows that need attention, each with a way to open the item and, where allowed, a
 * fix. The constructor builds the title, a hidden error label and a layout for the rows, then
 * loads once and again after every adapter change. Changes are coalesced through m_pending, so a
 * burst of writes queues one reload. reload rebuilds all rows from rowsNeedingAttention for today.
 * A fix button writes through fixBatch, whose change then triggers the next reload.
 */
#include "attention_card.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/identity/organisation_context.h"
#include "core/inventory/batch_actions.h"
#include "core/inventory/batch_expiry.h"
#include "core/inventory/batch_records.h"
#include "core/inventory/stock_numbers.h"
#include "inventory_text.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::inventory {

AttentionCard::AttentionCard(shell::AppContext& context, QWidget* parent) : QFrame(parent), m_context(context)
{
    setObjectName(QStringLiteral("card"));
    setProperty("part", QStringLiteral("attention"));
    auto* title = new QLabel(invText("batches.attention"), this);
    title->setObjectName(QStringLiteral("subsectionTitle"));
    m_error = new QLabel(invText("batches.attentionFailed"), this);
    m_error->setObjectName(QStringLiteral("errorMessage"));
    m_error->hide();
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(4);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_error);
    layout->addLayout(m_rows);
    // The reload is queued rather than run here, so a change made inside a row's click handler
    // never deletes that button while its handler is still running.
    connect(&m_context.adapter, &core::data::Adapter::changed, this, [this] {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(this, &AttentionCard::reload, Qt::QueuedConnection);
    });
    reload();
}

void AttentionCard::reload()
{
    m_pending = false;
    // Each row is a nested horizontal layout, so its widgets are deleted first. For a layout item,
    // widget() is null and deleting the item deletes the layout.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QLayout* inner = item->layout()) {
            while (QLayoutItem* child = inner->takeAt(0)) {
                delete child->widget();
                delete child;
            }
        }
        delete item->widget();
        delete item;
    }
    const core::Result<QList<core::inventory::AttentionRow>> rows = core::inventory::rowsNeedingAttention(
        m_context.adapter, m_context.organisation.organisationId(), core::Clock::today());
    // The card shows when the read fails, to display the error, or when there is at least one row.
    // It hides when nothing needs attention.
    m_error->setVisible(!rows);
    m_count = rows ? int(rows->size()) : 0;
    setVisible(!rows || m_count > 0);
    if (!rows)
        return;
    // Without the stock.adjust permission, rows get neither a fix button nor the expired-stock
    // hint.
    const bool mayFix = m_context.organisation.can(QStringLiteral("stock.adjust"));
    for (const core::inventory::AttentionRow& attention : *rows) {
        // The row is copied so the fix lambda keeps its own copy after the list is gone.
        const core::inventory::BatchStockRow row = attention.row;
        auto* line = new QHBoxLayout;
        auto* item = new QPushButton(row.itemName, this);
        item->setObjectName(QStringLiteral("attentionItem"));
        item->setFlat(true);
        connect(item, &QPushButton::clicked, this, [this, id = row.itemId] { Q_EMIT itemChosen(id); });
        auto* label = new QLabel(core::inventory::batchLabel(row), this);
        auto* onHand = new QLabel(core::inventory::quantityText(row.onHand) + QLatin1Char(' ') + row.unit, this);
        onHand->setProperty("tone", QStringLiteral("negative"));
        line->addWidget(item);
        line->addWidget(label);
        line->addWidget(onHand);
        line->addStretch(1);
        if (mayFix) {
            if (attention.fixable) {
                auto* fix = new QPushButton(invText("batches.fix"), this);
                fix->setObjectName(QStringLiteral("attentionFix"));
                connect(fix, &QPushButton::clicked, this, [this, row] {
                    // m_fixing drops a second click that arrives while fixBatch is still running.
                    if (m_fixing)
                        return;
                    const core::Result<core::identity::AuthorStamp> author = m_context.organisation.authorStamp();
                    // Without an author stamp the click does nothing and shows no message.
                    if (!author)
                        return;
                    m_fixing = true;
                    // With no write branch, an empty branch id is passed.
                    const core::Result<double> fixed = core::inventory::fixBatch(
                        m_context.adapter,
                        {*author, m_context.organisation.writeBranch().value_or(QString())}, row.itemId,
                        row.batchId);
                    m_fixing = false;
                    if (fixed)
                        m_context.toasts.show(invText("batches.fixed"), shell::ToastOverlay::Kind::Success);
                    else
                        m_context.toasts.showError(fixed.error().message.isEmpty() ? invText("batches.fixFailed")
                                                                                   : fixed.error().message);
                });
                line->addWidget(fix);
            } else {
                auto* only = new QLabel(invText("batches.onlyExpired"), this);
                only->setObjectName(QStringLiteral("statHint"));
                line->addWidget(only);
            }
        }
        m_rows->addLayout(line);
    }
}

} // namespace ui::inventory
