/*
 * Full-screen first-run page that asks for the business name and type. ifPending reads the set-up
 * facts and returns a page only while set-up is pending; the page's finished signal is wired to a
 * queued router reload. The name is asked for when setupAsksForName says so or when the profile
 * cannot be loaded. It is prefilled from the stored name, or failing that from the signed-in
 * user's full name. Continue writes the choice through completeBusinessSetup, while Skip records
 * the skip for the device; both disable the buttons and emit finished.
 */
#include "business_setup_page.h"

#include "core/i18n/catalog.h"
#include "core/identity/auth_store.h"
#include "core/identity/organisation_context.h"
#include "core/settings/business_profile_store.h"
#include "core/settings/business_setup.h"
#include "core/settings/business_types.h"
#include "core/settings/preset_preview.h"
#include "settings_text.h"
#include "ui/shell/app_context.h"
#include "ui/shell/brand.h"
#include "ui/shell/centred_card.h"
#include "ui/shell/router.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

// Logging category used for a failed set-up check.
Q_LOGGING_CATEGORY(lcBusinessSetup, "korvane.settings.setup")

namespace ui::settings {

// Returns nullptr when the facts cannot be read or set-up is not pending; otherwise returns a new
// page with no parent.
QWidget* BusinessSetupPage::ifPending(shell::AppContext& context)
{
    const QString organisationId = context.organisation.organisationId();
    const core::Result<core::settings::BusinessSetupFacts> facts =
        core::settings::readBusinessSetupFacts(context.adapter, context.device, organisationId,
                                               context.organisation.can(QStringLiteral("settings.business")));
    if (!facts) {
        // The set-up is a convenience: a failed read never keeps anyone from their screens.
        qCWarning(lcBusinessSetup) << "set-up check failed:" << facts.error().message;
        return nullptr;
    }
    if (!core::settings::isBusinessSetupPending(*facts))
        return nullptr;
    auto* page = new BusinessSetupPage(context);
    shell::Router* router = &context.router;
    // Queued so the reload runs after submit or skip has returned, not inside the page's own slot.
    connect(page, &BusinessSetupPage::finished, router, &shell::Router::reload, Qt::QueuedConnection);
    return page;
}

BusinessSetupPage::BusinessSetupPage(shell::AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("businessSetup"));
    setAttribute(Qt::WA_StyledBackground);

    const core::Result<core::settings::CompanyProfileRow> row =
        core::settings::loadCompanyProfile(m_context.adapter, m_context.organisation.organisationId());
    // A failed profile load also asks for the name.
    m_asksName = !row || core::settings::setupAsksForName(*row);

    QFrame* card = ui::shell::raisedCard(this, 560);

    auto* wordMark = new QLabel(ui::brand::wordMark(), card);
    wordMark->setObjectName(QStringLiteral("wordMark"));
    auto* title = new QLabel(text("business:setup.title"), card);
    title->setObjectName(QStringLiteral("pageTitle"));
    title->setWordWrap(true);
    auto* subtitle = new QLabel(text("business:setup.subtitle"), card);
    subtitle->setObjectName(QStringLiteral("pageSubtitle"));
    subtitle->setWordWrap(true);

    m_error = new QLabel(card);
    m_error->setObjectName(QStringLiteral("errorBox"));
    m_error->setWordWrap(true);
    m_error->hide();

    m_name = new QLineEdit(card);
    m_name->setObjectName(QStringLiteral("setupBusinessName"));
    m_name->setMaxLength(255);
    auto* nameLabel = new QLabel(text("business:setup.name"), card);
    nameLabel->setObjectName(QStringLiteral("fieldLabel"));
    nameLabel->setBuddy(m_name);
    nameLabel->setVisible(m_asksName);
    m_name->setVisible(m_asksName);
    connect(m_name, &QLineEdit::textEdited, this, [this] { showError(QString()); });
    // A stored name is offered unless it is the literal "My Company".
    if (row && row->exists && row->name.trimmed() != QLatin1String("My Company"))
        m_name->setText(row->name.trimmed());
    // The account was made with "your name or business name": offer that, ready to be typed over.
    if (m_name->text().isEmpty() && m_context.auth.state().user) {
        // Cut to 255 characters to match the field's maximum length. Selected so typing replaces
        // it.
        m_name->setText(m_context.auth.state().user->fullName.trimmed().left(255));
        m_name->selectAll();
    }

