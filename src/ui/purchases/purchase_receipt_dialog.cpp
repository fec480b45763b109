/*
 * Receives the goods of a purchase, either all at once or line by line with batch details.
 * PurchaseReceiptFlow::run loads the purchase, its lines and which items are tracked. It offers a
 * one-click receipt when nothing is tracked and nothing has arrived yet; otherwise it opens
 * PurchaseReceiptDialog. The dialog keeps one Block for each line that still has something to
 * receive, and each Block holds one or more Part rows of line edits. Edits call changed, which
 * clears any message shown. confirm turns the rows into a ReceiptPlan through plan, stops on
 * problems, shows warnings once and needs a second press, then passes the plan to
 * updateInvoiceStatus.
 */
#include "purchase_receipt_dialog.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/identity/organisation_context.h"
#include "core/inventory/batch_records.h"
#include "core/inventory/stock_numbers.h"
#include "core/purchases/purchase_operations.h"
#include "core/purchases/purchase_queries.h"
#include "core/purchases/receipt_plan.h"
#include "core/settings/month_year_date.h"
#include "purchase_ui.h"
#include "ui/settings/business_profile_provider.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/number_input.h"
#include "ui/widgets/unsaved_changes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace ui::purchases {

using core::inventory::quantityText;
using core::inventory::roundQuantity;

// One row of inputs under a line. fields is keyed by the kFields names, and cost shows the
// computed cost per unit for the row.
struct PurchaseReceiptDialog::Part
{
    QWidget* row = nullptr;
    QHash<QString, QLineEdit*> fields;
    QLabel* cost = nullptr;
    QPushButton* remove = nullptr;
    // True while the MRP text came from the line or from the latest known MRP rather than from the
    // user. plan turns it into mrpTyped, and any user edit of the MRP clears it.
    bool mrpSuggested = false;
};

// One purchase line still being received. ordered, received and remaining are in the line's unit,
// and rows lists its parts in screen order.
struct PurchaseReceiptDialog::Block
{
    host::Row line;
    QString name;
    double ordered = 0;
    double received = 0;
    // The most that can be received now. plan rejects parts whose quantities add up to more than
    // this.
    double remaining = 0;
    bool tracked = false;
    QVBoxLayout* parts = nullptr;
    QList<Part*> rows;
};

namespace {

// The fields of a part in their order, with their widths.
struct FieldSpec
{
    const char* name;
    const char* label;
    int width;
};

// The order here sets the order of the header captions, and addPart creates its edits in the same
// order, so each caption sits above its input at the same fixed width.
const FieldSpec kFields[] = {{"quantity", "receipt.quantity", 80},
                             {"batchNumber", "receipt.batchNumber", 130},
                             {"manufactureDate", "lines.mfg", 110},
                             {"expiryDate", "lines.expiry", 110},
                             {"mrp", "receipt.mrp", 80},
                             {"bonus", "receipt.bonus", 70},
                             {"price", "receipt.price", 80},
                             {"discount", "receipt.discount", 80}};

// Unknown names fall back to a width of 80.
int widthOf(const QString& name)
{
    for (const FieldSpec& spec : kFields) {
        if (name == QLatin1String(spec.name))
            return spec.width;
    }
    return 80;
}

// Empty text gives nullopt without flagging anything, while text that does not parse gives nullopt
// and sets *bad. *bad is never reset, so one flag can collect failures from several fields.
std::optional<double> numberIn(const QLineEdit* edit, bool* bad)
{
    const QString text = edit->text().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<double> value = widgets::typedNumber(text);
    if (!value) {
        *bad = true;
        return std::nullopt;
    }
    return value;
}

} // namespace

