#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace ui::shell {
struct AppContext;
}

namespace ui::settings {

class GettingStartedChecklist;

// /help, "Help & Support": the "Getting started" checklist (always), with "Show on dashboard" while it is
// hidden from the dashboard of a business that may still see it; the counter tour; and a link to the
// help centre on the product's web site.
class HelpPage : public QWidget
{
    Q_OBJECT

public:
    explicit HelpPage(shell::AppContext& context, QWidget* parent = nullptr);

    GettingStartedChecklist* checklist() const { return m_checklist; }
    // The "Hidden on your dashboard." line with "Show on dashboard"; shown only while it applies.
    QWidget* hiddenRow() const { return m_hiddenRow; }
    QPushButton* showOnDashboardButton() const { return m_show; }
    QPushButton* tourButton() const { return m_tour; }
    QLabel* helpCenterLink() const { return m_helpCenter; }

    // "Show on dashboard": removes the hidden flag. False (with "Could not save. Try again.") on failure.
    bool showOnDashboard();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void readVisibility();
    void openLink(const QString& target);

    shell::AppContext& m_context;
    GettingStartedChecklist* m_checklist = nullptr;
    QWidget* m_hiddenRow = nullptr;
    QPushButton* m_show = nullptr;
    QPushButton* m_tour = nullptr;
    QLabel* m_helpCenter = nullptr;
};

} // namespace ui::settings
