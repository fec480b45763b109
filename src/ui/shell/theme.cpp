#include "theme.h"

#include "brand.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace ui::shell {

QString styleSheet()
{
    const QString primary = ui::brand::primary().name();
    const QString primaryDark = ui::brand::primaryDark().name();
    return QStringLiteral(R"(
QWidget#authPage, QWidget#home, QWidget#startupError { background: #f1f5f9; }
QFrame#card { background: #ffffff; border: 1px solid #e2e8f0; border-radius: 12px; }
QLabel#wordMark { color: %1; font-size: 22px; font-weight: 700; letter-spacing: 1px; }
QLabel#pageTitle { color: #0f172a; font-size: 20px; font-weight: 600; }
QLabel#pageSubtitle { color: #64748b; font-size: 13px; }
QLabel#fieldLabel { color: #334155; font-size: 12px; font-weight: 600; margin-top: 4px; }
QLabel#footnote { color: #94a3b8; font-size: 11px; }
QLabel#errorBox { background: #fef2f2; color: #b91c1c; border: 1px solid #fecaca; border-radius: 8px;
                  padding: 8px 10px; }
QLabel#errorMessage { color: #b91c1c; }
QLineEdit { background: #ffffff; border: 1px solid #cbd5e1; border-radius: 8px; padding: 7px 10px;
            color: #0f172a; selection-background-color: %1; min-height: 20px; }
QLineEdit:focus { border: 2px solid %1; padding: 6px 9px; }
QLineEdit[readOnly="true"] { background: #f8fafc; color: #64748b; }
QPushButton { background: #ffffff; border: 1px solid #cbd5e1; border-radius: 8px; padding: 7px 16px;
              color: #0f172a; min-height: 20px; }
QPushButton:hover { background: #f8fafc; }
QPushButton:focus { border: 2px solid %1; padding: 6px 15px; }
QPushButton[primary="true"] { background: %1; border: 1px solid %1; color: #ffffff; font-weight: 600; }
QPushButton[primary="true"]:hover { background: %2; }
QPushButton[primary="true"]:focus { border: 2px solid #0f172a; }
QPushButton[primary="true"]:disabled { background: #94a3b8; border-color: #94a3b8; }
QLabel#toast { background: #1e293b; color: #ffffff; border-radius: 8px; padding: 10px 14px; font-size: 13px; }
QLabel#toast[kind="success"] { background: #166534; }
QLabel#toast[kind="error"] { background: #b91c1c; }
)")
        .arg(primary, primaryDark);
}

void applyTheme(QApplication& application)
{
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    application.setStyleSheet(styleSheet());
}

} // namespace ui::shell
