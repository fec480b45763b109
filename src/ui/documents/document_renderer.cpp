/*
 * Lays out and paints a DocumentModel onto any QPagedPaintDevice; the same code serves PDF bytes
 * and printers. Renderer works in two passes. layOut measures every block as Paragraphs in points
 * and hands each height and paint closure to Pages, which decides the page breaks. paintDocument
 * then opens one QPainter on the device and replays the closures page by page, over the background
 * and under the footer. Right-to-left documents keep logical coordinates during layout and are
 * mirrored only when x positions and alignments are resolved. preparePdfWriter or preparePrinter
 * must set the 72-dpi, marginless page first, so one device unit is one point.
 */
#include "document_renderer.h"

#include "core/i18n/catalog.h"
#include "document_fonts.h"
#include "paged_blocks.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <functional>
#include <memory>

namespace ui::documents {

using core::documents::ColumnAlign;
using core::documents::DocumentModel;
using core::documents::ModelRow;

namespace {

// Type sizes in points.
constexpr double kTitle = 16;
// Section headings and the seller name when a logo is shown.
constexpr double kSection = 11;
constexpr double kNormal = 10;
constexpr double kSmall = 9;
constexpr double kTiny = 8;
// Also used as the spacing between a block's border and its text in every box and bar.
constexpr double kPad = 4;  // a cell's padding on each side
constexpr double kGap = 10; // space between blocks

// The muted colour for the page footer, the lines under item names, and the closing notice.
const QColor kMuted(QStringLiteral("#64748b"));
const QColor kWhite(Qt::white);

// An empty or unparseable palette entry gives the fallback, so a design may leave any colour
// blank.
QColor colour(const QString& text, const QColor& fallback)
{
    const QColor parsed(text);
    return parsed.isValid() ? parsed : fallback;
}

using paged::Pages;
using paged::Paint;
using paged::Paragraph;

class Renderer
{
public:
    // Everything derived from the model is computed once here; layout and painting only read these
    // fields afterwards.
    Renderer(const DocumentModel& model, const QStringList& families, QPaintDevice* device)
        : m(model), m_device(device)
    {
        // Only the exact string "rtl" turns on mirroring; any other value lays the page out left
        // to right.
        m_rtl = model.dir == QLatin1String("rtl");
        m_families = families;
        const core::documents::PaperSize paper = core::documents::paperSize(model.paperSize);
        m_pageWidth = paper.width;
        m_pageHeight = paper.height;
        m_left = model.marginLeft;
        // The content width is the paper width minus both side margins. A 595-point page with
        // 40-point margins gives 515, which matches the defaults of the fields below.
        m_width = paper.width - model.marginLeft - model.marginRight;
        m_text = colour(model.palette.text, QColor(QStringLiteral("#1e293b")));
        // Colours fall back along a chain: primary to text, header to primary. A palette with only
        // the text colour set draws everything in it except the borders, which default to black.
        m_primary = colour(model.palette.primary, m_text);
        m_header = colour(model.palette.headerBg, m_primary);
        m_border = colour(model.palette.border, Qt::black);
        // White on the header colour, unless the colour is too light for white to read on it.
        m_onHeader = m_header.lightnessF() > 0.75 ? m_text : kWhite;
        // A tint mixing 91% white with 9% of the header colour, used for alternate rows, summary
        // rows and the tax ID bar. A pure red header (1, 0, 0) gives (1.0, 0.91, 0.91).
        m_tint = QColor::fromRgbF(m_header.redF() * 0.09 + 0.91, m_header.greenF() * 0.09 + 0.91,
                                  m_header.blueF() * 0.09 + 0.91);
        // A5 paper starts the table one point smaller. sizeColumns may still shrink it further.
        m_tableSize = model.paperSize == QLatin1String("A5") ? 8 : 9;
        // Minimal and compact rule the table with lines only; compact sets it tighter and smaller.
        m_light = model.layout == QLatin1String("minimal") || model.layout == QLatin1String("compact");
        m_band = model.layout == QLatin1String("modern");
        m_taxBar = model.layout == QLatin1String("tax");
        // Compact takes half a point off the smaller of the current size and 8: both A4's 9 and
        // A5's 8 become 7.5.
        if (model.layout == QLatin1String("compact"))
            m_tableSize = std::min(m_tableSize, 8.0) - 0.5;
        // An image that fails to decode stays null, and paintBackground then draws nothing.
        if (!model.background.isEmpty())
            m_background = QImage::fromData(model.background);
    }

    QList<QList<Paint>> layOut()
    {
        // The content area runs from the top margin to the page height minus the bottom margin.
        // Each step below places into the same Pages, so every block flows on from wherever the
        // previous one ended.
        Pages pages(m.marginTop, m_pageHeight - m.marginBottom);
        titleAndSeller(pages);
        taxIdBar(pages);
        partyAndDetails(pages);
        table(pages);
        taxBreakdown(pages);
        closing(pages);
        return pages.pages();
    }

    // The design's background under the whole page.
    void paintBackground(QPainter& painter) const
    {
        if (!m_background.isNull())
            painter.drawImage(QRectF(0, 0, m_pageWidth, m_pageHeight), m_background);
    }

