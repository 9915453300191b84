#include "core/platform/DataProtection.h"

#include <QLibrary>
#include <openssl/evp.h>
#include <openssl/opensslv.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <type_traits>
#include <sys/stat.h>
#include <unistd.h>

// Layout of protected data: "CVP1" | 12-byte nonce | ciphertext | 16-byte tag.
namespace platform {
namespace {
constexpr char kMagic[4] = {'C', 'V', 'P', '1'};
constexpr size_t kNonce = 12, kTag = 16, kKey = 32;

// libcrypto is bound on first use, not as the program loads: protected data is first read after
// the first frame, and binding the library with libapp added milliseconds to every start.
struct DpCrypto {
    decltype(&::RAND_bytes) randBytes = nullptr;
    decltype(&::EVP_CIPHER_CTX_new) ctxNew = nullptr;
    decltype(&::EVP_CIPHER_CTX_free) ctxFree = nullptr;
    decltype(&::EVP_CIPHER_CTX_ctrl) ctxCtrl = nullptr;
    decltype(&::EVP_aes_256_gcm) aes256Gcm = nullptr;
    decltype(&::EVP_EncryptInit_ex) encryptInit = nullptr;
    decltype(&::EVP_EncryptUpdate) encryptUpdate = nullptr;
    decltype(&::EVP_EncryptFinal_ex) encryptFinal = nullptr;
    decltype(&::EVP_DecryptInit_ex) decryptInit = nullptr;
    decltype(&::EVP_DecryptUpdate) decryptUpdate = nullptr;
    decltype(&::EVP_DecryptFinal_ex) decryptFinal = nullptr;
    bool ready = false;
};

const DpCrypto& dpCrypto()
{
    static const DpCrypto bound = [] {
        DpCrypto c;
        // The library the headers belong to; it stays loaded for the process.
        QLibrary library(QStringLiteral("crypto"), OPENSSL_VERSION_MAJOR);
        if (!library.load())
            return c;
        bool all = true;
        const auto bind = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name));
            all = all && function;
        };
        bind(c.randBytes, "RAND_bytes");
        bind(c.ctxNew, "EVP_CIPHER_CTX_new");
        bind(c.ctxFree, "EVP_CIPHER_CTX_free");
        bind(c.ctxCtrl, "EVP_CIPHER_CTX_ctrl");
        bind(c.aes256Gcm, "EVP_aes_256_gcm");
        bind(c.encryptInit, "EVP_EncryptInit_ex");
        bind(c.encryptUpdate, "EVP_EncryptUpdate");
        bind(c.encryptFinal, "EVP_EncryptFinal_ex");
        bind(c.decryptInit, "EVP_DecryptInit_ex");
        bind(c.decryptUpdate, "EVP_DecryptUpdate");
        bind(c.decryptFinal, "EVP_DecryptFinal_ex");
        c.ready = all;
        return c;
    }();
    return bound;
}

// Random bytes from libcrypto; false when it cannot give them.
bool dpRandom(std::string& bytes) { return dpCrypto().ready && dpCrypto().randBytes(reinterpret_cast<unsigned char*>(bytes.data()), int(bytes.size())) == 1; }

std::string keyDirectory()
{
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::string(xdg) + "/corvani-os";
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.config/corvani-os";
    // Never a shared folder such as /tmp: another user could plant or swap the key there.
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return std::string(found->pw_dir) + "/.config/corvani-os";
    return {};
}

bool makeDirs(const std::string& path)
{
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            const std::string part = path.substr(0, i);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
    }
    return true;
}

