/*
 * Shows one tax rate as a row that switches between two pages of a stacked widget: a read-only
 * line with the name, the percentage, badges and action buttons, and an editing line with name and
 * rate fields. The row never changes the rate itself. Each button only emits a signal carrying the
 * rate's id, and the owner calls startEditing() to open the editor and markRateRefused() when it
 * rejects a typed rate. Saving, from the button or from Enter, emits the trimmed name together
 * with the parsed rate, or with no value when the rate cannot be read or fails validateTaxRate().
 */
#include "tax_rate_row.h"

#include "core/i18n/catalog.h"
#include "settings_text.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/number_input.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>

namespace ui::settings {

namespace {

// Auto-default is off, so inside a dialog none of these buttons becomes the default button that
// Enter would press.
QPushButton* button(const char* key, const char* name, QWidget* parent)
{
    auto* made = new QPushButton(text(key), parent);
    made->setObjectName(QLatin1String(name));
    made->setAutoDefault(false);
    return made;
}

QLabel* badge(const char* key, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text(key), parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

} // namespace

QString TaxRateRow::rateInput(double rate)
{
    // Uses up to 12 significant digits with no trailing zeros, so 7.5 gives "7.5" and 20 gives
    // "20".
    return QString::number(rate, 'g', 12);
}

QString TaxRateRow::rateText(double rate)
{
    return core::i18n::text(QStringLiteral("settings:tax.rates.percent"),
                            {{QStringLiteral("rate"), rateInput(rate)}});
}

TaxRateRow::TaxRateRow(const core::settings::TaxRate& rate, QWidget* parent) : QFrame(parent), m_rate(rate)
{
    setObjectName(QStringLiteral("taxRateRow"));
    setProperty("rateId", rate.id);

    // Showing.
    auto* shown = new QWidget;
    auto* name = new widgets::ElidedLabel(rate.name, shown);
    name->setObjectName(QStringLiteral("taxRateName"));
    name->setAccessibleName(rate.name);
    auto* value = new QLabel(rateText(rate.rate), shown);
    value->setObjectName(QStringLiteral("taxRateValue"));
    m_makeDefault = button("settings:tax.rates.setDefault", "setDefaultRate", shown);
    m_edit = button("settings:tax.rates.edit", "editRate", shown);
    m_delete = button("settings:tax.rates.delete", "deleteRate", shown);
    m_delete->setProperty("danger", true);
    // Edit and Delete are icons named by their tooltips, so a narrow window keeps every button in view.
    for (QPushButton* action : {m_edit, m_delete}) {
        action->setToolTip(action->text());
        // Because the visible text is cleared, the accessible name carries both the action and the
        // rate's name, for example "Edit Standard".
        action->setAccessibleName(action->text() + QLatin1Char(' ') + rate.name);
        action->setText(QString());
        action->setProperty("iconOnly", true);
    }
    m_edit->setIcon(widgets::icon(QStringLiteral("pencil")));
    m_delete->setIcon(widgets::icon(QStringLiteral("trash")));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The value column is as wide as the text for 100 plus 16 pixels, so the values of all rows
    // line up whatever their own length.
    value->setMinimumWidth(QFontMetrics(value->font()).horizontalAdvance(rateText(100)) + 16);
    auto* showRow = new QHBoxLayout(shown);
    showRow->setContentsMargins(0, 0, 0, 0);
    showRow->setSpacing(8);
    showRow->addWidget(name, 1);
    // Each badge appears only when it applies, and a rate can show both the default and the
    // inactive badge.
    if (rate.isDefault)
        showRow->addWidget(badge("settings:tax.rates.default", "taxDefaultBadge", shown), 0,
                           Qt::AlignVCenter);
    if (!rate.isActive)
        showRow->addWidget(badge("settings:tax.rates.inactive", "taxInactiveBadge", shown), 0,
                           Qt::AlignVCenter);
    showRow->addWidget(value);
    showRow->addSpacing(8);
    // The default rate keeps the room of its Set Default button, so the columns line up.
    QSizePolicy keepRoom = m_makeDefault->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_makeDefault->setSizePolicy(keepRoom);
    m_makeDefault->setVisible(!rate.isDefault);
    showRow->addWidget(m_makeDefault);
    showRow->addWidget(m_edit);
    showRow->addWidget(m_delete);

    // Editing.
    auto* editing = new QWidget;
    m_nameEdit = new QLineEdit(editing);
    m_nameEdit->setObjectName(QStringLiteral("rateNameEdit"));
    m_nameEdit->setPlaceholderText(text("settings:tax.rates.name"));
    m_nameEdit->setAccessibleName(text("settings:tax.rates.name"));
    m_rateEdit = new QLineEdit(editing);
    m_rateEdit->setObjectName(QStringLiteral("rateValueEdit"));
    m_rateEdit->setPlaceholderText(text("settings:tax.rates.rate"));
    m_rateEdit->setAccessibleName(text("settings:tax.rates.rate"));
    m_rateEdit->setFixedWidth(96);
    m_rateEdit->setAlignment(Qt::AlignRight);
    connect(m_rateEdit, &QLineEdit::textEdited, this, [this] {
        // Typing clears the mark set by markRateRefused(); polish() re-applies the style sheet so
        // the change to the "invalid" property shows.
        m_rateEdit->setProperty("invalid", false);
        m_rateEdit->style()->polish(m_rateEdit);
    });
    auto* percent = new QLabel(QStringLiteral("%"), editing);
    m_save = button("settings:tax.rates.save", "saveRate", editing);
    m_save->setProperty("primary", true);
    m_cancel = button("settings:tax.rates.cancel", "cancelRate", editing);
    auto* editRow = new QHBoxLayout(editing);
    editRow->setContentsMargins(0, 0, 0, 0);
    editRow->setSpacing(8);
    editRow->addWidget(m_nameEdit, 1);
    editRow->addWidget(m_rateEdit);
    editRow->addWidget(percent);
    editRow->addSpacing(8);
    editRow->addWidget(m_cancel);
    editRow->addWidget(m_save);

    // Page 0 is the read-only line and page 1 the editor; isEditing() and startEditing() rely on
    // this order.
    m_modes = new QStackedWidget(this);
    m_modes->addWidget(shown);
    m_modes->addWidget(editing);
    m_modes->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 8, 6);
    layout->addWidget(m_modes);