    // The model's "page" label gets the page and count values filled in, so the second of three
    // pages receives 2 and 3.
    void paintFooter(QPainter& painter, int page, int count)
    {
        const QString text = core::i18n::interpolate(m.labels.value(QStringLiteral("page")),
                                                     {{QStringLiteral("page"), QString::number(page)},
                                                      {QStringLiteral("count"), QString::number(count)}});
        const Paragraph footer(text, font(kTiny), m_width, Qt::AlignHCenter, directionOf(text), m_device);
        // Drawn inside the bottom margin, 10 points below the content area or a third of the
        // margin if that is less. A 30-point margin gives 10; a 24-point margin gives 8.
        const double y = m_pageHeight - m.marginBottom + std::min(10.0, m.marginBottom / 3);
        footer.draw(painter, QPointF(m_left, y), kMuted);
    }

private:
    // Held by reference, so the model must outlive the Renderer; paintDocument keeps both as
    // locals of one call.
    const DocumentModel& m;
    // Paragraphs and font metrics measure against this device, so layout widths match what the
    // device later draws.
    QPaintDevice* m_device;
    bool m_rtl = false;
    QStringList m_families;
    double m_pageWidth = 595, m_pageHeight = 842, m_left = 40, m_width = 515;
    QColor m_text, m_primary, m_header, m_border, m_tint, m_onHeader;
    double m_tableSize = 9;
    bool m_light = false;  // table ruled with lines only
    bool m_band = false;   // the title on a band of the primary colour
    bool m_taxBar = false; // the tax IDs in a bar of their own under the header
    QImage m_background;
    QList<double> m_columnWidths; // by column, in logical order

    // Every font carries the whole family list, so Qt falls back per character in the order
    // documentFontFamilies chose. Hinting is off so advances are not snapped to device pixels, and
    // widths measured during layout hold on both PDF and printer.
    QFont font(double size, bool bold = false, bool italic = false) const
    {
        QFont f;
        f.setFamilies(m_families);
        f.setPointSizeF(size);
        f.setBold(bold);
        f.setItalic(italic);
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setKerning(true);
        return f;
    }

    // All text goes through here, so each paragraph gets the page-mirrored alignment and a
    // direction chosen from its own content.
    Paragraph text(const QString& value, double size, double width, Qt::Alignment align = Qt::AlignLeft,
                   bool bold = false, bool italic = false) const
    {
        return Paragraph(value, font(size, bold, italic), width, visual(align), directionOf(value), m_device);
    }

    // A text reads right to left only in a right-to-left document and when it holds right-to-left
    // script; an amount, a number or a Latin name reads left to right wherever it stands.
    Qt::LayoutDirection directionOf(const QString& value) const
    {
        // In a left-to-right document every paragraph is laid out left to right, whatever script
        // it holds.
        if (!m_rtl)
            return Qt::LeftToRight;
        // One strong right-to-left character anywhere makes the whole string right to left.
        // Strings with only left-to-right or neutral characters, such as amounts and dates, stay
        // left to right even in a right-to-left document.
        for (const QChar c : value) {
            switch (c.direction()) {
            case QChar::DirR:
            case QChar::DirAL:
                return Qt::RightToLeft;
            default:
                break;
            }
        }
        return Qt::LeftToRight;
    }

    // Start and end alignments as they fall on the page: mirrored in a right-to-left document.
    Qt::Alignment visual(Qt::Alignment align) const
    {
        // Vertical flags are dropped, and centre and justify pass through unchanged. AlignAbsolute
        // keeps Qt from mirroring again for a right-to-left text direction, so the result always
        // means the page's own left or right.
        Qt::Alignment horizontal = align & Qt::AlignHorizontal_Mask;
        if (m_rtl && horizontal == Qt::AlignLeft)
            horizontal = Qt::AlignRight;
        else if (m_rtl && horizontal == Qt::AlignRight)
            horizontal = Qt::AlignLeft;
        return horizontal | Qt::AlignAbsolute;
    }

    // "label: value" with the label bold.
    Paragraph labelled(const QString& label, const QString& value, double size, double width) const
    {
        // The bold range covers the label and its colon but not the space: over "No: 12" with
        // label "No", it spans the first three characters.
        QTextLayout::FormatRange bold;
        bold.start = 0;
        bold.length = int(label.size()) + 1;
        bold.format.setFontWeight(QFont::Bold);
        const QString whole = label + QStringLiteral(": ") + value;
        return Paragraph(whole, font(size), width, visual(Qt::AlignLeft), directionOf(whole), m_device,
                         {bold});
    }

    // The x of a box given in logical coordinates (from the start edge), on the page.
    double x(double logicalX, double width) const
    {
        // Mirrors a box across the content area. With m_left 40 and width 515, a box 100 wide at
        // logical 10 lands at x 50 left to right, and at 40 + 515 - 10 - 100 = 445 right to left.
        return m_rtl ? m_left + m_width - logicalX - width : m_left + logicalX;
    }