PurchaseReceiptDialog::PurchaseReceiptDialog(shell::AppContext& context, const host::Row& purchase,
                                             const host::Rows& lines, const QSet<QString>& tracked,
                                             QWidget* parent)
    : QDialog(parent), m_context(context), m_purchase(purchase)
{
    setObjectName(QStringLiteral("purchaseReceiptDialog"));
    setWindowTitle(ptext("receipt.title",
                         {{QStringLiteral("invoiceNumber"), purchase.value(u"invoice_number").toString()}}));
    setModal(true);
    // Without a business profile the four m_show flags keep their initial values.
    if (m_context.profile) {
        m_showNumber = m_context.profile->isShown(QStringLiteral("batch.number"));
        m_showMfg = m_context.profile->isShown(QStringLiteral("batch.manufacture_date"));
        m_showExpiry = m_context.profile->isShown(QStringLiteral("batch.expiry_date"));
        m_showMrp = m_context.profile->isShown(QStringLiteral("batch.mrp"));
    }
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("cardTitle"));
    auto* subtitle = new QLabel(purchase.value(u"customer_name").toString(), this);
    subtitle->setObjectName(QStringLiteral("mutedText"));

    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setSpacing(14);
    // An empty received_at means nothing on this purchase has been received yet.
    const bool everReceived = !purchase.value(u"received_at").toString().isEmpty();
    for (const host::Row& line : lines) {
        // Lines without an item have no stock to receive and get no block.
        if (line.value(u"item_id").toString().isEmpty())
            continue;
        auto* block = new Block;
        block->line = line;
        block->name = line.value(u"item_name").toString();
        block->ordered = line.value(u"quantity").toDouble();
        const QVariant rq = line.value(u"received_quantity");
        // On a purchase received before, a null received_quantity counts the whole order as
        // received. For example, 10 ordered with a null value gives received 10 and remaining 0,
        // so the line is skipped below.
        block->received = everReceived ? (rq.isNull() ? block->ordered : rq.toDouble()) : 0;
        block->remaining = roundQuantity(block->ordered - block->received);
        block->tracked = tracked.contains(line.value(u"item_id").toString());
        // The 0.0005 tolerance treats rounding leftovers as fully received.
        if (block->remaining <= 0.0005) {
            delete block;
            continue;
        }
        m_blocks << block;
        const QString unit = line.value(u"unit").toString();
        // The label is rich text because of the bold tag, so the name and the quantity text are
        // both HTML-escaped.
        auto* head = new QLabel(
            QStringLiteral("<b>%1</b>  \u00b7  %2")
                .arg(block->name.toHtmlEscaped(),
                     (block->tracked ? ptext("receipt.tracked",
                                             {{QStringLiteral("quantity"), quantityText(block->remaining)},
                                              {QStringLiteral("unit"), unit}})
                                     : ptext("receipt.untracked",
                                             {{QStringLiteral("quantity"), quantityText(block->remaining)},
                                              {QStringLiteral("unit"), unit}}))
                         .toHtmlEscaped()),
            body);
        bodyLayout->addWidget(head);
        // The ordered, received and remaining progress line appears only when part of the line has
        // already arrived.
        if (block->received > 0.0005)
            bodyLayout->addWidget(new QLabel(
                ptext("receipt.progress", {{QStringLiteral("ordered"), quantityText(block->ordered)},
                                           {QStringLiteral("received"), quantityText(block->received)},
                                           {QStringLiteral("remaining"), quantityText(block->remaining)}}),
                body));
        auto* header = new QWidget(body);
        auto* headerLayout = new QHBoxLayout(header);
        headerLayout->setContentsMargins(12, 0, 0, 0);
        for (const FieldSpec& spec : kFields) {
            const QString name = QLatin1String(spec.name);
            // Quantity, price and discount are always shown; bonus only for tracked items; and the
            // batch columns only for tracked items the profile shows. addPart applies the same
            // rules to each row.
            const bool shown = name == QLatin1String("quantity") || name == QLatin1String("price") ||
                               name == QLatin1String("discount") ||
                               (block->tracked && (name == QLatin1String("bonus") ||
                                                   (name == QLatin1String("batchNumber") && m_showNumber) ||
                                                   (name == QLatin1String("manufactureDate") && m_showMfg) ||
                                                   (name == QLatin1String("expiryDate") && m_showExpiry) ||
                                                   (name == QLatin1String("mrp") && m_showMrp)));
            if (!shown)
                continue;
            auto* caption = new QLabel(ptext(spec.label), header);
            caption->setObjectName(QStringLiteral("mutedText"));
            caption->setFixedWidth(spec.width);
            headerLayout->addWidget(caption);
        }
        headerLayout->addStretch(1);
        bodyLayout->addWidget(header);
        auto* partsBox = new QWidget(body);
        block->parts = new QVBoxLayout(partsBox);
        block->parts->setContentsMargins(12, 0, 0, 0);
        bodyLayout->addWidget(partsBox);
        // The first row starts with the whole remaining quantity.
        addPart(block, block->remaining);
        if (block->tracked) {
            auto* more = new QPushButton(ptext("receipt.split"), body);
            more->setObjectName(QStringLiteral("splitBatch"));
            more->setAutoDefault(false);
            // The block's index is looked up at click time and passed to split, which maps it back
            // to the block.
            connect(more, &QPushButton::clicked, this,
                    [this, block] { split(int(m_blocks.indexOf(block))); });
            auto* row = new QHBoxLayout;
            row->addWidget(more);
            row->addStretch(1);
            bodyLayout->addLayout(row);
        }
    }
    bodyLayout->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);

    m_messages = new QLabel(this);
    m_messages->setObjectName(QStringLiteral("receiptMessages"));
    m_messages->setWordWrap(true);
    m_messages->hide();
    m_paid = new QCheckBox(ptext("receipt.markPaid"), this);
    // Mark as paid is offered only when more than half a cent is still due.
    m_paid->setVisible(purchase.value(u"amount_due").toDouble() > 0.005);
    auto* cancel = new QPushButton(ptext("form.cancel"), this);
    cancel->setAutoDefault(false);
    m_confirm = new QPushButton(ptext("receipt.confirm"), this);
    m_confirm->setObjectName(QStringLiteral("confirmReceipt"));
    m_confirm->setProperty("primary", true);
    m_confirm->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &PurchaseReceiptDialog::confirm);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_paid);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_confirm);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addWidget(scroll, 1);
    layout->addWidget(m_messages);
    layout->addLayout(buttons);
    resize(1180, 620);
    widgets::askBeforeDiscarding(this, m_confirm);
}

