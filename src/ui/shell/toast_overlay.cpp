/*
 * Shows short-lived labels stacked in a transparent overlay laid over a host widget. The
 * constructor sizes the overlay to the host and watches the host's resize events so that it keeps
 * covering it. addToast puts a styled QLabel into a vertical layout whose leading stretch pushes
 * the labels to one edge, and a timer deletes each label after kDurationMs. show adds the toast
 * here and, when a different modal window is active, also adds it to an overlay on that modal,
 * finding an existing one or creating one pinned to its top edge.
 */
#include "toast_overlay.h"

#include "core/i18n/catalog.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace ui::shell {

ToastOverlay::ToastOverlay(QWidget* host, Qt::Edge edge) : QWidget(host)
{
    setObjectName(QStringLiteral("toastOverlay"));
    // Clicks pass through the overlay to the widgets underneath, even though it covers the whole
    // host.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(16, 16, 16, 16);
    m_stack->setSpacing(8);
    if (edge == Qt::TopEdge)
        m_stack->setDirection(QBoxLayout::BottomToTop); // the stretch goes below, the newest on top
    // The stretch comes first in layout order, so toasts added after it gather at the far end: at
    // the bottom by default, or at the top when the direction is reversed.
    m_stack->addStretch(1);
    // The host's events are filtered here so that eventFilter can refit the overlay each time the
    // host is resized.
    host->installEventFilter(this);
    setGeometry(host->rect());
    raise();
}

void ToastOverlay::show(const QString& message, Kind kind)
{
    addToast(message, kind);
    QWidget* modal = QApplication::activeModalWidget();
    // Nothing more is done when no modal is open, when the modal is this overlay's own window, or
    // when the overlay has no parent.
    if (!modal || modal == window() || !parentWidget())
        return;
    // An overlay made by an earlier call is reused: it is found as a direct child of the modal
    // with the same object name.
    auto* onDialog = modal->findChild<ToastOverlay*>(objectName(), Qt::FindDirectChildrenOnly);
    if (!onDialog)
        onDialog = new ToastOverlay(modal, Qt::TopEdge);
    onDialog->addToast(message, kind);
}

void ToastOverlay::addToast(const QString& message, Kind kind)
{
    auto* toast = new QLabel(message, this);
    toast->setObjectName(QStringLiteral("toast"));
    toast->setProperty("kind", kind == Kind::Success ? QStringLiteral("success")
                               : kind == Kind::Error ? QStringLiteral("error")
                                                     : QStringLiteral("info"));
    toast->setWordWrap(true);
    toast->ensurePolished();
    // Short messages stay on one line; long ones wrap at a comfortable width.
    const int padding = 44;
    // The width is the text's advance plus the padding, capped at 360. A message 100 pixels wide
    // gets 144; one 500 pixels wide gets 360 and wraps.
    toast->setFixedWidth(qMin(360, toast->fontMetrics().horizontalAdvance(message) + padding));
    // The height is fixed to what the wrapped text needs at that width, so the layout neither
    // stretches nor squeezes the label.
    toast->setFixedHeight(toast->heightForWidth(toast->width()));
    toast->setAccessibleName(message);
    m_stack->addWidget(toast, 0, Qt::AlignRight);
    QWidget::show();
    raise();
    // The timer belongs to the label, and deleting the label after the delay also takes it out of
    // the layout.
    QTimer::singleShot(kDurationMs, toast, &QObject::deleteLater);
}

void ToastOverlay::showError(const QString& message)
{
    show(message.isEmpty() ? core::i18n::text(QStringLiteral("layout:errors.unexpected")) : message,
         Kind::Error);
}

QStringList ToastOverlay::messages() const
{
    QStringList texts;
    // Walks the layout items in order. The stretch's item has no widget, and the cast skips it.
    for (int i = 0; i < m_stack->count(); ++i) {
        if (auto* label = qobject_cast<QLabel*>(m_stack->itemAt(i)->widget()))
            texts.append(label->text());
    }
    return texts;
}

bool ToastOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        raise();
    }
    // The event is never consumed here, so the host still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

} // namespace ui::shell
