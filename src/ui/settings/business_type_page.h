#pragma once

#include "core/result.h"
#include "core/settings/profile_fields.h"
#include "core/settings/profile_merge.h"
#include "ui/widgets/unsaved_changes.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace ui::shell {
class LiveQuery;
struct AppContext;
} // namespace ui::shell

namespace ui::settings {

class BatchTrackingCard;
class BusinessProfileProvider;
class OwnFieldsCard;

// /settings/business-type: the business type and what it decides. Cards: the type (with the business
// name while the business has no company row), the modules, batches and expiry, one card per field
// group with a state for each field, the business's own fields, then the notice of items missing required
// details. Field states and the prescription module are collected on the page and written by "Save
// Changes"; the type, batch tracking and its options, and own-field actions are written at once, and
// their message never suggests the collected changes were saved with them. Leaving with collected
// changes asks first. The field cards show two fields to a line where there is room, else one. Every
// control needs settings.business.
class BusinessTypePage : public QWidget, public widgets::UnsavedChanges
{
    Q_OBJECT

public:
    explicit BusinessTypePage(shell::AppContext& context, QWidget* parent = nullptr);

    QLabel* typeLabel() const { return m_typeLabel; }
    QPushButton* chooseTypeButton() const { return m_chooseType; }
    QLabel* suggestionsLabel() const { return m_suggestions; }
    QPushButton* reviewButton() const { return m_review; }
    QLineEdit* nameField() const { return m_name; }
    QString nameError() const;
    QAbstractButton* prescriptionSwitch() const { return m_prescription; }
    // The state select of a profile field.
    QComboBox* stateBox(const QString& fieldKey) const { return m_stateBoxes.value(fieldKey); }
    QPushButton* saveButton() const { return m_save; }
    BatchTrackingCard* batchCard() const { return m_batchCard; }
    OwnFieldsCard* ownFieldsCard() const { return m_ownFields; }
    QLabel* missingNotice() const { return m_missingText; }
    QPushButton* showMissingButton() const { return m_showMissing; }

    // Opens the preset dialog for a type (what "Change type" and "Review" do).
    void openPresetDialog(const QString& type);

    // Field and module changes not saved with "Save changes", or batch day options not saved with
    // "Save options".
    bool hasUnsavedChanges() const override;
    bool saveUnsavedChanges() override;

    // How many fields stand on one line of a field card now (2, or 1 on a narrow window).
    int fieldColumns() const { return m_fieldColumns; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QFrame* buildTypeCard();
    QFrame* buildModulesCard();
    QFrame* buildGroupCard(core::settings::FieldGroup group);
    QWidget* fieldRow(const core::settings::ProfileField& field, QWidget* parent);
    void render();
    void renderMissing();
    void chooseState(const QString& key, int state);
    void togglePrescription(bool on);
    bool saveChanges();
    void arrangeFields();
    void requestBatchTracking(bool on);
    void saveBatchOptions(std::optional<bool> sellAtMrp, std::optional<int> nearExpiryDays,
                          std::optional<int> pushLeadDays);
    void addOwnField();
    void editOwnField(const QString& id);
    void removeOwnField(const QString& id);
    void restoreOwnField(const QString& id);
    void deleteOwnField(const QString& id);
    // The name to save with a write: the typed one while the business has no company row.
    std::optional<QString> nameForWrite() const;
    // Shows the outcome of a write: the success toast, the name error inline, anything else as a toast.
    bool report(const core::Status& status, const QString& success);

    shell::AppContext& m_context;
    BusinessProfileProvider* m_provider = nullptr;
    core::settings::ProfileChange m_pending;
    bool m_editable = true;

    QPushButton* m_save = nullptr;
    QLabel* m_typeLabel = nullptr;
    QPushButton* m_chooseType = nullptr;
    QWidget* m_suggestionsRow = nullptr;
    QLabel* m_suggestions = nullptr;
    QPushButton* m_review = nullptr;
    QWidget* m_nameBlock = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_nameError = nullptr;
    QAbstractButton* m_prescription = nullptr;
    QWidget* m_prescriptionFields = nullptr;
    QHash<QString, QComboBox*> m_stateBoxes;
    BatchTrackingCard* m_batchCard = nullptr;
    OwnFieldsCard* m_ownFields = nullptr;
    QFrame* m_missing = nullptr;
    QLabel* m_missingText = nullptr;
    QPushButton* m_showMissing = nullptr;
    shell::LiveQuery* m_missingCount = nullptr;
    // Each field card's grid and its rows in order, placed again when the room changes.
    QList<std::pair<QGridLayout*, QList<QWidget*>>> m_fieldGrids;
    int m_fieldColumns = 0;
};

} // namespace ui::settings
