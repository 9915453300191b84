#include "core/platform/DataProtection.h"

#include <windows.h>
#include <dpapi.h>

#include <limits>

// The session file holds exactly what CryptProtectData returns for the current user: no
// description, no entropy, no prompt, no flags, so files stay readable across versions.
namespace platform {
namespace {
std::optional<std::string> transform(const std::string& in, bool protect)
{
    if (in.size() > std::numeric_limits<DWORD>::max())
        return std::nullopt;
    DATA_BLOB input{DWORD(in.size()), reinterpret_cast<BYTE*>(const_cast<char*>(in.data()))};
    DATA_BLOB output{};
    const BOOL ok = protect
        ? CryptProtectData(&input, nullptr, nullptr, nullptr, nullptr, 0, &output)
        : CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, 0, &output);
    if (!ok)
        return std::nullopt;
    std::string result;
    if (output.pbData && output.cbData)
        result.assign(reinterpret_cast<const char*>(output.pbData), output.cbData);
    LocalFree(output.pbData);
    return result;
}
}  // namespace

std::optional<std::string> protectData(const std::string& plain)
{
    return transform(plain, true);
}

std::optional<std::string> unprotectData(const std::string& protectedBytes)
{
    return transform(protectedBytes, false);
}

}  // namespace platform
