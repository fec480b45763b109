/*
 * Builds a fixed-size modal dialog from Options: an icon beside the title, message and detail,
 * above a right-aligned row with the cancel and confirm buttons. The kind decides the icon, the
 * button properties, and which button is the default and takes focus. Confirm accepts and cancel
 * rejects. ask runs the dialog on the stack and turns the exec result into a bool.
 */
#include "confirm_dialog.h"

#include "core/i18n/catalog.h"
#include "painted_icons.h"
#include "ui/shell/brand.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::widgets {

namespace {

constexpr int kIconSize = 40;

QLabel* textLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    // Plain text, so markup-like characters in the options show literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Labels with empty text are hidden, so they take no room in the column.
    label->setVisible(!text.isEmpty());
    return label;
}

} // namespace

ConfirmDialog::ConfirmDialog(const Options& options, QWidget* parent) : QDialog(parent)
{
    const bool destructive = options.kind == Kind::Destructive;
    setObjectName(QStringLiteral("confirmDialog"));
    setProperty("destructive", destructive);
    setWindowTitle(options.title);
    setModal(true);
    setSizeGripEnabled(false);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("confirmIcon"));
    // The badge is chosen by kind: a warning badge for destructive actions, and otherwise a
    // question badge in the brand's primary colour.
    const QIcon mark =
        destructive ? icons::warningBadge(QColor(0xfe, 0xe2, 0xe2), QColor(0xdc, 0x26, 0x26), kIconSize)
                    : icons::questionBadge(QColor(0xcc, 0xfb, 0xf1), ui::brand::primary(), kIconSize);
    // The pixmap is made at the device pixel ratio so the badge stays sharp on high-density
    // screens.
    icon->setPixmap(mark.pixmap(QSize(kIconSize, kIconSize), devicePixelRatio()));
    icon->setFixedSize(kIconSize, kIconSize);

    auto* title = textLabel(options.title, "confirmTitle", this);
    auto* message = textLabel(options.message, "confirmMessage", this);
    auto* detail = textLabel(options.detail, "confirmDetail", this);

    // An empty cancelText falls back to the catalog's wording; the same holds for the confirm
    // button below.
    m_cancel = new QPushButton(options.cancelText.isEmpty()
                                   ? core::i18n::text(QStringLiteral("common:actions.cancel"))
                                   : options.cancelText,
                               this);
    m_cancel->setObjectName(QStringLiteral("confirmCancel"));
    m_confirm = new QPushButton(options.confirmText.isEmpty()
                                    ? core::i18n::text(QStringLiteral("common:actions.confirm"))
                                    : options.confirmText,
                                this);
    m_confirm->setObjectName(QStringLiteral("confirmAccept"));
    // Both properties are always set, one true and one false, so a style sheet can match either
    // value.
    m_confirm->setProperty("primary", !destructive);
    m_confirm->setProperty("destructive", destructive);
    // A destructive action never runs on a reflex Enter: there the safe answer is the default.
    QPushButton* safeChoice = destructive ? m_cancel : m_confirm;
    safeChoice->setDefault(true);
    // accept and reject end exec with Accepted or Rejected, which ask turns into true or false.
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(title);
    texts->addWidget(message);
    texts->addWidget(detail);

    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 20);
    layout->setSpacing(20);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // SetFixedSize holds the dialog at its layout's size hint, so the user cannot resize it and it
    // follows the length of its texts.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Wrapped lines need a width to wrap at.
    for (QLabel* label : {title, message, detail})
        label->setFixedWidth(340);

    // Focus goes to the default button, so Enter and Space both act on the safe choice at first.
    safeChoice->setFocus();
}

bool ConfirmDialog::ask(QWidget* parent, const Options& options)
{
    ConfirmDialog dialog(options, parent);
    // Esc or closing the window ends exec as rejected, which gives false.
    return dialog.exec() == QDialog::Accepted;
}

} // namespace ui::widgets
