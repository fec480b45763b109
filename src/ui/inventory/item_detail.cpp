/*
 * Shows one item in detail. Two LiveQuery objects feed it, one for the item record and one for its
 * history, and showRecord and showHistory rebuild their parts from scratch whenever those rows
 * change. setItemId points both queries at an item and redraws both parts at once. The select
 * prompt and the scroll area swap depending on whether the record query returned a row. showRecord
 * hands the row to the BatchesCard, which loads its own batch data. The buttons open modal dialogs
 * or delete through deleteWithTrash, and deleted is emitted only after a successful delete.
 */
#include "item_detail.h"

#include "batches_card.h"
#include "core/data/adapter.h"
#include "core/data/history_reader.h"
#include "core/i18n/currency_format.h"
#include "core/i18n/date_format.h"
#include "core/identity/organisation_context.h"
#include "core/inventory/item_operations.h"
#include "core/inventory/item_queries.h"
#include "core/inventory/stock_numbers.h"
#include "core/inventory/stock_status.h"
#include "core/safety/delete_with_trash.h"
#include "core/settings/item_field_choices.h"
#include "core/settings/own_field_values.h"
#include "inventory_text.h"
#include "item_display.h"
#include "stock_adjustment_dialog.h"
#include "stock_ledger_dialog.h"
#include "substitutes_dialog.h"
#include "ui/settings/business_profile_provider.h"
#include "ui/shell/app_context.h"
#include "ui/shell/live_query.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/screen_format.h"
#include "ui/widgets/stat_cell.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace ui::inventory {

namespace {

// The frame gets the object name "card" and a "part" property naming which card it is.
QFrame* card(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("card"));
    frame->setProperty("part", QLatin1String(name));
    return frame;
}

// The value's label is returned when a choice matches. An unknown value, say one no longer
// offered, is returned unchanged.
QString choiceLabel(const QList<core::settings::FieldChoice>& choices, const QString& value)
{
    for (const core::settings::FieldChoice& choice : choices) {
        if (choice.value == value)
            return choice.label;
    }
    return value;
}

// m_attributes renders rich text, so data values are escaped to show characters such as < and &
// literally.
QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace

