#pragma once

#include <QWidget>

class QLabel;

namespace ui::shell {

// The home screen until the dashboard takes its place: who is signed in and what comes next.
class SignedInHome : public QWidget
{
    Q_OBJECT

public:
    explicit SignedInHome(const QString& userName, QWidget* parent = nullptr);
};

} // namespace ui::shell
