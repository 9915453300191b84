#pragma once
// The inbox as the tests drive it: opened in the harness's window and waited for, and a
// conversation clicked in the list and waited for.
#include "features/inbox/InboxRules.h"
#include "features/inbox/UnifiedInboxScreen.h"
#include "support/ScreenHarness.h"

#include <QListView>
#include <QTextDocument>
#include <QTest>

namespace inboxdriver {

// A tooltip's text as a tooltip shows it: Qt reads one that might be markup as markup.
inline QString shownTooltip(const QString& tooltip)
{
    if (!Qt::mightBeRichText(tooltip))
        return tooltip;
    QTextDocument document;
    document.setHtml(tooltip);
    return document.toPlainText();
}

inline UnifiedInboxScreen* open(ScreenHarness& h, int width)
{
    auto* page = h.mountAs(new UnifiedInboxScreen, width);
    if (!QTest::qWaitFor([&] { return !page->isLoadingConversations(); }, 5000))
        qWarning("the list never loaded");
    return page;
}

// The row of that uid in the list, or -1.
inline int rowOf(UnifiedInboxScreen* page, const QString& uid)
{
    return page->conversationModel()->find([&](const inbox::Row& r) { return inbox::textOf(*r, "uid") == uid; });
}

// Clicks the row of that uid as the user does; false when it is not listed.
inline bool clickRow(UnifiedInboxScreen* page, const QString& uid)
{
    const int index = rowOf(page, uid);
    if (index < 0)
        return false;
    QListView* list = page->conversationList();
    const QModelIndex mi = page->conversationModel()->index(index, 0);
    list->scrollTo(mi);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(mi).center());
    return true;
}

// Waits until that conversation is selected with its thread and customer loaded.
inline bool settled(UnifiedInboxScreen* page, const QString& uid)
{
    return QTest::qWaitFor([&] {
        return page->selectedConversation() && inbox::textOf(*page->selectedConversation(), "uid") == uid
            && !page->isLoadingMessages() && !page->isLoadingCustomer();
    }, 5000);
}

}  // namespace inboxdriver
