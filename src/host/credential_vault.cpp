/*
 * Stores text values in the system credential store through QtKeychain, splitting each value into
 * UTF-8 pieces and joining them again on read. Every store call goes through run, which blocks on
 * a local event loop until the job finishes. readPiece and removeFrom are the shared building
 * blocks. write snapshots the old pieces first, so that putBack can restore them when any later
 * step fails. The two backup-secret functions wrap read, write and remove for one fixed account
 * and translate outcomes into CommandOutcome.
 */
#include "credential_vault.h"

#include "app_identity.h"
#include "utf8.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace host {

namespace {

const QString kBackupSecretAccount = QStringLiteral("backup-secret");

QString pieceName(const QString& account, int piece)
{
    // Example: account "backup-secret" gives "backup-secret" for piece 0 and "backup-secret.2" for
    // piece 2.
    return piece == 0 ? account : account + QLatin1Char('.') + QString::number(piece);
}

// Runs one job to its end on a local event loop.
void run(QKeychain::Job& job)
{
    // The job is a stack object, so QtKeychain must not delete it itself after it finishes;
    // insecure fallback is turned off so a missing backend fails instead of writing elsewhere.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

CredentialVault::Outcome failure(const QKeychain::Job& job)
{
    CredentialVault::Outcome outcome;
    // When the job gives no message of its own, the error text is filled with a fixed sentence;
    // this keeps ok() false for every failed job.
    outcome.unavailable = job.error() == QKeychain::NoBackendAvailable;
    outcome.error =
        job.errorString().isEmpty() ? QStringLiteral("The credential store failed") : job.errorString();
    return outcome;
}

// One piece: its bytes, nothing when missing, or the failure.
CredentialVault::Outcome readPiece(const QString& service, const QString& name, QByteArray* bytes)
{
    QKeychain::ReadPasswordJob job(service);
    job.setKey(name);
    run(job);
    // A missing entry is a default Outcome, with no value and no error, which callers read as "no
    // such piece".
    if (job.error() == QKeychain::EntryNotFound)
        return {};
    if (job.error() != QKeychain::NoError)
        return failure(job);
    *bytes = job.binaryData();
    // A present (empty) QString marks the piece as found; the piece's bytes travel through the out
    // parameter instead.
    return {QString(), {}, false};
}

// Example: with pieces 0 to 4 stored and first = 2, it deletes pieces 2, 3 and 4, then stops when
// piece 5 is missing. A read or delete failure stops it with the pieces before that point already
// gone.
CredentialVault::Outcome removeFrom(const QString& service, const QString& account, int first)
{
    // Some stores answer success when deleting what is not there, so each piece is looked up first.
    for (int piece = first;; ++piece) {
        QByteArray existing;
        const CredentialVault::Outcome found = readPiece(service, pieceName(account, piece), &existing);
        if (!found.ok())
            return found;
        if (!found.value)
            return {};
        QKeychain::DeletePasswordJob job(service);
        job.setKey(pieceName(account, piece));
        run(job);
        if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
            return failure(job);
    }
}

} // namespace

// An empty service name falls back to the application identifier, so every default-built vault
// shares one service.
CredentialVault::CredentialVault(QString service)
    : m_service(service.isEmpty() ? identity::identifier() : std::move(service))
{
}

CredentialVault::Outcome CredentialVault::read(const QString& account) const
{
    QByteArray joined;
    // Piece 0 missing means no value at all. A later missing piece ends the value, so pieces
    // stored beyond a gap are ignored.
    for (int piece = 0;; ++piece) {
        QByteArray bytes;
        const Outcome got = readPiece(m_service, pieceName(account, piece), &bytes);
        if (!got.ok())
            return got;
        if (!got.value) {
            if (piece == 0)
                return {};
            break;
        }
        joined += bytes;
    }
    // UTF-8 is checked on the joined bytes, after any read failure has already been returned.
    if (!isValidUtf8(reinterpret_cast<const unsigned char*>(joined.constData()), size_t(joined.size())))
        return {std::nullopt, QStringLiteral("The stored value is not valid UTF-8"), false};
    return {QString::fromUtf8(joined), {}, false};
}

CredentialVault::Outcome CredentialVault::writePiece(const QString& name, const QByteArray& bytes) const
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(name);
    job.setBinaryData(bytes);
    run(job);
    if (job.error() != QKeychain::NoError)
        return failure(job);
    return {};
}

