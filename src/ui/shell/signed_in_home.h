#pragma once

#include <QWidget>

class QLabel;

namespace ui::shell {

// The first screen after signing in, until the business screens take its place: who is signed in and
// the way to sign out.
class SignedInHome : public QWidget
{
    Q_OBJECT

public:
    explicit SignedInHome(const QString& userName, QWidget* parent = nullptr);

Q_SIGNALS:
    void signOutRequested();
};

} // namespace ui::shell
