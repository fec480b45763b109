#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace core::documents {

// Page sizes in points (1/72 inch).
struct PaperSize
{
    QString name; // "A4", "A5", "Letter", "Legal"
    double width = 595;
    double height = 842;
};

// The paper of `name`; A4 for any other text.
PaperSize paperSize(const QString& name);

struct Margins
{
    double top = 40;
    double right = 40;
    double bottom = 40;
    double left = 40;

    friend bool operator==(const Margins&, const Margins&) = default;
};

struct Palette
{
    QString primary = QStringLiteral("#847DE6");
    QString headerBackground = QStringLiteral("#847DE6");
    QString text = QStringLiteral("#1e293b");
    QString border = QStringLiteral("#000000");

    friend bool operator==(const Palette&, const Palette&) = default;
};

// How a document is drawn: a small declarative record that picks a page layout, four colours, the paper,
// margins (the content area, in points), the logo position, optional images, the line columns, the
// sections to print and the document's own language. Stored as JSON (toJson); every reader goes through
// designFromJson, which puts each unreadable field back to its default, so a Design is always usable.
struct Design
{
    QString layout = QStringLiteral("classic"); // "classic", "modern", "minimal", "tax", "compact"
    Palette palette;
    QString logoPosition = QStringLiteral("left"); // "left", "center", "right", "none"
    std::optional<QString> backgroundImage;        // a PNG or JPEG data URL
    bool printBackground = true;
    Margins contentArea;
    std::optional<QString> signatureImage;
    std::optional<QString> stampImage;
    QString paper = QStringLiteral("A4");
    QStringList columns = defaultColumns();
    QStringList blocks = defaultBlocks();
    QString documentLanguage = QStringLiteral("en");

    bool hasColumn(QStringView id) const { return columns.contains(id); }
    bool hasBlock(QStringView id) const { return blocks.contains(id); }

    // The stored form.
    QJsonObject toJson() const;

    // Every column and block id in canonical order.
    static const QStringList& allColumns();
    static const QStringList& allBlocks();
    static QStringList defaultColumns();
    static QStringList defaultBlocks();

    friend bool operator==(const Design&, const Design&) = default;
};

// The five page layouts.
const QStringList& designLayouts();

// Reads a stored design record. Each field outside its values takes its default: an unknown layout,
// logo position, paper or language; a colour that is not "#" and six hex digits; an image that is not a
// base64 PNG or JPEG data URL; a margin that is not a finite number from 0 to 300 points; columns and
// blocks keep their stored order with unknown ids and repeats dropped (not a list: the defaults).
Design designFromJson(const QJsonObject& stored);

// The stored text read as a design, or nothing when it is not a JSON object or its layout is not one of
// the five (such a template is ignored everywhere).
std::optional<Design> usableDesign(const QString& storedText);

// The margins fitted to the page: top and bottom together at most half the page height, left and right
// together at most half its width; a pair over its limit is scaled by one factor to fit.
Margins fittedMargins(const Margins& margins, const PaperSize& paper);

// The seven built-in designs: classic, modern, minimal, tax, letterhead, compact-a5, pharmacy. Any other
// id gives nothing.
std::optional<Design> builtInDesign(const QString& id);

// The legacy family a layout belongs to: "modern" for modern, "minimal" for minimal and compact,
// "classic" for classic and tax.
QString layoutFamily(const QString& layout);

// True for a PNG or JPEG data URL in base64.
bool isImageDataUrl(const QString& text);

} // namespace core::documents
