#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace ui::shell {

// Shown instead of the screens when start-up fails: "Initialization Error", the reason, "Try Again"
// (rebuilds the interface), and "Sign out" when someone is signed in.
class StartupErrorPage : public QWidget
{
    Q_OBJECT

public:
    StartupErrorPage(const QString& message, bool signedIn, QWidget* parent = nullptr);

    QString message() const;

Q_SIGNALS:
    void tryAgainRequested();
    void signOutRequested();

private:
    QLabel* m_message = nullptr;
};

} // namespace ui::shell
