// After an action the user chose, the focus the program moves never lands on a control the user
// did not choose: a title bar's button, another row's Delete, a control that opens or changes
// something. Each screen acts against the devserver over HTTP; Space and Return pressed after it
// act on the user's own control or on nothing.
#include "features/chatbot/ChatbotSettingsScreen.h"
#include "features/commerce/CommerceScreen.h"
#include "features/commerce/dialogs/ProductDetailSheet.h"
#include "features/profile/ProfileScreen.h"
#include "features/super_admin/SuperAdminControlCenterScreen.h"
#include "features/super_admin/governance/AdminSystemGovernanceView.h"
#include "features/super_admin/AdminPaymentsInvoicesView.h"
#include "features/whatsapp/screens/WhatsAppChatScreen.h"
#include "shared/controls/FocusOrigin.h"
#include "shared/controls/KeyboardHabits.h"
#include "shared/controls/TabStrip.h"
#include "shared/controls/TitleBar.h"
#include "shared/dialogs/Confirm.h"
#include "shared/dialogs/Sheets.h"
#include "shared/list/CardColumn.h"
#include "support/ScreenHarness.h"
#include "support/WindowInput.h"
#include "ui/navigation/Navigator.h"
#include "ui/navigation/Routes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QtTest>

namespace {

bool inTitleBar(const QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (qobject_cast<const TitleBar*>(w))
            return true;
    return false;
}

QString describe(const QWidget* w)
{
    if (!w)
        return QStringLiteral("nothing");
    QString name = w->objectName();
    if (auto* b = qobject_cast<const QAbstractButton*>(w); b && name.isEmpty())
        name = b->text().isEmpty() ? b->toolTip() : b->text();
    return QStringLiteral("%1 (%2)").arg(name, QString::fromLatin1(w->metaObject()->className()));
}

// Requests that change something, sent since the log was cleared.
int changes(const ScreenHarness& h)
{
    int count = 0;
    for (const char* method : {"POST", "PUT", "PATCH", "DELETE"})
        count += h.countRequests(method, "/api/");
    return count;
}

}  // namespace

class FocusAfterActionTest : public QObject {
    Q_OBJECT
    ScreenHarness h;

    SuperAdminControlCenterScreen* console(int view)
    {
        h.init(ScreenHarness::kAdminEmail);
        auto* screen = qobject_cast<SuperAdminControlCenterScreen*>(h.mountRoute(Routes::name::adminConsole));
        if (screen)
            screen->select(view);
        return screen;
    }

