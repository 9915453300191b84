// The resources CorvaniOS.exe carries, read back from the built file: the version block, the
// manifest, the icon group and the image's machine and subsystem.
#include "check.h"

#include <windows.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {
// Builds the path of a file in this program's own folder, where the program under test and
// expected.manifest are placed beside it.
std::wstring besideMe(const wchar_t* name)
{
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, n);
    return folder.substr(0, folder.find_last_of(L'\\') + 1) + name;
}

std::string readFile(const std::wstring& path)
{
    // Binary mode keeps the bytes exactly as stored, which the byte-for-byte manifest comparison
    // depends on.
    std::ifstream file(path.c_str(), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::string narrow(const wchar_t* text)
{
    std::string out;
    // Non-ASCII characters become '?' and a null pointer gives an empty string, so a missing
    // version value still yields a printable message.
    for (; text && *text; ++text)
        out += *text < 0x80 ? char(*text) : '?';
    return out;
}

void versionBlock(const std::wstring& exe)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    // When the size is 0 the block is empty and the check below fails before GetFileVersionInfoW
    // is relied on.
    std::string block(size, '\0');
    if (!CHECK(size > 0 && GetFileVersionInfoW(exe.c_str(), 0, size, block.data()), "version block present"))
        return;

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (CHECK(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed, "fixed part")) {
        // MAKELONG(0, 9) puts 9 in the high word and 0 in the low word, and MAKELONG(0, 8) does
        // the same with 8, so the two words together read 9.0.8.0.
        CHECK(fixed->dwFileVersionMS == MAKELONG(0, 9) && fixed->dwFileVersionLS == MAKELONG(0, 8), "file version 9.0.8.0");
        CHECK(fixed->dwProductVersionMS == MAKELONG(0, 9) && fixed->dwProductVersionLS == MAKELONG(0, 8),
              "product version 9.0.8.0");
        CHECK(fixed->dwFileType == VFT_APP, "file type application");
        CHECK(fixed->dwFileOS == 4, "operating system value 4");
        CHECK((fixed->dwFileFlags & fixed->dwFileFlagsMask) == 0, "no flags");
    }

    WORD* translation = nullptr;
    // Each translation entry is two WORDs, 4 bytes in all, so a length of 4 means exactly one
    // language and code page pair.
    if (CHECK(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                             &length) && length == 4,
              "one translation"))
        CHECK(translation[0] == 0x0409 && translation[1] == 1252, "translation 0x0409, 1252");

    const struct {
        const wchar_t* key;
        const char* value;
    } strings[] = {
        {L"CompanyName", "Moltrix Group"},
        {L"FileDescription", "Corvani OS Desktop Application"},
        {L"FileVersion", "9.0.8"},
        {L"InternalName", "corvani_os"},
        {L"OriginalFilename", "CorvaniOS.exe"},
        {L"ProductName", "Corvani OS"},
        {L"ProductVersion", "9.0.8"},
    };
    for (const auto& entry : strings) {
        wchar_t* value = nullptr;
        // The table key joins the translation checked above: language 0409 and code page 04e4,
        // which is 1252 in hexadecimal.
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + entry.key;
        const bool found = VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length);
        CHECK(found && narrow(value) == entry.value, "version string " + narrow(entry.key) + ": " + narrow(value));
    }
    wchar_t* notice = nullptr;
    // Only a non-empty notice is required; its wording is not checked.
    CHECK(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904e4\\LegalCopyright", reinterpret_cast<void**>(&notice),
                         &length) && std::wcslen(notice) > 0,
          "a legal notice");
}

std::string resource(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    const HRSRC found = FindResourceW(module, name, type);
    if (!found)
        return {};
    // The resource memory belongs to the loaded module and is copied into the string, so the
    // result stays valid after FreeLibrary.
    const auto* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
    return std::string(data, SizeofResource(module, found));
}

#pragma pack(push, 2)
// Packed to 2 bytes, each entry is 14 bytes, the layout of an entry in an icon group resource,
// with no padding after the DWORD.
struct GroupIconEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

