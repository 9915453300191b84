/*
 * Returns the folder of the module whose code contains this function, found by dladdr on its
 * address.
 */
#include "core/platform/OwnLibrary.h"

#include <QFileInfo>
#include <dlfcn.h>

QString ownLibraryFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ownLibraryFolder), &info) || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}
