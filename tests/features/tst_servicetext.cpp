// Hostile service text across screens, against the in-process devserver: a record's name or
// title of megabytes, or a refusal of megabytes, shows capped on every label, tooltip and painted
// row (laying the whole text out froze the window for seconds), an edit form still sends the whole
// text back, and a tooltip of a record's text shows markup as typed. A message body of megabytes
// is measured and painted capped in the threads and the lists, and copying it gives all of it.
#include "support/ScreenHarness.h"

#include "features/billing/BillingHistoryScreen.h"
#include "features/billing/CashfreeCheckoutDialog.h"
#include "features/billing/OfflinePaymentDialog.h"
#include "features/billing/SubscriptionScreen.h"
#include "features/ai_agents/AiAgentsScreen.h"
#include "features/chatbot/ChatbotSettingsScreen.h"
#include "features/commerce/CommerceScreen.h"
#include "features/commerce/dialogs/ProductDetailSheet.h"
#include "features/commerce/dialogs/ProductFormDialog.h"
#include "features/commerce/dialogs/StockAdjustDialog.h"
#include "features/inbox/InboxDriver.h"
#include "features/super_admin/AdminBillingPlansView.h"
#include "features/super_admin/AdminPaymentsInvoicesView.h"
#include "features/super_admin/AdminVendorsView.h"
#include "features/super_admin/console/AdminContentSeoView.h"
#include "features/team/TeamMembersScreen.h"
#include "features/whatsapp/screens/WhatsAppCenterScreen.h"
#include "features/whatsapp/screens/WhatsAppChatScreen.h"
#include "features/whatsapp/screens/WhatsAppPhoneNumbersDialog.h"
#include "features/workflows/WorkflowEditorDialog.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/TabStrip.h"
#include "shared/dialogs/Sheets.h"
#include "shared/platform/Clipboard.h"
#include "support/WindowInput.h"

#include <QApplication>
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

// Records the text a widget paints: every text item that reaches the paint engine, from labels
// and delegates alike.
class TextRecorder : public QPaintEngine {
public:
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    QStringList texts;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawRects(const QRect*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
    Type type() const override { return QPaintEngine::User; }
};

class TextDevice : public QPaintDevice {
public:
    explicit TextDevice(QSize size) : _size(size) {}
    QPaintEngine* paintEngine() const override { return &_engine; }
    QStringList texts() const { return _engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return _size.width();
        case PdmHeight: return _size.height();
        case PdmWidthMM: return _size.width() * 254 / 960;
        case PdmHeightMM: return _size.height() * 254 / 960;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 96;  // the resolutions
        }
    }

private:
    QSize _size;
    mutable TextRecorder _engine;
};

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
};

constexpr qsizetype kRecordSize = 5 << 20;   // a name or title
constexpr qsizetype kMessageSize = 2 << 20;  // a refusal

const QString kMarker = QStringLiteral("Hostile ");
constexpr int kWindowWidth = 1280;  // as the harness mounts a page

QString hostile(qsizetype size) { return kMarker + QString(size - kMarker.size(), u'w'); }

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

// A record's text of `size` characters in words, ending in a letter (the forms trim).
QString recordText(qsizetype size)
{
    QString text = QStringLiteral("https://cdn.sunrise.test/");
    text.reserve(size);
    while (text.size() < size)
        text += QStringLiteral("cold pressed ");
    text.truncate(size);
    text[size - 1] = u'z';
    return text;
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
}  // namespace

Q_DECLARE_METATYPE(Screen)
Q_DECLARE_METATYPE(Thread)
Q_DECLARE_METATYPE(RecordForm)

class ServiceTextTest : public QObject {
    Q_OBJECT
    ScreenHarness f;

