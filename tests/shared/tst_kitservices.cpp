// The screen kit's services: network pictures, money, the file picker and the clipboard.
#include "devserver/DevServer.h"
#include "shared/controls/Avatar.h"
#include "shared/format/Money.h"
#include "shared/media/ImageLoader.h"
#include "shared/platform/Clipboard.h"
#include "shared/platform/FilePicker.h"
#include "support/RawHttpServer.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <qcoro/qcorotask.h>

namespace {
// Encodes a solid red RGB32 image of the given size as PNG bytes in memory, so tests can serve or
// write a real, decodable picture whose natural size later checks compare against the scaled
// result.
QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Returns the new file's path, or an empty string when the file cannot be opened or fewer bytes
// were written than given; pickFile checks for that empty path before handing it to the chooser.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}
}  // namespace

// Runs the image loader, labels, avatars, money formatting, the file picker and the clipboard
// against one local DevServer and one temporary directory. The loader is a single process-wide
// instance, so init empties its cache and the server's request log before every test function;
// otherwise a picture cached by an earlier test would hide a fetch and throw off every request
// count.
class KitServicesTest : public QObject {
    Q_OBJECT
private:
    // Started once in initTestCase and shared by all tests; its request log is what requestsFor
    // and the request-count checks read.
    DevServer m_server;
    // Holds every file written by writeFile for the whole run; the pick tests reuse names like
    // pick.txt, each write replacing the last.
    QTemporaryDir m_dir;

    // Registers the bytes on the dev server under name and returns the absolute address that
    // downloads them: origin, then "/download/app/", then the name.
    QString servedUrl(const QString& name, const QByteArray& bytes)
    {
        m_server.setDownloadFile(name, bytes);
        return m_server.origin() + QStringLiteral("/download/app/") + name;
    }
    // Counts logged requests whose path ends with the name's UTF-8 bytes; it is a suffix match, so
    // a count for "7.png" would also include a path ending in "17.png".
    int requestsFor(const QString& name) const
    {
        int n = 0;
        for (const auto& r : m_server.requests())
            n += r.path.endsWith(name.toUtf8()) ? 1 : 0;
        return n;
    }

private slots:
    // Fails the run at once if the server cannot listen or the directory cannot be made, since
    // nearly every later test needs one or both.
    void initTestCase()
    {
        QVERIFY(m_server.listen());
        QVERIFY(m_dir.isValid());
    }

    void init()
    {
        ImageLoader::instance()->clearCache();
        m_server.clearRequests();
    }

    // The pick tests install choosers that capture locals or paths; an empty function removes the
    // last one so it is not left installed after the run.
    void cleanupTestCase() { FilePicker::setChooserForTests({}); }