void PurchaseReceiptDialog::reject()
{
    if (widgets::mayReject(this))
        QDialog::reject();
}

// Blocks and Parts are plain structs, not QObjects, so they are freed here by hand. Their widgets
// belong to the dialog's widget tree.
PurchaseReceiptDialog::~PurchaseReceiptDialog()
{
    for (Block* block : m_blocks) {
        qDeleteAll(block->rows);
        delete block;
    }
}

bool PurchaseReceiptDialog::markAsPaid() const
{
    // A hidden checkbox never counts, even if it is checked.
    return m_paid->isVisible() && m_paid->isChecked();
}

PurchaseReceiptDialog::Part* PurchaseReceiptDialog::addPart(Block* block, double quantity)
{
    auto* part = new Part;
    part->row = new QWidget;
    auto* grid = new QHBoxLayout(part->row);
    grid->setContentsMargins(0, 0, 0, 0);
    // The line's unit price becomes the price field's placeholder, and updateCost falls back to it
    // when the field is empty.
    const QString price = widgets::fixedInputText(block->line.value(u"unit_price").toDouble());
    auto add = [&](const QString& name, const QString& placeholder, const QString& value, bool shown,
                   int stretch) {
        auto* edit = new QLineEdit(value, part->row);
        edit->setObjectName(name);
        edit->setPlaceholderText(placeholder);
        edit->setToolTip(placeholder);
        edit->setVisible(shown);
        edit->setFixedWidth(widthOf(name));
        if (name == QLatin1String("mrp") || name == QLatin1String("price"))
            widgets::makeAmountInput(edit);
        else if (name == QLatin1String("quantity") || name == QLatin1String("bonus") ||
                 name == QLatin1String("discount"))
            widgets::makeNumberInput(edit);
        Q_UNUSED(stretch);
        grid->addWidget(edit);
        part->fields.insert(name, edit);
        // textEdited fires only on user edits, so a programmatic MRP fill keeps mrpSuggested.
        // textChanged, connected below, also fires on setText, so the cost is recomputed after
        // fills too.
        connect(edit, &QLineEdit::textEdited, this, [this, part, name] {
            if (name == QLatin1String("mrp"))
                part->mrpSuggested = false;
            changed();
        });
        connect(edit, &QLineEdit::textChanged, this, [this, part] { updateCost(part); });
        return edit;
    };
    // Only the first row inherits the line's batch number and MRP; split rows start with empty
    // batch fields.
    const bool first = block->rows.isEmpty();
    add(QStringLiteral("quantity"), ptext("receipt.quantity"), widgets::inputText(quantity, 3), true, 1);
    const bool t = block->tracked;
    QLineEdit* number =
        add(QStringLiteral("batchNumber"), ptext("receipt.batchNumber"),
            first ? block->line.value(u"batch_number").toString() : QString(), t && m_showNumber, 2);
    add(QStringLiteral("manufactureDate"), ptext("receipt.manufactureDate"), QString(), t && m_showMfg, 1);
    QLineEdit* expiry =
        add(QStringLiteral("expiryDate"), ptext("receipt.expiryDate"), QString(), t && m_showExpiry, 1);
    QLineEdit* mrp = add(QStringLiteral("mrp"), ptext("receipt.mrp"), QString(), t && m_showMrp, 1);
    add(QStringLiteral("bonus"), ptext("receipt.bonus"), QString(), t, 1);
    add(QStringLiteral("price"), price, QString(), true, 1); // the line's price shows as the placeholder
    add(QStringLiteral("discount"), ptext("receipt.discount"), QString(), true, 1);
    // An MRP on the line is copied into the first tracked row as a suggestion, not as something
    // the user typed.
    if (first && t && block->line.value(u"mrp").toDouble() > 0) {
        mrp->setText(widgets::fixedInputText(block->line.value(u"mrp").toDouble()));
        part->mrpSuggested = true;
    }
    grid->addSpacing(8);
    part->cost = new QLabel(part->row);
    part->cost->setObjectName(QStringLiteral("mutedText"));
    part->cost->setMinimumWidth(160);
    grid->addWidget(part->cost);
    part->remove = new QPushButton(ptext("receipt.remove"), part->row);
    part->remove->setAutoDefault(false);
    part->remove->setVisible(t);
    grid->addWidget(part->remove);
    grid->addStretch(1);
    // The last row of a block cannot be removed. The row widget uses deleteLater because this runs
    // inside its own button's clicked signal, while the Part struct is deleted at once.
    connect(part->remove, &QPushButton::clicked, this, [this, block, part] {
        if (block->rows.size() <= 1)
            return;
        block->rows.removeOne(part);
        part->row->deleteLater();
        delete part;
        changed();
    });
    // Leaving the batch number or expiry field triggers a batch lookup for this row.
    connect(number, &QLineEdit::editingFinished, this, [this, block, part] { lookUpBatch(block, part); });
    connect(expiry, &QLineEdit::editingFinished, this, [this, block, part] { lookUpBatch(block, part); });
    block->rows << part;
    block->parts->addWidget(part->row);
    updateCost(part);
    // The rest of a line already received into a batch goes to that same batch unless the user says
    // otherwise: its dates and MRP come with the number, so confirming as it stands adds to it.
    const QString lineBatch = block->line.value(u"batch_id").toString();
    // Only a first tracked row whose line already points at a batch and carries a batch number is
    // filled from that exact batch, matched by id among the batches with that number.
    if (first && t && !lineBatch.isEmpty() && !number->text().trimmed().isEmpty()) {
        const auto found = core::inventory::batchesWithNumber(
            m_context.adapter, m_context.organisation.organisationId(),
            block->line.value(u"item_id").toString(), number->text().trimmed());
        if (found) {
            for (const host::Row& batch : *found) {
                if (batch.value(u"id").toString() == lineBatch) {
                    fillFromBatch(part, batch);
                    break;
                }
            }
        }
    }
    return part;
}

