#pragma once

#include <QAbstractButton>

namespace ui::settings {

// One way into a settings screen on the settings home: a badge with the screen's icon (or, without
// one, the first letter of the title), the title and a line about the screen. Clicking it, or Space or Enter
// while it has the focus, emits clicked().
//
// Style sheet: the tile is "settingsTile"; its parts "settingsTileBadge", "settingsTileTitle" and
// "settingsTileText".
class SettingsTile : public QAbstractButton
{
    Q_OBJECT

public:
    SettingsTile(const QString& path, const QString& title, const QString& description,
                 QWidget* parent = nullptr, const QString& icon = QString());

    // The screen the tile leads to.
    const QString& path() const { return m_path; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_path;
};

} // namespace ui::settings
