/*
 * Asks before a screen or form with edits is left. pendingEdits() finds a screen's UnsavedChanges,
 * either the screen itself or a FilledInput attached by askBeforeDiscarding(), and
 * askBeforeLeaving() shows UnsavedChangesDialog only when that reports changes. A FilledInput
 * compares inputSnapshot() of the form with the snapshot taken when the form was first shown, and
 * saves by clicking the form's save button. mayLeave() and mayReject() turn the outcome into a yes
 * or no for their callers.
 */
#include "unsaved_changes.h"

#include "core/i18n/catalog.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace ui::widgets {

namespace {

QString text(const char* key)
{
    return core::i18n::text(QLatin1String(key));
}

QPushButton* button(const char* key, const char* name, QWidget* parent)
{
    auto* made = new QPushButton(text(key), parent);
    made->setObjectName(QLatin1String(name));
    // Not auto-default, so Enter presses only the default Save button rather than whichever button
    // has focus.
    made->setAutoDefault(false);
    return made;
}

} // namespace

UnsavedChangesDialog::UnsavedChangesDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("unsavedChangesDialog"));
    setWindowTitle(text("common:unsaved.title"));
    setModal(true);

    auto* title = new QLabel(text("common:unsaved.title"), this);
    title->setObjectName(QStringLiteral("confirmTitle"));
    auto* message = new QLabel(text("common:unsaved.message"), this);
    message->setObjectName(QStringLiteral("confirmMessage"));
    message->setWordWrap(true);
    message->setFixedWidth(360);

    m_save = button("common:unsaved.save", "unsavedSave", this);
    m_save->setProperty("primary", true);
    m_save->setDefault(true);
    m_discard = button("common:unsaved.discard", "unsavedDiscard", this);
    m_discard->setProperty("danger", true);
    m_cancel = button("common:unsaved.cancel", "unsavedCancel", this);
    connect(m_save, &QPushButton::clicked, this, [this] {
        m_answer = Answer::Save;
        accept();
    });
    connect(m_discard, &QPushButton::clicked, this, [this] {
        m_answer = Answer::Discard;
        accept();
    });
    // Cancel sets no answer; it only rejects.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_discard);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 20);
    layout->setSpacing(8);
    layout->addWidget(title);
    layout->addWidget(message);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // The dialog takes its content's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_save->setFocus();
}

namespace {

const QLatin1String kFilledInput("unsavedFilledInput");

// The rule askBeforeDiscarding() gives a form: its input as filled, its save button, and the two answers.
class FilledInput : public QObject, public UnsavedChanges
{
public:
    FilledInput(QDialog* form, QAbstractButton* save) : QObject(form), m_form(form), m_save(save)
    {
        // The name is how pendingEdits() finds it among the form's direct children; the form owns
        // it.
        setObjectName(kFilledInput);
        m_filled = inputSnapshot(form);
        form->installEventFilter(this);
    }

    bool hasUnsavedChanges() const override { return inputSnapshot(m_form) != m_filled; }

    bool saveUnsavedChanges() override
    {
        // Held as a QPointer, so a deleted button is not clicked.
        if (m_save)
            m_save->click();
        // True only when the click accepted and closed the form; a save that leaves the form open
        // counts as failed.
        return m_form->result() == QDialog::Accepted && !m_form->isVisible();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Filled by whoever opened the form, between its construction and its showing.
        if (watched == m_form && event->type() == QEvent::Show && !m_shown) {
            m_shown = true;
            m_filled = inputSnapshot(m_form);
        }
        // The event is passed on, never consumed.
        return false;
    }

private:
    QDialog* m_form;
    QPointer<QAbstractButton> m_save;
    QString m_filled;
    bool m_shown = false;
};

UnsavedChanges* pendingEdits(QWidget* screen)
{
    // A screen that implements UnsavedChanges itself comes before any attached FilledInput; a null
    // screen gives null.
    if (auto* own = dynamic_cast<UnsavedChanges*>(screen))
        return own;
    QObject* held = screen ? screen->findChild<QObject*>(kFilledInput, Qt::FindDirectChildrenOnly) : nullptr;
    return dynamic_cast<UnsavedChanges*>(held);
}

enum class Leaving { Clean, Discarded, Saved, SaveFailed, Stayed };

Leaving askBeforeLeaving(QWidget* screen)
{
    UnsavedChanges* pending = pendingEdits(screen);
    // With no tracker or no change, no dialog is shown.
    if (!pending || !pending->hasUnsavedChanges())
        return Leaving::Clean;
    UnsavedChangesDialog dialog(screen);
    dialog.exec();
    switch (dialog.answer()) {
    case UnsavedChangesDialog::Answer::Save:
        return pending->saveUnsavedChanges() ? Leaving::Saved : Leaving::SaveFailed;
    case UnsavedChangesDialog::Answer::Discard:
        return Leaving::Discarded;
    case UnsavedChangesDialog::Answer::Cancel:
        break;
    }
    return Leaving::Stayed;
}

} // namespace

bool mayLeave(QWidget* screen)
{
    const Leaving answer = askBeforeLeaving(screen);
    // Only SaveFailed and Stayed keep the screen open.
    return answer == Leaving::Clean || answer == Leaving::Discarded || answer == Leaving::Saved;
}

bool mayReject(QDialog* form)
{
    const Leaving answer = askBeforeLeaving(form);
    // Saved is not accepted here: with askBeforeDiscarding, saving through the form's button has
    // already accepted and closed the form, so it must not be rejected as well.
    return answer == Leaving::Clean || answer == Leaving::Discarded;
}

void askBeforeDiscarding(QDialog* form, QAbstractButton* save)
{
    new FilledInput(form, save);
}

QString inputSnapshot(const QWidget* form)
{
    QStringList parts;
    // findChildren reaches every descendant, in the same order on each call as long as the form's
    // widgets stay the same.
    for (const QWidget* widget : form->findChildren<QWidget*>()) {
        if (const auto* line = qobject_cast<const QLineEdit*>(widget))
            parts << line->text();
        else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
            parts << plain->toPlainText();
        else if (const auto* rich = qobject_cast<const QTextEdit*>(widget))
            parts << rich->toPlainText();
        else if (const auto* combo = qobject_cast<const QComboBox*>(widget))
            parts << QString::number(combo->currentIndex()) + QLatin1Char(':') + combo->currentText();
        else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
            parts << spin->text();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget);
                 button && button->isCheckable())
            parts << QString::number(int(button->isChecked()));
        else if (const auto* table = qobject_cast<const QTableWidget*>(widget)) {
            // The row count comes first, so an added empty row still changes the snapshot.
            parts << QString::number(table->rowCount());
            for (int row = 0; row < table->rowCount(); ++row) {
                for (int column = 0; column < table->columnCount(); ++column) {
                    const QTableWidgetItem* cell = table->item(row, column);
                    parts << (cell ? cell->text() : QString());
                }
            }
        }
    }
    // Without a separator, "ab" then "" and "a" then "b" would give the same snapshot.
    return parts.join(QChar(0x1f)); // a separator no one types
}

} // namespace ui::widgets
