/*
 * Shows a business's own fields as rows, with active fields in one list and removed fields in a
 * second list shown only on request, plus a counter of active fields against the limit. Its state
 * is m_fields, m_editable and m_showRemoved; each change to them goes through rebuild, which
 * discards all rows and draws them again. Row buttons emit editRequested, removeRequested,
 * restoreRequested or deleteRequested with the field id, and the add button emits addRequested.
 * The card only reports these requests; acting on them is left to whoever connects to the signals.
 */
#include "own_fields_card.h"

#include "core/i18n/catalog.h"
#include "settings_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::settings {

namespace {

using core::settings::OwnField;

QLabel* tag(const QString& caption, const char* tone, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QStringLiteral("fieldTag"));
    // The tone property is read by the style sheet: "brand" for the search and print tags, "muted"
    // for the removed tag.
    label->setProperty("tone", QLatin1String(tone));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

void clear(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Later: the row's own button may be what started this.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace

OwnFieldsCard::OwnFieldsCard(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("card"));
    auto* title = new QLabel(text("business:screen.ownFieldsCard.title"), this);
    title->setObjectName(QStringLiteral("cardTitle"));
    m_usage = new QLabel(this);
    m_usage->setObjectName(QStringLiteral("ownFieldUsage"));
    m_add = new QPushButton(text("business:screen.ownFieldsCard.add"), this);
    m_add->setObjectName(QStringLiteral("addOwnField"));
    connect(m_add, &QPushButton::clicked, this, &OwnFieldsCard::addRequested);
    auto* head = new QHBoxLayout;
    head->addWidget(title);
    head->addSpacing(8);
    head->addWidget(m_usage);
    head->addStretch(1);
    head->addWidget(m_add);

    m_empty = new QLabel(text("business:screen.ownFieldsCard.empty"), this);
    m_empty->setObjectName(QStringLiteral("pageSubtitle"));
    m_empty->setWordWrap(true);
    // Active and removed rows each get their own layout, so the toggle sits between the two lists.
    m_active = new QVBoxLayout;
    m_active->setSpacing(6);
    m_toggle = new QPushButton(this);
    m_toggle->setObjectName(QStringLiteral("toggleRemovedFields"));
    m_toggle->setFlat(true);
    // The toggle itself is not rebuilt, so focus is put back on it after the rows change.
    connect(m_toggle, &QPushButton::clicked, this, [this] {
        m_showRemoved = !m_showRemoved;
        rebuild();
        m_toggle->setFocus();
    });
    m_removed = new QVBoxLayout;
    m_removed->setSpacing(6);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    layout->addLayout(head);
    layout->addWidget(m_empty);
    layout->addLayout(m_active);
    layout->addWidget(m_toggle, 0, Qt::AlignLeft);
    layout->addLayout(m_removed);
    rebuild();
}

void OwnFieldsCard::setFields(const QList<OwnField>& fields)
{
    // Equal lists skip the redraw, so setting the same data again leaves the rows and their focus
    // in place.
    if (fields == m_fields)
        return;
    m_fields = fields;
    rebuild();
}

void OwnFieldsCard::setEditable(bool editable)
{
    // Always redraws, since every row's buttons take their enabled state from m_editable.
    m_editable = editable;
    rebuild();
}

QString OwnFieldsCard::usageText() const
{
    return m_usage->text();
}

// Buttons of rows awaiting deletion are still children until the event loop runs, so those marked
// dropped are skipped; otherwise a lookup right after rebuild could return an old button.
QPushButton* OwnFieldsCard::actionButton(const QString& fieldId, const QString& action) const
{
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->property("fieldId").toString() == fieldId &&
            button->property("action").toString() == action && !button->property("dropped").toBool())
            return button;
    }
    return nullptr;
}

