#pragma once
// The recorder's side of the audio plug-ins' channels: awaitable calls and event
// subscriptions that end with their owner.
#include "runtime/ChannelRegistry.h"

#include <QString>
#include <QVariant>
#include <qcoro/qcorotask.h>

namespace audiochannel {

inline const QString kRecording = QStringLiteral("corvani/audio_recording");
inline const QString kPlayback = QStringLiteral("corvani/audio_playback");
// Events travel on "<channel>/events" as maps with "handle" and "event".
inline QString eventsOf(const QString& channel) { return channel + QStringLiteral("/events"); }

// One call; the answer whenever the handler gives it (a second answer is dropped).
QCoro::Task<runtime::ChannelResult> call(QString channel, QString method, QVariantMap arguments = {});
inline bool failed(const runtime::ChannelResult& r) { return r.notImplemented || !r.error.isEmpty(); }

// A listener on one handle's events of one kind; removed when this goes.
class Subscription {
public:
    Subscription() = default;
    Subscription(const QString& channel, qint64 handle, const QString& event,
                 std::function<void(const QVariantMap&)> onEvent);
    ~Subscription() { cancel(); }
    Subscription(Subscription&& other) noexcept : _id(std::exchange(other._id, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    void cancel();
    bool active() const { return _id != 0; }

private:
    quint64 _id = 0;
};

}  // namespace audiochannel
