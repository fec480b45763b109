/*
 * Builds the getting-started card from step data read through core::settings and redraws it when
 * that data changes. The constructor lays out a fixed heading, a progress bar and an empty steps
 * box, then calls refresh once. After that, each Adapter::changed signal goes through
 * scheduleRefresh, which queues one refresh at a time. refresh reads the facts, turns them into
 * steps using the member's permissions, and calls rebuild only when the steps differ from what is
 * on screen. rebuild drops the old rows and draws one row per step, expanding the first unfinished
 * one; hide and isOffered write and read the dashboard visibility flag.
 */
#include "getting_started_checklist.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/i18n/catalog.h"
#include "core/identity/organisation_context.h"
#include "host/device_store.h"
#include "ui/shell/app_context.h"
#include "ui/shell/brand.h"
#include "ui/shell/router.h"
#include "ui/shell/toast_overlay.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::settings {

namespace {

Q_LOGGING_CATEGORY(lcChecklist, "korvane.settings.checklist")

QString text(const char* key)
{
    return core::i18n::text(QLatin1String(key));
}

} // namespace

// Picks the name from the window colour of the application palette: a lightness below 128 counts
// as dark, so a window colour of lightness 40 gives "dark" and one of 240 gives "light".
QString currentThemeName()
{
    return QApplication::palette().color(QPalette::Window).lightness() < 128 ? QStringLiteral("dark")
                                                                             : QStringLiteral("light");
}

bool GettingStartedChecklist::isOffered(shell::AppContext& context)
{
    // With no signed-in member, the user id passed on is an empty string.
    const auto& member = context.organisation.member();
    const core::Result<core::settings::ChecklistVisibility> visibility =
        core::settings::readChecklistVisibility(context.adapter, member ? member->userId : QString(),
                                                context.organisation.organisationId(),
                                                context.organisation.can(QStringLiteral("dashboard.totals")));
    // A read failure counts as not offered, so the caller shows no checklist rather than an error.
    if (!visibility) {
        qCWarning(lcChecklist) << "Checklist visibility not read:" << visibility.error().message;
        return false;
    }
    // The decision itself, including any date window, is left to isChecklistOffered with today's
    // date.
    return core::settings::isChecklistOffered(*visibility, core::Clock::today());
}

GettingStartedChecklist::GettingStartedChecklist(shell::AppContext& context, bool offerHide, QWidget* parent)
    : QFrame(parent), m_context(context)
{
    setObjectName(QStringLiteral("card"));
    setProperty("checklist", true);

    auto* title = new QLabel(text("settings:guide.title"), this);
    title->setObjectName(QStringLiteral("cardTitle"));
    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("pageSubtitle"));
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* heading = new QVBoxLayout;
    heading->setSpacing(2);
    heading->addWidget(title);
    heading->addWidget(m_progress);
    top->addLayout(heading, 1);
    // Only a caller passing offerHide gets the button; without it m_hide stays null and
    // hideButton() returns null.
    if (offerHide) {
        m_hide = new QPushButton(text("settings:guide.hide"), this);
        m_hide->setObjectName(QStringLiteral("hideChecklist"));
        connect(m_hide, &QPushButton::clicked, this, &GettingStartedChecklist::hide);
        top->addWidget(m_hide, 0, Qt::AlignTop);
    }
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("checklistProgress"));
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);

    // Step rows live in their own box and layout, so rebuild can empty and refill them without
    // touching the heading or the bar.
    m_stepsBox = new QWidget(this);
    m_stepsLayout = new QVBoxLayout(m_stepsBox);
    m_stepsLayout->setContentsMargins(0, 0, 0, 0);
    m_stepsLayout->setSpacing(2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    layout->addLayout(top);
    layout->addWidget(m_bar);
    layout->addWidget(m_stepsBox);

    // Each committed write on the adapter may change a fact a step depends on, so each one asks
    // for a refresh; several writes before the queued call runs collapse into one.
    connect(&m_context.adapter, &core::data::Adapter::changed, this,
            &GettingStartedChecklist::scheduleRefresh);
    // The first read runs at once, so the card is filled before it is first shown.
    refresh();
}

