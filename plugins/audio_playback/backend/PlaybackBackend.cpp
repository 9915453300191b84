#include "runtime/BackendLibrary.h"
#include "runtime/ChannelRegistry.h"
#include "runtime/PluginHandles.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QCoreApplication>
#include <QMediaPlayer>
#include <QUrl>
#include <memory>

// Playback of a file or a byte buffer on Qt Multimedia, one player per handle. The playback
// plug-in loads this library when a clip is first played.
//
// Methods (arguments are maps; "handle" names the player):
//   create -> handle
//   play {path} or {bytes, mimeType} -> true   (from the start)
//   resume -> true   (a paused clip, from where it paused)
//   pause, stop, dispose -> null
// Events on "corvani/audio_playback/events": {"handle", "event": "position", "positionMs"}
// while playing, and {"handle", "event": "completed"} once at the end.
namespace {

using runtime::ChannelResult;

const QString kEvents = QStringLiteral("corvani/audio_playback/events");

struct Player {
    QAudioOutput output;
    QMediaPlayer player;
    std::unique_ptr<QBuffer> buffer;
    std::vector<runtime::ChannelReply> pendingPlays;
};

runtime::PluginHandles<Player>& players()
{
    return runtime::PluginHandles<Player>::instance();
}

void event(qint64 handle, const QString& name, QVariantMap extra = {})
{
    extra.insert(QStringLiteral("handle"), handle);
    extra.insert(QStringLiteral("event"), name);
    runtime::ChannelRegistry::sendEvent(kEvents, extra);
}

void answerPlays(Player& p, const ChannelResult& result)
{
    for (auto& reply : std::exchange(p.pendingPlays, {}))
        reply(result);
}

qint64 create()
{
    return players().create([](qint64 handle) {
        auto p = std::make_unique<Player>();
        p->player.setAudioOutput(&p->output);
        Player* raw = p.get();
        QObject::connect(&raw->player, &QMediaPlayer::positionChanged, &raw->player, [handle, raw](qint64 ms) {
            if (raw->player.playbackState() == QMediaPlayer::PlayingState)
                event(handle, QStringLiteral("position"), {{QStringLiteral("positionMs"), ms}});
        });
        QObject::connect(&raw->player, &QMediaPlayer::playbackStateChanged, &raw->player,
                         [raw](QMediaPlayer::PlaybackState state) {
                             if (state == QMediaPlayer::PlayingState)
                                 answerPlays(*raw, ChannelResult::success(true));
                         });
        QObject::connect(&raw->player, &QMediaPlayer::mediaStatusChanged, &raw->player,
                         [handle](QMediaPlayer::MediaStatus status) {
                             if (status == QMediaPlayer::EndOfMedia)
                                 event(handle, QStringLiteral("completed"));
                         });
        QObject::connect(&raw->player, &QMediaPlayer::errorOccurred, &raw->player,
                         [raw](QMediaPlayer::Error, const QString& message) {
                             answerPlays(*raw, ChannelResult::failure(message));
                         });
        return p;
    });
}

void play(Player& p, const QVariantMap& args, runtime::ChannelReply reply)
{
    p.player.stop();
    const QString path = args.value(QStringLiteral("path")).toString();
    if (!path.isEmpty()) {
        p.player.setSource(QUrl::fromLocalFile(path));
        p.buffer.reset();
    } else {
        const QByteArray bytes = args.value(QStringLiteral("bytes")).toByteArray();
        if (bytes.isEmpty()) {
            reply(ChannelResult::failure(QStringLiteral("Nothing to play")));
            return;
        }
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        // The name only hints the container to the media backend.
        const QString mime = args.value(QStringLiteral("mimeType")).toString();
        const QString hint = mime.endsWith(QLatin1String("wav")) ? QStringLiteral("clip.wav") : QStringLiteral("clip.m4a");
        p.player.setSourceDevice(buffer.get(), QUrl(hint));
        p.buffer = std::move(buffer);
    }
    if (p.player.error() != QMediaPlayer::NoError) {
        reply(ChannelResult::failure(p.player.errorString()));
        return;
    }
    // Answered once playback has begun, or with the backend's error.
    p.pendingPlays.push_back(std::move(reply));
    p.player.play();
}

void handle(const QString& method, const QVariant& arguments, runtime::ChannelReply reply)
{
    if (method == QLatin1String("create")) {
        reply(ChannelResult::success(create()));
        return;
    }
    const QVariantMap args = arguments.toMap();
    Player* found = players().find(args);
    if (!found) {
        reply(ChannelResult::failure(QStringLiteral("Unknown player handle")));
        return;
    }
    Player& p = *found;
    if (method == QLatin1String("play")) {
        play(p, args, std::move(reply));
    } else if (method == QLatin1String("pause")) {
        p.player.pause();
        reply(ChannelResult::success());
    } else if (method == QLatin1String("resume")) {
        // Continues a paused clip from where it stopped; anything else is not resumable.
        if (p.player.playbackState() != QMediaPlayer::PausedState) {
            reply(ChannelResult::failure(QStringLiteral("Nothing paused")));
            return;
        }
        p.pendingPlays.push_back(std::move(reply));
        p.player.play();
    } else if (method == QLatin1String("stop")) {
        answerPlays(p, ChannelResult::failure(QStringLiteral("Stopped")));
        p.player.stop();
        reply(ChannelResult::success());
    } else if (method == QLatin1String("dispose")) {
        answerPlays(p, ChannelResult::failure(QStringLiteral("Player released")));
        players().release(args);
        reply(ChannelResult::success());
    } else {
        reply(ChannelResult::unknownMethod());
    }
}

}  // namespace

extern "C" Q_DECL_EXPORT void CorvaniAudioPlaybackBackend(const QString& method, const QVariant& arguments,
                                                           runtime::ChannelReply reply)
{
    handle(method, arguments, std::move(reply));
}
static_assert(std::is_same_v<decltype(&CorvaniAudioPlaybackBackend), runtime::BackendHandler>);
