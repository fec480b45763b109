/*
 * Formats numbers and joins them into fixed English history descriptions. number() writes the
 * shortest text that reads back as the same value. It switches to exponent form below 1e-6 and
 * from 1e21, rewriting Qt's exponent. The sentence builders format their values through number()
 * and signedNumber().
 */
#include "history_text.h"

#include <QLocale>
#include <cmath>

namespace core::data::history_text {

QString number(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Comparing with 0 catches -0.0 as well, so neither zero prints a sign.
    if (value == 0)
        return QStringLiteral("0"); // minus zero too
    const double magnitude = std::fabs(value);
    // Example: 1.5e-7 comes from Qt as "1.5e-07"; the 'e' sits at index 3, the exponent parses as
    // -7, and the result is "1.5e-7". 1e21 gives "1e+21".
    if (magnitude >= 1e21 || magnitude < 1e-6) {
        // Qt writes 1.5e-07; descriptions carry the exponent without padding and always with its sign.
        const QString text = QString::number(value, 'e', QLocale::FloatingPointShortest);
        const qsizetype e = text.indexOf(QLatin1Char('e'));
        const int exponent = text.mid(e + 1).toInt();
        return text.left(e) + (exponent < 0 ? QStringLiteral("e-") : QStringLiteral("e+")) +
               QString::number(std::abs(exponent));
    }
    // FloatingPointShortest with 'f' gives 12.5 as "12.5" and 0.1 as "0.1", with no trailing
    // zeros.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString amount(double value)
{
    // -0.0 is swapped for 0.0 so a negative zero prints as "0.00".
    return QString::number(value == 0 ? 0.0 : value, 'f', 2);
}

QString signedNumber(double value)
{
    // Zero and negative values pass through number() unchanged: 0 gives "0" and -3 gives "-3".
    return value > 0 ? QStringLiteral("+") + number(value) : number(value);
}

QString orNone(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("none") : text;
}

QString change(const QString& field, const QString& from, const QString& to)
{
    return field + QStringLiteral(": ") + from + QStringLiteral(" -> ") + to;
}

QString changes(const QStringList& list)
{
    return list.join(QStringLiteral(", "));
}

QString updated(const QStringList& list)
{
    return QStringLiteral("Updated: ") + changes(list);
}

QString stockAdjusted(const QString& name, double before, double after, double delta)
{
    return QStringLiteral("Stock adjusted for \"%1\": %2 \u2192 %3 (%4)")
        .arg(name, number(before), number(after), signedNumber(delta));
}

QString batchStockAdjusted(const QString& name, const QString& batchLabel, double before, double after,
                           double delta)
{
    return QStringLiteral("Stock adjusted for \"%1\" (%2): %3 -> %4 (%5)")
        .arg(name, batchLabel, number(before), number(after), signedNumber(delta));
}

QString initialPayment(double paid, const QString& mode)
{
    // The paid amount uses number() and not amount(), so 50 is written "50" and not "50.00".
    return QStringLiteral("Initial payment of %1 recorded via %2").arg(number(paid), mode);
}

QString restoredFromTrash()
{
    return QStringLiteral("Restored from Trash");
}

QString itemDeleted()
{
    return QStringLiteral("Item deleted");
}

} // namespace core::data::history_text
