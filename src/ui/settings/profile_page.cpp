/*
 * Builds and runs the user-profile settings page: personal fields with a drawn avatar, a language
 * picker, the password form, role-gated stock-alert switches and read-only account rows. The
 * constructor lays out every widget and then calls load, which copies the stored profile into the
 * fields and keeps it in m_profile. That copy is the baseline for hasUnsavedChanges and is brought
 * up to date after a successful save. Name and phone changes are written only by save. Each alert
 * switch is written at once by writeAlert, which flips the switch back when the write fails. When
 * load fails, the Save button is disabled, which also stops save() and hasUnsavedChanges().
 */
#include "profile_page.h"

#include "core/i18n/catalog.h"
#include "core/i18n/date_format.h"
#include "core/identity/organisation_context.h"
#include "language_picker.h"
#include "password_form.h"
#include "settings_scroll_area.h"
#include "settings_section.h"
#include "ui/settings/business_profile_provider.h"
#include "ui/shell/app_context.h"
#include "ui/shell/brand.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/image_shrinker.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/screen_format.h"
#include "ui/widgets/toggle_switch.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui::settings {

namespace {

// Warnings about failed reads and writes on this page are logged under this category.
Q_LOGGING_CATEGORY(lcProfilePage, "korvane.settings.profile")

constexpr int kAvatarSide = 64;

QString text(const char* key)
{
    return core::i18n::text(QLatin1String(key));
}

// The label of a stored role: the five known words by name, anything else as stored.
QString roleText(const QString& role)
{
    for (const char* known : {"owner", "admin", "manager", "staff", "accountant"}) {
        if (role == QLatin1String(known))
            return core::i18n::text(QStringLiteral("settings:profile.roles.") + role);
    }
    return role;
}

// The local date of a stored timestamp in the user's date format, with the local time when asked.
QString localMoment(const QString& stored, bool withTime)
{
    const QDateTime moment = QDateTime::fromString(stored, Qt::ISODateWithMs);
    if (!moment.isValid())
        return stored;
    const QDateTime local = moment.toLocalTime();
    const QString date = core::i18n::formatDate(local, widgets::screenFormat().dateFormat);
    return withTime ? date + QLatin1Char(' ') + local.time().toString(QStringLiteral("HH:mm")) : date;
}

// Stacks a field above its error label in a container with no margins; the error label stays
// hidden until save finds the field blank.
QWidget* requiredField(QLineEdit* field, QLabel* error)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(field);
    column->addWidget(error);
    error->setObjectName(QStringLiteral("errorMessage"));
    error->hide();
    return box;
}

} // namespace

// Each trimmed, non-empty name gives its first character in upper case: ("ada", "lovelace") gives
// "AL", (" ada ", "") gives "A", and two blanks give "U".
QString ProfilePage::initials(const QString& firstName, const QString& lastName)
{
    QString letters;
    for (const QString& name : {firstName.trimmed(), lastName.trimmed()}) {
        if (!name.isEmpty())
            letters += name.left(1).toUpper();
    }
    return letters.isEmpty() ? QStringLiteral("U") : letters;
}