CredentialVault::Outcome CredentialVault::putBack(const QString& account,
                                                  const std::vector<QByteArray>& pieces) const
{
    // Pieces are written from 0 upward; the first failure stops the restore and is returned to
    // undo.
    for (size_t piece = 0; piece < pieces.size(); ++piece) {
        if (const Outcome written = writePiece(pieceName(account, int(piece)), pieces[piece]); !written.ok())
            return written;
    }
    // Removing from pieces.size() on clears whatever the failed write left beyond the old length.
    // With an empty snapshot this removes everything, leaving no value.
    return removeFrom(m_service, account, int(pieces.size()));
}

CredentialVault::Outcome CredentialVault::write(const QString& account, const QString& value) const
{
    // What is stored now, so that a write that fails half-way can put it back: a reader then finds the
    // old value or the new one, never pieces of both.
    std::vector<QByteArray> before;
    // A failure while taking the snapshot returns before anything is written.
    for (int piece = 0;; ++piece) {
        QByteArray bytes;
        const Outcome got = readPiece(m_service, pieceName(account, piece), &bytes);
        if (!got.ok())
            return got;
        if (!got.value)
            break;
        before.push_back(bytes);
    }

    const QByteArray bytes = value.toUtf8();
    std::vector<QByteArray> after;
    // Cut only between characters, so every piece is whole UTF-8 on its own.
    for (qsizetype at = 0; at < bytes.size() || after.empty();) {
        qsizetype end = std::min(at + kPieceSize, bytes.size());
        // Example: if a three-byte character starts at byte 2047, byte 2048 is a continuation
        // byte, so end backs up to 2047. The first piece then holds 2047 bytes, and the next piece
        // starts at that character's first byte.
        while (end < bytes.size() && end > at && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
            --end;
        after.push_back(bytes.mid(at, end - at));
        at = end;
    }

    // Failed is taken by value, so the note about a failed restore can be appended to its error
    // before it is returned.
    auto undo = [&](Outcome failed) {
        if (const Outcome restored = putBack(account, before); !restored.ok())
            failed.error +=
                QStringLiteral(" (the earlier value could not be put back: %1)").arg(restored.error);
        return failed;
    };
    for (size_t piece = 0; piece < after.size(); ++piece) {
        if (const Outcome written = writePiece(pieceName(account, int(piece)), after[piece]); !written.ok())
            return undo(written);
    }
    // This clears pieces left over from a longer earlier value. Example: an old three-piece value
    // replaced by a one-piece value loses .1 and .2.
    if (const Outcome removed = removeFrom(m_service, account, int(after.size())); !removed.ok())
        return undo(removed);
    return {};
}

CredentialVault::Outcome CredentialVault::remove(const QString& account) const
{
    return removeFrom(m_service, account, 0);
}

CommandOutcome backupSecretGet(const CredentialVault& vault)
{
    // The error goes to the caller as the command's error text; the unavailable flag is not passed
    // on.
    const CredentialVault::Outcome read = vault.read(kBackupSecretAccount);
    if (!read.ok())
        return {{}, read.error, true};
    return {read.value ? QJsonValue(*read.value) : QJsonValue(QJsonValue::Null), {}, false};
}

CommandOutcome backupSecretSet(const CredentialVault& vault, const QJsonObject& arguments)
{
    const QJsonValue secret = arguments.value(QStringLiteral("secret"));
    // A missing key reads as an undefined QJsonValue, which is neither a string nor null, so it is
    // refused here too.
    if (!secret.isString() && !secret.isNull())
        return {{}, QStringLiteral("backup_secret_set: argument secret must be a text or null"), true};
    const CredentialVault::Outcome done = secret.isNull()
                                              ? vault.remove(kBackupSecretAccount)
                                              : vault.write(kBackupSecretAccount, secret.toString());
    if (!done.ok())
        return {{}, done.error, true};
    return {QJsonValue(QJsonValue::Null), {}, false};
}

} // namespace host
