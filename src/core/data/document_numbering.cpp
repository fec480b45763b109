/*
 * Issues document numbers from per-kind counters in sequence_counters, keyed by the kind and, for
 * a branch other than the main one, the branch id. drawNumber first tries to advance an existing
 * counter with a single UPDATE that returns the number it moved past. When no row matches, it
 * works out settings for a new counter and inserts that counter already advanced past the number
 * it issues. drawUnusedNumber repeats drawNumber until the number is not held by a document.
 * getNextNumber runs one draw in a write transaction of its own.
 */
#include "document_numbering.h"

#include "adapter.h"
#include "core/clock.h"
#include "core/i18n/catalog.h"
#include "document_number_uniqueness.h"
#include "sequence_settings.h"

#include <QLoggingCategory>
#include <algorithm>

namespace core::data {

namespace {

Q_LOGGING_CATEGORY(lcNumbering, "korvane.numbering")

constexpr qint64 kFirstBusinessNumber = 1001;
constexpr qint64 kFirstBranchNumber = 1;
constexpr int kMaxPadding = 32;

// A NULL value or one that does not convert to an integer both give the fallback, so a text column
// holding "abc" reads as the fallback.
qint64 integerOr(const QVariant& value, qint64 fallback)
{
    if (value.isNull())
        return fallback;
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return ok ? number : fallback;
}

// Only NULL falls back; a stored empty text is kept as an empty text.
QString textOr(const QVariant& value, const QString& fallback)
{
    return value.isNull() ? fallback : value.toString();
}

// The prefix, first number and padding a new counter starts with.
Result<SequenceSettings> newCounterSettings(Executor& db, DocumentKind kind, const QString& branchId)
{
    // A business-wide counter starts from the kind's defaults unchanged; only a branch counter
    // reads the tables below.
    SequenceSettings settings = defaultSequenceSettings(kind);
    if (branchId.isEmpty())
        return settings;

    // counterKey(kind) without a branch names the business-wide counter, whose prefix and padding
    // the branch counter inherits.
    Result<std::optional<Row>> business = db.get(
        QStringLiteral("SELECT prefix, padding FROM sequence_counters WHERE id = ?"), {counterKey(kind)});
    if (!business)
        return business.error();
    Result<std::optional<Row>> branch =
        db.get(QStringLiteral("SELECT code FROM branches WHERE id = ?"), {branchId});
    if (!branch)
        return branch.error();

    // With no business-wide row, the default prefix and padding stay.
    QString businessPrefix = settings.prefix;
    if (const std::optional<Row>& counter = business.value()) {
        businessPrefix = textOr(counter->value(u"prefix"), businessPrefix);
        settings.padding = int(integerOr(counter->value(u"padding"), settings.padding));
    }
    const std::optional<Row>& branchRow = branch.value();
    // A missing branch row gives an empty code, which branchCounterPrefix() replaces with BR.
    const QString code = branchRow ? branchRow->value(u"code").toString() : QString();
    settings.prefix = branchCounterPrefix(businessPrefix, code);
    // Every branch counter starts at 1, whatever the defaults say.
    settings.nextNumber = kFirstBranchNumber;
    return settings;
}

} // namespace

// The main branch is an empty id or one equal to the business id; both map to the empty,
// business-wide branch.
QString numberingBranch(const QString& businessId, const QString& activeBranchId)
{
    if (activeBranchId.isEmpty() || activeBranchId == businessId)
        return {};
    return activeBranchId;
}

// For branch id "b7" the key is the kind's key word followed by ":b7".
QString counterKey(DocumentKind kind, const QString& numberingBranchId)
{
    if (numberingBranchId.isEmpty())
        return documentKindKey(kind);
    return documentKindKey(kind) + QLatin1Char(':') + numberingBranchId;
}

// The sign is moved in front of the zero padding: ("INV-", -7, 4) gives digits "-7", then "0007",
// then "INV--0007".
QString formatDocumentNumber(const QString& prefix, qint64 number, int padding)
{
    QString digits = QString::number(number);
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative)
        digits.remove(0, 1);
    // rightJustified does not truncate, so a number longer than the padding stays whole; a
    // negative padding is clamped to 0, which means no zeros are added.
    digits = digits.rightJustified(std::clamp(padding, 0, kMaxPadding), QLatin1Char('0'));
    return prefix + (negative ? QStringLiteral("-") : QString()) + digits;
}

