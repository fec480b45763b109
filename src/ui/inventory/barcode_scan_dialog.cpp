/*
 * Shows the default camera in a modal preview and scans its frames for a barcode. Frames from the
 * preview's video sink reach onFrame, which drops any that arrive within kDecodeIntervalMs of the
 * last decode and passes the rest to offerImage. The first decoded code sets m_done, stops the
 * camera, calls the callback once and accepts the dialog. Camera errors are sorted into messages
 * by keywords in their text. start() may run again from the retry button and replaces the camera
 * each time.
 */
#include "barcode_scan_dialog.h"

#include "barcode_decoder.h"
#include "inventory_text.h"

#include <QCamera>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

namespace ui::inventory {

namespace {

// Frames are read at most this often, so decoding never holds up the interface.
constexpr qint64 kDecodeIntervalMs = 150;

} // namespace

BarcodeScanDialog::BarcodeScanDialog(Callback onCode, QWidget* parent) : QDialog(parent), m_onCode(std::move(onCode))
{
    setObjectName(QStringLiteral("barcodeScanDialog"));
    setModal(true);
    setWindowTitle(invText("scan.title"));
    auto* title = new QLabel(invText("scan.title"), this);
    title->setObjectName(QStringLiteral("cardTitle"));
    m_preview = new QVideoWidget(this);
    m_preview->setObjectName(QStringLiteral("scanPreview"));
    m_preview->setMinimumSize(360, 240);
    m_message = new QLabel(invText("scan.hint"), this);
    m_message->setObjectName(QStringLiteral("scanMessage"));
    m_message->setWordWrap(true);
    m_retry = new QPushButton(invText("scan.retry"), this);
    m_retry->setObjectName(QStringLiteral("retryButton"));
    m_retry->setAutoDefault(false);
    m_retry->hide();
    connect(m_retry, &QPushButton::clicked, this, &BarcodeScanDialog::start);
    auto* close = new QPushButton(invText("scan.close"), this);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_retry);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->addWidget(title);
    layout->addWidget(m_preview, 1);
    layout->addWidget(m_message);
    layout->addLayout(buttons);
    resize(520, 460);

    // The capture session must exist before start(), which attaches each new camera and the
    // preview to it.
    m_session = new QMediaCaptureSession(this);
    start();
}

BarcodeScanDialog::~BarcodeScanDialog()
{
    // Stops capture before the child camera is destroyed with the dialog.
    if (m_camera)
        m_camera->stop();
}

void BarcodeScanDialog::start()
{
    m_retry->hide();
    m_message->setText(invText("scan.hint"));
    // On a retry the old camera is stopped and released through deleteLater before a new one is
    // made.
    if (m_camera) {
        m_camera->stop();
        m_camera->deleteLater();
        m_camera = nullptr;
    }
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) {
        showFailure(invText("scan.noCamera"));
        return;
    }
    m_camera = new QCamera(device, this);
    // The error text is lowercased and checked in order: "permission", "denied" or "access" counts
    // as blocked before "busy" or "in use" counts as busy. So "Device busy" gives the busy message
    // and "Access denied" gives the blocked one.
    connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString& text) {
        const QString lower = text.toLower();
        if (lower.contains(QLatin1String("permission")) || lower.contains(QLatin1String("denied")) ||
            lower.contains(QLatin1String("access")))
            showFailure(invText("scan.blocked"));
        else if (lower.contains(QLatin1String("busy")) || lower.contains(QLatin1String("in use")))
            showFailure(invText("scan.busy"));
        else
            showFailure(invText("scan.failed"));
    });
    m_session->setCamera(m_camera);
    // The preview widget shows the frames; the sink of the preview passes them on for reading.
    m_session->setVideoOutput(m_preview);
    // The preview's sink is the same on every start, so UniqueConnection stops a retry from
    // connecting onFrame twice.
    connect(m_preview->videoSink(), &QVideoSink::videoFrameChanged, this, &BarcodeScanDialog::onFrame,
            Qt::UniqueConnection);
    m_camera->start();
}

void BarcodeScanDialog::showFailure(const QString& message)
{
    m_message->setText(message);
    m_retry->show();
}

void BarcodeScanDialog::onFrame(const QVideoFrame& frame)
{
    // Frames already queued when a code was found are ignored.
    if (m_done)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // m_lastDecode starts at 0, so the first frame is always decoded. At about 30 frames a second,
    // roughly every fifth frame is read after that.
    if (now - m_lastDecode < kDecodeIntervalMs)
        return;
    m_lastDecode = now;
    offerImage(frame.toImage());
}

bool BarcodeScanDialog::offerImage(const QImage& image)
{
    if (m_done)
        return false;
    const QString code = decodeBarcode(image);
    if (code.isEmpty())
        return false;
    // m_done is set before the camera stops and the callback runs, so a later offerImage returns
    // false and the callback fires once.
    m_done = true;
    if (m_camera)
        m_camera->stop();
    if (m_onCode)
        m_onCode(code);
    accept();
    return true;
}

} // namespace ui::inventory
