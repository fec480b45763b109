/*
 * Runs one stock action on a single batch row of an item: adjust, move, assign or write off. The
 * constructor builds only the inputs that the mode needs. Hidden widgets stay null or hidden, and
 * save() branches on the same mode to read them. save() builds an InventoryContext from the
 * organisation's author stamp and write branch, then calls the matching core inventory function. A
 * failure goes to m_error and leaves the dialog open. Success shows a toast and accepts. Tab order
 * and focus are set from the widgets that are not hidden.
 */
#include "batch_action_dialog.h"

#include "batch_fields.h"
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/identity/organisation_context.h"
#include "core/inventory/batch_actions.h"
#include "core/inventory/batch_expiry.h"
#include "core/inventory/stock_numbers.h"
#include "inventory_text.h"
#include "ui/settings/business_profile_provider.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/number_input.h"
#include "ui/widgets/unsaved_changes.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::inventory {

namespace {

// Maps the mode to the key used in the title and save-button text keys. The return after the
// switch covers a value outside the enum.
const char* modeKey(BatchActionDialog::Mode mode)
{
    switch (mode) {
    case BatchActionDialog::Mode::Adjust: return "adjust";
    case BatchActionDialog::Mode::Move: return "move";
    case BatchActionDialog::Mode::Assign: return "assign";
    case BatchActionDialog::Mode::WriteOff: return "writeOff";
    }
    return "adjust";
}

// The batch box's entry for a batch made from the typed details (no batch id looks like it).
const QString kNewBatch = QStringLiteral("new-batch");

} // namespace

