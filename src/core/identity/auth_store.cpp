/*
 * Keeps the sign-in state for local accounts and reports each change through stateChanged. Account
 * work (sign-in, sign-up, password change) runs on a one-thread pool. Its result comes back
 * through QFuture::then on the store's own thread, where m_state is updated. The signed-in
 * account's id is kept in the device store so initialize() can restore it on the next start.
 * Google sign-in and password reset always answer with an error.
 */
#include "auth_store.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/i18n/catalog.h"
#include "host/device_store.h"

#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>

Q_LOGGING_CATEGORY(lcAuth, "korvane.identity")

namespace core::identity {

namespace {

constexpr qint64 kSessionLifetime = 999999;

QString text(const char* key)
{
    return i18n::text(QLatin1String(key));
}

Session offlineSession(const SessionUser& user)
{
    // A session built locally for the signed-in user, expiring kSessionLifetime seconds after now.
    return Session{QStringLiteral("offline-access-token"),
                   QStringLiteral("offline-refresh-token"),
                   kSessionLifetime,
                   Clock::nowUtc().toSecsSinceEpoch() + kSessionLifetime,
                   QStringLiteral("bearer"),
                   user};
}

} // namespace

AuthStore::AuthStore(data::Adapter& adapter, host::DeviceStore& device, QObject* parent)
    : QObject(parent), m_adapter(adapter), m_device(device)
{
    // One thread, so account tasks run one at a time and never overlap on the adapter.
    m_workers.setMaxThreadCount(1);
}

AuthStore::~AuthStore()
{
    // Blocks until queued and running account tasks end, so none is still running once the store
    // is gone.
    m_workers.waitForDone();
}

void AuthStore::setLoading(bool loading)
{
    m_state.isLoading = loading;
    Q_EMIT stateChanged();
}

void AuthStore::setSignedIn(const SessionUser& user)
{
    m_state.user = user;
    m_state.session = offlineSession(user);
    m_state.error.reset();
}

void AuthStore::setSignedOut()
{
    m_state.user.reset();
    m_state.session.reset();
}

// Records the error without emitting; every caller emits stateChanged itself once the rest of the
// state is set.
Status AuthStore::fail(const Error& error, const char* fallbackKey)
{
    // The code stays, so a screen can tell a refusal (shown as it is) from a failure.
    Error kept = error;
    if (kept.message.isEmpty())
        kept.message = text(fallbackKey);
    m_state.error = kept;
    return *m_state.error;
}

void AuthStore::initialize()
{
    m_state.isLoading = true;
    auto finish = [this] {
        m_state.isLoading = false;
        m_state.isInitialized = true;
        Q_EMIT stateChanged();
    };
    // A failed check leaves the user signed out with the error, yet still marked initialized.
    const Result<bool> anyActive = local_accounts::hasActiveAccount(m_adapter);
    if (!anyActive) {
        qCWarning(lcAuth) << "Offline auth initialization error:" << anyActive.error().message;
        setSignedOut();
        fail(anyActive.error(), "auth:errors.initFailed");
        return finish();
    }
    setSignedOut();
    const QString remembered = m_device.text(rememberedAccountKey());
    // Only a remembered id with at least one active account is looked up; an id with no matching
    // active account leaves the user signed out without an error.
    if (*anyActive && !remembered.isEmpty()) {
        const Result<std::optional<SessionUser>> user = local_accounts::findActive(m_adapter, remembered);
        if (!user) {
            qCWarning(lcAuth) << "Offline auth initialization error:" << user.error().message;
            fail(user.error(), "auth:errors.initFailed");
        } else if (user->has_value()) {
            setSignedIn(**user);
        }
    }
    finish();
}

QFuture<Status> AuthStore::signIn(const QString& /*email*/, const QString& password)
{
    setLoading(true);
    data::Adapter* adapter = &m_adapter;
    // The password is copied into the task; the continuation runs in this object's thread, so the
    // store's state is updated there and not on the worker.
    return QtConcurrent::run(&m_workers,
                             [adapter, password] { return local_accounts::signIn(*adapter, password); })
        .then(this,
              [this](const Result<SessionUser>& user) { return finishSignIn(user, "auth:signIn.failed"); });
}

QFuture<Status> AuthStore::signUp(const QString& /*email*/, const QString& password,
                                  const QString& displayName)
{
    setLoading(true);
    data::Adapter* adapter = &m_adapter;
    return QtConcurrent::run(&m_workers,
                             [adapter, password, displayName] {
                                 return local_accounts::createAccount(*adapter, displayName, password);
                             })
        .then(this,
              [this](const Result<SessionUser>& user) { return finishSignIn(user, "auth:setup.failed"); });
}

Status AuthStore::finishSignIn(const Result<SessionUser>& user, const char* fallbackKey)
{
    m_state.isLoading = false;
    Status status;
    if (user) {
        // Remembering the id lets initialize() sign the same account in on the next start.
        m_device.set(rememberedAccountKey(), user->id);
        setSignedIn(*user);
    } else {
        status = fail(user.error(), fallbackKey);
    }
    Q_EMIT stateChanged();
    return status;
}

void AuthStore::signOut()
{
    // The query cache is cleared so results read while this account was signed in are not reused.
    m_adapter.clearQueryCache();
    m_device.remove(rememberedAccountKey());
    setSignedOut();
    // setSignedOut keeps the error, so it is cleared here too.
    m_state.error.reset();
    Q_EMIT stateChanged();
}

QFuture<Status> AuthStore::updatePassword(const QString& currentPassword, const QString& newPassword,
                                          const QString& /*code*/)
{
    // Without a signed-in user nothing is queued: the refusal comes back as an already finished
    // future.
    if (!m_state.user) {
        const Status refused = fail(Error::refused(text("auth:errors.noUser")), "auth:errors.noUser");
        Q_EMIT stateChanged();
        return QtFuture::makeReadyFuture(refused);
    }
    setLoading(true);
    data::Adapter* adapter = &m_adapter;
    // The id is taken now, so a sign-out while the task runs does not change which account is
    // updated.
    const QString id = m_state.user->id;
    return QtConcurrent::run(&m_workers,
                             [adapter, id, currentPassword, newPassword] {
                                 return local_accounts::changePassword(*adapter, id, currentPassword,
                                                                       newPassword);
                             })
        .then(this, [this](const Status& changed) -> Status {
            m_state.isLoading = false;
            Status status = changed ? Status() : fail(changed.error(), "auth:errors.updateFailed");
            if (status)
                m_state.error.reset();
            Q_EMIT stateChanged();
            return status;
        });
}

Status AuthStore::signInWithGoogle()
{
    // Always fails; the signed-in state is left unchanged.
    const Status refused =
        fail(Error{text("auth:errors.googleUnavailable")}, "auth:errors.googleUnavailable");
    Q_EMIT stateChanged();
    return refused;
}

Status AuthStore::resetPassword()
{
    const Status refused = fail(Error{text("auth:errors.resetUnavailable")}, "auth:errors.resetUnavailable");
    Q_EMIT stateChanged();
    return refused;
}

void AuthStore::clearError()
{
    m_state.error.reset();
    Q_EMIT stateChanged();
}

} // namespace core::identity
