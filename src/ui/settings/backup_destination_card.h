#pragma once

#include "core/result.h"
#include "core/safety/backup_destination.h"

#include <QFutureWatcher>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace host {
class CredentialVault;
class DeviceStore;
} // namespace host

namespace ui::settings {

// The destination of automatic backups on the Backup screen: a choice of kind (a folder on this
// computer, a WebDAV server, S3-compatible storage; Google Drive, OneDrive and Dropbox listed as coming
// soon), the fields of that kind, and "Test and save". Saving checks the fields, proves the destination
// with a small test file (off the interface thread), stores the secret in the credential vault and the
// rest on this device, and clears the last failure marker. The secret field always starts empty.
class BackupDestinationCard : public QWidget
{
    Q_OBJECT

public:
    BackupDestinationCard(host::DeviceStore& device, const host::CredentialVault& vault,
                          QWidget* parent = nullptr);
    ~BackupDestinationCard() override;

    // The destination as the form has it now (the secret apart).
    core::safety::BackupDestination formDestination() const;
    QString formSecret() const;

    QComboBox* kindBox() const { return m_kind; }
    QLineEdit* field(const QString& name) const;
    QPushButton* saveButton() const { return m_save; }
    QLabel* errorLabel() const { return m_error; }

    // Replaces the folder picker (which answers the chosen folder, or empty).
    void setFolderPicker(std::function<QString()> picker) { m_folderPicker = std::move(picker); }

    // Starts "Test and save"; false when the fields are refused at once (the reason is shown).
    bool testAndSave();

    // Whether the form holds a destination other than the stored one, or a password or secret key typed,
    // that "Test and save" has not stored yet.
    bool hasUnsavedInput() const;

Q_SIGNALS:
    // A destination was tested and stored; `message` is "Backup destination saved".
    void saved(const QString& message);
    // Test and save failed after the fields were accepted.
    void failed(const QString& message);

private:
    void showKind();
    void load();
    void onTested();
    QLineEdit* addLine(const QString& name, const char* labelKey, QWidget* page, bool secret = false);

    host::DeviceStore& m_device;
    const host::CredentialVault& m_vault;
    QComboBox* m_kind = nullptr;
    QList<QWidget*> m_pages; // folder, WebDAV, S3
    QHash<QString, QLineEdit*> m_fields;
    QPushButton* m_save = nullptr;
    QPushButton* m_chooseFolder = nullptr;
    QLabel* m_error = nullptr;
    std::function<QString()> m_folderPicker;
    QFutureWatcher<core::Status> m_test;
    core::safety::BackupDestination m_pending;
    QString m_pendingSecret;
};

} // namespace ui::settings
