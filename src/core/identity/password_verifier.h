#pragma once

#include <QString>

namespace core::identity {

// Stored password verifiers.
//
// Written form: "pbkdf2:" + 32 lower-case hex digits of a fresh 16-byte random salt + ":" + 64 lower-case
// hex digits of PBKDF2-HMAC-SHA-256 over the password's UTF-8 bytes, 100,000 iterations, 32 bytes
// (104 characters in all). Also accepted when reading: 64 lower-case hex digits of the plain SHA-256 of
// the password, left by older releases.

inline constexpr int kPbkdf2Iterations = 100000;

// A new verifier of the written form, with a fresh salt every time.
QString createPasswordVerifier(const QString& password);

// Whether the password matches a stored verifier of either form. An unreadable verifier matches nothing.
// The comparison takes the same time wherever the texts differ.
bool verifyPassword(const QString& password, const QString& verifier);

} // namespace core::identity
