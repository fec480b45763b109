/*
 * Builds a header row with two stacked eliding labels on the left and an action strip on the
 * right. The text layout gets stretch 1 and the strip 0, so spare width goes to the labels and
 * they give way first. The setters keep the title's accessible name and the description's
 * visibility in step with the texts. Every action lands in the strip's own layout.
 */
#include "page_header.h"

#include "elided_label.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::widgets {

PageHeader::PageHeader(const QString& title, const QString& description, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pageHeader"));
    // Lets a style sheet paint the background of this plain QWidget subclass.
    setAttribute(Qt::WA_StyledBackground);
    // Fixed vertically, so the header keeps its height however the page around it stretches.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_title = new ElidedLabel(title, this);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_title->setAccessibleName(title);
    m_description = new ElidedLabel(description, this);
    m_description->setObjectName(QStringLiteral("pageSubtitle"));
    m_description->setVisible(!description.isEmpty());

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_description);

    auto* actions = new QWidget(this);
    actions->setObjectName(QStringLiteral("pageHeaderActions"));
    m_actions = new QHBoxLayout(actions);
    m_actions->setContentsMargins(0, 0, 0, 0);
    m_actions->setSpacing(8);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addLayout(texts, 1);
    row->addWidget(actions, 0, Qt::AlignVCenter);
}

void PageHeader::setTitle(const QString& title)
{
    m_title->setText(title);
    m_title->setAccessibleName(title);
}

QString PageHeader::title() const
{
    return m_title->text();
}

void PageHeader::setDescription(const QString& description)
{
    m_description->setText(description);
    m_description->setVisible(!description.isEmpty());
}

QString PageHeader::description() const
{
    return m_description->text();
}

void PageHeader::addActionWidget(QWidget* widget)
{
    // Parented to the strip widget that holds m_actions, so the header owns the widget through
    // that strip.
    widget->setParent(m_actions->parentWidget());
    m_actions->addWidget(widget);
}

QPushButton* PageHeader::addButton(const QString& text, bool primary)
{
    auto* button = new QPushButton(text, this);
    button->setProperty("primary", primary);
    // Not auto-default, so pressing Enter in a dialog that holds the header does not click this
    // button.
    button->setAutoDefault(false);
    addActionWidget(button);
    return button;
}

} // namespace ui::widgets
