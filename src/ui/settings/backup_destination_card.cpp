/*
 * Card for choosing, testing and saving the backup destination. Its combo picks a kind, and one
 * page of fields per kind is shown. load fills the fields from the device store but never fills
 * the secret fields. testAndSave validates the form, then runs the connection test on a worker
 * thread while the button is disabled. onTested stores the secret through BackupSecretStore in the
 * credential vault, then the destination in the device store, clears the failure record and emits
 * saved. On any error it shows it and emits failed.
 */
#include "backup_destination_card.h"

#include "core/i18n/catalog.h"
#include "core/safety/backup_schedule.h"
#include "core/safety/backup_secret_store.h"
#include "core/safety/backup_target.h"
#include "host/credential_vault.h"
#include "host/device_store.h"
#include "settings_text.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace ui::settings {

namespace {

QString destinationText(const QString& key)
{
    return core::i18n::text(QStringLiteral("settings:backup.destination.") + key);
}

QString destinationText(const char* key)
{
    return destinationText(QLatin1String(key));
}

using Kind = core::safety::BackupDestination::Kind;

} // namespace

BackupDestinationCard::BackupDestinationCard(host::DeviceStore& device, const host::CredentialVault& vault,
                                             QWidget* parent)
    : QWidget(parent), m_device(device), m_vault(vault)
{
    setObjectName(QStringLiteral("backupDestination"));
    // The choose-folder button calls this stored function and writes its result into the path
    // field unless it is empty.
    m_folderPicker = [this] {
        return QFileDialog::getExistingDirectory(this, destinationText("chooseFolderTitle"));
    };

    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("backupDestinationKind"));
    // The rest of the card reads combo index i as Kind(i), so these three entries must stay first
    // and in enum order.
    m_kind->addItem(destinationText("kinds.folder"), int(Kind::Folder));
    m_kind->addItem(destinationText("kinds.webdav"), int(Kind::WebDav));
    m_kind->addItem(destinationText("kinds.s3"), int(Kind::S3));
    auto* model = qobject_cast<QStandardItemModel*>(m_kind->model());
    for (const char* soon : {"googleDrive", "oneDrive", "dropbox"}) {
        m_kind->addItem(text(
            "settings:backup.destination.comingSoon",
            {{QStringLiteral("name"), destinationText(QStringLiteral("kinds.") + QLatin1String(soon))}}));
        // The entries marked as coming soon are disabled so they cannot be picked. The clamps
        // elsewhere still map any index above 2 to S3.
        model->item(m_kind->count() - 1)->setEnabled(false);
    }

    auto* pages = new QVBoxLayout;
    pages->setContentsMargins(0, 0, 0, 0);
    // Folder
    auto* folderPage = new QWidget;
    auto* folderForm = new QFormLayout(folderPage);
    folderForm->setContentsMargins(0, 0, 0, 0);
    auto* folderRow = new QHBoxLayout;
    auto* folder = new QLineEdit;
    folder->setObjectName(QStringLiteral("path"));
    // The path field is registered by hand rather than through addLine, so Enter in it does not
    // start testAndSave.
    m_fields.insert(QStringLiteral("path"), folder);
    m_chooseFolder = new QPushButton(destinationText("chooseFolder"));
    folderRow->addWidget(folder, 1);
    folderRow->addWidget(m_chooseFolder);
    folderForm->addRow(destinationText("folder"), folderRow);
    // m_pages follows the same order as the combo, so showKind can match page index to combo
    // index.
    m_pages << folderPage;
    connect(m_chooseFolder, &QPushButton::clicked, this, [this] {
        const QString chosen = m_folderPicker();
        if (!chosen.isEmpty())
            m_fields.value(QStringLiteral("path"))->setText(chosen);
    });
    // WebDAV
    auto* webdavPage = new QWidget;
    auto* webdavForm = new QFormLayout(webdavPage);
    webdavForm->setContentsMargins(0, 0, 0, 0);
    // addLine casts page->layout() to QFormLayout, so each page's form layout must be created
    // before its lines are added.
    addLine(QStringLiteral("url"), "url", webdavPage)->setPlaceholderText(QStringLiteral("https://"));
    addLine(QStringLiteral("username"), "username", webdavPage);
    addLine(QStringLiteral("password"), "password", webdavPage, true);
    m_pages << webdavPage;
    // S3
    auto* s3Page = new QWidget;
    auto* s3Form = new QFormLayout(s3Page);
    s3Form->setContentsMargins(0, 0, 0, 0);
    addLine(QStringLiteral("endpoint"), "endpoint", s3Page)->setPlaceholderText(QStringLiteral("https://"));
    addLine(QStringLiteral("region"), "region", s3Page);
    addLine(QStringLiteral("bucket"), "bucket", s3Page);
    addLine(QStringLiteral("prefix"), "prefix", s3Page);
    addLine(QStringLiteral("accessKeyId"), "accessKeyId", s3Page);
    addLine(QStringLiteral("secretAccessKey"), "secretAccessKey", s3Page, true);
    m_pages << s3Page;
    for (QWidget* page : std::as_const(m_pages))
        pages->addWidget(page);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("errorMessage"));
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    m_error->hide();

    m_save = new QPushButton(destinationText("testAndSave"), this);
    m_save->setObjectName(QStringLiteral("backupDestinationSave"));
    connect(m_save, &QPushButton::clicked, this, &BackupDestinationCard::testAndSave);

    auto* kindLabel = new QLabel(text("settings:backup.automatic.destination"), this);
    kindLabel->setObjectName(QStringLiteral("fieldLabel"));
    kindLabel->setBuddy(m_kind);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(kindLabel);
    layout->addWidget(m_kind);
    layout->addLayout(pages);
    layout->addWidget(m_error);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);

    // Also reaches the labels that addRow created inside the form layouts.
    for (QLabel* label : findChildren<QLabel*>())
        label->setWordWrap(true);
    connect(m_kind, &QComboBox::currentIndexChanged, this, &BackupDestinationCard::showKind);
    // onTested runs on the GUI thread once the worker's future finishes.
    connect(&m_test, &QFutureWatcher<core::Status>::finished, this, &BackupDestinationCard::onTested);
    // load calls showKind itself, because setting index 0 on a combo already at 0 emits no
    // currentIndexChanged.
    load();
}

