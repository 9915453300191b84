#include "AacEncoder.h"

#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <algorithm>
#include <atomic>
#include <gst/gst.h>
#include <list>
#include <memory>

namespace aacencoder {
namespace {

// AAC-LC encoders that the installed GStreamer plug-ins may offer, quickest first.
constexpr const char* kEncoders[] = {"voaacenc", "avenc_aac", "fdkaacenc"};

struct Job {
    GstElement* pipeline = nullptr;
    std::function<void(const QString&)> done;
    QObject receiver;  // a completion queued to it is dropped with the job
    std::atomic_bool ended = false;

    ~Job()
    {
        if (!pipeline)
            return;
        // Joins the streaming threads and closes both files.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        GstBus* bus = gst_element_get_bus(pipeline);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(pipeline);
    }
};

std::list<std::unique_ptr<Job>>& jobs()
{
    static std::list<std::unique_ptr<Job>> running;
    // Pipelines still encoding when the application goes are stopped before Qt is.
    static const bool cleanup = [] {
        qAddPostRoutine([] { jobs().clear(); });
        return true;
    }();
    Q_UNUSED(cleanup);
    return running;
}

void later(QObject* receiver, std::function<void()> call)
{
    QMetaObject::invokeMethod(receiver, std::move(call), Qt::QueuedConnection);
}

void finish(Job* job, const QString& error)
{
    auto& all = jobs();
    const auto it = std::find_if(all.begin(), all.end(), [job](const auto& j) { return j.get() == job; });
    if (it == all.end())
        return;
    std::unique_ptr<Job> owned = std::move(*it);
    all.erase(it);
    std::function<void(const QString&)> done = std::move(owned->done);
    owned.reset();  // the output file is closed before anyone reads it
    done(error);
}

// Runs on a streaming thread: the end of the stream or the first error ends the job.
GstBusSyncReply onMessage(GstBus*, GstMessage* message, gpointer data)
{
    auto* job = static_cast<Job*>(data);
    QString error;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* e = nullptr;
        gst_message_parse_error(message, &e, nullptr);
        error = QStringLiteral("The voice note could not be encoded: ") +
                (e ? QString::fromUtf8(e->message) : QStringLiteral("unknown error"));
        g_clear_error(&e);
    } else if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_EOS) {
        return GST_BUS_DROP;
    }
    if (!job->ended.exchange(true))
        later(&job->receiver, [job, error] { finish(job, error); });
    return GST_BUS_DROP;
}

QByteArray installedEncoder()
{
    for (const char* name : kEncoders) {
        if (GstElementFactory* factory = gst_element_factory_find(name)) {
            gst_object_unref(factory);
            return name;
        }
    }
    return {};
}

void setLocation(GstElement* pipeline, const char* element, const QString& path)
{
    GstElement* e = gst_bin_get_by_name(GST_BIN(pipeline), element);
    g_object_set(e, "location", QFile::encodeName(path).constData(), nullptr);
    gst_object_unref(e);
}

}  // namespace

void encode(const QString& wavPath, const QString& output, const Settings& settings,
            std::function<void(const QString& error)> done)
{
    const auto fail = [&done](const QString& why) {
        later(QCoreApplication::instance(), [done = std::move(done), why] { done(why); });
    };
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
        fail(QStringLiteral("GStreamer is not usable: ") + QString::fromUtf8(error ? error->message : ""));
        g_clear_error(&error);
        return;
    }
    const QByteArray encoder = installedEncoder();
    if (encoder.isEmpty()) {
        fail(QStringLiteral("No AAC encoder is installed"));
        return;
    }
    // The file names are set as properties, so no path needs quoting in the description.
    const QByteArray description =
        QStringLiteral("filesrc name=in ! wavparse ! audioconvert ! audioresample"
                       " ! audio/x-raw,rate=%1,channels=%2 ! %3 bitrate=%4 ! mp4mux ! filesink name=out")
            .arg(settings.sampleRate)
            .arg(settings.channels)
            .arg(QString::fromLatin1(encoder))
            .arg(settings.bitRate)
            .toUtf8();
    GstElement* pipeline = gst_parse_launch(description.constData(), &error);
    if (!pipeline || error) {
        fail(QStringLiteral("The encoder could not be built: ") + QString::fromUtf8(error ? error->message : ""));
        g_clear_error(&error);
        if (pipeline)
            gst_object_unref(pipeline);
        return;
    }
    auto job = std::make_unique<Job>();
    job->pipeline = pipeline;
    job->done = std::move(done);
    setLocation(pipeline, "in", wavPath);
    setLocation(pipeline, "out", output);
    GstBus* bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(bus, onMessage, job.get(), nullptr);
    gst_object_unref(bus);
    Job* started = job.get();
    jobs().push_back(std::move(job));
    // A refused start usually posts its error; this covers one that does not.
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE && !started->ended.exchange(true))
        later(&started->receiver, [started] { finish(started, QStringLiteral("The encoder could not start")); });
}

}  // namespace aacencoder