    void titleAndSeller(Pages& pages)
    {
        // The modern layout sets the title four points larger and left-aligned on a band. Other
        // layouts centre it without a band.
        const Paragraph title = text(m.title, m_band ? kTitle + 4 : kTitle, m_width - kPad * 2,
                                     m_band ? Qt::AlignLeft : Qt::AlignHCenter, true);
        const double band = m_band ? kPad * 2 : 0;
        // The block's height includes half a gap below. The band's extra height is split evenly
        // above and below the title text.
        pages.place(title.height() + band + kGap / 2, [this, title, band](QPainter& p, double y) {
            if (band > 0) {
                p.setPen(Qt::NoPen);
                p.setBrush(m_primary);
                p.drawRect(QRectF(m_left, y, m_width, title.height() + band));
            }
            title.draw(p, QPointF(m_left + kPad, y + band / 2), band > 0 ? kWhite : m_text);
        });
        // Without a shown seller only the title block is placed, and no seller box is drawn.
        if (!m.seller.shown)
            return;
        QImage logo;
        if (!m.seller.logo.isEmpty())
            logo = QImage::fromData(m.seller.logo);
        // Each half of the box keeps kPad on both sides: with 515 points of content width, half is
        // 249.5.
        const double half = m_width / 2 - kPad * 2;
        const double logoWidth = logo.isNull() ? 0 : 120;
        // A logo reserves a 120-point slot plus kPad before the name. In that example the name
        // then gets 125.5 points, and it drops to section size because the logo carries the
        // header.
        const double nameWidth = half - (logo.isNull() ? 0 : logoWidth + kPad);
        const Paragraph name =
            text(m.seller.name, logo.isNull() ? kTitle : kSection, nameWidth, Qt::AlignLeft, true);
        QStringList lines = m.seller.lines;
        // In the tax layout the seller's tax ID moves to its own bar, so it is not repeated among
        // the details.
        if (!m.seller.taxId.isEmpty() && !m_taxBar)
            lines << m.seller.taxId;
        const Paragraph details = text(lines.join(QLatin1Char('\n')), kSmall, half, Qt::AlignRight);
        QSizeF logoSize;
        if (!logo.isNull())
            logoSize = QSizeF(logo.size()).scaled(QSizeF(120, 60), Qt::KeepAspectRatio);
        // The box is as tall as its tallest part, whether name, details or logo, plus padding
        // above and below.
        const double height = std::max({name.height(), details.height(), logoSize.height()}) + kPad * 2;
        // Captures by value, because the closure runs after this function returns, when Pages
        // hands it a y on the final page.
        pages.place(height + kGap, [=, this](QPainter& p, double y) {
            p.setPen(QPen(m_border, 0.5));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(m_left, y, m_width, height));
            if (!logo.isNull())
                p.drawImage(QRectF(QPointF(x(kPad, logoSize.width()), y + kPad), logoSize), logo);
            const double nameX = kPad + (logo.isNull() ? 0 : logoWidth + kPad);
            name.draw(p, QPointF(x(nameX, nameWidth), y + kPad), m_primary);
            details.draw(p, QPointF(x(m_width / 2 + kPad, half), y + kPad), m_text);
        });
    }

    // The seller's tax ID on the start side and the party's on the end side, bold, in one bar.
    void taxIdBar(Pages& pages)
    {
        // Placed only in the tax layout and only when at least one ID exists. A missing side draws
        // an empty paragraph.
        if (!m_taxBar || (m.seller.taxId.isEmpty() && m.party.taxId.isEmpty()))
            return;
        const double half = m_width / 2 - kPad * 2;
        const Paragraph seller = text(m.seller.taxId, kSmall, half, Qt::AlignLeft, true);
        // The party side is the party heading, " - " and the ID, or nothing when the party has no
        // ID.
        const QString partyText =
            m.party.taxId.isEmpty() ? QString() : m.party.heading + QStringLiteral(" - ") + m.party.taxId;
        const Paragraph party = text(partyText, kSmall, half, Qt::AlignRight, true);
        const double height = std::max(seller.height(), party.height()) + kPad * 2;
        pages.place(height + kGap / 2, [=, this](QPainter& p, double y) {
            p.setPen(QPen(m_border, 0.5));
            p.setBrush(m_tint);
            p.drawRect(QRectF(m_left, y, m_width, height));
            seller.draw(p, QPointF(x(kPad, half), y + kPad), m_text);
            party.draw(p, QPointF(x(m_width / 2 + kPad, half), y + kPad), m_text);
        });
    }

    void partyAndDetails(Pages& pages)
    {
        // Two columns under one header bar: the party on the start half, the number and dates on
        // the end half.
        const double half = m_width / 2;
        const double inner = half - kPad * 2;
        const Paragraph partyBar = text(m.party.heading, kSmall, inner, Qt::AlignLeft, true);
        const Paragraph detailsBar =
            text(m.labels.value(QStringLiteral("invoiceDetails")), kSmall, inner, Qt::AlignLeft, true);
        // Both bar cells share the taller height, so the bar is one even strip.
        const double bar = std::max(partyBar.height(), detailsBar.height()) + kPad * 2;

        QList<Paragraph> party;
        party << text(m.party.name, kNormal, inner, Qt::AlignLeft, true);
        QStringList lines = m.party.lines;
        if (!m.party.taxId.isEmpty() && !m_taxBar)
            lines << m.party.taxId;
        lines << m.prescription;
        if (!lines.isEmpty())
            party << text(lines.join(QLatin1Char('\n')), kSmall, inner);
        QList<Paragraph> details;
        details << labelled(m.numberLabel, m.number, kSmall, inner);
        for (const core::documents::ModelLabelValue& date : m.dates)
            details << labelled(date.label, date.value, kSmall, inner);
        // Each paragraph adds its height plus 2 points, the same step drawStack uses, so the
        // measured and drawn heights agree.
        auto stacked = [](const QList<Paragraph>& list) {
            double h = 0;
            for (const Paragraph& paragraph : list)
                h += paragraph.height() + 2;
            return h;
        };
        // Both columns take the taller column's height, so the outer box and the middle rule
        // enclose both.
        const double body = std::max(stacked(party), stacked(details)) + kPad * 2;
        pages.place(bar + body + kGap, [=, this](QPainter& p, double y) {
            p.setPen(Qt::NoPen);
            p.setBrush(m_header);
            p.drawRect(QRectF(m_left, y, m_width, bar));
            partyBar.draw(p, QPointF(x(kPad, inner), y + kPad), m_onHeader);
            detailsBar.draw(p, QPointF(x(half + kPad, inner), y + kPad), m_onHeader);
            p.setPen(QPen(m_border, 0.5));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(m_left, y, m_width, bar + body));
            // The middle rule sits at the physical centre, which is the same in either direction.
            p.drawLine(QPointF(m_left + half, y), QPointF(m_left + half, y + bar + body));
            auto drawStack = [&](const QList<Paragraph>& list, double logicalX) {
                double at = y + bar + kPad;
                for (const Paragraph& paragraph : list) {
                    paragraph.draw(p, QPointF(x(logicalX, inner), at), m_text);
                    at += paragraph.height() + 2;
                }
            };
            drawStack(party, kPad);
            drawStack(details, half + kPad);
        });
    }