// The new row gets what is still unassigned, clamped at zero; text that does not parse counts as
// 0. For example, with remaining 10 and rows of 6 and 3, the new row gets 1; with rows of 7 and 5,
// it gets 0.
void PurchaseReceiptDialog::split(int line)
{
    if (line < 0 || line >= m_blocks.size())
        return;
    Block* block = m_blocks.at(line);
    double assigned = 0;
    for (Part* part : block->rows) {
        bool bad = false;
        assigned += numberIn(part->fields.value(QStringLiteral("quantity")), &bad).value_or(0);
    }
    addPart(block, std::max(0.0, roundQuantity(block->remaining - assigned)));
    changed();
}

// Returns nullptr for any line or part index out of range.
QLineEdit* PurchaseReceiptDialog::field(int line, int part, const QString& name) const
{
    if (line < 0 || line >= m_blocks.size() || part < 0 || part >= m_blocks.at(line)->rows.size())
        return nullptr;
    return m_blocks.at(line)->rows.at(part)->fields.value(name);
}

void PurchaseReceiptDialog::updateCost(Part* part)
{
    // While addPart is still filling the row (for example the MRP setText before the cost label
    // exists), textChanged can fire early; the guard skips that.
    if (!part->cost || part->fields.size() < 8)
        return; // still being built
    // Parse failures are ignored here: bad fields simply count as empty for the live cost display.
    bool bad = false;
    const double quantity = numberIn(part->fields.value(QStringLiteral("quantity")), &bad).value_or(0);
    const QLineEdit* priceEdit = part->fields.value(QStringLiteral("price"));
    // An empty price falls back to the placeholder, which is the line's unit price, and then to 0
    // if that does not parse.
    const double price =
        numberIn(priceEdit, &bad).value_or(widgets::typedNumber(priceEdit->placeholderText()).value_or(0));
    const double discount = numberIn(part->fields.value(QStringLiteral("discount")), &bad).value_or(0);
    const double bonus = numberIn(part->fields.value(QStringLiteral("bonus")), &bad).value_or(0);
    // partCostPerUnit may return nothing, and then the cost label is cleared.
    const auto cost = core::purchases::partCostPerUnit(quantity, price, discount, bonus);
    part->cost->setText(
        cost ? ptext("receipt.costPerUnit", {{QStringLiteral("cost"), QString::number(*cost, 'f', 4)}})
             : QString());
}