ItemDetail::ItemDetail(shell::AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("itemDetail"));
    // Permissions are read once here. The visibility of Edit, Delete and Adjust is set from them
    // and not revisited.
    const bool manage = m_context.organisation.can(QStringLiteral("items.manage"));
    const bool adjust = m_context.organisation.can(QStringLiteral("stock.adjust"));
    m_query = new shell::LiveQuery(m_context.adapter, this);
    connect(m_query, &shell::LiveQuery::rowsChanged, this, &ItemDetail::showRecord);
    m_history = new shell::LiveQuery(m_context.adapter, this);
    connect(m_history, &shell::LiveQuery::rowsChanged, this, &ItemDetail::showHistory);
    // A change of screen format redraws both parts from the rows the queries already hold.
    widgets::onScreenFormatChange(this, [this] {
        showRecord();
        showHistory();
    });

    m_prompt = new widgets::EmptyState(invText("page.selectPrompt"), QString(), this);
    // A profile change can show or hide fields, so the record is redrawn.
    if (m_context.profile)
        connect(m_context.profile, &settings::BusinessProfileProvider::changed, this,
                &ItemDetail::showRecord);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("itemDetailScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_body = new QWidget(scroll);
    m_body->setObjectName(QStringLiteral("itemDetailBody"));
    scroll->setWidget(m_body);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 8, 0);
    body->setSpacing(10);

    // Head: name, badges, actions.
    QFrame* head = card(m_body, "head");
    m_name = new QLabel(head);
    m_name->setObjectName(QStringLiteral("cardTitle"));
    m_name->setWordWrap(true);
    m_typeBadge = new QLabel(head);
    m_typeBadge->setObjectName(QStringLiteral("fieldTag"));
    m_category = new QLabel(head);
    m_category->setObjectName(QStringLiteral("statHint"));
    m_inactive = new QLabel(invText("detail.inactive"), head);
    m_inactive->setObjectName(QStringLiteral("fieldTag"));
    m_inactive->setProperty("tone", QStringLiteral("warning"));
    m_edit = new QPushButton(invText("detail.edit"), head);
    m_edit->setObjectName(QStringLiteral("editItem"));
    m_edit->setVisible(manage);
    m_delete = new QPushButton(invText("detail.delete"), head);
    m_delete->setObjectName(QStringLiteral("deleteItem"));
    m_delete->setProperty("destructive", true);
    m_delete->setVisible(manage);
    connect(m_edit, &QPushButton::clicked, this, &ItemDetail::editRequested);
    connect(m_delete, &QPushButton::clicked, this, &ItemDetail::deleteItem);
    auto* badges = new QHBoxLayout;
    badges->addWidget(m_typeBadge);
    badges->addWidget(m_inactive);
    badges->addWidget(m_category, 1);
    auto* actions = new QHBoxLayout;
    actions->addWidget(m_name, 1);
    actions->addWidget(m_edit);
    actions->addWidget(m_delete);
    auto* headLayout = new QVBoxLayout(head);
    headLayout->addLayout(actions);
    headLayout->addLayout(badges);
    body->addWidget(head);

    // The stock banner.
    m_banner = new QFrame(m_body);
    m_banner->setObjectName(QStringLiteral("notice"));
    m_banner->setProperty("kind", QStringLiteral("error"));
    m_bannerTitle = new QLabel(m_banner);
    m_bannerTitle->setObjectName(QStringLiteral("subsectionTitle"));
    m_bannerText = new QLabel(m_banner);
    m_bannerText->setObjectName(QStringLiteral("noticeText"));
    m_bannerText->setWordWrap(true);
    auto* restock = new QPushButton(invText("detail.restock"), m_banner);
    restock->setObjectName(QStringLiteral("restockButton"));
    connect(restock, &QPushButton::clicked, this,
            [this] { m_context.toasts.show(invText("page.restockSoon"), shell::ToastOverlay::Kind::Info); });
    auto* bannerText = new QVBoxLayout;
    bannerText->addWidget(m_bannerTitle);
    bannerText->addWidget(m_bannerText);
    auto* bannerLayout = new QHBoxLayout(m_banner);
    bannerLayout->addLayout(bannerText, 1);
    bannerLayout->addWidget(restock, 0, Qt::AlignVCenter);
    body->addWidget(m_banner);

    // Price cards.
    m_salePrice = new widgets::StatCell(invText("detail.salePrice"), m_body);
    m_salePrice->setObjectName(QStringLiteral("salePriceCell"));
    m_costPrice = new widgets::StatCell(invText("detail.costPrice"), m_body);
    m_costPrice->setObjectName(QStringLiteral("costPriceCell"));
    m_margin = new widgets::StatCell(invText("detail.margin"), m_body);
    m_margin->setObjectName(QStringLiteral("marginCell"));
    auto* prices = new QHBoxLayout;
    prices->addWidget(m_salePrice);
    prices->addWidget(m_costPrice);
    prices->addWidget(m_margin);
    body->addLayout(prices);

    // Stock.
    m_stockCard = card(m_body, "stock");
    auto* stockTitle = new QLabel(invText("detail.currentStock"), m_stockCard);
    stockTitle->setObjectName(QStringLiteral("statLabel"));
    m_stock = new QLabel(m_stockCard);
    m_stock->setObjectName(QStringLiteral("statValue"));
    m_alert = new QLabel(m_stockCard);
    m_alert->setObjectName(QStringLiteral("statHint"));
    m_substitutes = new QPushButton(invText("detail.substitutes"), m_stockCard);
    m_substitutes->setObjectName(QStringLiteral("substitutesButton"));
    connect(m_substitutes, &QPushButton::clicked, this, &ItemDetail::openSubstitutes);
    m_adjust = new QPushButton(invText("detail.adjustStock"), m_stockCard);
    m_adjust->setObjectName(QStringLiteral("adjustStockButton"));
    m_adjust->setVisible(adjust);
    connect(m_adjust, &QPushButton::clicked, this, &ItemDetail::openAdjustment);
    auto* stockText = new QVBoxLayout;
    stockText->addWidget(stockTitle);
    stockText->addWidget(m_stock);
    stockText->addWidget(m_alert);
    auto* stockLayout = new QHBoxLayout(m_stockCard);
    stockLayout->addLayout(stockText, 1);
    stockLayout->addWidget(m_substitutes, 0, Qt::AlignVCenter);
    stockLayout->addWidget(m_adjust, 0, Qt::AlignVCenter);
    body->addWidget(m_stockCard);

    // Attributes and description.
    QFrame* attributes = card(m_body, "attributes");
    m_attributes = new QLabel(attributes);
    m_attributes->setObjectName(QStringLiteral("itemAttributes"));
    m_attributes->setTextFormat(Qt::RichText);
    m_attributes->setWordWrap(true);
    m_description = new QLabel(attributes);
    m_description->setObjectName(QStringLiteral("itemDescription"));
    m_description->setWordWrap(true);
    auto* attributesLayout = new QVBoxLayout(attributes);
    attributesLayout->addWidget(m_attributes);
    attributesLayout->addWidget(m_description);
    body->addWidget(attributes);

    m_batches = new BatchesCard(m_context, m_body);
    body->addWidget(m_batches);

    // History.
    QFrame* history = card(m_body, "history");
    auto* historyTitle = new QLabel(invText("detail.history"), history);
    historyTitle->setObjectName(QStringLiteral("subsectionTitle"));
    m_ledger = new QPushButton(invText("detail.fullLedger"), history);
    m_ledger->setObjectName(QStringLiteral("fullLedgerButton"));
    connect(m_ledger, &QPushButton::clicked, this, &ItemDetail::openLedger);
    auto* historyHead = new QHBoxLayout;
    historyHead->addWidget(historyTitle, 1);
    historyHead->addWidget(m_ledger);
    m_historyRows = new QVBoxLayout;
    m_historyRows->setSpacing(6);
    auto* historyLayout = new QVBoxLayout(history);
    historyLayout->addLayout(historyHead);
    historyLayout->addLayout(m_historyRows);
    body->addWidget(history);
    body->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_prompt);
    layout->addWidget(scroll, 1);
    scroll->hide();
    // This slot is connected after showRecord, and Qt calls slots in connection order, so m_record
    // is already updated when it decides between the prompt and the scroll area.
    connect(m_query, &shell::LiveQuery::rowsChanged, scroll, [this, scroll] {
        scroll->setVisible(m_record.size() > 0);
        m_prompt->setVisible(m_record.size() == 0);
    });
}

