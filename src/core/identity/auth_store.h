#pragma once

#include "core/result.h"
#include "local_accounts.h"

#include <QFuture>
#include <QObject>
#include <QThreadPool>
#include <optional>

namespace core::data {
class Adapter;
}

namespace host {
class DeviceStore;
}

namespace core::identity {

// The offline session: fixed placeholder tokens that only mark it as local (nothing checks them).
struct Session
{
    QString accessToken;
    QString refreshToken;
    qint64 expiresIn = 0;
    qint64 expiresAt = 0; // seconds since the epoch
    QString tokenType;
    SessionUser user;
};

struct AuthState
{
    std::optional<SessionUser> user;
    std::optional<Session> session;
    bool isLoading = false;
    bool isInitialized = false;
    std::optional<Error> error;

    bool isAuthenticated() const { return user.has_value(); }
};

// The one sign-in state every screen reads, and the operations that change it. Lives on the interface
// thread; the slow password work of signIn, signUp and updatePassword runs on a worker and the state is
// updated back on this object's thread before the returned future finishes.
class AuthStore : public QObject
{
    Q_OBJECT

public:
    // The device store key that remembers the signed-in account across restarts.
    static QString rememberedAccountKey() { return QStringLiteral("offline_current_user"); }

    AuthStore(data::Adapter& adapter, host::DeviceStore& device, QObject* parent = nullptr);
    // Waits for password work still running.
    ~AuthStore() override;

    const AuthState& state() const { return m_state; }

    // The start-up check: reopens the remembered account when it is still active; otherwise signed out.
    // Ends initialized in every case; a failure is kept in the state's error.
    void initialize();

    // Signs in with the first active account whose password matches. The e-mail is not used offline.
    QFuture<Status> signIn(const QString& email, const QString& password);
    // Creates an administrator account and signs it in. The e-mail is not used offline.
    QFuture<Status> signUp(const QString& email, const QString& password, const QString& displayName);
    // Forgets the remembered account and the cached query results.
    void signOut();
    // Replaces the signed-in account's password after checking the current one. The code is not used
    // offline.
    QFuture<Status> updatePassword(const QString& currentPassword, const QString& newPassword,
                                   const QString& code = {});

    Status signInWithGoogle();
    Status resetPassword();
    void refreshSession() {}
    void clearError();

Q_SIGNALS:
    void stateChanged();

private:
    void setLoading(bool loading);
    void setSignedIn(const SessionUser& user);
    void setSignedOut();
    Status fail(const Error& error, const char* fallbackKey);
    // Applies the outcome of a sign-in or sign-up on this object's thread.
    Status finishSignIn(const Result<SessionUser>& user, const char* fallbackKey);

    data::Adapter& m_adapter;
    host::DeviceStore& m_device;
    AuthState m_state;
    QThreadPool m_workers;
};

} // namespace core::identity