    // What the open windows show: label texts, tooltips and the text they paint.
    struct Shown {
        QStringList texts;
        QStringList tooltips;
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
            for (QWidget* w : top->findChildren<QWidget*>())
                if (!w->toolTip().isEmpty())
                    out.tooltips << w->toolTip();
            TextDevice device(top->size());
            top->render(&device);
            out.texts << device.texts();
        }
        return out;
    }
    bool showsCapped() const
    {
        for (const QString& t : shown().texts)
            if (t.contains(kMarker + QStringLiteral("w")) && t.endsWith(QChar(0x2026)))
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
        if (!f.waitForFace(hub->catalog(), DataPage::Face::content))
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
            loaded.wait(5000);
            return form == RecordForm::productImage ? static_cast<QWidget*>(dialog->imageField()->controller())
                                                    : dialog->descriptionField();
        }
        case RecordForm::chatbotSchedule:
        case RecordForm::chatbotFallback: {
            Json& settings = f.server.workspace(1)["bot_settings"];
            settings["business_hours_enabled"] = true;
            settings[form == RecordForm::chatbotSchedule ? "business_hours" : "fallback_message"] = value;
            auto* page = f.mountAs(new ChatbotSettingsScreen);
            if (!QTest::qWaitFor([page] { return page->settingsShown(); }, 5000))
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

    // Seeds the hostile text for `screen` and opens it.
    void open(Screen screen)
    {
        const QString record = hostile(kRecordSize);
        const QString message = hostile(kMessageSize);
        const Json plan{{"uid", "plan_growth"}, {"name", "Growth"}, {"price", 1499}};
        if (screen >= Screen::consolePlan && screen <= Screen::approvalsRefused)
            f.init(ScreenHarness::kAdminEmail);  // the console's views
        switch (screen) {
        case Screen::teamMember:
            f.server.collection(1, "team_members")[0]["name"] = record.toStdString();
            f.mountLoaded(new TeamMembersScreen, "the team page");
            break;
        case Screen::catalogue:
            products().back()["title"] = record.toStdString();
            openCatalogue();
            break;
        case Screen::productSheet: {
            products().back()["title"] = record.toStdString();
            CommerceScreen* hub = openCatalogue();
            const int row = hub->catalogueModel()->find([](const commerce::Product& p) { return p.title().startsWith(kMarker); });
            hub->_openProductDetail(row);
            break;
        }
        case Screen::consolePlan:
            f.server.data()["central"]["plans"][0]["title"] = record.toStdString();
            f.mountLoaded(new AdminBillingPlansView, "plans");
            break;
        case Screen::consoleCurrenciesRefused:
            f.replyWith("GET", QStringLiteral("/api/central/pricing/currencies"), DevServer::Reply::fail(message, 500));
            f.mountLoaded(new AdminBillingPlansView, "plans");
            break;
        case Screen::vendorList:
            f.server.data()["vendors"][0]["title"] = record.toStdString();
            f.mountLoaded(new AdminVendorsView, "vendors");
            break;
        case Screen::approvalsRefused:
            f.replyWith("GET", QStringLiteral("/api/central/manual-payments/queue"), DevServer::Reply::fail(message, 500));
            f.mountLoaded(new AdminPaymentsInvoicesView, "payments")->tabs()->setCurrentIndex(1);
            break;
        case Screen::billingHistory:
            f.server.collection(1, "billing_invoices")[0]["invoice_number"] = record.toStdString();
            f.mountLoaded(new BillingHistoryScreen, "billing history");
            break;
        case Screen::subscriptionPlan:
            f.server.workspace(1)["subscription"]["plan_title"] = record.toStdString();
            f.mount(new SubscriptionScreen);
            break;
        case Screen::subscriptionInvoice:
            f.server.collection(1, "billing_invoices")[0]["invoice_number"] = record.toStdString();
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
            QVERIFY(f.sheet());
            break;
        }
        }
    }

