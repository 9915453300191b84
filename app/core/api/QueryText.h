#pragma once
// How the client spells a request's path and query: the form that goes on the wire and the
// canonical form the request signature covers. Plain text work, kept apart from the network
// code so that it can be fuzzed on its own.
#include <QList>
#include <QPair>
#include <QString>

// An ordered map of text to text (keys unique, insertion order kept).
using QueryParams = QList<QPair<QString, QString>>;

namespace querytext {

// The endpoint up to its query or fragment, with a leading "/".
QString pathPart(const QString& endpoint);
// Parameters of the endpoint's own query (decoded; a later key replaces an earlier one)
// merged with `queryParams`; parameters without a name are left out.
QueryParams merged(const QString& endpoint, const QueryParams& queryParams);
// The query as sent: form encoding ("+" for a blank), "key" alone for an empty value.
QString wire(const QueryParams& params);
// The path and the merged query sorted by key, each part percent-encoded.
QString canonical(const QString& endpoint, const QueryParams& queryParams = {});

}  // namespace querytext
