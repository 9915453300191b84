// Pasted contacts: the import's reading of comma-separated lines or a JSON array, any bytes.
// Nothing may crash; the reading gives contacts or an error, never both or neither; lines give
// the four text fields; and the export of what was read holds one line per contact.
#include "features/crm/ContactsExchange.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString pasted = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const crm::exchange::ImportResult result = crm::exchange::parseImport(pasted);
    if (result.contacts.empty() == result.error.isEmpty())
        std::abort();
    Json list = Json::array();
    for (const Json& contact : result.contacts) {
        if (!contact.is_object())
            std::abort();
        list.push_back(contact);
    }
    const QString text = crm::exchange::exportText(list);
    if (!text.endsWith(QLatin1Char('\n')) || text.count(QLatin1Char('\n')) != qsizetype(list.size()) + 1)
        std::abort();
    (void)crm::exchange::importBody(result.contacts).dump();
    return 0;
}
