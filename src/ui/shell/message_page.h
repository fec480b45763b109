#pragma once

#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace ui::shell {

// A centred page with a large code or title, a message and buttons: the not-found and error screens.
class MessagePage : public QWidget
{
    Q_OBJECT

public:
    MessagePage(const QString& objectName, const QString& code, const QString& title, const QString& message,
                QWidget* parent = nullptr);

    // Adds a button under the message and returns it; the first added is the default one.
    QPushButton* addAction(const QString& name, const QString& label);

private:
    QVBoxLayout* m_layout = nullptr;
    QHBoxLayout* m_actions = nullptr;
};

// "404", "Page Not Found", and "Go Back Home".
MessagePage* makeNotFoundPage(QWidget* parent = nullptr);

// A calm page for a screen of the sidebar that is not built yet: "<name> is coming soon", a line that
// points to the sidebar, and "Go to the Dashboard". Shown inside the main layout, so the person goes on.
MessagePage* makeComingPage(const QString& name, QWidget* parent = nullptr);

// "Something went wrong", the error's message, "Go Back" and "Try Again".
MessagePage* makeScreenErrorPage(const QString& message, QWidget* parent = nullptr);

} // namespace ui::shell
