#pragma once
// Long lists are read where their reply is read: on the reader thread (for any but a small reply)
// the reply is read (as a document read in place when the reader takes a cjson::View, else as a
// tree) and turned into records, and the painting thread only receives the records to move into
// its model.
#include "core/api/ApiClient.h"
#include "core/api/Result.h"

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// Records of the object elements of the list under `key` of `data`, in order; none when `data`
// is no object or holds no list there. Each element is moved to T::fromJson, so a record that
// keeps part of its row takes it rather than a copy.
template <typename T>
std::vector<T> recordsUnder(Json& data, const char* key = "data")
{
    std::vector<T> out;
    if (!data.is_object())
        return out;
    const auto list = data.find(key);
    if (list == data.end() || !list->is_array())
        return out;
    out.reserve(list->size());
    for (Json& row : *list)
        if (row.is_object())
            out.push_back(T::fromJson(std::move(row)));
    return out;
}

// The same from a document: T::fromJson reads each row in place.
template <typename T>
std::vector<T> recordsUnder(cjson::View data, const char* key = "data")
{
    std::vector<T> out;
    const cjson::View list = data.is_object() ? data.member(key) : cjson::View();
    if (!list.is_array())
        return out;
    out.reserve(list.size());
    for (const cjson::View row : list)
        if (row.is_object())
            out.push_back(T::fromJson(row));
    return out;
}

template <typename T>
struct ReadReply {
    ApiResponse reply;       // its data is read and gone: only whether it was there is kept
    std::optional<T> value;  // what `read` made of the data; nothing when the reply had none
};

// A GET whose data (as sent, "data" not unwrapped) is read by `read` where the client reads it:
// in place from the reply's document when `read` takes a cjson::View, else from its tree.
// `read` must touch nothing but the JSON it is handed, which it may take apart (records move
// what they keep out of it); what it throws makes the reply unreadable, as a converter's
// exception does.
template <typename T, typename Read>
QCoro::Task<ReadReply<T>> fetchRead(QString endpoint, QueryParams query, Read read)
{
    auto slot = std::make_shared<std::optional<T>>();
    ReadReply<T> out;
    if constexpr (std::is_invocable_v<Read, cjson::View>) {
        ViewReader view = [slot, read](cjson::View data) { slot->emplace(read(data)); };
        out.reply = co_await ApiClient::getRead(std::move(endpoint), std::move(query), std::move(view));
    } else {
        Converter convert = [slot, read](Json data) {
            slot->emplace(read(data));
            return Json();  // `data` goes here, where it was read
        };
        out.reply = co_await ApiClient::get(std::move(endpoint), std::move(query), std::move(convert));
    }
    out.value = std::move(*slot);
    co_return out;
}

// The usual outcome of such a read: the records of a success that carried data, else the
// service's message, or `fallback` when it has none.
template <typename T>
Result<T> resultOf(ReadReply<T>&& read, const QString& fallback)
{
    ApiResponse& reply = read.reply;
    if (!reply.success() || !reply.data || !read.value)
        return Result<T>::failure(reply.message.isEmpty() ? fallback : reply.message);
    return Result<T>::success(std::move(*read.value), std::move(reply.message));
}

template <typename T, typename Read>
QCoro::Task<Result<T>> fetchResult(QString endpoint, QueryParams query, QString fallback, Read read)
{
    co_return resultOf(co_await fetchRead<T>(std::move(endpoint), std::move(query), std::move(read)), fallback);
}
