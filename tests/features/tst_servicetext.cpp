// Hostile service text across screens, against the in-process devserver: a record's name or
// title of megabytes, or a refusal of megabytes, shows capped on every label, tooltip and painted
// row (laying the whole text out froze the window for seconds), an edit form still sends the whole
// text back, and a tooltip of a record's text shows markup as typed. A message body of megabytes
// is measured and painted capped in the threads and the lists, and copying it gives all of it.
// Drop-down items and the accessible names of widgets and list rows are capped like a label, and a
// drop-down keeps its form within the page. Long-form texts (descriptions, notes, answers, release
// notes) are laid out whole up to a message body's bound.
#include "core/api/ApiClient.h"
#include "support/ScreenHarness.h"

#include "devserver/Routes.h"
#include "features/about/AboutScreen.h"
#include "features/ai_agents/AiAgentsScreen.h"
#include "features/billing/BillingHistoryScreen.h"
#include "features/billing/CashfreeCheckoutDialog.h"
#include "features/billing/OfflinePaymentDialog.h"
#include "features/billing/SubscriptionScreen.h"
#include "features/ai_agents/AiAgentsScreen.h"
#include "features/chatbot/ChatbotSettingsScreen.h"
#include "features/campaigns/CampaignsScreen.h"
#include "features/campaigns/CreateCampaignSheet.h"
#include "features/commerce/CommerceScreen.h"
#include "features/commerce/dialogs/ProductDetailSheet.h"
#include "features/commerce/dialogs/ProductFormDialog.h"
#include "features/commerce/dialogs/StockAdjustDialog.h"
#include "features/crm/ContactProfileSheet.h"
#include "features/crm/CrmDialogs.h"
#include "features/crm/CrmScreen.h"
#include "features/follow_ups/FollowUpsScreen.h"
#include "features/inbox/InboxDriver.h"
#include "features/leads/LeadDetailScreen.h"
#include "features/super_admin/AdminBillingPlansView.h"
#include "features/templates/TemplatesScreen.h"
#include "features/super_admin/AdminPaymentsInvoicesView.h"
#include "features/super_admin/AdminVendorsView.h"
#include "features/super_admin/console/AdminContentSeoView.h"
#include "features/super_admin/governance/AdminSystemGovernanceView.h"
#include "features/team/TeamMembersScreen.h"
#include "features/whatsapp/screens/WhatsAppCenterScreen.h"
#include "features/whatsapp/screens/WhatsAppChatScreen.h"
#include "features/whatsapp/screens/WhatsAppPhoneNumbersDialog.h"
#include "features/whatsapp/screens/WhatsAppQrScreen.h"
#include "features/workflows/WorkflowEditorDialog.h"
#include "features/workflows/WorkflowsScreen.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/TabStrip.h"
#include "shared/dialogs/Sheets.h"
#include "shared/list/CardColumn.h"
#include "shared/list/RecordList.h"
#include "shared/platform/Clipboard.h"
#include "features/SaveScreenshot.h"
#include "support/EditKeys.h"
#include "support/PaintedText.h"
#include "support/UiWatchdog.h"
#include "support/WindowInput.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QToolButton>
#include <QDateTime>
#include <QLabel>
#include <QPaintEngine>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>

namespace {

// A tooltip's text as QToolTip shows it: one that might be markup is read as markup.
QString shownTooltip(const QString& tooltip, bool* hasImage = nullptr)
{
    QTextDocument document;
    if (Qt::mightBeRichText(tooltip))
        document.setHtml(tooltip);
    else
        document.setPlainText(tooltip);
    if (hasImage)
        *hasImage = document.toHtml().contains(QLatin1String("<img"), Qt::CaseInsensitive);
    return document.toPlainText();
}

enum class Screen {
    teamMember,
    catalogue,
    productSheet,
    consolePlan,
    consoleCurrenciesRefused,
    vendorList,
    approvalsRefused,
    billingHistory,
    subscriptionPlan,
    subscriptionInvoice,
    checkoutRefused,
    offlineRecipientRefused,
    inboxTemplatesRefused,
    newContactGroup,
    newCampaignTemplate,
    workflowTrigger,
    aiEngineModel,
    governanceTimeZone,
};

bool onConsole(Screen screen)
{
    return (screen >= Screen::consolePlan && screen <= Screen::approvalsRefused) || screen == Screen::governanceTimeZone;
}

constexpr qsizetype kRecordSize = 5 << 20;   // a name or title
constexpr qsizetype kMessageSize = 2 << 20;  // a refusal

const QString kMarker = QStringLiteral("Hostile ");
constexpr int kWindowWidth = 1280;  // as the harness mounts a page

// A text of megabytes and its UTF-8 for the devserver, built once per run: every row that
// seeds or compares it shares them (QString shares its data), rather than building its own.
struct BuiltText {
    QString text;
    std::string utf8;
};
template <typename Make>
const BuiltText& builtOnce(const QString& key, Make make)
{
    static std::map<QString, BuiltText> built;
    auto it = built.find(key);
    if (it == built.end()) {
        QString text = make();
        std::string utf8 = text.toStdString();
        it = built.emplace(key, BuiltText{std::move(text), std::move(utf8)}).first;
    }
    return it->second;
}

const BuiltText& hostileText(qsizetype size)
{
    return builtOnce(QStringLiteral("hostile %1").arg(size), [size] { return kMarker + QString(size - kMarker.size(), u'w'); });
}
QString hostile(qsizetype size) { return hostileText(size).text; }

// A form that loads a record's text into a field and sends it back: a line edit, or a
// multi-line field.
enum class RecordForm {
    productImage,
    productDescription,
    chatbotSchedule,
    chatbotFallback,
    workflowTitle,
    agentInstructions,
    consoleCss,
};

bool multiLine(RecordForm form)
{
    return form == RecordForm::productDescription || form == RecordForm::chatbotFallback
           || form == RecordForm::agentInstructions || form == RecordForm::consoleCss;
}

// Where that form sends the text, under which name.
struct Sent {
    QByteArray path;
    std::string key;
};
Sent sentBy(RecordForm form)
{
    switch (form) {
    case RecordForm::productImage: return {"/api/vendor/commerce/product/update/", "image_url"};
    case RecordForm::productDescription: return {"/api/vendor/commerce/product/update/", "description"};
    case RecordForm::chatbotSchedule: return {"/api/vendor/bot/settings", "bot_business_hours"};
    case RecordForm::chatbotFallback: return {"/api/vendor/bot/settings", "fallback_message"};
    case RecordForm::workflowTitle: return {"/api/vendor/automation/workflow/save", "title"};
    case RecordForm::agentInstructions: return {"/api/vendor/ai-agents/sections/general", "instructions"};
    case RecordForm::consoleCss: return {"/api/central/custom-styling/save", "custom_css"};
    }
    return {};
}

// A record's text of `size` characters in words, ending in a letter (the forms trim): one
// line, or lines of a stylesheet's length.
QString recordText(qsizetype size, bool lines = false)
{
    return builtOnce(QStringLiteral("record %1 %2").arg(size).arg(lines), [size, lines] {
               QString text = QStringLiteral("https://cdn.sunrise.test/");
               text.reserve(size);
               while (text.size() < size)
                   text += lines ? QStringLiteral("cold pressed groundnut oil, filtered twice and bottled in glass;\n")
                                 : QStringLiteral("cold pressed ");
               text.truncate(size);
               text[size - 1] = u'z';
               return text;
           }).text;
}

// Scrolled into view, wherever it sits, and clicked as a user clicks it.
void clickInView(QWidget* widget, QPoint at)
{
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(up))
            scroll->ensureWidgetVisible(widget);
    QApplication::processEvents();
    WindowInput::click(widget, at);
}

// Where a message body shows: a thread paints it whole in its bubble, a list its preview.
enum class Thread { inbox, whatsAppChat, whatsAppCentre };

const QString kRahul = QStringLiteral("ct_51a8e2d9c4");  // a WhatsApp conversation of the demo

// The last word a capped message body shows, and the first it leaves out.
const QString kLastShown = QStringLiteral("Lastshown");
const QString kFirstCut = QStringLiteral("Firstcut");

// A message of `size` characters, in words as a customer writes them, with kLastShown
// just before the message cap and kFirstCut just after it.
QString hostileBody(qsizetype size)
{
    QString body = kMarker;
    body.reserve(size);
    while (body.size() < size)
        body += QStringLiteral("wwwwwwwww ");
    body.truncate(size);
    body.replace(kMaxMessageBodyChars - kLastShown.size() - 1, kLastShown.size() + 1, u' ' + kLastShown);
    body.replace(kMaxMessageBodyChars, kFirstCut.size() + 1, kFirstCut + u' ');
    return body;
}

// Long-form texts, and where each shows.
enum class LongText {
    productDescription,
    sandboxAnswer,
    leadNotes,
    customerNotes,
    inquiryMessage,
    timelineDescription,
    releaseNotes,
    feedbackComment,
    offlineInstructions,
    moderatorFeedback,
    templateCard,
    inboxTemplatePicker,
    chatTemplateSelector,
    followUpNotes,
    agentDescription,
};

const QString kLongMarker = QStringLiteral("Longform ");
constexpr QChar kLongLetter = u'\u00e6';  // a letter no screen shows of its own
constexpr qsizetype kOrdinaryLong = 1813;  // a real product description's length

