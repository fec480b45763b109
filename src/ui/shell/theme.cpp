/*
 * Produces the application's look from two fixed colour sets. styleSheet picks the light or dark
 * set and fills the placeholders of one large style sheet with those colours, the brand colours
 * and the padding that compact selects, then returns the text. themeFor turns a stored preference
 * into a Theme, falling back to the shared SystemColourScheme. applyTheme installs the Fusion
 * style, a palette matching the theme and the filled style sheet on the whole application.
 */
#include "theme.h"

#include "system_colour_scheme.h"

#include "brand.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace ui::shell {

namespace {

// One theme's colours as hex strings. Each field reaches the style sheet only through the table in
// styleSheet, so a field added here also needs its own placeholder there.
struct Colours
{
    const char* page;        // behind the cards
    const char* surface;     // cards, inputs
    // Outline of cards, inputs, buttons, list rows and scroll handles.
    const char* border;
    // Main text in labels, inputs, lists and menus; also the focus border of primary and
    // destructive buttons.
    const char* text;
    // Secondary text: subtitles, field labels, read-only inputs, list headers and stat labels.
    const char* muted;
    // Weakest text, used for footnotes and disabled buttons; also the background of disabled
    // primary and destructive buttons.
    const char* faint;
    // Background of the sidebar frame.
    const char* sidebar;
    // Text of the sidebar's entries, branch name and sign-out button.
    const char* sidebarText;
    // Sidebar hover background. It also colours the sidebar combo box, the line above the user
    // card and the sidebar scroll handle while hovered.
    const char* sidebarHover;
    // Background of the active sidebar entry when it is not a parent; both sets give it the same
    // value.
    const char* sidebarActive;
    // Background of error boxes and error notices.
    const char* errorBack;
    // Error text, and the border of invalid inputs, error boxes and negative stat cells.
    const char* errorText;
    // Selected rows in lists, menus and combo pop-ups, and the background of plain notices and
    // field tags.
    const char* selection;
    // Text of positive stat hints.
    const char* success;
    // Warning stat cells and hints, preset notes, receipt messages and warning notices.
    const char* warning;
};

// Positional initialisers, so each string lands in the field at the same place in Colours.
// Swapping two entries silently moves a colour to another role.
constexpr Colours kLight{"#f1f5f9", "#ffffff", "#e2e8f0", "#0f172a", "#64748b", "#94a3b8",
                         "#0f2e2b", "#cbd5e1", "#17433f", "#0f766e", "#fef2f2", "#b91c1c",
                         "#ccfbf1", "#15803d", "#b45309"};
// The dark set, in the same field order as kLight.
constexpr Colours kDark{"#0b1220", "#111827", "#1f2937", "#e5e7eb", "#9ca3af", "#6b7280",
                        "#050a14", "#9ca3af", "#111c2e", "#0f766e", "#3b1219", "#fca5a5",
                        "#134e4a", "#4ade80", "#fbbf24"};

} // namespace

