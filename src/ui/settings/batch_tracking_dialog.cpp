/*
 * Confirmation dialog shown before batch tracking is turned on. It lists items still holding stock
 * past expiry, taken from a live query built from the organisation and today's date. Each row lets
 * the user type a new month-and-year expiry date or clear it. saveExpiry writes the change at
 * once, shows a toast and refreshes the query, whose rowsChanged runs rebuild. Row frames carry
 * "itemId" and "dropped" properties, and every lookup by id skips dropped frames, because frames
 * removed by rebuild are only deleted later and still turn up in findChildren until then.
 */
#include "batch_tracking_dialog.h"

#include "core/clock.h"
#include "core/i18n/catalog.h"
#include "core/identity/organisation_context.h"
#include "core/settings/expired_stock.h"
#include "core/settings/month_year_date.h"
#include "settings_scroll_area.h"
#include "settings_text.h"
#include "ui/shell/app_context.h"
#include "ui/shell/live_query.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/screen_format.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace ui::settings {

namespace {

// Wrapped label whose object name selects its style.
QLabel* paragraph(const QString& caption, const char* objectName, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(objectName));
    label->setWordWrap(true);
    return label;
}

// Example: 2.5 gives "2.500", then "2.50", "2.5". 4 gives "4.000" down to "4." and then "4". The
// '.' check stops the chopping there, so 10 stays "10" and never becomes "1".
QString quantity(double value)
{
    QString shown = QString::number(value, 'f', 3);
    while (shown.contains(QLatin1Char('.')) &&
           (shown.endsWith(QLatin1Char('0')) || shown.endsWith(QLatin1Char('.'))))
        shown.chop(1);
    return shown;
}

} // namespace

BatchTrackingDialog::BatchTrackingDialog(shell::AppContext& context, bool expiryHidden, QWidget* parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("batchTrackingDialog"));
    setModal(true);
    setMinimumWidth(660);
    setWindowTitle(text("business:batchCard.onTitle"));

    auto* title = paragraph(text("business:batchCard.onTitle"), "confirmTitle", this);
    auto* warning = paragraph(text("business:batchCard.onWarning"), "confirmMessage", this);
    auto* expiry = paragraph(text("business:batchCard.expiryHidden"), "confirmMessage", this);
    // The note about the hidden expiry field appears only when the caller says that field is
    // hidden.
    expiry->setVisible(expiryHidden);
    auto* listTitle = paragraph(text("business:batchCard.expiredTitle"), "subsectionTitle", this);

    auto* body = new QWidget;
    m_rows = new QVBoxLayout(body);
    m_rows->setContentsMargins(0, 0, 8, 0);
    m_rows->setSpacing(6);
    QScrollArea* scroll = settingsScrollArea(body, this);
    scroll->setFocusPolicy(Qt::NoFocus);
    // Kept separately so rebuild can size the scroll area to its rows.
    m_list = scroll;
    m_none = paragraph(text("business:batchCard.none"), "pageSubtitle", this);
    m_hint = paragraph(text("business:batchCard.dateHint"), "confirmDetail", this);

    auto* cancel = new QPushButton(text("business:batchCard.cancel"), this);
    cancel->setObjectName(QStringLiteral("batchCancel"));
    m_turnOn = new QPushButton(text("business:batchCard.turnOn"), this);
    m_turnOn->setObjectName(QStringLiteral("turnOnBatches"));
    m_turnOn->setProperty("primary", true);
    // The default button takes Enter in the dialog, which is why the row inputs filter Enter
    // themselves.
    m_turnOn->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_turnOn, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_turnOn);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 20);
    layout->setSpacing(8);
    layout->addWidget(title);
    layout->addWidget(warning);
    layout->addWidget(expiry);
    layout->addSpacing(6);
    layout->addWidget(listTitle);
    layout->addWidget(m_hint);
    layout->addWidget(m_none);
    layout->addWidget(scroll);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    m_expired = new shell::LiveQuery(m_context.adapter, this);
    // Connected before setQuery so that every later change to the rows rebuilds the list.
    connect(m_expired, &shell::LiveQuery::rowsChanged, this, &BatchTrackingDialog::rebuild);
    const core::data::SqlQuery query =
        core::settings::expiredStockQuery(m_context.organisation.organisationId(), core::Clock::today());
    m_expired->setQuery(query.sql, query.params);
    // Builds the list now instead of waiting for a rowsChanged.
    rebuild();
    m_turnOn->setFocus();
}