// A long-form text of `size` characters: words as a person writes them, or one run of letters.
const BuiltText& longText(qsizetype size, bool words)
{
    return builtOnce(QStringLiteral("long %1 %2").arg(size).arg(words), [size, words] {
        QString text = kLongMarker;
        text.reserve(size);
        if (words) {
            while (text.size() < size)
                text += QString(8, kLongLetter) + u' ';
            text.truncate(size);
            text.back() = kLongLetter;
        } else {
            text += QString(size - text.size(), kLongLetter);
        }
        return text;
    });
}
}  // namespace

Q_DECLARE_METATYPE(Screen)
Q_DECLARE_METATYPE(Thread)
Q_DECLARE_METATYPE(RecordForm)
Q_DECLARE_METATYPE(LongText)

class ServiceTextTest : public QObject {
    Q_OBJECT
    ScreenHarness f;

    // What the open windows show: label texts, tooltips and the text they paint.
    // What the open windows show and name: label texts, drop-down items, tooltips, the text they
    // paint, and the accessible names of widgets and of list rows as a screen reader reads them.
    struct Shown {
        QStringList texts;
        QStringList tooltips;
        QStringList names;
    };
    Shown shown() const
    {
        Shown out;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            for (QLabel* label : top->findChildren<QLabel*>())
                if (label->isVisibleTo(top))
                    out.texts << label->text();
            for (QComboBox* box : top->findChildren<QComboBox*>())
                for (int i = 0; i < box->count(); ++i)
                    out.texts << box->itemText(i);
            for (QWidget* w : top->findChildren<QWidget*>()) {
                if (!w->toolTip().isEmpty())
                    out.tooltips << w->toolTip();
                out.names << w->accessibleName();
            }
            for (QAbstractItemView* view : top->findChildren<QAbstractItemView*>()) {
                QAccessibleInterface* rows = view->isVisibleTo(top) ? QAccessible::queryAccessibleInterface(view) : nullptr;
                for (int i = 0; rows && i < qMin(rows->childCount(), 60); ++i)
                    if (QAccessibleInterface* row = rows->child(i))
                        out.names << row->text(QAccessible::Name);
            }
            TextDevice device(top->size());
            top->render(&device);
            out.texts << device.texts();
        }
        return out;
    }
    // The open windows as pictures, when screenshots are asked for (scripts/screenshots).
    void saveWindows(const QString& name) const
    {
        int n = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                saveScreenshot(top, QStringLiteral("servicetext_%1_%2").arg(name).arg(n++));
    }
    bool showsCapped() const
    {
        const auto capped = [](const QString& t) { return t.contains(kMarker + QStringLiteral("w")) && t.endsWith(QChar(0x2026)); };
        // The labels first: each poll that renders every window costs the test, not the screen.
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QLabel* label : top->isVisible() ? top->findChildren<QLabel*>() : QList<QLabel*>())
                if (label->isVisibleTo(top) && capped(label->text()))
                    return true;
        for (const QString& t : shown().texts)
            if (capped(t))
                return true;
        return false;
    }

    Json& products() { return f.server.collection(1, "commerce_products"); }

    // A message of Rahul's, `secondsAgo` old: the newest one is his conversation's preview.
    void seedMessage(const QString& uid, const QString& text, int secondsAgo)
    {
        const QString at = QDateTime::currentDateTimeUtc().addSecs(-secondsAgo).toString(Qt::ISODate);
        f.server.workspace(1)["messages"].push_back(Json{{"uid", uid.toStdString()}, {"contact_uid", kRahul.toStdString()},
                                                         {"message", text.toStdString()}, {"is_incoming", true},
                                                         {"status", "read"}, {"messaged_at", at.toStdString()}});
    }

    CommerceScreen* openCatalogue()
    {
        auto* hub = f.mountAs(new CommerceScreen);
        hub->tabs()->setCurrentIndex(CommerceScreen::catalogTab);
        if (!f.waitForFace(hub->catalog(), DataPage::Face::content, kLoadedStepMs))
            qWarning("the catalogue did not load");
        return hub;
    }

    // Seeds `text` as the record's text `form` loads, opens the form; returns the field's edit.
    QWidget* openWith(RecordForm form, const QString& text)
    {
        const std::string value = text.toStdString();
        switch (form) {
        case RecordForm::productImage:
        case RecordForm::productDescription: {
            Json& product = products().back();
            product["title"] = "Cold Pressed Groundnut Oil";
            product[form == RecordForm::productImage ? "image_url" : "description"] = value;
            CommerceScreen* hub = openCatalogue();
            const int row = hub->catalogueModel()->find(
                [](const commerce::Product& p) { return p.title() == QLatin1String("Cold Pressed Groundnut Oil"); });
            commerce::ProductFormDialog* dialog = row >= 0 ? hub->_openEditProductDialog(row) : nullptr;
            if (!dialog)
                return nullptr;
            QSignalSpy loaded(dialog, &commerce::ProductFormDialog::categoriesLoaded);
            loaded.wait(kEventWaitMs);
            return form == RecordForm::productImage ? static_cast<QWidget*>(dialog->imageField()->controller())
                                                    : dialog->descriptionField();
        }
        case RecordForm::chatbotSchedule:
        case RecordForm::chatbotFallback: {
            Json& settings = f.server.workspace(1)["bot_settings"];
            settings["business_hours_enabled"] = true;
            settings[form == RecordForm::chatbotSchedule ? "business_hours" : "fallback_message"] = value;
            auto* page = f.mountAs(new ChatbotSettingsScreen);
            if (!QTest::qWaitFor([page] { return page->settingsShown(); }, kEventWaitMs))
                return nullptr;
            return form == RecordForm::chatbotSchedule ? static_cast<QWidget*>(page->schedule()) : page->fallback();
        }
        case RecordForm::workflowTitle: {
            Json& workflow = f.server.workspace(1)["workflows"][0];
            workflow["title"] = value;
            auto* dialog = new WorkflowEditorDialog(workflow, {}, f.mount(new QWidget));
            dialog->open();
            return f.waitFor<QLineEdit>(QStringLiteral("workflowTitleField"));
        }
        case RecordForm::agentInstructions: {
            f.server.workspace(1)["ai_agents"]["sections"]["general"]["instructions"] = value;
            f.mountLoaded(new AiAgentsScreen, "the AI agents page");
            if (!f.waitFor(QStringLiteral("agentConfigure_general")) || !f.click(QStringLiteral("agentConfigure_general")) || !f.sheet())
                return nullptr;
            return f.waitFor<QPlainTextEdit>(QStringLiteral("configureInstructions"));
        }
        case RecordForm::consoleCss: {
            f.init(ScreenHarness::kAdminEmail);
            f.server.data()["central"]["custom_styling"] = Json{{"custom_css", value}, {"custom_js", ""}};
            auto* view = f.mountLoaded(new AdminContentSeoView, "the content view");
            view->tabs()->setCurrentIndex(2);
            return f.waitFor<QPlainTextEdit>(QStringLiteral("customCss"));
        }
        }
        return nullptr;
    }

    // Presses the button that saves `form`.
    void submit(RecordForm form)
    {
        const QString name = form == RecordForm::chatbotSchedule || form == RecordForm::chatbotFallback ? QStringLiteral("saveSettingsButton")
                             : form == RecordForm::consoleCss                                            ? QStringLiteral("saveStylingButton")
                                                                                                         : QStringLiteral("submitButton");
        auto* button = f.find<QPushButton>(name);
        QVERIFY(button);
        clickInView(button, button->rect().center());
    }
    // What `form` sent of its text, once saved; nothing when it sent nothing.
    std::optional<QString> sentText(RecordForm form, int waitMs = kEventWaitMs)
    {
        const Sent sent = sentBy(form);
        const auto request = f.waitForRequest("POST", sent.path, waitMs);
        if (!request)
            return std::nullopt;
        return QString::fromStdString(ScreenHarness::bodyOf(*request).value(sent.key, std::string()));
    }
    // saveWindows at the widths the client is looked at: 1280 and 700 px.
    void saveWindowsAtBothWidths(const QString& name) const
    {
        for (int width : {1280, 700}) {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->isWindow() && !qobject_cast<QDialog*>(top))
                    top->resize(width, 720);
            QCoreApplication::processEvents();
            saveWindows(QStringLiteral("%1_%2").arg(name).arg(width));
        }
    }
    // The Replace button of the kept text in `input` (a line edit or a multi-line field's edit).
    static QToolButton* replaceButtonOf(QWidget* input)
    {
        QWidget* field = qobject_cast<QPlainTextEdit*>(input) ? input->parentWidget() : input;
        return field->findChild<QToolButton*>(QStringLiteral("keptReplace"));
    }
    // The refusal of an insertion too long for its field, where it can be seen.
    static bool saysNotInserted()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QLabel* error : top->findChildren<QLabel*>(QStringLiteral("fieldError")))
                if (top->isVisible() && error->isVisibleTo(top) && error->text().startsWith(QStringLiteral("Not inserted")))
                    return true;
        return false;
    }

    // Seeds the hostile text for `screen` and opens it.
    void open(Screen screen)
    {
        const std::string& record = hostileText(kRecordSize).utf8;
        const QString message = hostile(kMessageSize);
        const Json plan{{"uid", "plan_growth"}, {"name", "Growth"}, {"price", 1499}};
        if (onConsole(screen))
            f.init(ScreenHarness::kAdminEmail);  // the console's views
        switch (screen) {
        case Screen::teamMember:
            f.server.collection(1, "team_members")[0]["name"] = record;
            f.mountLoaded(new TeamMembersScreen, "the team page");
            break;
        case Screen::catalogue:
            products().back()["title"] = record;
            openCatalogue();
            break;
        case Screen::productSheet: {
            products().back()["title"] = record;
            CommerceScreen* hub = openCatalogue();
            const int row = hub->catalogueModel()->find([](const commerce::Product& p) { return p.title().startsWith(kMarker); });
            hub->_openProductDetail(row);
            break;
        }
        case Screen::consolePlan:
            f.server.data()["central"]["plans"][0]["title"] = record;
            f.mountLoaded(new AdminBillingPlansView, "plans");
            break;
        case Screen::consoleCurrenciesRefused:
            f.replyWith("GET", QStringLiteral("/api/central/pricing/currencies"), DevServer::Reply::fail(message, 500));
            f.mountLoaded(new AdminBillingPlansView, "plans");
            break;
        case Screen::vendorList:
            f.server.data()["vendors"][0]["title"] = record;
            f.mountLoaded(new AdminVendorsView, "vendors");
            break;
        case Screen::approvalsRefused:
            f.replyWith("GET", QStringLiteral("/api/central/manual-payments/queue"), DevServer::Reply::fail(message, 500));
            f.mountLoaded(new AdminPaymentsInvoicesView, "payments")->tabs()->setCurrentIndex(1);
            break;
        case Screen::billingHistory:
            f.server.collection(1, "billing_invoices")[0]["invoice_number"] = record;
            f.mountLoaded(new BillingHistoryScreen, "billing history");
            break;
        case Screen::subscriptionPlan:
            f.server.workspace(1)["subscription"]["plan_title"] = record;
            f.mount(new SubscriptionScreen);
            break;
        case Screen::subscriptionInvoice:
            f.server.collection(1, "billing_invoices")[0]["invoice_number"] = record;
            f.mountAs(new SubscriptionScreen)->tabs()->setCurrentIndex(SubscriptionScreen::invoicesTab);
            break;
        case Screen::checkoutRefused: {
            f.replyWith("POST", QStringLiteral("/api/vendor/billing/create-checkout-session"), DevServer::Reply::fail(message, 422));
            QWidget* host = f.mount(new QWidget);
            auto* dialog = new CashfreeCheckoutDialog(plan, [] {}, host);
            dialog->show();
            QVERIFY(f.click(QStringLiteral("primaryAction")));
            QTRY_COMPARE(dialog->state(), CheckoutState::failure);
            break;
        }
        case Screen::offlineRecipientRefused: {
            f.replyWith("GET", QStringLiteral("/api/vendor/billing/offline-payment-details"), DevServer::Reply::fail(message, 500));
            QWidget* host = f.mount(new QWidget);
            auto* dialog = new OfflinePaymentDialog(plan, [] {}, host);
            dialog->show();
            QTRY_VERIFY(!dialog->isLoading());
            break;
        }
        case Screen::inboxTemplatesRefused: {
            f.replyWith("GET", QStringLiteral("/api/vendor/templates"), DevServer::Reply::fail(message, 500));
            UnifiedInboxScreen* page = inboxdriver::open(f, 1280);
            const QString closed = QStringLiteral("ct_2f9b6e3d58");  // a WhatsApp conversation two days quiet
            QVERIFY(inboxdriver::clickRow(page, closed) && inboxdriver::settled(page, closed));
            QVERIFY(f.click(QStringLiteral("templateButton")));
            QVERIFY(f.sheet(kLoadedStepMs));
            break;
        }
        case Screen::newContactGroup: {
            f.server.collection(1, "crm_groups")[0]["title"] = record;
            auto* crm = f.mountAs(new CrmScreen);
            QTRY_VERIFY_WITH_TIMEOUT(!crm->groups().empty(), kLoadedStepMs);
            // The contacts tab's group filter chips are a row of chips of their own.
            crm->tabs()->setCurrentIndex(CrmScreen::groupsTab);
            QVERIFY(crm->_showCreateContactDialog());
            QVERIFY(f.waitFor<QComboBox>(QStringLiteral("groupChoice"), kLoadedStepMs));
            break;
        }
        case Screen::newCampaignTemplate: {
            f.server.collection(1, "templates")[0]["name"] = record;
            auto* campaigns = f.mountLoaded(new CampaignsScreen, "campaigns");
            CreateCampaignSheet* sheet = campaigns->_showCreateCampaignSheet();
            QTRY_VERIFY_WITH_TIMEOUT(sheet->isLoaded(), kLoadedStepMs);
            QVERIFY(f.waitFor<QComboBox>(QStringLiteral("campaignTemplate"), kLoadedStepMs));
            break;
        }
        case Screen::workflowTrigger: {
            Json& workflow = f.server.collection(1, "workflows")[0];
            workflow["trigger"] = record;  // a source this build does not list
            f.mountLoaded(new WorkflowsScreen, "workflows")->openEditor(workflow);
            QVERIFY(f.waitFor<QComboBox>(QStringLiteral("triggerBox"), kLoadedStepMs));
            break;
        }
        case Screen::aiEngineModel: {
            f.server.workspace(1)["ai_agents"]["engine"]["model"] = record;
            f.mountLoaded(new AiAgentsScreen, "AI agents")->tabs()->setCurrentIndex(1);
            QVERIFY(f.waitFor<QComboBox>(QStringLiteral("engineModel"), kLoadedStepMs));
            break;
        }
        case Screen::governanceTimeZone: {
            Json& settings = f.server.data()["central"]["platform_settings"];
            if (!settings.is_object())
                settings = Json::object();
            settings["timezone"] = record;
            auto* view = f.mountAs(new AdminSystemGovernanceView);
            QTRY_VERIFY_WITH_TIMEOUT(view->pagesCurrent(), kLoadedStepMs);
            view->tabs()->setCurrentIndex(AdminSystemGovernanceView::platformTab);
            QVERIFY(f.waitFor<QComboBox>(QStringLiteral("settingsTimezone"), kLoadedStepMs));
            break;
        }
        }
    }

    // After a drop-down showed a hostile item capped, its form sends the whole value it loaded.
    void sendsTheWholeChoice(Screen screen)
    {
        const char* path = screen == Screen::aiEngineModel ? "/api/vendor/ai-agents/save" : "/api/central/settings/save";
        const char* key = screen == Screen::aiEngineModel ? "model" : "timezone";
        f.server.clearRequests();
        QVERIFY(f.click(QString::fromLatin1(screen == Screen::aiEngineModel ? "saveEngineButton" : "saveSettings")));
        const auto save = f.waitForRequest("POST", path, kLoadedStepMs);
        QVERIFY(save);
        const QString sent = QString::fromStdString(ScreenHarness::bodyOf(*save).value(key, std::string()));
        QCOMPARE(sent.size(), kRecordSize);
        QVERIFY(sent == hostile(kRecordSize));
    }

    // Opens the screen that shows `text` as the long-form text `site`; returns the widget that
    // lays it out.
    QWidget* openLong(LongText site, const BuiltText& text)
    {
        const std::string& stored = text.utf8;
        const auto label = [this](const char* name) -> QWidget* {
            QLabel* found = nullptr;
            (void)QTest::qWaitFor(
                [&] {
                    for (QWidget* top : QApplication::topLevelWidgets())
                        for (QLabel* l : top->findChildren<QLabel*>(QString::fromLatin1(name)))
                            if (l->isVisibleTo(top) && l->text().startsWith(kLongMarker))
                                found = l;
                    return found != nullptr;
                },
                kLoadedStepMs);
            if (!found)
                qWarning("no label %s shows the text", name);
            return found;
        };
        switch (site) {
        case LongText::productDescription: {
            products().back()["description"] = stored;
            CommerceScreen* hub = openCatalogue();
            hub->_openProductDetail(hub->catalogueModel()->find(
                [](const commerce::Product& p) { return p.description().startsWith(kLongMarker); }));
            return label("productSheetDescription");
        }
        case LongText::sandboxAnswer:
            f.replyWith("POST", QStringLiteral("/api/vendor/ai/test-connection"), DevServer::Reply::ok(Json{{"reply", stored}}));
            f.mountLoaded(new AiAgentsScreen, "AI agents");
            if (!f.click(QStringLiteral("liveSandboxButton")) || !f.sheet(kLoadedStepMs))
                return nullptr;
            f.type(QStringLiteral("sandboxQuestion"), QStringLiteral("Do you ship to Goa?"));
            f.key(QStringLiteral("sandboxQuestion"), Qt::Key_Return);
            return label("sandboxResult");
        case LongText::leadNotes: {
            for (Json& row : f.server.collection(1, "leads"))
                if (row.value("uid", std::string()) == "ld_9e3c41b7a0")
                    row["notes"] = stored;
            f.mount(new QWidget);
            auto* lead = new LeadDetailScreen(QStringLiteral("ld_9e3c41b7a0"));
            f.navigator->push(lead);
            return label("leadNotes");
        }
        case LongText::customerNotes: {
            f.server.collection(1, "contacts")[0]["notes"] = stored;  // Rahul's
            UnifiedInboxScreen* page = inboxdriver::open(f, kWindowWidth);
            if (!inboxdriver::clickRow(page, kRahul) || !inboxdriver::settled(page, kRahul))
                return nullptr;
            return label("customerNotes");
        }
        case LongText::inquiryMessage: {
            f.init(ScreenHarness::kAdminEmail);
            f.server.data()["central"]["inquiries"] = Json::array({Json{
                {"uid", "inq_long"}, {"name", "Meera Iyer"}, {"subject", "Bulk pricing"}, {"status", 1}, {"message", stored}}});
            auto* view = f.mountAs(new AdminSystemGovernanceView);
            (void)QTest::qWaitFor([view] { return view->pagesCurrent(); }, kLoadedStepMs);
            view->tabs()->setCurrentIndex(AdminSystemGovernanceView::inquiriesTab);
            auto* cards = view->findChild<CardColumn*>(QStringLiteral("inquiryCards"));
            return cards ? cards->viewport() : nullptr;
        }
        case LongText::timelineDescription: {
            Json& activity = f.server.collection(1, "contact_activity")[0];
            activity["description"] = stored;
            const QString contact = QString::fromStdString(activity["contact_uid"].get<std::string>());
            auto* crm = f.mountAs(new CrmScreen);
            if (!f.waitForFace(crm->contacts(), DataPage::Face::content, kLoadedStepMs))
                return nullptr;
            QSignalSpy opened(crm, &CrmScreen::profileOpened);
            crm->_showContactDetail(crm->contactModel()->find([&](const crm::CrmContact& c) { return c.uid == contact; }));
            if (opened.isEmpty() && !opened.wait(kLoadedStepMs))
                return nullptr;
            TabStrip* tabs = opened.first().first().value<crm::ContactProfileSheet*>()->tabs();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(crm::ContactProfileSheet::timelineTab).center());
            CardColumn* entries = nullptr;
            (void)QTest::qWaitFor([&] { return (entries = f.window->findChild<CardColumn*>(QStringLiteral("timelineEntries"))) && entries->isVisible(); }, kLoadedStepMs);
            return entries ? entries->viewport() : nullptr;
        }
        case LongText::releaseNotes: {
            const QString installer = QStringLiteral("CorvaniOS_Setup_9.1.2.exe");
            f.server.setDownloadFile(installer, "not an installer");
            f.server.publishRelease(Json{{"platform", "windows"}, {"latest_version", "9.1.2"}, {"latest_version_code", 912},
                                         {"is_mandatory", true}, {"sha256", std::string(64, '0')},
                                         {"file_size_formatted", "24.8 MB"}, {"release_notes", stored},
                                         {"direct_platform_download_url",
                                          (f.server.origin() + QStringLiteral("/download/app/") + installer).toStdString()}});
            f.mount(new AboutScreen);
            if (!f.click(QStringLiteral("checkUpdateButton")))
                return nullptr;
            return label("releaseNotes");
        }
        case LongText::feedbackComment: {
            f.init(ScreenHarness::kAdminEmail);
            f.server.data()["central"]["feedback"] = Json::array(
                {Json{{"comment", stored}, {"is_helpful", true}, {"user_name", "Meera Iyer"}, {"created_at", "2026-03-01T10:00:00Z"}}});
            auto* view = f.mountAs(new AdminSystemGovernanceView);
            (void)QTest::qWaitFor([view] { return view->pagesCurrent(); }, kLoadedStepMs);
            view->tabs()->setCurrentIndex(AdminSystemGovernanceView::systemTab);
            return label("feedbackComment");
        }
        case LongText::offlineInstructions: {
            f.server.data()["offline_payment_details"] = Json{{"upi_id", "sunrise@upi"}, {"instructions", stored}};
            QWidget* host = f.mount(new QWidget);
            auto* dialog = new OfflinePaymentDialog(Json{{"uid", "plan_growth"}, {"name", "Growth"}, {"price", 1499}}, [] {}, host);
            dialog->show();
            return label("detail_instructions");
        }
        case LongText::moderatorFeedback: {
            f.server.data()["product_submissions"] = Json::array({Json{
                {"uid", "sub_long"}, {"vendor_id", 1}, {"title", "Cold Pressed Groundnut Oil"}, {"brand", "Sunrise"},
                {"sku", "CPGO-1L"}, {"price", "420"}, {"review_status", "rejected"}, {"admin_feedback", stored}}});
            QListView* cards = reviewQueue(1);
            return cards ? cards->viewport() : nullptr;
        }
        case LongText::templateCard: {
            Json& first = f.server.collection(1, "templates")[0];
            first.erase("body");
            first["body_text"] = stored;  // the only body the card reads
            auto* screen = f.mountAs(new TemplatesScreen);
            if (!f.waitForFace(screen, DataPage::Face::content, kLoadedStepMs))
                return nullptr;
            return screen->findChild<RecordList*>(QStringLiteral("templateList"))->cardView()->viewport();
        }
        case LongText::inboxTemplatePicker: {
            Json& first = f.server.collection(1, "templates")[0];
            first.erase("body_text");
            first["body"] = stored;
            UnifiedInboxScreen* page = inboxdriver::open(f, kWindowWidth);
            const QString closed = QStringLiteral("ct_2f9b6e3d58");  // a WhatsApp conversation two days quiet
            if (!inboxdriver::clickRow(page, closed) || !inboxdriver::settled(page, closed) || !f.click(QStringLiteral("templateButton"))
                || !f.sheet(kLoadedStepMs))
                return nullptr;
            return label("templateText");
        }
        case LongText::chatTemplateSelector: {
            Json& first = f.server.collection(1, "templates")[0];
            first.erase("body_text");
            first["body"] = stored;
            f.mountAs(new WhatsAppChatScreen(kRahul, QStringLiteral("Rahul Sharma"), QStringLiteral("919876543210"), true));
            if (!f.waitFor(QStringLiteral("templateButton"), kLoadedStepMs) || !f.click(QStringLiteral("templateButton")) || !f.sheet(kLoadedStepMs))
                return nullptr;
            return label("templateText");
        }
        case LongText::followUpNotes: {
            const QString soon = QDateTime::currentDateTimeUtc().addSecs(300).toString(Qt::ISODate);
            Json& tasks = f.server.collection(1, "follow_ups");
            tasks = Json::array({Json{{"uid", "fu_long"}, {"id", 1}, {"title", "Call Meera about the bulk order"}, {"status", "pending"},
                                      {"priority", "high"}, {"scheduled_at", soon.toStdString()}, {"notes", stored}}});
            auto* screen = f.mountAs(new FollowUpsScreen);
            if (!f.waitForFace(screen, DataPage::Face::content, kLoadedStepMs))
                return nullptr;
            return screen->findChild<RecordList*>(QStringLiteral("followUpList"))->cardView()->viewport();
        }
        case LongText::agentDescription:
            f.server.workspace(1)["ai_agents"]["sections"]["general"]["agent_description"] = stored;
            f.mountLoaded(new AiAgentsScreen, "AI agents");
            return label("agentDescription");
        }
        return nullptr;
    }

    // Every line of the long-form text that a list of cards paints lies inside the card of its
    // row: no card of a fixed height cuts a line off. Empty when so, else where a line is not.
    static QString lineOutsideCard(QWidget* viewport)
    {
        auto* view = qobject_cast<QAbstractItemView*>(viewport->parentWidget());
        if (!view)
            return QStringLiteral("not a view's viewport");
        TextDevice device(viewport->size());
        viewport->render(&device);
        const QStringList texts = device.texts();
        const QList<QRectF> boxes = device.boxes();
        int lines = 0;
        for (int i = 0; i < texts.size(); ++i) {
            const QRectF box = boxes.at(i);
            if (!texts.at(i).contains(kLongLetter) || box.top() >= viewport->height() || box.bottom() < 0)
                continue;
            const QRect row = view->visualRect(view->indexAt(box.center().toPoint()));
            if (!row.isValid() || !row.contains(box.toAlignedRect().adjusted(0, 1, 0, -1)))
                return QStringLiteral("a line at y %1 outside its card (%2..%3)").arg(box.top()).arg(row.top()).arg(row.bottom());
            ++lines;
        }
        return lines > 0 ? QString() : QStringLiteral("no line painted");
    }
    static void linesInsideCards(QWidget* viewport)
    {
        const QString outside = lineOutsideCard(viewport);
        QVERIFY2(outside.isEmpty(), qPrintable(outside));
    }

    // The commerce hub opened on its review queue; the queue's cards once they are `rows`.
    QListView* reviewQueue(int rows)
    {
        auto* hub = f.mountAs(new CommerceScreen);
        hub->tabs()->setCurrentIndex(CommerceScreen::reviewTab);
        QListView* cards = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                for (QListView* v : hub->tabPage(CommerceScreen::reviewTab)->findChildren<QListView*>())
                    if (v->isVisible() && v->model()->rowCount() == rows)
                        cards = v;
                return cards != nullptr;
            },
            kLoadedStepMs);
        return cards;
    }

    // Opens the list that shows `rows` cards of the long-form text `site`, each with `text`;
    // returns its view.
    QListView* openLongList(LongText site, int rows, const QString& text)
    {
        const std::string stored = text.toStdString();
        DataPage* page = nullptr;
        QString listName;
        switch (site) {
        case LongText::templateCard: {
            Json& all = f.server.collection(1, "templates");
            const Json first = all[0];
            all = Json::array();
            for (int i = 0; i < rows; ++i) {
                Json t = first;
                t.erase("body");
                t["_uid"] = "tpl_long_" + std::to_string(i);
                t["name"] = "long_template_" + std::to_string(i);
                t["body_text"] = stored;
                all.push_back(std::move(t));
            }
            page = f.mountAs(new TemplatesScreen);
            listName = QStringLiteral("templateList");
            break;
        }
        case LongText::followUpNotes: {
            const std::string soon = QDateTime::currentDateTimeUtc().addSecs(300).toString(Qt::ISODate).toStdString();
            Json& tasks = f.server.collection(1, "follow_ups");
            tasks = Json::array();
            for (int i = 0; i < rows; ++i)
                tasks.push_back(Json{{"uid", "fu_long_" + std::to_string(i)}, {"id", i + 1}, {"title", "Call Meera " + std::to_string(i)},
                                     {"status", "pending"}, {"priority", "high"}, {"scheduled_at", soon}, {"notes", stored}});
            page = f.mountAs(new FollowUpsScreen);
            listName = QStringLiteral("followUpList");
            break;
        }
        case LongText::moderatorFeedback: {
            Json all = Json::array();
            for (int i = 0; i < rows; ++i)
                all.push_back(Json{{"uid", "sub_long_" + std::to_string(i)}, {"vendor_id", 1}, {"title", "Groundnut Oil " + std::to_string(i)},
                                   {"brand", "Sunrise"}, {"sku", "CPGO-1L"}, {"price", "420"}, {"review_status", "rejected"},
                                   {"admin_feedback", stored}});
            f.server.data()["product_submissions"] = std::move(all);
            return reviewQueue(rows);
        }
        default:
            return nullptr;
        }
        if (!page || !f.waitForFace(page, DataPage::Face::content, kLoadedStepMs))
            return nullptr;
        QListView* cards = page->findChild<RecordList*>(listName)->cardView();
        return QTest::qWaitFor([&] { return cards->model()->rowCount() == rows; }, kLoadedStepMs) ? cards : nullptr;
    }

    // The UI thread's CPU time a step may take: above what the longest step here (a 5 MB record
    // parsed and laid out at once) takes under the sanitizers (12 s seen on the clock), below a
    // 30 s freeze.
    static constexpr std::chrono::seconds kUiBlockBound{25};

