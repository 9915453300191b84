#pragma once
#include "core/json/Json.h"
#include "core/json/JsonDoc.h"

#include <QString>
#include <functional>
#include <optional>

// Turns the reply's "data" into what the caller wants; may throw to mark the reply unreadable.
using Converter = std::function<Json(Json)>;
// Reads the reply's data in place, in the reply's own document (records are built straight from
// its text, no tree); may throw to mark the reply unreadable.
using ViewReader = std::function<void(cjson::View data)>;

// The envelope of every service reply; immutable once built.
class ApiResponse {
public:
    int reaction = 2;
    QString message;
    std::optional<Json> data;

    bool success() const { return reaction == 1; }
    // The data when it is a JSON object, else an empty object; read in place, never copied.
    const Json& dataObject() const;

    // Throws std::runtime_error when a field has the wrong type (the reply is then unreadable).
    // The object is taken by value so its "data" is moved into the envelope, never copied.
    static ApiResponse fromJson(Json object, const Converter& fromJson = {});
    // The same envelope read from a document; its data, when there is some, goes to `read` and is
    // kept as null (present, read).
    static ApiResponse fromView(cjson::View object, const ViewReader& read);
    static ApiResponse error(const QString& message);
};
