#pragma once

#include "core/settings/invoice_settings.h"
#include "core/settings/tax_rates.h"
#include "ui/widgets/unsaved_changes.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QWidget>

class QButtonGroup;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace ui::shell {
struct AppContext;
class LiveQuery;
} // namespace ui::shell

namespace ui::widgets {
class ToggleSwitch;
}

namespace ui::settings {

class DesignCard;
class TaxRateRow;

// /settings/tax: the tax switch, the tax rates, invoice numbering, the document design, payment terms
// with the bank details, and the default texts.
//
// Tax rates are written as soon as they are saved in their row, made the default or deleted; "Add Rate"
// opens a draft row ("New Tax", 0 %) that is stored by its Save and dropped by its Cancel. A rate typed
// outside 0 to 100 (or not a number) is stored brought into range, and the screen says what was stored.
// After a rate is saved or its editing cancelled, the focus stays on that rate. Everything else
// waits for Save (the button, or Enter outside the text boxes), which writes only the fields that differ
// from the snapshot taken when the form was filled or last saved, the picked design always, and the
// numbering to the sale-invoice counter as well when it changed. The numbering fields start from that
// counter. Until the business has an invoice settings row, the first Save stores the whole form as shown
// (the numbering still only when changed). Leaving with edits not saved (the form, a picked design, a
// rate being edited) asks first. When the settings cannot be read, the screen says so and offers no Save.
class TaxSettingsPage : public QWidget, public widgets::UnsavedChanges
{
    Q_OBJECT

public:
    explicit TaxSettingsPage(shell::AppContext& context, QWidget* parent = nullptr);

    widgets::ToggleSwitch* taxSwitch() const { return m_taxEnabled; }
    QPushButton* addRateButton() const { return m_addRate; }
    // The rows of the rate list, in list order.
    QList<TaxRateRow*> rateRows() const;
    TaxRateRow* rateRow(const QString& id) const;
    QLineEdit* prefixField() const { return m_prefix; }
    QLineEdit* nextNumberField() const { return m_nextNumber; }
    QComboBox* paddingBox() const { return m_padding; }
    QLabel* previewLabel() const { return m_preview; }
    QList<DesignCard*> designCards() const { return m_designs; }
    QComboBox* dueDateBox() const { return m_dueDate; }
    QComboBox* lineAmountsBox() const { return m_lineAmounts; }
    widgets::ToggleSwitch* bankSwitch() const { return m_showBank; }
    QLineEdit* bankField(const QString& recordField) const { return m_bankFields.value(recordField); }
    QWidget* bankFields() const { return m_bankBox; }
    QPlainTextEdit* termsField() const { return m_terms; }
    QPlainTextEdit* notesField() const { return m_notes; }
    QPushButton* saveButton() const { return m_save; }

    // The record as the form has it now (the fields the form edits).
    QJsonObject formRecord() const;

    // Saves what changed; false when nothing could be saved.
    bool save();

    bool hasUnsavedChanges() const override;
    bool saveUnsavedChanges() override;

    QLabel* loadErrorLabel() const { return m_loadError; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildTaxSection();
    QWidget* buildRatesSection();
    QWidget* buildNumberingSection();
    QWidget* buildDesignSection();
    QWidget* buildTermsSection();
    QWidget* buildTextSection();

    void onLoaded();
    void fill(const core::settings::InvoiceSettings& settings);
    void rebuildRates();
    void showLoadError();
    void addRate();
    void editRate(const QString& id);
    void saveRate(const QString& id, const QString& name, std::optional<double> rate);
    void cancelRate(const QString& id);
    void makeDefault(const QString& id);
    void deleteRate(const QString& id);
    void updatePreview();
    void arrangeDesigns();

    shell::AppContext& m_context;
    shell::LiveQuery* m_settingsQuery = nullptr;
    shell::LiveQuery* m_counterQuery = nullptr;
    shell::LiveQuery* m_ratesQuery = nullptr;
    bool m_loaded = false;
    QJsonObject m_snapshot;
    QJsonObject m_shown;         // the form as filled or last saved: what "unsaved" is measured against
    bool m_taxInclusive = false; // kept as loaded: no control on this screen
    bool m_roundTax = true;
    QString m_pickedDesign;

    QList<core::settings::TaxRate> m_rates;
    QString m_editingId; // kDraftId while a new rate is being typed
    QString m_focusId;   // the rate whose row takes the focus after the next rebuild
    QString m_editingName;
    QString m_editingRate;

    widgets::ToggleSwitch* m_taxEnabled = nullptr;
    QPushButton* m_addRate = nullptr;
    QVBoxLayout* m_rateList = nullptr;
    QLabel* m_noRates = nullptr;
    QLineEdit* m_prefix = nullptr;
    QLineEdit* m_nextNumber = nullptr;
    QComboBox* m_padding = nullptr;
    QLabel* m_preview = nullptr;
    QGridLayout* m_designGrid = nullptr;
    QButtonGroup* m_designGroup = nullptr;
    QList<DesignCard*> m_designs;
    int m_designColumns = 0;
    QComboBox* m_dueDate = nullptr;
    QComboBox* m_lineAmounts = nullptr;
    widgets::ToggleSwitch* m_showBank = nullptr;
    QWidget* m_bankBox = nullptr;
    QHash<QString, QLineEdit*> m_bankFields;
    QPlainTextEdit* m_terms = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QPushButton* m_save = nullptr;
    QLabel* m_loadError = nullptr;
};

} // namespace ui::settings
