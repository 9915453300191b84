/*
 * Fetches pictures over http(s), decodes them on the thread pool, and caches one pixmap per
 * address and size. request() records one fetch per address, gathers every size asked for it, and
 * queues it; startQueued() starts all queued fetches in a later event-loop turn. The body gathers
 * up to a byte limit; onFinished hands it to decode() off this thread, and onDecoded stores each
 * size, then emits loaded. Any failure marks the address failed until clearCache(), so later
 * requests for it fail at once. NetworkImageLabel shows the cached picture, else its placeholder
 * or initials, and refreshes when its address loads.
 */
#include "shared/media/ImageLoader.h"

#include "core/net/Http.h"
#include "ui/theme/AppTheme.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThreadPool>
#include <QTextBoundaryFinder>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace {
// A picture larger than this on its long side is decoded smaller: nothing on a screen needs
// more, and a small file can claim a huge canvas.
constexpr int kMaxDecodedSide = 4096;
constexpr int kTransferTimeoutMs = 30'000;
constexpr int kMaxRedirects = 5;

// Held weakly: once shutdown() deletes the loader, this reads null and instance() makes a new one.
QPointer<ImageLoader>& theInstance()
{
    static QPointer<ImageLoader> loader;
    return loader;
}
}  // namespace

ImageLoader::ImageLoader(QObject* parent) : QObject(parent)
{
    // The cost is counted in bytes of pixel data, as store() computes it.
    m_cache.setMaxCost(cacheBytes);
    // The first secure fetch would load the network module and the TLS back-end on this thread;
    // a pool thread loads them now, while the list that asked for pictures paints its first frame.
    net::warmUpInBackground();
}

ImageLoader* ImageLoader::instance()
{
    if (!theInstance()) {
        theInstance() = new ImageLoader(QCoreApplication::instance());
        // Ended before the application takes down its children: a fetch still connecting then
        // (an https handshake) would leave its connection's thread-side objects behind.
        static const bool registered = [] {
            // The static initialiser runs once per process, so the routine is added once however
            // often the loader is made anew.
            qAddPostRoutine(ImageLoader::shutdown);
            return true;
        }();
        (void)registered;
    }
    return theInstance();
}

// Deleting null is a no-op when the loader is already gone.
void ImageLoader::shutdown() { delete theInstance().data(); }

