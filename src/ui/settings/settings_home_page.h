#pragma once

#include <QList>
#include <QWidget>

class QGridLayout;

namespace ui::shell {
struct AppContext;
}

namespace ui::settings {

class SettingsTile;

// /settings: the ways into the settings screens, each shown only when the active member may open it
// (the permission its route asks for), then the product name with its version and links to the terms,
// the privacy policy and the help centre on the product's web site.
class SettingsHomePage : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsHomePage(shell::AppContext& context, QWidget* parent = nullptr);

    // The tiles shown, in order.
    const QList<SettingsTile*>& tiles() const { return m_tiles; }

    // The address of the product web site the footer links lead to.
    static QString productSite();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrangeTiles();
    void openLink(const QString& link);

    shell::AppContext& m_context;
    QList<SettingsTile*> m_tiles;
    QGridLayout* m_grid = nullptr;
    int m_columns = 0;
};

} // namespace ui::settings