void GettingStartedChecklist::scheduleRefresh()
{
    // While a refresh is already queued, further change signals are absorbed: three writes in a
    // row queue one refresh, which then reads the state after all three.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // Queued rather than direct, so the refresh runs only after the code that emitted the change
    // has returned to the event loop.
    QMetaObject::invokeMethod(this, &GettingStartedChecklist::refresh, Qt::QueuedConnection);
}

void GettingStartedChecklist::refresh()
{
    // Cleared first, so a change arriving after this point queues a new refresh.
    m_refreshPending = false;
    const QString organisationId = m_context.organisation.organisationId();
    const core::Result<core::settings::ChecklistFacts> facts =
        core::settings::readChecklistFacts(m_context.adapter, m_context.device, organisationId);
    if (!facts) {
        // Keep what is shown; the next write reads again.
        qCWarning(lcChecklist) << "Checklist facts not read:" << facts.error().message;
        return;
    }
    // Permissions decide which steps are listed; they are read again on each refresh, so a change
    // of rights is picked up with the next write.
    core::settings::ChecklistAccess access;
    access.settingsBusiness = m_context.organisation.can(QStringLiteral("settings.business"));
    access.itemsManage = m_context.organisation.can(QStringLiteral("items.manage"));
    const QList<core::settings::ChecklistStep> steps = core::settings::checklistSteps(*facts, access);
    // Compares the fields the rows are drawn from; any difference in id, done state, keys or
    // target redraws every row.
    const bool same =
        steps.size() == m_steps.size() &&
        std::equal(steps.cbegin(), steps.cend(), m_steps.cbegin(), [](const auto& a, const auto& b) {
            return a.id == b.id && a.done == b.done && a.titleKey == b.titleKey && a.lineKey == b.lineKey &&
                   a.target == b.target;
        });
    // An empty progress text marks a card that has never been drawn: on a first refresh with no
    // steps both lists are empty and equal, yet rebuild must still run once to set the progress
    // line and bar.
    if (same && !m_progress->text().isEmpty())
        return;
    m_steps = steps;
    rebuild();
}