BackupDestinationCard::~BackupDestinationCard()
{
    // Blocks until a running test finishes, so the watcher does not outlive its future.
    m_test.waitForFinished();
}

QLineEdit* BackupDestinationCard::addLine(const QString& name, const char* labelKey, QWidget* page,
                                          bool secret)
{
    auto* line = new QLineEdit(page);
    line->setObjectName(name);
    // Secret lines hide what is typed, carry a hint tooltip and get a footnote row under them.
    if (secret) {
        line->setEchoMode(QLineEdit::Password);
        line->setToolTip(destinationText("secretHint"));
    }
    auto* form = static_cast<QFormLayout*>(page->layout());
    form->addRow(destinationText(labelKey), line);
    if (secret) {
        auto* hint = new QLabel(destinationText("secretHint"), page);
        hint->setObjectName(QStringLiteral("footnote"));
        hint->setWordWrap(true);
        form->addRow(QString(), hint);
    }
    m_fields.insert(name, line);
    connect(line, &QLineEdit::returnPressed, this, &BackupDestinationCard::testAndSave);
    return line;
}

QLineEdit* BackupDestinationCard::field(const QString& name) const
{
    return m_fields.value(name);
}

void BackupDestinationCard::load()
{
    const std::optional<core::safety::BackupDestination> stored =
        core::safety::loadBackupDestination(m_device);
    // With nothing stored, the fields take a default-constructed destination. Secret fields are
    // never filled, so they stay empty.
    const core::safety::BackupDestination d = stored.value_or(core::safety::BackupDestination{});
    m_kind->setCurrentIndex(int(d.kind));
    field(QStringLiteral("path"))->setText(d.path);
    field(QStringLiteral("url"))->setText(d.url);
    field(QStringLiteral("username"))->setText(d.username);
    field(QStringLiteral("endpoint"))->setText(d.endpoint);
    field(QStringLiteral("region"))->setText(d.region);
    field(QStringLiteral("bucket"))->setText(d.bucket);
    field(QStringLiteral("prefix"))->setText(d.prefix);
    field(QStringLiteral("accessKeyId"))->setText(d.accessKeyId);
    showKind();
}

