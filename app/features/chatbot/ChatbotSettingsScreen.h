#pragma once
#include "features/chatbot/ChatbotRepository.h"
#include "shared/dialogs/Sheets.h"
#include "shared/page/DataPage.h"

#include <vector>

class BusyButton;
class CorvaniTextArea;
class KeptLine;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class StatePanel;
class TabStrip;

// "New Quick Reply": a keyword and its response. It stays open until the service answers and
// keeps its input when the service refuses.
class QuickReplyDialog : public FormDialog {
    Q_OBJECT
public:
    explicit QuickReplyDialog(QWidget* parent);
    QLineEdit* keyword() const { return _keyword; }
    QPlainTextEdit* response() const { return _response; }

private:
    QLineEdit* _keyword;
    QPlainTextEdit* _response;
};

// The quick replies tab: its own loads (only the latest applies), a card per reply with its
// delete icon, and "New Quick Reply".
class QuickRepliesTab : public DataPage {
    Q_OBJECT
public:
    explicit QuickRepliesTab(QWidget* parent = nullptr);
    const std::vector<QuickReply>& replies() const { return _replies; }
    QPushButton* newButton() const { return _new; }
    QPushButton* deleteButton(int row) const;
    QuickReplyDialog* _showAddQuickReplyDialog();
    QCoro::Task<> _deleteQuickReply(Json id);

protected:
    QCoro::Task<> load() override;

private:
    void rebuild();
    std::vector<QuickReply> _replies;
    QWidget* _column;
    QVBoxLayout* _rows;
    QPushButton* _new;
};

// "Chatbot Settings & Quick Replies": the chatbot's switch, fallback and business hours saved
// together, and the quick replies listed, added and deleted.
class ChatbotSettingsScreen : public DataPage {
    Q_OBJECT
public:
    explicit ChatbotSettingsScreen(QWidget* parent = nullptr);

    TabStrip* tabs() const { return _tabs; }
    QuickRepliesTab* quickReplies() const { return _replies; }
    StatePanel* settingsError() const { return _settingsError; }
    QCheckBox* chatbotSwitch() const { return _enabled; }
    QPlainTextEdit* fallback() const;
    QCheckBox* hoursSwitch() const { return _hours; }
    QLineEdit* schedule() const { return _schedule; }
    QPlainTextEdit* outOfOffice() const;
    BusyButton* saveButton() const { return _save; }
    bool settingsShown() const;
    // The settings as the form holds them now.
    ChatbotSettings edited() const;

    QCoro::Task<> _loadSettings();
    QCoro::Task<> _saveSettings();

protected:
    QCoro::Task<> load() override;

private:
    void fill(const ChatbotSettings& settings);
    void syncHours();

    TabStrip* _tabs;
    QStackedWidget* _stack;
    QStackedWidget* _settingsFaces;
    StatePanel* _settingsError;
    QuickRepliesTab* _replies;
    QCheckBox* _enabled;
    CorvaniTextArea* _fallback;
    QCheckBox* _hours;
    QWidget* _hoursFields;
    QLineEdit* _schedule;
    KeptLine* _scheduleText;
    CorvaniTextArea* _outOfOffice;
    BusyButton* _save;
    QString _provider = QStringLiteral("openrouter");
    bool _saving = false;
    LatestGuard _settingsLoads{this};
};
