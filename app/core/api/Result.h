#pragma once
#include "core/api/ApiResponse.h"

#include <QString>
#include <optional>
#include <utility>

// What a repository hands a screen: typed records, or the text to show instead. Screens
// never see raw JSON or paths.
template <typename T>
class Result {
public:
    static Result success(T value, QString message = {})
    {
        Result r;
        r._value.emplace(std::move(value));
        r._message = std::move(message);
        return r;
    }
    static Result failure(QString message)
    {
        Result r;
        r._message = std::move(message);
        return r;
    }

    bool ok() const { return _value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const { return *_value; }
    T& value() { return *_value; }
    T take() { return std::move(*_value); }
    // The service's message (success or failure), or the fixed text of a failure.
    const QString& message() const { return _message; }

private:
    std::optional<T> _value;
    QString _message;
};

// The usual reading of a reply: a failure carries the service's message, or `fallback` when it
// has none; a success is read by `reader` from the reply's data ("data" unwrapped once), and a
// reader that throws makes it "Failed to parse server response".
template <typename T, typename Reader>
Result<T> readReply(const ApiResponse& reply, const QString& fallback, Reader&& reader)
{
    if (!reply.success())
        return Result<T>::failure(reply.message.isEmpty() ? fallback : reply.message);
    try {
        static const Json none;
        const Json& data = reply.data ? cjson::unwrapData(*reply.data) : none;
        return Result<T>::success(reader(data), reply.message);
    } catch (const std::exception&) {
        return Result<T>::failure(QStringLiteral("Failed to parse server response"));
    }
}

// A reply that carries nothing to read: success with the service's message, or the failure
// with its message (`fallback` when it has none).
inline Result<bool> outcomeOf(const ApiResponse& reply, const QString& fallback)
{
    if (!reply.success())
        return Result<bool>::failure(reply.message.isEmpty() ? fallback : reply.message);
    return Result<bool>::success(true, reply.message);
}
