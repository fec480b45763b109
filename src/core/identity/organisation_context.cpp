/*
 * Keeps the active member in step with AuthStore: on each state change it checks the signed-in
 * user and replaces the member only when the user id differs. The member's branch binding and the
 * chosen branch then decide which branch reads and writes use. The member and the auth user
 * together give the author stamp.
 */
#include "organisation_context.h"

#include "auth_store.h"
#include "core/i18n/catalog.h"

namespace core::identity {

OrganisationContext::OrganisationContext(AuthStore& auth, QObject* parent) : QObject(parent), m_auth(auth)
{
    connect(&m_auth, &AuthStore::stateChanged, this, &OrganisationContext::followSignIn);
    // Called once here so that a store already signed in is picked up without waiting for a
    // signal.
    followSignIn();
}

void OrganisationContext::followSignIn()
{
    const auto& user = m_auth.state().user;
    const QString userId = user ? user->id : QString();
    // stateChanged also fires for loading and errors; comparing ids stops those from resetting the
    // member and the chosen branch.
    if (userId == m_memberUserId)
        return;
    m_memberUserId = userId;
    setMember(user ? std::optional<Member>(ownMembership(userId)) : std::nullopt);
}

void OrganisationContext::setMember(std::optional<Member> member)
{
    m_member = std::move(member);
    m_activeBranchId.clear();
    Q_EMIT memberChanged();
    Q_EMIT changed();
}

void OrganisationContext::setActiveBranchId(const QString& branchId)
{
    if (m_activeBranchId == branchId)
        return;
    m_activeBranchId = branchId;
    Q_EMIT changed();
}

std::optional<QString> OrganisationContext::writeBranch() const
{
    const QString branch = m_member && m_member->branchId && !m_member->branchId->isEmpty() ? *m_member->branchId
                                                                                           : m_activeBranchId;
    // Example: with organisation id O, choosing O or nothing gives no branch, while choosing
    // branch B gives B.
    if (branch.isEmpty() || branch == organisationId())
        return std::nullopt;
    return branch;
}

QString OrganisationContext::readBranch() const
{
    if (m_member && m_member->branchId && !m_member->branchId->isEmpty())
        return *m_member->branchId;
    return m_activeBranchId;
}

data::SqlCondition OrganisationContext::ownerCondition(const QString& qualifier) const
{
    return data::ownerBranchCondition(organisationId(), readBranch(), qualifier);
}

Result<AuthorStamp> OrganisationContext::authorStamp() const
{
    if (!m_member)
        return Error{i18n::text(QStringLiteral("auth:errors.authenticationRequired"))};
    const auto& user = m_auth.state().user;
    const QString name = user ? authorName(user->fullName, user->email) : authorName({}, {});
    return AuthorStamp{m_member->organisationId, m_member->userId, name};
}

} // namespace core::identity
