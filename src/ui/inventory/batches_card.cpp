/*
 * Shows the batch stock of one item as a table and offers per-batch actions. setItem stores the
 * item and calls reload, which loads the batch stock rows and the ids of batches with movements,
 * then calls showRows. showRows decides whether the card is visible, filters m_rows into m_shown,
 * and builds one row of cells plus one widget of action buttons for each shown row. It then sizes
 * the Actions column and fixes the table height to its rows. Adapter change signals arriving in
 * one burst are merged through m_reloadPending into a single queued reload. Neither fixRow nor
 * deleteRow reloads the table itself; the table is rebuilt when the adapter emits changed.
 */
#include "batches_card.h"

#include "batch_action_dialog.h"
#include "batch_correct_dialog.h"
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/i18n/currency_format.h"
#include "core/identity/organisation_context.h"
#include "core/inventory/batch_actions.h"
#include "core/inventory/batch_expiry.h"
#include "core/inventory/batch_records.h"
#include "core/inventory/stock_numbers.h"
#include "core/safety/delete_with_trash.h"
#include "inventory_text.h"
#include "ui/settings/business_profile_provider.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/screen_format.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ui::inventory {

namespace {

// The column order must match the header labels set in the constructor. ColumnCount is the number
// passed to setColumnCount, not a real column.
enum Column { BatchColumn, Mfg, Expiry, Mrp, Cost, OnHand, Status, Actions, ColumnCount };

// Builds the write context that fixRow and deleteRow share: the author stamp plus the write
// branch, or an empty branch when none is set. It returns nullopt when no author stamp can be had,
// and both callers then return without any message.
std::optional<core::inventory::InventoryContext> inventoryContext(shell::AppContext& context)
{
    const core::Result<core::identity::AuthorStamp> author = context.organisation.authorStamp();
    if (!author)
        return std::nullopt;
    return core::inventory::InventoryContext{*author, context.organisation.writeBranch().value_or(QString())};
}

} // namespace

BatchesCard::BatchesCard(shell::AppContext& context, QWidget* parent) : QFrame(parent), m_context(context)
{
    setObjectName(QStringLiteral("card"));
    setProperty("part", QStringLiteral("batches"));
    auto* title = new QLabel(invText("batches.title"), this);
    title->setObjectName(QStringLiteral("subsectionTitle"));
    m_showEmpty = new QCheckBox(invText("batches.showEmpty"), this);
    m_showEmpty->setObjectName(QStringLiteral("showEmptyBatches"));
    // Toggling the box only re-filters the rows already loaded; it does not read from the adapter
    // again.
    connect(m_showEmpty, &QCheckBox::toggled, this, &BatchesCard::showRows);
    m_notice = new QLabel(invText("batches.trackingOff"), this);
    m_notice->setObjectName(QStringLiteral("noticeText"));
    m_notice->setWordWrap(true);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("errorMessage"));
    m_error->setWordWrap(true);
    m_error->hide();

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("batchTable"));
    m_table->setColumnCount(ColumnCount);
    m_table->setHorizontalHeaderLabels({invText("batches.batch"), invText("batches.mfg"),
                                        invText("batches.expiry"), invText("batches.mrp"),
                                        invText("batches.cost"), invText("batches.onHand"),
                                        invText("batches.status"), invText("batches.actions")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // The vertical scrollbar stays off because showRows fixes the table height to the sum of its
    // rows, so any outer scroll area does the vertical scrolling instead.
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("batchTotal"));
    m_total->setAlignment(Qt::AlignRight);

    auto* head = new QHBoxLayout;
    head->addWidget(title, 1);
    head->addWidget(m_showEmpty);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(m_notice);
    layout->addWidget(m_error);
    layout->addWidget(m_table);
    layout->addWidget(m_total);
    // The card starts hidden and stays so until showRows finds an item with something to list.
    hide();

    // Several changed signals within one event-loop turn give a single reload. The first sets
    // m_reloadPending and queues reload; later ones return until reload clears the flag. With no
    // item id, including a service, nothing is queued at all.
    connect(&m_context.adapter, &core::data::Adapter::changed, this, [this] {
        if (m_reloadPending || m_itemId.isEmpty())
            return;
        m_reloadPending = true;
        QMetaObject::invokeMethod(this, &BatchesCard::reload, Qt::QueuedConnection);
    });
    // A change of screen format redraws currency and sizes from the rows already loaded.
    widgets::onScreenFormatChange(this, [this] { showRows(); });
}

