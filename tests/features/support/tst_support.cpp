// The help page: the diagnostics report exactly, the support number copied as configured, and
// the ticket dialog's defaults, trimming, refusals and success.
#include "support/ScreenHarness.h"

#include "core/api/BuildConfig.h"
#include "devserver/Routes.h"
#include "features/support/Diagnostics.h"
#include "features/support/HelpSupportScreen.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/MessageBar.h"
#include "shared/dialogs/Sheets.h"
#include "shared/platform/Clipboard.h"
#include "support/MnemonicWalker.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// Every ticket test keys on this one path: the awaited POST, the request counts, the held replies,
// the injected fault and the overridden route must all match it.
const QByteArray kTicket = "/api/vendor/support/ticket";

// Builds an instant from an ISO text with milliseconds plus extra microseconds, so tests can pin a
// time finer than QDateTime holds; "…09.120Z" with 7 gives the epoch milliseconds times 1000 plus
// 7.
support::Microseconds at(const char* iso, qint64 extraMicros)
{
    // ISODateWithMs keeps the milliseconds and reads the offset, so a "+05:30" input becomes the
    // same UTC instant.
    const QDateTime t = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
    // Milliseconds are scaled to microseconds before the extra is added; every row keeps the extra
    // under 1000, so the written millisecond digits stay those of the input.
    return support::Microseconds(std::chrono::microseconds(t.toMSecsSinceEpoch() * 1000 + extraMicros));
}
}  // namespace

// Qt Test runs init before and cleanup after every test function, so each test starts with the
// support routes registered again and mounts its own screen.
class SupportTest : public QObject {
    Q_OBJECT
    ScreenHarness f;

    HelpSupportScreen* open(int width = 1280) { return f.mountAs(new HelpSupportScreen, width); }
    // qobject_cast yields null when no dialog is open or it is not a FormDialog, so
    // QVERIFY(formDialog()) checks that the ticket form is the one showing.
    FormDialog* formDialog() const { return qobject_cast<FormDialog*>(f.dialog()); }

private slots:
    void initTestCase() { f.initTestCase(); }
    void init()
    {
        f.init();
        registerSupportRoutes(f.server);
    }
    void cleanup() { f.cleanup(); }

    // Each row runs timestamp once: zero micros keep millisecond precision, any micros widen the
    // fraction to six digits (".120" and 7 give ".120007"), and 18:35:00.001+05:30 minus five and
    // a half hours is written as 13:05:00.001Z.
    void timestamp_data()
    {
        QTest::addColumn<QByteArray>("iso");
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole milliseconds") << QByteArray("2026-12-15T13:05:09.120Z") << qint64(0) << "2026-12-15T13:05:09.120Z";
        QTest::newRow("microseconds") << QByteArray("2026-12-15T13:05:09.120Z") << qint64(7) << "2026-12-15T13:05:09.120007Z";
        QTest::newRow("zero millis") << QByteArray("2026-01-02T03:04:05.000Z") << qint64(450) << "2026-01-02T03:04:05.000450Z";
        QTest::newRow("from another zone") << QByteArray("2026-12-15T18:35:00.001+05:30") << qint64(0) << "2026-12-15T13:05:00.001Z";
    }
    void timestamp()
    {
        QFETCH(QByteArray, iso);
        QFETCH(qint64, micros);
        QFETCH(QString, text);
        QCOMPARE(support::isoTimestamp(at(iso.constData(), micros)), text);
    }

    // The instant and the OS version are passed in, so the report is fully deterministic and
    // compared whole; only the endpoint comes from BuildConfig, so the test follows the configured
    // backend.
    void diagnosticsReport()
    {
        const QString report = support::diagnosticsReport(at("2026-12-15T13:05:09.120Z", 7), QStringLiteral("10.0.22631"));
        const QString expected = QStringLiteral("Corvani OS Diagnostic Telemetry\n"
                                                "Platform: windows (10.0.22631)\n"
                                                "Version Name: 9.0.8\n"
                                                "Version Code: 908\n"
                                                "Backend Endpoint: %1\n"
                                                "Tenant Routing: Active Vendor Context\n"
                                                "Timestamp: 2026-12-15T13:05:09.120007Z\n")
                                     .arg(BuildConfig::backendOrigin());
        QCOMPARE(report, expected);
        // Seven newlines for seven lines means the last line ends with one too, which is why the
        // clipboard text below splits into eight parts.
        QCOMPARE(report.count(QLatin1Char('\n')), 7);
        // Nothing of the session or the people in it.
        const QString token = f.token;
        // A session token must exist, so the loop below searches for a real value.
        QVERIFY(!token.isEmpty());
        // QVERIFY2 prints the value found, so a failure names which piece leaked into the report.
        for (const QString& secret : {token, QStringLiteral("vendor@corvani.test"), QStringLiteral("vnd_5f2c9a7e41"),
                                      QStringLiteral("919812345671"), BuildConfig::supportPhone()})
            QVERIFY2(!report.contains(secret), qPrintable(secret));
    }