// Untracked blocks are ignored. With a batch number and an empty expiry, one matching batch fills
// the row directly, and several matches open a menu to pick one. If the expiry is already typed,
// the row is left as it is.
void PurchaseReceiptDialog::lookUpBatch(Block* block, Part* part)
{
    if (!block->tracked)
        return;
    const QString business = m_context.organisation.organisationId();
    const QString itemId = block->line.value(u"item_id").toString();
    const QString number = part->fields.value(QStringLiteral("batchNumber"))->text().trimmed();
    QLineEdit* mrp = part->fields.value(QStringLiteral("mrp"));
    auto use = [this, part](const host::Row& batch) { fillFromBatch(part, batch); };
    if (!number.isEmpty()) {
        const auto found = core::inventory::batchesWithNumber(m_context.adapter, business, itemId, number);
        if (found && found->size() == 1 &&
            part->fields.value(QStringLiteral("expiryDate"))->text().trimmed().isEmpty()) {
            use(found->first());
        } else if (found && found->size() > 1 &&
                   part->fields.value(QStringLiteral("expiryDate"))->text().trimmed().isEmpty()) {
            QMenu menu(this);
            menu.setObjectName(QStringLiteral("batchChoice"));
            menu.addSection(ptext("receipt.severalBatches"));
            for (const host::Row& batch : *found) {
                const QString expiry = batch.value(u"expiry_date").toString();
                const double value = batch.value(u"mrp").toDouble();
                QAction* action = menu.addAction(
                    ptext("receipt.useBatch",
                          {{QStringLiteral("expiry"),
                            expiry.isEmpty()
                                ? ptext("receipt.noExpiry")
                                : QDate::fromString(expiry, Qt::ISODate).toString(QStringLiteral("MM/yyyy"))},
                           {QStringLiteral("mrp"), value > 0 ? money(value) : ptext("receipt.none")}}));
                connect(action, &QAction::triggered, this, [use, batch] { use(batch); });
            }
            // The menu blocks until a choice is made or it is dismissed; choosing an entry calls
            // fillFromBatch.
            menu.exec(part->row->mapToGlobal(QPoint(0, part->row->height())));
        }
    }
    const bool identity =
        !number.isEmpty() || !part->fields.value(QStringLiteral("expiryDate"))->text().trimmed().isEmpty();
    // Once the row identifies a batch by number or expiry, an empty visible MRP gets the item's
    // latest MRP as a suggestion. Both the query result and the optional inside it must hold a
    // value.
    if (identity && m_showMrp && mrp->text().trimmed().isEmpty()) {
        const auto latest = core::inventory::latestMrp(m_context.adapter, business, itemId);
        if (latest && latest->has_value()) {
            mrp->setText(widgets::fixedInputText(**latest));
            part->mrpSuggested = true;
        }
    }
}

// Dates are shown as MM/yyyy; a missing or unparsable date gives an invalid QDate, which formats
// as an empty string. The MRP is overwritten only when the batch has a positive MRP and then
// counts as typed, since mrpSuggested is cleared.
void PurchaseReceiptDialog::fillFromBatch(Part* part, const host::Row& batch)
{
    part->fields.value(QStringLiteral("manufactureDate"))
        ->setText(QDate::fromString(batch.value(u"manufacture_date").toString(), Qt::ISODate)
                      .toString(QStringLiteral("MM/yyyy")));
    part->fields.value(QStringLiteral("expiryDate"))
        ->setText(QDate::fromString(batch.value(u"expiry_date").toString(), Qt::ISODate)
                      .toString(QStringLiteral("MM/yyyy")));
    if (batch.value(u"mrp").toDouble() > 0) {
        part->fields.value(QStringLiteral("mrp"))
            ->setText(widgets::fixedInputText(batch.value(u"mrp").toDouble()));
        part->mrpSuggested = false;
    }
    changed();
}

// Any edit resets m_warned, so the next confirm shows the warnings again, and it hides any message
// shown.
void PurchaseReceiptDialog::changed()
{
    m_warned = false;
    if (m_messages) // not yet made while the first rows are filled in
        m_messages->hide();
}