bool readAll(int fd, std::string& out, size_t want)
{
    out.resize(want);
    size_t got = 0;
    while (got < want) {
        ssize_t n = ::read(fd, out.data() + got, want - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    return true;
}

// A key file that cannot be trusted or read (readable by others, another owner, cut short)
// is moved aside so that a new key can be made: the session it protected is lost, but the
// user can sign in again and stay signed in. One line says so, without the key.
void moveAside(const std::string& path, const char* why)
{
    const std::string aside = path + ".unusable-" + std::to_string(::time(nullptr));
    const bool moved = ::rename(path.c_str(), aside.c_str()) == 0;
    std::fprintf(stderr, "corvani: data-protection key %s is unusable (%s); %s%s\n", path.c_str(), why,
                 moved ? "moved aside to " : "could not be moved aside", moved ? aside.c_str() : "");
}

// The per-user key; created on first use with O_EXCL so that two processes agree on one key.
std::optional<std::string> userKey(bool create)
{
    const std::string dir = keyDirectory();
    if (dir.empty())
        return std::nullopt;
    const std::string path = dir + "/data-protection.key";
    std::string key;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st {};
        const bool statted = ::fstat(fd, &st) == 0;
        const char* fault = !statted                 ? "cannot be examined"
            : st.st_uid != ::getuid()                ? "owned by another user"
            : (st.st_mode & 077) != 0                ? "readable by others"
            : st.st_size != off_t(kKey) || !readAll(fd, key, kKey) ? "damaged"
                                                     : nullptr;
        ::close(fd);
        if (!fault)
            return key;
        moveAside(path, fault);
    }
    if (!create || !makeDirs(dir))
        return std::nullopt;
    key.resize(kKey);
    if (!dpRandom(key))
        return std::nullopt;
    std::string tmp = path + ".XXXXXX";
    fd = ::mkostemp(tmp.data(), O_CLOEXEC);  // 0600, a name of its own for every writer
    if (fd < 0)
        return std::nullopt;
    const bool written = ::write(fd, key.data(), kKey) == ssize_t(kKey) && ::fsync(fd) == 0;
    ::close(fd);
    // link() fails when another process won the race; then its key is the one to use.
    const bool linked = written && ::link(tmp.c_str(), path.c_str()) == 0;
    ::unlink(tmp.c_str());
    if (!linked)
        return userKey(false);
    return key;
}

struct CipherCtx {
    EVP_CIPHER_CTX* ctx = dpCrypto().ready ? dpCrypto().ctxNew() : nullptr;
    ~CipherCtx()
    {
        if (ctx)
            dpCrypto().ctxFree(ctx);
    }
};
}  // namespace

std::optional<std::string> protectData(const std::string& plain)
{
    const auto key = userKey(true);
    if (!key)
        return std::nullopt;
    std::string out(kMagic, sizeof kMagic);
    std::string nonce(kNonce, '\0');
    if (!dpRandom(nonce))
        return std::nullopt;
    out += nonce;
    CipherCtx c;
    const DpCrypto& ssl = dpCrypto();
    std::string body(plain.size() + 16, '\0');
    int len = 0, fin = 0;
    auto u = [](std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); };
    if (!c.ctx || ssl.encryptInit(c.ctx, ssl.aes256Gcm(), nullptr, nullptr, nullptr) != 1
        || ssl.ctxCtrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, int(kNonce), nullptr) != 1
        || ssl.encryptInit(c.ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key->data()),
                              reinterpret_cast<const unsigned char*>(nonce.data())) != 1
        || ssl.encryptUpdate(c.ctx, u(body), &len, reinterpret_cast<const unsigned char*>(plain.data()),
                             int(plain.size())) != 1
        || ssl.encryptFinal(c.ctx, u(body) + len, &fin) != 1)
        return std::nullopt;
    body.resize(size_t(len + fin));
    std::string tag(kTag, '\0');
    if (ssl.ctxCtrl(c.ctx, EVP_CTRL_GCM_GET_TAG, int(kTag), tag.data()) != 1)
        return std::nullopt;
    return out + body + tag;
}

std::optional<std::string> unprotectData(const std::string& data)
{
    if (data.size() < sizeof kMagic + kNonce + kTag || data.compare(0, sizeof kMagic, kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    const auto key = userKey(false);
    if (!key)
        return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(data.data() + sizeof kMagic);
    const size_t bodyLen = data.size() - sizeof kMagic - kNonce - kTag;
    const auto* body = nonce + kNonce;
    std::string tag = data.substr(data.size() - kTag);
    std::string plain(bodyLen + 16, '\0');
    CipherCtx c;
    const DpCrypto& ssl = dpCrypto();
    int len = 0, fin = 0;
    if (!c.ctx || ssl.decryptInit(c.ctx, ssl.aes256Gcm(), nullptr, nullptr, nullptr) != 1
        || ssl.ctxCtrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, int(kNonce), nullptr) != 1
        || ssl.decryptInit(c.ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key->data()), nonce) != 1
        || ssl.decryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(plain.data()), &len, body, int(bodyLen)) != 1
        || ssl.ctxCtrl(c.ctx, EVP_CTRL_GCM_SET_TAG, int(kTag), tag.data()) != 1
        || ssl.decryptFinal(c.ctx, reinterpret_cast<unsigned char*>(plain.data()) + len, &fin) != 1)
        return std::nullopt;
    plain.resize(size_t(len + fin));
    return plain;
}

}  // namespace platform
