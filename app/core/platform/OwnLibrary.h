#pragma once
#include <QString>

// The folder of the library (or program) this code was linked into: modules it loads itself
// travel beside it.
QString ownLibraryFolder();