void OwnFieldsCard::rebuild()
{
    // Marked before clearing because deleteLater keeps the old buttons as children for now; only
    // buttons carrying a fieldId, the row buttons, are marked.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->property("fieldId").isValid())
            button->setProperty("dropped", true);
    }
    clear(m_active);
    clear(m_removed);
    int active = 0;
    int removed = 0;
    // Removed fields are always counted but drawn only while m_showRemoved is set, so the toggle
    // can still give their number.
    for (const OwnField& field : m_fields) {
        if (field.isActive()) {
            ++active;
            m_active->addWidget(row(field));
        } else {
            ++removed;
            if (m_showRemoved)
                m_removed->addWidget(row(field));
        }
    }
    // Rows added to a card on screen are shown now, not on the next turn of the event loop.
    for (QVBoxLayout* list : {m_active, m_removed}) {
        for (int i = 0; i < list->count(); ++i)
            list->itemAt(i)->widget()->show();
    }
    m_usage->setText(
        text("business:screen.ownFieldsCard.usage",
             {{QStringLiteral("used"), QString::number(active)},
              {QStringLiteral("limit"), QString::number(core::settings::OwnFieldLimits::kActiveFields)}}));
    // The empty line depends only on active fields: a card holding only removed fields still shows
    // it, above the toggle.
    m_empty->setVisible(active == 0);
    m_add->setEnabled(m_editable);
    // The toggle appears only while at least one removed field exists; its text says whether
    // pressing it shows or hides them, with their count.
    m_toggle->setVisible(removed > 0);
    m_toggle->setText(text(m_showRemoved ? "business:screen.ownFieldsCard.hideRemoved"
                                         : "business:screen.ownFieldsCard.showRemoved",
                           {{QStringLiteral("count"), QString::number(removed)}}));
}

QWidget* OwnFieldsCard::row(const OwnField& field)
{
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("ownFieldRow"));
    line->setProperty("removed", !field.isActive());
    auto* name = new QLabel(field.name, line);
    name->setObjectName(QStringLiteral("ownFieldName"));
    const QString detail = core::settings::ownFieldKindLabel(field.kind) + QStringLiteral(" · ") +
                           core::settings::fieldStateLabel(field.effectiveState());
    auto* kind = new QLabel(detail, line);
    kind->setObjectName(QStringLiteral("ownFieldDetail"));

    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(12, 8, 8, 8);
    layout->setSpacing(8);
    layout->addWidget(name);
    layout->addWidget(kind);
    if (field.isActive()) {
        if (field.search)
            layout->addWidget(tag(text("business:screen.ownFieldsCard.search"), "brand", line), 0,
                              Qt::AlignVCenter);
        if (field.print)
            layout->addWidget(tag(text("business:screen.ownFieldsCard.print"), "brand", line), 0,
                              Qt::AlignVCenter);
    } else {
        layout->addWidget(tag(text("business:screen.ownFieldsCard.removedTag"), "muted", line), 0,
                          Qt::AlignVCenter);
    }
    layout->addStretch(1);

    // Captures field, line and layout by reference, which holds because it is called only within
    // this function; the connection copies the id and the signal pointer.
    const auto action = [&](const char* key, const char* actionName,
                            void (OwnFieldsCard::*signal)(const QString&), bool danger = false) {
        auto* button = new QPushButton(text(key), line);
        button->setObjectName(QStringLiteral("ownFieldAction"));
        button->setProperty("fieldId", field.id);
        button->setProperty("action", QLatin1String(actionName));
        button->setProperty("danger", danger);
        // Buttons stay visible but disabled while the card is not editable.
        button->setEnabled(m_editable);
        const QString id = field.id;
        connect(button, &QPushButton::clicked, this, [this, signal, id] { Q_EMIT(this->*signal)(id); });
        layout->addWidget(button);
    };
    // An active field offers edit and remove, a removed one restore and delete; remove and delete
    // carry the danger property.
    if (field.isActive()) {
        action("business:screen.ownFieldsCard.edit", "edit", &OwnFieldsCard::editRequested);
        action("business:screen.ownFieldsCard.remove", "remove", &OwnFieldsCard::removeRequested, true);
    } else {
        action("business:screen.ownFieldsCard.restore", "restore", &OwnFieldsCard::restoreRequested);
        action("business:screen.ownFieldsCard.delete", "delete", &OwnFieldsCard::deleteRequested, true);
    }
    return line;
}

} // namespace ui::settings