void ItemDetail::setItemId(const QString& itemId)
{
    m_itemId = itemId;
    // An empty id clears both queries, which leaves an empty record and empty history.
    if (itemId.isEmpty()) {
        m_query->setQuery(QString());
        m_history->setQuery(QString());
    } else {
        const core::data::SqlQuery query =
            core::inventory::itemDetailQuery(m_context.organisation.organisationId(), itemId);
        m_query->setQuery(query.sql, query.params);
        const core::data::SqlQuery history =
            core::data::itemHistoryQuery(m_context.organisation.organisationId(), itemId);
        m_history->setQuery(history.sql, history.params);
    }
    showRecord();
    showHistory();
    // The signal is emitted by hand so the prompt and scroll toggle runs at once with the fresh
    // m_record, even if the query itself emits nothing. This also runs showRecord a second time.
    Q_EMIT m_query->rowsChanged();
}

void ItemDetail::showRecord()
{
    // An empty id forces an empty Row. Otherwise the first query row is used, and it is empty when
    // the query returned none.
    m_record = m_itemId.isEmpty() ? host::Row() : m_query->rows().value(0);
    // With no record the batches card is hidden. The other labels keep their last text, which
    // stays hidden inside the scroll area.
    if (m_record.size() == 0) {
        m_batches->setItem(host::Row());
        return;
    }
    const core::i18n::FormatSettings& settings = widgets::screenFormat();
    const host::Row& row = m_record;
    const QString type = row.value(u"type").toString();
    // Any type other than "service" counts as a product.
    const bool product = type != QLatin1String("service");
    const QString unit = row.value(u"unit").toString();
    const double stock = row.value(u"stock_quantity").toDouble();
    const double alert = row.value(u"low_stock_alert").toDouble();
    const double sale = row.value(u"sale_price").toDouble();
    const double purchase = row.value(u"purchase_price").toDouble();

    m_name->setText(row.value(u"name").toString());
    m_typeBadge->setText(product ? invText("detail.product") : invText("detail.service"));
    m_category->setText(row.value(u"category_name").toString());
    m_inactive->setVisible(row.value(u"is_active").toInt() == 0);

    const core::inventory::StockStatus status = core::inventory::stockStatus(type, stock, alert);
    const core::i18n::Values values{{QStringLiteral("quantity"), core::inventory::quantityText(stock)},
                                    {QStringLiteral("unit"), unit},
                                    {QStringLiteral("alert"), core::inventory::quantityText(alert)}};
    // The banner title and text are set for below zero, out of stock and low stock, in that
    // precedence. Whether the banner shows depends on needsRestock below.
    if (status.belowZero) {
        m_bannerTitle->setText(invText("detail.belowZero"));
        m_bannerText->setText(invText("detail.belowZeroText", values));
    } else if (status.outOfStock) {
        m_bannerTitle->setText(invText("detail.outOfStock"));
        m_bannerText->setText(invText("detail.outOfStockText"));
    } else if (status.lowStock) {
        m_bannerTitle->setText(invText("detail.lowStock"));
        m_bannerText->setText(invText("detail.lowStockText", values));
    }
    // The banner kind is error for out of stock and warning for every other state.
    m_banner->setProperty("kind", status.outOfStock ? QStringLiteral("error") : QStringLiteral("warning"));
    // The style reads the property when polished: polish again so the banner takes its colour.
    m_banner->style()->unpolish(m_banner);
    m_banner->style()->polish(m_banner);
    m_banner->setVisible(status.needsRestock);

    m_salePrice->setAmount(sale, settings);
    m_costPrice->setAmount(purchase, settings);
    // The cost cell is hidden when the purchase price is 0 or less.
    m_costPrice->setVisible(purchase > 0);
    if (sale > 0) {
        // The margin is a percentage of the sale price. For example, sale 200 and purchase 150
        // give 25.0%, with a hint of 50 in currency, trending up and positive. A purchase of 250
        // gives -25.0%, trending down. A sale of 0 or less never reaches this line, which avoids
        // division by zero.
        const double margin = (sale - purchase) / sale * 100;
        m_margin->setValue(QString::number(margin, 'f', 1) + QLatin1Char('%'));
        m_margin->setHint(core::i18n::formatCurrency(sale - purchase, settings),
                          margin >= 0 ? widgets::StatCell::Trend::Up : widgets::StatCell::Trend::Down,
                          margin >= 0 ? widgets::StatCell::Tone::Positive
                                      : widgets::StatCell::Tone::Negative);
    } else {
        m_margin->setValue(invText("formats.none"));
        m_margin->setHint(QString());
    }

    // The stock card is shown only for products.
    m_stockCard->setVisible(product);
    m_stock->setText(core::inventory::quantityText(stock) + QLatin1Char(' ') + unit);
    m_alert->setText(invText("detail.lowStockAlert", values));
    // Substitutes needs the generic name field to be shown by the profile and a non-blank generic
    // name on the row. Without a profile provider the button is hidden.
    const bool genericShown =
        m_context.profile && m_context.profile->isShown(QStringLiteral("item.generic_name"));
    m_substitutes->setVisible(genericShown && !row.value(u"generic_name").toString().trimmed().isEmpty());

    // Attributes the profile shows.
    QStringList lines;
    // Fields are looked up for this item's type; without a profile provider all of them are shown.
    auto shown = [&](const char* key) {
        return !m_context.profile || m_context.profile->isShown(QLatin1String(key), type);
    };
    // Blank values add no line. Label and value are escaped before the bold markup is added.
    auto line = [&](const QString& label, const QString& value) {
        if (!value.trimmed().isEmpty())
            lines << QStringLiteral("<b>%1</b>: %2").arg(escaped(label), escaped(value));
    };
    if (shown("item.sku"))
        line(invText("detail.sku"), row.value(u"sku").toString());
    // The unit is listed whatever the profile says.
    line(invText("detail.unit"), unit);
    // The tax rate is listed only when it is above 0, with 2 decimals.
    if (row.value(u"tax_rate").toDouble() > 0)
        line(invText("detail.taxRate"), plainNumber(row.value(u"tax_rate"), 2) + QLatin1Char('%'));
    if (shown("item.generic_name"))
        line(invText("detail.genericName"), row.value(u"generic_name").toString());
    if (shown("item.strength"))
        line(invText("detail.strength"), row.value(u"strength").toString());
    if (shown("item.dosage_form") && !row.value(u"dosage_form").toString().isEmpty())
        line(invText("detail.form"),
             choiceLabel(core::settings::dosageFormChoices(), row.value(u"dosage_form").toString()));
    // The pack line is one escaped sentence built from a template, without a bold label.
    if (shown("item.pack_size") && row.value(u"pack_size").toDouble() > 0)
        lines << escaped(
            invText("detail.pack", {{QStringLiteral("packUnit"), row.value(u"pack_unit").toString()},
                                    {QStringLiteral("packSize"), plainNumber(row.value(u"pack_size"))},
                                    {QStringLiteral("unit"), unit}}));
    if (shown("item.prescription_class") && !row.value(u"prescription_class").toString().isEmpty())
        line(invText("detail.prescription"), choiceLabel(core::settings::prescriptionClassChoices(),
                                                         row.value(u"prescription_class").toString()));
    if (shown("item.storage_condition") && !row.value(u"storage_condition").toString().isEmpty())
        line(invText("detail.storage"), choiceLabel(core::settings::storageConditionChoices(),
                                                    row.value(u"storage_condition").toString()));
    if (m_context.profile) {
        // custom_fields is parsed as JSON. Text that is not a JSON object gives an empty object,
        // so each field's lookup then yields an undefined value.
        const QJsonObject own =
            QJsonDocument::fromJson(row.value(u"custom_fields").toString().toUtf8()).object();
        for (const core::settings::OwnField& field : m_context.profile->ownFields()) {
            // Inactive or hidden own fields are skipped; a blank display text is dropped by line.
            if (field.isActive() && field.state != core::settings::FieldState::Hidden)
                line(field.name, core::settings::ownFieldDisplayText(field, own.value(field.id)));
        }
    }
    m_attributes->setText(lines.join(QStringLiteral("<br>")));
    m_attributes->setVisible(!lines.isEmpty());
    const QString description = row.value(u"description").toString();
    m_description->setText(description);
    // The description shows only when it is non-empty and the profile shows it for this type.
    m_description->setVisible(!description.isEmpty() && shown("item.description"));

    // Passing the row makes the batches card reload its data on every showRecord.
    m_batches->setItem(row);
}

