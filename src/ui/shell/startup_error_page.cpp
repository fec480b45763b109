/*
 * Builds the page shown when start-up fails: a fixed-width card, centred by addCentred, holding a
 * title, the failure text and a row of buttons that depends on the constructor arguments. Try
 * Again and Sign out only forward their clicks as signals. Export my data is handled here: it gets
 * a file from the injected picker or a save dialog, then calls the exporter synchronously while a
 * line under the buttons reports progress and outcome.
 */
#include "startup_error_page.h"

#include "centred_card.h"
#include "core/i18n/catalog.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace ui::shell {

StartupErrorPage::StartupErrorPage(const QString& message, bool signedIn, Exporter exporter, QWidget* parent)
    : QWidget(parent), m_exporter(std::move(exporter))
{
    setObjectName(QStringLiteral("startupError"));
    setAttribute(Qt::WA_StyledBackground);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("card"));
    card->setFixedWidth(520);

    auto* title = new QLabel(core::i18n::text(QStringLiteral("layout:startupError.title")), card);
    title->setObjectName(QStringLiteral("pageTitle"));
    // An empty message still shows something: the translated unknown-error text.
    const QString shown =
        message.isEmpty() ? core::i18n::text(QStringLiteral("layout:startupError.unknown")) : message;
    m_message = new QLabel(shown, card);
    m_message->setObjectName(QStringLiteral("errorMessage"));
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* tryAgain = new QPushButton(core::i18n::text(QStringLiteral("layout:startupError.tryAgain")), card);
    tryAgain->setObjectName(QStringLiteral("tryAgain"));
    tryAgain->setProperty("primary", true);
    // Default and focused, so pressing Enter on a fresh page asks to try again.
    tryAgain->setDefault(true);
    connect(tryAgain, &QPushButton::clicked, this, &StartupErrorPage::tryAgainRequested);

    auto* buttons = new QHBoxLayout;
    // The export button exists only with an exporter. Without one m_export stays null, and
    // exportData never reaches it because it checks m_exporter first.
    if (m_exporter) {
        m_export = new QPushButton(core::i18n::text(QStringLiteral("layout:startupError.exportData")), card);
        m_export->setObjectName(QStringLiteral("exportData"));
        connect(m_export, &QPushButton::clicked, this, &StartupErrorPage::exportData);
        buttons->addWidget(m_export);
    }
    buttons->addStretch(1);
    // Offered only when signedIn was passed; the row then reads export, gap, sign out, try again.
    if (signedIn) {
        auto* signOut =
            new QPushButton(core::i18n::text(QStringLiteral("layout:startupError.signOut")), card);
        signOut->setObjectName(QStringLiteral("signOut"));
        connect(signOut, &QPushButton::clicked, this, &StartupErrorPage::signOutRequested);
        buttons->addWidget(signOut);
    }
    buttons->addWidget(tryAgain);

    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(28, 24, 28, 24);
    inner->setSpacing(12);
    inner->addWidget(title);
    inner->addWidget(m_message);
    inner->addSpacing(8);
    inner->addLayout(buttons);
    m_exportStatus = new QLabel(card);
    m_exportStatus->setObjectName(QStringLiteral("pageSubtitle"));
    m_exportStatus->setWordWrap(true);
    m_exportStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_exportStatus->hide();
    inner->addWidget(m_exportStatus);

    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    ui::shell::addCentred(outer, card);
    outer->addStretch(2);
    tryAgain->setFocus();
}

QString StartupErrorPage::message() const
{
    return m_message->text();
}

QString StartupErrorPage::exportStatus() const
{
    return m_exportStatus->text();
}

void StartupErrorPage::exportData()
{
    if (!m_exporter)
        return;
    QString file;
    // A picker set through setFilePicker takes the dialog's place and follows the same rule: empty
    // means nothing was chosen.
    if (m_picker) {
        file = m_picker();
    } else {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Suggests a file in the documents folder, named with a fixed prefix, today's date in ISO
        // form and a .db extension.
        const QString suggested =
            QDir(folder).filePath(QStringLiteral("Korvane-data-") +
                                  QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(".db"));
        file = QFileDialog::getSaveFileName(
            this, core::i18n::text(QStringLiteral("layout:startupError.exportData")), suggested,
            core::i18n::text(QStringLiteral("layout:startupError.exportFilter")));
    }
    // Cancelling gives an empty path, which leaves the page untouched.
    if (file.isEmpty())
        return;
    // Disabled so that a second click cannot start another export while this one runs.
    m_export->setEnabled(false);
    m_exportStatus->setText(core::i18n::text(QStringLiteral("layout:startupError.saving")));
    m_exportStatus->show();
    // The exporter runs on this thread and blocks the event loop, so the saving line must be
    // painted now or it would never be seen.
    m_exportStatus->repaint();
    const core::Status saved = m_exporter(file);
    m_export->setEnabled(true);
    // On success the line ends with the path in the platform's separators; on failure only the
    // translated failure text is shown.
    m_exportStatus->setText(saved ? core::i18n::text(QStringLiteral("layout:startupError.saved")) +
                                        QDir::toNativeSeparators(file)
                                  : core::i18n::text(QStringLiteral("layout:startupError.saveFailed")));
}

} // namespace ui::shell