private slots:
    void initTestCase()
    {
        f.initTestCase();
        qRegisterMetaType<crm::ContactProfileSheet*>();
        // An exchange of megabytes under the sanitizers on a loaded machine outlasts the
        // service's 20 s limit: the limit is another suite's to test, here it would decide the
        // verdict by the machine's load.
        ApiClient::setTimeoutsForTesting(kLoadedStepMs, kLoadedStepMs);
        // Those waits are for events; the window itself never freezes this long, however big
        // the text: a step that blocks the event loop past this bound fails the row.
        uiwatchdog::setBound(kUiBlockBound);
    }
    void init() { f.init(); }
    // The routes a row replaced are the devserver's again, and a zone a row loaded is gone.
    void cleanup() { f.cleanup(registerAllRoutes); }

    // Each screen's load with a hostile text shows it capped wherever it shows it: no label,
    // tooltip or painted text is longer than the cap, and the text shows as its capped start.
    void hostileTextShowsCapped_data()
    {
        QTest::addColumn<Screen>("screen");
        QTest::newRow("team: member name") << Screen::teamMember;
        QTest::newRow("catalogue: product title") << Screen::catalogue;
        QTest::newRow("product sheet: title") << Screen::productSheet;
        QTest::newRow("console plans: plan name") << Screen::consolePlan;
        QTest::newRow("console plans: currencies refused") << Screen::consoleCurrenciesRefused;
        QTest::newRow("console vendors: vendor name") << Screen::vendorList;
        QTest::newRow("console approvals: refused") << Screen::approvalsRefused;
        QTest::newRow("billing history: invoice number") << Screen::billingHistory;
        QTest::newRow("subscription: plan name") << Screen::subscriptionPlan;
        QTest::newRow("subscription: invoice number") << Screen::subscriptionInvoice;
        QTest::newRow("checkout: refused") << Screen::checkoutRefused;
        QTest::newRow("offline payment: recipient refused") << Screen::offlineRecipientRefused;
        QTest::newRow("inbox templates: refused") << Screen::inboxTemplatesRefused;
        QTest::newRow("new contact: group") << Screen::newContactGroup;
        QTest::newRow("new campaign: template") << Screen::newCampaignTemplate;
        QTest::newRow("workflow editor: trigger") << Screen::workflowTrigger;
        QTest::newRow("AI engine: model") << Screen::aiEngineModel;
        QTest::newRow("governance: time zone") << Screen::governanceTimeZone;
    }
    void hostileTextShowsCapped()
    {
        QFETCH(Screen, screen);
        open(screen);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(showsCapped(), kLoadedStepMs);
        const Shown now = shown();
        for (const QString& text : now.texts)
            QVERIFY2(text.size() <= kMaxServiceTextChars + 1, qPrintable(QStringLiteral("%1 characters shown").arg(text.size())));
        // A long word wraps inside itself: no window grows wider than the one mounted for it.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                QVERIFY2(top->width() <= kWindowWidth,
                         qPrintable(QStringLiteral("%1 is %2 wide").arg(top->objectName()).arg(top->width())));
        for (const QString& tooltip : now.tooltips)
            QVERIFY2(shownTooltip(tooltip).size() <= kMaxServiceTextChars + 1,
                     qPrintable(QStringLiteral("a tooltip of %1 characters").arg(tooltip.size())));
        for (const QString& name : now.names)
            QVERIFY2(name.size() <= kMaxServiceTextChars + 1, qPrintable(QStringLiteral("an accessible name of %1 characters").arg(name.size())));
        // A drop-down stays within its page: no form is pushed wider than the window it is on.
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QComboBox* box : top->findChildren<QComboBox*>())
                if (box->isVisibleTo(top) && top->isVisible())
                    QVERIFY2(box->mapTo(top, QPoint(box->width(), 0)).x() <= top->width(),
                             qPrintable(QStringLiteral("%1 ends at %2 of %3").arg(box->objectName())
                                            .arg(box->mapTo(top, QPoint(box->width(), 0)).x()).arg(top->width())));
        saveWindows(QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("_")));
        if (screen == Screen::aiEngineModel || screen == Screen::governanceTimeZone)
            sendsTheWholeChoice(screen);
    }

    // A long-form text is laid out whole up to a message body's bound: an ordinary long text of
    // 1,813 characters shows all of them, in a label as tall as the text, and one of megabytes
    // shows capped at the bound without widening the window.
    void longFormTextShowsWhole_data()
    {
        QTest::addColumn<LongText>("site");
        QTest::addColumn<bool>("hostile");
        const QList<QPair<const char*, LongText>> sites{{"product sheet: description", LongText::productDescription},
                                                        {"AI sandbox: answer", LongText::sandboxAnswer},
                                                        {"lead: opportunity notes", LongText::leadNotes},
                                                        {"inbox customer pane: notes", LongText::customerNotes},
                                                        {"console inquiries: message", LongText::inquiryMessage},
                                                        {"CRM timeline: description", LongText::timelineDescription},
                                                        {"update screen: release notes", LongText::releaseNotes},
                                                        {"console feedback: comment", LongText::feedbackComment},
                                                        {"offline payment: instructions", LongText::offlineInstructions},
                                                        {"templates: card body", LongText::templateCard},
                                                        {"inbox template picker: body", LongText::inboxTemplatePicker},
                                                        {"WhatsApp template selector: body", LongText::chatTemplateSelector},
                                                        {"follow-ups: notes", LongText::followUpNotes},
                                                        {"AI agents: card description", LongText::agentDescription}};
        for (const auto& [name, site] : sites) {
            QTest::addRow("%s, 1,813 characters", name) << site << false;
            QTest::addRow("%s, 5 MB", name) << site << true;
        }
        // The review queue always painted the moderator's words whole, megabytes too.
        QTest::addRow("review queue: moderator feedback, 5 MB") << LongText::moderatorFeedback << true;
    }
    void longFormTextShowsWhole()
    {
        QFETCH(LongText, site);
        QFETCH(bool, hostile);
        const BuiltText& built = hostile ? longText(kRecordSize, false) : longText(kOrdinaryLong, true);
        const QString& text = built.text;
        QWidget* shown = openLong(site, built);
        QVERIFY(shown);
        const QString expected = cappedServiceText(text, kMaxMessageBodyChars);
        QCOMPARE(expected.size(), hostile ? kMaxMessageBodyChars + 1 : kOrdinaryLong);
        // Counted in what the widget lays out and paints.
        const QString painted = paintedTexts(shown).join(QString());
        QCOMPARE(painted.count(kLongLetter), expected.count(kLongLetter));
        QCOMPARE(painted.contains(QString(kLongLetter) + QChar(0x2026)), hostile);
        if (!qobject_cast<QLabel*>(shown)) {
            linesInsideCards(shown);
            if (QTest::currentTestFailed())
                return;
        }
        if (auto* label = qobject_cast<QLabel*>(shown)) {
            QCOMPARE(label->text(), expected);
            // Once the page is laid out, as tall as its text at its width.
            QTRY_VERIFY2(label->height() >= label->heightForWidth(label->width()),
                         qPrintable(QStringLiteral("%1 px for %2").arg(label->height()).arg(label->heightForWidth(label->width()))));
        }
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                QVERIFY2(top->width() <= kWindowWidth, qPrintable(QStringLiteral("%1 is %2 wide").arg(top->objectName()).arg(top->width())));
        saveWindows(QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("_")));
    }

    // A long list of cards with long texts lays out the texts of what it shows: opening it, a
    // reload (F5) and a narrower window each lay out about a screenful of cards, not every card;
    // the last card, reached by Ctrl+End, shows its text whole inside it.
    void longListsMeasureWhatShows_data()
    {
        QTest::addColumn<LongText>("site");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("length");
        QTest::newRow("templates: 1,000 bodies of 1,813 characters") << LongText::templateCard << 1000 << int(kOrdinaryLong);
        QTest::newRow("follow-ups: 1,000 notes of 1,813 characters") << LongText::followUpNotes << 1000 << int(kOrdinaryLong);
        QTest::newRow("review queue: 200 feedbacks of 16,384 characters") << LongText::moderatorFeedback << 200 << int(kMaxMessageBodyChars);
    }
    void longListsMeasureWhatShows()
    {
        QFETCH(LongText, site);
        QFETCH(int, rows);
        QFETCH(int, length);
        const QString text = longText(length, true).text;
        // The cards a window and a screenful each side of it hold, with room to spare; every
        // card would be many times this.
        const qint64 screenful = 40LL * length;
        qint64 before = longFormLaidOutChars();
        QListView* view = openLongList(site, rows, text);
        QVERIFY(view);
        QTRY_VERIFY(paintedTexts(view->viewport()).join(QString()).contains(kLongLetter));
        auto laidOut = [&] {
            const qint64 chars = longFormLaidOutChars() - before;
            before = longFormLaidOutChars();
            return chars;
        };
        qint64 chars = laidOut();
        QVERIFY2(chars <= screenful, qPrintable(QStringLiteral("opening laid out %1 characters").arg(chars)));

        QSignalSpy reset(view->model(), &QAbstractItemModel::modelReset);
        view->setFocus();
        WindowInput::key(view, Qt::Key_F5);
        QVERIFY(reset.wait(kEventWaitMs));
        QTRY_VERIFY(paintedTexts(view->viewport()).join(QString()).contains(kLongLetter));
        chars = laidOut();
        QVERIFY2(chars <= screenful, qPrintable(QStringLiteral("a reload laid out %1 characters").arg(chars)));

        const int wide = view->viewport()->width();
        view->window()->resize(700, view->window()->height());
        QTRY_VERIFY(view->viewport()->width() < wide);
        QTRY_VERIFY(paintedTexts(view->viewport()).join(QString()).contains(kLongLetter));
        chars = laidOut();
        QVERIFY2(chars <= screenful, qPrintable(QStringLiteral("a narrower window laid out %1 characters").arg(chars)));

        // The end, reached by keys: the last card is shown, as tall as its text.
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());
        WindowInput::key(view, Qt::Key_End, Qt::ControlModifier);
        const QModelIndex last = view->model()->index(rows - 1, 0);
        QTRY_VERIFY(view->visualRect(last).intersects(view->viewport()->rect()));
        QTRY_VERIFY2(lineOutsideCard(view->viewport()).isEmpty(), qPrintable(lineOutsideCard(view->viewport())));
        QVERIFY(paintedTexts(view->viewport()).join(QString()).contains(kLongLetter));
        saveWindows(QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("_")));
    }

    // A long token (a link of 300 characters) in a long-form text wraps inside itself: every
    // piece of text the label paints lies within its width, selectable or not.
    void longTokenWrapsWithinLabel_data()
    {
        QTest::addColumn<LongText>("site");
        QTest::newRow("AI sandbox: answer (selectable)") << LongText::sandboxAnswer;
        QTest::newRow("offline payment: instructions (selectable)") << LongText::offlineInstructions;
        QTest::newRow("product sheet: description") << LongText::productDescription;
        QTest::newRow("lead: opportunity notes") << LongText::leadNotes;
    }
    void longTokenWrapsWithinLabel()
    {
        QFETCH(LongText, site);
        QString link = QStringLiteral("https://pay.sunrise.test/checkout/");
        while (link.size() < 300)
            link += QStringLiteral("a7f3c9e1b5d2");
        link.truncate(300);
        const QString text = kLongMarker + QStringLiteral("Pay the invoice at ") + link + QStringLiteral(" and send us the receipt.");
        auto* label = qobject_cast<QLabel*>(openLong(site, {text, text.toStdString()}));
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        QTRY_VERIFY(label->isVisible() && label->height() >= label->heightForWidth(label->width()));
        const QList<QRectF> boxes = paintedTextBoxes(label);
        QVERIFY(!boxes.isEmpty());
        qreal right = 0;
        for (const QRectF& box : boxes)
            right = qMax(right, box.right());
        QVERIFY2(right <= label->contentsRect().right() + 1,
                 qPrintable(QStringLiteral("text painted up to x %1 in a label %2 wide").arg(right).arg(label->width())));
        // The whole link is painted, in pieces across lines.
        QVERIFY(paintedTexts(label).join(QString()).remove(QChar::LineSeparator).contains(link));
    }

    // An edit form shows a hostile title capped, yet saving it unchanged sends the whole title,
    // and a title replaced (Replace pressed, then typed) is sent as typed.
    void editSendsTheWholeText_data()
    {
        QTest::addColumn<bool>("change");
        QTest::newRow("unchanged") << false;
        QTest::newRow("changed") << true;
    }
    void editSendsTheWholeText()
    {
        QFETCH(bool, change);
        const QString title = hostile(kRecordSize);
        products().back()["title"] = hostileText(kRecordSize).utf8;
        CommerceScreen* hub = openCatalogue();
        const int row = hub->catalogueModel()->find([](const commerce::Product& p) { return p.title().startsWith(kMarker); });
        QVERIFY(row >= 0);
        commerce::ProductFormDialog* form = hub->_openEditProductDialog(row);
        QVERIFY(form);
        QSignalSpy loaded(form, &commerce::ProductFormDialog::categoriesLoaded);
        loaded.wait(kEventWaitMs);
        QLineEdit* input = form->titleField()->controller();
        QCOMPARE(input->text(), cappedServiceText(title));
        if (change) {
            QToolButton* replace = replaceButtonOf(input);
            QVERIFY(replace && replace->isVisible());
            clickInView(replace, replace->rect().center());
            QTRY_COMPARE(QApplication::focusWidget(), input);
            WindowInput::type(input, QStringLiteral("Cold Pressed Oil"));
        }
        f.server.clearRequests();
        form->submitRow()->submit();
        const auto request = f.waitForRequest("POST", "/api/vendor/commerce/product/update/", kEventWaitMs);  // megabytes, under a sanitizer
        QVERIFY(request);
        const Json body = ScreenHarness::bodyOf(*request);
        QCOMPARE(QString::fromStdString(body.value("title", std::string())), change ? QStringLiteral("Cold Pressed Oil") : title);
    }

    // A record's text is edited whole up to its field's bound (32,767 for a line, the kit's for a
    // multi-line field, where 100,000 characters of one line or of many are ordinary): typed at
    // its end, it travels whole with the typing. A longer one shows capped and read-only: typing
    // changes nothing, and it goes back whole.
    void recordTextsTravelWhole_data()
    {
        QTest::addColumn<RecordForm>("form");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("lines");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("over");  // over the field's bound
        const QList<QPair<const char*, RecordForm>> forms{
            {"product image URL", RecordForm::productImage},
            {"product description", RecordForm::productDescription},
            {"chatbot schedule", RecordForm::chatbotSchedule},
            {"chatbot fallback", RecordForm::chatbotFallback},
            {"workflow title", RecordForm::workflowTitle},
            {"agent instructions", RecordForm::agentInstructions},
            {"console CSS", RecordForm::consoleCss},
        };
        for (const auto& [name, form] : forms) {
            // Over the bound: the sizes the forms were found cutting, else megabytes.
            const int ordinary = multiLine(form) ? 100000 : 1400;
            const int over = form == RecordForm::workflowTitle ? 40000 : multiLine(form) ? int(kMessageSize) : 100000;
            const int untouched = form == RecordForm::chatbotSchedule ? int(kRecordSize) : over;
            QTest::addRow("%s: %d typed at its end", name, ordinary) << form << ordinary << false << true << false;
            if (multiLine(form))
                QTest::addRow("%s: %d in lines typed at its end", name, ordinary) << form << ordinary << true << true << false;
            QTest::addRow("%s: %d untouched", name, untouched) << form << untouched << false << false << true;
            QTest::addRow("%s: %d typed at its end", name, over) << form << over << false << true << true;
        }
    }
    void recordTextsTravelWhole()
    {
        QFETCH(RecordForm, form);
        QFETCH(int, size);
        QFETCH(bool, lines);
        QFETCH(bool, typed);
        QFETCH(bool, over);
        const QString text = recordText(size, lines);
        QWidget* input = openWith(form, text);
        QVERIFY(input);
        const bool area = multiLine(form);
        auto* edit = qobject_cast<QPlainTextEdit*>(input);
        auto* line = qobject_cast<QLineEdit*>(input);
        QVERIFY(area ? edit != nullptr : line != nullptr);
        const auto shown = [&] { return area ? edit->toPlainText() : line->text(); };
        // What the edit holds and lays out: all of an ordinary text, the start of a longer one.
        const qsizetype capped = (area ? CorvaniTextArea::kMaxChars : kMaxServiceTextChars) + 1;
        QCOMPARE(shown().size(), over ? capped : size);

        if (typed) {
            clickInView(input, QPoint(12, 12));
            QCOMPARE(QApplication::focusWidget(), input);
            EditKeys::send(input, {QStringLiteral("end"), QStringLiteral("type x")}, area);
            QCOMPARE(shown().endsWith(u'x'), !over);
        }
        f.server.clearRequests();
        submit(form);

        const std::optional<QString> received = sentText(form);
        QVERIFY(received);
        const QString expected = typed && !over ? text + u'x' : text;
        QCOMPARE(received->size(), expected.size());
        QVERIFY(*received == expected);
    }

    // A field showing a capped text sends the loaded text whole or exactly what the user wrote
    // after pressing Replace, however the window system delivers the user's attempts: keys,
    // the clipboard, an input method, a drop, undo.
    void editsNeverSendTheCappedStart_data()
    {
        QTest::addColumn<RecordForm>("form");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("replaced");  // sends the typed address; else the loaded text
        for (const auto& [name, form] : {std::pair{"line", RecordForm::productImage}, std::pair{"multi-line", RecordForm::productDescription}}) {
            for (const char* route : {"all, cut, type, paste", "input method", "word dropped", "all, abc, undo, q", "replace, type, undo twice"})
                QTest::addRow("%s: %s", name, route) << form << QString::fromLatin1(route) << false;
            QTest::addRow("%s: replace, type", name) << form << QStringLiteral("replace, type") << true;
            QTest::addRow("%s: replace, paste", name) << form << QStringLiteral("replace, paste") << true;
        }
    }
    void editsNeverSendTheCappedStart()
    {
        QFETCH(RecordForm, form);
        QFETCH(QString, route);
        QFETCH(bool, replaced);
        const QString url = QStringLiteral("https://cdn.sunrise.test/fresh.png");
        const bool area = multiLine(form);
        const QString text = recordText(area ? 300000 : 100000);
        QWidget* input = openWith(form, text);
        QVERIFY(input);
        QWidget* surface = area ? static_cast<QPlainTextEdit*>(input)->viewport() : input;
        clickInView(surface, QPoint(12, 12));
        QCOMPARE(QApplication::focusWidget(), input);
        EditKeys::send(input, {QStringLiteral("end")}, area);
        if (route == QLatin1String("all, cut, type, paste")) {
            WindowInput::key(input, Qt::Key_A, Qt::ControlModifier);
            WindowInput::key(input, Qt::Key_X, Qt::ControlModifier);
            WindowInput::type(input, QStringLiteral("Note: "));
            WindowInput::key(input, Qt::Key_V, Qt::ControlModifier);
        } else if (route == QLatin1String("input method")) {
            WindowInput::compose(QStringLiteral("\u00b4"), QStringLiteral("\u00e9"));
        } else if (route == QLatin1String("word dropped")) {
            QVERIFY(!WindowInput::drop(surface, QPoint(12, 12), QStringLiteral("cold"), Qt::MoveAction));
        } else if (route == QLatin1String("all, abc, undo, q")) {
            EditKeys::send(input, {QStringLiteral("all"), QStringLiteral("type abc"), QStringLiteral("undo"), QStringLiteral("type q")}, area);
        } else {
            QToolButton* replace = replaceButtonOf(input);
            QVERIFY(replace && replace->isVisible());
            clickInView(replace, replace->rect().center());
            QTRY_COMPARE(QApplication::focusWidget(), input);
            if (route == QLatin1String("replace, paste"))
                EditKeys::send(input, {QStringLiteral("paste ") + url}, area);
            else
                WindowInput::type(input, url);
            if (route == QLatin1String("replace, type, undo twice"))
                EditKeys::send(input, {QStringLiteral("undo"), QStringLiteral("undo")}, area);
        }
        f.server.clearRequests();
        submit(form);
        const std::optional<QString> received = sentText(form);
        QVERIFY(received);
        QCOMPARE(received->size(), (replaced ? url : text).size());
        QVERIFY(*received == (replaced ? url : text));
    }

    // A multi-line field sends back every character the user did not touch as it was (no-break
    // spaces, line and paragraph separators, the characters a text document marks its frames
    // with, tabs, emoji), its line endings as line feeds; a line break the user types is one.
    void typedCharactersTravelAsTheyWere_data()
    {
        QTest::addColumn<RecordForm>("form");
        QTest::addColumn<bool>("lineBreak");  // Shift+Return then "x"; else "x"
        QTest::newRow("product description") << RecordForm::productDescription << false;
        QTest::newRow("product description, Shift+Return") << RecordForm::productDescription << true;
        QTest::newRow("chatbot fallback") << RecordForm::chatbotFallback << false;
        QTest::newRow("agent instructions") << RecordForm::agentInstructions << false;
        QTest::newRow("agent instructions, Shift+Return") << RecordForm::agentInstructions << true;
        QTest::newRow("console CSS") << RecordForm::consoleCss << false;
    }
    void typedCharactersTravelAsTheyWere()
    {
        QFETCH(RecordForm, form);
        QFETCH(bool, lineBreak);
        const QString text = QString::fromUtf16(
            u"Price\u00a0\u20b9\u00a0450\u2028per\tlitre \U0001F33B\r\nCold\u2029pressed\uFDD0in\uFDD1glass\r\nin glass");
        QWidget* input = openWith(form, text);
        QVERIFY(input);
        clickInView(input, QPoint(12, 12));
        EditKeys::send(input, {QStringLiteral("end")}, true);
        if (lineBreak)
            WindowInput::key(input, Qt::Key_Return, Qt::ShiftModifier);
        EditKeys::send(input, {QStringLiteral("type x")}, true);
        f.server.clearRequests();
        submit(form);
        QCOMPARE(sentText(form), QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) + (lineBreak ? QStringLiteral("\nx") : QStringLiteral("x")));
    }

    // A paste a one-line field cannot hold is refused whole, said under the field, and the form
    // sends what the field held before it.
    void longPasteRefusedWhole()
    {
        const QString schedule = QStringLiteral("Mon-Sat 09:00-18:00");
        QWidget* input = openWith(RecordForm::chatbotSchedule, schedule);
        QVERIFY(input);
        clickInView(input, QPoint(12, 12));
        EditKeys::send(input, {QStringLiteral("end"), QStringLiteral("paste ") + QStringLiteral("Sun closed; ").repeated(16667)}, false);
        QVERIFY(saysNotInserted());
        f.server.clearRequests();
        submit(RecordForm::chatbotSchedule);
        QCOMPARE(sentText(RecordForm::chatbotSchedule), schedule);
    }

    // A kept rule value, and one the user replaced, live through the rows being built again.
    void workflowKeptValueLivesThroughRebuilds_data()
    {
        QTest::addColumn<bool>("add");       // a rule added; else the rule before it removed
        QTest::addColumn<bool>("replaced");  // Replace pressed and "Fresh" typed; else typed into
        QTest::newRow("kept, rule added") << true << false;
        QTest::newRow("kept, rule before it removed") << false << false;
        QTest::newRow("replaced, rule added") << true << true;
        QTest::newRow("replaced, rule before it removed") << false << true;
    }
    void workflowKeptValueLivesThroughRebuilds()
    {
        QFETCH(bool, add);
        QFETCH(bool, replaced);
        const QString value = recordText(40000);
        Json& workflow = f.server.workspace(1)["workflows"][0];
        workflow["flow_data"] = Json{{"trigger", {{"type", "keyword_match"}, {"keyword", "help"}}},
                                     {"conditions", Json::array({Json{{"field", "message.text"}, {"operator", "contains"}, {"value", "price"}},
                                                                 Json{{"field", "message.text"}, {"operator", "contains"}, {"value", value.toStdString()}}})},
                                     {"actions", Json::array({Json{{"type", "whatsapp_reply"}, {"value", "Thanks!"}}})}};
        auto* dialog = new WorkflowEditorDialog(workflow, {}, f.mount(new QWidget));
        dialog->open();
        auto* field = f.waitFor<QLineEdit>(QStringLiteral("conditionValue_1"));
        QVERIFY(field);
        QVERIFY(field->isReadOnly());
        clickInView(field, QPoint(12, 12));
        if (replaced) {
            QToolButton* replace = replaceButtonOf(field);
            QVERIFY(replace && replace->isVisible());
            clickInView(replace, replace->rect().center());
            QTRY_COMPARE(QApplication::focusWidget(), field);
        }
        EditKeys::send(field, {QStringLiteral("end"), QStringLiteral("type Fresh")}, false);
        const QString shown = field->text();
        QCOMPARE(shown == QStringLiteral("Fresh"), replaced);
        auto* button = f.find<QWidget>(add ? QStringLiteral("addRuleButton") : QStringLiteral("removeCondition_0"));
        QVERIFY(button);
        clickInView(button, button->rect().center());
        const QString now = add ? QStringLiteral("conditionValue_1") : QStringLiteral("conditionValue_0");
        // The rows built again, the earlier ones gone.
        const auto one = [dialog](const QString& name) {
            const QList<QLineEdit*> found = dialog->findChildren<QLineEdit*>(name);
            return found.size() == 1 ? found.front() : nullptr;
        };
        QTRY_VERIFY(one(now) && (add ? one(QStringLiteral("conditionValue_2")) != nullptr
                                     : dialog->findChildren<QLineEdit*>(QStringLiteral("conditionValue_1")).isEmpty()));
        QLineEdit* rebuilt = one(now);
        QVERIFY(rebuilt->isVisible());
        QCOMPARE(rebuilt->text(), shown);
        QCOMPARE(rebuilt->isReadOnly(), !replaced);
        f.server.clearRequests();
        submit(RecordForm::workflowTitle);
        saveWindowsAtBothWidths(replaced ? QStringLiteral("workflow_replaced_rebuilt") : QStringLiteral("workflow_kept_rebuilt"));
        const auto request = f.waitForRequest("POST", sentBy(RecordForm::workflowTitle).path, kEventWaitMs);
        QVERIFY(request);
        const Json conditions = ScreenHarness::bodyOf(*request)["flow_data"]["conditions"];
        QCOMPARE(QString::fromStdString(conditions[add ? 1 : 0].value("value", std::string())), replaced ? QStringLiteral("Fresh") : value);
    }

    // A greeting too long to edit builds the link from all of it, whatever is typed at it;
    // replaced, it builds it from the new greeting, and undone, from all of it again.
    void qrGreetingKeptOrReplaced()
    {
        f.server.collection(1, "whatsapp_qr")[0]["default_greeting"] = recordText(300000).toStdString();
        auto* page = f.mountAs(new WhatsAppQrScreen);
        QVERIFY(QTest::qWaitFor([page] { return page->face() == DataPage::Face::content; }, kEventWaitMs));
        const QString whole = page->whatsappLink();
        QVERIFY(!whole.isEmpty());
        auto* greeting = f.find<QPlainTextEdit>(QStringLiteral("greetingField"));
        QVERIFY(greeting);
        clickInView(greeting->viewport(), QPoint(12, 12));
        EditKeys::send(greeting, {QStringLiteral("end"), QStringLiteral("type x")}, true);
        QCOMPARE(page->whatsappLink(), whole);
        saveWindowsAtBothWidths(QStringLiteral("qr_greeting_kept"));
        QToolButton* replace = replaceButtonOf(greeting);
        QVERIFY(replace);
        clickInView(replace, replace->rect().center());
        QTRY_COMPARE(QApplication::focusWidget(), greeting);
        WindowInput::type(greeting, QStringLiteral("Hello"));
        QVERIFY(page->whatsappLink().endsWith(QStringLiteral("?text=Hello")));
        EditKeys::send(greeting, {QStringLiteral("undo"), QStringLiteral("undo")}, true);
        QCOMPARE(page->whatsappLink(), whole);
    }

    // A message body of megabytes shows capped wherever it is measured and painted: the bubble
    // is as tall as its capped text's, no painted text goes beyond the cap and its cut end shows;
    // copying the message gives the whole body.
    void messageBodyShowsCapped_data()
    {
        QTest::addColumn<Thread>("thread");
        QTest::addColumn<bool>("bubble");   // the window paints the body in a bubble
        QTest::addColumn<bool>("preview");  // and as a conversation's preview
        QTest::newRow("inbox: thread and list") << Thread::inbox << true << true;
        QTest::newRow("WhatsApp chat") << Thread::whatsAppChat << true << false;
        QTest::newRow("WhatsApp centre: list") << Thread::whatsAppCentre << false << true;
    }
    void messageBodyShowsCapped()
    {
        QFETCH(Thread, thread);
        QFETCH(bool, bubble);
        QFETCH(bool, preview);
        const QString body = hostileBody(kRecordSize);
        const QString capped = cappedServiceText(body, kMaxMessageBodyChars);
        seedMessage(QStringLiteral("msg_capped_twin"), capped, 60);  // what the hostile one must measure as
        seedMessage(QStringLiteral("msg_hostile"), body, 0);

        QListView* list = nullptr;
        QAbstractItemModel* model = nullptr;
        switch (thread) {
        case Thread::inbox: {
            UnifiedInboxScreen* page = inboxdriver::open(f, kWindowWidth);
            QVERIFY(inboxdriver::clickRow(page, kRahul) && inboxdriver::settled(page, kRahul));
            list = page->messageList();
            model = page->messageModel();
            break;
        }
        case Thread::whatsAppChat: {
            auto* page = f.mountAs(new WhatsAppChatScreen(kRahul, QStringLiteral("Rahul Sharma"), QStringLiteral("919876543210"), true));
            QTRY_VERIFY_WITH_TIMEOUT(page->messageModel()->size() > 0, kLoadedStepMs);
            list = page->messageList();
            model = page->messageModel();
            break;
        }
        case Thread::whatsAppCentre:
            QVERIFY(f.waitForFace(f.mountAs(new WhatsAppCenterScreen), DataPage::Face::content, kLoadedStepMs));
            break;
        }

        // The newest row in view, as a thread opens.
        QModelIndex newest;
        if (list) {
            newest = model->index(model->rowCount() - 1, 0);
            list->scrollToBottom();
            QTRY_VERIFY(list->viewport()->rect().intersects(list->visualRect(newest)));
        }
        // The bubble shows the body up to the cap, the preview its elided start.
        const auto showsCutEnd = [&] {
            bool bubbleEnd = false, previewStart = false;
            for (const QString& t : shown().texts) {
                bubbleEnd = bubbleEnd || t.contains(kLastShown);
                previewStart = previewStart || (t.startsWith(kMarker) && t.endsWith(QChar(0x2026)));
            }
            return bubbleEnd == bubble && previewStart == preview;
        };
        QTRY_VERIFY_WITH_TIMEOUT(showsCutEnd(), kEventWaitMs);
        qsizetype painted = 0;
        for (const QString& text : shown().texts) {
            QVERIFY2(text.size() <= kMaxMessageBodyChars + 1, qPrintable(QStringLiteral("%1 characters shown").arg(text.size())));
            QVERIFY2(!text.contains(kFirstCut), "a word beyond the cap is painted");
            painted += text.count(u'w');
        }
        QVERIFY2(painted <= kMaxMessageBodyChars, qPrintable(QStringLiteral("%1 characters of the body painted").arg(painted)));
        if (!list)
            return;

        // A bubble as long as the cap fits the thread: nothing to scroll sideways for.
        QTRY_VERIFY(!list->horizontalScrollBar()->isVisible());
        // Measured as its capped text: the same height as the row that holds just that.
        const QModelIndex twin = model->index(newest.row() - 1, 0);
        QCOMPARE(twin.data().toString(), capped);
        QCOMPARE(list->visualRect(newest).height(), list->visualRect(twin).height());

        // Copying from the message's sheet gives the whole body.
        Clipboard::setText(QString());
        const QRect visible = list->visualRect(newest).intersected(list->viewport()->rect());
        WindowInput::rightClick(list->viewport(), visible.center());
        QVERIFY(f.sheet());
        QVERIFY(f.click(thread == Thread::inbox ? QStringLiteral("copyAction") : QStringLiteral("action_copy")));
        QCOMPARE(Clipboard::text().size(), body.size());
        QVERIFY(Clipboard::text() == body);
    }

    // A tooltip of a record's text shows the text as typed: markup in it is neither drawn nor
    // followed (an <img> would load a picture from the disk).
    void tooltipShowsMarkupAsTyped_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("text");
        const QString picture = QStringLiteral("<img src=\"file:///usr/share/pixmaps/debian-logo.png\"> Honey");
        QTest::newRow("stock dialog, picture") << "stock" << picture;
        QTest::newRow("stock dialog, bold") << "stock" << QStringLiteral("<b>Raw</b> Honey");
        QTest::newRow("numbers dialog, picture") << "numbers" << picture;
    }
    void tooltipShowsMarkupAsTyped()
    {
        QFETCH(QString, where);
        QFETCH(QString, text);
        QString tooltip;
        if (where == u"stock") {
            QWidget* host = f.mount(new QWidget);
            auto* dialog = new commerce::StockAdjustDialog(host, QStringLiteral("prd_1"), text, 3, [] {});
            dialog->show();
            QLabel* title = f.waitFor<QLabel>(QStringLiteral("stockProductTitle"));
            QVERIFY(title);
            tooltip = title->toolTip();
        } else {
            f.server.collection(1, "phone_numbers")[0]["display_phone_number"] = text.toStdString();
            const QString id = QString::fromStdString(f.server.collection(1, "phone_numbers")[0]["id"].get<std::string>());
            f.mount(new QWidget);
            WhatsAppPhoneNumbersDialog::show(f.window.get(), [] {});
            auto* radio = f.waitFor<QRadioButton>(QStringLiteral("radio_") + id);
            QVERIFY(radio);
            tooltip = radio->toolTip();
        }
        bool image = true;
        QCOMPARE(shownTooltip(tooltip, &image), text);
        QVERIFY(!image);
    }
};

QTEST_MAIN(ServiceTextTest)
#include "tst_servicetext.moc"