void ItemDetail::showHistory()
{
    // Every earlier history row is removed, and its widget deleted, before the new rows are built.
    while (QLayoutItem* item = m_historyRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<core::data::HistoryRecord> records = core::data::historyRecords(m_history->rows());
    if (records.isEmpty()) {
        auto* empty =
            new widgets::EmptyState(invText("detail.noHistory"), invText("detail.noHistoryText"), m_body);
        empty->setObjectName(QStringLiteral("historyEmpty"));
        m_historyRows->addWidget(empty);
        return;
    }
    const core::i18n::FormatSettings& settings = widgets::screenFormat();
    // Only the first 50 records are listed.
    for (const core::data::HistoryRecord& record : records.mid(0, 50)) {
        auto* row = new QLabel(m_body);
        row->setObjectName(QStringLiteral("historyRow"));
        row->setWordWrap(true);
        // createdAt is read as an ISO timestamp with milliseconds and shown in local time, as the
        // date in the configured format plus HH:mm.
        const QDateTime at = QDateTime::fromString(record.createdAt, Qt::ISODateWithMs).toLocalTime();
        row->setText(QStringLiteral("%1\n%2").arg(
            record.description,
            invText("detail.historyBy", {{QStringLiteral("user"), record.userName},
                                         {QStringLiteral("time"),
                                          core::i18n::formatDate(at, settings.dateFormat) + QLatin1Char(' ') +
                                              at.time().toString(QStringLiteral("HH:mm"))}})));
        m_historyRows->addWidget(row);
    }
}

void ItemDetail::openAdjustment()
{
    if (m_record.size() == 0)
        return;
    const QString tracking = m_record.value(u"tracking_mode").toString();
    // Batch-tracked items are adjusted per batch, so a toast points there instead of opening the
    // dialog.
    if (m_context.profile &&
        m_context.profile->profile().tracksBatches(m_record.value(u"type").toString(), tracking)) {
        m_context.toasts.show(invText("detail.useBatchAdjust"), shell::ToastOverlay::Kind::Info);
        return;
    }
    // The dialog receives the stock quantity currently held in the record.
    StockAdjustmentDialog dialog(m_context, m_itemId, m_record.value(u"name").toString(),
                                 m_record.value(u"stock_quantity").toDouble(),
                                 m_record.value(u"unit").toString(), this);
    dialog.exec();
}

void ItemDetail::openSubstitutes()
{
    if (m_record.size() == 0)
        return;
    SubstitutesDialog dialog(m_context, m_record, this);
    dialog.exec();
}

void ItemDetail::openLedger()
{
    if (m_record.size() == 0)
        return;
    // The last argument is true for products and false for services.
    StockLedgerDialog dialog(m_context, m_itemId, m_record.value(u"name").toString(),
                             m_record.value(u"type").toString() != QLatin1String("service"), this);
    dialog.exec();
}

void ItemDetail::deleteItem()
{
    if (m_record.size() == 0)
        return;
    const double stock = m_record.value(u"stock_quantity").toDouble();
    // The message mentions the stock when its size reaches the tolerance, whether positive or
    // negative.
    const QString message =
        qAbs(stock) >= core::inventory::kQuantityTolerance
            ? invText("detail.deleteWithStock",
                      {{QStringLiteral("quantity"), core::inventory::quantityText(stock)}})
            : invText("detail.deletePlain");
    if (!widgets::ConfirmDialog::ask(this, {invText("detail.deleteTitle"),
                                            message,
                                            {},
                                            invText("detail.delete"),
                                            {},
                                            widgets::ConfirmDialog::Kind::Destructive}))
        return;
    const core::Result<core::identity::AuthorStamp> author = m_context.organisation.authorStamp();
    // Unlike the batches card, a missing author stamp here is reported as an error toast.
    if (!author) {
        m_context.toasts.showError(author.error().message);
        return;
    }
    const core::inventory::InventoryContext context{*author,
                                                    m_context.organisation.writeBranch().value_or(QString())};
    // id is a local copy, so the delete targets the item shown when the user confirmed.
    const QString id = m_itemId;
    const core::Status done = core::safety::deleteWithTrash(
        [&](bool forGood) { return core::inventory::deleteItem(m_context.adapter, context, id, forGood); },
        [this](const core::safety::DeleteForGoodQuestion& question) {
            return widgets::ConfirmDialog::ask(this, {question.title,
                                                      question.message,
                                                      {},
                                                      question.confirmText,
                                                      {},
                                                      widgets::ConfirmDialog::Kind::Destructive});
        });
    if (!done) {
        const QString code = done.error().code;
        // Refused and NotFound show the message that came with the error; any other failure shows
        // the generic text.
        m_context.toasts.showError(code == QLatin1String(core::ErrorCode::Refused) ||
                                           code == QLatin1String(core::ErrorCode::NotFound)
                                       ? done.error().message
                                       : invText("detail.deleteFailed"));
        return;
    }
    m_context.toasts.show(invText("detail.deleted"), shell::ToastOverlay::Kind::Success);
    // deleted is emitted only after a successful delete.
    Q_EMIT deleted();
}

} // namespace ui::inventory