// Builds a fresh sheet on every call and caches nothing, so the brand colours are read again each
// time.
QString styleSheet(Theme theme, bool compact)
{
    // Any value other than Theme::Dark gets the light colours.
    const Colours& c = theme == Theme::Dark ? kDark : kLight;
    // Compact only tightens padding. Inputs and sidebar entries go from 7px 10px to 4px 8px, and
    // buttons from 7px 16px to 4px 12px.
    const QString pad = compact ? QStringLiteral("4px 8px") : QStringLiteral("7px 10px");
    const QString buttonPad = compact ? QStringLiteral("4px 12px") : QStringLiteral("7px 16px");
    // Each @name is a placeholder filled below. Selectors match object names set with
    // setObjectName and dynamic properties such as primary or active. Qt checks property selectors
    // when a widget is polished, so a property changed later only shows after the widget is
    // polished again. ui--widgets--ListView is how a style sheet names the class
    // ui::widgets::ListView, since :: cannot appear in a selector.
    QString sheet = QStringLiteral(R"(
QWidget#authPage, QWidget#signedInHome, QWidget#startupError, QWidget#contentArea, QWidget#notFound,
QWidget#screenError, QWidget#teamSettings, QWidget#businessSetup { background: @page; }
QFrame#card { background: @surface; border: 1px solid @border; border-radius: 12px; }
QLabel { color: @text; }
QLabel#wordMark { color: @brand; font-size: 22px; font-weight: 700; letter-spacing: 1px; }
QLabel#pageTitle { color: @text; font-size: 20px; font-weight: 600; }
QLabel#cardTitle { color: @text; font-size: 15px; font-weight: 600; }
QLabel#bigCode { color: @brand; font-size: 64px; font-weight: 700; }
QLabel#pageSubtitle { color: @muted; font-size: 13px; }
QLabel#fieldLabel { color: @muted; font-size: 12px; font-weight: 600; margin-top: 4px; }
QLabel#footnote { color: @faint; font-size: 11px; }
QLabel#errorBox { background: @errorBack; color: @errorText; border: 1px solid @errorText; border-radius: 8px;
                  padding: 8px 10px; }
QLabel#errorMessage { color: @errorText; }
QLineEdit, QComboBox, QListWidget { background: @surface; border: 1px solid @border; border-radius: 8px;
            padding: @pad; color: @text; selection-background-color: @brand; }
QLineEdit:focus, QComboBox:focus { border: 2px solid @brand; }
QLineEdit[readOnly="true"] { color: @muted; }
QPushButton { background: @surface; border: 1px solid @border; border-radius: 8px; padding: @buttonPad;
              color: @text; }
QPushButton:hover { border-color: @brand; }
QPushButton:focus { border: 2px solid @brand; }
QPushButton:disabled { color: @faint; }
QPushButton[primary="true"] { background: @brand; border: 1px solid @brand; color: #ffffff; font-weight: 600; }
QPushButton[primary="true"]:hover { background: @brandDark; }
QPushButton[primary="true"]:focus { border: 2px solid @text; }
QPushButton[primary="true"]:disabled { background: @faint; border-color: @faint; }
QLabel#toast { background: #1e293b; color: #ffffff; border-radius: 8px; padding: 10px 14px; font-size: 13px; }
QLabel#toast[kind="success"] { background: #166534; }
QLabel#toast[kind="error"] { background: #b91c1c; }
QFrame#sidebar { background: @sidebar; }
QWidget#sidebarList, QScrollArea#sidebarScroll { background: transparent; }
QScrollArea#sidebarScroll QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }
QScrollArea#sidebarScroll QScrollBar::handle:vertical { background: transparent; border-radius: 3px; min-height: 24px; }
QScrollArea#sidebarScroll:hover QScrollBar::handle:vertical { background: @sidebarHover; }
QScrollArea#sidebarScroll QScrollBar::add-line, QScrollArea#sidebarScroll QScrollBar::sub-line { height: 0; }
QLabel#sidebarWordMark { color: #ffffff; font-size: 18px; font-weight: 700; padding-left: 6px; }
QLabel#sidebarBranchName { color: @sidebarText; padding: 4px 8px; }
QPushButton#sidebarEntry, QPushButton#sidebarSignOut, QPushButton#userCard, QPushButton#sidebarCollapse {
    background: transparent; border: none; color: @sidebarText; text-align: left; padding: @pad; border-radius: 6px; }
QPushButton#sidebarEntry[level="1"] { padding-left: 26px; }
QPushButton#sidebarEntry:hover, QPushButton#sidebarSignOut:hover, QPushButton#userCard:hover,
QPushButton#sidebarCollapse:hover { background: @sidebarHover; color: #ffffff; }
QPushButton#sidebarEntry[active="true"][parent="false"] { background: @sidebarActive; color: #ffffff; font-weight: 600; }
QPushButton#sidebarEntry[active="true"][parent="true"] { color: #ffffff; font-weight: 600; }
QPushButton#sidebarEntry:focus, QPushButton#sidebarSignOut:focus, QPushButton#userCard:focus { border: 1px solid @brand; }
QPushButton#userCard { border-top: 1px solid @sidebarHover; border-radius: 0; padding-top: 10px; font-weight: 600; color: #ffffff; }
QFrame#sidebar QComboBox { background: @sidebarHover; color: #ffffff; border: 1px solid @sidebarHover; }
QFrame#sidebar[collapsed="true"] QPushButton#sidebarEntry, QFrame#sidebar[collapsed="true"] QPushButton#sidebarSignOut,
QFrame#sidebar[collapsed="true"] QPushButton#userCard, QFrame#sidebar[collapsed="true"] QPushButton#sidebarCollapse {
    text-align: center; padding-left: 4px; padding-right: 4px; }
