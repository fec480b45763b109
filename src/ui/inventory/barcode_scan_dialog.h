#pragma once

#include <QDialog>
#include <functional>

class QCamera;
class QLabel;
class QMediaCaptureSession;
class QPushButton;
class QVideoWidget;
class QVideoFrame;

namespace ui::inventory {

// "Scan Barcode": the default camera in a preview; frames are read for EAN-13, EAN-8, UPC-A, UPC-E,
// Code 128, Code 39 and QR codes, and the first code read is handed to the callback and closes the dialog.
// Camera failures show "Camera access was blocked. ..." (access refused), "No camera found. ..." (no
// device), "The camera is in use by another app. ..." (device busy) or "Could not start the camera.";
// "Try again" restarts the camera. A keyboard-wedge scanner needs none of this: it types into the field.
class BarcodeScanDialog : public QDialog
{
    Q_OBJECT

public:
    using Callback = std::function<void(const QString& code)>;

    BarcodeScanDialog(Callback onCode, QWidget* parent = nullptr);
    ~BarcodeScanDialog() override;

    QLabel* messageLabel() const { return m_message; }
    QPushButton* retryButton() const { return m_retry; }

    // Reads one picture as a camera frame would be read; true when it held a code (the dialog then closes).
    bool offerImage(const QImage& image);

    // Starts (or restarts) the camera.
    void start();

private:
    void showFailure(const QString& message);
    void onFrame(const QVideoFrame& frame);

    Callback m_onCode;
    QLabel* m_message = nullptr;
    QPushButton* m_retry = nullptr;
    QVideoWidget* m_preview = nullptr;
    QCamera* m_camera = nullptr;
    QMediaCaptureSession* m_session = nullptr;
    qint64 m_lastDecode = 0;
    bool m_done = false;
};

} // namespace ui::inventory
