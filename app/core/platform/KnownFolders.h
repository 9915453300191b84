#pragma once
#include <QString>

namespace platform {
// The per-user application-support folder: "<roaming app data>/Moltrix Group/Corvani OS".
// The two names come from the program's version block and are part of the storage layout.
QString applicationSupportFolder();
// The user's temporary folder.
QString temporaryFolder();
}  // namespace platform