    // Only absolute http or https addresses with a host count as fetchable, with the scheme
    // matched case-insensitively; host-less, scheme-relative, file, script, data, qrc, ftp,
    // relative and empty addresses are all refused.
    void fetchableAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("fetchable");
        QTest::newRow("http") << "http://cdn.example.com/a.png" << true;
        QTest::newRow("https with port and query") << "https://cdn.example.com:8443/a.png?w=40" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://cdn.example.com/a.png" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("file with host") << "file://server/share/a.png" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=" << false;
        QTest::newRow("bare path") << "/home/user/a.png" << false;
        QTest::newRow("relative") << "images/a.png" << false;
        QTest::newRow("no host") << "http:///a.png" << false;
        QTest::newRow("scheme-relative") << "//cdn.example.com/a.png" << false;
        QTest::newRow("ftp") << "ftp://cdn.example.com/a.png" << false;
        QTest::newRow("qrc") << "qrc:/assets/a.png" << false;
        QTest::newRow("empty") << "" << false;
    }
    // A static check on the address text alone; no request is made.
    void fetchableAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, fetchable);
        QCOMPARE(ImageLoader::isFetchable(url), fetchable);
    }

    // The file rows point at a real PNG on disk; the script row embeds a dev-server path, so any
    // attempt to follow it would show up in the request log.
    void localAddressesAreNeverFetched_data()
    {
        QTest::addColumn<QString>("url");
        const QString onDisk = writeFile(m_dir, QStringLiteral("local.png"), pngBytes(8, 8));
        QTest::newRow("file") << QUrl::fromLocalFile(onDisk).toString();
        QTest::newRow("bare path") << onDisk;
        QTest::newRow("javascript") << QStringLiteral("javascript:fetch('%1/download/app/x')").arg(m_server.origin());
    }
    // The bad address goes both through a label and straight to the loader. Afterwards the label
    // must still show its initials, nothing may be cached, and the failed signal must carry that
    // address.
    void localAddressesAreNeverFetched()
    {
        QFETCH(QString, url);
        NetworkImageLabel label(QSize(32, 32));
        label.setInitials(QStringLiteral("Asha Rao"));
        // The spy connects before setUrl, so a failure emitted synchronously inside setUrl or
        // request is still recorded.
        QSignalSpy failed(ImageLoader::instance(), &ImageLoader::failed);
        label.setUrl(url);
        ImageLoader::instance()->request(url, QSize(32, 32));

        // A good address asked for afterwards shows that the queue has moved past the bad one.
        NetworkImageLabel probe(QSize(32, 32));
        probe.setUrl(servedUrl(QStringLiteral("probe.png"), pngBytes(8, 8)));
        QTRY_VERIFY(probe.showsImage());
        // Exactly one logged request, the probe's, proves that neither the label nor the direct
        // request reached the server, including the address embedded in the script row.
        QCOMPARE(m_server.requests().size(), 1);
        QVERIFY(!label.showsImage());
        QCOMPARE(label.initials(), QStringLiteral("AR"));
        QVERIFY(ImageLoader::instance()->cached(url, QSize(32, 32)).isNull());
        // At least one, because the label and the direct request may each report the same failure.
        QVERIFY(failed.count() >= 1);
        QCOMPARE(failed.first().at(0).toString(), url);
    }

    // A 200 by 100 picture requested at 40 by 40 through a circular label and a duplicate direct
    // request must be fetched once, emit loaded once and then serve later labels from the cache.
    void servedPictureIsCachedOnce()
    {
        ImageLoader* loader = ImageLoader::instance();
        const QString url = servedUrl(QStringLiteral("photo.png"), pngBytes(200, 100));
        QSignalSpy loaded(loader, &ImageLoader::loaded);
        NetworkImageLabel label(QSize(40, 40));
        label.setCircular(true);
        label.setUrl(url);
        loader->request(url, QSize(40, 40));  // already on its way: no second fetch
        QVERIFY(loaded.wait(kEventWaitMs));
        // One signal for two requests of the same address while it was still loading.
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(loaded.first().at(0).toString(), url);
        QCOMPARE(requestsFor(QStringLiteral("photo.png")), 1);
        QVERIFY(label.showsImage());

        // Fitted inside the size asked for, never enlarged.
        const QPixmap picture = loader->cached(url, label.size() * label.devicePixelRatioF());
        QCOMPARE(picture.size(), QSize(40, 20) * label.devicePixelRatioF());
        // Looking up a size that was never requested returns nothing, rather than a copy scaled
        // from the stored entry.
        QVERIFY(loader->cached(url, QSize(400, 400)).isNull());

        // Cached: another label and another request make no request.
        NetworkImageLabel second(QSize(40, 40));
        second.setUrl(url);
        // Checked right after setUrl, with no event loop turn, so the label must read the cache
        // synchronously.
        QVERIFY(second.showsImage());
        loader->request(url, QSize(40, 40));
        // Gives any stray fetch time to reach the server before the count is read.
        QTest::qWait(50);
        QCOMPARE(requestsFor(QStringLiteral("photo.png")), 1);

        // The picture goes out without the service's headers or tokens.
        const DevServer::LoggedRequest sent = m_server.requests().first();
        QVERIFY(!sent.hadBearer);
        // Header names are compared in lower case so a change of casing cannot hide one; the
        // failure message names the offending header.
        for (const auto& [name, value] : sent.headers) {
            QVERIFY2(!name.toLower().startsWith("x-corvani") && name.toLower() != "api-request-signature"
                         && name.toLower() != "authorization",
                     name.constData());
        }
    }

    // The oversized body is a valid PNG followed by maxDownloadBytes zero bytes, so it exceeds the
    // cap by exactly the PNG's length. It is sent with and without a declared length, so the cap
    // must hold whether the size is known up front or only while reading.
    void refusedBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("declareLength");
        // A real picture padded past the cap: it would decode if it were let through.
        const QByteArray huge = pngBytes(16, 16) + QByteArray(ImageLoader::maxDownloadBytes, '\0');
        QTest::newRow("too large, length declared") << huge << true;
        QTest::newRow("too large, length unknown") << huge << false;
        QTest::newRow("not a picture") << QByteArray("<html><body>Not found</body></html>") << true;
        QTest::newRow("empty") << QByteArray() << true;
    }
    // Each row gets its own raw server; a length of -1 makes it answer without declaring one.
    void refusedBodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, declareLength);
        RawHttpServer server;
        server.answerBinary(body, declareLength ? body.size() : -1);
        const QString url = server.origin() + QStringLiteral("/picture.png");
        ImageLoader* loader = ImageLoader::instance();
        QSignalSpy failed(loader, &ImageLoader::failed);
        QSignalSpy loaded(loader, &ImageLoader::loaded);
        NetworkImageLabel label(QSize(48, 48));
        label.setInitials(QStringLiteral("Zed"));
        label.setUrl(url);
        // After the failure nothing may be loaded, the address may not still count as loading, and
        // nothing may sit in the cache at the label's device-pixel size.
        QVERIFY(failed.wait(kEventWaitMs));
        QCOMPARE(failed.first().at(0).toString(), url);
        QCOMPARE(loaded.count(), 0);
        QVERIFY(!label.showsImage());
        QVERIFY(!loader->isLoading(url));
        QVERIFY(loader->cached(url, QSize(48, 48) * label.devicePixelRatioF()).isNull());
    }

    // "@served" is a marker that the test replaces with a dev-server address registered when the
    // row runs.
    void redirects_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("followed");
        QTest::newRow("to another web address") << QStringLiteral("@served") << true;
        QTest::newRow("to a file") << QUrl::fromLocalFile(writeFile(m_dir, QStringLiteral("r.png"), pngBytes(8, 8))).toString()
                                   << false;
        QTest::newRow("to a script") << QStringLiteral("javascript:alert(1)") << false;
    }
    // The raw server answers with a 302 to the target. Only a web address may be followed; the
    // file and script targets must still end in exactly one signal, a failure, rather than
    // hanging.
    void redirects()
    {
        QFETCH(QString, target);
        QFETCH(bool, followed);
        if (target == QLatin1String("@served"))
            target = servedUrl(QStringLiteral("moved.png"), pngBytes(8, 8));
        RawHttpServer server;
        server.head = "HTTP/1.1 302 Found\r\nLocation: " + target.toUtf8() + "\r\nContent-Length: 0\r\n\r\n";
        const QString url = server.origin() + QStringLiteral("/old.png");
        QSignalSpy loaded(ImageLoader::instance(), &ImageLoader::loaded);
        QSignalSpy failed(ImageLoader::instance(), &ImageLoader::failed);
        ImageLoader::instance()->request(url, QSize(8, 8));
        QTRY_COMPARE(loaded.count() + failed.count(), 1);
        QCOMPARE(loaded.count(), followed ? 1 : 0);
        // A followed redirect stores the picture under the original address, not under the target.
        QCOMPARE(ImageLoader::instance()->cached(url, QSize(8, 8)).isNull(), !followed);
    }

    // The body "not a png" cannot be decoded. A second request must report failed again without a
    // second download, so the failure is remembered per address.
    void failedAddressIsNotFetchedAgain()
    {
        ImageLoader* loader = ImageLoader::instance();
        const QString url = servedUrl(QStringLiteral("broken.png"), QByteArray("not a png"));
        QSignalSpy failed(loader, &ImageLoader::failed);
        loader->request(url, QSize(20, 20));
        QVERIFY(failed.wait(kEventWaitMs));
        loader->request(url, QSize(20, 20));
        QTRY_COMPARE(failed.count(), 2);
        QCOMPARE(requestsFor(QStringLiteral("broken.png")), 1);
    }

    // Initials are the first letters of the first and last words, upper-cased. Repeated and
    // trailing blanks are ignored, a single word gives one letter, accent and emoji clusters stay
    // whole, and a blank name gives an empty string.
    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("two words") << "asha rao" << "AR";
        QTest::newRow("three words") << "Asha  Devi Rao " << "AR";
        QTest::newRow("one word") << "Corvani" << "C";
        QTest::newRow("accented") << QStringLiteral("E\u0301mile Zola") << QStringLiteral("E\u0301Z");
        QTest::newRow("emoji") << QStringLiteral("\U0001F600 Smile") << QStringLiteral("\U0001F600S");
        QTest::newRow("blank") << "   " << "";
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(NetworkImageLabel::initialsOf(name), initials);
    }

    // Cases for initialOf: the first user-visible character of the trimmed name, upper-cased, with
    // combining accents, flag pairs, joined family sequences and skin-tone modifiers kept whole.
    // Markup is taken as plain text ("<"), and a blank or empty name yields the fallback passed
    // in.
    void avatarInitial_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::newRow("lower case") << "asha rao" << "A";
        QTest::newRow("padded") << "  ravi " << "R";
        QTest::newRow("combining accent") << QStringLiteral("e\u0301mile") << QStringLiteral("E\u0301");
        QTest::newRow("flag") << QStringLiteral("\U0001F1EE\U0001F1F3 India") << QStringLiteral("\U0001F1EE\U0001F1F3");
        QTest::newRow("family") << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467 home")
                                << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        QTest::newRow("skin tone") << QStringLiteral("\U0001F44D\U0001F3FD ok") << QStringLiteral("\U0001F44D\U0001F3FD");
        QTest::newRow("markup stays text") << "<b>x</b>" << "<";
        QTest::newRow("blank") << " \t " << "W";
        QTest::newRow("empty") << "" << "W";
    }
    void avatarInitial()
    {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        QCOMPARE(Avatar::initialOf(name, QStringLiteral("W")), initial);
    }

    // Only the served picture may show; an undecodable body, a relative upload path, a file
    // address and an empty address all leave the initial.
    void avatarShowsPictureOrInitial()
    {
        const QString served = servedUrl(QStringLiteral("face.png"), pngBytes(60, 80));
        const QString broken = servedUrl(QStringLiteral("face-broken.png"), QByteArray("not a picture"));
        struct Case {
            QString url;
            bool picture;
        };
        const QList<Case> cases{{served, true},
                                {broken, false},
                                {QStringLiteral("uploads/avatars/7.png"), false},
                                {QStringLiteral("file:///etc/passwd"), false},
                                {QString(), false}};
        for (const Case& c : cases) {
            AvatarView view(20);
            view.setInitial(QStringLiteral("A"));
            view.setUrl(c.url);
            view.show();
            // A picture has a positive event to wait for; the other cases have none, so a fixed
            // 100 ms lets any late load show itself.
            if (c.picture)
                QTRY_VERIFY2(view.showsPicture(), qPrintable(c.url));
            else
                QTest::qWait(100);
            QCOMPARE(view.showsPicture(), c.picture);
            // Painting either face never fails.
            QImage canvas(view.size(), QImage::Format_ARGB32);
            // Nothing is asserted on the canvas; the check is that rendering either face
            // completes.
            view.render(&canvas);
        }
        // Neither the relative path nor the file address may reach the server.
        QCOMPARE(requestsFor(QStringLiteral("passwd")), 0);
        QCOMPARE(requestsFor(QStringLiteral("7.png")), 0);
    }

    // The rupees column shows the amount as written in the JSON, after the rupee sign. The billing
    // column rounds to two places behind a symbol chosen by the currency code, which is trimmed
    // and case-blind (" gbp " gives the pound sign); other codes come first followed by a space,
    // and a missing, null or structured code falls back to rupees. Text that is not a number is
    // shown as written but bills as 0.00, and 2.675 bills as $2.67 because its binary value lies
    // just below the half.
    void money_data()
    {
        QTest::addColumn<QByteArray>("amount");  // JSON text; empty = missing
        QTest::addColumn<QByteArray>("currency");
        QTest::addColumn<QString>("rupees");
        QTest::addColumn<QString>("billing");
        const QString r = QStringLiteral("\u20B9");
        QTest::newRow("integer INR") << QByteArray("1499") << QByteArray("\"INR\"") << r + "1499" << r + "1499.00";
        QTest::newRow("real as written") << QByteArray("1500.5") << QByteArray("\"inr\"") << r + "1500.5"
                                         << r + "1500.50";
        QTest::newRow("real with zero fraction") << QByteArray("1500.0") << QByteArray() << r + "1500.0"
                                                 << r + "1500.00";
        QTest::newRow("text usd") << QByteArray("\"12.5\"") << QByteArray("\"usd\"") << r + "12.5" << "$12.50";
        QTest::newRow("eur") << QByteArray("7") << QByteArray("\"EUR\"") << r + "7" << QStringLiteral("\u20AC7.00");
        QTest::newRow("gbp rounding") << QByteArray("2.345") << QByteArray("\" gbp \"") << r + "2.345"
                                      << QStringLiteral("\u00A32.35");
        QTest::newRow("other code") << QByteArray("100") << QByteArray("\"AED\"") << r + "100" << "AED 100.00";
        QTest::newRow("missing") << QByteArray() << QByteArray() << r + "0" << r + "0.00";
        QTest::newRow("null") << QByteArray("null") << QByteArray("null") << r + "0" << r + "0.00";
        QTest::newRow("non-numeric text") << QByteArray("\"abc\"") << QByteArray("\"INR\"") << r + "abc" << r + "0.00";
        QTest::newRow("empty text") << QByteArray("\"\"") << QByteArray("\"\"") << r + "0" << r + "0.00";
        QTest::newRow("large, no grouping") << QByteArray("1234567") << QByteArray("\"USD\"") << r + "1234567"
                                            << "$1234567.00";
        QTest::newRow("negative") << QByteArray("-250") << QByteArray("\"INR\"") << r + "-250" << r + "-250.00";
        QTest::newRow("tiny negative") << QByteArray("-0.001") << QByteArray("\"INR\"") << r + "-0.001" << r + "0.00";
        QTest::newRow("object") << QByteArray("{\"value\":5}") << QByteArray("\"INR\"") << r + "0" << r + "0.00";
        // A code sent as a number is still a code, written as text.
        QTest::newRow("numeric code") << QByteArray("100") << QByteArray("840") << r + "100" << "840 100.00";
        QTest::newRow("numeric code, object amount") << QByteArray("{\"value\":5}") << QByteArray("5") << r + "0" << "5 0.00";
        QTest::newRow("structured code") << QByteArray("3") << QByteArray("[\"USD\"]") << r + "3" << r + "3.00";
        // Nothing shows a minus sign.
        QTest::newRow("minus zero") << QByteArray("-0.0") << QByteArray("\"INR\"") << r + "0" << r + "0.00";
        QTest::newRow("minus zero integer") << QByteArray("-0") << QByteArray("\"USD\"") << r + "0" << "$0.00";
        QTest::newRow("zero as written") << QByteArray("0.0") << QByteArray("\"INR\"") << r + "0.0" << r + "0.00";
        // A half rounds up on the exact binary value: 0.125 is exact, 2.675 and 1.005 lie just below.
        QTest::newRow("exact half up") << QByteArray("0.125") << QByteArray("\"USD\"") << r + "0.125" << "$0.13";
        QTest::newRow("binary below half") << QByteArray("2.675") << QByteArray("\"USD\"") << r + "2.675" << "$2.67";
        QTest::newRow("binary below half, small") << QByteArray("1.005") << QByteArray("\"INR\"") << r + "1.005"
                                                  << r + "1.00";
        QTest::newRow("markup text") << QByteArray("\"<b>5</b>\"") << QByteArray("\"INR\"") << r + "<b>5</b>"
                                     << r + "0.00";
    }
    // An empty column leaves the value default-constructed, standing for a field that was absent;
    // any other text is parsed as JSON.
    void money()
    {
        QFETCH(QByteArray, amount);
        QFETCH(QByteArray, currency);
        QFETCH(QString, rupees);
        QFETCH(QString, billing);
        const Json a = amount.isEmpty() ? Json() : Json::parse(amount.toStdString());
        const Json c = currency.isEmpty() ? Json() : Json::parse(currency.toStdString());
        QCOMPARE(Money::rupees(a), rupees);
        QCOMPARE(Money::withCurrency(a, c), billing);
        // When the amount is already a number, the overload taking a double and a code string must
        // give the same text; a currency that is not a string is passed as an empty string, as in
        // the null and structured-code rows.
        if (a.is_number() && !c.is_number())  // an amount already read formats the same
            QCOMPARE(Money::withCurrency(a.get<double>(), c.is_string() ? QString::fromStdString(c.get<std::string>()) : QString()),
                     billing);
    }

    // What the user types as an amount or a price: plain decimals only, a negative zero as 0.
    void typedAmounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("amount");
        QTest::addColumn<bool>("price");
        QTest::addColumn<double>("value");
        // Amounts accept negatives, prices do not; exponents, inf, nan, grouping commas, a run of
        // 400 nines past the largest double and empty text are refused by both.
        QTest::newRow("decimal") << "87.5" << true << true << 87.5;
        QTest::newRow("blanks around") << " 12 " << true << true << 12.0;
        QTest::newRow("point first") << ".5" << true << true << 0.5;
        QTest::newRow("zero") << "0" << true << true << 0.0;
        QTest::newRow("minus zero") << "-0" << true << true << 0.0;
        QTest::newRow("minus zero point") << "-0.00" << true << true << 0.0;
        QTest::newRow("negative") << "-3" << true << false << -3.0;
        QTest::newRow("exponent") << "1e308" << false << false << 0.0;
        QTest::newRow("infinity") << "inf" << false << false << 0.0;
        QTest::newRow("nan") << "nan" << false << false << 0.0;
        QTest::newRow("grouped") << "1,299" << false << false << 0.0;
        QTest::newRow("past the largest number") << QString(400, '9') << false << false << 0.0;
        QTest::newRow("empty") << "" << false << false << 0.0;
    }
    // The value is compared only when an amount was accepted; price acceptance is checked
    // separately.
    void typedAmounts()
    {
        QFETCH(QString, text);
        QFETCH(bool, amount);
        QFETCH(bool, price);
        QFETCH(double, value);
        const std::optional<double> a = Money::typedAmount(text);
        QCOMPARE(a.has_value(), amount);
        QCOMPARE(Money::typedPrice(text).has_value(), price);
        if (a) {
            QCOMPARE(*a, value);
            // Plain numeric equality treats -0 and 0 as the same, so the sign bit is checked on
            // its own.
            QVERIFY(!std::signbit(*a) || *a < 0);  // "-0" is sent as 0, never -0
        }
    }

    // A file of exactly the limit fits, and one byte over is refused. The limit is shown in MB
    // with a decimal when it is not whole: 1024*1024*3/2 = 1572864 bytes reads "1.5 MB". An empty
    // file is refused too.
    void pickFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<QString>("error");
        QTest::newRow("fits") << QByteArray(1024, 'x') << qint64(1024) << QString();
        QTest::newRow("empty") << QByteArray() << qint64(1024) << "The selected file is empty.";
        QTest::newRow("one byte over") << QByteArray(2 * 1024 * 1024 + 1, 'x') << qint64(2 * 1024 * 1024)
                                       << "The selected file is larger than 2 MB.";
        QTest::newRow("over a partial megabyte") << QByteArray(1024 * 1024 * 3 / 2 + 1, 'x')
                                                 << qint64(1024 * 1024 * 3 / 2)
                                                 << "The selected file is larger than 1.5 MB.";
    }
    // pick must pass the caption and filters to the chooser unchanged and return either a file or
    // an error, never both. The file's name is only the file name, and the mime type of x-filled
    // .txt content is text/plain.
    void pickFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, maxBytes);
        QFETCH(QString, error);
        const QString path = writeFile(m_dir, QStringLiteral("pick.txt"), bytes);
        QVERIFY(!path.isEmpty());
        QString askedCaption;
        QStringList askedFilters;
        // The lambda captures askedCaption and askedFilters by reference; it runs inside waitFor
        // while they are alive, and a later test or cleanupTestCase replaces it.
        FilePicker::setChooserForTests([&](QWidget*, const QString& caption, const QStringList& filters) {
            askedCaption = caption;
            askedFilters = filters;
            return path;
        });
        const QStringList filters{QStringLiteral("Text (*.txt)"), QStringLiteral("All files (*)")};
        // waitFor blocks until the coroutine finishes, turning an event loop while it waits.
        const FilePicker::Result result =
            QCoro::waitFor(FilePicker::pick(nullptr, QStringLiteral("Import contacts"), filters, maxBytes));
        QCOMPARE(askedCaption, QStringLiteral("Import contacts"));
        QCOMPARE(askedFilters, filters);
        QCOMPARE(result.error, error);
        QVERIFY(!result.cancelled());
        QCOMPARE(result.file.has_value(), error.isEmpty());
        if (result.file) {
            QCOMPARE(result.file->name, QStringLiteral("pick.txt"));
            QCOMPARE(result.file->bytes, bytes);
            QCOMPARE(result.file->mimeType, QStringLiteral("text/plain"));
        }
    }

    void pickRefusesBeforeReading()
    {
        // An oversized file that cannot even be opened is refused for its size: the size is
        // looked at first and nothing is read.
        const QString path = writeFile(m_dir, QStringLiteral("big.bin"), QByteArray(1024 * 1024 + 1, 'x'));
        // The owner keeps only write permission, so opening the file for reading fails wherever
        // these bits are honoured.
        QFile::setPermissions(path, QFileDevice::WriteOwner);
        FilePicker::setChooserForTests([&](QWidget*, const QString&, const QStringList&) { return path; });
        const auto result = QCoro::waitFor(FilePicker::pick(nullptr, {}, {}, 1024 * 1024));
        QCOMPARE(result.error, QStringLiteral("The selected file is larger than 1 MB."));
        // Gives the owner read permission back for the rest of the run.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // An empty path from the chooser means cancelled, with no file; a directory or a missing file
    // gives a read error that is not a cancellation.
    void pickCancelledOrUnreadable()
    {
        FilePicker::setChooserForTests([](QWidget*, const QString&, const QStringList&) { return QString(); });
        const auto cancelled = QCoro::waitFor(FilePicker::pick(nullptr, {}, {}, 1024));
        QVERIFY(cancelled.cancelled());
        QVERIFY(!cancelled.file);

        for (const QString& path : {m_dir.path(), m_dir.filePath(QStringLiteral("missing.png"))}) {
            FilePicker::setChooserForTests([path](QWidget*, const QString&, const QStringList&) { return path; });
            const auto result = QCoro::waitFor(FilePicker::pick(nullptr, {}, {}, 1024));
            QCOMPARE(result.error, QStringLiteral("The selected file could not be read."));
            QVERIFY(!result.cancelled());
        }

        // PNG bytes saved under a .jpeg name, so the detected type can only come from the content.
        const QString png = writeFile(m_dir, QStringLiteral("photo.jpeg"), pngBytes(4, 4));
        FilePicker::setChooserForTests([png](QWidget*, const QString&, const QStringList&) { return png; });
        const auto picked = QCoro::waitFor(FilePicker::pick(nullptr, {}, {}, 1024 * 1024));
        QVERIFY(picked.file);
        // The content decides over a misleading extension.
        QCOMPARE(picked.file->mimeType, QStringLiteral("image/png"));
    }

    // The in-memory clipboard starts empty and round-trips CSV text with quotes, commas and
    // newlines unchanged. Switching it on again empties it, and it is switched off at the end so
    // later code uses the system clipboard again.
    void clipboardInMemory()
    {
        Clipboard::useInMemoryForTests(true);
        QCOMPARE(Clipboard::text(), QString());
        const QString csv = QStringLiteral("name,phone\n\"Rao, Asha\",+91 98000 00000\n");
        Clipboard::setText(csv);
        QCOMPARE(Clipboard::text(), csv);
        Clipboard::useInMemoryForTests(true);
        QCOMPARE(Clipboard::text(), QString());
        Clipboard::useInMemoryForTests(false);
    }
};

// Builds the application object and runs each private slot in order, calling init before every
// test function.
QTEST_MAIN(KitServicesTest)
#include "tst_kitservices.moc"
