/*
 * Checks the password verifier functions. A new verifier is "pbkdf2:", a 32-hex-digit salt, a
 * colon and a 64-hex-digit key, all in lower case. Verification accepts that form, and also a bare
 * lower-case SHA-256 hex digest, and refuses the malformed strings listed in the last data set.
 * Rows with fixed salts tie the derivation to keys worked out independently.
 */
#include "core/identity/password_verifier.h"

#include <QCryptographicHash>
#include <QTest>

using core::identity::createPasswordVerifier;
using core::identity::verifyPassword;

class TestPasswordVerifier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesTheCurrentForm()
    {
        const QString verifier = createPasswordVerifier(QStringLiteral("open sesame"));
        // 104 is 7 characters for "pbkdf2:", 32 hex digits of a 16-byte salt, 1 colon and 64 hex
        // digits of a 32-byte key.
        QCOMPARE(verifier.size(), 104);
        QVERIFY(verifier.startsWith(QStringLiteral("pbkdf2:")));
        // Index 39 is the colon after the salt: 7 prefix characters plus 32 salt digits.
        QCOMPARE(verifier.at(39), QLatin1Char(':'));
        QCOMPARE(verifier, verifier.toLower());
        QVERIFY(verifyPassword(QStringLiteral("open sesame"), verifier));
        // A trailing space must change the result, so the password is hashed exactly as given,
        // without trimming.
        QVERIFY(!verifyPassword(QStringLiteral("open sesame "), verifier));
        QVERIFY(!verifyPassword(QString(), verifier));
        // A fresh salt every time.
        QVERIFY(createPasswordVerifier(QStringLiteral("open sesame")) != verifier);
    }

    void matchesKnownDerivations_data()
    {
        // Keys worked out with an independent PBKDF2-HMAC-SHA-256 (100,000 rounds, 32 bytes).
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("verifier");
        QTest::newRow("ascii") << QStringLiteral("password")
                               << QStringLiteral(
                                      "pbkdf2:000102030405060708090a0b0c0d0e0f:"
                                      "a29fea0fed85c5b8610c2e5697ea41b5587139e58a388e0c7b7ced30d4e6d8df");
        QTest::newRow("utf-8 bytes")
            << QStringLiteral("caf\u00e9 \u20b9")
            << QStringLiteral("pbkdf2:101112131415161718191a1b1c1d1e1f:"
                              "11ad4864711bf845c752770ca3d8baffbd4287b72ad5162fbab7e3e1cf22494a");
    }
    void matchesKnownDerivations()
    {
        QFETCH(QString, password);
        QFETCH(QString, verifier);
        QVERIFY(verifyPassword(password, verifier));
        QString tampered = verifier;
        // The last hex digit swaps between f and e, so the string stays well formed and only the
        // key stops matching.
        tampered[tampered.size() - 1] =
            tampered.endsWith(QLatin1Char('f')) ? QLatin1Char('e') : QLatin1Char('f');
        QVERIFY(!verifyPassword(password, tampered));
    }

    void acceptsTheLegacyDigest()
    {
        // An unsalted SHA-256 of the password in lower-case hex, the only other form
        // verifyPassword accepts.
        const QString legacy =
            QString::fromLatin1(QCryptographicHash::hash("hunter2", QCryptographicHash::Sha256).toHex());
        QVERIFY(verifyPassword(QStringLiteral("hunter2"), legacy));
        QVERIFY(!verifyPassword(QStringLiteral("hunter3"), legacy));
    }

    void refusesUnreadableVerifiers_data()
    {
        QTest::addColumn<QString>("verifier");
        const QString good = createPasswordVerifier(QStringLiteral("pw"));
        QTest::newRow("empty") << QString();
        // The same digest in upper case is refused, so legacy digests must be exactly lower-case
        // hex.
        QTest::newRow("upper-case legacy digest")
            << QString::fromLatin1(QCryptographicHash::hash("pw", QCryptographicHash::Sha256).toHex())
                   .toUpper();
        // Removing two characters right after the prefix leaves a 30-digit salt.
        QTest::newRow("short salt") << QString(good).remove(7, 2);
        // Forty characters keep the prefix, the salt and the second colon but no key digits.
        QTest::newRow("no key") << good.left(40);
        QTest::newRow("other scheme") << QStringLiteral("bcrypt:$2b$10$abcdefghijklmnopqrstuv");
        QTest::newRow("plain password") << QStringLiteral("pw");
    }
    void refusesUnreadableVerifiers()
    {
        QFETCH(QString, verifier);
        QVERIFY(!verifyPassword(QStringLiteral("pw"), verifier));
    }
};

QTEST_GUILESS_MAIN(TestPasswordVerifier)
#include "tst_password_verifier.moc"
