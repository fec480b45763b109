#pragma once

#include <QWidget>

class QLabel;
class QTimer;

namespace ui::shell {

// The first thing the window shows: the brand colour, the word mark and "Inventory & POS"; after 600 ms
// the line "Initializing Korvane..." appears at the bottom.
class SplashScreen : public QWidget
{
    Q_OBJECT

public:
    explicit SplashScreen(QWidget* parent = nullptr);

    // How long the splash waits before it shows the initializing line.
    static constexpr int kStatusDelayMs = 600;

    QLabel* statusLabel() const { return m_status; }

    // Replaces the bottom line, for example with a start-up failure.
    void showMessage(const QString& message);

    // Whether the splash has been painted at least once.
    bool hasBeenPainted() const { return m_painted; }

Q_SIGNALS:
    // The splash's first picture is on screen: sent once, after the paint that drew it is over.
    void firstPainted();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_painted = false;
    QLabel* m_status = nullptr;
    QTimer* m_statusTimer = nullptr;
};

} // namespace ui::shell