void BackupDestinationCard::showKind()
{
    // Only the fields of the chosen kind are shown, and only they take room.
    const int current = std::clamp(m_kind->currentIndex(), 0, 2);
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setVisible(i == current);
    m_error->hide();
}

core::safety::BackupDestination BackupDestinationCard::formDestination() const
{
    core::safety::BackupDestination d;
    d.kind = Kind(std::clamp(m_kind->currentIndex(), 0, 2));
    d.path = field(QStringLiteral("path"))->text().trimmed();
    d.url = field(QStringLiteral("url"))->text().trimmed();
    d.username = field(QStringLiteral("username"))->text().trimmed();
    d.endpoint = field(QStringLiteral("endpoint"))->text().trimmed();
    d.region = field(QStringLiteral("region"))->text().trimmed();
    d.bucket = field(QStringLiteral("bucket"))->text().trimmed();
    d.prefix = field(QStringLiteral("prefix"))->text().trimmed();
    d.accessKeyId = field(QStringLiteral("accessKeyId"))->text().trimmed();
    return d;
}

bool BackupDestinationCard::hasUnsavedInput() const
{
    const core::safety::BackupDestination stored =
        core::safety::loadBackupDestination(m_device).value_or(core::safety::BackupDestination{});
    // Any typed secret counts as unsaved, because the stored one is never shown. Otherwise the
    // form is compared with what is stored.
    return !formSecret().isEmpty() || !(formDestination() == stored);
}

QString BackupDestinationCard::formSecret() const
{
    // Only the chosen kind's secret field is read, and it is not trimmed, unlike the other fields.
    switch (Kind(std::clamp(m_kind->currentIndex(), 0, 2))) {
    case Kind::WebDav:
        return field(QStringLiteral("password"))->text();
    case Kind::S3:
        return field(QStringLiteral("secretAccessKey"))->text();
    case Kind::Folder:
        break;
    }
    return {};
}

bool BackupDestinationCard::testAndSave()
{
    // Starts nothing while a test is running. True means a test started, not that anything was
    // saved.
    if (m_test.isRunning())
        return false;
    // Kept so that onTested saves exactly what was tested, even if the fields change during the
    // test.
    m_pending = formDestination();
    m_pendingSecret = formSecret();
    if (const core::Status valid = core::safety::validateBackupDestination(m_pending, m_pendingSecret);
        !valid) {
        m_error->setText(valid.message());
        m_error->show();
        return false;
    }
    m_error->hide();
    m_save->setEnabled(false);
    m_save->setText(destinationText("testing"));
    // Copies go into the worker, so it never reads the card's members from another thread.
    const core::safety::BackupDestination destination = m_pending;
    const QString secret = m_pendingSecret;
    m_test.setFuture(QtConcurrent::run([destination, secret] {
        const std::unique_ptr<core::safety::BackupTarget> target =
            core::safety::makeBackupTarget(destination, secret);
        return core::safety::testBackupTarget(*target);
    }));
    return true;
}

void BackupDestinationCard::onTested()
{
    // The button is restored first, whatever the outcome.
    m_save->setEnabled(true);
    m_save->setText(destinationText("testAndSave"));
    const core::Status tested = m_test.result();
    if (!tested) {
        m_error->setText(tested.message());
        m_error->show();
        Q_EMIT failed(tested.message());
        return;
    }
    const core::safety::BackupSecretStore secrets(m_vault);
    const core::Status stored =
        secrets.save(m_pending.needsSecret() ? std::optional<QString>(m_pendingSecret) : std::nullopt);
    // A folder needs no secret: a computer without a reachable credential store can still use one (the
    // old secret, if any, stays until the store can be reached).
    if (!stored && m_pending.needsSecret()) {
        m_error->setText(stored.message());
        m_error->show();
        Q_EMIT failed(stored.message());
        return;
    }
    // The destination is written only after the test passes and any needed secret is stored, and
    // the failure record is then cleared.
    core::safety::saveBackupDestination(m_device, m_pending);
    core::safety::clearAutomaticBackupFailure(m_device);
    // Both secret fields are emptied whichever kind was saved, along with the pending copy.
    field(QStringLiteral("password"))->clear();
    field(QStringLiteral("secretAccessKey"))->clear();
    m_pendingSecret.clear();
    Q_EMIT saved(destinationText("saved"));
}

} // namespace ui::settings
