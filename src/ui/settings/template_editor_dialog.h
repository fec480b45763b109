#pragma once

#include "core/documents/design.h"
#include "core/documents/document_model.h"
#include "ui/widgets/unsaved_changes.h"

#include <QDialog>
#include <QHash>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class QTimer;
class QWidget;

namespace ui::shell {
struct AppContext;
}

namespace ui::settings {

// "New template" / "Edit template": a business's own design, edited field by field with the page drawn
// beside it (the business's latest sale invoice, or a sample one), redrawn 200 ms after the last change.
// Every change goes through the design's normalisation before it is shown. Save stores it as a new
// template or over the edited one; leaving with changes asks first.
class TemplateEditorDialog : public QDialog, public widgets::UnsavedChanges
{
    Q_OBJECT

public:
    struct Start
    {
        QString templateId; // empty for a new template
        QString name;
        QString baseDesign = QStringLiteral("classic");
        core::documents::Design design;
    };

    TemplateEditorDialog(shell::AppContext& context, const Start& start, QWidget* parent = nullptr);

    const core::documents::Design& design() const { return m_design; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* colourField(const QString& key) const { return m_colourCodes.value(key); }
    QComboBox* paperPicker() const { return m_paper; }
    QDoubleSpinBox* marginField(const QString& side) const { return m_margins.value(side); }
    QCheckBox* columnBox(const QString& id) const { return m_columns.value(id); }
    QPushButton* saveButton() const { return m_save; }
    QLabel* previewCaption() const { return m_caption; }
    // The id the last save stored the template under.
    const QString& templateId() const { return m_templateId; }

    // Sets an image from a file (as the upload button does): "background", "signature" or "stamp".
    bool setImageFile(const QString& which, const QString& path);

    bool hasUnsavedChanges() const override;
    bool saveUnsavedChanges() override;

    void reject() override;

private:
    QWidget* buildForm();
    void fillFromDesign();
    void changed();
    bool save();
    void paintPreview(QPrinter* printer);
    void readPreviewSource();
    void applyMargins();
    void fillMarginLimits();

    shell::AppContext& m_context;
    Start m_start;
    QString m_templateId;
    core::documents::Design m_design;
    bool m_filling = false;
    core::documents::DocumentModel m_previewBase;
    core::documents::DocumentOptions m_previewOptions;
    core::documents::DocumentInput m_previewInput;
    core::documents::DocumentCompany m_previewCompany;

    QLineEdit* m_name = nullptr;
    QHash<QString, QPushButton*> m_colourButtons;
    QHash<QString, QLineEdit*> m_colourCodes;
    QComboBox* m_logo = nullptr;
    QComboBox* m_paper = nullptr;
    QComboBox* m_language = nullptr;
    QWidget* m_marginBox = nullptr;
    QHash<QString, QDoubleSpinBox*> m_margins;
    QHash<QString, QLabel*> m_imageStates;
    QCheckBox* m_printBackground = nullptr;
    QHash<QString, QCheckBox*> m_columns;
    QHash<QString, QCheckBox*> m_blocks;
    QPushButton* m_save = nullptr;
    QLabel* m_caption = nullptr;
    QPrintPreviewWidget* m_preview = nullptr;
    QTimer* m_redraw = nullptr;
};

} // namespace ui::settings
