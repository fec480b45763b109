#pragma once

#include "core/settings/invoice_templates.h"

#include <QHash>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ui::shell {
struct AppContext;
class LiveQuery;
} // namespace ui::shell

namespace ui::settings {

// /settings/templates: the business's own document designs (edit, duplicate, rename, delete, and a new
// one from a built-in design) and the design each document kind prints with. Without the
// settings.business permission the screen only shows them. Both cards follow the stored data live.
class TemplatesPage : public QWidget
{
    Q_OBJECT

public:
    explicit TemplatesPage(shell::AppContext& context, QWidget* parent = nullptr);

    // For tests: the kind's default picker, the base-design picker and "New template".
    QComboBox* defaultPicker(const QString& kind) const { return m_defaults.value(kind); }
    QComboBox* basePicker() const { return m_base; }
    QPushButton* newButton() const { return m_new; }
    const core::settings::DesignSources& sources() const { return m_sources; }

    // Opens the editor for a new template from `baseDesign`, or for the stored template `id`.
    void openEditor(const QString& baseDesign, const QString& templateId = QString());
    void duplicate(const QString& templateId);
    void rename(const QString& templateId, const QString& name);
    void remove(const QString& templateId);

private:
    void read();
    void fillTemplates();
    void fillDefaults();
    QWidget* templateRow(const core::settings::InvoiceTemplate& stored);
    bool mayChange() const;
    QString ownerId() const;

    shell::AppContext& m_context;
    shell::LiveQuery* m_templatesQuery = nullptr;
    shell::LiveQuery* m_settingsQuery = nullptr;
    core::settings::DesignSources m_sources;
    QVBoxLayout* m_templateRows = nullptr;
    QComboBox* m_base = nullptr;
    QPushButton* m_new = nullptr;
    QHash<QString, QComboBox*> m_defaults;
};

// The catalog name of a built-in design ("Classic"), or `id` itself when it is not one.
QString designName(const QString& id);

} // namespace ui::settings
