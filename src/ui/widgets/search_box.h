#pragma once

#include <QLineEdit>

class QAction;
class QTimer;

namespace ui::widgets {

// A search field: a magnifying glass on the left, a clear button on the right, "Search..." as the
// placeholder. It reports what to search for with searchChanged(text), the text without surrounding
// blanks:
// - while typing, 300 ms after the last keystroke, and only when the text differs from the last one
//   reported (typing "ab", then backspace and "b" again within 300 ms reports nothing new);
// - at once on Enter (even when unchanged, so Enter searches again);
// - at once when the field is emptied (the clear button, Esc, or deleting the last character).
// Esc in a non-empty field clears it; in an empty one it is left to the parent (closing a dialog).
// setQuery() changes the text without reporting it.
//
// Style sheet: object name "searchBox".
class SearchBox : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int kDebounceMs = 300;

    explicit SearchBox(QWidget* parent = nullptr);

    // The text without surrounding blanks.
    QString query() const { return text().trimmed(); }
    // Shows `query` as the text and takes it as already reported.
    void setQuery(const QString& query);

    // True while a report is waiting for the debounce to run out.
    bool isPending() const;

Q_SIGNALS:
    void searchChanged(const QString& query);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void onTextEdited(const QString& text);
    void onDebounceElapsed();
    void reportNow();
    void updateGlyph();

    QTimer* m_debounce = nullptr;
    QAction* m_glyph = nullptr;
    QString m_reported;
};

} // namespace ui::widgets
