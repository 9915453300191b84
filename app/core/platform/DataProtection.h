#pragma once
// Per-user protection of small secrets (the session file). Windows: the user's data
// protection (DPAPI). Elsewhere: AES-256-GCM under a random per-user key kept in a 0600 file.
// Plain C++ so that the Windows source builds with the cross compiler without Qt.
#include <optional>
#include <string>

namespace platform {

// Protected bytes for the current user, or nothing when protection is unavailable.
std::optional<std::string> protectData(const std::string& plain);
// The plain bytes, or nothing when the data was not protected for this user or was altered.
std::optional<std::string> unprotectData(const std::string& protectedBytes);

}  // namespace platform