    // Column widths: each column but the item name as wide as its widest text (at least its natural
    // width), the item name the rest; the type shrinks while the item name would get less than a quarter.
    void sizeColumns()
    {
        // Fallback minimum widths in points by column id. Any id not listed, other than the item
        // column, gets 40.
        static const QHash<QString, double> natural{
            {QStringLiteral("index"), 18}, {QStringLiteral("batch"), 50},    {QStringLiteral("expiry"), 40},
            {QStringLiteral("mrp"), 55},   {QStringLiteral("qty"), 40},      {QStringLiteral("unit"), 30},
            {QStringLiteral("rate"), 55},  {QStringLiteral("discount"), 45}, {QStringLiteral("tax"), 35},
            {QStringLiteral("amount"), 60}};
        // Repeats with the table type half a point smaller until the item column gets a quarter of
        // the content width or the type reaches 6 points. Example: at 9 points the other columns
        // total 420 of 515, leaving 95, which is less than 128.75, so the loop retries at 8.5.
        for (;;) {
            const QFontMetricsF regular(font(m_tableSize), m_device);
            const QFontMetricsF bold(font(m_tableSize, true), m_device);
            m_columnWidths.clear();
            double others = 0;
            int itemColumn = -1;
            for (int c = 0; c < m.columns.size(); ++c) {
                const QString& id = m.columns.at(c).id;
                if (id == QLatin1String("item")) {
                    itemColumn = c;
                    m_columnWidths << 0;
                    continue;
                }
                // Header labels are drawn bold, so they are measured with the bold metrics.
                double widest = bold.horizontalAdvance(m.columns.at(c).label);
                for (const ModelRow& row : m.rows)
                    widest = std::max(widest, regular.horizontalAdvance(row.cells.value(id)));
                // The totals row draws its amount and quantity bold in these columns, so their
                // widths must fit as well.
                if (id == QLatin1String("amount"))
                    widest = std::max(widest, bold.horizontalAdvance(m.itemTotals.amount));
                if (id == QLatin1String("qty"))
                    widest = std::max(widest, bold.horizontalAdvance(m.itemTotals.quantity));
                // The extra point is slack beyond the two paddings. A column is never narrower
                // than its natural width.
                const double width = std::max(natural.value(id, 40), widest + kPad * 2 + 1);
                m_columnWidths << width;
                others += width;
            }
            const double item = m_width - others;
            if (item >= m_width / 4 || m_tableSize <= 6) {
                // The item column gets whatever is left, but never less than 40 points.
                if (itemColumn >= 0)
                    m_columnWidths[itemColumn] = std::max(item, 40.0);
                // Reached only at 6 points or below. Example: the other columns total 500 of 515,
                // so scale is (515 - 40) / 500 = 0.95; they shrink by 5% and the item keeps 40.
                if (item < 40) {
                    // Still too wide at the smallest type: every column gives up width alike.
                    const double scale = (m_width - 40) / others;
                    for (int c = 0; c < m_columnWidths.size(); ++c) {
                        if (c != itemColumn)
                            m_columnWidths[c] *= scale;
                    }
                }
                return;
            }
            m_tableSize -= 0.5;
        }
    }

    // Start and any unlisted value map to left, which visual() then mirrors in a right-to-left
    // document.
    Qt::Alignment alignOf(ColumnAlign align) const
    {
        switch (align) {
        case ColumnAlign::Centre:
            return Qt::AlignHCenter;
        case ColumnAlign::End:
            return Qt::AlignRight;
        case ColumnAlign::Start:
            break;
        }
        return Qt::AlignLeft;
    }

    // A row measured once and then copied into its paint closure, so it must carry everything
    // needed to draw.
    struct TableRow
    {
        double height = 0;
        // Indexed like m.columns and m_columnWidths.
        QList<Paragraph> cells;     // by column
        QList<Paragraph> itemExtra; // stacked under the item name
        bool header = false;
        bool tinted = false;
        bool bold = false;
    };

