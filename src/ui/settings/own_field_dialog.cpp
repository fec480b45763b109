/*
 * Builds a modal form for one own field and hands its values to the Submit callback when Save is
 * pressed. The constructor lays out the controls, fills them from editing when it is given, and
 * calls updateForKind. updateForKind shows the options box only for a choice, rebuilds the state
 * list for the kind, and allows search only where it applies. input collects the current values;
 * save passes them to the callback and either accepts or shows the returned message until the name
 * is edited again. reject lets widgets::mayReject decide whether the dialog may close.
 */
#include "own_field_dialog.h"

#include "core/i18n/catalog.h"
#include "settings_text.h"
#include "ui/widgets/unsaved_changes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::settings {

namespace {

using core::settings::FieldState;
using core::settings::OwnFieldKind;

QLabel* fieldLabel(const QString& caption, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QStringLiteral("fieldLabel"));
    label->setBuddy(buddy);
    return label;
}

} // namespace

OwnFieldDialog::OwnFieldDialog(const std::optional<core::settings::OwnField>& editing, Submit submit,
                               QWidget* parent)
    : QDialog(parent), m_submit(std::move(submit))
{
    setObjectName(QStringLiteral("ownFieldDialog"));
    setModal(true);
    setMinimumWidth(440);
    const QString titleText =
        text(editing ? "business:screen.fieldDialog.editTitle" : "business:screen.fieldDialog.addTitle");
    setWindowTitle(titleText);
    auto* title = new QLabel(titleText, this);
    title->setObjectName(QStringLiteral("confirmTitle"));

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("ownFieldName"));
    // No length cap on typing: a name over the limit gets the rule's own message, not a silent cut.
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("ownFieldKind"));
    for (OwnFieldKind kind : core::settings::ownFieldKinds())
        m_kind->addItem(core::settings::ownFieldKindLabel(kind), int(kind));
    m_options = new QPlainTextEdit(this);
    m_options->setObjectName(QStringLiteral("ownFieldOptions"));
    m_options->setPlaceholderText(text("business:screen.fieldDialog.optionsHint"));
    // Tab moves focus out of the options box instead of typing a tab into an option.
    m_options->setTabChangesFocus(true);
    m_options->setFixedHeight(96);
    m_state = new QComboBox(this);
    m_state->setObjectName(QStringLiteral("ownFieldState"));
    m_search = new QCheckBox(text("business:screen.fieldDialog.search"), this);
    m_search->setObjectName(QStringLiteral("ownFieldSearch"));
    m_print = new QCheckBox(text("business:screen.fieldDialog.print"), this);
    m_print->setObjectName(QStringLiteral("ownFieldPrint"));

    auto* cancel = new QPushButton(text("business:screen.fieldDialog.cancel"), this);
    cancel->setObjectName(QStringLiteral("ownFieldCancel"));
    m_save = new QPushButton(text("business:screen.fieldDialog.save"), this);
    m_save->setObjectName(QStringLiteral("ownFieldSave"));
    m_save->setProperty("primary", true);
    m_save->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &OwnFieldDialog::save);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 20);
    layout->setSpacing(6);
    layout->addWidget(title);
    layout->addSpacing(8);
    layout->addWidget(fieldLabel(text("business:screen.fieldDialog.name"), m_name, this));
    layout->addWidget(m_name);
    layout->addWidget(fieldLabel(text("business:screen.fieldDialog.kind"), m_kind, this));
    layout->addWidget(m_kind);
    m_optionsLabel = fieldLabel(text("business:screen.fieldDialog.options"), m_options, this);
    layout->addWidget(m_optionsLabel);
    layout->addWidget(m_options);
    layout->addWidget(fieldLabel(text("business:screen.fieldDialog.state"), m_state, this));
    layout->addWidget(m_state);
    layout->addSpacing(4);
    layout->addWidget(m_search);
    layout->addWidget(m_print);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("fieldError"));
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addSpacing(4);
    layout->addWidget(m_error);
    layout->addSpacing(6);
    // Editing the name hides the last refusal; changes in the other fields leave it shown.
    connect(m_name, &QLineEdit::textEdited, m_error, &QLabel::hide);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);

    if (editing) {
        m_name->setText(editing->name);
        m_kind->setCurrentIndex(m_kind->findData(int(editing->kind)));
        m_kind->setEnabled(false);
        m_options->setPlainText(editing->options.join(QLatin1Char('\n')));
        m_search->setChecked(editing->search);
        m_print->setChecked(editing->print);
    }
    // Must run before the state is chosen, because it fills the state list for the kind.
    updateForKind();
    // std::max maps a state missing from the list to the first entry: a yes/no field whose
    // effective state is Required finds -1 and gets index 0, which is Hidden.
    if (editing)
        m_state->setCurrentIndex(std::max(0, m_state->findData(int(editing->effectiveState()))));
    else
        m_state->setCurrentIndex(std::max(0, m_state->findData(int(FieldState::Optional))));
    // Connected after the initial setup, so the choices made above do not run updateForKind a
    // second time.
    connect(m_kind, &QComboBox::currentIndexChanged, this, &OwnFieldDialog::updateForKind);
    m_name->setFocus();
    widgets::askBeforeDiscarding(this, m_save);
}

