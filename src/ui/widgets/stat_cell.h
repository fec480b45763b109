#pragma once

#include "core/i18n/format_settings.h"

#include <QFrame>

class QVBoxLayout;

namespace ui::widgets {

class ElidedLabel;

// One figure on a dashboard or a report summary: a small label above a large value, and an optional
// hint line below ("+12.5% vs yesterday", "Overdue: 3 · $1,200.00"). Texts never wrap; each is cut with
// an ellipsis when the cell is too narrow. An amount value follows the amount display rule: above 12
// characters the compact form, with the full text as tooltip; in a cell too narrow for the whole amount
// it shows the compact form too (the whole on hover) before anything is cut. A row of cells that must
// keep their figures whole goes in a StatCellRow.
//
// A clickable cell takes keyboard focus and emits clicked() on a mouse click, Enter or Space.
//
// Style sheet: the frame is "statCell" with the properties "tone" (on the whole cell) and "clickable";
// its labels are "statLabel", "statValue" (with "sign" as on AmountDisplay when it shows an amount,
// else "") and "statHint" (with "tone" and "trend": "up", "down" or "none").
class StatCell : public QFrame
{
    Q_OBJECT

public:
    enum class Trend { None, Up, Down };
    enum class Tone { Neutral, Positive, Negative, Warning };

    explicit StatCell(const QString& label, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const;

    // A value shown as given (a count, a percentage, a name).
    void setValue(const QString& value);
    // A money amount, shown as AmountDisplay shows it.
    void setAmount(double amount, const core::i18n::FormatSettings& settings);
    // The value as shown (compact for a long amount) and its tooltip (the full amount, else empty).
    QString value() const;
    QString valueToolTip() const;

    // The hint line; an empty text hides it. Up and Down put an arrow before the text; the tone colours
    // it (a rise is not always good news: a screen says which it is).
    void setHint(const QString& hint, Trend trend = Trend::None, Tone tone = Tone::Neutral);
    QString hint() const;

    // Colours the whole cell, for a figure that needs attention.
    void setTone(Tone tone);

    // Adds a widget below the hint (a small chart, a bar); the cell becomes its parent.
    void addWidget(QWidget* widget);

    void setClickable(bool clickable);
    bool isClickable() const { return m_clickable; }

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static QString toneName(Tone tone);

    ElidedLabel* m_label = nullptr;
    ElidedLabel* m_value = nullptr;
    ElidedLabel* m_hint = nullptr;
    QVBoxLayout* m_layout = nullptr;
    bool m_clickable = false;
};

} // namespace ui::widgets
