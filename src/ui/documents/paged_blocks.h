#pragma once

#include <QFont>
#include <QList>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <functional>
#include <memory>

// The building blocks of a paged document: paragraphs laid out for a width and the placing of blocks
// down the content area, page after page.
namespace ui::documents::paged {

// One paragraph laid out for a width: wrapped at word boundaries (anywhere when a word is wider than
// the width), aligned and directed as the document reads.
class Paragraph
{
public:
    Paragraph() = default;

    Paragraph(const QString& text, const QFont& font, double width, Qt::Alignment align,
              Qt::LayoutDirection dir, QPaintDevice* device,
              const QList<QTextLayout::FormatRange>& formats = {})
    {
        // Line breaks in the data (address lines, bank lines) are line separators to the layout.
        m_layout = std::make_shared<QTextLayout>(
            QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator), font, device);
        QTextOption option(align);
        option.setTextDirection(dir);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_layout->setTextOption(option);
        m_layout->setFormats(formats);
        m_layout->setCacheEnabled(true);
        m_layout->beginLayout();
        double y = 0;
        for (;;) {
            QTextLine line = m_layout->createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(std::max(1.0, width));
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        m_layout->endLayout();
        m_height = y;
    }

    double height() const { return m_height; }
    int lineCount() const { return m_layout ? m_layout->lineCount() : 0; }
    double lineBottom(int i) const
    {
        const QTextLine line = m_layout->lineAt(i);
        return line.y() + line.height();
    }
    double lineTop(int i) const { return m_layout->lineAt(i).y(); }

    void draw(QPainter& painter, QPointF at, const QColor& colour) const
    {
        if (!m_layout)
            return;
        painter.setPen(colour);
        m_layout->draw(&painter, at);
    }

    // Draws only lines [from, to), with `at` the place of the first one.
    void drawLines(QPainter& painter, QPointF at, const QColor& colour, int from, int to) const
    {
        painter.setPen(colour);
        const double shift = lineTop(from);
        for (int i = from; i < to; ++i)
            m_layout->lineAt(i).draw(&painter, at - QPointF(0, shift));
    }

private:
    std::shared_ptr<QTextLayout> m_layout;
    double m_height = 0;
};

using Paint = std::function<void(QPainter&)>;

// Places blocks down the content area, page after page.
class Pages
{
public:
    Pages(double top, double bottom) : m_top(top), m_bottom(bottom), m_y(top)
    {
        m_pages.append(QList<Paint>());
    }

    double y() const { return m_y; }
    double room() const { return m_bottom - m_y; }
    double pageHeight() const { return m_bottom - m_top; }
    bool fits(double height) const { return m_y + height <= m_bottom + 0.01; }
    bool atTop() const { return m_y <= m_top + 0.01; }
    void newPage()
    {
        m_pages.append(QList<Paint>());
        m_y = m_top;
    }
    // Places a block of `height` at the current place.
    void place(double height, const std::function<void(QPainter&, double)>& paint)
    {
        const double y = m_y;
        m_pages.last().append([paint, y](QPainter& painter) { paint(painter, y); });
        m_y += height;
    }
    void skip(double height) { m_y = std::min(m_bottom, m_y + height); }
    const QList<QList<Paint>>& pages() const { return m_pages; }

private:
    double m_top, m_bottom, m_y;
    QList<QList<Paint>> m_pages;
};

} // namespace ui::documents::paged