ProfilePage::ProfilePage(shell::AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("profilePage"));
    const auto& member = m_context.organisation.member();
    // With no organisation member the user id is empty, and that empty id is still passed to the
    // profile read and writes.
    m_userId = member ? member->userId : QString();

    auto* header =
        new widgets::PageHeader(text("settings:profile.title"), text("settings:profile.description"), this);
    auto* body = new QWidget;

    // Personal information: the picture or initials with the role, the names, the phone, the language.
    auto* personal = new SettingsSection(text("settings:profile.personal.title"),
                                         text("settings:profile.personal.description"), body);
    m_avatar = new QLabel;
    m_avatar->setObjectName(QStringLiteral("avatar"));
    m_avatar->setFixedSize(kAvatarSide, kAvatarSide);
    m_avatar->setAccessibleName(text("settings:profile.personal.avatar"));
    m_role = new QLabel;
    m_role->setObjectName(QStringLiteral("pageSubtitle"));
    auto* who = new QLabel;
    who->setObjectName(QStringLiteral("cardTitle"));
    auto* identity = new QWidget;
    auto* identityRow = new QHBoxLayout(identity);
    identityRow->setContentsMargins(0, 0, 0, 4);
    identityRow->setSpacing(16);
    auto* identityText = new QVBoxLayout;
    identityText->setSpacing(2);
    identityText->addStretch(1);
    identityText->addWidget(who);
    identityText->addWidget(m_role);
    identityText->addStretch(1);
    identityRow->addWidget(m_avatar);
    identityRow->addLayout(identityText, 1);
    personal->addWidget(identity);

    m_firstName = new QLineEdit;
    m_firstName->setObjectName(QStringLiteral("firstName"));
    m_firstName->setAccessibleName(text("settings:profile.personal.firstName"));
    m_firstNameError = new QLabel(text("settings:profile.personal.firstNameRequired"));
    m_lastName = new QLineEdit;
    m_lastName->setObjectName(QStringLiteral("lastName"));
    m_lastName->setAccessibleName(text("settings:profile.personal.lastName"));
    m_lastNameError = new QLabel(text("settings:profile.personal.lastNameRequired"));
    m_phone = new QLineEdit;
    m_phone->setObjectName(QStringLiteral("phone"));
    m_phone->setPlaceholderText(text("settings:profile.personal.optional"));
    // The " *" marks the name as required; addField returns the row's label, which is made the
    // field's buddy.
    personal
        ->addField(text("settings:profile.personal.firstName") + QStringLiteral(" *"),
                   requiredField(m_firstName, m_firstNameError))
        ->setBuddy(m_firstName);
    personal
        ->addField(text("settings:profile.personal.lastName") + QStringLiteral(" *"),
                   requiredField(m_lastName, m_lastNameError))
        ->setBuddy(m_lastName);
    personal->addField(text("settings:profile.personal.phone"), m_phone);
    auto* language = new LanguagePicker(m_context);
    personal->addField(text("settings:language.label"), language, text("settings:language.hint"));
    m_save = new QPushButton(text("settings:profile.save"));
    m_save->setObjectName(QStringLiteral("saveProfile"));
    m_save->setProperty("primary", true);
    auto* saveRow = new QWidget;
    auto* saveLayout = new QHBoxLayout(saveRow);
    saveLayout->setContentsMargins(0, 8, 0, 0);
    saveLayout->addStretch(1);
    saveLayout->addWidget(m_save);
    personal->addWidget(saveRow);
    connect(m_save, &QPushButton::clicked, this, &ProfilePage::save);
    // Enter in any of the three fields runs save directly, bypassing the button, which is why save
    // checks whether the button is enabled.
    for (QLineEdit* field : {m_firstName, m_lastName, m_phone})
        connect(field, &QLineEdit::returnPressed, this, &ProfilePage::save);
    // textEdited fires only on user input, so an error label is hidden by typing but not by load's
    // setText.
    connect(m_firstName, &QLineEdit::textEdited, m_firstNameError, &QWidget::hide);
    connect(m_lastName, &QLineEdit::textEdited, m_lastNameError, &QWidget::hide);
    // Joins the trimmed names and trims again, so "Ada" with an empty last name shows "Ada"
    // without a trailing space. It also redraws the avatar so the initials follow the typing.
    auto refreshWho = [this, who] {
        who->setText(QString(m_firstName->text().trimmed() + QLatin1Char(' ') + m_lastName->text().trimmed())
                         .trimmed());
        showAvatar();
    };
    // textChanged, unlike textEdited, also fires for load's setText, so the heading and the avatar
    // are refreshed when the profile arrives.
    connect(m_firstName, &QLineEdit::textChanged, this, refreshWho);
    connect(m_lastName, &QLineEdit::textChanged, this, refreshWho);

    // Password.
    auto* password = new SettingsSection(text("settings:profile.password.title"),
                                         text("settings:profile.password.description"), body);
    auto* advice = new QLabel(text("settings:profile.password.hint"));
    advice->setObjectName(QStringLiteral("footnote"));
    advice->setWordWrap(true);
    password->addWidget(advice);
    m_password = new PasswordForm(m_context);
    password->addWidget(m_password);

    // Stock alerts, for the members who look after stock.
    const QString memberRole = member ? member->role : QString();
    SettingsSection* alerts = nullptr;
    // Only "owner" and "manager" get the alerts section. For every other role m_notifications
    // stays null and m_alerts stays empty, so load and writeAlert find no switches.
    if (memberRole == QLatin1String("owner") || memberRole == QLatin1String("manager")) {
        alerts = new SettingsSection(text("settings:profile.notifications.title"),
                                     text("settings:profile.notifications.description"), body);
        m_notifications = alerts;
        auto* types = new QLabel(text("settings:profile.notifications.alertTypes"));
        types->setObjectName(QStringLiteral("fieldLabel"));
        alerts->addWidget(types);
        // The expiring alert appears only when a business-profile provider exists and it reports
        // that batches are on.
        const bool batches = m_context.profile && m_context.profile->profile().batchesOn();
        struct Alert
        {
            const char* key;
            bool shown;
        };
        for (const Alert& alert :
             {Alert{"stockBelowZero", true}, Alert{"stockLow", true}, Alert{"stockExpiring", batches}}) {
            if (!alert.shown)
                continue;
            const QString key = QLatin1String(alert.key);
            const QString base = QStringLiteral("settings:profile.notifications.") + key;
            auto* toggle = new widgets::ToggleSwitch(core::i18n::text(base));
            // Each switch uses its alert key as both its object name and its key in m_alerts,
            // which is the name writeAlert receives.
            toggle->setObjectName(key);
            auto* hint = new QLabel(core::i18n::text(base + QStringLiteral("Hint")));
            hint->setObjectName(QStringLiteral("footnote"));
            hint->setWordWrap(true);
            hint->setIndent(52);
            alerts->addWidget(toggle);
            alerts->addWidget(hint);
            m_alerts.insert(key, toggle);
            // The key is captured by value, so each switch writes only its own alert whenever it
            // is toggled.
            connect(toggle, &widgets::ToggleSwitch::toggled, this,
                    [this, key](bool on) { writeAlert(key, on); });
        }
#ifdef Q_OS_WIN
        const char* systemTitle = "settings:profile.notifications.windowsTitle";
        const char* systemText = "settings:profile.notifications.windowsText";
#else
        const char* systemTitle = "settings:profile.notifications.desktopTitle";
        const char* systemText = "settings:profile.notifications.desktopText";
#endif
        auto* systemBox = new QFrame;
        systemBox->setObjectName(QStringLiteral("notificationInfo"));
        systemBox->setFrameShape(QFrame::StyledPanel);
        auto* systemColumn = new QVBoxLayout(systemBox);
        systemColumn->setContentsMargins(12, 10, 12, 10);
        systemColumn->setSpacing(2);
        auto* systemHeading = new QLabel(text(systemTitle));
        systemHeading->setObjectName(QStringLiteral("fieldLabel"));
        auto* systemLine = new QLabel(text(systemText));
        systemLine->setObjectName(QStringLiteral("notificationInfoText"));
        systemLine->setWordWrap(true);
        systemColumn->addWidget(systemHeading);
        systemColumn->addWidget(systemLine);
        alerts->addWidget(systemBox);
    }

    // What the account is.
    auto* account = new SettingsSection(text("settings:profile.account.title"), QString(), body);
    // Creates one selectable value label for each of the three account rows and stores it in
    // m_account under the same key; load relies on all three being present.
    for (const char* row : {"role", "created", "lastLogin"}) {
        auto* value = new QLabel;
        value->setObjectName(QStringLiteral("accountValue"));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        account->addField(core::i18n::text(QStringLiteral("settings:profile.account.") + QLatin1String(row)),
                          value);
        m_account.insert(QLatin1String(row), value);
    }

    // Hidden until load fails; it sits above every section.
    m_loadError = new QLabel(text("settings:profile.loadFailed"), body);
    m_loadError->setObjectName(QStringLiteral("errorBox"));
    m_loadError->hide();

    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(16);
    column->addWidget(m_loadError);
    column->addWidget(personal);
    column->addWidget(password);
    if (alerts)
        column->addWidget(alerts);
    column->addWidget(account);
    column->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 0);
    layout->setSpacing(16);
    layout->addWidget(header);
    layout->addWidget(settingsScrollArea(body, this), 1);

    setTabOrder(m_firstName, m_lastName);
    setTabOrder(m_lastName, m_phone);
    setTabOrder(m_phone, language);
    setTabOrder(language, m_save);
    // Focusing the page moves focus to the first-name field.
    setFocusProxy(m_firstName);

    // Runs last, because load writes into widgets that must already exist.
    load();
}

