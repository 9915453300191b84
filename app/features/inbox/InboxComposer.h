#pragma once
// The foot of the inbox thread: the reply and attachment strips over the composer bar, which
// shows the recording, the recorded clip, the open composer or the locked one. The screen
// decides what each press does; this widget only draws the state it is given.
#include "core/audio/CorvaniAudioRecorder.h"

#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QStackedWidget;
class QToolButton;
class Spinner;

class InboxComposer : public QWidget {
    Q_OBJECT
public:
    struct State {
        bool windowOpen = true;
        bool whatsApp = true;  // attachments and voice notes need the upload route
        bool sending = false;
        AudioRecordState recorder = AudioRecordState::idle;
        std::chrono::seconds elapsed{0};
        std::optional<RecordedAudioClip> clip;
        double previewProgress = 0;
        std::optional<QString> replyText;       // the quoted message, while one is chosen
        std::optional<QString> attachmentName;  // while a file is staged
    };

    explicit InboxComposer(QWidget* parent = nullptr);
    // The bar's flat icon button, also the inbox's other icon actions.
    static QToolButton* toolButton(const QString& name, const QString& icon, const QColor& colour, const QString& tooltip);
    void setState(const State& state);
    QLineEdit* field() const { return _field; }

signals:
    void sendPressed();    // send button or Return in the field
    void attachPressed();
    void micPressed();
    void stopPressed();
    void discardPressed();
    void previewPressed();
    void voiceSendPressed();
    void replyClosed();
    void attachmentClosed();

private:
    QWidget* buildRecordingFace();
    QWidget* buildClipFace();
    QWidget* buildTextFace();

    QWidget* _replyStrip;
    QLabel* _replyText;
    QWidget* _attachmentStrip;
    QLabel* _attachmentName;
    QStackedWidget* _faces;
    QLabel* _recordingTime = nullptr;
    QToolButton* _playButton = nullptr;
    QProgressBar* _previewProgress = nullptr;
    QLabel* _previewText = nullptr;
    QList<QToolButton*> _clipButtons;
    QToolButton* _clipSend = nullptr;
    Spinner* _clipSpinner = nullptr;
    QToolButton* _attachButton = nullptr;
    QLineEdit* _field = nullptr;
    QToolButton* _micButton = nullptr;
    QToolButton* _sendButton = nullptr;
    Spinner* _sendSpinner = nullptr;
};
