// The chatbot page against the in-process devserver: the settings as loaded and saved, the
// switches' readings, failures, and the quick replies listed, added and deleted.
#include "support/TestEnv.h"
#include "devserver/Routes.h"
#include "features/chatbot/ChatbotSettingsScreen.h"
#include "shared/controls/BusyButton.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/Switch.h"
#include "shared/controls/TabStrip.h"
#include "support/PaintedText.h"
#include "support/ScreenHarness.h"
#include "features/SaveScreenshot.h"
#include "support/WindowInput.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>


class TestChatbot : public QObject {
    Q_OBJECT
    ScreenHarness h;
    // Used both to register routes and to match the requests the screen sends.
    static constexpr const char* kSettings = "/api/vendor/bot/settings";
    static constexpr const char* kReplies = "/api/vendor/bot/quick-replies";

    // Waits until both the settings form and the quick replies tab show content. A timeout only
    // warns, leaving the caller's checks to fail.
    ChatbotSettingsScreen* open(int width = 1280)
    {
        auto* screen = h.mountAs(new ChatbotSettingsScreen, width);
        if (!h.waitForFace(screen, DataPage::Face::content) || !h.waitForFace(screen->quickReplies(), DataPage::Face::content))
            qWarning("the chatbot page did not load");
        return screen;
    }
    // Replaces the route with a fixed body, always under HTTP 200. A refusal is told by its
    // "reaction" value, not by the status.
    void answer(const char* method, const QString& path, Json body)
    {
        h.server.route(method, path, true, [body](const DevServer::Request&) { return Reply::json(200, body); });
    }
    // Quick reply names in the order the tab lists them.
    static QStringList keywords(ChatbotSettingsScreen* screen)
    {
        QStringList out;
        for (const QuickReply& row : screen->quickReplies()->replies())
            out << row.name;
        return out;
    }
    // An error label that exists but is hidden reads as no error, so stale text left in it is
    // ignored.
    QString dialogError(QDialog* dialog)
    {
        auto* label = dialog->findChild<QLabel*>(QStringLiteral("formError"));
        return label && label->isVisibleTo(dialog) ? label->text() : QString();
    }

private slots:
    void initTestCase() { h.initTestCase(); }
    void init() { h.init(); }
    // Comma operator: the harness is cleaned first, then the default routes go back on the server.
    void cleanup() { h.cleanup(), registerAllRoutes(h.server); }

    // Saved untouched, the service gets back what it sent, under the save names.
    void untouchedSaveSendsWhatWasLoaded()
    {
        // Load names differ from save names. The integer 1 and the text "true" must both read as
        // on, and "bot_business_hours" in the reply is not the field that is loaded.
        answer("GET", QString::fromLatin1(kSettings),
               Json{{"reaction", 1},
                    {"data", {{"ai_chatbot_enabled", 1}, {"fallback_message", " Thanks! "}, {"business_hours_enabled", "true"},
                              {"business_hours", "9-6"}, {"bot_business_hours", "ignored"}, {"out_of_office_message", "Closed"}}}});
        ChatbotSettingsScreen* screen = open();
        QVERIFY(screen->settingsShown());
        QVERIFY(screen->schedule()->isVisibleTo(screen));
        h.server.clearRequests();
        QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        const auto sent = h.waitForRequest("POST", kSettings);
        QVERIFY(sent);
        // Booleans come back as true, the fallback message arrives trimmed, each field takes its
        // "bot_" save name, and ai_default_provider is added though it was never loaded.
        QCOMPARE(ScreenHarness::bodyOf(*sent),
                 (Json{{"ai_chatbot_enabled", true}, {"fallback_message", "Thanks!"}, {"bot_business_hours_enabled", true},
                       {"bot_business_hours", "9-6"}, {"bot_out_of_office_message", "Closed"}, {"ai_default_provider", "openrouter"}}));
        MessageBar* bar = h.bar();
        QVERIFY(bar);
        QCOMPARE(bar->text(), QStringLiteral("Chatbot settings updated successfully."));
        QCOMPARE(bar->background(), MessageBar::colour(MessageBar::Tone::confirm));
        // A success shows the confirm colour for 4000 ms.
        QCOMPARE(bar->durationMs(), 4000);
    }