void OwnFieldDialog::reject()
{
    if (widgets::mayReject(this))
        QDialog::reject();
}

void OwnFieldDialog::updateForKind()
{
    const auto kind = OwnFieldKind(m_kind->currentData().toInt());
    const bool choice = kind == OwnFieldKind::Choice;
    m_optionsLabel->setVisible(choice);
    m_options->setVisible(choice);

    // The current state is kept across the rebuild when the new kind still offers it; switching
    // from text with Required to yes/no falls back to Optional.
    const QVariant wanted = m_state->currentData();
    QList<FieldState> states{FieldState::Hidden, FieldState::Optional};
    if (kind != OwnFieldKind::YesNo)
        states << FieldState::Required;
    m_state->clear();
    for (FieldState state : states)
        m_state->addItem(core::settings::fieldStateLabel(state), int(state));
    const int kept = m_state->findData(wanted);
    m_state->setCurrentIndex(kept >= 0 ? kept : m_state->findData(int(FieldState::Optional)));

    // Search applies only to text and choice; for other kinds the box is unchecked as well as
    // disabled, so input never reports search for them.
    const bool searchable = kind == OwnFieldKind::Text || choice;
    m_search->setEnabled(searchable);
    if (!searchable)
        m_search->setChecked(false);
    // Resizes the dialog as the options box appears or disappears.
    adjustSize();
}

core::settings::OwnFieldInput OwnFieldDialog::input() const
{
    core::settings::OwnFieldInput in;
    in.name = m_name->text();
    in.kind = OwnFieldKind(m_kind->currentData().toInt());
    // Options are collected only for a choice; for other kinds in.options stays empty even when
    // the hidden box still holds text.
    if (in.kind == OwnFieldKind::Choice) {
        for (const QString& line : m_options->toPlainText().split(QLatin1Char('\n'))) {
            // Empty lines at the end are where the cursor stopped, not options.
            in.options << line;
        }
        // Only trailing blank or space-only lines are removed: "a\n\nb\n\n" splits into a, empty,
        // b, empty, empty and ends as a, empty, b. Kept lines are not trimmed.
        while (!in.options.isEmpty() && in.options.last().trimmed().isEmpty())
            in.options.removeLast();
    }
    in.state = FieldState(m_state->currentData().toInt());
    in.search = m_search->isChecked();
    in.print = m_print->isChecked();
    return in;
}

QString OwnFieldDialog::errorText() const
{
    // Visibility decides, not the text: a hidden label with leftover text reports no error.
    return m_error->isHidden() ? QString() : m_error->text();
}

void OwnFieldDialog::save()
{
    // Success closes through accept, which does not pass through the mayReject check in reject.
    const core::Status saved = m_submit(input());
    if (saved) {
        accept();
        return;
    }
    // The reason stays in the dialog, by the fields, until the next try.
    m_error->setText(saved.message());
    // An empty refusal message leaves the label hidden, so errorText() stays empty.
    m_error->setVisible(!saved.message().isEmpty());
    m_name->setFocus();
    adjustSize();
}

} // namespace ui::settings