void ProfilePage::load()
{
    const core::Result<core::settings::UserProfile> read =
        core::settings::readUserProfile(m_context.adapter, m_userId);
    // When the read fails the fields stay empty and Save is disabled, so save() returns false and
    // hasUnsavedChanges() reports nothing for the rest of the page's life.
    if (!read) {
        qCWarning(lcProfilePage) << "Profile not read:" << read.error().message;
        m_loadError->show();
        m_save->setEnabled(false);
        return;
    }
    m_profile = *read;
    m_firstName->setText(m_profile.firstName);
    m_lastName->setText(m_profile.lastName);
    m_phone->setText(m_profile.phone);
    m_role->setText(roleText(m_profile.role));
    const core::settings::NotificationSettings& flags = m_profile.notifications;
    // Each switch that exists is set with its signals blocked, so loading the stored state does
    // not call writeAlert and write it back; missing switches are skipped.
    for (auto [key, on] :
         {std::pair{"stockBelowZero", flags.stockBelowZero}, std::pair{"stockLow", flags.stockLow},
          std::pair{"stockExpiring", flags.stockExpiring}}) {
        if (widgets::ToggleSwitch* toggle = m_alerts.value(QLatin1String(key))) {
            const QSignalBlocker quiet(toggle);
            toggle->setChecked(on);
        }
    }
    m_account.value(QStringLiteral("role"))->setText(roleText(m_profile.role));
    m_account.value(QStringLiteral("created"))->setText(localMoment(m_profile.accountCreatedAt, false));
    // A missing last login shows the "never" text; a present one is shown with its local time.
    m_account.value(QStringLiteral("lastLogin"))
        ->setText(m_profile.lastLoginAt ? localMoment(*m_profile.lastLoginAt, true)
                                        : text("settings:profile.account.never"));
    // Drawn again here because the avatar picture comes from the profile, not from the name
    // fields.
    showAvatar();
}

