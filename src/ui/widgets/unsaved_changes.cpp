#include "unsaved_changes.h"

#include "core/i18n/catalog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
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
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_save->setFocus();
}

bool mayLeave(QWidget* screen)
{
    auto* pending = dynamic_cast<UnsavedChanges*>(screen);
    if (!pending || !pending->hasUnsavedChanges())
        return true;
    UnsavedChangesDialog dialog(screen);
    dialog.exec();
    switch (dialog.answer()) {
    case UnsavedChangesDialog::Answer::Save:
        return pending->saveUnsavedChanges();
    case UnsavedChangesDialog::Answer::Discard:
        return true;
    case UnsavedChangesDialog::Answer::Cancel:
        break;
    }
    return false;
}

} // namespace ui::widgets
