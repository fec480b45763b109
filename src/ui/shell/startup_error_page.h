#pragma once

#include "core/result.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace ui::shell {

// Shown instead of the screens when start-up fails: "Initialization Error", the reason, "Try Again"
// (rebuilds the interface), "Export my data" when the database file could be opened (a copy of it to a
// file the person picks, "Saving..." meanwhile, then where it went or why it could not be saved), and
// "Sign out" when someone is signed in.
class StartupErrorPage : public QWidget
{
    Q_OBJECT

public:
    // Writes the copy of the data to the file named; empty when the database could not be opened.
    using Exporter = std::function<core::Status(const QString& file)>;

    StartupErrorPage(const QString& message, bool signedIn, Exporter exporter = {},
                     QWidget* parent = nullptr);

    QString message() const;
    QPushButton* exportButton() const { return m_export; }
    // The line under the buttons: "Saving...", then the outcome of the export.
    QString exportStatus() const;

    // Replaces the save dialog behind "Export my data" (which answers the chosen path, or empty).
    void setFilePicker(std::function<QString()> picker) { m_picker = std::move(picker); }

Q_SIGNALS:
    void tryAgainRequested();
    void signOutRequested();

private:
    void exportData();

    QLabel* m_message = nullptr;
    QLabel* m_exportStatus = nullptr;
    QPushButton* m_export = nullptr;
    Exporter m_exporter;
    std::function<QString()> m_picker;
};

} // namespace ui::shell
