/*
 * Makes and checks stored password verifiers. createPasswordVerifier salts and stretches a
 * password and writes the result as hex text. verifyPassword parses either stored form, recomputes
 * the digest and compares the hex texts with sameText.
 */
#include "password_verifier.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace core::identity {

namespace {

const QString kPrefix = QStringLiteral("pbkdf2:");
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;

// Upper-case hex digits are rejected, so a verifier is read only when it is written wholly in
// lower case.
bool isLowerHex(QStringView text, qsizetype length)
{
    if (text.size() != length)
        return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f')))
            return false;
    }
    return true;
}

QByteArray derive(const QString& password, const QByteArray& salt)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              kPbkdf2Iterations, kKeyBytes);
}

bool sameText(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Differences are ORed into one byte with no early exit, so once the sizes agree the loop
    // always covers the whole length.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

QString createPasswordVerifier(const QString& password)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // Four 32-bit words fill the 16 salt bytes.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    return kPrefix + QString::fromLatin1(salt.toHex()) + QLatin1Char(':') +
           QString::fromLatin1(derive(password, salt).toHex());
}

bool verifyPassword(const QString& password, const QString& verifier)
{
    if (verifier.startsWith(kPrefix)) {
        const QStringView rest = QStringView(verifier).mid(kPrefix.size());
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return false;
        const QStringView saltHex = rest.left(colon);
        const QStringView keyHex = rest.mid(colon + 1);
        if (!isLowerHex(saltHex, kSaltBytes * 2) || !isLowerHex(keyHex, kKeyBytes * 2))
            return false;
        const QByteArray salt = QByteArray::fromHex(saltHex.toLatin1());
        // The derived key is turned to hex and compared with the stored text, whose length the
        // check above fixed at 64 characters.
        return sameText(derive(password, salt).toHex(), keyHex.toLatin1());
    }
    // The unsalted SHA-256 form; a verifier that is neither prefixed nor exactly 64 lower-case hex
    // digits matches no password.
    if (isLowerHex(verifier, 64)) {
        const QByteArray digest =
            QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex();
        return sameText(digest, verifier.toLatin1());
    }
    return false;
}

} // namespace core::identity
