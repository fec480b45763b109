/*
 * Wraps a line edit so searches are reported after a pause in typing, at once on Enter or on
 * emptying, and never twice in a row for an emptied field. Edits by the person start the
 * single-shot timer. Its timeout reports only a query that differs from m_reported, while
 * reportNow() stops the timer, records the query and emits it. setQuery() changes the text through
 * setText, which raises no textEdited, and records it as reported so a later timeout stays quiet.
 */
#include "search_box.h"

#include "core/i18n/catalog.h"
#include "painted_icons.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>

namespace ui::widgets {

SearchBox::SearchBox(QWidget* parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("searchBox"));
    setPlaceholderText(core::i18n::text(QStringLiteral("common:search.placeholder")));
    setClearButtonEnabled(true);
    setAccessibleName(placeholderText());

    m_glyph = new QAction(this);
    addAction(m_glyph, QLineEdit::LeadingPosition);
    updateGlyph();

    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(kDebounceMs);
    connect(m_debounce, &QTimer::timeout, this, &SearchBox::onDebounceElapsed);
    // textEdited comes from the person only (typing, pasting, the clear button), never from setText.
    connect(this, &QLineEdit::textEdited, this, &SearchBox::onTextEdited);
    connect(this, &QLineEdit::returnPressed, this, &SearchBox::reportNow);
}

void SearchBox::setQuery(const QString& query)
{
    m_debounce->stop();
    setText(query);
    m_reported = this->query();
}

bool SearchBox::isPending() const
{
    return m_debounce->isActive();
}

void SearchBox::onTextEdited(const QString& text)
{
    // Blank text ("  " trims to "") skips the timer; the m_reported guard keeps a second emptying
    // from emitting "" again.
    if (text.trimmed().isEmpty()) {
        m_debounce->stop();
        if (!m_reported.isEmpty())
            reportNow();
        return;
    }
    m_debounce->start();
}

void SearchBox::onDebounceElapsed()
{
    if (query() != m_reported)
        reportNow();
}

void SearchBox::reportNow()
{
    m_debounce->stop();
    m_reported = query();
    Q_EMIT searchChanged(m_reported);
}

void SearchBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !text().isEmpty()) {
        clear();
        // Called directly so Esc reports the empty field as the clear button does; the guard above
        // makes a repeated call silent.
        onTextEdited(QString());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SearchBox::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        updateGlyph();
}

void SearchBox::updateGlyph()
{
    // Tinted with the placeholder colour, so changeEvent redraws it when the palette or style
    // changes.
    m_glyph->setIcon(icons::search(palette().color(QPalette::PlaceholderText)));
}

} // namespace ui::widgets