    // The id is copied once and captured by value, so each signal carries the id the row was built
    // with.
    const QString id = rate.id;
    connect(m_edit, &QPushButton::clicked, this, [this, id] { Q_EMIT editRequested(id); });
    connect(m_makeDefault, &QPushButton::clicked, this, [this, id] { Q_EMIT makeDefaultRequested(id); });
    connect(m_delete, &QPushButton::clicked, this, [this, id] { Q_EMIT deleteRequested(id); });
    // Both the Save button and Enter go through requestSave(), so they send the same values.
    connect(m_save, &QPushButton::clicked, this, &TaxRateRow::requestSave);
    connect(m_cancel, &QPushButton::clicked, this, [this, id] { Q_EMIT cancelRequested(id); });
}

void TaxRateRow::startEditing(const QString& name, const QString& rate)
{
    m_nameEdit->setText(name);
    m_rateEdit->setText(rate);
    m_modes->setCurrentIndex(1);
    m_nameEdit->setFocus();
    // The whole name is selected, so typing replaces it.
    m_nameEdit->selectAll();
}

bool TaxRateRow::isEditing() const
{
    return m_modes->currentIndex() == 1;
}

QString TaxRateRow::typedName() const
{
    return m_nameEdit->text();
}

QString TaxRateRow::typedRate() const
{
    return m_rateEdit->text();
}

std::optional<double> TaxRateRow::typedRateValue() const
{
    // A blank rate field counts as 0 rather than as a refused value.
    if (m_rateEdit->text().trimmed().isEmpty())
        return 0.0;
    const std::optional<double> typed = widgets::typedNumber(m_rateEdit->text());
    // Text that is not a number, or a number that validateTaxRate() refuses, gives no value, and
    // that empty value is what saveRequested carries.
    if (!typed || !core::settings::validateTaxRate(*typed))
        return std::nullopt;
    return typed;
}

void TaxRateRow::markRateRefused()
{
    m_rateEdit->setProperty("invalid", true);
    m_rateEdit->style()->polish(m_rateEdit);
    // Focus returns to the rate field with its text selected, ready to be retyped.
    m_rateEdit->setFocus();
    m_rateEdit->selectAll();
}

void TaxRateRow::requestSave()
{
    // Only the name is trimmed here; typedRateValue() reads the rate text as it was typed.
    Q_EMIT saveRequested(m_rate.id, m_nameEdit->text().trimmed(), typedRateValue());
}

void TaxRateRow::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape act only while editing; in the read-only mode they go on to QFrame's
    // handler.
    if (isEditing() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        requestSave();
        return;
    }
    if (isEditing() && event->key() == Qt::Key_Escape) {
        Q_EMIT cancelRequested(m_rate.id);
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace ui::settings