void BatchTrackingDialog::rebuild()
{
    // takeAt(0) empties the layout, including the stretch added last time. Each widget is hidden
    // and marked dropped, because deleteLater leaves it a child of the body until the event loop
    // runs. delete removes only the layout item.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setProperty("dropped", true);
            widget->deleteLater();
        }
        delete item;
    }
    for (const host::Row& item : m_expired->rows()) {
        const QString id = item.value(u"id").toString();
        // Created without a parent; addWidget below gives it the body as parent.
        auto* line = new QFrame;
        line->setObjectName(QStringLiteral("expiredItemRow"));
        // Read by the event filter and by every lookup by item id.
        line->setProperty("itemId", id);
        auto* name = new QLabel(item.value(u"name").toString(), line);
        name->setObjectName(QStringLiteral("ownFieldName"));
        auto* detail = new QLabel(
            text("business:batchCard.expiredLine",
                 {{QStringLiteral("date"), widgets::screenDate(item.value(u"expiry_date").toString())},
                  {QStringLiteral("stock"), quantity(item.value(u"stock_quantity").toDouble())}}),
            line);
        detail->setObjectName(QStringLiteral("ownFieldDetail"));
        auto* input = new QLineEdit(line);
        input->setObjectName(QStringLiteral("newExpiryDate"));
        input->setPlaceholderText(text("business:batchCard.newExpiry"));
        input->setAccessibleName(text("business:batchCard.newExpiry"));
        input->setFixedWidth(130);
        // Enter in this field is handled by eventFilter.
        input->installEventFilter(this);
        auto* save = new QPushButton(text("business:batchCard.save"), line);
        save->setObjectName(QStringLiteral("saveExpiry"));
        // Turning off auto-default keeps Enter from reaching these buttons when they have focus.
        save->setAutoDefault(false);
        auto* clear = new QPushButton(text("business:batchCard.clearDate"), line);
        clear->setObjectName(QStringLiteral("clearExpiry"));
        clear->setAutoDefault(false);
        // The id is captured by value, and the input is looked up again on each click, so a
        // rebuilt row is still found.
        connect(save, &QPushButton::clicked, this, [this, id] { saveExpiry(id, false); });
        connect(clear, &QPushButton::clicked, this, [this, id] { saveExpiry(id, true); });

        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(name);
        texts->addWidget(detail);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(12, 6, 8, 6);
        layout->addLayout(texts, 1);
        layout->addWidget(input);
        layout->addWidget(save);
        layout->addWidget(clear);
        m_rows->addWidget(line);
        line->show();
    }
    // Keeps the rows at the top; the next rebuild removes it together with the rows.
    m_rows->addStretch(1);
    // With no rows only the "none" text is shown; the hint and the list are hidden.
    m_none->setVisible(m_expired->rows().isEmpty());
    m_hint->setVisible(!m_expired->rows().isEmpty());
    m_list->setVisible(!m_expired->rows().isEmpty());
    // Runs the layout now so the size hint below already includes the new rows.
    m_rows->activate();
    // Example: rows measuring 130 give 134. A near-empty body is held at 48, and 500 is capped at
    // 300, beyond which the list scrolls.
    m_list->setFixedHeight(std::clamp(m_list->widget()->sizeHint().height() + 4, 48, 300));
    // Resizes the dialog to fit the list's new height.
    adjustSize();
}

