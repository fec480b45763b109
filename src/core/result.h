#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace core {

// What kind of failure an Error is. Screens and callers decide by the code, never by the message text,
// which is translated.
namespace ErrorCode {
inline constexpr char Failed[] = "failed";           // anything unexpected (an SQL error, a file error)
inline constexpr char NotFound[] = "not_found";      // the record is gone or belongs to another business
inline constexpr char Refused[] = "refused";         // a business rule said no; see recordKind/recordId
inline constexpr char Invalid[] = "invalid";         // the input does not pass validation
inline constexpr char Duplicate[] = "duplicate";     // a number or name that must be unique is taken
inline constexpr char TooLarge[] = "too_large";      // does not fit (a trash snapshot over its limit)
inline constexpr char Forbidden[] = "forbidden";     // the acting member lacks the permission
inline constexpr char Busy[] = "busy";               // the file is held elsewhere
} // namespace ErrorCode

// Why an operation did not do what was asked: a ready sentence for the person (already translated when
// it is a refusal), shown unchanged by the screen, and a code that says what kind of failure it is. A
// refusal caused by another record (an invoice that still has payments) names that record's kind and
// id, so a screen can offer to open it.
struct Error
{
    QString message;
    QString code = QString::fromLatin1(ErrorCode::Failed);
    QString recordKind = {};
    QString recordId = {};

    bool is(const char* someCode) const { return code == QLatin1String(someCode); }

    static Error notFound(QString message) { return {std::move(message), QString::fromLatin1(ErrorCode::NotFound)}; }
    static Error invalid(QString message) { return {std::move(message), QString::fromLatin1(ErrorCode::Invalid)}; }
    static Error refused(QString message, QString kind = {}, QString id = {})
    {
        return {std::move(message), QString::fromLatin1(ErrorCode::Refused), std::move(kind), std::move(id)};
    }
    static Error withCode(const char* code, QString message)
    {
        return {std::move(message), QString::fromLatin1(code)};
    }

    friend bool operator==(const Error&, const Error&) = default;
};

// A value or an Error.
template <typename T> class Result
{
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Error error) : m_error(std::move(error)) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return *m_value; }
    T& value() & { return *m_value; }
    // By value, so that `for (auto& x : load().value())` does not outlive the temporary it came from.
    T value() && { return std::move(*m_value); }
    const T* operator->() const { return &*m_value; }
    T* operator->() { return &*m_value; }
    const T& operator*() const { return *m_value; }

    const Error& error() const { return m_error; }

private:
    std::optional<T> m_value;
    Error m_error;
};

// Success, or an Error.
class Status
{
public:
    Status() = default;
    Status(Error error) : m_error(std::move(error)) {}

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *m_error; }
    QString message() const { return m_error ? m_error->message : QString(); }
    QString code() const { return m_error ? m_error->code : QString(); }

private:
    std::optional<Error> m_error;
};

} // namespace core