    void copyInfoPutsTheReportOnTheClipboard()
    {
        auto* page = open();
        VERIFY_NO_MANGLED_LABELS(page);
        QVERIFY(f.click(QStringLiteral("copyInfo")));
        // The clipboard holds the report produced at click time, so only its shape is checked:
        // eight parts, the heading first, the timestamp line at index 6 and the empty part after
        // the final newline.
        const QStringList lines = Clipboard::text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 8);
        QCOMPARE(lines.first(), QStringLiteral("Corvani OS Diagnostic Telemetry"));
        QVERIFY(lines[6].startsWith(QStringLiteral("Timestamp: ")));
        QVERIFY(lines[7].isEmpty());
        QCOMPARE(f.barText(), QStringLiteral("System diagnostics copied to clipboard!"));
    }

    void whatsappCopiesTheNumberExactly()
    {
        open();
        QVERIFY(f.click(QStringLiteral("whatsappUs")));
        // Compared with BuildConfig's value unchanged, so any reformatting of the number fails
        // here.
        QCOMPARE(Clipboard::text(), BuildConfig::supportPhone());
        QCOMPARE(f.barText(), QStringLiteral("WhatsApp support number copied!"));
        // This bar stays 4000 ms.
        QCOMPARE(f.bar()->durationMs(), 4000);
    }

    void ticketDefaultsAndTrimming()
    {
        auto* page = open();
        QVERIFY(f.click(QStringLiteral("openTicket")));
        QVERIFY(formDialog());
        // Leading and trailing spaces go in so the sent subject shows trimming.
        QVERIFY(f.type(QStringLiteral("ticketSubject"), QStringLiteral("  Template stuck  ")));
        // setPlainText puts the newlines in directly; the body below expects them and the spaces
        // trimmed away.
        f.find<QPlainTextEdit>(QStringLiteral("ticketDescription"))->setPlainText(QStringLiteral("\n Pending for 3 days \n"));
        f.server.clearRequests();
        formDialog()->submitRow()->submitButton()->click();
        const auto sent = f.waitForRequest("POST", kTicket);
        QVERIFY(sent);
        // Only subject and message were filled, so "whatsapp" and "normal" are the dialog's
        // defaults for category and priority.
        QCOMPARE(ScreenHarness::bodyOf(*sent), (Json{{"subject", "Template stuck"},
                                                     {"message", "Pending for 3 days"},
                                                     {"category", "whatsapp"},
                                                     {"priority", "normal"}}));
        // The dialog closes only after the asynchronous reply, so the check retries until it is
        // gone.
        QTRY_VERIFY(!f.dialog(0));
        // The ticket number comes from the service, so only its prefix is fixed.
        QVERIFY(f.barText().startsWith(QStringLiteral("Ticket TKT-")));
        QCOMPARE(MessageBar::current(page)->background(), MessageBar::colour(MessageBar::Tone::confirm));

        // A fresh dialog starts over.
        QVERIFY(f.click(QStringLiteral("openTicket")));
        // A new dialog after a success starts empty and back at normal priority, not with the last
        // ticket's values.
        QCOMPARE(f.find<QLineEdit>(QStringLiteral("ticketSubject"))->text(), QString());
        QCOMPARE(f.find<QComboBox>(QStringLiteral("ticketPriority"))->currentData().toString(), QStringLiteral("normal"));
    }

    // Refused before sending (each empty field says so under itself, both at once), or by the
    // service (in the form's error line): the dialog keeps what was entered.
    void ticketRefusals_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("description");
        // Rows with a reply override the ticket route with it; the others never reach the service.
        QTest::addColumn<QByteArray>("reply");  // empty: nothing is sent
        QTest::addColumn<QString>("subjectError");
        QTest::addColumn<QString>("descriptionError");
        QTest::addColumn<QString>("error");
        // Three spaces count as blank, so trimming happens before the required check.
        QTest::newRow("blank subject") << "   " << "text" << QByteArray() << "Subject is required" << "" << "";
        QTest::newRow("blank description") << "Subject" << "  \n " << QByteArray() << "" << "Description is required" << "";
        QTest::newRow("both empty") << "" << "" << QByteArray() << "Subject is required" << "Description is required" << "";
        // The service answers 200 yet refuses through reaction 2; its message is shown as written.
        QTest::newRow("refused") << "Subject" << "text" << QByteArray(R"({"reaction":2,"message":"The subject field is required."})")
                                 << "" << "" << "The subject field is required.";
        // Without a message the form falls back to a fixed failure text.
        QTest::newRow("no message") << "Subject" << "text" << QByteArray(R"({"reaction":2})") << "" << ""
                                    << "Failed to submit support ticket.";
    }
    void ticketRefusals()
    {
        QFETCH(QString, subject);
        QFETCH(QString, description);
        QFETCH(QByteArray, reply);
        QFETCH(QString, subjectError);
        QFETCH(QString, descriptionError);
        QFETCH(QString, error);
        if (!reply.isEmpty())
            f.replyWith("POST", QString::fromLatin1(kTicket), DevServer::Reply::json(200, *cjson::parse(reply)));
        open();
        QVERIFY(f.click(QStringLiteral("openTicket")));
        QVERIFY(f.type(QStringLiteral("ticketSubject"), subject));
        f.find<QPlainTextEdit>(QStringLiteral("ticketDescription"))->setPlainText(description);
        // Index 1 is the billing category; checking it afterwards shows a refusal keeps choices as
        // well as typed text.
        f.find<QComboBox>(QStringLiteral("ticketCategory"))->setCurrentIndex(1);
        f.server.clearRequests();
        formDialog()->submitRow()->submitButton()->click();
        // Waiting for the busy state to end first means the error line read next is final, empty
        // for rows refused before sending.
        QTRY_VERIFY(!formDialog()->submitRow()->isBusy());
        QTRY_COMPARE(formDialog()->submitRow()->errorLabel()->text(), error);
        // The line under each field, shown only with its text.
        const auto shownUnder = [this](QWidget* field) {
            auto* line = field->parentWidget()->findChild<QLabel*>(QStringLiteral("fieldError"));
            if (field->objectName() == QLatin1String("ticketDescription"))
                line = formDialog()->findChild<QLabel*>(QStringLiteral("ticketDescriptionError"));
            return line && line->isVisible() ? line->text() : QString();
        };
        QCOMPARE(shownUnder(f.find<QLineEdit>(QStringLiteral("ticketSubject"))), subjectError);
        QCOMPARE(shownUnder(f.find<QPlainTextEdit>(QStringLiteral("ticketDescription"))), descriptionError);
        // No POST for the empty-reply rows proves they were refused before sending.
        QCOMPARE(f.countRequests("POST", kTicket), reply.isEmpty() ? 0 : 1);
        QCOMPARE(f.find<QLineEdit>(QStringLiteral("ticketSubject"))->text(), subject);
        QCOMPARE(f.find<QPlainTextEdit>(QStringLiteral("ticketDescription"))->toPlainText(), description);
        QCOMPARE(f.find<QComboBox>(QStringLiteral("ticketCategory"))->currentData().toString(), QStringLiteral("billing"));
        // An enabled subject shows the form unlocked after the attempt.
        QVERIFY(f.find<QLineEdit>(QStringLiteral("ticketSubject"))->isEnabled());
    }

    // While the ticket is on its way the button reads "Submitting..." beside its spinner, and
    // its label and send icon come back when the service refuses.
    void ticketBusyText()
    {
        open();
        QVERIFY(f.click(QStringLiteral("openTicket")));
        QVERIFY(f.type(QStringLiteral("ticketSubject"), QStringLiteral("Subject")));
        f.find<QPlainTextEdit>(QStringLiteral("ticketDescription"))->setPlainText(QStringLiteral("text"));
        CorvaniButton* submit = formDialog()->submitRow()->submitButton();
        QVERIFY(!submit->icon().isNull());
        // The reply is held so the request stays in flight while the busy look is checked; the
        // refusal served after release keeps the dialog open so the button can be seen restored.
        f.server.holdReplies(kTicket);
        f.replyWith("POST", QString::fromLatin1(kTicket), DevServer::Reply::json(200, Json{{"reaction", 2}}));
        submit->click();
        // One held request means the click has reached the service before the button is inspected.
        QTRY_COMPARE(f.server.heldCount(), 1);
        QVERIFY(submit->isLoading());
        QCOMPARE(submit->text(), QStringLiteral("Submitting..."));
        // While loading the spinner takes the icon's place.
        QVERIFY(submit->icon().isNull());
        QVERIFY(f.server.releaseHeld());
        QTRY_VERIFY(!submit->isLoading());
        QCOMPARE(submit->text(), QStringLiteral("Submit Ticket"));
        QVERIFY(!submit->icon().isNull());
    }

    void ticketServerErrorStaysInDialog()
    {
        open();
        QVERIFY(f.click(QStringLiteral("openTicket")));
        QVERIFY(f.type(QStringLiteral("ticketSubject"), QStringLiteral("x")));
        QVERIFY(f.type(QStringLiteral("ticketDescription"), QStringLiteral("y")));
        // An HTML error page rather than JSON; the form still shows a non-empty error and stays
        // open, whatever the text.
        f.server.injectFault(DevServer::Fault::HtmlServerError, kTicket);
        formDialog()->submitRow()->submitButton()->click();
        QTRY_VERIFY(!formDialog()->submitRow()->errorLabel()->text().isEmpty());
        QVERIFY(formDialog());
    }
};

// QTEST_MAIN supplies main, and the moc include is needed because the Q_OBJECT class is declared
// in this file.
QTEST_MAIN(SupportTest)
#include "tst_support.moc"
