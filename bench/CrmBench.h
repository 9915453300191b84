#pragma once
// The CRM screen as the client-alone runs of the CRM benchmarks open it.
#include "features/crm/CrmScreen.h"

#include "ListBench.h"

#include <QTest>

namespace bench {

// Takes the parent's session and opens the CRM screen in `window` until it lists `rows`
// contacts; nullptr when it never does.
inline CrmScreen* openContactsAlone(char** argv, QWidget& window, int rows)
{
    adoptParentSession(argv);
    auto* screen = new CrmScreen(false, &window);
    showPage(window, screen);
    return QTest::qWaitFor([&] { return screen->contactModel()->size() == rows; }, 60000) ? screen : nullptr;
}

}  // namespace bench