QWidget#pageHeader, QWidget#pageHeaderActions, QWidget#emptyState { background: transparent; }
QFrame#statCell { background: @surface; border: 1px solid @border; border-radius: 12px; }
QFrame#statCell[clickable="true"]:hover { border-color: @brand; }
QFrame#statCell:focus { border: 2px solid @brand; }
QFrame#statCell[tone="negative"] { border-color: @errorText; }
QFrame#statCell[tone="warning"] { border-color: @warning; }
QLabel#statLabel { color: @muted; font-size: 12px; font-weight: 600; }
QLabel#statValue { color: @text; font-size: 24px; font-weight: 700; }
QLabel#statValue[sign="negative"], QLabel#amountDisplay[sign="negative"] { color: @errorText; }
QLabel#statHint { color: @muted; font-size: 12px; }
QLabel#statHint[tone="positive"] { color: @success; }
QLabel#statHint[tone="negative"] { color: @errorText; }
QLabel#statHint[tone="warning"] { color: @warning; }
QLabel#emptyStateIcon { background: @page; border: 1px solid @border; border-radius: 36px; }
QLabel#emptyStateTitle { color: @text; font-size: 16px; font-weight: 600; }
QLabel#emptyStateText { color: @muted; font-size: 13px; }
QDialog#confirmDialog { background: @surface; }
QLabel#confirmTitle { color: @text; font-size: 16px; font-weight: 600; }
QLabel#confirmMessage { color: @text; font-size: 13px; }
QLabel#confirmDetail { color: @muted; font-size: 12px; }
QPushButton[destructive="true"] { background: @danger; border: 1px solid @danger; color: #ffffff; font-weight: 600; }
QPushButton[destructive="true"]:hover { background: @dangerDark; }
QPushButton[destructive="true"]:disabled { background: @faint; border-color: @faint; color: #ffffff; }
QPushButton[destructive="true"]:focus { border: 2px solid @text; }
QLineEdit#searchBox { min-width: 220px; padding-left: 2px; }
ui--widgets--ListView { background: @surface; border: 1px solid @border; border-radius: 12px; color: @text; outline: 0;
    selection-background-color: @selection; selection-color: @text; }
ui--widgets--ListView::item { border-bottom: 1px solid @border; padding: 0 9px; }
ui--widgets--ListView::item:hover { background: @page; }
ui--widgets--ListView::item:selected { background: @selection; color: @text; }
ui--widgets--ListView QHeaderView { background: transparent; }
ui--widgets--ListView QHeaderView::section { background: @surface; color: @muted; font-size: 12px; font-weight: 600;
    border: none; border-bottom: 1px solid @border; padding: 8px 12px; }
ui--widgets--ListView QScrollBar:vertical { background: transparent; width: 12px; margin: 4px 3px 4px 0; }
ui--widgets--ListView QScrollBar::handle:vertical { background: @border; border-radius: 4px; min-height: 32px; }
ui--widgets--ListView QScrollBar::add-line:vertical, ui--widgets--ListView QScrollBar::sub-line:vertical { height: 0; }
ui--widgets--ListView QScrollBar::add-page:vertical, ui--widgets--ListView QScrollBar::sub-page:vertical { background: transparent; }
QTableView#invoiceLines QScrollBar:vertical { width: 12px; margin: 3px 3px 3px 1px; }
QTableView#invoiceLines QScrollBar:horizontal { height: 12px; margin: 1px 3px 3px 3px; }
QTableView#invoiceLines QScrollBar::handle:vertical { min-height: 32px; }
QTableView#invoiceLines QScrollBar::handle:horizontal { min-width: 32px; }
QTableView#invoiceLines QScrollBar::add-line, QTableView#invoiceLines QScrollBar::sub-line { width: 0; height: 0; }
QScrollArea#settingsScroll, QWidget#settingsScrollBody { background: transparent; }
QScrollArea#settingsScroll QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollArea#settingsScroll QScrollBar::handle:vertical { background: @border; border-radius: 4px; min-height: 32px; }
QScrollArea#settingsScroll QScrollBar::add-line:vertical, QScrollArea#settingsScroll QScrollBar::sub-line:vertical { height: 0; }
QScrollArea#settingsScroll QScrollBar::add-page:vertical, QScrollArea#settingsScroll QScrollBar::sub-page:vertical { background: transparent; }
QWidget#settingsTile { background: @surface; border: 1px solid @border; border-radius: 12px; }
QWidget#settingsTile:hover { border-color: @brand; }
QWidget#settingsTile:focus { border: 2px solid @brand; }
QLabel#settingsTileBadge { background: @brand; color: #ffffff; border-radius: 10px; font-size: 17px; font-weight: 700; }
QLabel#settingsTileTitle { color: @text; font-size: 14px; font-weight: 600; }
QLabel#settingsTileText { color: @muted; font-size: 12px; }
QLabel#logoPreview { background: @page; border: 1px dashed @faint; border-radius: 10px; color: @faint; font-size: 12px; }
QLabel#subsectionTitle { color: @text; font-size: 13px; font-weight: 600; margin-top: 10px; }
QLabel#numberPreview { color: @brand; font-size: 18px; font-weight: 700; }
QPlainTextEdit { background: @surface; border: 1px solid @border; border-radius: 8px; padding: 4px 6px; color: @text;
    selection-background-color: @brand; }
QPlainTextEdit:focus { border: 2px solid @brand; }
QFrame#taxRateRow { background: @surface; border: 1px solid @border; border-radius: 8px; }
QLabel#taxRateName { color: @text; font-weight: 600; }
QLabel#taxRateValue { color: @text; font-weight: 600; }
QLabel#taxDefaultBadge { background: @brand; color: #ffffff; border-radius: 9px; padding: 2px 10px; font-size: 11px;
    font-weight: 600; }
QLabel#taxInactiveBadge { background: @page; color: @muted; border-radius: 9px; padding: 2px 10px; font-size: 11px; }
QPushButton[danger="true"]:hover { color: @danger; border-color: @danger; }
QDialog#presetDialog, QDialog#ownFieldDialog, QDialog#batchTrackingDialog, QInputDialog#restoreNameDialog {
    background: @surface; }