bool BatchTrackingDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in a date saves that row; it must not also press a button of the dialog.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* input = qobject_cast<QLineEdit*>(watched);
        if (input && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // The input's parent is its row frame, which holds the item id. Returning true
            // consumes the key so the default Turn on button never sees it.
            saveExpiry(input->parentWidget()->property("itemId").toString(), false);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QLineEdit* BatchTrackingDialog::expiryField(const QString& itemId) const
{
    // Skips dropped frames, since right after a rebuild an old and a new frame can exist for the
    // same id.
    for (QFrame* line : findChildren<QFrame*>(QStringLiteral("expiredItemRow"))) {
        if (line->property("itemId").toString() == itemId && !line->property("dropped").toBool())
            return line->findChild<QLineEdit*>();
    }
    return nullptr;
}

QPushButton* BatchTrackingDialog::rowButton(const QString& itemId, const QString& action) const
{
    for (QFrame* line : findChildren<QFrame*>(QStringLiteral("expiredItemRow"))) {
        if (line->property("itemId").toString() == itemId && !line->property("dropped").toBool())
            return line->findChild<QPushButton*>(action == QLatin1String("clear")
                                                     ? QStringLiteral("clearExpiry")
                                                     : QStringLiteral("saveExpiry"));
    }
    return nullptr;
}

bool BatchTrackingDialog::hasUnsavedChanges() const
{
    for (QFrame* line : findChildren<QFrame*>(QStringLiteral("expiredItemRow"))) {
        const auto* input = line->findChild<QLineEdit*>();
        // Text made only of spaces does not count as a typed date.
        if (!line->property("dropped").toBool() && input && !input->text().trimmed().isEmpty())
            return true;
    }
    return false;
}

bool BatchTrackingDialog::saveUnsavedChanges()
{
    // Ids are gathered first because each save refreshes the query, which can replace the frames
    // being iterated.
    QStringList typed;
    for (QFrame* line : findChildren<QFrame*>(QStringLiteral("expiredItemRow"))) {
        const auto* input = line->findChild<QLineEdit*>();
        if (!line->property("dropped").toBool() && input && !input->text().trimmed().isEmpty())
            typed << line->property("itemId").toString();
    }
    for (const QString& itemId : typed) {
        const QLineEdit* input = expiryField(itemId); // a save before may have rebuilt the rows
        if (input && !input->text().trimmed().isEmpty())
            saveExpiry(itemId, false);
    }
    // False when any live row still holds typed text, for example after a refused date or a failed
    // write.
    return !hasUnsavedChanges();
}

void BatchTrackingDialog::reject()
{
    // Closes only when widgets::mayReject lets it; the dialog passes itself, so its unsaved checks
    // and saves are what mayReject uses.
    if (widgets::mayReject(this))
        QDialog::reject();
}

int BatchTrackingDialog::listedItems() const
{
    // Counts the query rows, not the row frames, so dropped frames never inflate it.
    return int(m_expired->rows().size());
}

void BatchTrackingDialog::saveExpiry(const QString& itemId, bool clear)
{
    QLineEdit* input = expiryField(itemId);
    std::optional<QString> date;
    // Clearing skips parsing and leaves date empty, and that empty value goes to
    // setItemExpiryDate.
    if (!clear) {
        // A missing row input gives the parser empty text.
        date = core::settings::parseMonthYearDate(input ? input->text() : QString(),
                                                  core::settings::MonthDay::Last);
        if (!date) {
            // The date hint itself is shown as the error, and focus returns to the field.
            m_context.toasts.showError(text("business:batchCard.dateHint"));
            if (input)
                input->setFocus();
            return;
        }
    }
    const core::Result<core::identity::AuthorStamp> author = m_context.organisation.authorStamp();
    // Without an author stamp nothing is written.
    if (!author) {
        m_context.toasts.showError(author.error().message);
        return;
    }
    const core::Status saved = core::settings::setItemExpiryDate(
        m_context.adapter, *author, m_context.organisation.writeBranch().value_or(QString()), itemId, date);
    if (!saved) {
        // An empty failure message falls back to the generic save-failed text.
        m_context.toasts.showError(saved.message().isEmpty() ? text("business:save.failed")
                                                             : saved.message());
        return;
    }
    m_context.toasts.show(text("business:save.saved"), shell::ToastOverlay::Kind::Success);
    // The refresh lets the list follow the new data. Focus moves to Turn on because the row's own
    // input may be replaced.
    m_expired->refresh();
    m_turnOn->setFocus();
}

} // namespace ui::settings
