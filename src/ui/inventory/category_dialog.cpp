/*
 * A modal dialog that creates one category from a name and an optional description. save asks
 * core::inventory to create it. On success it keeps the new id in m_savedId and accepts. On
 * failure it stays open, shows the message and puts focus back on the name.
 */
#include "category_dialog.h"

#include "core/data/adapter.h"
#include "core/identity/organisation_context.h"
#include "core/inventory/categories.h"
#include "inventory_text.h"
#include "ui/shell/app_context.h"
#include "ui/widgets/unsaved_changes.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::inventory {

CategoryDialog::CategoryDialog(shell::AppContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("categoryDialog"));
    setModal(true);
    setWindowTitle(invText("form.categoryTitle"));
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("cardTitle"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("categoryName"));
    // The name field accepts at most 100 characters.
    m_name->setMaxLength(100);
    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("categoryDescription"));
    auto* form = new QFormLayout;
    form->addRow(invText("form.categoryName") + QStringLiteral(" *"), m_name);
    form->addRow(invText("form.categoryDescription"), m_description);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("fieldError"));
    m_error->hide();
    auto* cancel = new QPushButton(invText("form.cancel"), this);
    // Cancel is not auto-default, so Enter reaches the default Save button.
    cancel->setAutoDefault(false);
    auto* save = new QPushButton(invText("form.categorySave"), this);
    save->setObjectName(QStringLiteral("saveButton"));
    save->setProperty("primary", true);
    save->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &CategoryDialog::save);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addWidget(m_error);
    layout->addLayout(buttons);
    resize(400, 220);
    // The save button is registered with the discard guard that reject consults through mayReject.
    widgets::askBeforeDiscarding(this, save);
}

void CategoryDialog::reject()
{
    // The dialog stays open when mayReject answers false.
    if (widgets::mayReject(this))
        QDialog::reject();
}

void CategoryDialog::save()
{
    const core::Result<core::identity::AuthorStamp> author = m_context.organisation.authorStamp();
    // Without an author stamp the dialog stays open and shows no message.
    if (!author)
        return;
    // The write branch is empty when none is set.
    const core::Result<QString> created = core::inventory::createCategory(
        m_context.adapter, {*author, m_context.organisation.writeBranch().value_or(QString())}, m_name->text(),
        m_description->text());
    if (!created) {
        m_error->setText(created.error().message);
        m_error->show();
        m_name->setFocus();
        return;
    }
    m_savedId = *created;
    accept();
}

} // namespace ui::inventory
