#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace core::settings {

// The options of batch tracking kept inside the profile.
struct BatchOptions
{
    static constexpr int kMinDays = 1;
    static constexpr int kMaxDays = 365;

    bool sellAtMrp = false;  // batches.sell_at_mrp: the unit price of a sale is the batch's MRP
    int nearExpiryDays = 90; // batches.near_expiry_days: the window in which stock counts as near expiry
    int pushLeadDays = 30;   // batches.push_lead_days: how long before expiry an alert goes out

    // The stored option names.
    static QString sellAtMrpKey() { return QStringLiteral("batches.sell_at_mrp"); }
    static QString nearExpiryDaysKey() { return QStringLiteral("batches.near_expiry_days"); }
    static QString pushLeadDaysKey() { return QStringLiteral("batches.push_lead_days"); }

    // The options as they are written into the profile's "options" object.
    QJsonObject toOptions() const;

    friend bool operator==(const BatchOptions&, const BatchOptions&) = default;
};

// The options of a stored profile. sell_at_mrp is on only when stored as true; a day count that is not a
// whole number from 1 to 365 reads as its default.
BatchOptions readBatchOptions(const QJsonObject& profile);

// A typed day count: whole days from 1 to 365, surrounding blanks allowed; nothing otherwise.
std::optional<int> parseOptionDays(const QString& typed);

} // namespace core::settings
