#pragma once
#include <QCache>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

class HttpReply;
class HttpSession;

// The one loader of network pictures (avatars, products, media). Only http(s) addresses with a
// host are fetched, never anything from disk; downloads stop at 8 MB; pictures are decoded and
// scaled off the interface thread and kept in a memory cache by address and size. It has its
// own network access without the service's headers or tokens.
class ImageLoader : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxDownloadBytes = 8 * 1024 * 1024;
    static constexpr qint64 cacheBytes = 64 * 1024 * 1024;

    // Created on first use as a child of the application, so it goes before the application.
    static ImageLoader* instance();
    // Deletes the instance now (the next instance() makes a fresh one).
    static void shutdown();
    static bool isFetchable(const QString& url);

    // The picture at `size` (device pixels; an empty size is the picture's own size, within
    // limits), or a null pixmap when it is not in the cache.
    QPixmap cached(const QString& url, const QSize& size) const;
    // Queues a fetch unless it is cached, already on its way, or failed before; ends in
    // loaded() or failed() for the address, later on the event loop. Nothing starts inside the
    // call (a delegate asks while painting): queued fetches start on the next turn of the loop.
    void request(const QString& url, const QSize& size);
    bool isLoading(const QString& url) const { return m_fetches.contains(url); }
    // Forgets the pictures and the addresses that failed.
    void clearCache();

signals:
    void loaded(const QString& url);
    void failed(const QString& url);

private:
    struct Fetch {
        HttpReply* reply = nullptr;
        QByteArray body;
        QList<QSize> sizes;
        bool refused = false;
    };
    struct Decoded {
        QImage base;
        QList<QPair<QSize, QImage>> scaled;
    };

    explicit ImageLoader(QObject* parent);
    void startQueued();
    void start(const QString& url);
    void onReadyRead(const QString& url);
    void onFinished(const QString& url);
    void onDecoded(const QString& url, const Decoded& decoded);
    void fail(const QString& url);
    void store(const QString& url, const QSize& size, const QImage& image);
    static Decoded decode(const QByteArray& bytes, const QList<QSize>& sizes);
    static QImage scaledFor(const QImage& image, const QSize& size);
    static QString key(const QString& url, const QSize& size);

    HttpSession* m_network = nullptr;  // made with the first fetch: it loads the network module
    QCache<QString, QPixmap> m_cache;
    QHash<QString, Fetch> m_fetches;
    QStringList m_queued;  // fetches not started yet, in the order they were asked for
    QSet<QString> m_failed;
};

// A picture from the network in a fixed box: a placeholder (a pixmap or the initials of a
// name) until the picture arrives and whenever it cannot be had; optionally cut to a circle.
class NetworkImageLabel : public QLabel {
    Q_OBJECT
public:
    explicit NetworkImageLabel(const QSize& size = QSize(40, 40), QWidget* parent = nullptr);

    void setCircular(bool circular);
    void setPlaceholder(const QPixmap& placeholder);
    // Placeholder from a name: its first letters on a quiet background.
    void setInitials(const QString& name);
    void setUrl(const QString& url);
    QString url() const { return m_url; }
    // True once the network picture is shown.
    bool showsImage() const { return m_showsImage; }
    QString initials() const { return m_initials; }

    static QString initialsOf(const QString& name);

private:
    void refresh();
    QSize deviceSize() const;
    QPixmap framed(const QPixmap& source) const;
    QPixmap initialsPixmap() const;

    QSize m_size;
    bool m_circular = false;
    QPixmap m_placeholder;
    QString m_initials;
    QString m_url;
    bool m_showsImage = false;
};