QLabel#presetChanges, QLabel#presetKept { color: @text; font-size: 13px; }
QLabel#presetNotes { color: @warning; font-size: 12px; }
QLabel#receiptMessages { color: @warning; font-weight: 600; }
QFrame#notice { background: @selection; border: 1px solid @brand; border-radius: 10px; }
QFrame#notice[kind="error"] { background: @errorBack; border-color: @errorText; }
QFrame#notice[kind="warning"] { background: @surface; border-color: @warning; }
QLabel#noticeText { color: @text; font-size: 13px; }
QFrame#ownFieldRow, QFrame#expiredItemRow { background: @page; border: 1px solid @border; border-radius: 8px; }
QFrame#ownFieldRow[removed="true"] { background: transparent; border-style: dashed; }
QLabel#ownFieldName { color: @text; font-weight: 600; }
QLabel#ownFieldDetail, QLabel#ownFieldUsage { color: @muted; font-size: 12px; }
QLabel#fieldTag { background: @selection; color: @text; border-radius: 9px; padding: 1px 9px; font-size: 11px;
    font-weight: 600; }
QLabel#fieldTag[tone="muted"] { background: @border; color: @muted; }
QLabel#businessTypeLabel { color: @text; font-size: 14px; font-weight: 600; }
QComboBox::drop-down { border: none; width: 26px; }
QComboBox::down-arrow { image: url(:/icons/chevron-down.svg); width: 10px; height: 6px; }
QLabel#setupSummary { color: @muted; font-size: 12px; }
QListWidget#setupTypes { padding: 4px; outline: 0; }
QListWidget#setupTypes::item { padding: 5px 8px; border-radius: 6px; color: @text; }
QListWidget#setupTypes::item:selected { background: @selection; color: @text; font-weight: 600; }
QComboBox QAbstractItemView { background: @surface; color: @text; border: 1px solid @border; outline: 0;
    selection-background-color: @selection; selection-color: @text; }