// Builds the receipt plan and collects problem texts. A row with bad or negative quantity is
// reported and skipped; an empty or near-zero quantity is skipped silently, along with the rest of
// that row. For example, remaining 5 with rows of 3 and 2.5 gives 5.5, which exceeds 5.0005 and
// reports tooMuch.
core::purchases::ReceiptPlan PurchaseReceiptDialog::plan(QStringList* problems) const
{
    core::purchases::ReceiptPlan result;
    // Texts are de-duplicated, so the same error from two rows of a line appears only once.
    auto problem = [problems](const QString& text) {
        if (!problems->contains(text))
            *problems << text;
    };
    const bool requireNumber =
        m_context.profile && m_context.profile->isRequired(QStringLiteral("batch.number"));
    const bool requireMfg =
        m_context.profile && m_context.profile->isRequired(QStringLiteral("batch.manufacture_date"));
    const bool requireExpiry =
        m_context.profile && m_context.profile->isRequired(QStringLiteral("batch.expiry_date"));
    const bool requireMrp = m_context.profile && m_context.profile->isRequired(QStringLiteral("batch.mrp"));
    for (Block* block : m_blocks) {
        const core::i18n::Values name{{QStringLiteral("name"), block->name}};
        core::purchases::ReceiptPlanLine line{block->line.value(u"id").toString(), {}};
        double total = 0;
        for (Part* row : block->rows) {
            auto text = [row](const char* field) {
                return row->fields.value(QLatin1String(field))->text().trimmed();
            };
            bool bad = false;
            const std::optional<double> quantity =
                numberIn(row->fields.value(QStringLiteral("quantity")), &bad);
            if (bad || (quantity && *quantity < 0)) {
                problem(ptext("receipt.errors.quantity", name));
                continue;
            }
            if (!quantity || *quantity <= 0.0005)
                continue;
            core::purchases::ReceiptPart part;
            part.quantity = roundQuantity(*quantity);
            if (block->tracked) {
                part.batchNumber = text("batchNumber");
                if (!text("manufactureDate").isEmpty()) {
                    const auto date = core::settings::parseMonthYearDate(text("manufactureDate"),
                                                                         core::settings::MonthDay::First);
                    if (!date)
                        problem(ptext("receipt.errors.manufactureDate", name));
                    part.manufactureDate = date.value_or(QString());
                }
                if (!text("expiryDate").isEmpty()) {
                    const auto date = core::settings::parseMonthYearDate(text("expiryDate"),
                                                                         core::settings::MonthDay::Last);
                    if (!date)
                        problem(ptext("receipt.errors.expiryDate", name));
                    part.expiryDate = date.value_or(QString());
                }
                bool badMrp = false;
                part.mrp = numberIn(row->fields.value(QStringLiteral("mrp")), &badMrp);
                if (badMrp)
                    problem(ptext("receipt.errors.mrp", name));
                // A suggested MRP is passed on as not typed.
                part.mrpTyped = !row->mrpSuggested;
                bool badBonus = false;
                part.bonusQuantity =
                    numberIn(row->fields.value(QStringLiteral("bonus")), &badBonus).value_or(0);
                if (badBonus || part.bonusQuantity < 0)
                    problem(ptext("receipt.errors.bonus", name));
                // All required fields missing from one row are joined into a single fill-in
                // message.
                QStringList missing;
                if (requireNumber && part.batchNumber.isEmpty())
                    missing << ptext("receipt.batchNumber");
                if (requireMfg && text("manufactureDate").isEmpty())
                    missing << ptext("receipt.manufactureDate");
                if (requireExpiry && text("expiryDate").isEmpty())
                    missing << ptext("receipt.expiryDate");
                if (requireMrp && text("mrp").isEmpty())
                    missing << ptext("receipt.mrp");
                if (!missing.isEmpty())
                    problem(ptext("receipt.errors.fillIn",
                                  {{QStringLiteral("name"), block->name},
                                   {QStringLiteral("fields"), missing.join(QStringLiteral(", "))}}));
            }
            bool badPrice = false;
            part.unitPrice = numberIn(row->fields.value(QStringLiteral("price")), &badPrice);
            if (badPrice || (part.unitPrice && *part.unitPrice < 0))
                problem(ptext("receipt.errors.price", name));
            bool badDiscount = false;
            part.discountPercent = numberIn(row->fields.value(QStringLiteral("discount")), &badDiscount);
            // The discount is a percentage and must lie between 0 and 100.
            if (badDiscount ||
                (part.discountPercent && (*part.discountPercent < 0 || *part.discountPercent > 100)))
                problem(ptext("receipt.errors.discount", name));
            total += part.quantity;
            line.parts << part;
        }
        if (roundQuantity(total) > block->remaining + 0.0005)
            problem(ptext("receipt.errors.tooMuch",
                          {{QStringLiteral("name"), block->name},
                           {QStringLiteral("total"), quantityText(total)},
                           {QStringLiteral("remaining"), quantityText(block->remaining)}}));
        if (!line.parts.isEmpty())
            result << line;
    }
    // Asking for nothing is itself a problem, but only when no other problem has been found.
    if (result.isEmpty() && problems->isEmpty())
        problem(ptext("receipt.nothingArrived"));
    return result;
}