BatchActionDialog::BatchActionDialog(shell::AppContext& context, const host::Row& item,
                                     const QList<core::inventory::BatchStockRow>& rows,
                                     const core::inventory::BatchStockRow& row, Mode mode, QWidget* parent)
    : QDialog(parent), m_context(context), m_item(item), m_rows(rows), m_row(row), m_mode(mode)
{
    setObjectName(QStringLiteral("batchActionDialog"));
    setModal(true);
    // The title text key is built as a prefix plus the mode key, for example
    // "inventory:batches.titles.move".
    const QString key = QLatin1String(modeKey(mode));
    const QString titleText =
        invText("batches.dialogTitle",
                {{QStringLiteral("title"), core::i18n::text(QStringLiteral("inventory:batches.titles.") + key)},
                 {QStringLiteral("name"), item.value(u"name").toString()}});
    setWindowTitle(titleText);
    auto* title = new QLabel(titleText, this);
    title->setObjectName(QStringLiteral("cardTitle"));
    title->setWordWrap(true);
    // Without a profile provider, a default EffectiveProfile decides which batch fields are shown.
    const core::settings::EffectiveProfile profile =
        m_context.profile ? m_context.profile->profile() : core::settings::EffectiveProfile();
    const QDate today = core::Clock::today();

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("noticeText"));
    m_message->setWordWrap(true);
    m_message->hide();
    // BatchFields is always created so the tab chain and layout can use it, but only Adjust (new
    // batch) and Assign show it.
    m_fields = new BatchFields(profile, this);
    m_fields->hide();
    m_quantity = new QLineEdit(this);
    widgets::makeNumberInput(m_quantity);
    m_quantity->setObjectName(QStringLiteral("quantityField"));
    m_quantity->hide();

    switch (mode) {
    case Mode::Adjust: {
        m_batch = new QComboBox(this);
        m_batch->setObjectName(QStringLiteral("batchBox"));
        for (const core::inventory::BatchStockRow& r : m_rows)
            m_batch->addItem(core::inventory::batchLabel(r), r.batchId);
        m_batch->addItem(invText("batches.newBatch"), kNewBatch);
        // findData returns -1 when the row's batch is not in the list, and qMax turns that into
        // the first entry.
        m_batch->setCurrentIndex(qMax(0, m_batch->findData(row.batchId)));
        m_reason = new QComboBox(this);
        m_reason->setObjectName(QStringLiteral("reasonBox"));
        m_reason->addItem(invText("batches.reasons.damaged"), QStringLiteral("damaged"));
        m_reason->addItem(invText("batches.reasons.expired"), QStringLiteral("expired"));
        m_reason->addItem(invText("batches.reasons.other"), QStringLiteral("other"));
        // Index 2 is the "other" reason, added third above.
        m_reason->setCurrentIndex(2);
        m_quantity->show();
        form->addRow(invText("batches.batch"), m_batch);
        form->addRow(invText("batches.change"), m_quantity);
        form->addRow(invText("batches.reason"), m_reason);
        // The batch fields appear only while the new-batch entry is chosen.
        connect(m_batch, &QComboBox::currentIndexChanged, this,
                [this] { m_fields->setVisible(m_batch->currentData().toString() == kNewBatch); });
        break;
    }
    case Mode::Move: {
        m_quantity->show();
        m_target = new QComboBox(this);
        m_target->setObjectName(QStringLiteral("targetBox"));
        // Placeholder entry with no data at index 0. save() refuses any index at or below it.
        m_target->addItem(invText("batches.chooseBatch"));
        bool others = false;
        for (const core::inventory::BatchStockRow& r : m_rows) {
            // The row being moved from is never offered as a target. Expired batches are left out,
            // but they still count in 'others'.
            if (r.batchId == row.batchId)
                continue;
            others = true;
            if (!core::inventory::isExpired(r.expiryDate, today))
                m_target->addItem(core::inventory::batchLabel(r), r.batchId);
        }
        form->addRow(invText("batches.quantity"), m_quantity);
        form->addRow(invText("batches.moveTo"), m_target);
        // The notice shows only when other batches exist and all of them are expired (only the
        // placeholder was added). With no other batches at all, no notice appears.
        if (others && m_target->count() == 1) {
            m_message->setText(invText("batches.noTarget"));
            m_message->show();
        }
        break;
    }
    case Mode::Assign: {
        m_quantity->show();
        // Prefilled with the row's whole on-hand stock, rounded and shown with 3 decimals.
        m_quantity->setText(widgets::inputText(core::inventory::roundQuantity(row.onHand), 3));
        form->addRow(invText("batches.quantity"), m_quantity);
        m_fields->show();
        // The batch fields start from the row's own number, dates and MRP.
        core::inventory::BatchDetails details{row.batchNumber, row.manufactureDate, row.expiryDate, row.mrp};
        m_fields->setDetails(details);
        break;
    }
    // Write off has no inputs. It acts on the row's whole stock and only states quantity and
    // batch.
    case Mode::WriteOff:
        m_message->setText(invText("batches.writeOffText",
                                   {{QStringLiteral("quantity"), core::inventory::quantityText(row.onHand)},
                                    {QStringLiteral("batch"), core::inventory::batchLabel(row)}}));
        m_message->show();
        break;
    }

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("errorMessage"));
    m_error->setWordWrap(true);
    m_error->hide();
    auto* cancel = new QPushButton(invText("batches.buttons.cancel"), this);
    cancel->setAutoDefault(false);
    // The save button text key also ends in the mode key.
    m_save = new QPushButton(core::i18n::text(QStringLiteral("inventory:batches.buttons.") + key), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    // The dynamic property picks the button style: destructive for write off, primary otherwise.
    m_save->setProperty(mode == Mode::WriteOff ? "destructive" : "primary", true);
    m_save->setDefault(true);
    m_save->setEnabled(!(mode == Mode::Move && m_message->isVisible()));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &BatchActionDialog::save);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addWidget(m_fields);
    layout->addWidget(m_message);
    layout->addWidget(m_error);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(460, 360);

    // Tab goes down the form as it reads: the choices and the quantity, the batch fields, the buttons.
    QList<QWidget*> chain;
    // isHidden checks only explicit hiding, which is known before the dialog is shown. Null
    // widgets from other modes are skipped.
    for (QWidget* widget : std::initializer_list<QWidget*>{m_batch, m_quantity, m_reason, m_target}) {
        if (widget && !widget->isHidden())
            chain << widget;
    }
    // The line edits inside BatchFields join the chain even when hidden, in the order they were
    // created.
    for (QLineEdit* field : m_fields->findChildren<QLineEdit*>())
        chain << field;
    chain << cancel << m_save;
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain.at(i - 1), chain.at(i));
    // The first thing to fill in has the focus (the dialog is not shown yet, so visibility is not asked).
    if (!m_quantity->isHidden())
        m_quantity->setFocus(); // the batch is already chosen: the change is what is asked
    else
        m_save->setFocus(); // writing off: the dialog is the question; Esc cancels
    // Registers the dialog so reject() can ask before discarding edits.
    widgets::askBeforeDiscarding(this, m_save);
}

