/*
 * Shows a read-only list of other items that can stand in for one item row. The title uses the
 * item's name, or a plain title when the name is empty, and the subtitle joins the non-blank
 * generic name and strength. substitutesQuery supplies the SQL; an empty SQL string runs no lookup
 * and counts as zero rows. The status label then shows the load error or the "none" text, or it is
 * hidden when rows exist. Each row becomes a card with its name and a detail line, and m_names
 * records the names in card order.
 */
#include "substitutes_dialog.h"

#include "core/data/adapter.h"
#include "core/identity/organisation_context.h"
#include "core/inventory/stock_numbers.h"
#include "core/inventory/substitutes.h"
#include "core/settings/item_field_choices.h"
#include "inventory_text.h"
#include "ui/shell/app_context.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::inventory {

SubstitutesDialog::SubstitutesDialog(shell::AppContext& context, const host::Row& item, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("substitutesDialog"));
    setModal(true);
    const QString name = item.value(u"name").toString();
    const QString titleText = name.isEmpty() ? invText("substitutes.plainTitle")
                                             : invText("substitutes.title", {{QStringLiteral("name"), name}});
    setWindowTitle(titleText);
    auto* title = new QLabel(titleText, this);
    title->setObjectName(QStringLiteral("cardTitle"));
    QStringList about;
    // Blank or whitespace-only parts are skipped. For example, a generic name "X" with an empty
    // strength gives the subtitle "X" with no trailing comma.
    for (const char16_t* column : {u"generic_name", u"strength"}) {
        const QString part = item.value(QStringView(column)).toString().trimmed();
        if (!part.isEmpty())
            about << part;
    }
    auto* subtitle = new QLabel(about.join(QStringLiteral(", ")), this);
    subtitle->setObjectName(QStringLiteral("pageSubtitle"));
    m_status = new QLabel(invText("substitutes.looking"), this);
    m_status->setObjectName(QStringLiteral("statHint"));
    m_status->setWordWrap(true);

    auto* list = new QVBoxLayout;
    list->setSpacing(6);
    const core::data::SqlQuery query = core::inventory::substitutesQuery(
        context.organisation.organisationId(), item.value(u"id").toString(), item.value(u"generic_name").toString(),
        item.value(u"strength").toString());
    // With no SQL, an empty successful Rows is used, so the dialog shows "none" without calling
    // the adapter.
    core::Result<core::data::Rows> rows =
        query.sql.isEmpty() ? core::Result<core::data::Rows>(core::data::Rows())
                            : context.adapter.getAll(query.sql, query.params);
    if (!rows) {
        m_status->setText(rows.error().message);
    } else if (rows->isEmpty()) {
        m_status->setText(invText("substitutes.none"));
    } else {
        m_status->hide();
        const QList<core::settings::FieldChoice> forms = core::settings::dosageFormChoices();
        for (const core::data::Row& row : *rows) {
            auto* entry = new QFrame(this);
            entry->setObjectName(QStringLiteral("card"));
            auto* entryName = new QLabel(row.value(u"name").toString(), entry);
            entryName->setObjectName(QStringLiteral("subsectionTitle"));
            QStringList parts;
            const QString form = row.value(u"dosage_form").toString();
            // Only choices whose value equals the row's dosage form add a label. An empty or
            // unknown form adds nothing, and the detail line is then just the stock.
            for (const core::settings::FieldChoice& choice : forms) {
                if (!form.isEmpty() && choice.value == form)
                    parts << choice.label;
            }
            // The stock text always comes last in the detail line, after any form label.
            parts << invText("substitutes.stock", {{QStringLiteral("quantity"),
                                                    core::inventory::quantityText(
                                                        row.value(u"stock_quantity").toDouble())}});
            auto* detail = new QLabel(parts.join(QStringLiteral(", ")), entry);
            detail->setObjectName(QStringLiteral("statHint"));
            auto* entryLayout = new QVBoxLayout(entry);
            entryLayout->addWidget(entryName);
            entryLayout->addWidget(detail);
            list->addWidget(entry);
            // Kept in the same order as the cards, one name per row.
            m_names << row.value(u"name").toString();
        }
    }

    auto* close = new QPushButton(invText("substitutes.close"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addWidget(m_status);
    // The list layout is added even when it holds no cards, and the stretch below keeps the close
    // button at the bottom.
    layout->addLayout(list);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(440, 420);
}

} // namespace ui::inventory