private slots:
    void initTestCase() { f.initTestCase(); }
    void init() { f.init(); }
    void cleanup() { f.cleanup(); }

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
    }
    void hostileTextShowsCapped()
    {
        QFETCH(Screen, screen);
        open(screen);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(showsCapped(), 5000);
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
    }

    // An edit form shows a hostile title capped, yet saving it unchanged sends the whole title,
    // and a title replaced whole (all of it selected, then typed over) is sent as typed.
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
        products().back()["title"] = title.toStdString();
        CommerceScreen* hub = openCatalogue();
        const int row = hub->catalogueModel()->find([](const commerce::Product& p) { return p.title().startsWith(kMarker); });
        QVERIFY(row >= 0);
        commerce::ProductFormDialog* form = hub->_openEditProductDialog(row);
        QVERIFY(form);
        QSignalSpy loaded(form, &commerce::ProductFormDialog::categoriesLoaded);
        loaded.wait(5000);
        QLineEdit* input = form->titleField()->controller();
        QCOMPARE(input->text(), cappedServiceText(title));
        if (change) {
            clickInView(input, QPoint(12, 12));
            WindowInput::key(input, Qt::Key_A, Qt::ControlModifier);
            WindowInput::type(input, QStringLiteral("Cold Pressed Oil"));
        }
        f.server.clearRequests();
        form->submitRow()->submit();
        const auto request = f.waitForRequest("POST", "/api/vendor/commerce/product/update/", 30000);  // megabytes, under a sanitizer
        QVERIFY(request);
        const Json body = ScreenHarness::bodyOf(*request);
        QCOMPARE(QString::fromStdString(body.value("title", std::string())), change ? QStringLiteral("Cold Pressed Oil") : title);
    }

    // A record's text is edited whole up to its field's bound (32,767 for a line, the kit's for a
    // multi-line field): typed at its end, it travels whole with the typing. A longer one shows
    // capped and goes back unchanged while untouched; typed into, its field says under itself
    // that it is too long to edit here, and the form sends nothing.
    void recordTextsTravelWhole_data()
    {
        QTest::addColumn<RecordForm>("form");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("typed");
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
            // Over the bound: the sizes the forms were found cutting, else well beyond.
            const int ordinary = multiLine(form) ? 12000 : 1400;
            const int over = form == RecordForm::workflowTitle ? 40000 : 100000;
            const int untouched = form == RecordForm::chatbotSchedule ? int(kRecordSize) : over;
            QTest::addRow("%s: %d typed at its end", name, ordinary) << form << ordinary << true;
            QTest::addRow("%s: %d untouched", name, untouched) << form << untouched << false;
            QTest::addRow("%s: %d typed at its end", name, over) << form << over << true;
        }
    }
    void recordTextsTravelWhole()
    {
        QFETCH(RecordForm, form);
        QFETCH(int, size);
        QFETCH(bool, typed);
        const QString text = recordText(size);
        QWidget* input = openWith(form, text);
        QVERIFY(input);
        const bool area = multiLine(form);
        auto* lines = qobject_cast<QPlainTextEdit*>(input);
        auto* line = qobject_cast<QLineEdit*>(input);
        QVERIFY(area ? lines != nullptr : line != nullptr);
        const auto shown = [&] { return area ? lines->toPlainText() : line->text(); };
        // What the edit holds and lays out: all of an ordinary text, the start of a longer one.
        const bool tooLong = size > (area ? CorvaniTextArea::kMaxChars : 32767);
        const qsizetype capped = (area ? CorvaniTextArea::kMaxChars : kMaxServiceTextChars) + 1;
        QCOMPARE(shown().size(), tooLong ? capped : size);

        if (typed) {
            clickInView(input, QPoint(12, 12));
            QCOMPARE(QApplication::focusWidget(), input);
            WindowInput::key(input, Qt::Key_End, area ? Qt::ControlModifier : Qt::NoModifier);
            WindowInput::type(input, QStringLiteral("x"));
            QVERIFY(shown().endsWith(u'x'));
        }
        const Sent sent = sentBy(form);
        f.server.clearRequests();
        const QString submit = form == RecordForm::chatbotSchedule || form == RecordForm::chatbotFallback
                                   ? QStringLiteral("saveSettingsButton")
                               : form == RecordForm::consoleCss ? QStringLiteral("saveStylingButton")
                                                                : QStringLiteral("submitButton");
        auto* button = f.find<QPushButton>(submit);
        QVERIFY(button);
        clickInView(button, button->rect().center());

        if (tooLong && typed) {
            // Said under the field, and nothing partial (nor anything) sent.
            bool said = false;
            for (QWidget* top : QApplication::topLevelWidgets())
                for (QLabel* error : top->findChildren<QLabel*>(QStringLiteral("fieldError")))
                    said = said || (error->isVisibleTo(top) && error->text() == QStringLiteral("This text is too long to edit here. Select all to replace it."));
            QVERIFY(said);
            QVERIFY(!f.waitForRequest("POST", sent.path, 1000));
            return;
        }
        const auto request = f.waitForRequest("POST", sent.path, 30000);
        QVERIFY(request);
        const QString received = QString::fromStdString(ScreenHarness::bodyOf(*request).value(sent.key, std::string()));
        const QString expected = typed ? text + u'x' : text;
        QCOMPARE(received.size(), expected.size());
        QVERIFY(received == expected);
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
            QTRY_VERIFY_WITH_TIMEOUT(page->messageModel()->size() > 0, 5000);
            list = page->messageList();
            model = page->messageModel();
            break;
        }
        case Thread::whatsAppCentre:
            QVERIFY(f.waitForFace(f.mountAs(new WhatsAppCenterScreen), DataPage::Face::content));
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
        QTRY_VERIFY_WITH_TIMEOUT(showsCutEnd(), 5000);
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
