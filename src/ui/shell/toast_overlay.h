#pragma once

#include <QWidget>

class QVBoxLayout;

namespace ui::shell {

// Transient messages at the bottom right of the window. Each fades away on its own after a few seconds;
// several stack upwards. The overlay lets every click through to the screen below. While a modal dialog
// is open over the window, a message shows on the dialog as well (at its top right, clear of its
// buttons), so that it is never hidden behind the dialog.
class ToastOverlay : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { Success, Error, Info };

    // Covers `host` and follows its size; the messages stack at the bottom, or at the top.
    explicit ToastOverlay(QWidget* host, Qt::Edge edge = Qt::BottomEdge);

    static constexpr int kDurationMs = 4000;

    void show(const QString& message, Kind kind = Kind::Info);
    // An error notice; an empty message shows "An unexpected error occurred".
    void showError(const QString& message);

    // The texts of the toasts on screen, oldest first (for tests and accessibility).
    QStringList messages() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addToast(const QString& message, Kind kind);

    QVBoxLayout* m_stack = nullptr;
};

} // namespace ui::shell
