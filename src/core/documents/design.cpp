/*
 * Defines the design record, its JSON storage and the built-in designs. designFromJson reads a
 * stored object field by field through small checks (choice, isColour, image, margin, subset),
 * each falling back to the Design default, so any object yields a complete Design. usableDesign
 * adds parsing and rejects text whose layout is unknown, and toJson writes the same keys back.
 * builtInDesign starts from the default Design and changes only what each preset needs.
 * fittedMargins scales margins to a page from paperSize.
 */
#include "design.h"

#include "core/i18n/languages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <cmath>

namespace core::documents {

namespace {

// Upper bound in points for each stored margin; margin() replaces anything larger with the
// 40-point default rather than clamping it to 300.
constexpr double kMaxMargin = 300;

// Only "#" plus exactly six hex digits passes; three-digit forms, colour names and non-string
// values fail, so the default colour stays.
bool isColour(const QJsonValue& value)
{
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return value.isString() && pattern.match(value.toString()).hasMatch();
}

// An exact, case-sensitive match against the allowed list; "a4" or a number falls back.
QString choice(const QJsonValue& value, const QStringList& choices, const QString& fallback)
{
    return value.isString() && choices.contains(value.toString()) ? value.toString() : fallback;
}

std::optional<QString> image(const QJsonValue& value)
{
    if (value.isString() && isImageDataUrl(value.toString()))
        return value.toString();
    return std::nullopt;
}

// Non-numbers, negatives, non-finite values and anything over 300 become 40, the Margins default;
// 0 itself is kept.
double margin(const QJsonValue& value)
{
    if (!value.isDouble())
        return 40;
    const double points = value.toDouble();
    return std::isfinite(points) && points >= 0 && points <= kMaxMargin ? points : 40;
}

// The ids of `value` that are in `all`, in stored order, each once; `fallback` when it is not a list.
QStringList subset(const QJsonValue& value, const QStringList& all, const QStringList& fallback)
{
    // Only a missing or non-array value gets the fallback; a stored empty array stays empty, so a
    // design can have no columns or no blocks.
    if (!value.isArray())
        return fallback;
    QStringList ids;
    for (const QJsonValue& id : value.toArray()) {
        // Non-string entries convert to text that matches none of the fixed ids, so they are
        // dropped like unknown ids.
        const QString text = id.toString();
        if (all.contains(text) && !ids.contains(text))
            ids << text;
    }
    return ids;
}

QJsonValue optionalText(const std::optional<QString>& text)
{
    // Absent images are written as JSON null, which image() reads back as absent because null is
    // not a string.
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// Primary and header background share the one colour; text and border are fixed.
Palette oneColour(const char* colour)
{
    return {QLatin1String(colour), QLatin1String(colour), QStringLiteral("#1e293b"),
            QStringLiteral("#cbd5e1")};
}

} // namespace

PaperSize paperSize(const QString& name)
{
    // Sizes in points are A5 420 x 595, Letter 612 x 792 and Legal 612 x 1008; any other name,
    // even "a5", gives A4 and reports its name as "A4".
    if (name == u"A5")
        return {name, 420, 595};
    if (name == u"Letter")
        return {name, 612, 792};
    if (name == u"Legal")
        return {name, 612, 1008};
    return {QStringLiteral("A4"), 595, 842};
}

const QStringList& Design::allColumns()
{
    // Built once and returned by reference; subset() keeps each design's stored order, not this
    // one.
    static const QStringList ids{
        QStringLiteral("index"),    QStringLiteral("item"), QStringLiteral("batch"), QStringLiteral("expiry"),
        QStringLiteral("mrp"),      QStringLiteral("qty"),  QStringLiteral("unit"),  QStringLiteral("rate"),
        QStringLiteral("discount"), QStringLiteral("tax"),  QStringLiteral("amount")};
    return ids;
}

const QStringList& Design::allBlocks()
{
    static const QStringList ids{
        QStringLiteral("logo"),         QStringLiteral("seller"),        QStringLiteral("billTo"),
        QStringLiteral("shipTo"),       QStringLiteral("notes"),         QStringLiteral("terms"),
        QStringLiteral("signature"),    QStringLiteral("stamp"),         QStringLiteral("bank"),
        QStringLiteral("taxBreakdown"), QStringLiteral("amountInWords"), QStringLiteral("prescription"),
        QStringLiteral("dueDate"),      QStringLiteral("validUntil"),    QStringLiteral("footer")};
    return ids;
}

QStringList Design::defaultColumns()
{
    // Returned by value so callers such as builtInDesign can edit the copy; batch, expiry and mrp
    // are left out.
    return {QStringLiteral("index"), QStringLiteral("item"),  QStringLiteral("qty"),
            QStringLiteral("unit"),  QStringLiteral("rate"),  QStringLiteral("discount"),
            QStringLiteral("tax"),   QStringLiteral("amount")};
}

QStringList Design::defaultBlocks()
{
    // Stamp and taxBreakdown are left out; otherwise the order is the same as allBlocks.
    return {QStringLiteral("logo"),         QStringLiteral("seller"),  QStringLiteral("billTo"),
            QStringLiteral("shipTo"),       QStringLiteral("notes"),   QStringLiteral("terms"),
            QStringLiteral("signature"),    QStringLiteral("bank"),    QStringLiteral("amountInWords"),
            QStringLiteral("prescription"), QStringLiteral("dueDate"), QStringLiteral("validUntil"),
            QStringLiteral("footer")};
}

QJsonObject Design::toJson() const
{
    // The keys are the ones designFromJson reads, with headerBackground stored as "headerBg";
    // "font" is always written as "default" and never read back.
    return {
        {QStringLiteral("layout"), layout},
        {QStringLiteral("palette"), QJsonObject{{QStringLiteral("primary"), palette.primary},
                                                {QStringLiteral("headerBg"), palette.headerBackground},
                                                {QStringLiteral("text"), palette.text},
                                                {QStringLiteral("border"), palette.border}}},
        {QStringLiteral("font"), QStringLiteral("default")},
        {QStringLiteral("logoPosition"), logoPosition},
        {QStringLiteral("background"), QJsonObject{{QStringLiteral("image"), optionalText(backgroundImage)},
                                                   {QStringLiteral("print"), printBackground}}},
        {QStringLiteral("contentArea"), QJsonObject{{QStringLiteral("top"), contentArea.top},
                                                    {QStringLiteral("right"), contentArea.right},
                                                    {QStringLiteral("bottom"), contentArea.bottom},
                                                    {QStringLiteral("left"), contentArea.left}}},
        {QStringLiteral("signatureImage"), optionalText(signatureImage)},
        {QStringLiteral("stampImage"), optionalText(stampImage)},
        {QStringLiteral("paperSize"), paper},
        {QStringLiteral("columns"), QJsonArray::fromStringList(columns)},
        {QStringLiteral("blocks"), QJsonArray::fromStringList(blocks)},
        {QStringLiteral("documentLanguage"), documentLanguage},
    };
}

const QStringList& designLayouts()
{
    static const QStringList layouts{QStringLiteral("classic"), QStringLiteral("modern"),
                                     QStringLiteral("minimal"), QStringLiteral("tax"),
                                     QStringLiteral("compact")};
    return layouts;
}

Design designFromJson(const QJsonObject& stored)
{
    Design design;
    // Each field starts at its Design default and is overwritten only when the stored value passes
    // its check; a missing or non-object section reads as an empty object, so all its fields keep
    // their defaults.
    design.layout = choice(stored.value(u"layout"), designLayouts(), design.layout);
    const QJsonObject palette = stored.value(u"palette").toObject();
    auto colour = [&](QStringView key, QString& into) {
        if (isColour(palette.value(key)))
            into = palette.value(key).toString();
    };
    colour(u"primary", design.palette.primary);
    colour(u"headerBg", design.palette.headerBackground);
    colour(u"text", design.palette.text);
    colour(u"border", design.palette.border);
    design.logoPosition = choice(
        stored.value(u"logoPosition"),
        {QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right"), QStringLiteral("none")},
        design.logoPosition);
    const QJsonObject background = stored.value(u"background").toObject();
    // An invalid or missing image becomes absent, and the null written by toJson lands here too.
    design.backgroundImage = image(background.value(u"image"));
    // Only a real JSON boolean changes the print switch; the text "false" is ignored and the
    // switch stays true.
    if (background.value(u"print").isBool())
        design.printBackground = background.value(u"print").toBool();
    const QJsonObject area = stored.value(u"contentArea").toObject();
    design.contentArea = {margin(area.value(u"top")), margin(area.value(u"right")),
                          margin(area.value(u"bottom")), margin(area.value(u"left"))};
    design.signatureImage = image(stored.value(u"signatureImage"));
    design.stampImage = image(stored.value(u"stampImage"));
    design.paper = choice(
        stored.value(u"paperSize"),
        {QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("Letter"), QStringLiteral("Legal")},
        design.paper);
    design.columns = subset(stored.value(u"columns"), Design::allColumns(), Design::defaultColumns());
    design.blocks = subset(stored.value(u"blocks"), Design::allBlocks(), Design::defaultBlocks());
    const QJsonValue language = stored.value(u"documentLanguage");
    // The language must be known to i18n::findLanguage; otherwise it stays "en".
    if (language.isString() && i18n::findLanguage(language.toString()))
        design.documentLanguage = language.toString();
    return design;
}

std::optional<Design> usableDesign(const QString& storedText)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(storedText.toUtf8(), &error);
    // Unparsable text and top-level JSON arrays give nothing.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue layout = document.object().value(u"layout");
    // designFromJson would fall back to classic, but here a missing or unknown layout rejects the
    // whole record.
    if (!layout.isString() || !designLayouts().contains(layout.toString()))
        return std::nullopt;
    return designFromJson(document.object());
}

Margins fittedMargins(const Margins& margins, const PaperSize& paper)
{
    Margins fitted = margins;
    // Each opposite pair is scaled by one factor, keeping their ratio. On A5 (height 595, limit
    // 297.5), top 300 and bottom 100 sum to 400, so the factor is 0.74375, giving 223.125 and
    // 74.375.
    auto fit = [](double& a, double& b, double limit) {
        const double sum = a + b;
        if (sum > limit && sum > 0) {
            const double factor = limit / sum;
            a *= factor;
            b *= factor;
        }
    };
    fit(fitted.top, fitted.bottom, paper.height / 2);
    fit(fitted.left, fitted.right, paper.width / 2);
    return fitted;
}

std::optional<Design> builtInDesign(const QString& id)
{
    // Starts from the default Design, which is the classic one, so each branch sets only its
    // differences.
    Design design;
    if (id == u"classic") {
        return design;
    }
    if (id == u"modern") {
        design.layout = QStringLiteral("modern");
        design.palette = {QStringLiteral("#3B82F6"), QStringLiteral("#D8E0EF"), QStringLiteral("#333333"),
                          QStringLiteral("#E5E5E5")};
        return design;
    }
    if (id == u"minimal") {
        design.layout = QStringLiteral("minimal");
        design.palette = {QStringLiteral("#0F172A"), QStringLiteral("#F8FAFC"), QStringLiteral("#1e293b"),
                          QStringLiteral("#E2E8F0")};
        return design;
    }
    if (id == u"tax") {
        design.layout = QStringLiteral("tax");
        design.palette = oneColour("#1F3A5F");
        design.blocks = Design::defaultBlocks();
        // Kept in canonical order: the tax table goes between bank and amount in words.
        design.blocks.insert(design.blocks.indexOf(u"amountInWords"), QStringLiteral("taxBreakdown"));
        return design;
    }
    if (id == u"letterhead") {
        design.palette = oneColour("#2B2B2B");
        // With the logo position "none" and the logo and seller blocks removed, applyDesign turns
        // showLogo off for this design.
        design.logoPosition = QStringLiteral("none");
        design.backgroundImage.reset();
        design.printBackground = false;
        design.contentArea = {140, 40, 60, 40};
        design.blocks.removeAll(QStringLiteral("logo"));
        design.blocks.removeAll(QStringLiteral("seller"));
        return design;
    }
    if (id == u"compact-a5") {
        design.layout = QStringLiteral("compact");
        design.palette = oneColour("#0F766E");
        // This is the only built-in on a paper other than A4, so it is the only one whose paper
        // overrides the user's choice in applyDesign.
        design.paper = QStringLiteral("A5");
        design.contentArea = {20, 20, 20, 20};
        design.columns = {QStringLiteral("index"), QStringLiteral("item"), QStringLiteral("qty"),
                          QStringLiteral("rate"), QStringLiteral("amount")};
        design.blocks = {
            QStringLiteral("logo"),    QStringLiteral("seller"),        QStringLiteral("billTo"),
            QStringLiteral("notes"),   QStringLiteral("amountInWords"), QStringLiteral("prescription"),
            QStringLiteral("dueDate"), QStringLiteral("validUntil"),    QStringLiteral("footer")};
        return design;
    }
    if (id == u"pharmacy") {
        design.palette = oneColour("#0E7490");
        // Compared with the default columns, this adds batch, expiry and mrp and drops unit and
        // tax.
        design.columns = {QStringLiteral("index"),  QStringLiteral("item"),     QStringLiteral("batch"),
                          QStringLiteral("expiry"), QStringLiteral("mrp"),      QStringLiteral("qty"),
                          QStringLiteral("rate"),   QStringLiteral("discount"), QStringLiteral("amount")};
        return design;
    }
    return std::nullopt;
}

QString layoutFamily(const QString& layout)
{
    // Any other text, including tax and unknown layouts, falls into classic.
    if (layout == u"modern")
        return QStringLiteral("modern");
    if (layout == u"minimal" || layout == u"compact")
        return QStringLiteral("minimal");
    return QStringLiteral("classic");
}

bool isImageDataUrl(const QString& text)
{
    // Anchored at both ends: only png or jpeg, then base64 characters with at most two "=" at the
    // end; whitespace, line breaks or other image types fail.
    static const QRegularExpression pattern(
        QStringLiteral("^data:image/(png|jpeg);base64,[A-Za-z0-9+/]+={0,2}$"));
    return pattern.match(text).hasMatch();
}

} // namespace core::documents