    // The control the user acts on, shown on the screen named `which`, with what the user's press
    // leads to (a question answered, a dialog's button) done by `follow`.
    QAbstractButton* arrange(const QString& which, std::function<void()>& follow)
    {
        if (which == QLatin1String("quick reply Delete")) {
            h.init();
            auto* screen = h.mountLoaded(new ChatbotSettingsScreen, "chatbot settings");
            if (!screen)
                return nullptr;
            screen->tabs()->setCurrentIndex(1);
            QuickRepliesTab* tab = screen->quickReplies();
            if (!QTest::qWaitFor([&] { return tab->isVisible() && tab->face() == DataPage::Face::content; }, kEventWaitMs))
                return nullptr;
            return tab->deleteButton(0);
        }
        if (which == QLatin1String("chat Send")) {
            h.init();
            auto* chat = h.mount(new WhatsAppChatScreen(QStringLiteral("ct_51a8e2d9c4"), QStringLiteral("Rahul Sharma"),
                                                        QStringLiteral("919876543210"), true));
            QWidget* field = h.waitFor<QWidget>(QStringLiteral("messageField"));
            if (!field || !h.type(QStringLiteral("messageField"), QStringLiteral("On its way")))
                return nullptr;
            return chat->findChild<QAbstractButton*>(QStringLiteral("sendButton"));
        }
        if (which.startsWith(QLatin1String("review queue"))) {
            auto* screen = console(5);
            auto* view = screen ? qobject_cast<AdminSystemGovernanceView*>(screen->currentView()) : nullptr;
            if (!view || !h.waitForFace(view, DataPage::Face::content))
                return nullptr;
            view->tabs()->setCurrentIndex(AdminSystemGovernanceView::reviewTab);
            // A card's actions are buttons once the card is the current one.
            CardColumn* cards = nullptr;
            if (!QTest::qWaitFor([&] {
                    for (CardColumn* c : view->findChildren<CardColumn*>())
                        if (c->isVisible() && c->model() && c->model()->rowCount() > 0)
                            cards = c;
                    return cards != nullptr;
                }, kEventWaitMs))
                return nullptr;
            cards->setCurrentIndex(cards->model()->index(0, 0));
            const bool reject = which.endsWith(QLatin1String("Reject"));
            if (reject)
                follow = [this] {
                    QDialog* dialog = h.dialog();
                    if (auto* submit = dialog ? dialog->findChild<QAbstractButton*>(QStringLiteral("submitButton")) : nullptr)
                        WindowInput::click(submit, submit->rect().center());
                };
            return h.waitFor<QAbstractButton>(reject ? QStringLiteral("rejectSubmission") : QStringLiteral("approveSubmission"));
        }
        if (which.startsWith(QLatin1String("approvals"))) {
            auto* screen = console(3);
            auto* view = screen ? qobject_cast<AdminPaymentsInvoicesView*>(screen->currentView()) : nullptr;
            if (!view || !h.waitForFace(view, DataPage::Face::content))
                return nullptr;
            view->tabs()->setCurrentIndex(1);
            const bool reject = which.endsWith(QLatin1String("Reject"));
            follow = [this, reject] {
                QDialog* dialog = h.dialog();
                QAbstractButton* yes = nullptr;
                if (auto* question = qobject_cast<ConfirmDialog*>(dialog))
                    yes = question->confirmButton();
                else if (dialog)
                    yes = dialog->findChild<QAbstractButton*>(QStringLiteral("submitButton"));
                if (yes)
                    WindowInput::click(yes, yes->rect().center());
                (void)reject;
            };
            return h.waitFor<QAbstractButton>(reject ? QStringLiteral("rejectPayment") : QStringLiteral("approvePayment"));
        }
        if (which == QLatin1String("profile Save Changes")) {
            h.init();
            h.mountLoaded(new ProfileScreen, "the profile page");
            auto* edit = h.waitFor<QAbstractButton>(QStringLiteral("editDetails"));
            if (!edit)
                return nullptr;
            if (!h.click(QStringLiteral("editDetails")))
                return nullptr;
            QDialog* dialog = h.dialog();
            if (!dialog)
                return nullptr;
            QApplication::setActiveWindow(dialog);
            if (!QTest::qWaitForWindowActive(dialog))
                return nullptr;
            return dialog->findChild<QAbstractButton*>(QStringLiteral("submitButton"));
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        h.initTestCaseWithPages();
        KeyboardHabits::install();  // as the application does
    }
    void cleanup() { h.cleanup(); }

    // The user presses the control (a click, the focus with it), the program does the work and
    // rebuilds what it must. Wherever the focus goes meanwhile is no title bar's button and no
    // control that changes something other than the one pressed; it ends on that control or on
    // the list or page around it, where Space and Return then send nothing and open nothing.
    void focusStaysOffUnchosenControls_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("quick reply Delete") << "quick reply Delete" << QByteArray("POST") << QByteArray("/api/vendor/bot/");
        QTest::newRow("chat Send") << "chat Send" << QByteArray("POST") << QByteArray("/api/");
        QTest::newRow("review queue Approve as Master") << "review queue Approve" << QByteArray("POST") << QByteArray("/api/central/review-queue/");
        QTest::newRow("review queue Reject") << "review queue Reject" << QByteArray("POST") << QByteArray("/api/central/review-queue/");
        QTest::newRow("approvals Approve") << "approvals Approve" << QByteArray("POST") << QByteArray("/api/central/");
        QTest::newRow("approvals Reject") << "approvals Reject" << QByteArray("POST") << QByteArray("/api/central/");
        QTest::newRow("profile Save Changes") << "profile Save Changes" << QByteArray("POST") << QByteArray("/api/vendor/profile/update");
    }
    void focusStaysOffUnchosenControls()
    {
        QFETCH(QString, which);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        std::function<void()> follow;
        QPointer<QAbstractButton> pressed = arrange(which, follow);
        QVERIFY2(pressed, "the screen did not show its control");
        QWidget* window = h.window.get();
        QApplication::setActiveWindow(pressed->window());
        QVERIFY(QTest::qWaitForWindowActive(pressed->window()));
        QTRY_VERIFY(pressed->isVisible() && pressed->isEnabled());

        QWidget* const chosen = pressed;  // compared, never read
        QStringList wrong;
        QObject watching;  // ends the watch however the test returns
        QObject::connect(qApp, &QApplication::focusChanged, &watching, [&](QWidget*, QWidget* now) {
            if (now && now != chosen && now->window() == window
                && (inTitleBar(now) || FocusOrigin::changesState(now) || qobject_cast<QAbstractButton*>(now)))
                wrong << describe(now);
        });
        h.server.clearRequests();
        WindowInput::click(pressed, pressed->rect().center());
        if (follow)
            follow();
        QTRY_VERIFY_WITH_TIMEOUT(h.countRequests(method, path) > 0, kEventWaitMs);
        // Settled: no dialog over the window, which has the keyboard again.
        QTRY_VERIFY(!h.dialog(0));
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        for (DataPage* page : window->findChildren<DataPage*>())
            if (page->isVisible())
                QTRY_VERIFY(page->face() != DataPage::Face::loading);
        QApplication::processEvents();
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("the focus went to ") + wrong.join(QStringLiteral(", "))));

        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(focus && focus->window() == window, qPrintable(describe(focus)));
        QVERIFY2(!inTitleBar(focus), qPrintable(describe(focus)));
        if (focus == chosen)
            return;  // the user's own control: what Space does there is the user's choice
        QVERIFY2(!qobject_cast<QAbstractButton*>(focus), qPrintable(describe(focus)));
        Navigator* navigator = h.navigator;
        QWidget* current = navigator ? navigator->current() : nullptr;
        h.server.clearRequests();
        WindowInput::key(window, Qt::Key_Space);
        WindowInput::key(window, Qt::Key_Return);
        QApplication::processEvents();
        QCOMPARE(changes(h), 0);
        QVERIFY2(!h.dialog(0), "Space or Return opened a dialog");
        QVERIFY(!BottomSheet::current(window));
        if (navigator)
            QCOMPARE(navigator->current(), current);
    }

    // The product sheet opens on nothing that changes the product; the Listing switch, chosen
    // and toggled with Space, keeps the focus through its request (never Adjust Stock), and the
    // next Space switches it back.
    void listingSwitchKeepsTheFocus()
    {
        h.init();
        auto* hub = h.mountAs(new CommerceScreen, 1280);
        hub->tabs()->setCurrentIndex(CommerceScreen::catalogTab);
        QVERIFY(h.waitForFace(hub->catalog(), DataPage::Face::content));
        const int row = hub->catalogueModel()->find([](const commerce::Product& p) { return p.sku() == QLatin1String("SRO-HNY-001"); });
        QVERIFY(row >= 0);
        QApplication::setActiveWindow(h.window.get());
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        commerce::ProductDetailSheet* sheet = hub->_openProductDetail(row);
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isAncestorOf(QApplication::focusWidget()));
        QAbstractButton* listing = sheet->listingSwitch();
        QVERIFY2(QApplication::focusWidget() != listing, "the sheet opened on its Listing switch");
        const bool wasOn = listing->isChecked();

        QStringList wrong;
        QObject watching;
        QWidget* const chosen = listing;
        QObject::connect(qApp, &QApplication::focusChanged, &watching, [&](QWidget*, QWidget* now) {
            if (now && now != chosen && qobject_cast<QAbstractButton*>(now))
                wrong << describe(now);
        });
        for (int i = 0; i < 20 && !listing->hasFocus(); ++i)
            WindowInput::key(h.window.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(listing->hasFocus());
        wrong.clear();
        WindowInput::key(h.window.get(), Qt::Key_Space);
        QVERIFY(h.waitForRequest("POST", "/api/vendor/"));
        QTRY_COMPARE(listing->isChecked(), !wasOn);
        QTRY_VERIFY(listing->hasFocus());
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("the focus went to ") + wrong.join(QStringLiteral(", "))));
        h.server.clearRequests();
        WindowInput::key(h.window.get(), Qt::Key_Space);
        QTRY_COMPARE(listing->isChecked(), wasOn);
        QVERIFY2(!h.dialog(0), "Space opened a dialog");
    }
};

QTEST_MAIN(FocusAfterActionTest)
#include "tst_focusafteraction.moc"
