#pragma once
// The foot of a conversation: the reply and attachment strips over the composer bar, which
// shows the recording, the recorded clip, the open composer or the locked one. The inbox's
// thread and the WhatsApp chat share it; each screen decides what a press does and gives its
// own words (hint, tooltips, strip prefixes) and field (one line, or one to four lines).
#include "core/audio/CorvaniAudioRecorder.h"

#include <QWidget>
#include <chrono>
#include <optional>

class ElidedLabel;
class QLabel;
class QProgressBar;
class QStackedWidget;
class QToolButton;
class Spinner;

class MessageComposer : public QWidget {
    Q_OBJECT
public:
    struct Words {
        QString hint;            // the open field's hint
        QString attachTooltip;
        QString attachmentPrefix;  // before the staged file's name
        QString replyPrefix;       // before the quoted text, when no author line is shown
    };
    struct State {
        bool windowOpen = true;
        bool canAttach = true;  // attachments and voice notes need the upload route
        bool sending = false;
        AudioRecordState recorder = AudioRecordState::idle;
        std::chrono::seconds elapsed{0};
        std::optional<RecordedAudioClip> clip;
        double previewProgress = 0;
        std::optional<QString> replyAuthor;     // a line of its own over the quote, when given
        std::optional<QString> replyText;       // the quoted message, while one is chosen
        std::optional<QString> attachmentName;  // while a file is staged
    };

    // `multiLine`: one to four lines, Return sends and Shift+Return breaks the line.
    MessageComposer(Words words, bool multiLine, QWidget* parent = nullptr);
    // The bar's flat icon button, also the conversations' other icon actions.
    static QToolButton* toolButton(const QString& name, const QString& icon, const QColor& colour, const QString& tooltip);
    // "Recording: 01:05"; the minutes are not cut at 59.
    static QString recordingText(std::chrono::seconds elapsed);

    void setState(const State& state);
    QWidget* field() const { return _field; }
    QString text() const;
    void setText(const QString& text);
    // Puts the cursor at the end and the focus in the field.
    void focusField();

signals:
    void sendPressed();    // send button, or Return in the field
    void attachPressed();
    void micPressed();
    void stopPressed();
    void discardPressed();
    void previewPressed();
    void voiceSendPressed();
    void replyClosed();
    void attachmentClosed();

private:
    QWidget* buildReplyStrip();
    QWidget* buildRecordingFace();
    QWidget* buildClipFace();
    QWidget* buildTextFace(bool multiLine);
    void setFieldState(bool open);

    Words _words;
    QWidget* _replyStrip = nullptr;
    QLabel* _replyAuthor = nullptr;
    ElidedLabel* _replyText = nullptr;  // the quote, or the prefix and the quote
    QWidget* _attachmentStrip = nullptr;
    ElidedLabel* _attachmentName = nullptr;
    QStackedWidget* _faces = nullptr;
    QLabel* _recordingTime = nullptr;
    QToolButton* _playButton = nullptr;
    QProgressBar* _previewProgress = nullptr;
    QLabel* _previewText = nullptr;
    QList<QToolButton*> _clipButtons;
    QToolButton* _clipSend = nullptr;
    Spinner* _clipSpinner = nullptr;
    QToolButton* _attachButton = nullptr;
    QWidget* _field = nullptr;
    QToolButton* _micButton = nullptr;
    QToolButton* _sendButton = nullptr;
    Spinner* _sendSpinner = nullptr;
};