void BatchActionDialog::reject()
{
    // Cancel, Esc and closing all pass through here, and the base reject runs only when mayReject
    // allows it.
    if (widgets::mayReject(this))
        QDialog::reject();
}

void BatchActionDialog::showError(const QString& message)
{
    // An error without a message falls back to the generic save-failed text.
    m_error->setText(message.isEmpty() ? invText("batches.saveFailed") : message);
    m_error->show();
}

void BatchActionDialog::save()
{
    // Every action needs an author stamp, so nothing is read or saved without one.
    const core::Result<core::identity::AuthorStamp> author = m_context.organisation.authorStamp();
    if (!author) {
        showError(author.error().message);
        return;
    }
    const core::inventory::InventoryContext context{*author,
                                                    m_context.organisation.writeBranch().value_or(QString())};
    const QString itemId = m_item.value(u"id").toString();
    // An empty or unreadable quantity becomes 0, and the core functions are left to judge it.
    const double typed = widgets::typedNumber(m_quantity->text()).value_or(0);
    // done keeps its default state unless a failing Result's error is stored in it, and that state
    // is checked after the switch.
    core::Status done;
    switch (m_mode) {
    case Mode::Adjust: {
        core::inventory::BatchAdjustment adjustment;
        adjustment.itemId = itemId;
        adjustment.delta = typed;
        adjustment.reason = m_reason->currentData().toString();
        // A new batch sends the read batch details instead of a batch id. Details that fail to
        // read stop the save with their own error.
        if (m_batch->currentData().toString() == kNewBatch) {
            const BatchFields::Reading reading = m_fields->read();
            if (!reading.details) {
                showError(reading.error);
                return;
            }
            adjustment.newBatch = reading.details;
        } else {
            adjustment.batchId = m_batch->currentData().toString();
        }
        const core::Result<QString> result = core::inventory::adjustBatch(m_context.adapter, context, adjustment);
        if (!result)
            done = result.error();
        break;
    }
    case Mode::Move: {
        const QString target = m_target->currentData().toString();
        // Index 0 is the placeholder, and -1 means an empty box.
        if (m_target->currentIndex() <= 0) {
            showError(invText("batches.chooseTarget"));
            return;
        }
        // Moves 'typed' from this row's batch into the chosen batch id.
        done = core::inventory::moveBatchStock(m_context.adapter, context, itemId, m_row.batchId, target, typed);
        break;
    }
    case Mode::Assign: {
        const BatchFields::Reading reading = m_fields->read();
        if (!reading.details) {
            showError(reading.error);
            return;
        }
        const core::Result<QString> result =
            core::inventory::assignToBatch(m_context.adapter, context, itemId, typed, *reading.details);
        if (!result)
            done = result.error();
        break;
    }
    case Mode::WriteOff: {
        // Only the batch id is sent, because the whole stock of the row is written off. The
        // returned amount is not used here.
        const core::Result<double> result =
            core::inventory::writeOffBatch(m_context.adapter, context, itemId, m_row.batchId);
        if (!result)
            done = result.error();
        break;
    }
    }
    if (!done) {
        showError(done.error().message);
        return;
    }
    // The toast goes to the shared overlay, so it stays visible after the dialog closes.
    m_context.toasts.show(invText("batches.saved"), shell::ToastOverlay::Kind::Success);
    accept();
}

} // namespace ui::inventory
