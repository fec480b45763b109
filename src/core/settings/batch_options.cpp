/*
 * Reads and writes the batch-tracking options kept in a profile's "options" object, and checks
 * typed day counts. Stored and typed counts are held to the same range, BatchOptions::kMinDays to
 * kMaxDays, so a value the screen accepts always reads back unchanged.
 */
#include "batch_options.h"

#include <QRegularExpression>
#include <cmath>

namespace core::settings {

namespace {

// Accepts a stored count only when it is a JSON number that is whole and in range. A string "30",
// 30.5 or 0 all give the fallback, which is the field's default.
int days(const QJsonObject& options, const QString& key, int fallback)
{
    const QJsonValue value = options.value(key);
    if (!value.isDouble())
        return fallback;
    const double number = value.toDouble();
    if (std::floor(number) != number || number < BatchOptions::kMinDays || number > BatchOptions::kMaxDays)
        return fallback;
    return int(number);
}

} // namespace

QJsonObject BatchOptions::toOptions() const
{
    return {{sellAtMrpKey(), sellAtMrp},
            {nearExpiryDaysKey(), nearExpiryDays},
            {pushLeadDaysKey(), pushLeadDays}};
}

BatchOptions readBatchOptions(const QJsonObject& profile)
{
    const QJsonObject options = profile.value(QLatin1String("options")).toObject();
    BatchOptions read;
    read.sellAtMrp = options.value(BatchOptions::sellAtMrpKey()) == QJsonValue(true);
    read.nearExpiryDays = days(options, BatchOptions::nearExpiryDaysKey(), read.nearExpiryDays);
    read.pushLeadDays = days(options, BatchOptions::pushLeadDaysKey(), read.pushLeadDays);
    return read;
}

std::optional<int> parseOptionDays(const QString& typed)
{
    // At most three digits are accepted, so toInt cannot overflow, and a sign or decimal point is
    // refused. For example, " 045 " trims to "045" and reads as 45.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
    const QString trimmed = typed.trimmed();
    if (!digits.match(trimmed).hasMatch())
        return std::nullopt;
    const int value = trimmed.toInt();
    if (value < BatchOptions::kMinDays || value > BatchOptions::kMaxDays)
        return std::nullopt;
    return value;
}

} // namespace core::settings
