/*
 * Decides from the stored auth info whether the signed-in user is the platform administrator. For
 * anyone else, it replaces a page's content with a refusal panel.
 */
#include "features/super_admin/AdminGate.h"

#include "core/auth/TokenManager.h"
#include "shared/controls/StatePanels.h"
#include "shared/page/DataPage.h"

bool AdminGate::allows()
{
    const std::optional<Json>& info = TokenManager::authInfo();
    // No stored info, or an unauthenticated session, is refused before the role is read.
    if (!info || !TokenManager::isAuthenticated())
        return false;
    const Json* role = cjson::find(*info, {"role_id"});
    // "role_id" is tried first, and "user_roles__id" is the fallback.
    if (!role)
        role = cjson::find(*info, {"user_roles__id"});
    if (!role)
        return false;
    // Only the integer 1 or the string "1" is allowed; a float such as 1.0, or any other type, is
    // refused.
    if (role->is_number_integer())
        return role->get<qint64>() == 1;
    return role->is_string() && role->get<std::string>() == "1";
}

bool AdminGate::admit(DataPage* page)
{
    if (allows())
        return true;
    // The refusal shows a shield over the empty state. The header is hidden and the title area
    // disabled, so nothing on the page can be used.
    page->setEmptyState(QStringLiteral("shield"), refusalText, {});
    if (page->header())
        page->header()->hide();
    if (page->titleArea())
        page->titleArea()->setEnabled(false);
    page->showEmpty();
    return false;
}