void GettingStartedChecklist::rebuild()
{
    // Cleared before the old rows go, because the old button is only deleted later and must not be
    // returned by stepButton().
    m_stepButton = nullptr;
    // deleteLater leaves each old row alive until the event loop runs again, though it is already
    // out of the layout.
    while (QLayoutItem* item = m_stepsLayout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const int done = core::settings::doneSteps(m_steps);
    const int total = static_cast<int>(m_steps.size());
    m_progress->setText(core::i18n::text(QStringLiteral("settings:guide.progress"),
                                         {{QStringLiteral("done"), QString::number(done)},
                                          {QStringLiteral("total"), QString::number(total)}}));
    // A range of 0 to 0 would put the bar into its busy mode, so with no steps the range becomes 0
    // to 1 at value 0.
    m_bar->setRange(0, std::max(total, 1));
    m_bar->setValue(done);

    bool expanded = false;
    int number = 0;
    for (const core::settings::ChecklistStep& step : std::as_const(m_steps)) {
        ++number;
        // Only the first step that is not done is open: with steps done, open, open, the second
        // gets a bold title, its line and its button, and the third shows just its number and
        // title.
        const bool open = !step.done && !expanded;
        expanded = expanded || open;

        auto* row = new QWidget(m_stepsBox);
        row->setObjectName(QStringLiteral("checklistStep"));
        row->setProperty("done", step.done);
        row->setProperty("stepId", static_cast<int>(step.id));
        // Open steps show their position in the whole list, done steps included, so the third step
        // shows 3 even when the first two are ticked.
        auto* mark = new QLabel(step.done ? QStringLiteral("✓") : QString::number(number), row);
        mark->setObjectName(QStringLiteral("checklistMark"));
        mark->setFixedSize(24, 24);
        mark->setAlignment(Qt::AlignCenter);
        mark->setAccessibleName(step.done ? text("settings:guide.done") : QString());
        // A filled brand-coloured disc for a done step, an outlined one for an open step.
        mark->setStyleSheet(step.done ? QStringLiteral("background: %1; color: #ffffff; border-radius: 12px; "
                                                       "font-weight: 600;")
                                            .arg(brand::primary().name())
                                      : QStringLiteral("border: 1px solid #94a3b8; border-radius: 12px; "
                                                       "color: #64748b;"));
        auto* title = new QLabel(core::i18n::text(step.titleKey), row);
        title->setObjectName(QStringLiteral("checklistTitle"));
        QFont font = title->font();
        font.setBold(open);
        font.setStrikeOut(step.done);
        title->setFont(font);
        if (step.done)
            title->setEnabled(false);

        auto* textColumn = new QVBoxLayout;
        textColumn->setSpacing(4);
        textColumn->addWidget(title);
        if (open) {
            // The test-receipt step gets the unavailable text instead of its own line and never
            // gets a button, so m_stepButton stays null for it.
            const bool printable = step.id != core::settings::ChecklistStepId::TestReceipt;
            auto* line = new QLabel(
                core::i18n::text(printable ? step.lineKey
                                           : QStringLiteral("settings:guide.steps.receipt.unavailable")),
                row);
            line->setObjectName(QStringLiteral("pageSubtitle"));
            line->setWordWrap(true);
            textColumn->addWidget(line);
            // A step with an empty target gets no button, so stepButton() can be null even while
            // steps remain open.
            if (printable && !step.target.isEmpty()) {
                m_stepButton = new QPushButton(core::i18n::text(step.buttonKey), row);
                m_stepButton->setObjectName(QStringLiteral("checklistAction"));
                m_stepButton->setProperty("primary", true);
                // The target is copied into the lambda, so the button keeps its target after
                // m_steps is replaced.
                const QString target = step.target;
                connect(m_stepButton, &QPushButton::clicked, this,
                        [this, target] { m_context.router.navigate(target); });
                textColumn->addWidget(m_stepButton, 0, Qt::AlignLeft);
            }
        }
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 6, 0, 6);
        rowLayout->setSpacing(12);
        rowLayout->addWidget(mark, 0, Qt::AlignTop);
        rowLayout->addLayout(textColumn, 1);
        m_stepsLayout->addWidget(row);
    }
    // The all-done line needs at least one step: an empty list gives 0 == 0 but adds nothing.
    if (done == total && total > 0) {
        auto* allDone = new QLabel(text("settings:guide.allDone"), m_stepsBox);
        allDone->setObjectName(QStringLiteral("pageSubtitle"));
        m_stepsLayout->addWidget(allDone);
    }
}

bool GettingStartedChecklist::hide()
{
    const auto& member = m_context.organisation.member();
    // The current theme name is written along with the hidden flag.
    const core::Status saved =
        core::settings::hideChecklist(m_context.adapter, member ? member->userId : QString(),
                                      m_context.organisation.organisationId(), currentThemeName());
    // On failure only an error toast appears; hidden is not emitted and the caller gets false.
    if (!saved) {
        qCWarning(lcChecklist) << "Checklist not hidden:" << saved.message();
        m_context.toasts.showError(text("settings:guide.saveFailed"));
        return false;
    }
    m_context.toasts.show(text("settings:guide.hidden"), shell::ToastOverlay::Kind::Success);
    // Emitted only after the flag is stored, so a receiver may drop the card without losing the
    // choice.
    Q_EMIT hidden();
    return true;
}

} // namespace ui::settings
