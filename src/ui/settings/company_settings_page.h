#pragma once

#include "ui/widgets/unsaved_changes.h"

#include <QHash>
#include <QJsonObject>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui::shell {
struct AppContext;
class LiveQuery;
} // namespace ui::shell

namespace ui::settings {

// /settings/company: the business's name, registration numbers, address, contact details, currency,
// time zone, financial year and logo.
//
// The form starts from the stored record (or the defaults) and keeps a snapshot of it as last loaded or
// saved; Save (the button or Enter) writes only the fields that differ from the snapshot, and with nothing
// changed writes nothing but still reports success. Until the business has a row, the snapshot is empty,
// so the first Save stores the whole form as shown. The locale has no control here and is never written.
// The logo is written as soon as it is chosen or removed, without Save (a file over 20 MB is refused
// before it is read). Leaving with edits not saved asks first.
class CompanySettingsPage : public QWidget, public widgets::UnsavedChanges
{
    Q_OBJECT

public:
    explicit CompanySettingsPage(shell::AppContext& context, QWidget* parent = nullptr);

    // The text field of a record field ("name", "legalName", "taxId", "addressCity", ...).
    QLineEdit* field(const QString& recordField) const { return m_texts.value(recordField); }
    QComboBox* currencyBox() const { return m_currency; }
    QComboBox* timeZoneBox() const { return m_timeZone; }
    QComboBox* monthBox() const { return m_month; }
    QComboBox* dayBox() const { return m_day; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* uploadLogoButton() const { return m_uploadLogo; }
    QPushButton* removeLogoButton() const { return m_removeLogo; }
    QLabel* logoPreview() const { return m_logoPreview; }
    QLabel* nameError() const { return m_nameError; }

    // Replaces the file dialog behind "Upload Logo" (which answers the chosen path, or empty).
    void setLogoPicker(std::function<QString()> picker) { m_logoPicker = std::move(picker); }

    // The flat record as the form has it now (every field but the logo and the locale).
    QJsonObject formRecord() const;

    // Saves what changed; false when nothing could be saved (no snapshot yet, a blank name, a failure).
    bool save();

    bool hasUnsavedChanges() const override;
    bool saveUnsavedChanges() override { return save(); }

    // The largest logo file read at all.
    static constexpr qint64 kLogoFileLimit = 20 * 1024 * 1024;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onRows();
    void fill();
    void showLogo(const QString& dataUrl);
    void chooseLogo();
    void writeLogo(const QString& dataUrl);
    QLineEdit* addText(const QString& recordField, const char* placeholderKey = nullptr);

    shell::AppContext& m_context;
    shell::LiveQuery* m_query = nullptr;
    bool m_loaded = false;
    bool m_hasRow = false;
    QJsonObject m_snapshot;
    QJsonObject m_shown; // the form as filled or last saved: what "unsaved" is measured against
    QHash<QString, QLineEdit*> m_texts;
    QComboBox* m_currency = nullptr;
    QComboBox* m_timeZone = nullptr;
    QComboBox* m_month = nullptr;
    QComboBox* m_day = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_uploadLogo = nullptr;
    QPushButton* m_removeLogo = nullptr;
    QLabel* m_logoPreview = nullptr;
    QLabel* m_nameError = nullptr;
    QLabel* m_loadError = nullptr;
    QString m_logo;
    std::function<QString()> m_logoPicker;
};

} // namespace ui::settings
