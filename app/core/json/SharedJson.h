#pragma once
#include "core/json/Json.h"

#include <memory>

namespace cjson {

// A record's JSON as received, shared by the copies of the record: a filtered copy of a long
// list costs a reference, not a tree. A change copies it first when another record shares it.
class SharedJson {
public:
    SharedJson() = default;
    SharedJson(Json value) : _value(std::make_shared<Json>(std::move(value))) {}
    const Json& get() const
    {
        static const Json none;
        return _value ? *_value : none;
    }
    operator const Json&() const { return get(); }
    Json& edit()
    {
        if (!_value)
            _value = std::make_shared<Json>();
        else if (_value.use_count() > 1)
            _value = std::make_shared<Json>(*_value);
        return *_value;
    }

private:
    std::shared_ptr<Json> _value;
};

}  // namespace cjson