// Gathers notes that do not block the receipt: expired batches, tracked rows with no batch number,
// no expiry and no typed MRP, lines left partly open, and batch numbers that already exist with a
// different expiry. The grouped notes come first in that order, followed by one note for each
// clashing batch.
QStringList PurchaseReceiptDialog::warnings(const core::purchases::ReceiptPlan& plan) const
{
    QStringList expired, noDetails, open, list;
    const QString today = core::Clock::today().toString(Qt::ISODate);
    const QString business = m_context.organisation.organisationId();
    for (Block* block : m_blocks) {
        double total = 0;
        for (const core::purchases::ReceiptPlanLine& line : plan) {
            if (line.lineId != block->line.value(u"id").toString())
                continue;
            for (const core::purchases::ReceiptPart& part : line.parts) {
                total += part.quantity;
                if (!block->tracked)
                    continue;
                // Both dates are ISO strings, so comparing them as text compares them by date.
                if (!part.expiryDate.isEmpty() && part.expiryDate < today)
                    expired << QStringLiteral("%1 (%2)").arg(
                        block->name,
                        QDate::fromString(part.expiryDate, Qt::ISODate).toString(QStringLiteral("MM/yyyy")));
                // A suggested MRP does not count as a detail here; only one the user typed does.
                if (part.batchNumber.isEmpty() && part.expiryDate.isEmpty() && !(part.mrpTyped && part.mrp))
                    noDetails << block->name;
                if (!part.batchNumber.isEmpty()) {
                    const auto found = core::inventory::batchesWithNumber(
                        m_context.adapter, business, block->line.value(u"item_id").toString(),
                        part.batchNumber);
                    if (found && !found->isEmpty()) {
                        bool same = false;
                        // Any existing batch with this number and the same expiry (both empty
                        // included) means the receipt adds to it, so there is no warning.
                        for (const host::Row& batch : *found)
                            same = same || batch.value(u"expiry_date").toString() == part.expiryDate;
                        if (!same) {
                            // When no batch matches, the note describes the first batch found with
                            // that number.
                            const host::Row& batch = found->first();
                            const QString expiry = batch.value(u"expiry_date").toString();
                            const double mrp = batch.value(u"mrp").toDouble();
                            list << ptext(mrp > 0 ? "receipt.warnings.existingBatch"
                                                  : "receipt.warnings.existingBatchNoMrp",
                                          {{QStringLiteral("item"), block->name},
                                           {QStringLiteral("batch"), part.batchNumber},
                                           {QStringLiteral("expiry"),
                                            expiry.isEmpty() ? ptext("receipt.noExpiry")
                                                             : QDate::fromString(expiry, Qt::ISODate)
                                                                   .toString(QStringLiteral("MM/yyyy"))},
                                           {QStringLiteral("mrp"), money(mrp)}});
                        }
                    }
                }
            }
        }
        // A line whose parts fall short of the remaining quantity will stay open after the
        // receipt.
        if (total < block->remaining - 0.0005)
            open << block->name;
    }
    QStringList result;
    if (!expired.isEmpty())
        result << ptext("receipt.warnings.expired",
                        {{QStringLiteral("items"), expired.join(QStringLiteral(", "))}});
    if (!noDetails.isEmpty())
        result << ptext("receipt.warnings.noDetails",
                        {{QStringLiteral("items"), noDetails.join(QStringLiteral(", "))}});
    if (!open.isEmpty())
        result << ptext("receipt.warnings.staysOpen",
                        {{QStringLiteral("items"), open.join(QStringLiteral(", "))}});
    result << list;
    return result;
}