// A service gets an empty m_itemId, so reload loads nothing and showRows hides the card. m_item is
// still kept, because tracked() reads its type and tracking mode.
void BatchesCard::setItem(const host::Row& item)
{
    m_item = item;
    m_itemId = item.value(u"id").toString();
    if (item.value(u"type").toString() == QLatin1String("service"))
        m_itemId.clear();
    reload();
}

bool BatchesCard::tracked() const
{
    // Without a profile provider, batch tracking counts as off.
    return m_context.profile &&
           m_context.profile->profile().tracksBatches(m_item.value(u"type").toString(),
                                                      m_item.value(u"tracking_mode").toString());
}

void BatchesCard::reload()
{
    // The flag is cleared before loading, so a changed signal that arrives from here on queues a
    // fresh reload.
    m_reloadPending = false;
    m_rows.clear();
    m_withMovements.clear();
    m_error->hide();
    if (!m_itemId.isEmpty()) {
        const QString business = m_context.organisation.organisationId();
        core::Result<QList<core::inventory::BatchStockRow>> rows =
            core::inventory::loadBatchStock(m_context.adapter, business, {m_itemId});
        // When the load fails, m_rows stays empty and the error label shows, but showRows still
        // runs and draws an empty table.
        if (!rows) {
            m_error->setText(invText("batches.loadFailed"));
            m_error->show();
        } else {
            m_rows = std::move(rows).value();
        }
        // These are the ids of batches that have recorded movements; showRows withholds Delete
        // from them. A failed read here is not reported.
        core::Result<QStringList> named =
            core::inventory::batchesWithMovements(m_context.adapter, business, m_itemId);
        if (named)
            m_withMovements = *named;
    }
    showRows();
}

