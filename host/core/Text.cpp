/*
 * Two strict converters that return an empty string rather than a partial one: UTF-16 to UTF-8 by
 * pairing surrogates and encoding each code point, and a UTF-8 check that decodes each sequence
 * and copies the bytes only when all of them pass.
 */
#include "core/Text.h"

#include <cstddef>

namespace host {
namespace {
// The scan for the terminator stops after this many units, so longer text is cut here.
constexpr std::size_t kMaxUnits = 32767;

bool isHigh(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLow(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Encodes one code point in 1 to 4 bytes: U+00E9 gives 0xC3 0xA9, the lead byte carrying the top
// bits and each follower six more.
void append(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}
}  // namespace

std::string ToUtf8(const char16_t* text)
{
    if (!text)
        return {};
    std::size_t length = 0;
    while (length < kMaxUnits && text[length])
        ++length;
    std::string out;
    // Each unit yields at most three bytes, and a surrogate pair four for its two units, so the
    // string does not need to grow.
    out.reserve(length * 3);
    for (std::size_t i = 0; i < length; ++i) {
        char32_t c = text[i];
        if (isHigh(c)) {
            if (i + 1 >= length || !isLow(text[i + 1]))
                return {};
            // A high surrogate followed by its low one: D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[++i]) - 0xDC00);
        } else if (isLow(c)) {
            return {};
        }
        append(out, c);
    }
    return out;
}

std::string ValidUtf8OrEmpty(const char* text)
{
    if (!text)
        return {};
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (s[i]) {
        const unsigned char lead = s[i];
        std::size_t extra = 0;
        char32_t c = 0, minimum = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, c = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, c = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, c = lead & 0x07, minimum = 0x10000;
        } else {
            return {};
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)  // also stops at the terminating zero
                return {};
            c = (c << 6) | (s[i + k] & 0x3F);
        }
        // Rejects overlong forms such as C0 80, which decodes to 0, below its minimum of 0x80. It
        // also rejects surrogates and leads F5 to F7, which pass the four-byte test but decode
        // past U+10FFFF.
        if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return {};
        i += extra + 1;
    }
    return std::string(text, i);
}

}  // namespace host