// Problems always stop the receipt. Warnings stop it once and set m_warned, so a second press with
// no edits in between goes ahead.
bool PurchaseReceiptDialog::confirm()
{
    QStringList problems;
    const core::purchases::ReceiptPlan receipt = plan(&problems);
    if (!problems.isEmpty()) {
        m_messages->setProperty("tone", "danger");
        m_messages->setText(problems.join(QLatin1Char('\n')));
        m_messages->show();
        return false;
    }
    if (!m_warned) {
        const QStringList notes = warnings(receipt);
        if (!notes.isEmpty()) {
            m_warned = true;
            m_messages->setProperty("tone", "warning");
            m_messages->setText(notes.join(QLatin1Char('\n')) + QLatin1Char('\n') +
                                ptext("receipt.pressAgain"));
            m_messages->show();
            return false;
        }
    }
    const auto context = purchaseContext(m_context);
    core::purchases::StatusOptions options;
    options.receipt = receipt;
    // Without a purchase context, its error becomes the result and is shown like any other
    // failure.
    const auto done = context ? core::purchases::updateInvoiceStatus(m_context.adapter, *context,
                                                                     m_purchase.value(u"id").toString(),
                                                                     QStringLiteral("received"), options)
                              : core::Result<std::optional<core::purchases::ReceiveOutcome>>(context.error());
    if (!done) {
        // The generic Failed code shows the receipt.failed text; other errors show their own
        // message.
        const QString message =
            done.error().is(core::ErrorCode::Failed) ? ptext("receipt.failed") : done.error().message;
        m_messages->setProperty("tone", "danger");
        m_messages->setText(message);
        m_messages->show();
        return false;
    }
    m_context.toasts.show(ptext("receipt.confirmed"), shell::ToastOverlay::Kind::Success);
    accept();
    return true;
}

PurchaseReceiptFlow::PurchaseReceiptFlow(shell::AppContext& context, const QString& purchaseId,
                                         QWidget* parent)
    : m_context(context), m_id(purchaseId), m_parent(parent)
{
}

// Returns true when the purchase was received; m_markAsPaid then holds the user's choice.
bool PurchaseReceiptFlow::run()
{
    const QString business = m_context.organisation.organisationId();
    const auto purchaseQuery = core::purchases::purchaseQuery(business, m_id, core::Clock::today());
    const auto purchase = m_context.adapter.getAll(purchaseQuery.sql, purchaseQuery.params);
    const auto linesQuery = core::purchases::purchaseLinesQuery(business, m_id);
    const auto lines = m_context.adapter.getAll(linesQuery.sql, linesQuery.params);
    // A missing purchase row or a failed query stops here with a toast.
    if (!purchase || purchase->isEmpty() || !lines) {
        m_context.toasts.showError(ptext("receipt.openFailed"));
        return false;
    }
    QStringList items;
    for (const host::Row& line : *lines)
        items << line.value(u"item_id").toString();
    const auto tracked = core::purchases::trackedItems(m_context.adapter, business, items);
    if (!tracked) {
        m_context.toasts.showError(ptext("receipt.trackedFailed"));
        return false;
    }
    const host::Row& row = purchase->first();
    const bool partly = row.value(u"partly_received").toInt() == 1;
    // The one-click path is offered only when no item is tracked and nothing has been received
    // yet.
    if (tracked->isEmpty() && !partly) {
        QMessageBox ask(QMessageBox::Question, ptext("receipt.simpleTitle"), ptext("receipt.simpleQuestion"),
                        QMessageBox::Cancel, m_parent);
        ask.setObjectName(QStringLiteral("simpleReceipt"));
        QPushButton* confirm = ask.addButton(ptext("receipt.simpleConfirm"), QMessageBox::AcceptRole);
        QPushButton* detailed = ask.addButton(ptext("receipt.notEverything"), QMessageBox::ActionRole);
        // The checkbox has no parent; setCheckBox gives it to the message box, and otherwise it is
        // deleted here.
        auto* paid = new QCheckBox(ptext("receipt.markPaid"));
        if (row.value(u"amount_due").toDouble() > 0.005)
            ask.setCheckBox(paid);
        else
            delete paid;
        ask.setDefaultButton(confirm);
        ask.exec();
        if (ask.clickedButton() == confirm) {
            const auto context = purchaseContext(m_context);
            // Without receipt options, the whole purchase is marked received.
            const bool done = context && core::purchases::updateInvoiceStatus(
                                             m_context.adapter, *context, m_id, QStringLiteral("received"));
            if (!done) {
                m_context.toasts.showError(ptext("receipt.simpleFailed"));
                return false;
            }
            m_context.toasts.show(ptext("receipt.confirmed"), shell::ToastOverlay::Kind::Success);
            // The mark-paid choice is stored only after the receipt has succeeded.
            m_markAsPaid = ask.checkBox() && ask.checkBox()->isChecked();
            return true;
        }
        // Cancel or closing the box ends the flow; only the not-everything button falls through to
        // the detailed dialog.
        if (ask.clickedButton() != detailed)
            return false;
    }
    PurchaseReceiptDialog dialog(m_context, row, *lines, *tracked, m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_markAsPaid = dialog.markAsPaid();
    return true;
}

} // namespace ui::purchases