void manifestAndIcon(const std::wstring& exe)
{
    // Loaded as data and as an image resource only, so the program's code never runs while its
    // resources are read.
    const HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!CHECK(module != nullptr, "program loads as data"))
        return;
    const std::string manifest = resource(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    // The resource must equal expected.manifest byte for byte; the searches below then name the
    // setting that is missing when it differs.
    CHECK(!manifest.empty() && manifest == readFile(besideMe(L"expected.manifest")), "manifest 1 is the written one");
    for (const char* part : {"level=\"asInvoker\" uiAccess=\"false\"", ">PerMonitorV2</dpiAwareness>",
                             "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"})
        CHECK(manifest.find(part) != std::string::npos, std::string("manifest says ") + part);

    const std::string group = resource(module, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    if (!CHECK(group.size() >= 6, "icon group 101"))
        return FreeLibrary(module), void();
    WORD count = 0;
    // The group header is 6 bytes (reserved, type, count); the count is the WORD at offset 4.
    std::memcpy(&count, group.data() + 4, 2);
    // With seven images, the group must be 6 + 7 * 14 = 104 bytes long, with nothing after the
    // last entry.
    CHECK(count == 7 && group.size() == 6 + count * sizeof(GroupIconEntry), "seven images");
    const int sizes[] = {16, 24, 32, 48, 64, 128, 256};
    // The bound of 7 keeps i inside sizes even when count is larger, after the check above has
    // already failed.
    for (WORD i = 0; i < count && i < 7; ++i) {
        GroupIconEntry entry;
        std::memcpy(&entry, group.data() + 6 + i * sizeof entry, sizeof entry);
        // A width or height byte of 0 means 256, since 256 does not fit in a BYTE.
        const int side = entry.width ? entry.width : 256;
        CHECK(side == sizes[i] && (entry.height ? entry.height : 256) == side, "image size " + std::to_string(side));
        CHECK(entry.bitCount == 32, "32 bits at " + std::to_string(side));
        // The image itself: a 32-bit DIB, or a PNG (colour type 6: 8-bit RGBA) for the largest.
        const std::string image = resource(module, MAKEINTRESOURCEW(entry.id), MAKEINTRESOURCEW(3));  // RT_ICON
        // Checks for the 8-byte PNG signature; any other image is read as starting with a
        // BITMAPINFOHEADER.
        const bool png = image.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
        // In a PNG, the signature (8), chunk length (4), chunk type (4), width (4) and height (4)
        // come first, so the bit depth is at offset 24 and the colour type at 25.
        const bool ok = png ? image.size() > 26 && image[24] == 8 && image[25] == 6
                            : image.size() > 16 && reinterpret_cast<const BITMAPINFOHEADER*>(image.data())->biBitCount == 32;
        CHECK(ok, "image data of " + std::to_string(side) + " is 32-bit");
    }
    FreeLibrary(module);
}

void imageKind(const std::wstring& exe)
{
    const std::string file = readFile(exe);
    if (!CHECK(file.size() > 0x200, "program readable"))
        return;
    LONG peOffset = 0;
    // The offset of the PE headers is the 4-byte value at 0x3C in the DOS header.
    std::memcpy(&peOffset, file.data() + 0x3C, 4);
    IMAGE_NT_HEADERS64 headers;
    // Read as the 64-bit header layout, which fits only if the image is PE32+, which the Magic
    // check confirms.
    std::memcpy(&headers, file.data() + peOffset, sizeof headers);
    CHECK(headers.Signature == IMAGE_NT_SIGNATURE, "PE signature");
    CHECK(headers.FileHeader.Machine == IMAGE_FILE_MACHINE_AMD64, "x86-64 machine");
    CHECK(headers.OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC, "PE32+");
    CHECK(headers.OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI, "GUI subsystem");
}
}  // namespace

int main()
{
    const std::wstring exe = besideMe(L"CorvaniOS.exe");
    versionBlock(exe);
    manifestAndIcon(exe);
    imageKind(exe);
    return check::summary("tst_resources_win");
}
