#pragma once

#include "core/settings/checklist.h"

#include <QFrame>
#include <QList>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace ui::shell {
struct AppContext;
}

namespace ui::settings {

// The "Getting started" card: the steps of a new business (core::settings::checklistSteps) with their
// progress, the first open step expanded with its line and its button, done steps ticked. Reads the
// business again after every committed write, so a step ticks itself once its work is done elsewhere.
// Used by the help page and, with "Hide", by the dashboard.
//
// The test-receipt step says that receipt printing is not available yet instead of offering to print.
//
// Style sheet: the card is "card"; each step row "checklistStep" (property "done"), its mark
// "checklistMark".
class GettingStartedChecklist : public QFrame
{
    Q_OBJECT

public:
    // `offerHide` adds "Hide", which hides the checklist from the dashboard for this business.
    GettingStartedChecklist(shell::AppContext& context, bool offerHide, QWidget* parent = nullptr);

    // Whether the dashboard offers the checklist to the signed-in member now: dashboard.totals, a business
    // created on or after 2026-10-05 and less than 60 days ago, and not hidden by this user. False when
    // it cannot be read.
    static bool isOffered(shell::AppContext& context);

    const QList<core::settings::ChecklistStep>& steps() const { return m_steps; }
    QLabel* progressLabel() const { return m_progress; }
    QPushButton* hideButton() const { return m_hide; }
    // The button of the expanded step; null when every step is done or the step has none.
    QPushButton* stepButton() const { return m_stepButton; }

    // Reads the facts again and redraws.
    void refresh();

    // "Hide": stores the hidden flag. False (with "Could not save. Try again.") when it failed.
    bool hide();

Q_SIGNALS:
    // The checklist was hidden from the dashboard.
    void hidden();

private:
    void rebuild();
    void scheduleRefresh();

    shell::AppContext& m_context;
    QList<core::settings::ChecklistStep> m_steps;
    QLabel* m_progress = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_hide = nullptr;
    QPushButton* m_stepButton = nullptr;
    QWidget* m_stepsBox = nullptr;
    QVBoxLayout* m_stepsLayout = nullptr;
    bool m_refreshPending = false;
};

// "dark" or "light": the theme the window shows now.
QString currentThemeName();

} // namespace ui::settings
