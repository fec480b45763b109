#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace ui::shell {
struct AppContext;
}

namespace ui::settings {

// The first-run business set-up: "What kind of business is this?", shown instead of the signed-in
// screens while the set-up is pending (see core/settings/business_setup.h). It asks for the business name
// when the business has none yet, offers the nine types (General first chosen) with a summary of what
// each shows and hides, and ends with "Continue" (saves name, type, preset and the preset's own fields at
// once) or "Skip for now" (remembers the skip on this device). Enter continues.
class BusinessSetupPage : public QWidget
{
    Q_OBJECT

public:
    explicit BusinessSetupPage(shell::AppContext& context, QWidget* parent = nullptr);

    // The set-up page when it is pending for the active member, else nullptr. When the page is done
    // (continued or skipped) the router shows the current place again.
    static QWidget* ifPending(shell::AppContext& context);

    QLineEdit* nameField() const { return m_name; }
    QListWidget* typeList() const { return m_types; }
    QLabel* summaryLabel() const { return m_summary; }
    QPushButton* continueButton() const { return m_continue; }
    QPushButton* skipButton() const { return m_skip; }
    QString errorText() const;

Q_SIGNALS:
    // Saved or skipped: the set-up no longer stands in the way.
    void finished();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateSummary();
    void submit();
    void skip();
    void showError(const QString& message);

    shell::AppContext& m_context;
    bool m_asksName = false;
    QLineEdit* m_name = nullptr;
    QListWidget* m_types = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_continue = nullptr;
    QPushButton* m_skip = nullptr;
};

} // namespace ui::settings
