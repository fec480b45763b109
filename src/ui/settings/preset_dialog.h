#pragma once

#include "core/settings/preset_preview.h"

#include <QDialog>
#include <QJsonObject>

class QComboBox;
class QLabel;
class QPushButton;

namespace ui::settings {

// The preset dialog of the business-type screen: a type to choose (the chosen one first selected) and, for
// it, what using its settings would change, what stays, and the notes of the preview. Cancel (or Esc)
// closes it; "Keep my settings" and "Use these settings" (the default button) close it with that choice.
// Writes nothing itself: the screen reads choice() and type() afterwards.
class PresetDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Choice { None, Keep, Use };

    // `currentType` is the stored type (blank: none); `stored` and `definitions` the stored profile and
    // own-field definitions the preview compares against.
    PresetDialog(const QString& currentType, const QString& chosenType, const QJsonObject& stored,
                 const QString& definitions, QWidget* parent = nullptr);

    Choice choice() const { return m_choice; }
    QString type() const;

    QComboBox* typeBox() const { return m_type; }
    QPushButton* keepButton() const { return m_keep; }
    QPushButton* useButton() const { return m_use; }
    const core::settings::PresetPreview& preview() const { return m_preview; }

    // Closed with another type chosen (Esc, Cancel), it asks first whether to use its settings.
    void reject() override;

private:
    void updatePreview();

    QString m_currentType;
    QJsonObject m_stored;
    QString m_definitions;
    core::settings::PresetPreview m_preview;
    Choice m_choice = Choice::None;
    QComboBox* m_type = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_changesTitle = nullptr;
    QLabel* m_changes = nullptr;
    QLabel* m_keptTitle = nullptr;
    QLabel* m_kept = nullptr;
    QLabel* m_notes = nullptr;
    QLabel* m_closing = nullptr;
    QPushButton* m_keep = nullptr;
    QPushButton* m_use = nullptr;
};

} // namespace ui::settings
