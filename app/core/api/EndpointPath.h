#pragma once
#include "core/api/ApiEndpoints.h"

#include <QString>
#include <QStringList>
#include <initializer_list>

// A feature's own service path with "{name}" placeholders, filled in order with values that
// are each encoded as exactly one path segment, as ApiEndpoints does:
//   EndpointPath("/api/vendor/commerce/product/update/{uid}").with(uid)
// A value that cannot be a segment ("", "." or ".."), or a count of values that does not match
// the placeholders, gives a null path, which ApiClient refuses without sending anything.
class EndpointPath {
public:
    explicit EndpointPath(const QString& pattern);
    explicit EndpointPath(const char* pattern) : EndpointPath(QString::fromUtf8(pattern)) {}

    template <typename... Params>
    QString with(const Params&... params) const
    {
        return fill({PathParam(params)...});
    }

    QString pattern() const { return _pattern; }
    qsizetype placeholderCount() const { return _fixed.size() - 1; }

private:
    QString fill(std::initializer_list<PathParam> params) const;

    QString _pattern;
    QStringList _fixed;  // the text around the placeholders; one more than there are placeholders
};
