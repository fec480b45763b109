/*
 * Lays out a settings card as a vertical stack of an optional heading, an optional description and
 * a two-column grid, in which each field uses three grid rows: label, field and hint. m_row and
 * m_column record the next free cell across calls to addField() and addWidget(), so items appear
 * in the order they are added, left cell then right cell, before moving down.
 */
#include "settings_section.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ui::settings {

SettingsSection::SettingsSection(const QString& title, const QString& description, QWidget* parent)
    : QFrame(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    if (title.isEmpty()) {
        setObjectName(QStringLiteral("settingsFields"));
        layout->setContentsMargins(0, 0, 0, 0);
    } else {
        setObjectName(QStringLiteral("card"));
        layout->setContentsMargins(20, 16, 20, 20);
        auto* heading = new QLabel(title, this);
        heading->setObjectName(QStringLiteral("cardTitle"));
        heading->setTextFormat(Qt::PlainText);
        layout->addWidget(heading);
    }
    // The description is shown even on a bare, untitled group.
    if (!description.isEmpty()) {
        auto* line = new QLabel(description, this);
        line->setObjectName(QStringLiteral("pageSubtitle"));
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        layout->addWidget(line);
    }
    // The 10-pixel gap above the grid appears only in titled cards.
    if (!title.isEmpty())
        layout->addSpacing(10);
    m_grid = new QGridLayout;
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(20);
    m_grid->setVerticalSpacing(4);
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(1, 1);
    layout->addLayout(m_grid);
}

QLabel* SettingsSection::addField(const QString& label, QWidget* field, const QString& hint, bool wide)
{
    // A wide field that follows a lone left-column field starts a new row, leaving the right cell
    // of the previous row empty.
    if (wide && m_column != 0) {
        m_row += 3;
        m_column = 0;
    }
    // A label with a buddy reads "&" as a keyboard mnemonic; "Terms & Conditions" must show as written.
    auto* caption = new QLabel(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")), this);
    caption->setObjectName(QStringLiteral("fieldLabel"));
    caption->setTextFormat(Qt::PlainText);
    caption->setBuddy(field);
    // The caller's widget is reparented to this card, which then owns it.
    field->setParent(this);
    // A long choice (a time zone, a currency name) must not make the column wider than the window.
    const auto narrow = [](QComboBox* box) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(8);
    };
    if (auto* box = qobject_cast<QComboBox*>(field))
        narrow(box);
    // Drop-downs nested inside a compound field get the same width limit.
    for (QComboBox* box : field->findChildren<QComboBox*>())
        narrow(box);
    // An accessible name the caller has already set is kept.
    if (field->accessibleName().isEmpty())
        field->setAccessibleName(label);
    const int span = wide ? 2 : 1;
    m_grid->addWidget(caption, m_row, m_column, 1, span);
    m_grid->addWidget(field, m_row + 1, m_column, 1, span, Qt::AlignTop);
    if (!hint.isEmpty()) {
        auto* note = new QLabel(hint, this);
        note->setObjectName(QStringLiteral("footnote"));
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        m_grid->addWidget(note, m_row + 2, m_column, 1, span, Qt::AlignTop);
    }
    // Room under each row, whether or not it has a hint.
    m_grid->setRowMinimumHeight(m_row + 2, 10);
    // For example, two narrow fields from row 0 fill (0,0) and (0,1), and the next item then
    // starts at row 3.
    if (wide || m_column == 1) {
        m_row += 3;
        m_column = 0;
    } else {
        m_column = 1;
    }
    return caption;
}

void SettingsSection::addWidget(QWidget* widget)
{
    if (m_column != 0) {
        m_row += 3;
        m_column = 0;
    }
    widget->setParent(this);
    m_grid->addWidget(widget, m_row, 0, 1, 2);
    // A full-width widget uses a single grid row, not the three a field uses, so the next field
    // starts right below it.
    ++m_row;
}

} // namespace ui::settings
