#pragma once
// Contacts as text through the clipboard: the export's comma-separated text and the reading
// of pasted lines or a JSON array. Plain functions without coroutines, so the fuzzer can
// build them alone.
#include "core/json/Json.h"

#include <QString>
#include <vector>

namespace crm::exchange {

inline const QString kExportHeader = QStringLiteral("UID,First Name,Last Name,Phone Number,Email,Created At");

// The header line and one line per contact, each ending in a line feed. A field never splits
// its line or its columns (commas, carriage returns and line feeds become spaces), and a field
// that a spreadsheet would run as a formula (also behind a leading double quote or blanks) gets
// a leading "'".
QString exportText(const Json& contacts);

struct ImportResult {
    std::vector<Json> contacts;  // objects to send, in order
    QString error;               // empty when there are contacts
};

// Reads pasted text: a JSON array of objects (sent unchanged), else comma-separated lines by
// position (first name, last name, phone, e-mail). The export's own header (first field "uid")
// maps the columns of the lines after it by name, so a pasted export comes back into the right
// fields; any other header line (first field "first_name") is skipped.
ImportResult parseImport(const QString& pasted);
// The {"contacts": [...]} body of the import request; the contacts are moved into it.
Json importBody(std::vector<Json> contacts);

}  // namespace crm::exchange