    // Header cells are centred and bold; other cells follow their column's alignment. Missing ids
    // in cells give empty text. sizeColumns must have run first, since widths come from
    // m_columnWidths.
    TableRow tableRow(const QMap<QString, QString>& cells, const QStringList& extra, bool bold, bool header)
    {
        TableRow row;
        row.header = header;
        row.bold = bold;
        double height = 0;
        for (int c = 0; c < m.columns.size(); ++c) {
            const core::documents::ModelColumn& column = m.columns.at(c);
            // The text width is the column width minus the padding on both sides.
            const double width = m_columnWidths.at(c) - kPad * 2;
            row.cells << text(cells.value(column.id), m_tableSize, width,
                              header ? Qt::AlignHCenter : alignOf(column.align), bold || header);
            double cellHeight = row.cells.last().height();
            if (column.id == QLatin1String("item")) {
                // Extra lines are one point smaller and stack under the item name, adding to that
                // cell's height only.
                for (const QString& line : extra) {
                    row.itemExtra << text(line, m_tableSize - 1, width, Qt::AlignLeft);
                    cellHeight += row.itemExtra.last().height();
                }
            }
            height = std::max(height, cellHeight);
        }
        // The row is as tall as its tallest cell, plus padding above and below.
        row.height = height + kPad * 2;
        return row;
    }

    void placeRow(Pages& pages, const TableRow& row)
    {
        pages.place(row.height, [this, row](QPainter& p, double y) {
            p.setPen(Qt::NoPen);
            // The header is always filled. Tinted rows are filled only in tables ruled with full
            // cell borders.
            if ((row.header || row.tinted) && !(m_light && !row.header)) {
                p.setBrush(row.header ? m_header : m_tint);
                p.drawRect(QRectF(m_left, y, m_width, row.height));
            }
            if (m_light) {
                // Lines only: under the header and around the summary rows.
                p.setPen(QPen(m_border, 0.5));
                // In line-ruled layouts only the header and the bold summary rows get rules above
                // and below; plain rows get none.
                if (row.header || row.bold) {
                    p.drawLine(QPointF(m_left, y + row.height), QPointF(m_left + m_width, y + row.height));
                    p.drawLine(QPointF(m_left, y), QPointF(m_left + m_width, y));
                }
            }
            p.setPen(QPen(m_border, 0.5));
            p.setBrush(Qt::NoBrush);
            double logical = 0;
            for (int c = 0; c < row.cells.size(); ++c) {
                const double width = m_columnWidths.at(c);
                // Columns advance in logical order and x() mirrors each one, so in a right-to-left
                // document the first column sits at the right edge.
                const double left = x(logical, width);
                if (!m_light) {
                    p.setPen(QPen(m_border, 0.5));
                    p.drawRect(QRectF(left, y, width, row.height));
                }
                row.cells.at(c).draw(p, QPointF(left + kPad, y + kPad), row.header ? m_onHeader : m_text);
                // The extra lines go under the item name in the muted colour, starting where the
                // name's paragraph ends.
                if (m.columns.at(c).id == QLatin1String("item")) {
                    double at = y + kPad + row.cells.at(c).height();
                    for (const Paragraph& extra : row.itemExtra) {
                        extra.draw(p, QPointF(left + kPad, at), kMuted);
                        at += extra.height();
                    }
                }
                logical += width;
            }
        });
    }

    // A row with a label under the item name and an amount under the amount column.
    TableRow summaryRow(const QString& label, const QString& quantity, const QString& amount)
    {
        // Only the item, qty and amount cells are filled; every other column in the row draws
        // empty.
        QMap<QString, QString> cells{{QStringLiteral("item"), label},
                                     {QStringLiteral("qty"), quantity},
                                     {QStringLiteral("amount"), amount}};
        TableRow row = tableRow(cells, {}, true, false);
        // Marked tinted, so it is filled only in tables ruled with full cell borders.
        row.tinted = true;
        return row;
    }

    void table(Pages& pages)
    {
        // Must run before any tableRow, because it fixes both the widths and the final table type
        // size.
        sizeColumns();
        QMap<QString, QString> labels;
        for (const core::documents::ModelColumn& column : m.columns)
            labels.insert(column.id, column.label);
        const TableRow header = tableRow(labels, {}, true, true);
        auto money = [this](qint64 minor) {
            return core::documents::formatDocumentMoney(minor, m.money, m.unit);
        };
        const QString carriedLabel = m.labels.value(QStringLiteral("carriedForward"));
        const QString broughtLabel = m.labels.value(QStringLiteral("broughtForward"));
        // The carried row is as high as its widest amount needs: the running amount never exceeds the
        // lines' own widths by much, so the item total's height stands for it.
        const double carriedHeight = summaryRow(carriedLabel, {}, m.itemTotals.amount).height;
        // The totals row shows the item totals' label, quantity and amount, all bold.
        const TableRow totals = summaryRow(m.itemTotals.label, m.itemTotals.quantity, m.itemTotals.amount);

        // running is the sum, in minor units, of the amounts of the rows already placed. A break
        // shows that sum on both the carried and the brought row.
        qint64 running = 0;
        // A break closes the page with a carried-forward row, then opens the next page with the
        // column header and a brought-forward row of the same amount.
        auto breakPage = [&]() {
            placeRow(pages, summaryRow(carriedLabel, {}, money(running)));
            pages.newPage();
            placeRow(pages, header);
            placeRow(pages, summaryRow(broughtLabel, {}, money(running)));
        };
        // Starts the table on a new page unless there is room for the header, about one more
        // header-sized row, and the carried row.
        if (!pages.fits(header.height * 2 + carriedHeight))
            pages.newPage();
        placeRow(pages, header);
        for (int i = 0; i < m.rows.size(); ++i) {
            const ModelRow& model = m.rows.at(i);
            QStringList extra = model.extraLines;
            if (!model.batchLine.isEmpty())
                extra << model.batchLine;
            TableRow row = tableRow(model.cells, extra, false, false);
            row.tinted = i % 2 == 1;
            // Each row needs room for itself plus the carried row a later break would add. The
            // first row never triggers a break, since that would carry zero.
            if (!pages.fits(row.height + carriedHeight) && i > 0)
                breakPage();
            placeRow(pages, row);
            running += model.amountMinor;
        }
        // The totals may also move to a new page, carrying forward the full running amount. With
        // no rows, the totals are placed wherever they fall.
        if (!pages.fits(totals.height) && !m.rows.isEmpty())
            breakPage();
        placeRow(pages, totals);
        // A gap after the table before the tax breakdown or the amounts box.
        pages.skip(kGap);
    }

