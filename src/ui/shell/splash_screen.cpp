/*
 * Builds the start-up splash. The widget fills itself with the brand colour and white text,
 * centres the word mark and a translated tagline, and keeps a status label hidden at the bottom. A
 * single-shot timer shows the translated initializing line after kStatusDelayMs, unless
 * showMessage has already put text there, because showMessage stops that timer. paintEvent turns
 * the first paint into one queued firstPainted signal.
 */
#include "splash_screen.h"

#include "core/i18n/catalog.h"
#include "ui/shell/brand.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace ui::shell {

SplashScreen::SplashScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("splash"));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ui::brand::primary());
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);

    auto* wordMark = new QLabel(ui::brand::wordMark(), this);
    wordMark->setObjectName(QStringLiteral("splashWordMark"));
    wordMark->setAlignment(Qt::AlignCenter);
    QFont markFont = wordMark->font();
    // Scales the inherited point size rather than setting one, so a 10 pt default becomes 32 pt.
    markFont.setPointSizeF(markFont.pointSizeF() * 3.2);
    markFont.setWeight(QFont::Bold);
    markFont.setLetterSpacing(QFont::PercentageSpacing, 104);
    wordMark->setFont(markFont);

    auto* tagline = new QLabel(core::i18n::text(QStringLiteral("layout:splash.tagline")), this);
    tagline->setObjectName(QStringLiteral("splashTagline"));
    tagline->setAlignment(Qt::AlignCenter);
    QFont taglineFont = tagline->font();
    taglineFont.setPointSizeF(taglineFont.pointSizeF() * 1.2);
    tagline->setFont(taglineFont);
    // A copy of the splash palette with the text at alpha 210 of 255, shared by the tagline and
    // the status line so both read softer than the word mark.
    QPalette soft = colours;
    soft.setColor(QPalette::WindowText, QColor(255, 255, 255, 210));
    tagline->setPalette(soft);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("splashStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    m_status->setPalette(soft);
    m_status->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 28);
    layout->addStretch(3);
    layout->addWidget(wordMark);
    layout->addSpacing(6);
    layout->addWidget(tagline);
    layout->addStretch(4);
    layout->addWidget(m_status);

    m_statusTimer = new QTimer(this);
    m_statusTimer->setSingleShot(true);
    m_statusTimer->setInterval(kStatusDelayMs);
    connect(m_statusTimer, &QTimer::timeout, this, [this] {
        m_status->setText(core::i18n::text(QStringLiteral("layout:splash.initializing")));
        m_status->show();
    });
    m_statusTimer->start();
}

void SplashScreen::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // std::exchange sets the flag and yields its old value, so only the first paint goes past here
    // and firstPainted is sent once.
    if (std::exchange(m_painted, true))
        return;
    // Queued: the rest of the window is painted and the picture handed to the screen first.
    QMetaObject::invokeMethod(this, &SplashScreen::firstPainted, Qt::QueuedConnection);
}

void SplashScreen::showMessage(const QString& message)
{
    // Stopped first so that a timer still pending cannot later overwrite this message with the
    // initializing line.
    m_statusTimer->stop();
    m_status->setText(message);
    m_status->show();
}

} // namespace ui::shell
