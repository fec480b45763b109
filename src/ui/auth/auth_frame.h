#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace ui::auth {

// The frame of the sign-in and set-up pages: the word mark, a title and a subtitle on a centred card,
// with room below for the page's fields, and an error box that stays hidden until there is an error.
class AuthFrame : public QWidget
{
    Q_OBJECT

public:
    AuthFrame(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    // Shows the error box with `message`, or hides it for an empty one.
    void showError(const QString& message);
    QString errorText() const;

protected:
    QVBoxLayout* content() const { return m_content; }

private:
    QVBoxLayout* m_content = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace ui::auth
