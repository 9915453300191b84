// DPAPI protection of the session file, run under Wine (or on Windows).
#include "core/platform/DataProtection.h"

#include "check.h"

#include <string>
#include <vector>

using platform::protectData;
using platform::unprotectData;

namespace {
struct Text {
    const char* name;
    std::string plain;
};

const std::vector<Text> texts = {
    {"session JSON", R"({"cv_secure_access_token":"tok-123","cv_secure_auth_info":"{\"role_id\":2}"})"},
    {"non-ASCII", "Zo\xC3\xAB \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x99\x82"},
    {"empty", ""},
    {"embedded NUL", std::string("a\0b", 3)},
    {"large", std::string(200000, 'x')},
};

void roundTrip()
{
    for (const auto& t : texts) {
        // Each text is protected on its own so that one failure is reported by name and the loop
        // moves on without dereferencing an empty result.
        const auto protectedBytes = protectData(t.plain);
        if (!CHECK(protectedBytes.has_value(), std::string("protect: ") + t.name))
            continue;
        // The protected bytes must be non-empty even for the empty text, so the empty case still
        // yields a blob that unprotectData accepts.
        CHECK(!protectedBytes->empty() && *protectedBytes != t.plain, std::string("output differs: ") + t.name);
        // The search is skipped for the empty text, because find of an empty string matches at
        // position 0 and would always fail.
        if (!t.plain.empty())
            CHECK(protectedBytes->find(t.plain) == std::string::npos, std::string("plain text not visible: ") + t.name);
        const auto back = unprotectData(*protectedBytes);
        CHECK(back.has_value() && *back == t.plain, std::string("round trip: ") + t.name);
    }
}

void alteredDataIsRefused()
{
    // A short blob keeps the five positions below spread over every part of the output; the same
    // blob is copied for each flip, so each check alters one bit only.
    const auto blob = protectData("cv_secure_access_token");
    if (!CHECK(blob.has_value(), "protect"))
        return;
    // Bytes across the whole blob: header, key material, cipher text and signature.
    for (size_t at : {size_t(0), blob->size() / 4, blob->size() / 2, blob->size() * 3 / 4, blob->size() - 1}) {
        std::string tampered = *blob;
        // XOR with 0x01 changes exactly one bit at that offset, so a refusal shows that a
        // single-bit change is detected anywhere in the blob.
        tampered[at] = char(tampered[at] ^ 0x01);
        CHECK(!unprotectData(tampered).has_value(), "flipped byte at " + std::to_string(at));
    }
    // Cutting the blob in half, and then by one byte only, checks that a shortened blob is refused
    // rather than decoded to partial text.
    CHECK(!unprotectData(blob->substr(0, blob->size() / 2)).has_value(), "truncated to half");
    CHECK(!unprotectData(blob->substr(0, blob->size() - 1)).has_value(), "last byte missing");
}

void garbageIsRefused()
{
    // The inputs cover no bytes, one byte, readable text that was never protected, and long runs
    // of one repeated byte; none of them came from protectData, so every one must be refused.
    const std::vector<std::pair<const char*, std::string>> garbage = {
        {"empty", ""},
        {"one byte", "x"},
        {"plain JSON", R"({"cv_secure_access_token":"tok"})"},
        {"zeros", std::string(512, '\0')},
        {"noise", std::string(300, '\xA5')},
    };
    for (const auto& [name, bytes] : garbage)
        CHECK(!unprotectData(bytes).has_value(), std::string("garbage: ") + name);
}
}  // namespace

int main()
{
    roundTrip();
    alteredDataIsRefused();
    garbageIsRefused();
    return check::summary("tst_dataprotection_win");
}