    // The tax by rate: a heading bar over rate, taxable amount and tax, kept whole.
    void taxBreakdown(Pages& pages)
    {
        // No rates means no block at all, not even the heading bar.
        if (m.taxBreakdown.isEmpty())
            return;
        // Three equal columns across the content width; the first row holds the bold column
        // labels.
        const double column = m_width / 3;
        const double inner = column - kPad * 2;
        const Paragraph bar = text(m.labels.value(QStringLiteral("taxBreakdown")), kSmall, m_width - kPad * 2,
                                   Qt::AlignHCenter, true);
        QList<std::array<Paragraph, 3>> rows;
        rows.append(
            {text(m.labels.value(QStringLiteral("taxRate")), m_tableSize, inner, Qt::AlignLeft, true),
             text(m.labels.value(QStringLiteral("taxableAmount")), m_tableSize, inner, Qt::AlignRight, true),
             text(m.labels.value(QStringLiteral("tax")), m_tableSize, inner, Qt::AlignRight, true)});
        for (const core::documents::ModelTaxRate& rate : m.taxBreakdown)
            rows.append({text(rate.rate, m_tableSize, inner, Qt::AlignLeft),
                         text(rate.taxable, m_tableSize, inner, Qt::AlignRight),
                         text(rate.tax, m_tableSize, inner, Qt::AlignRight)});
        const double barHeight = bar.height() + kPad * 2;
        double height = barHeight;
        QList<double> heights;
        // Each row is as tall as its tallest cell plus padding, and the block adds up the bar and
        // every row.
        for (const auto& row : rows) {
            heights << std::max({row[0].height(), row[1].height(), row[2].height()}) + kPad * 2;
            height += heights.last();
        }
        // The heights are measured here and the closure draws with the same numbers, so the
        // block's placed height matches what it paints.
        placeWhole(pages, height + kGap, [=, this](QPainter& p, double y) {
            drawBar(p, bar, y, barHeight);
            double at = y + barHeight;
            p.setBrush(Qt::NoBrush);
            for (int r = 0; r < rows.size(); ++r) {
                for (int c = 0; c < 3; ++c) {
                    const double left = x(column * c, column);
                    p.setPen(QPen(m_border, 0.5));
                    // Line-ruled layouts draw only a rule under each cell; other layouts draw full
                    // cell borders.
                    if (m_light)
                        p.drawLine(QPointF(left, at + heights[r]), QPointF(left + column, at + heights[r]));
                    else
                        p.drawRect(QRectF(left, at, column, heights[r]));
                    rows[r][c].draw(p, QPointF(left + kPad, at + kPad), m_text);
                }
                at += heights[r];
            }
        });
    }

    // A block kept whole on one page (moved to the next when it does not fit), unless it is taller than
    // a page.
    void placeWhole(Pages& pages, double height, const std::function<void(QPainter&, double)>& paint)
    {
        // At the top of a page a fresh page would give no more room, so a block taller than a page
        // is placed where it stands.
        if (!pages.fits(height) && !pages.atTop())
            pages.newPage();
        pages.place(height, paint);
    }

    // A headed section of text: the heading bar stays with the text's first line, and a text longer
    // than the room breaks between lines.
    void section(Pages& pages, const QString& heading, const QString& body, double size, Qt::Alignment align,
                 bool italic = false)
    {
        // A blank body skips the whole section, heading included.
        if (body.trimmed().isEmpty())
            return;
        const Paragraph bar = text(heading, kSmall, m_width - kPad * 2, Qt::AlignHCenter, true);
        const Paragraph paragraph = text(body, size, m_width - kPad * 2, align, false, italic);
        const double barHeight = bar.height() + kPad * 2;
        const double whole = barHeight + paragraph.height() + kPad * 2;
        // A section that fits within one page height is kept whole and moved to the next page if
        // needed.
        if (whole <= pages.pageHeight()) {
            placeWhole(pages, whole + kGap / 2, [=, this](QPainter& p, double y) {
                drawBar(p, bar, y, barHeight);
                paragraph.draw(p, QPointF(m_left + kPad, y + barHeight + kPad), m_text);
            });
            return;
        }
        // A longer section is split at line boundaries. Each chunk takes as many lines as fit, and
        // the bar goes only with the first chunk.
        int line = 0;
        bool first = true;
        while (line < paragraph.lineCount()) {
            const double head = first ? barHeight : 0;
            // If the chunk's first line, with the bar on the first chunk, does not fit in what is
            // left, a new page starts.
            if (!pages.fits(head + paragraph.lineBottom(line) - paragraph.lineTop(line) + kPad))
                pages.newPage();
            int last = line;
            // Heights are measured from the chunk's first line, so a chunk that starts
            // mid-paragraph does not count the lines above it.
            while (last < paragraph.lineCount() &&
                   pages.fits(head + paragraph.lineBottom(last) - paragraph.lineTop(line) + kPad))
                ++last;
            // At least one line per chunk, so the loop always moves on, even when a single line is
            // taller than the room.
            last = std::max(last, line + 1);
            const double height = head + paragraph.lineBottom(last - 1) - paragraph.lineTop(line) + kPad;
            pages.place(height, [=, this](QPainter& p, double y) {
                if (first)
                    drawBar(p, bar, y, barHeight);
                // Draws lines from line up to last, shifted so the chunk's first line sits just
                // under the bar or at the top of the block.
                paragraph.drawLines(p, QPointF(m_left + kPad, y + head), m_text, line, last);
            });
            line = last;
            first = false;
            // A chunk that leaves lines over ended because the next line did not fit, so the rest
            // goes on a new page.
            if (line < paragraph.lineCount())
                pages.newPage();
        }
        pages.skip(kGap / 2);
    }