    void switchReadings_data()
    {
        // An empty value leaves both keys out of "data" altogether.
        QTest::addColumn<QByteArray>("value");  // empty: absent
        QTest::addColumn<bool>("on");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("\"1\"") << QByteArray("\"1\"") << true;
        QTest::newRow("\"true\"") << QByteArray("\"true\"") << true;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("absent") << QByteArray() << false;
    }
    void switchReadings()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, on);
        Json data = Json::object();
        if (!value.isEmpty()) {
            // The same reading drives both switches, so one expected state checks both.
            data["ai_chatbot_enabled"] = *cjson::parse(value);
            data["business_hours_enabled"] = *cjson::parse(value);
        }
        answer("GET", QString::fromLatin1(kSettings), Json{{"reaction", 1}, {"data", data}});
        ChatbotSettingsScreen* screen = open();
        QCOMPARE(screen->chatbotSwitch()->isChecked(), on);
        QCOMPARE(screen->hoursSwitch()->isChecked(), on);
        // The schedule field is shown exactly when the business-hours switch reads on.
        QCOMPARE(screen->schedule()->isVisibleTo(screen), on);
    }

    // No form to save over the service's values when the load did not give any.
    void failedLoads_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        // A "data" that is a list or a text is treated as a failed load, not as empty settings.
        QTest::newRow("data a list") << QByteArray(R"({"reaction":1,"data":[1,2]})") << "Unable to load chatbot settings from server.";
        QTest::newRow("data a text") << QByteArray(R"({"reaction":1,"data":"on"})") << "Unable to load chatbot settings from server.";
        // With no "data", the reply's own message is shown instead of the generic one.
        QTest::newRow("no data") << QByteArray(R"({"reaction":1,"message":"Bot not set up."})") << "Bot not set up.";
        QTest::newRow("refused") << QByteArray(R"({"reaction":2})") << "Unable to load chatbot settings from server.";
    }
    void failedLoads()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        answer("GET", QString::fromLatin1(kSettings), *cjson::parse(reply));
        ChatbotSettingsScreen* screen = open();
        QVERIFY(!screen->settingsShown());
        QVERIFY(screen->settingsError()->isVisibleTo(screen));
        QCOMPARE(screen->settingsError()->message(), text);
        // With no loaded values, Save is hidden so nothing can overwrite the service's settings.
        QVERIFY(!screen->saveButton()->isVisibleTo(screen));
        // Retry loads again; the quick replies tab works on its own.
        registerAllRoutes(h.server);
        QTest::mouseClick(screen->settingsError()->actionButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->settingsShown());
        QCOMPARE(int(keywords(screen).size()), 6);
    }

    void businessHoursNeedASchedule()
    {
        ChatbotSettingsScreen* screen = open();
        // The default settings have business hours on.
        QVERIFY(screen->hoursSwitch()->isChecked());
        screen->schedule()->clear();
        QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(h.barText(), QStringLiteral("Operating schedule is required when business hours are enforced."));
        QCOMPARE(h.bar()->background(), MessageBar::colour(MessageBar::Tone::danger));
        // After the refusal, the button returns to enabled with its normal label.
        QTRY_VERIFY(screen->saveButton()->isEnabled());
        QCOMPARE(screen->saveButton()->text(), QStringLiteral("Save Chatbot Settings"));
        // Off, the texts still travel.
        screen->schedule()->setText(QStringLiteral("Mon-Sat 9-7"));
        screen->hoursSwitch()->setChecked(false);
        // Switching hours off hides the schedule field, but its text is still sent below.
        QVERIFY(!screen->schedule()->isVisibleTo(screen));
        h.server.clearRequests();
        QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        const auto sent = h.waitForRequest("POST", kSettings);
        QVERIFY(sent);
        QCOMPARE(ScreenHarness::bodyOf(*sent)["bot_business_hours"], Json("Mon-Sat 9-7"));
        QCOMPARE(ScreenHarness::bodyOf(*sent)["bot_business_hours_enabled"], Json(false));
        QTRY_COMPARE(h.barText(), QStringLiteral("Chatbot settings updated successfully."));
        QCOMPARE(h.bar()->background(), MessageBar::colour(MessageBar::Tone::confirm));
    }

    // "Enforce Business Hours" is the kit's switch, as "Master AI Chatbot Active" above it: a
    // click turns it off and on, its fields follow, and Save sends what it shows.
    void businessHoursIsASwitch()
    {
        ChatbotSettingsScreen* screen = open();
        QVERIFY(qobject_cast<Switch*>(screen->chatbotSwitch()));
        auto* hours = qobject_cast<Switch*>(screen->hoursSwitch());
        QVERIFY(hours);
        QCOMPARE(hours->size(), screen->chatbotSwitch()->size());
        QVERIFY(hours->isChecked());
        // The switch starts on, so the first click turns it off and the second back on; each state
        // is saved and checked in turn.
        for (const bool on : {false, true}) {
            WindowInput::click(hours, hours->rect().center());
            QCOMPARE(hours->isChecked(), on);
            QCOMPARE(screen->schedule()->isVisibleTo(screen), on);
            h.server.clearRequests();
            QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
            const auto sent = h.waitForRequest("POST", kSettings);
            QVERIFY(sent);
            QCOMPARE(ScreenHarness::bodyOf(*sent)["bot_business_hours_enabled"], Json(on));
            // Save must be enabled again before the next click can start another save.
            QTRY_VERIFY(screen->saveButton()->isEnabled());
        }
    }

    void quickRepliesAddAndDelete()
    {
        ChatbotSettingsScreen* screen = open();
        // The first three default quick replies, in the order the service gives them.
        QCOMPARE(keywords(screen).mid(0, 3), (QStringList{"/pricing", "/hours", "/support"}));
        screen->tabs()->setCurrentIndex(1);
        QTest::mouseClick(screen->quickReplies()->newButton(), Qt::LeftButton);
        QPointer<QuickReplyDialog> dialog = qobject_cast<QuickReplyDialog*>(h.dialog());
        QVERIFY(dialog);
        // A blank keyword does nothing.
        dialog->keyword()->setText(QStringLiteral("   "));
        dialog->response()->setPlainText(QStringLiteral("Hello"));
        h.server.clearRequests();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("submitButton")), Qt::LeftButton);
        // No request is made, so a short fixed wait stands in for waiting on one.
        QTest::qWait(50);
        QCOMPARE(h.countRequests("POST", "/api/vendor/bot/quick-replies/save"), 0);
        // A keyword that exists: the refusal inside the dialog, the input kept.
        dialog->keyword()->setText(QStringLiteral("/pricing"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("submitButton")), Qt::LeftButton);
        // The duplicate refusal stays inside the dialog rather than in the page's message bar.
        QTRY_COMPARE(dialogError(dialog), QStringLiteral("A quick reply with this keyword already exists."));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->keyword()->text(), QStringLiteral("/pricing"));
        QCOMPARE(dialog->response()->toPlainText(), QStringLiteral("Hello"));
        // A new one is listed.
        dialog->keyword()->setText(QStringLiteral(" /offer "));
        h.server.clearRequests();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("submitButton")), Qt::LeftButton);
        const auto saved = h.waitForRequest("POST", "/api/vendor/bot/quick-replies/save");
        QVERIFY(saved);
        // The keyword is sent trimmed, with "contains" as the trigger type.
        QCOMPARE(ScreenHarness::bodyOf(*saved), (Json{{"name", "/offer"}, {"reply_text", "Hello"}, {"trigger_type", "contains"}}));
        QTRY_VERIFY(!dialog);
        QTRY_VERIFY(keywords(screen).contains(QStringLiteral("/offer")));
        // A successful save closes the dialog and shows no message bar.
        QVERIFY(!MessageBar::current(screen));
        // Its delete icon removes it.
        const int row = int(keywords(screen).indexOf(QStringLiteral("/offer")));
        h.server.clearRequests();
        QTest::mouseClick(screen->quickReplies()->deleteButton(row), Qt::LeftButton);
        // This waits on the delete path's start; the full path with its id is checked next.
        const auto deleted = h.waitForRequest("POST", "/api/vendor/bot/quick-replies/delete/");
        QVERIFY(deleted);
        // The devserver gives the new reply the id 7.
        QCOMPARE(deleted->path, QByteArray("/api/vendor/bot/quick-replies/delete/7"));
        QVERIFY(deleted->body.isEmpty());
        QTRY_VERIFY(!keywords(screen).contains(QStringLiteral("/offer")));
    }

    // A response shows at most two whole lines, the second ending in "…" when the text goes on;
    // a long keyword or link is cut inside the card and never makes the list scroll sideways.
    void quickReplyTextsFitTheirCards_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("response");
        QTest::addColumn<int>("lines");
        // A 300-character link with no spaces, so it cannot break at a word.
        QString link = QStringLiteral("https://shop.sunrise.test/catalogue/festive/");
        while (link.size() < 300)
            link += QStringLiteral("a7f3c9e1b5d2");
        link.truncate(300);
        const QString words = QStringLiteral("Our festive prices hold until Sunday: cold pressed groundnut oil, sesame oil and "
                                             "coconut oil in one and five litre cans, with free delivery above two thousand "
                                             "rupees and a gift box for every order placed before noon. ")
                                  .repeated(3);
        QTest::newRow("words 1280") << 1280 << QStringLiteral("/festive") << words << 2;
        QTest::newRow("words 700") << 700 << QStringLiteral("/festive") << words << 2;
        QTest::newRow("link 700") << 700 << QStringLiteral("/catalogue") << QStringLiteral("See the whole catalogue at ") + link << 2;
        QTest::newRow("link 1280") << 1280 << QStringLiteral("/catalogue") << link << 2;
        // A 241-character keyword with a short response, which fits on one line.
        QTest::newRow("long keyword 700") << 700 << QStringLiteral("/") + QString(240, QLatin1Char('k')) << QStringLiteral("Thanks!") << 1;
    }
    void quickReplyTextsFitTheirCards()
    {
        QFETCH(int, width);
        QFETCH(QString, name);
        QFETCH(QString, response);
        QFETCH(int, lines);
        // Added to the devserver's default list so the screen loads it together with the others.
        h.server.collection(1, "quick_replies").push_back(
            Json{{"id", 90}, {"name", name.toStdString()}, {"reply_text", response.toStdString()}, {"trigger_type", "contains"}});
        ChatbotSettingsScreen* screen = open(width);
        QuickRepliesTab* tab = screen->quickReplies();
        // Changes tabs by clicking the tab's own rectangle, as a user would.
        QTest::mouseClick(screen->tabs(), Qt::LeftButton, {}, screen->tabs()->tabRect(1).center());
        QTRY_VERIFY(tab->isVisible());
        const int row = int(keywords(screen).indexOf(name));
        QVERIFY(row >= 0);
        QPushButton* remove = tab->deleteButton(row);
        QVERIFY(remove);
        // Walks up from the delete button to the scroll area that holds the list.
        auto* scroll = remove->parentWidget();
        while (scroll && !qobject_cast<QScrollArea*>(scroll))
            scroll = scroll->parentWidget();
        QVERIFY(scroll);
        // Scrolls the new card into view so its labels are laid out and painted.
        static_cast<QScrollArea*>(scroll)->ensureWidgetVisible(remove);
        QWidget* card = remove->parentWidget();
        QLabel* shown = nullptr;
        // The label's text is the whole response, so it matches by equality even when only part of
        // it is painted.
        for (QLabel* label : card->findChildren<QLabel*>())
            if (label->text() == response)
                shown = label;
        QVERIFY(shown);
        // The list laid out as shown (the tab's labels take their style when it first shows).
        QWidget* column = static_cast<QScrollArea*>(scroll)->widget();
        // Waits until the label is shown and the list is at least its minimum height, so the
        // geometry below is final.
        QTRY_VERIFY(shown->isVisible() && column->height() >= column->minimumSizeHint().height());
        saveScreenshot(h.window.get(), QStringLiteral("chatbot_quick_replies_%1x720_%2").arg(width).arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))));

        // Nothing is wider than the window: no sideways scrolling, the delete button in view.
        QVERIFY(!static_cast<QScrollArea*>(scroll)->horizontalScrollBar()->isVisible());
        // The delete button's right edge, mapped into the window, must lie within the window's
        // width.
        QVERIFY2(remove->mapTo(h.window.get(), QPoint(remove->width(), 0)).x() <= width,
                 qPrintable(QStringLiteral("the delete button ends at %1").arg(remove->mapTo(h.window.get(), QPoint(remove->width(), 0)).x())));
        // The response's lines, each whole inside its label.
        TextDevice device(shown->size());
        shown->render(&device);
        QList<qreal> tops;
        QString painted;
        for (int i = 0; i < device.texts().size(); ++i) {
            const QRectF box = device.boxes().at(i);
            QVERIFY2(QRectF(shown->rect()).adjusted(-1, -1, 1, 1).contains(box),
                     qPrintable(QStringLiteral("\"%1\" painted at (%2, %3)..(%4, %5) in a label %6x%7")
                                    .arg(device.texts().at(i).left(30)).arg(box.left()).arg(box.top()).arg(box.right()).arg(box.bottom())
                                    .arg(shown->width()).arg(shown->height())));
            // Runs sharing a top edge belong to one line, so the number of distinct tops is the
            // line count.
            if (!tops.contains(box.top()))
                tops << box.top();
            painted += device.texts().at(i);
        }
        QCOMPARE(tops.size(), lines);
        // Whitespace is stripped from both sides before comparing, since a line break can drop or
        // move the spaces around it.
        const auto squeezed = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); };
        if (lines == 2) {
            // A second line must end in U+2026 (…), and what is painted before it must be the
            // start of the response.
            QVERIFY2(painted.endsWith(QChar(0x2026)), qPrintable(painted));
            painted.chop(1);
            QVERIFY(squeezed(response).startsWith(squeezed(painted)));
        } else {
            QCOMPARE(painted, response);
        }
        // A long keyword: one line, cut with "…" inside the card.
        TextDevice keywordDevice(card->size());
        card->render(&keywordDevice);
        for (int i = 0; i < keywordDevice.texts().size(); ++i)
            QVERIFY2(keywordDevice.boxes().at(i).right() <= card->width(),
                     qPrintable(QStringLiteral("\"%1\" painted up to %2 in a card %3 wide")
                                    .arg(keywordDevice.texts().at(i).left(30)).arg(keywordDevice.boxes().at(i).right()).arg(card->width())));
    }

    // The identifier in the path: its text form, one encoded segment. A failed delete says
    // nothing and the reload shows the list as the service has it.
    void deletePaths_data()
    {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("integer") << QByteArray("4") << QByteArray("/api/vendor/bot/quick-replies/delete/4");
        // The text id "a/b" is sent as one path segment, with its slash encoded as %2F.
        QTest::newRow("slash in a text") << QByteArray("\"a/b\"") << QByteArray("/api/vendor/bot/quick-replies/delete/a%2Fb");
    }
    void deletePaths()
    {
        QFETCH(QByteArray, id);
        QFETCH(QByteArray, path);
        // The bare number 3 in the list is dropped, not shown as a reply. A reply_text of 5 and a
        // reply with no id are still listed.
        answer("GET", QString::fromLatin1(kReplies),
               Json{{"reaction", 1}, {"data", {{"data", Json::array({Json{{"id", *cjson::parse(id)}, {"name", "/x"}, {"reply_text", 5}},
                                                                       Json{{"name", "/no-id"}}, 3})}}}});
        // Every delete is refused, so the list reloads from the service unchanged.
        answer("POST", QStringLiteral("/api/vendor/bot/quick-replies/delete/<id>"), Json{{"reaction", 2}, {"message", "Quick reply not found."}});
        ChatbotSettingsScreen* screen = open();
        QCOMPARE(keywords(screen), (QStringList{"/x", "/no-id"}));
        // A reply with no id cannot be deleted, so its button is disabled.
        QVERIFY(!screen->quickReplies()->deleteButton(1)->isEnabled());
        h.server.clearRequests();
        QTest::mouseClick(screen->quickReplies()->deleteButton(0), Qt::LeftButton);
        const auto sent = h.waitForRequest("POST", "/api/vendor/bot/quick-replies/delete/");
        QVERIFY(sent);
        QCOMPARE(sent->path, path);
        QVERIFY(sent->body.isEmpty());
        QVERIFY(h.waitForRequest("GET", kReplies));
        QVERIFY(h.waitForFace(screen->quickReplies(), DataPage::Face::content));
        // The failed delete shows no message bar, only the reloaded list.
        QVERIFY(!MessageBar::current(screen));
    }

    // Replies for a page that has closed change nothing (and touch nothing of it).
    void repliesAfterClosing()
    {
        h.server.holdReplies(kReplies);
        h.server.holdReplies(kSettings);
        QPointer<ChatbotSettingsScreen> screen = h.mountAs(new ChatbotSettingsScreen);
        // Both first loads are held before the page is torn down.
        QTRY_COMPARE(h.server.heldCount(), 2);
        h.cleanup();
        // The harness cleanup deletes the mounted screen.
        QVERIFY(!screen);
        // Each release is at index 0 because the other held reply remains; they are released only
        // after the page is gone.
        QVERIFY(h.server.releaseHeld(0));
        QVERIFY(h.server.releaseHeld(0));
        QTest::qWait(100);
    }

    // Of overlapping reloads only the latest applies; lists of other shapes are empty, not errors.
    void quickReplyLoads()
    {
        ChatbotSettingsScreen* screen = open();
        h.server.holdReplies(kReplies);
        // Each reload is held, so two loads are in flight at once.
        screen->quickReplies()->reload();
        QTRY_COMPARE(h.server.heldCount(), 1);
        // The list is one shorter before the second reload, so the two replies can be told apart:
        // six replies against five.
        h.server.collection(1, "quick_replies").erase(0);
        screen->quickReplies()->reload();
        QTRY_COMPARE(h.server.heldCount(), 2);
        // The later reload is answered first and shows five replies.
        QVERIFY(h.server.releaseHeld(1));
        QTRY_COMPARE(int(keywords(screen).size()), 5);
        QVERIFY(h.server.releaseHeld(0));
        QTest::qWait(100);
        // The earlier reply, arriving last, must not put the sixth reply back.
        QCOMPARE(int(keywords(screen).size()), 5);
        h.server.clearFaults();

        // A list whose only entry is not an object shows the empty face, not an error.
        answer("GET", QString::fromLatin1(kReplies), Json{{"reaction", 1}, {"data", Json::array({1})}});
        screen->quickReplies()->reload();
        QVERIFY(h.waitForFace(screen->quickReplies(), DataPage::Face::empty));
        h.server.injectFault(DevServer::Fault::JsonServerError, kReplies);
        screen->quickReplies()->reload();
        QVERIFY(h.waitForFace(screen->quickReplies(), DataPage::Face::error));
        QCOMPARE(screen->quickReplies()->errorText(), QStringLiteral("Server Error"));
        // The New button stays usable while the tab shows its error.
        QVERIFY(screen->quickReplies()->newButton()->isVisibleTo(screen->quickReplies()));
    }
};

QTEST_MAIN(TestChatbot)
#include "tst_chatbot.moc"
