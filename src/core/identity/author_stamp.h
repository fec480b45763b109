#pragma once

#include <QString>

namespace core::identity {

// Who made a change, as history and trash rows record it: the business the row belongs to, the acting
// user, and the name shown for them.
struct AuthorStamp
{
    QString businessId;
    QString userId;
    QString userName;

    friend bool operator==(const AuthorStamp&, const AuthorStamp&) = default;
};

// The name recorded for an author: the full name, else the e-mail address, else "Unknown User".
inline QString authorName(const QString& fullName, const QString& email)
{
    if (!fullName.trimmed().isEmpty())
        return fullName;
    if (!email.trimmed().isEmpty())
        return email;
    return QStringLiteral("Unknown User");
}

} // namespace core::identity