    // A full-width strip in the header colour with its text in the on-header colour, used by the
    // tax breakdown and every section.
    void drawBar(QPainter& p, const Paragraph& bar, double y, double height) const
    {
        p.setPen(Qt::NoPen);
        p.setBrush(m_header);
        p.drawRect(QRectF(m_left, y, m_width, height));
        bar.draw(p, QPointF(m_left + kPad, y + kPad), m_onHeader);
    }

    void closing(Pages& pages)
    {
        // The amounts, on the end side.
        const double boxWidth = std::max(m_width * 0.4, 160.0);
        // The label and the value each take half the box less padding. With 515 points of content
        // the box is 206 wide and each text 95.
        const double labelWidth = boxWidth * 0.5 - kPad * 2;
        const Paragraph heading = text(m.labels.value(QStringLiteral("amounts")), kSmall, boxWidth - kPad * 2,
                                       Qt::AlignHCenter, true);
        QList<std::pair<Paragraph, Paragraph>> rows;
        double height = heading.height() + kPad * 2;
        for (const core::documents::ModelTotal& total : m.totals) {
            // Emphasised totals are larger and bold in both the label and the value.
            const double size = total.emphasis ? kNormal : kSmall;
            rows.append({text(total.label, size, labelWidth, Qt::AlignLeft, total.emphasis),
                         text(total.value, size, labelWidth, Qt::AlignRight, total.emphasis)});
            // Each row adds its taller cell plus kPad. One more kPad after the loop closes the box
            // under the last row.
            height += std::max(rows.last().first.height(), rows.last().second.height()) + kPad;
        }
        height += kPad;
        placeWhole(pages, height + kGap, [=, this](QPainter& p, double y) {
            // The box sits at the end edge: on the right left to right, on the left right to left.
            const double left = x(m_width - boxWidth, boxWidth);
            p.setPen(Qt::NoPen);
            p.setBrush(m_header);
            const double bar = heading.height() + kPad * 2;
            p.drawRect(QRectF(left, y, boxWidth, bar));
            heading.draw(p, QPointF(left + kPad, y + kPad), m_onHeader);
            p.setPen(QPen(m_border, 0.5));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(left, y, boxWidth, height));
            double at = y + bar + kPad / 2;
            for (const auto& [label, value] : rows) {
                // Labels and values swap halves in a right-to-left document, so the label always
                // stands on the start side.
                const double labelX = m_rtl ? left + boxWidth / 2 + kPad : left + kPad;
                const double valueX = m_rtl ? left + kPad : left + boxWidth / 2 + kPad;
                label.draw(p, QPointF(labelX, at), m_text);
                value.draw(p, QPointF(valueX, at), m_text);
                at += std::max(label.height(), value.height()) + kPad;
            }
        });

        // The sections follow in a fixed order, and each one is skipped when its text is blank.
        section(pages, m.labels.value(QStringLiteral("amountInWords")), m.amountInWords, kSmall,
                Qt::AlignHCenter);
        section(pages, m.labels.value(QStringLiteral("terms")), m.terms, kTiny, Qt::AlignJustify);
        section(pages, m.labels.value(QStringLiteral("notes")), m.notes, kTiny, Qt::AlignLeft);
        section(pages, m.labels.value(QStringLiteral("bankDetails")), m.bank.join(QLatin1Char('\n')), kTiny,
                Qt::AlignLeft);

