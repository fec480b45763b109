/*
 * Builds the card that shows and edits batch tracking: a main switch, a "sell at MRP" switch and
 * two day-count fields. The main switch only shows what setState last stored. A click puts it back
 * to m_on and emits toggleRequested, and the owner answers by calling setState. setState also
 * shows or hides the options block and refills the day fields only when the stored day values
 * differ from m_shown. hasUnsavedDays compares the typed text against m_shown. saveOptions parses
 * both fields and reports them only when both parse.
 */
#include "batch_tracking_card.h"

#include "core/i18n/catalog.h"
#include "settings_text.h"
#include "ui/widgets/toggle_switch.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::settings {

namespace {

// Wrapped caption label with the "pageSubtitle" style name, owned by the given parent.
QLabel* note(const QString& caption, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QStringLiteral("pageSubtitle"));
    label->setWordWrap(true);
    return label;
}

} // namespace

BatchTrackingCard::BatchTrackingCard(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("card"));
    auto* title = new QLabel(text("business:batchCard.title"), this);
    title->setObjectName(QStringLiteral("cardTitle"));
    m_switch = new widgets::ToggleSwitch(text("business:batchCard.switch"), this);
    m_switch->setObjectName(QStringLiteral("batchTrackingSwitch"));
    // clicked carries the value Qt already toggled to; the owner gets that value, while the switch
    // itself stays on m_on until setState is called.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool checked) {
        // The stored state decides what the switch shows; the screen asks first.
        m_switch->setChecked(m_on);
        Q_EMIT toggleRequested(checked);
    });
    // Left empty here; setState fills it with the on or off hint.
    m_hint = note(QString(), this);

    m_options = new QWidget(this);
    m_sellAtMrp = new widgets::ToggleSwitch(text("business:batchCard.sellAtMrp"), m_options);
    m_sellAtMrp->setObjectName(QStringLiteral("sellAtMrp"));
    // Unlike the main switch, this one keeps its new state and the clicked value is forwarded as
    // it is.
    connect(m_sellAtMrp, &QAbstractButton::clicked, this, &BatchTrackingCard::sellAtMrpChanged);
    auto* sellHint = note(text("business:batchCard.sellAtMrpHint"), m_options);

    m_nearExpiry = new QLineEdit(m_options);
    m_nearExpiry->setObjectName(QStringLiteral("nearExpiryDays"));
    m_pushLead = new QLineEdit(m_options);
    m_pushLead->setObjectName(QStringLiteral("pushLeadDays"));
    auto* nearLabel = new QLabel(text("business:batchCard.nearExpiry"), m_options);
    nearLabel->setObjectName(QStringLiteral("fieldLabel"));
    nearLabel->setBuddy(m_nearExpiry);
    auto* leadLabel = new QLabel(text("business:batchCard.pushLead"), m_options);
    leadLabel->setObjectName(QStringLiteral("fieldLabel"));
    leadLabel->setBuddy(m_pushLead);
    // Both fields take at most 3 characters; parseOptionDays decides which values are accepted.
    // Enter in either field saves both, and any edit hides the error.
    for (QLineEdit* field : {m_nearExpiry, m_pushLead}) {
        field->setMaxLength(3);
        field->setFixedWidth(110);
        connect(field, &QLineEdit::returnPressed, this, &BatchTrackingCard::saveOptions);
        // m_error is created below, but the lambda reads the member only when an edit happens,
        // after construction is complete.
        connect(field, &QLineEdit::textEdited, this, [this] { m_error->hide(); });
    }
    m_saveOptions = new QPushButton(text("business:batchCard.saveOptions"), m_options);
    m_saveOptions->setObjectName(QStringLiteral("saveBatchOptions"));
    connect(m_saveOptions, &QPushButton::clicked, this, &BatchTrackingCard::saveOptions);
    m_error = new QLabel(text("business:batchCard.daysError"), m_options);
    m_error->setObjectName(QStringLiteral("errorMessage"));
    m_error->hide();

    auto* days = new QGridLayout;
    days->setHorizontalSpacing(16);
    days->setVerticalSpacing(4);
    days->addWidget(nearLabel, 0, 0);
    days->addWidget(leadLabel, 0, 1);
    days->addWidget(m_nearExpiry, 1, 0);
    days->addWidget(m_pushLead, 1, 1);
    days->addWidget(m_saveOptions, 1, 2);
    // The empty stretching column 3 keeps both fields and the button packed to the left.
    days->setColumnStretch(3, 1);

    auto* optionsLayout = new QVBoxLayout(m_options);
    optionsLayout->setContentsMargins(0, 6, 0, 0);
    optionsLayout->setSpacing(6);
    optionsLayout->addWidget(m_sellAtMrp);
    optionsLayout->addWidget(sellHint);
    optionsLayout->addSpacing(6);
    optionsLayout->addLayout(days);
    optionsLayout->addWidget(m_error);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(8);
    layout->addWidget(title);
    layout->addWidget(m_switch);
    layout->addWidget(m_hint);
    layout->addWidget(m_options);
    // Starts off with default options; m_shown is still empty, so this first call fills the day
    // fields.
    setState(false, core::settings::BatchOptions());
}

