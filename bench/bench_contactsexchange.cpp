// Contacts exchanged as text, at 10,000 contacts: pasted rows read and the import body built,
// the click on "Import Contacts" to the request on the wire, and an export from the reply to the
// painted preview, with the memory held while that dialog is open.
//   bench_contactsexchange [rows]   (default 10000)
#include "ListBench.h"
#include "core/api/ApiResponse.h"
#include "features/crm/ContactsExchange.h"
#include "features/crm/CrmDialogs.h"
#include "features/crm/CrmRepository.h"
#include "features/crm/CrmScreen.h"

#include <QApplication>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DevServer server;
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    if (!bench::startWithBulk(app, server, "contacts", QStringLiteral("crm"), rows))
        return 1;
    // The import's answer is not what is measured: answer at once, store nothing.
    server.route("POST", QStringLiteral("/api/vendor/crm/contacts/import"), true,
                 [](const DevServer::Request&) { return DevServer::Reply::ok(nullptr, QStringLiteral("ok")); });

    // Pasted rows, about 60 bytes each.
    QString pasted;
    for (int i = 0; i < rows; ++i)
        pasted += QStringLiteral("Customer%1,Surname%1,+91 9%2,customer%1@example.in\n").arg(i).arg(100000000 + i);
    bool parsedAll = true;
    const double parseMs = bench::medianMs(7, [&] {
        const crm::exchange::ImportResult parsed = crm::exchange::parseImport(pasted);
        const QByteArray body = cjson::dump(crm::exchange::importBody(parsed.contacts));
        parsedAll = parsedAll && parsed.contacts.size() == size_t(rows) && !body.isEmpty();
    });
    if (!parsedAll)
        return 2;

    QWidget window;
    auto* screen = new CrmScreen(false, &window);
    bench::showPage(window, screen);
    (void)QTest::qWaitFor([&] { return screen->contactModel()->size() == rows; }, 30000);

    // The click to the request on the wire.
    std::vector<double> clickMs;
    for (int round = 0; round < 5; ++round) {
        QPointer<crm::ImportContactsDialog> dialog = screen->_showImportContactsDialog();
        dialog->pasted()->setPlainText(pasted);
        QCoreApplication::processEvents();
        QElapsedTimer t;
        bool arrived = false;
        QObject::connect(&server, &DevServer::requestReceived, dialog, [&] {
            if (!arrived && server.lastRequest("/api/vendor/crm/contacts/import"))
                arrived = true;
        });
        server.clearRequests();
        t.start();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("submitButton")), Qt::LeftButton);
        (void)QTest::qWaitFor([&] { return arrived; }, 30000);
        clickMs.push_back(t.nsecsElapsed() / 1e6);
        (void)QTest::qWaitFor([&] { return !dialog; }, 30000);  // it closes itself on success
        QCoreApplication::processEvents();
    }

    // The export: the reply as the service sends it, read, turned into text and painted.
    const QByteArray reply = cjson::dump(Json{{"reaction", 1}, {"data", {{"data", server.collection(1, "contacts")}}}});
    crm::ExportContactsDialog* exportDialog = screen->_showExportContactsDialog();
    (void)QTest::qWaitFor([&] { return !exportDialog->isLoading(); }, 30000);
    const double exportMs = bench::medianMs(7, [&] {
        ApiResponse response = ApiResponse::fromJson(*cjson::parse(reply), cjson::objectOrEmpty);
        exportDialog->showContacts(crm::CrmRepository::exportedContacts(response));
        exportDialog->preview()->viewport()->repaint();
    });
    window.grab();

    std::sort(clickMs.begin(), clickMs.end());
    std::printf("contacts exchange: %d rows, %.0f KB pasted\n", rows, pasted.toUtf8().size() / 1024.0);
    bench::report("pasted rows read and import body built", parseMs, "ms", "<= 30 ms");
    bench::report("\"Import Contacts\" click to the request on the wire", clickMs[clickMs.size() / 2], "ms", "<= 100 ms");
    bench::report("export: reply read, text built, preview painted", exportMs, "ms", "<= 150 ms");
    bench::report("RSS with the export dialog open (devserver included)", bench::rssMb(), "MB", "<= 120 MB");
    delete screen;
    return 0;
}
