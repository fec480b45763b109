#pragma once

#include "author_stamp.h"
#include "core/data/owner_filter.h"
#include "core/result.h"
#include "member.h"

#include <QObject>

#include <optional>

namespace core::identity {

class AuthStore;

// The active member, the branch chosen in the sidebar, and what follows from them: permissions, the
// branch new records are stamped with, the branch lists are limited to, and the author stamp. Follows
// the sign-in state: a signed-in user works as the owner of their own business; signing out clears it.
class OrganisationContext : public QObject
{
    Q_OBJECT

public:
    explicit OrganisationContext(AuthStore& auth, QObject* parent = nullptr);

    const std::optional<Member>& member() const { return m_member; }
    // Replaces the active member (a branch-bound or staff member, for example); clears the chosen branch.
    void setMember(std::optional<Member> member);

    // The branch chosen in the selector; empty for all branches.
    const QString& activeBranchId() const { return m_activeBranchId; }
    void setActiveBranchId(const QString& branchId);

    bool can(const QString& permissionKey) const { return hasPermission(m_member, permissionKey); }

    // The organisation id (the user_id of business rows); empty when nobody is signed in.
    QString organisationId() const { return m_member ? m_member->organisationId : QString(); }

    // The branch new records carry: the member's own branch, else the chosen one; nothing for the main
    // branch (whose id is the organisation's) or when none is chosen.
    std::optional<QString> writeBranch() const;

    // The branch lists are limited to: the member's own branch, else the chosen one; empty for all.
    QString readBranch() const;

    // The owner and branch condition for a list query, with its values as placeholders.
    data::SqlCondition ownerCondition(const QString& qualifier = {}) const;

    // Who is acting, for history and trash rows; "Authenticated user required" without a member.
    Result<AuthorStamp> authorStamp() const;

Q_SIGNALS:
    // The member or the chosen branch changed.
    void changed();
    // The member itself changed (signed in or out, another role or branch binding).
    void memberChanged();

private:
    void followSignIn();

    AuthStore& m_auth;
    std::optional<Member> m_member;
    QString m_memberUserId;
    QString m_activeBranchId;
};

} // namespace core::identity
