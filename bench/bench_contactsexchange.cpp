// Contacts exchanged as text, at 10,000 contacts: pasted rows read and the import body built,
// the click on "Import Contacts" to the request's first bytes on the wire, and an export from
// the reply to the painted preview, with the memory held while that dialog is open.
// The devserver answers from a thread of its own, so its work is not counted as the client's;
// the client's memory is measured again in a process of its own without the devserver's store.
//   bench_contactsexchange [rows]   (default 10000)
#include "CrmBench.h"
#include "ListBench.h"
#include "core/api/ApiResponse.h"
#include "features/crm/ContactsExchange.h"
#include "features/crm/CrmDialogs.h"
#include "features/crm/CrmRepository.h"
#include "features/crm/CrmScreen.h"

#include <QApplication>
#include <QChildEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <atomic>

namespace {

// Notes when the client's next request has sent its first bytes: each reply the client's
// network manager makes is watched for its first upload progress.
class FirstBytesWatch : public QObject {
public:
    FirstBytesWatch() { qApp->installEventFilter(this); }
    ~FirstBytesWatch() override { qApp->removeEventFilter(this); }
    void arm(const QElapsedTimer& clock)
    {
        _clock = &clock;
        _at = -1;
    }
    double ms() const { return _at < 0 ? -1 : double(_at) / 1e6; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The reply is still being built when its manager hears of it: connect once it is.
        if (event->type() == QEvent::ChildAdded && qobject_cast<QNetworkAccessManager*>(watched)) {
            QPointer<QObject> child = static_cast<QChildEvent*>(event)->child();
            QMetaObject::invokeMethod(
                this,
                [this, child] {
                    if (auto* reply = qobject_cast<QNetworkReply*>(child.data()))
                        connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
                            if (sent > 0 && _at < 0 && _clock)
                                _at = _clock->nsecsElapsed();
                        });
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    const QElapsedTimer* _clock = nullptr;
    qint64 _at = -1;
};

// The client alone in this process: the CRM screen with its contacts and the export dialog
// open. Prints the resident and the peak memory.
int clientOnly(char** argv, int rows)
{
    QWidget window;
    CrmScreen* screen = bench::openContactsAlone(argv, window, rows);
    if (!screen)
        return 3;
    crm::ExportContactsDialog* dialog = screen->_showExportContactsDialog();
    if (!QTest::qWaitFor([&] { return !dialog->isLoading(); }, 60000) || dialog->count() != rows)
        return 4;
    dialog->preview()->viewport()->repaint();
    window.grab();
    return bench::printClientMemory();
}

int measure(QApplication& app, int rows)
{
    bench::ServerThread<DevServer> serverThread;
    DevServer& server = serverThread.server();
    const bench::ThreadedStart session = bench::startWithBulk(app, serverThread, "contacts", QStringLiteral("crm"), rows);
    if (!session.listening)
        return 1;
    // The import's answer is not what is measured: answer at once, store nothing. The server
    // notes when it holds the whole request.
    QElapsedTimer clock;
    std::atomic<qint64> wholeRequestAt{-1};
    serverThread.run([&] {
        server.route("POST", QStringLiteral("/api/vendor/crm/contacts/import"), true,
                     [](const DevServer::Request&) { return DevServer::Reply::ok(nullptr, QStringLiteral("ok")); });
        QObject::connect(&server, &DevServer::requestReceived, &server, [&] {
            if (wholeRequestAt < 0 && server.lastRequest("/api/vendor/crm/contacts/import"))
                wholeRequestAt = clock.nsecsElapsed();
        });
    });

    // Pasted rows, about 60 bytes each.
    QString pasted;
    for (int i = 0; i < rows; ++i)
        pasted += QStringLiteral("Customer%1,Surname%1,+91 9%2,customer%1@example.in\n").arg(i).arg(100000000 + i);
    bool parsedAll = true;
    const double parseMs = bench::medianMs(7, [&] {
        crm::exchange::ImportResult parsed = crm::exchange::parseImport(pasted);
        parsedAll = parsedAll && parsed.contacts.size() == size_t(rows);
        const QByteArray body = cjson::dump(crm::exchange::importBody(std::move(parsed.contacts)));
        parsedAll = parsedAll && !body.isEmpty();
    });
    if (!parsedAll)
        return 2;

    QWidget window;
    auto* screen = new CrmScreen(false, &window);
    bench::showPage(window, screen);
    (void)QTest::qWaitFor([&] { return screen->contactModel()->size() == rows; }, 30000);

    // The click to the request's first bytes on the wire, and to the whole request at the server.
    std::vector<double> clickMs, wholeMs, blockMs;
    FirstBytesWatch watch;
    // The longest the client's event loop is held from the click until the request is sent.
    bench::LoopBlockProbe probe;
    // A successful import reloads the list; the next round starts once it has.
    int reloads = 0;
    QObject::connect(screen->contactModel(), &QAbstractItemModel::modelReset, [&] { ++reloads; });
    for (int round = 0; round < 7; ++round) {
        QPointer<crm::ImportContactsDialog> dialog = screen->_showImportContactsDialog();
        dialog->pasted()->setPlainText(pasted);
        QCoreApplication::processEvents();
        serverThread.run([&] { server.clearRequests(); });
        wholeRequestAt = -1;
        clock.start();
        probe.start();
        watch.arm(clock);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("submitButton")), Qt::LeftButton);
        (void)bench::serveUntil([&] { return watch.ms() >= 0; }, 30000);
        const double worstBlock = probe.stop();
        (void)QTest::qWaitFor([&] { return wholeRequestAt >= 0; }, 30000);
        clickMs.push_back(watch.ms());
        wholeMs.push_back(double(wholeRequestAt) / 1e6);
        blockMs.push_back(worstBlock);
        const int before = reloads;
        (void)QTest::qWaitFor([&] { return !dialog; }, 30000);  // it closes itself on success
        (void)QTest::qWaitFor([&] { return reloads > before; }, 30000);
        QCoreApplication::processEvents();
    }

