/*
 * Builds a modal prompt with one row per entry, each row holding a label, a batch field and an
 * expiry field, and keeps the fields in two lists indexed like the entries. Save runs trySave,
 * which checks every non-blank expiry and accepts only when all pass; Skip sets the skipped flag
 * and accepts at once. After the dialog closes, the caller reads the typed values back by entry
 * index through batchNumber and expiryText.
 */
#include "batch_prompt_dialog.h"

#include "core/clock.h"
#include "core/settings/month_year_date.h"
#include "invoice_ui.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui::sales {

BatchPromptDialog::BatchPromptDialog(const QList<Entry>& entries, bool showExpiry, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("batchPromptDialog"));
    setWindowTitle(itext(QStringLiteral("batchPrompt.title")));
    setModal(true);
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("cardTitle"));
    auto* message = new QLabel(itext(QStringLiteral("batchPrompt.message")), this);
    message->setWordWrap(true);

    // The rows widget starts without a parent; setWidget below hands it to the scroll area, which
    // then owns it.
    auto* rows = new QWidget;
    auto* grid = new QGridLayout(rows);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    for (int i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries.at(i);
        auto* name = new QLabel(entry.itemName + QLatin1Char('\n') + entry.quantityText, rows);
        auto* batch = new QLineEdit(rows);
        batch->setObjectName(QStringLiteral("promptBatch"));
        batch->setPlaceholderText(itext(QStringLiteral("batchPrompt.batchNumber")));
        auto* expiry = new QLineEdit(rows);
        expiry->setObjectName(QStringLiteral("promptExpiry"));
        expiry->setPlaceholderText(itext(QStringLiteral("lines.expiry")));
        expiry->setMaximumWidth(110);
        // Expiry fields are created even when hidden so that index i in m_batch, m_expiry and the
        // entries always names the same row.
        expiry->setVisible(showExpiry);
        grid->addWidget(name, i, 0);
        grid->addWidget(batch, i, 1);
        grid->addWidget(expiry, i, 2);
        m_batch << batch;
        m_expiry << expiry;
    }
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 2);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(rows);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("errorMessage"));
    m_error->setWordWrap(true);
    m_error->hide();
    m_error->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Expanding with a one-pixel minimum lets a long error wrap inside the button row instead of
    // widening the dialog.
    m_error->setMinimumWidth(1);
    m_skip = new QPushButton(itext(QStringLiteral("batchPrompt.skip")), this);
    m_skip->setObjectName(QStringLiteral("promptSkip"));
    // Only Save is the default, so Enter in any field runs trySave rather than Skip.
    m_skip->setAutoDefault(false);
    m_save = new QPushButton(itext(QStringLiteral("batchPrompt.save")), this);
    m_save->setObjectName(QStringLiteral("promptSave"));
    m_save->setProperty("primary", true);
    m_save->setDefault(true);
    // Skip also accepts, so callers tell it apart from Save by skipped(); only Esc or closing
    // rejects.
    connect(m_skip, &QPushButton::clicked, this, [this] {
        m_skipped = true;
        accept();
    });
    connect(m_save, &QPushButton::clicked, this, &BatchPromptDialog::trySave);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_error, 1);
    buttons->addStretch(1);
    buttons->addWidget(m_skip);
    buttons->addWidget(m_save);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);
    layout->addWidget(title);
    layout->addWidget(message);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    setMinimumWidth(520);
    if (!m_batch.isEmpty())
        m_batch.first()->setFocus();
}

void BatchPromptDialog::trySave()
{
    // Stops at the first failing field: its message is shown, focus moves to it and the dialog
    // stays open.
    for (QLineEdit* expiry : m_expiry) {
        const QString typed = expiry->text().trimmed();
        if (typed.isEmpty())
            continue;
        // With MonthDay::Last the typed month counts as its last day, so an expiry in the current
        // month is not before today and passes; only earlier months fail.
        const auto date = core::settings::parseMonthYearDate(typed, core::settings::MonthDay::Last);
        QString problem;
        if (!date)
            problem = itext(QStringLiteral("validation.expiryFormat"));
        else if (QDate::fromString(*date, Qt::ISODate) < core::Clock::today())
            problem = itext(QStringLiteral("validation.expiryPassed"));
        if (!problem.isEmpty()) {
            m_error->setText(problem);
            m_error->show();
            expiry->setFocus();
            return;
        }
    }
    accept();
}

QString BatchPromptDialog::batchNumber(int entry) const
{
    // QList::value gives nullptr for an index out of range, so a bad entry yields an empty string;
    // after Skip every entry is empty whatever was typed.
    return m_skipped || !m_batch.value(entry) ? QString() : m_batch.value(entry)->text().trimmed();
}

QString BatchPromptDialog::expiryText(int entry) const
{
    return m_skipped || !m_expiry.value(entry) ? QString() : m_expiry.value(entry)->text().trimmed();
}

} // namespace ui::sales