void BatchesCard::showRows()
{
    const bool isTracked = tracked();
    // This is true when any real batch (not No batch) holds a quantity of either sign at or above
    // the tolerance. It keeps the card visible for an item whose tracking is off but still carries
    // batch stock.
    bool batchStock = false;
    for (const core::inventory::BatchStockRow& row : m_rows)
        batchStock =
            batchStock || (!row.isNoBatch() && qAbs(row.onHand) >= core::inventory::kQuantityTolerance);
    setVisible(!m_itemId.isEmpty() && (isTracked || batchStock));
    m_notice->setVisible(!isTracked);
    m_showEmpty->setVisible(isTracked);

    const core::i18n::FormatSettings& settings = widgets::screenFormat();
    const QDate today = core::Clock::today();
    // This is the near-expiry window in days; it is 90 when there is no profile provider.
    const int nearDays = m_context.profile ? m_context.profile->profile().batchOptions().nearExpiryDays : 90;
    const bool mayAct = m_context.organisation.can(QStringLiteral("stock.adjust"));
    // Without a profile provider every optional column is shown. Field keys are looked up for the
    // "product" type.
    auto shown = [&](const char* key) {
        return !m_context.profile ||
               m_context.profile->isShown(QLatin1String(key), QStringLiteral("product"));
    };
    m_table->setColumnHidden(Mfg, !shown("batch.manufacture_date"));
    m_table->setColumnHidden(Expiry, !shown("batch.expiry_date"));
    m_table->setColumnHidden(Mrp, !shown("batch.mrp"));
    // Users without stock.adjust lose the Actions column, and the loop below builds no button
    // widgets for them.
    m_table->setColumnHidden(Actions, !mayAct);

    m_shown.clear();
    // The No batch row is always listed, and so is any row holding stock of either sign. With
    // tracking on and the box checked, every row is listed. For example, with tracking on and the
    // box unchecked, a batch at 0 is skipped. With tracking off the box is hidden and its checked
    // state is ignored.
    for (const core::inventory::BatchStockRow& row : m_rows) {
        const bool holds = qAbs(row.onHand) >= core::inventory::kQuantityTolerance;
        if (row.isNoBatch() || holds || (isTracked && m_showEmpty->isChecked()))
            m_shown << row;
    }
    m_table->clearContents();
    m_table->setRowCount(int(m_shown.size()));
    for (int i = 0; i < m_shown.size(); ++i) {
        // The row is copied, and the button lambdas capture this copy, so a click acts on the row
        // as it was drawn even after m_shown is rebuilt.
        const core::inventory::BatchStockRow row = m_shown.at(i);
        auto set = [&](int column, const QString& text, Qt::Alignment align = Qt::AlignLeft) {
            auto* cell = new QTableWidgetItem(text);
            cell->setTextAlignment(align | Qt::AlignVCenter);
            m_table->setItem(i, column, cell);
        };
        const bool expired = core::inventory::isExpired(row.expiryDate, today);
        set(BatchColumn, core::inventory::batchLabel(row));
        set(Mfg, core::inventory::monthYearText(row.manufactureDate));
        set(Expiry, core::inventory::monthYearText(row.expiryDate));
        set(Mrp, row.mrp ? core::i18n::formatCurrency(*row.mrp, settings) : QString(), Qt::AlignRight);
        set(Cost, core::i18n::formatCurrency(row.unitCost, settings), Qt::AlignRight);
        set(OnHand, core::inventory::quantityText(row.onHand), Qt::AlignRight);
        // Status precedence: below zero comes first, then expired, then near expiry with the days
        // left (0 when daysLeft gives none). An expired batch that is below zero therefore reads
        // "below zero".
        QString status = invText("batches.ok");
        if (row.onHand < -core::inventory::kQuantityTolerance)
            status = invText("batches.belowZero");
        else if (expired)
            status = invText("batches.expired");
        else if (core::inventory::expiryState(row.expiryDate, today, nearDays) ==
                 core::inventory::ExpiryState::Near)
            status =
                invText("batches.near",
                        {{QStringLiteral("days"),
                          QString::number(core::inventory::daysLeft(row.expiryDate, today).value_or(0))}});
        set(Status, status);
        if (!mayAct)
            continue;

        auto* actions = new QWidget(m_table);
        auto* actionRow = new QHBoxLayout(actions);
        actionRow->setContentsMargins(2, 0, 2, 0);
        actionRow->setSpacing(4);
        // The object names given here are what actionsOf and actionButton look up.
        auto add = [&](const char* name, const char* label, auto slot) {
            auto* button = new QPushButton(invText(label), actions);
            button->setObjectName(QLatin1String(name));
            connect(button, &QPushButton::clicked, this, slot);
            actionRow->addWidget(button);
        };
        // holdsStock requires a positive quantity beyond the tolerance, unlike holds above, which
        // also counts negative stock.
        const bool holdsStock = row.onHand > core::inventory::kQuantityTolerance;
        if (isTracked) {
            // Fix is offered only when the other unexpired rows with positive stock together cover
            // the shortfall. For example, a row at -5 with others holding 3 and 4 gives a cover of
            // 7, and 7 plus the tolerance is at least 5, so Fix shows. With only the 3, it stays
            // hidden.
            if (row.onHand < -core::inventory::kQuantityTolerance) {
                double cover = 0;
                for (const core::inventory::BatchStockRow& other : m_rows) {
                    if (other.batchId != row.batchId && other.onHand > 0 &&
                        !core::inventory::isExpired(other.expiryDate, today))
                        cover += other.onHand;
                }
                if (cover + core::inventory::kQuantityTolerance >= -row.onHand)
                    add("fixBatch", "batches.fix", [this, row] { fixRow(row); });
            }
            // Each dialog runs modally through exec and is given the full m_rows together with
            // this row's copy.
            auto open = [this, row](BatchActionDialog::Mode mode) {
                BatchActionDialog dialog(m_context, m_item, m_rows, row, mode, this);
                dialog.exec();
            };
            // Adjust is offered for every row while tracking is on, whatever its quantity.
            add("adjustBatch", "batches.adjust", [open] { open(BatchActionDialog::Mode::Adjust); });
            if (holdsStock && !expired)
                add("moveBatch", "batches.move", [open] { open(BatchActionDialog::Mode::Move); });
            if (holdsStock && expired)
                add("writeOffBatch", "batches.writeOff", [open] { open(BatchActionDialog::Mode::WriteOff); });
            if (row.isNoBatch() && holdsStock)
                add("assignBatch", "batches.assign", [open] { open(BatchActionDialog::Mode::Assign); });
            // Edit and Delete apply only to real batches. Delete further requires a quantity below
            // the tolerance and no recorded movements.
            if (!row.isNoBatch()) {
                add("editBatch", "batches.edit", [this, row] {
                    BatchCorrectDialog dialog(m_context, row, this);
                    dialog.exec();
                });
                if (qAbs(row.onHand) < core::inventory::kQuantityTolerance &&
                    !m_withMovements.contains(row.batchId))
                    add("deleteBatch", "batches.delete", [this, row] { deleteRow(row); });
            }
        }
        // Return is offered whenever the row holds positive stock, whether tracking is on or off;
        // it only shows an info toast.
        if (holdsStock)
            add("returnBatch", "batches.return", [this] {
                m_context.toasts.show(invText("batches.returnSoon"), shell::ToastOverlay::Kind::Info);
            });
        // The stretch keeps the buttons packed to the left of the cell.
        actionRow->addStretch(1);
        m_table->setCellWidget(i, Actions, actions);
    }
    m_table->resizeRowsToContents();
    // Cell widgets do not size their column: make room for the widest row of buttons.
    int actionsWidth = 0;
    for (int i = 0; i < m_table->rowCount(); ++i) {
        if (QWidget* cell = m_table->cellWidget(i, Actions))
            actionsWidth = qMax(actionsWidth, cell->sizeHint().width());
    }
    // Stretching of the last section is turned off so Actions keeps the width computed above. That
    // width is at least 80 pixels even when no row has buttons.
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->horizontalHeader()->setSectionResizeMode(Actions, QHeaderView::Fixed);
    m_table->setColumnWidth(Actions, qMax(actionsWidth, 80));
    // The batch label is what a row is about: it keeps its whole width, and a narrow pane scrolls sideways
    // rather than cutting it to "No...".
    m_table->horizontalHeader()->setSectionResizeMode(BatchColumn, QHeaderView::ResizeToContents);
    // The total sums every loaded row, including rows filtered out of the table.
    m_total->setText(invText("batches.total") + QStringLiteral(": ") +
                     core::inventory::quantityText(core::inventory::totalOnHand(m_rows)));
    // The height is the header, plus 4, plus the horizontal scrollbar when it is visible, plus
    // each row's height. Fixing the table to this height lets it grow with its rows instead of
    // scrolling.
    int height = m_table->horizontalHeader()->height() + 4 +
                 (m_table->horizontalScrollBar()->isVisible() ? m_table->horizontalScrollBar()->height() : 0);
    for (int i = 0; i < m_table->rowCount(); ++i)
        height += m_table->rowHeight(i);
    m_table->setFixedHeight(height);
}