    // The export: the reply as the service sends it, read, turned into text and painted.
    const QByteArray reply = bench::serverReply(serverThread, [](DevServer& devserver) { return Json{{"data", devserver.collection(1, "contacts")}}; });
    crm::ExportContactsDialog* exportDialog = screen->_showExportContactsDialog();
    (void)QTest::qWaitFor([&] { return !exportDialog->isLoading(); }, 30000);
    const double exportMs = bench::medianMs(7, [&] {
        exportDialog->showExport(crm::ExportedContacts::of(
            crm::CrmRepository::exportedContacts(ApiResponse::fromJson(*cjson::parse(reply), cjson::objectOrEmpty))));
        exportDialog->preview()->viewport()->repaint();
    });
    window.grab();
    const double inProcessRss = bench::rssMb();
    const double inProcessPeak = bench::peakRssMb();

    // The client's memory without the devserver in its process.
    const bench::ClientMemory clientMemory =
        bench::clientAloneMemory(server.origin(), session.token, session.user, {QString::number(rows)});

    std::sort(clickMs.begin(), clickMs.end());
    std::sort(wholeMs.begin(), wholeMs.end());
    std::sort(blockMs.begin(), blockMs.end());
    std::printf("contacts exchange: %d rows, %.0f KB pasted\n", rows, pasted.toUtf8().size() / 1024.0);
    bench::report("pasted rows read and import body built", parseMs, "ms", "<= 30 ms");
    bench::report("\"Import Contacts\" click to first bytes on the wire", clickMs[clickMs.size() / 2], "ms", "<= 100 ms");
    bench::report("  click to the whole request at the devserver", wholeMs[wholeMs.size() / 2], "ms", "informative");
    bench::report("  longest event-loop block until the first bytes", blockMs[blockMs.size() / 2], "ms", "informative");
    bench::report("export: reply read, text built, preview painted", exportMs, "ms", "<= 150 ms");
    bench::reportClientMemory("client alone, export dialog open", clientMemory, "<= 120 MB");
    bench::report("devserver in process, export dialog open: RSS", inProcessRss, "MB", "informative");
    bench::report("devserver in process: peak RSS", inProcessPeak, "MB", "informative");
    delete screen;
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmark(argc, argv, clientOnly, measure); }