bool ImageLoader::isFetchable(const QString& url)
{
    // StrictMode refuses a malformed address instead of repairing it; an address without a host (a
    // file path) is never fetched.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QString ImageLoader::key(const QString& url, const QSize& size)
{
    // The size leads, so one address at 64x64 and 128x128 gives two entries, "64x64 " and "128x128
    // " each followed by the address.
    return QStringLiteral("%1x%2 ").arg(size.width()).arg(size.height()) + url;
}

QPixmap ImageLoader::cached(const QString& url, const QSize& size) const
{
    const QPixmap* pixmap = m_cache.object(key(url, size));
    return pixmap ? *pixmap : QPixmap();
}

void ImageLoader::request(const QString& url, const QSize& size)
{
    // The failure is emitted from the event loop, never from inside request().
    if (!isFetchable(url) || m_failed.contains(url)) {
        QMetaObject::invokeMethod(this, [this, url] { emit failed(url); }, Qt::QueuedConnection);
        return;
    }
    // Already cached at this size: nothing is fetched and no signal comes.
    if (m_cache.contains(key(url, size)))
        return;
    auto it = m_fetches.find(url);
    // A fetch under way for this address only gains the size: one download serves every size.
    if (it != m_fetches.end()) {
        if (!it->sizes.contains(size))
            it->sizes.append(size);
        return;
    }
    m_fetches.insert(url, Fetch{nullptr, {}, {size}, false});
    m_queued.append(url);
    // Only the first request queued since the last start schedules one: requests made in one turn,
    // as a list paints its rows, start together.
    if (m_queued.size() == 1)
        QMetaObject::invokeMethod(this, &ImageLoader::startQueued, Qt::QueuedConnection);
}

void ImageLoader::startQueued()
{
    // Taking the list empties it, so a request made meanwhile schedules a new turn.
    const QStringList queued = std::exchange(m_queued, {});
    for (const QString& url : queued)
        if (const auto it = m_fetches.constFind(url); it != m_fetches.cend() && !it->reply)
            start(url);
}

void ImageLoader::clearCache()
{
    // Failed addresses are forgotten too, so they are tried again.
    m_cache.clear();
    m_failed.clear();
}

void ImageLoader::start(const QString& url)
{
    if (!m_network)
        m_network = new HttpSession(this);
    net::Request request;
    request.url = QUrl(url, QUrl::StrictMode);
    // Each redirect waits for the handler below to allow or abort it.
    request.askBeforeRedirect = true;
    request.transferTimeoutMs = kTransferTimeoutMs;
    request.maxRedirects = kMaxRedirects;
    HttpReply* reply = m_network->send(request);
    m_fetches[url].reply = reply;
    // A redirect must lead to an address we would fetch ourselves.
    connect(reply, &HttpReply::redirected, reply, [reply](const QUrl& target) {
        if (isFetchable(target.toString()))
            reply->allowRedirect();
        else
            reply->abort();
    });
    connect(reply, &HttpReply::metaDataChanged, this, [this, url, reply] {
        // A declared length over the limit refuses before the body arrives; a missing length
        // counts as 0, and onReadyRead checks the bytes as they come.
        if (reply->contentLength().value_or(0) > maxDownloadBytes) {
            m_fetches[url].refused = true;
            reply->abort();
        }
    });
    connect(reply, &HttpReply::readyRead, this, [this, url] { onReadyRead(url); });
    connect(reply, &HttpReply::finished, this, [this, url] { onFinished(url); });
}

void ImageLoader::onReadyRead(const QString& url)
{
    auto it = m_fetches.find(url);
    if (it == m_fetches.end() || it->refused)
        return;
    it->body += it->reply->readAll();
    if (it->body.size() > maxDownloadBytes) {
        it->refused = true;
        it->body.clear();
        it->reply->abort();  // finishes at once; `it` is not touched after this
    }
}

void ImageLoader::onFinished(const QString& url)
{
    auto it = m_fetches.find(url);
    if (it == m_fetches.end())
        return;
    HttpReply* reply = it->reply;
    // The reply lives until the event loop deletes it, after this handler.
    reply->deleteLater();
    const int status = reply->status().value_or(0);
    // Refused, a network error, no status (0) or a status outside 200 to 299 all fail alike.
    if (it->refused || reply->error() != net::noError || status < 200 || status >= 300) {
        fail(url);
        return;
    }
    // Bytes onReadyRead has not taken are read here, and the limit is checked again.
    it->body += reply->readAll();
    if (it->body.size() > maxDownloadBytes) {
        fail(url);
        return;
    }
    auto* watcher = new QFutureWatcher<Decoded>(this);
    connect(watcher, &QFutureWatcher<Decoded>::finished, this, [this, url, watcher] {
        watcher->deleteLater();
        onDecoded(url, watcher->result());
    });
    // The body is moved out, but the fetch stays in m_fetches, so a request made while decoding
    // adds its size there; decode() gets the sizes as they are now.
    watcher->setFuture(QtConcurrent::run(&ImageLoader::decode, std::exchange(it->body, {}), it->sizes));
}

void ImageLoader::onDecoded(const QString& url, const Decoded& decoded)
{
    // A body that does not decode fails like a failed download.
    if (decoded.base.isNull()) {
        fail(url);
        return;
    }
    // Taken out, so later requests for this address find the cache instead.
    const Fetch fetch = m_fetches.take(url);
    for (const QSize& size : fetch.sizes) {
        const auto match = std::find_if(decoded.scaled.begin(), decoded.scaled.end(),
                                        [&](const auto& entry) { return entry.first == size; });
        // Sizes asked for while the picture was being decoded are scaled here.
        store(url, size, match != decoded.scaled.end() ? match->second : scaledFor(decoded.base, size));
    }
    emit loaded(url);
}

void ImageLoader::fail(const QString& url)
{
    m_fetches.remove(url);
    m_failed.insert(url);
    emit failed(url);
}

// The cost is width × height × bytes per pixel: 128x128 at depth 32 costs 65,536.
void ImageLoader::store(const QString& url, const QSize& size, const QImage& image)
{
    auto* pixmap = new QPixmap(QPixmap::fromImage(image));
    const qint64 cost = qint64(pixmap->width()) * pixmap->height() * qMax(1, pixmap->depth() / 8);
    m_cache.insert(key(url, size), pixmap, cost);
}

ImageLoader::Decoded ImageLoader::decode(const QByteArray& bytes, const QList<QSize>& sizes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // QImageReader reads the size from the header where the format allows it, before any pixel is
    // decoded; an 8000x2000 picture is then read at 4096x1024.
    const QSize full = reader.size();
    if (full.isValid() && qMax(full.width(), full.height()) > kMaxDecodedSide)
        reader.setScaledSize(full.scaled(kMaxDecodedSide, kMaxDecodedSide, Qt::KeepAspectRatio));
    Decoded result;
    result.base = reader.read();
    if (result.base.isNull())
        return result;
    for (const QSize& size : sizes)
        result.scaled.append({size, scaledFor(result.base, size)});
    return result;
}

// Fits the picture inside `size`, never enlarging it.
QImage ImageLoader::scaledFor(const QImage& image, const QSize& size)
{
    // An empty size keeps the picture as it is, and so does one already within the size.
    if (size.isEmpty() || (image.width() <= size.width() && image.height() <= size.height()))
        return image;
    return image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

NetworkImageLabel::NetworkImageLabel(const QSize& size, QWidget* parent) : QLabel(parent), m_size(size)
{
    setFixedSize(size);
    setAlignment(Qt::AlignCenter);
    // Plain text, so initials are never read as markup.
    setTextFormat(Qt::PlainText);
    ImageLoader* loader = ImageLoader::instance();
    // Every label hears every loaded picture and keeps only its own address.
    connect(loader, &ImageLoader::loaded, this, [this](const QString& url) {
        if (url == m_url)
            refresh();
    });
    refresh();
}

void NetworkImageLabel::setCircular(bool circular)
{
    m_circular = circular;
    refresh();
}

void NetworkImageLabel::setPlaceholder(const QPixmap& placeholder)
{
    m_placeholder = placeholder;
    m_initials.clear();
    refresh();
}

void NetworkImageLabel::setInitials(const QString& name)
{
    m_initials = initialsOf(name);
    m_placeholder = QPixmap();
    refresh();
}

void NetworkImageLabel::setUrl(const QString& url)
{
    if (url == m_url)
        return;
    m_url = url;
    refresh();
    // Asked in device pixels, the size refresh() looks up in the cache, so the key matches.
    if (!m_showsImage && ImageLoader::isFetchable(url))
        ImageLoader::instance()->request(url, deviceSize());
}

QString NetworkImageLabel::initialsOf(const QString& name)
{
    // The first grapheme, so an accented letter or an emoji is never cut in half.
    const auto firstOf = [](const QString& word) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
        // With no boundary found (-1), one character is taken.
        const qsizetype end = finder.toNextBoundary();
        return word.left(end > 0 ? end : 1).toUpper();
    };
    // simplified() collapses runs of white space; "a b c" gives "AC", "a" gives "A".
    const QStringList words = name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    return words.size() == 1 ? firstOf(words.first()) : firstOf(words.first()) + firstOf(words.last());
}

QSize NetworkImageLabel::deviceSize() const { return m_size * devicePixelRatioF(); }

void NetworkImageLabel::refresh()
{
    const QPixmap picture =
        ImageLoader::isFetchable(m_url) ? ImageLoader::instance()->cached(m_url, deviceSize()) : QPixmap();
    // setUrl reads this to skip the request when the picture is already cached.
    m_showsImage = !picture.isNull();
    if (m_showsImage)
        setPixmap(framed(picture));
    else if (!m_placeholder.isNull())
        setPixmap(framed(m_placeholder));
    else
        setPixmap(initialsPixmap());
}

// The source scaled to cover the box and centred; cut to a circle when asked.
QPixmap NetworkImageLabel::framed(const QPixmap& source) const
{
    const qreal dpr = devicePixelRatioF();
    // The canvas is painted in device pixels and given its ratio only afterwards, so the box
    // covers every pixel.
    QPixmap canvas(deviceSize());
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF box(QPointF(0, 0), QSizeF(canvas.size()));
    if (m_circular) {
        QPainterPath clip;
        clip.addEllipse(box);
        painter.setClipPath(clip);
    }
    // A circle is covered, the overflow cropped; otherwise the whole picture fits, with
    // transparent bands beside it.
    const QSizeF drawn = QSizeF(source.size()).scaled(box.size(), m_circular ? Qt::KeepAspectRatioByExpanding
                                                                            : Qt::KeepAspectRatio);
    painter.drawPixmap(QRectF(box.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), source,
                       QRectF(source.rect()));
    painter.end();
    canvas.setDevicePixelRatio(dpr);
    return canvas;
}

QPixmap NetworkImageLabel::initialsPixmap() const
{
    const qreal dpr = devicePixelRatioF();
    QPixmap canvas(deviceSize());
    canvas.fill(Qt::transparent);
    // Here the ratio is set before painting, so the box and the font are in logical pixels.
    canvas.setDevicePixelRatio(dpr);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(QPointF(0, 0), QSizeF(m_size));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::border);
    if (m_circular)
        painter.drawEllipse(box);
    else
        painter.drawRoundedRect(box, 8, 8);
    if (!m_initials.isEmpty()) {
        QFont f = font();
        // 40% of the height, at least 8: a 40-pixel label gets a 16-pixel font.
        f.setPixelSize(qMax(8, int(m_size.height() * 0.4)));
        f.setWeight(QFont::DemiBold);
        painter.setFont(f);
        painter.setPen(Palette::muted);
        painter.drawText(box, Qt::AlignCenter, m_initials);
    }
    return canvas;
}