QStringList BatchesCard::actionsOf(int row) const
{
    QStringList names;
    // The list is empty when the row has no action widget, as for users without stock.adjust.
    if (QWidget* cell = m_table->cellWidget(row, Actions)) {
        for (QPushButton* button : cell->findChildren<QPushButton*>())
            names << button->objectName();
    }
    return names;
}

QPushButton* BatchesCard::actionButton(int row, const QString& name) const
{
    QWidget* cell = m_table->cellWidget(row, Actions);
    return cell ? cell->findChild<QPushButton*>(name) : nullptr;
}

void BatchesCard::fixRow(const core::inventory::BatchStockRow& row)
{
    // m_fixing blocks a nested call while fixBatch is running.
    if (m_fixing)
        return;
    const std::optional<core::inventory::InventoryContext> context = inventoryContext(m_context);
    if (!context)
        return;
    m_fixing = true;
    const core::Result<double> fixed =
        core::inventory::fixBatch(m_context.adapter, *context, row.itemId, row.batchId);
    m_fixing = false;
    // The returned quantity is used only as success. An empty error message falls back to the
    // generic failure text.
    if (fixed)
        m_context.toasts.show(invText("batches.fixed"), shell::ToastOverlay::Kind::Success);
    else
        m_context.toasts.showError(fixed.error().message.isEmpty() ? invText("batches.fixFailed")
                                                                   : fixed.error().message);
}

void BatchesCard::deleteRow(const core::inventory::BatchStockRow& row)
{
    const QString label = core::inventory::batchLabel(row);
    // The first confirmation names the batch and adds the trash text. When it is declined, nothing
    // is written.
    if (!widgets::ConfirmDialog::ask(this,
                                     {invText("batches.deleteTitle"),
                                      invText("batches.deleteText", {{QStringLiteral("batch"), label}}) +
                                          QLatin1Char(' ') + invText("batches.deleteTrash"),
                                      {},
                                      invText("batches.delete"),
                                      {},
                                      widgets::ConfirmDialog::Kind::Destructive}))
        return;
    const std::optional<core::inventory::InventoryContext> context = inventoryContext(m_context);
    if (!context)
        return;
    // deleteWithTrash calls the first lambda with the forGood flag it chooses. Any question about
    // deleting for good is put through the second callback as a destructive confirmation.
    const core::Status done = core::safety::deleteWithTrash(
        [&](bool forGood) {
            return core::inventory::deleteBatch(m_context.adapter, *context, row.batchId, forGood);
        },
        [this](const core::safety::DeleteForGoodQuestion& question) {
            return widgets::ConfirmDialog::ask(this, {question.title,
                                                      question.message,
                                                      {},
                                                      question.confirmText,
                                                      {},
                                                      widgets::ConfirmDialog::Kind::Destructive});
        });
    if (done)
        m_context.toasts.show(invText("batches.deleted"), shell::ToastOverlay::Kind::Success);
    else
        m_context.toasts.showError(done.error().code == QLatin1String(core::ErrorCode::Failed)
                                       ? invText("batches.deleteFailed")
                                       : done.error().message);
}

} // namespace ui::inventory
