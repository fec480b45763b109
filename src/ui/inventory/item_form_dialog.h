#pragma once

#include "core/settings/effective_profile.h"
#include "core/settings/own_field.h"
#include "host/result_row.h"
#include "ui/widgets/unsaved_changes.h"

#include <QDialog>
#include <QHash>
#include <QJsonObject>
#include <optional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStringListModel;
class QTabWidget;

namespace ui::shell {
struct AppContext;
}

namespace ui::inventory {

// The item form ("Add New Item" / "Edit Item") with its tabs "Basic Info", "Pricing", "Stock" (products
// only) and "More Details" (folded behind "Show optional fields"). Fields are shown as the business profile
// shows them for the item's type and marked " *" when required. Saving checks, in order: the field rules,
// the fields the profile requires, own number fields, required own fields of a new item, the pack name
// against the unit, and the SKU against every other item of the business; each failure moves to the tab of
// its first field, marks the fields and toasts. Then it sends only the fields the profile shows, creates or
// updates the item (asking first whether to move batch stock to No batch when tracking is switched off
// while batches hold stock) and closes with the item's id in savedId(). Closed with edits (Esc, Cancel), it
// asks first whether to save them.
class ItemFormDialog : public QDialog, public widgets::UnsavedChanges
{
    Q_OBJECT

public:
    enum Tab { BasicTab, PricingTab, StockTab, MoreTab };

    // `existing` is the items row being edited; `barcode` prefills a new item's barcode (from a scan).
    ItemFormDialog(shell::AppContext& context, std::optional<host::Row> existing, const QString& barcode,
                   QWidget* parent = nullptr);

    QString savedId() const { return m_savedId; }

    QTabWidget* tabs() const { return m_tabs; }
    // A field by its form key ("name", "salePrice", "packSize", ...), or nullptr.
    QWidget* field(const QString& key) const { return m_fields.value(key); }
    QLineEdit* lineField(const QString& key) const;
    QComboBox* typeBox() const { return m_type; }
    QComboBox* unitBox() const { return m_unit; }
    QComboBox* categoryBox() const { return m_category; }
    QComboBox* trackingBox() const { return m_tracking; }
    QPushButton* moreToggle() const { return m_moreToggle; }
    QWidget* moreSection() const { return m_more; }
    QPushButton* saveButton() const { return m_save; }
    QLabel* profitLabel() const { return m_profit; }
    QLabel* unitNotice() const { return m_unitNotice; }
    // The message shown under a field, empty when it has none.
    QString fieldMessage(const QString& key) const;
    // The own-field input of an own field id.
    QWidget* ownField(const QString& id) const { return m_ownInputs.value(id); }

    // Runs the checks and saves; true when saved.
    bool submit();
    // Opens "Add New Category" for a new category.
    void addCategory();

    bool hasUnsavedChanges() const override;
    bool saveUnsavedChanges() override { return submit(); }
    void reject() override;

private:
    QWidget* basicTab();
    QWidget* pricingTab();
    QWidget* stockTab();
    QWidget* moreTab();
    void addRow(QFormLayout* form, int tab, const QString& key, const QString& profileKey,
                const QString& label, QWidget* input);
    void fill(const host::Row& row);
    void updateVisibility();
    void updateProfit();
    void setMoreOpen(bool open);
    void clearMarks();
    void mark(const QString& key, const QString& message);
    int tabOf(const QString& key) const;
    bool shown(const QString& profileKey) const;
    QString currentType() const;
    QJsonObject collect() const;
    void reloadCategories(const QString& select);

    shell::AppContext& m_context;
    std::optional<host::Row> m_existing;
    core::settings::EffectiveProfile m_profile;
    QList<core::settings::OwnField> m_ownFields;
    QString m_savedId;
    QTabWidget* m_tabs = nullptr;
    QHash<QString, QWidget*> m_fields;     // form key -> input
    QHash<QString, QString> m_profileKeys; // form key -> profile field key (empty: always shown)
    QHash<QString, QFormLayout*> m_forms;  // form key -> the form holding its row
    QHash<QString, int> m_tabOf;           // form key -> its tab
    QHash<QString, QLabel*> m_messages;    // form key -> its message line
    QHash<QString, QWidget*> m_ownInputs;  // own field id -> input
    QComboBox* m_type = nullptr;
    QComboBox* m_unit = nullptr;
    QComboBox* m_category = nullptr;
    QComboBox* m_tracking = nullptr;
    QStringListModel* m_suggestions = nullptr;
    QWidget* m_medicine = nullptr;
    QWidget* m_stockPage = nullptr;
    QWidget* m_more = nullptr;
    QPushButton* m_moreToggle = nullptr;
    QLabel* m_profit = nullptr;
    QLabel* m_unitNotice = nullptr;
    QPushButton* m_save = nullptr;
    QString m_filled; // the inputs as filled: what "unsaved" is measured against
};

} // namespace ui::inventory
