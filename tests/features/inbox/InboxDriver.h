#pragma once
// The inbox as the tests drive it: opened in the harness's window and waited for, and a
// conversation clicked in the list and waited for.
#include "core/json/JsonDoc.h"
#include "features/inbox/InboxRules.h"
#include "features/inbox/UnifiedInboxScreen.h"
#include "support/ScreenHarness.h"

#include <QListView>
#include <QTextDocument>
#include <QTest>

namespace inboxdriver {

// A record read from a row as the service would send it, through the reader the client uses.
template <typename Record>
Record recordOf(const Json& row)
{
    const std::optional<cjson::Document> document = cjson::Document::parse(cjson::dump(row));
    return Record::fromJson(document ? document->root() : cjson::View());
}
inline inbox::Conversation conversationOf(const Json& row) { return recordOf<inbox::Conversation>(row); }

// The customer's full name as the pane reads it ("" when none).
inline QString customerFullName(const UnifiedInboxScreen* page)
{
    const std::optional<inbox::Customer>& c = page->customerContext();
    return c && c->fullName ? *c->fullName : QString();
}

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
    if (!QTest::qWaitFor([&] { return !page->isLoadingConversations(); }, kLoadedStepMs))
        qWarning("the list never loaded");
    return page;
}

// The row of that uid in the list, or -1.
inline int rowOf(UnifiedInboxScreen* page, const QString& uid)
{
    return page->conversationModel()->find([&](const inbox::Row& r) { return r->uid.text == uid; });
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

// Waits until that conversation is selected with its thread and customer loaded (a customer
// of megabytes too).
inline bool settled(UnifiedInboxScreen* page, const QString& uid)
{
    return QTest::qWaitFor([&] {
        return page->selectedConversation() && page->selectedConversation()->uid.text == uid
            && !page->isLoadingMessages() && !page->isLoadingCustomer();
    }, kLoadedStepMs);
}

}  // namespace inboxdriver