// Only one trailing separator is dropped: "INV--" loses one "-" and yields "INV--B1-" for code
// "B1".
QString branchCounterPrefix(const QString& businessPrefix, const QString& branchCode)
{
    QString base = businessPrefix;
    if (!base.isEmpty()) {
        const QChar last = base.back();
        if (last == u'-' || last == u'_' || last == u'/' || last == u'.' || last.isSpace())
            base.chop(1);
    }
    const QString code = branchCode.trimmed();
    return base + QLatin1Char('-') + (code.isEmpty() ? QStringLiteral("BR") : code) + QLatin1Char('-');
}

Result<QString> drawNumber(Executor& db, const NumberingScope& scope, DocumentKind kind)
{
    const QString branchId = numberingBranch(scope.businessId, scope.activeBranchId);
    const QString key = counterKey(kind, branchId);
    // This value is bound to COALESCE, so a counter whose next_number is NULL issues this first
    // number.
    const qint64 first = branchId.isEmpty() ? kFirstBusinessNumber : kFirstBranchNumber;
    const QString now = Clock::timestamp();

    // Advancing and reading are one statement, so the number issued is the one the counter moved past.
    Result<Rows> advanced = db.execute(
        QStringLiteral("UPDATE sequence_counters SET next_number = COALESCE(next_number, ?) + 1, "
                       "updated_at = ? WHERE id = ? RETURNING prefix, next_number - 1 AS issued, padding"),
        {first, now, key});
    if (!advanced)
        return advanced.error();
    // No row came back, so no counter exists for this key yet and one is created below.
    if (!advanced->isEmpty()) {
        const Row& row = advanced->first();
        const SequenceSettings defaults = defaultSequenceSettings(kind);
        // Example: a row with prefix "INV-", next_number 1005 and padding 4 is stored as 1006 and
        // returns issued 1005, which gives "INV-1005". A NULL prefix or padding reads as the
        // kind's default.
        return formatDocumentNumber(textOr(row.value(u"prefix"), defaults.prefix),
                                    integerOr(row.value(u"issued"), first),
                                    int(integerOr(row.value(u"padding"), defaults.padding)));
    }

    Result<SequenceSettings> settings = newCounterSettings(db, kind, branchId);
    if (!settings)
        return settings.error();
    // The new row stores nextNumber + 1, so its next draw continues after the number issued here.
    // A branch counter stores 2 and issues 1.
    Result<Rows> inserted = db.execute(
        QStringLiteral(
            "INSERT INTO sequence_counters (id, prefix, next_number, padding, updated_at, user_id) "
            "VALUES (?, ?, ?, ?, ?, ?) RETURNING id"),
        {key, settings->prefix, settings->nextNumber + 1, settings->padding, now, scope.businessId});
    if (!inserted)
        return inserted.error();
    if (inserted->isEmpty()) {
        // The executor held the statements back, so nothing was drawn and nothing guards the number.
        qCWarning(lcNumbering) << "a number of" << key << "was drawn outside a write transaction";
        return Error{i18n::text(QStringLiteral("layout:errors.unexpected"))};
    }
    return formatDocumentNumber(settings->prefix, settings->nextNumber, settings->padding);
}

// A draw that turns out to be taken still advances the counter, so skipped numbers stay spent once
// the caller's transaction commits.
Result<QString> drawUnusedNumber(Executor& db, const NumberingScope& scope, DocumentKind kind)
{
    for (;;) {
        Result<QString> number = drawNumber(db, scope, kind);
        if (!number)
            return number;
        // The number is compared with the business's documents of this kind. For
        // DocumentKind::Cheque this check fails, and its error ends the loop.
        Result<bool> taken = isDocumentNumberTaken(db, kind, scope.businessId, *number);
        if (!taken)
            return taken.error();
        if (!*taken)
            return number;
    }
}

Result<QString> getNextNumber(Adapter& adapter, const NumberingScope& scope, DocumentKind kind)
{
    QString number;
    // `number` is written only after a successful draw, and the caller receives it only when the
    // transaction reports success.
    const Status status = adapter.writeTransaction([&](Executor& db) -> Status {
        Result<QString> drawn = drawNumber(db, scope, kind);
        if (!drawn)
            return drawn.error();
        number = *drawn;
        return {};
    });
    if (!status)
        return status.error();
    return number;
}

} // namespace core::data
