#pragma once
#include "core/json/Json.h"

#include <QByteArray>
#include <memory>
#include <optional>

namespace cjson {

// A record's JSON as received, shared by the copies of the record: a filtered copy of a long
// list costs a reference, not a tree. Taken as its text, it is read into a tree only when first
// asked for, so a list of thousands holds their bytes rather than their trees. A change copies it
// first when another record shares it.
class SharedJson {
public:
    SharedJson() = default;
    SharedJson(Json value) : _state(std::make_shared<State>(State{{}, std::move(value)})) {}
    // The record as JSON text (which parse() reads; a null when it does not).
    static SharedJson fromText(QByteArray text)
    {
        SharedJson shared;
        shared._state = std::make_shared<State>(State{std::move(text), std::nullopt});
        return shared;
    }
    const Json& get() const
    {
        static const Json none;
        return _state ? tree() : none;
    }
    operator const Json&() const { return get(); }
    Json& edit()
    {
        if (!_state)
            _state = std::make_shared<State>();
        else if (_state.use_count() > 1)
            _state = std::make_shared<State>(State{{}, get()});
        return tree();
    }

private:
    struct State {
        QByteArray text;
        std::optional<Json> tree = Json();
    };
    Json& tree() const
    {
        if (!_state->tree) {
            std::optional<Json> parsed = parse(_state->text);
            _state->tree = parsed ? std::move(*parsed) : Json();
            _state->text.clear();
        }
        return *_state->tree;
    }
    std::shared_ptr<State> _state;
};

}  // namespace cjson