QFrame#sidebar QComboBox QAbstractItemView { background: @surface; color: @text; }
QComboBox QAbstractItemView::item { min-height: 26px; padding: 0 8px; color: @text; }
QComboBox QAbstractItemView::item:selected { background: @selection; color: @text; }
QListWidget:focus, QTableView:focus, QTreeView:focus, QListView:focus { border: 2px solid @brand; }
QCheckBox, QRadioButton { color: @text; border: 2px solid transparent; border-radius: 6px; padding: 1px 4px; }
QCheckBox:focus, QRadioButton:focus { border-color: @brand; }
QPushButton[primary="true"]:focus, QPushButton[primary="true"]:default:focus {
    background: @brand; color: #ffffff; border: 2px solid @text; }
QPushButton[destructive="true"]:focus { background: @danger; color: #ffffff; }
QToolTip { background: @surface; color: @text; border: 1px solid @border; border-radius: 6px; padding: 5px 8px; }
QMenu { background: @surface; color: @text; border: 1px solid @border; border-radius: 8px; padding: 6px; }
QMenu::item { padding: 7px 22px 7px 10px; border-radius: 6px; }
QMenu::item:selected { background: @selection; color: @text; }
QMenu::item:disabled { color: @muted; font-weight: 600; }
QMenu::item:checked { font-weight: 600; }
QMenu::indicator { width: 0; }
QMenu::icon { padding-left: 6px; }
QMenu::separator { height: 1px; background: @border; margin: 4px 6px; }
QMessageBox, QInputDialog, QDialog#unsavedChangesDialog { background: @surface; }
QMessageBox QLabel { color: @text; font-size: 13px; }
QDialog#unsavedChangesDialog QPushButton[danger="true"] { color: @danger; }
QLabel#fieldError { color: @errorText; font-size: 12px; }
QPushButton[iconOnly="true"] { padding: 6px 8px; }
QLineEdit[invalid="true"], QComboBox[invalid="true"] { border: 2px solid @errorText; }
)");
    // Replacement is plain text, so order matters: replacing @sidebar first would turn
    // @sidebarActive into a colour followed by Active. The same holds for @brand before @brandDark
    // and @danger before @dangerDark. @danger and @dangerDark are the same in both themes, and the
    // brand entries come from QColor::name in #rrggbb form.
    const QList<std::pair<const char*, QString>> values = {
        // Longer names first, so that no name is cut by a shorter one it starts with.
        {"@sidebarActive", QLatin1String(c.sidebarActive)},
        {"@sidebarHover", QLatin1String(c.sidebarHover)},
        {"@sidebarText", QLatin1String(c.sidebarText)},
        {"@sidebar", QLatin1String(c.sidebar)},
        {"@errorBack", QLatin1String(c.errorBack)},
        {"@errorText", QLatin1String(c.errorText)},
        {"@dangerDark", QStringLiteral("#b91c1c")},
        {"@danger", QStringLiteral("#dc2626")},
        {"@selection", QLatin1String(c.selection)},
        {"@success", QLatin1String(c.success)},
        {"@warning", QLatin1String(c.warning)},
        {"@brandDark", ui::brand::primaryDark().name()},
        {"@brand", ui::brand::primary().name()},
        {"@buttonPad", buttonPad},
        {"@pad", pad},
        {"@page", QLatin1String(c.page)},
        {"@surface", QLatin1String(c.surface)},
        {"@border", QLatin1String(c.border)},
        {"@text", QLatin1String(c.text)},
        {"@muted", QLatin1String(c.muted)},
        {"@faint", QLatin1String(c.faint)},
    };
    // Every occurrence of each name is replaced, in table order.
    for (const auto& [name, value] : values) {
        // A null value leaves its placeholder in the sheet as written.
        if (!value.isNull())
            sheet.replace(QLatin1String(name), value);
    }
    return sheet;
}

// The match is exact and case-sensitive, so "Dark" or an empty string both follow the system.
Theme themeFor(const QString& preference)
{
    if (preference == QLatin1String("dark"))
        return Theme::Dark;
    if (preference == QLatin1String("light"))
        return Theme::Light;
    // The first call creates the shared SystemColourScheme, whose fallback reads the application
    // palette as it is at that moment. That call therefore belongs before the first applyTheme
    // replaces the palette with this module's.
    return SystemColourScheme::instance().prefersDark() ? Theme::Dark : Theme::Light;
}

void applyTheme(QApplication& application, Theme theme, bool compact)
{
    // Fusion is set first so the palette below starts from its standard palette and the style
    // sheet draws over a style that honours it.
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The light theme keeps Fusion's standard colours apart from the roles set after this block.
    QPalette palette = application.style()->standardPalette();
    // Dark overrides the window, base and button roles and their text roles with the same values
    // as kDark's page, surface and text. Widgets the style sheet does not cover then still match
    // it.
    if (theme == Theme::Dark) {
        palette.setColor(QPalette::Window, QColor(0x0b, 0x12, 0x20));
        palette.setColor(QPalette::WindowText, QColor(0xe5, 0xe7, 0xeb));
        palette.setColor(QPalette::Base, QColor(0x11, 0x18, 0x27));
        palette.setColor(QPalette::Text, QColor(0xe5, 0xe7, 0xeb));
        palette.setColor(QPalette::Button, QColor(0x11, 0x18, 0x27));
        palette.setColor(QPalette::ButtonText, QColor(0xe5, 0xe7, 0xeb));
    }
    // Highlight follows the brand in both themes.
    palette.setColor(QPalette::Highlight, ui::brand::primary());
    // Links in labels and message boxes, and tooltips, in the application's colours.
    palette.setColor(QPalette::Link, ui::brand::primary());
    palette.setColor(QPalette::LinkVisited, ui::brand::primaryDark());
    // Read after the dark block, so tooltips take the theme's base and text colours.
    palette.setColor(QPalette::ToolTipBase, palette.color(QPalette::Base));
    palette.setColor(QPalette::ToolTipText, palette.color(QPalette::Text));
    application.setPalette(palette);
    // The style sheet goes on last and wins over the palette wherever one of its rules applies.
    application.setStyleSheet(styleSheet(theme, compact));
}

} // namespace ui::shell
