/*
 * Runs a search on a pause in typing or on demand, lists the matches in a frameless popup under
 * the field, and turns a click or Enter into a choice. showMatches() asks the subclass's search(),
 * label() and detail(), fills the popup and hands sizing to placePopup(). choose() hides the popup
 * and writes the label, or nothing, with setText, which raises no textEdited and so starts no new
 * search; then it emits chosen(). m_matches holds the rows in list order, so a list row number
 * indexes it directly.
 */
#include "search_picker.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

namespace ui::widgets {

SearchPicker::SearchPicker(core::data::Adapter& adapter, QWidget* parent)
    : QLineEdit(parent), m_adapter(adapter)
{
    setClearButtonEnabled(true);
    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(150);
    connect(m_debounce, &QTimer::timeout, this, &SearchPicker::showMatches);
    connect(this, &QLineEdit::textEdited, this, [this] { m_debounce->start(); });
}

SearchPicker::~SearchPicker()
{
    // The popup is made without a parent (it is its own tool-tip window), so no other object
    // deletes it.
    delete m_popup;
}

void SearchPicker::setCurrent(const host::Row& row)
{
    m_current = row;
    m_settingText = true;
    // An empty Row clears the text without asking label() to write it.
    setText(row.size() == 0 ? QString() : label(row));
    m_settingText = false;
}

void SearchPicker::clearChoice()
{
    setCurrent(host::Row());
}

void SearchPicker::searchNow()
{
    m_debounce->stop();
    showMatches();
}

std::optional<host::Row> SearchPicker::exactMatch(const QString&) const
{
    return std::nullopt;
}

QString SearchPicker::detail(const host::Row&) const
{
    return {};
}

void SearchPicker::showMatches()
{
    m_matches = search(text().trimmed());
    if (!m_popup) {
        // Created on the first search; NoFocus keeps the typing cursor in the field while the list
        // is open.
        m_popup = new QListWidget;
        m_popup->setObjectName(QStringLiteral("pickerPopup"));
        m_popup->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
        m_popup->setFocusPolicy(Qt::NoFocus);
        m_popup->setUniformItemSizes(true);
        m_popup->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_popup->setTextElideMode(Qt::ElideRight);
        connect(m_popup, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* item) { choose(m_matches.value(m_popup->row(item))); });
    }
    m_popup->clear();
    for (const host::Row& row : m_matches) {
        const QString extra = detail(row);
        m_popup->addItem(extra.isEmpty() ? label(row) : label(row) + QStringLiteral("  \u00b7  ") + extra);
    }
    // The list is filled even when it will not show, so popup() reflects the latest search; a
    // hidden field never opens it.
    if (m_matches.isEmpty() || !isVisible()) {
        m_popup->hide();
        return;
    }
    // The first match is preselected so Enter alone chooses it.
    m_popup->setCurrentRow(0);
    placePopup();
    m_popup->show();
}

void SearchPicker::placePopup()
{
    // Sizes come from the list as styled (its font, border and padding), so every row shows whole: an
    // unstyled guess let the padding and a scroll bar eat the rows.
    m_popup->ensurePolished();
    const QMargins chrome = m_popup->contentsMargins();
    const QFontMetrics metrics = m_popup->fontMetrics();
    // At least the font height plus 10, in case the styled row hint comes out smaller.
    const int rowHeight = std::max(m_popup->sizeHintForRow(0), metrics.height() + 10);
    const int shown = std::min<int>(m_popup->count(), 8);
    // A scroll bar is reserved only past 8 rows: with 10 matches and a 12 px bar, 8 rows show and
    // the width gains 12.
    const int scrollBar = m_popup->count() > shown ? m_popup->verticalScrollBar()->sizeHint().width() : 0;
    int widest = 0;
    for (int row = 0; row < m_popup->count(); ++row)
        widest = std::max(widest, metrics.horizontalAdvance(m_popup->item(row)->text()));
    const QRect screen =
        (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // E.g. a 200 px field, widest text 400, side margins 1 and 1, 10 rows with a 12 px bar:
    // max(200, 320, 400 + 24 + 2 + 12) = 438, then capped at the screen width.
    const int width =
        std::min(std::max({this->width(), 320, widest + 24 + chrome.left() + chrome.right() + scrollBar}),
                 screen.width());
    const int height = shown * rowHeight + chrome.top() + chrome.bottom();
    // Each row spans the list, so a name too long for the screen ends in an ellipsis instead of a scroll.
    const QSize row(width - chrome.left() - chrome.right() - scrollBar, rowHeight);
    for (int i = 0; i < m_popup->count(); ++i)
        m_popup->item(i)->setSizeHint(row);
    QPoint at = mapToGlobal(QPoint(0, this->height()));
    if (at.y() + height > screen.bottom() && mapToGlobal(QPoint(0, 0)).y() - height >= screen.top())
        at.setY(mapToGlobal(QPoint(0, 0)).y() - height); // no room below the field: above it
    // The upper bound is kept no lower than the screen's left edge, as std::clamp requires, so the
    // popup never starts left of the screen.
    at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - width)));
    m_popup->setGeometry(QRect(at, QSize(width, height)));
}

void SearchPicker::choose(const host::Row& row)
{
    if (m_popup)
        m_popup->hide();
    if (row.size() == 0)
        return;
    m_current = row;
    m_settingText = true;
    setText(m_emptyAfterChoice ? QString() : label(row));
    m_settingText = false;
    Q_EMIT chosen(row);
}

void SearchPicker::keyPressEvent(QKeyEvent* event)
{
    const bool open = m_popup && m_popup->isVisible();
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (!open) {
            searchNow();
        } else {
            const int step = event->key() == Qt::Key_Down ? 1 : -1;
            // Moves stop at the first and last rows; they do not wrap.
            m_popup->setCurrentRow(std::clamp(m_popup->currentRow() + step, 0, m_popup->count() - 1));
        }
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const QString typed = text().trimmed();
        if (typed.isEmpty() && !open)
            break; // an empty field leaves Enter to the form
        // A running timer means the list shows an older text, so the typed text is checked for an
        // exact code and otherwise searched again before choosing.
        if (m_debounce->isActive() || !open) {
            // A scanner types faster than the list can follow: an exact code wins.
            if (const std::optional<host::Row> exact = exactMatch(typed)) {
                m_debounce->stop();
                choose(*exact);
                event->accept();
                return;
            }
            searchNow();
        }
        // Chooses only if the refreshed search left a visible list with a selection; Enter is
        // consumed either way.
        if (m_popup && m_popup->isVisible() && m_popup->currentRow() >= 0)
            choose(m_matches.value(m_popup->currentRow()));
        event->accept();
        return;
    }
    case Qt::Key_Escape:
        if (open) {
            m_popup->hide();
            event->accept();
            return;
        }
        // With the list closed, Esc goes to the base class so it can reach the parent.
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}

void SearchPicker::focusOutEvent(QFocusEvent* event)
{
    // Stopping the timer keeps a late search from reopening the popup after focus has left.
    m_debounce->stop();
    if (m_popup)
        m_popup->hide();
    QLineEdit::focusOutEvent(event);
}

} // namespace ui::widgets
