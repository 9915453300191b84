#pragma once
#include "core/json/Json.h"
#include "core/json/RowBytes.h"

#include <memory>
#include <optional>

namespace cjson {

// A record's JSON as received, shared by the copies of the record: a filtered copy of a long
// list costs a reference, not a tree. Taken as its text, it is read into a tree only when first
// asked for, so a list of thousands holds their bytes rather than their trees (and, when the text
// is a row's range of its reply, not even a block of its own). A change copies it first when
// another record shares it.
class SharedJson {
public:
    SharedJson() = default;
    SharedJson(Json value) : _tree(std::make_shared<Json>(std::move(value))) {}
    // The record as JSON text (which parse() reads; a null when it does not).
    static SharedJson fromText(RowBytes text)
    {
        SharedJson shared;
        shared._text = std::move(text);
        shared._fromText = true;
        return shared;
    }
    static SharedJson fromText(QByteArray text) { return fromText(RowBytes::ofText(std::move(text))); }
    static SharedJson fromText(const char* text) { return fromText(QByteArray(text)); }
    const Json& get() const
    {
        static const Json none;
        return _tree || _fromText ? tree() : none;
    }
    operator const Json&() const { return get(); }
    Json& edit()
    {
        if (_tree && _tree.use_count() > 1)
            _tree = std::make_shared<Json>(*_tree);
        return tree();
    }

private:
    mutable RowBytes _text;
    mutable bool _fromText = false;
    mutable std::shared_ptr<Json> _tree;

    Json& tree() const
    {
        if (!_tree) {
            std::optional<Json> parsed = _fromText ? parse(_text.bytes()) : std::nullopt;
            _tree = std::make_shared<Json>(parsed ? std::move(*parsed) : Json());
            _text = {};
            _fromText = false;
        }
        return *_tree;
    }
};

}  // namespace cjson
