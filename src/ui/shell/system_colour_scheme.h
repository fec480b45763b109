#pragma once

#include <QDBusVariant>
#include <QObject>

namespace ui::shell {

// Whether the desktop asks applications for dark colours, and when that changes. Read from the
// desktop's settings portal (org.freedesktop.appearance color-scheme over D-Bus) where there is one;
// without it, from the platform's own palette as it was before the application set its colours.
class SystemColourScheme : public QObject
{
    Q_OBJECT

public:
    static SystemColourScheme& instance();

    bool prefersDark() const { return m_dark; }

Q_SIGNALS:
    void changed(bool dark);

private:
    SystemColourScheme();
    void set(bool dark);
    Q_SLOT void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

    bool m_dark = false;
};

} // namespace ui::shell
