#pragma once

#include <QString>

#include <optional>

namespace core::identity {

// A person's membership of a business. The organisation id is the value of user_id in every business
// table. A member bound to a branch works only there; without one, across all branches.
struct Member
{
    QString userId;
    QString organisationId;
    QString name;
    QString role; // owner, manager or staff
    std::optional<QString> branchId;

    friend bool operator==(const Member&, const Member&) = default;
};

// The member a signed-in person is in this edition: the owner of a business of their own.
Member ownMembership(const QString& userId);

// Whether a member may do what a permission key names. With no member, the answer is an owner's with no
// branch. Unknown keys are refused.
bool hasPermission(const std::optional<Member>& member, const QString& key);

// Every permission key, in a stable order.
const QStringList& permissionKeys();

} // namespace core::identity