void ProfilePage::showAvatar()
{
    // The pixmap is allocated in device pixels and tagged with the ratio, so at ratio 2 it is
    // 128×128 while drawing still uses 64×64 logical coordinates.
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap(QSize(kAvatarSide, kAvatarSide) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, kAvatarSide, kAvatarSide));
    // A picture that cannot be decoded is treated as no picture, and initials are drawn instead.
    const QImage picture = widgets::imageFromDataUrl(m_profile.avatarUrl);
    if (!picture.isNull()) {
        painter.setClipPath(circle);
        // The picture is scaled to cover the whole square, with its aspect ratio kept and any
        // overflow cropped, then clipped to the circle.
        painter.drawImage(QRectF(0, 0, kAvatarSide, kAvatarSide),
                          picture.scaled(QSize(kAvatarSide, kAvatarSide) * ratio,
                                         Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        m_avatar->setText(QString());
    } else {
        painter.fillPath(circle, brand::primary());
        QFont font = painter.font();
        // The initials are drawn at 64 * 2 / 5 = 25 pixels, bold and white on the brand's primary
        // colour.
        font.setPixelSize(kAvatarSide * 2 / 5);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        const QString letters = initials(m_firstName->text(), m_lastName->text());
        painter.drawText(QRectF(0, 0, kAvatarSide, kAvatarSide), Qt::AlignCenter, letters);
        m_avatar->setAccessibleDescription(letters);
    }
    painter.end();
    m_avatar->setPixmap(pixmap);
    // The "initials" property holds the drawn letters when there is no picture and an empty string
    // when a picture is shown.
    m_avatar->setProperty("initials",
                          picture.isNull() ? initials(m_firstName->text(), m_lastName->text()) : QString());
}

bool ProfilePage::save()
{
    // A disabled button means the load failed, and the Enter-key path must not save in that case
    // either.
    if (!m_save->isEnabled())
        return false;
    const QString first = m_firstName->text().trimmed();
    const QString last = m_lastName->text().trimmed();
    // Both error labels are set on every attempt, so an error for a field that has since been
    // filled disappears.
    m_firstNameError->setVisible(first.isEmpty());
    m_lastNameError->setVisible(last.isEmpty());
    if (first.isEmpty() || last.isEmpty()) {
        (first.isEmpty() ? m_firstName : m_lastName)->setFocus();
        return false;
    }
    core::settings::ProfileChanges changes;
    changes.firstName = first;
    changes.lastName = last;
    changes.phone = m_phone->text().trimmed();
    // The button is disabled and relabelled for the duration of the synchronous write, then
    // restored whether the write succeeded or not.
    m_save->setEnabled(false);
    m_save->setText(text("settings:profile.saving"));
    const core::Status saved = core::settings::updateUserProfile(m_context.adapter, m_userId, changes);
    m_save->setText(text("settings:profile.save"));
    m_save->setEnabled(true);
    if (!saved) {
        qCWarning(lcProfilePage) << "Profile not saved:" << saved.message();
        m_context.toasts.showError(text("settings:profile.saveFailed"));
        return false;
    }
    // m_profile is updated to the saved values so that hasUnsavedChanges() becomes false; after a
    // failure it keeps the old values and the edits still count as unsaved.
    m_profile.stored = true;
    m_profile.firstName = first;
    m_profile.lastName = last;
    m_profile.phone = *changes.phone;
    m_context.toasts.show(text("settings:profile.saved"), shell::ToastOverlay::Kind::Success);
    return true;
}

bool ProfilePage::hasUnsavedChanges() const
{
    // Compares trimmed text, so adding only surrounding spaces does not count as a change.
    return m_save->isEnabled() && (m_firstName->text().trimmed() != m_profile.firstName ||
                                   m_lastName->text().trimmed() != m_profile.lastName ||
                                   m_phone->text().trimmed() != m_profile.phone);
}

void ProfilePage::writeAlert(const QString& alert, bool on)
{
    // Only the alert that was turned is set in the changes. "stockBelowZero" and "stockLow" are
    // matched by name, and any other key is treated as stockExpiring.
    core::settings::NotificationChanges changes;
    if (alert == QLatin1String("stockBelowZero"))
        changes.stockBelowZero = on;
    else if (alert == QLatin1String("stockLow"))
        changes.stockLow = on;
    else
        changes.stockExpiring = on;
    const core::Status saved = core::settings::updateNotifications(m_context.adapter, m_userId, changes);
    if (saved)
        return;
    qCWarning(lcProfilePage) << "Alert choice not saved:" << saved.message();
    m_context.toasts.showError(text("settings:profile.notifications.saveFailed"));
    // Show what is stored, not what failed to be.
    if (widgets::ToggleSwitch* toggle = m_alerts.value(alert)) {
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(!on);
    }
}

void ProfilePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The side margins follow the page width; the top margin of 24 matches the one set in the
    // constructor.
    const int side = settingsSideMargin(width());
    layout()->setContentsMargins(side, 24, side, 0);
}

} // namespace ui::settings
