/*
 * Checks core::i18n date formatting: formatDate turns a stored text value, a QDate or a QDateTime
 * into one of four DateFormat layouts, and dateFormatFromText and dateFormatText convert between
 * those layouts and their names. The stored-value table covers which input forms are read, that a
 * timestamp keeps the date written in it, and that anything unreadable or impossible comes back
 * unchanged. Separate slots check the name round trip, that QDateTime values show their local
 * date, and that invalid dates give empty text.
 */
#include "core/i18n/date_format.h"

#include <QTest>

using core::i18n::DateFormat;

class TestDateFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatsStoredValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");

        // Each row runs the value through dateFormatFromText(format) and then formatDate, so the
        // format column holds a layout name.
        QTest::newRow("DD/MM/YYYY") << "2024-12-25"
                                    << "DD/MM/YYYY"
                                    << "25/12/2024";
        QTest::newRow("MM/DD/YYYY") << "2024-12-25"
                                    << "MM/DD/YYYY"
                                    << "12/25/2024";
        QTest::newRow("YYYY-MM-DD") << "2024-12-25"
                                    << "YYYY-MM-DD"
                                    << "2024-12-25";
        // MMM writes the three-letter English month abbreviation.
        QTest::newRow("DD-MMM-YYYY") << "2024-12-25"
                                     << "DD-MMM-YYYY"
                                     << "25-Dec-2024";
        // A name that dateFormatFromText does not know, or an empty one, selects DD/MM/YYYY.
        QTest::newRow("unknown format: DD/MM/YYYY") << "2024-12-25"
                                                    << "D.M.Y"
                                                    << "25/12/2024";
        QTest::newRow("empty format: DD/MM/YYYY") << "2024-12-25"
                                                  << ""
                                                  << "25/12/2024";
        // Day and month always have two digits: 5 March shows as 03/05 in MM/DD/YYYY.
        QTest::newRow("padded day and month") << "2024-03-05"
                                              << "MM/DD/YYYY"
                                              << "03/05/2024";
        QTest::newRow("January") << "2025-01-09"
                                 << "DD-MMM-YYYY"
                                 << "09-Jan-2025";
        QTest::newRow("May") << "2025-05-31"
                             << "DD-MMM-YYYY"
                             << "31-May-2025";
        QTest::newRow("leap day") << "2024-02-29"
                                  << "DD/MM/YYYY"
                                  << "29/02/2024";
        // An ISO timestamp shows its date part as written; 23:30 UTC stays on the 25th whatever
        // the machine's time zone, since no conversion to local time is applied.
        QTest::newRow("timestamp: its date as written, not shifted") << "2024-12-25T23:30:00.000Z"
                                                                     << "DD/MM/YYYY"
                                                                     << "25/12/2024";
        // Only the leading date is read: trailing text is ignored, and so are leading blanks.
        QTest::newRow("date followed by text") << "2024-12-25 (opening)"
                                               << "YYYY-MM-DD"
                                               << "2024-12-25";
        // Mail-style dates and Qt's text date form are read as well.
        QTest::newRow("RFC 2822 at noon UTC") << "Wed, 25 Dec 2024 12:00:00 +0000"
                                              << "DD-MMM-YYYY"
                                              << "25-Dec-2024";
        QTest::newRow("Qt text date, local") << "Wed Dec 25 10:00:00 2024"
                                             << "DD/MM/YYYY"
                                             << "25/12/2024";
        QTest::newRow("date after blanks") << "  2024-12-25"
                                           << "DD/MM/YYYY"
                                           << "25/12/2024";
        // Text that is not a date, or empty text, is returned as it was rather than blanked.
        QTest::newRow("unreadable: unchanged") << "next Tuesday"
                                               << "DD/MM/YYYY"
                                               << "next Tuesday";
        QTest::newRow("empty: unchanged") << ""
                                          << "DD/MM/YYYY"
                                          << "";
        // Dates that do not exist (30 February, month 13) are not rolled over into a real date;
        // the value stays as stored.
        QTest::newRow("no such day: unchanged") << "2024-02-30"
                                                << "DD/MM/YYYY"
                                                << "2024-02-30";
        QTest::newRow("no such month: unchanged") << "2024-13-01"
                                                  << "DD-MMM-YYYY"
                                                  << "2024-13-01";
        // A value already in a display layout is not reread: 25/12/2024 would mean month 25 in
        // MM/DD/YYYY, and it comes back unchanged.
        QTest::newRow("already formatted: unchanged") << "25/12/2024"
                                                      << "MM/DD/YYYY"
                                                      << "25/12/2024";
    }
    void formatsStoredValues()
    {
        QFETCH(QString, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(core::i18n::formatDate(value, core::i18n::dateFormatFromText(format)), expected);
    }

    void formatNamesRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        // The four names a layout can be stored under; each must map to a layout and back to the
        // same text.
        for (const char* name : {"DD/MM/YYYY", "MM/DD/YYYY", "YYYY-MM-DD", "DD-MMM-YYYY"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void formatNamesRoundTrip()
    {
        QFETCH(QString, name);
        QCOMPARE(core::i18n::dateFormatText(core::i18n::dateFormatFromText(name)), name);
    }

    // The QDateTime overload shows the date in local time: 00:30 and 23:30 local on the 25th can
    // fall on the 24th or 26th in UTC, and both must still show the 25th.
    void momentsShowTheirLocalDate()
    {
        const QDateTime localMidnight(QDate(2024, 12, 25), QTime(0, 30));
        QCOMPARE(core::i18n::formatDate(localMidnight.toUTC(), DateFormat::YearMonthDay),
                 QStringLiteral("2024-12-25"));
        const QDateTime localLate(QDate(2024, 12, 25), QTime(23, 30));
        QCOMPARE(core::i18n::formatDate(localLate.toUTC(), DateFormat::DayMonthNameYear),
                 QStringLiteral("25-Dec-2024"));
    }

    // Unlike the text overload, which returns unreadable input unchanged, invalid QDate and
    // QDateTime values give an empty string.
    void invalidDatesGiveNoText()
    {
        QCOMPARE(core::i18n::formatDate(QDate(), DateFormat::DayMonthYear), QString());
        QCOMPARE(core::i18n::formatDate(QDateTime(), DateFormat::DayMonthYear), QString());
    }
};

QTEST_GUILESS_MAIN(TestDateFormat)
#include "tst_date_format.moc"