        // The signature area, and the stamp beside it (also without a signature).
        if (m.signature || !m.stamp.isEmpty()) {
            // Taken as a plain bool for the closure, which captures by value.
            const bool signature = m.signature;
            // At most 200 points, or half the content width when that is smaller.
            const double width = std::min(200.0, m_width / 2);
            const Paragraph forName = text(m.signatureFor, kSmall, width, Qt::AlignHCenter);
            const Paragraph label = text(m.signatureLabel, kSmall, width, Qt::AlignHCenter, true);
            QImage image;
            if (!m.signatureImage.isEmpty())
                image = QImage::fromData(m.signatureImage);
            QImage stamp;
            if (!m.stamp.isEmpty())
                stamp = QImage::fromData(m.stamp);
            // The signature image fits a 120 by 33 slot above the signing line; the stamp fits 80
            // by 80. Both keep their shape.
            const QSizeF imageSize =
                image.isNull() ? QSizeF() : QSizeF(image.size()).scaled(QSizeF(120, 33), Qt::KeepAspectRatio);
            const QSizeF stampSize =
                stamp.isNull() ? QSizeF() : QSizeF(stamp.size()).scaled(QSizeF(80, 80), Qt::KeepAspectRatio);
            // With a signature, the height is the name line, a 35-point signing space and the
            // label. The stamp's height counts too and decides alone when there is no signature.
            const double h =
                std::max(signature ? forName.height() + 35 + label.height() : 0.0, stampSize.height());
            placeWhole(pages, h + kGap, [=, this](QPainter& p, double y) {
                // The signature area sits at the end edge, and the stamp goes on its start side
                // with a kGap between them.
                const double left = x(m_width - width, width);
                if (!stamp.isNull())
                    p.drawImage(
                        QRectF(QPointF(x(m_width - width - stampSize.width() - kGap, stampSize.width()), y),
                               stampSize),
                        stamp);
                // With only a stamp, nothing more is drawn.
                if (!signature)
                    return;
                forName.draw(p, QPointF(left, y), m_text);
                if (!image.isNull())
                    p.drawImage(QRectF(QPointF(left + (width - imageSize.width()) / 2, y + forName.height()),
                                       imageSize),
                                image);
                p.setPen(QPen(m_border, 0.5));
                // The signing line is inset 20 points at each end, 33 points below the name, with
                // the label 2 points under it.
                p.drawLine(QPointF(left + 20, y + forName.height() + 33),
                           QPointF(left + width - 20, y + forName.height() + 33));
                label.draw(p, QPointF(left, y + forName.height() + 35), m_text);
            });
        }
        // The notice, italic and muted in a bordered box, is the last block on the document.
        if (!m.notice.isEmpty()) {
            const Paragraph notice = text(m.notice, kTiny, m_width - kPad * 2, Qt::AlignHCenter, false, true);
            placeWhole(pages, notice.height() + kPad * 2, [=, this](QPainter& p, double y) {
                p.setPen(QPen(m_border, 0.5));
                p.setBrush(Qt::NoBrush);
                p.drawRect(QRectF(m_left, y, m_width, notice.height() + kPad * 2));
                notice.draw(p, QPointF(m_left + kPad, y + kPad), kMuted);
            });
        }
    }
};

// ExactMatch keeps the model's size in points rather than letting Qt snap to a nearby standard
// size. The paper size string becomes the page size's name.
QPageSize pageSizeOf(const DocumentModel& model)
{
    const core::documents::PaperSize paper = core::documents::paperSize(model.paperSize);
    return QPageSize(QSizeF(paper.width, paper.height), QPageSize::Point, model.paperSize,
                     QPageSize::ExactMatch);
}

} // namespace

// At 72 dpi one device unit is one point, so every layout number maps straight onto the page. The
// margins are zero because the renderer applies the model's margins itself.
void preparePdfWriter(const DocumentModel& model, QPdfWriter& writer)
{
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(pageSizeOf(model), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setTitle(model.title + QLatin1Char(' ') + model.number);
    writer.setCreator(QStringLiteral("Korvane Offline"));
}

void preparePrinter(const DocumentModel& model, QPrinter& printer)
{
    // Same 72-dpi unit as the PDF writer, so printer and PDF pages lay out alike.
    printer.setResolution(72);
    // The page layout first: setting it resets full-page mode.
    printer.setPageLayout(QPageLayout(pageSizeOf(model), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    // Full-page mode puts the painter's origin at the paper corner rather than the printable area,
    // matching the PDF.
    printer.setFullPage(true);
    printer.setDocName(model.title + QLatin1Char(' ') + model.number);
}

core::Result<int> paintDocument(const DocumentModel& model, QPagedPaintDevice& device)
{
    // Checked again here so every path to painting refuses text that no font can draw.
    const core::Result<QStringList> families = documentFontFamilies(model.lang, model.allTexts());
    if (!families)
        return families.error();
    Renderer renderer(model, *families, &device);
    // Layout finishes before the painter opens, so all paging is decided in advance and the footer
    // can show the final page count.
    const QList<QList<Paint>> pages = renderer.layOut();
    QPainter painter;
    // A painter that cannot start on the device is reported with the same message as an empty PDF.
    if (!painter.begin(&device))
        return core::Error::withCode(core::ErrorCode::Failed,
                                     core::i18n::text(QStringLiteral("pdf:errors.emptyPdf")));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (int page = 0; page < pages.size(); ++page) {
        // The device starts on its first page, so newPage is called only between pages.
        if (page > 0)
            device.newPage();
        // The background goes first, under the page's blocks, and the footer last, over them.
        renderer.paintBackground(painter);
        for (const Paint& paint : pages.at(page))
            paint(painter);
        renderer.paintFooter(painter, page + 1, int(pages.size()));
    }
    painter.end();
    return int(pages.size());
}

core::Result<DocumentPdf> renderDocumentPdf(const DocumentModel& model)
{
    QByteArray bytes;
    int pages = 0;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        preparePdfWriter(model, writer);
        const core::Result<int> painted = paintDocument(model, writer);
        if (!painted)
            return painted.error();
        pages = *painted;
    }
    // At least 64 bytes, starting with the PDF header, and at least one page; otherwise the same
    // empty-PDF message as a failed painter.
    if (bytes.size() < 64 || !bytes.startsWith("%PDF") || pages < 1)
        return core::Error::withCode(core::ErrorCode::Failed,
                                     core::i18n::text(QStringLiteral("pdf:errors.emptyPdf")));
    return DocumentPdf{bytes, pages};
}

} // namespace ui::documents