    auto* typeLabel = new QLabel(text("business:setup.typeLabel"), card);
    typeLabel->setObjectName(QStringLiteral("fieldLabel"));
    m_types = new QListWidget(card);
    m_types->setObjectName(QStringLiteral("setupTypes"));
    typeLabel->setBuddy(m_types);
    for (const QString& key : core::settings::businessTypeKeys()) {
        auto* item = new QListWidgetItem(core::settings::businessTypeLabel(key), m_types);
        // The key is stored in UserRole; the visible text is only the label.
        item->setData(Qt::UserRole, key);
    }
    // The first type is preselected before currentRowChanged is connected, so no summary update
    // fires here.
    m_types->setCurrentRow(0);
    m_types->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_types->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every type in view: the rows, the list's padding (4 above and below) and its frame.
    m_types->setFixedHeight(m_types->sizeHintForRow(0) * m_types->count() + 2 * m_types->frameWidth() + 10);
    connect(m_types, &QListWidget::currentRowChanged, this, &BusinessSetupPage::updateSummary);

    m_summary = new QLabel(card);
    m_summary->setObjectName(QStringLiteral("setupSummary"));
    m_summary->setWordWrap(true);
    // Keeps at least four lines of room for the preset summary.
    m_summary->setMinimumHeight(m_summary->fontMetrics().lineSpacing() * 4);
    m_summary->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_skip = new QPushButton(text("business:setup.skip"), card);
    m_skip->setObjectName(QStringLiteral("skipSetup"));
    m_continue = new QPushButton(text("business:setup.continue"), card);
    m_continue->setObjectName(QStringLiteral("continueSetup"));
    m_continue->setProperty("primary", true);
    connect(m_skip, &QPushButton::clicked, this, &BusinessSetupPage::skip);
    connect(m_continue, &QPushButton::clicked, this, &BusinessSetupPage::submit);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_skip);
    buttons->addStretch(1);
    buttons->addWidget(m_continue);

    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(36, 30, 36, 28);
    inner->setSpacing(6);
    inner->addWidget(wordMark);
    inner->addSpacing(4);
    inner->addWidget(title);
    inner->addWidget(subtitle);
    inner->addSpacing(12);
    inner->addWidget(m_error);
    inner->addWidget(nameLabel);
    inner->addWidget(m_name);
    inner->addWidget(typeLabel);
    inner->addWidget(m_types);
    inner->addSpacing(2);
    inner->addWidget(m_summary);
    inner->addSpacing(12);
    inner->addLayout(buttons);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);
    shell::addCentred(outer, card);
    outer->addStretch(1);

    // Tab goes from name to list to Continue, then Skip, although Skip sits to the left.
    setTabOrder(m_name, m_types);
    setTabOrder(m_types, m_continue);
    setTabOrder(m_continue, m_skip);
    // Focus given to the page goes to the name when it is asked for, otherwise to the type list.
    setFocusProxy(m_asksName ? static_cast<QWidget*>(m_name) : m_types);
    // Fills the summary for the preselected first row.
    updateSummary();
}

QString BusinessSetupPage::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

void BusinessSetupPage::keyPressEvent(QKeyEvent* event)
{
    // Enter continues from the name and the list (both pass it on); a focused button handles its own.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A focused button is left to handle Enter itself.
        if (!qobject_cast<QPushButton*>(focusWidget())) {
            submit();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void BusinessSetupPage::updateSummary()
{
    const QListWidgetItem* item = m_types->currentItem();
    m_summary->setText(item ? core::settings::presetSummary(item->data(Qt::UserRole).toString()) : QString());
}

void BusinessSetupPage::submit()
{
    const QListWidgetItem* item = m_types->currentItem();
    // Does nothing when no type is selected.
    if (!item)
        return;
    if (m_asksName && m_name->text().trimmed().isEmpty()) {
        showError(text("business:save.nameRequired"));
        m_name->setFocus();
        return;
    }
    // The name is sent untrimmed, and not at all when it is not asked for.
    const std::optional<QString> name = m_asksName ? std::optional<QString>(m_name->text()) : std::nullopt;
    const core::Status saved =
        core::settings::completeBusinessSetup(m_context.adapter, m_context.organisation.organisationId(),
                                              item->data(Qt::UserRole).toString(), name);
    // An empty failure message falls back to the generic set-up failure text.
    if (!saved) {
        showError(saved.message().isEmpty() ? text("business:setup.failed") : saved.message());
        return;
    }
    showError(QString());
    // Both buttons stay disabled, so nothing can be sent twice before the queued reload replaces
    // the page.
    m_continue->setEnabled(false);
    m_skip->setEnabled(false);
    Q_EMIT finished();
}

void BusinessSetupPage::skip()
{
    // Skipping writes through the device store, not the database adapter.
    if (!core::settings::skipBusinessSetup(m_context.device, m_context.organisation.organisationId())) {
        showError(text("business:setup.failed"));
        return;
    }
    m_continue->setEnabled(false);
    m_skip->setEnabled(false);
    Q_EMIT finished();
}

void BusinessSetupPage::showError(const QString& message)
{
    m_error->setText(message);
    // An empty message hides the error box.
    m_error->setVisible(!message.isEmpty());
}

} // namespace ui::settings