void BatchTrackingCard::setState(bool on, const core::settings::BatchOptions& options)
{
    m_on = on;
    m_switch->setChecked(on);
    m_hint->setText(text(on ? "business:batchCard.onHint" : "business:batchCard.offHint"));
    m_options->setVisible(on);
    m_sellAtMrp->setChecked(options.sellAtMrp);
    // Example: 30 and 7 are stored and shown, and the user types 45. A later setState that still
    // carries 30 and 7 (say after a sell-at-MRP change) leaves 45 in place. Once 45 and 7 are
    // stored, the fields are refilled and the error is hidden.
    if (!m_shown || m_shown->nearExpiryDays != options.nearExpiryDays ||
        m_shown->pushLeadDays != options.pushLeadDays) {
        m_nearExpiry->setText(QString::number(options.nearExpiryDays));
        m_pushLead->setText(QString::number(options.pushLeadDays));
        m_error->hide();
    }
    // Recorded after the comparison so the next call compares against what was stored this time.
    m_shown = options;
}

void BatchTrackingCard::setEditable(bool editable)
{
    // Only the inputs are toggled; the hint, the error label and the option block keep their
    // state.
    for (QWidget* widget :
         std::initializer_list<QWidget*>{m_switch, m_sellAtMrp, m_nearExpiry, m_pushLead, m_saveOptions})
        widget->setEnabled(editable);
}

bool BatchTrackingCard::hasUnsavedDays() const
{
    // A plain text comparison: " 30" or "030" against a stored 30 counts as unsaved.
    return m_shown && (m_nearExpiry->text() != QString::number(m_shown->nearExpiryDays) ||
                       m_pushLead->text() != QString::number(m_shown->pushLeadDays));
}

QString BatchTrackingCard::daysError() const
{
    // An empty string means no error is on screen.
    return m_error->isHidden() ? QString() : m_error->text();
}

void BatchTrackingCard::saveOptions()
{
    // Both fields are parsed before anything is reported, so a half-valid pair is never emitted.
    const std::optional<int> near = core::settings::parseOptionDays(m_nearExpiry->text());
    const std::optional<int> lead = core::settings::parseOptionDays(m_pushLead->text());
    // Focus goes to the near-expiry field whenever it failed, including when both failed, and to
    // the lead field only when it alone failed.
    if (!near || !lead) {
        m_error->show();
        (near ? m_pushLead : m_nearExpiry)->setFocus();
        return;
    }
    m_error->hide();
    // m_shown is not touched here; the fields keep the typed text until the owner stores it and
    // calls setState.
    Q_EMIT optionsSaveRequested(*near, *lead);
}

} // namespace ui::settings
