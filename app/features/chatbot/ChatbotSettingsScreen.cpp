/*
 * Shows chatbot settings and quick replies under one page with two tabs. The tab strip drives a
 * stack: index 0 holds the settings faces (error panel, then the scrolled form) and index 1 holds
 * QuickRepliesTab, a DataPage of its own. The settings are loaded through a LatestGuard, so only
 * the newest answer fills the form. A save builds ChatbotSettings from the controls through
 * edited(). The quick replies list is rebuilt from the service after each add or delete, so what
 * it shows is what the service kept.
 */
#include "features/chatbot/ChatbotSettingsScreen.h"

#include "shared/controls/ServiceText.h"
#include "shared/controls/BusyButton.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/ElidedLabel.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TabStrip.h"
#include "shared/controls/TitleBar.h"
#include "shared/page/Action.h"
#include "shared/page/Layouts.h"
#include "shared/controls/Switch.h"
#include "ui/theme/AppTheme.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// How long, in milliseconds, the save's message bar stays visible; passed to Action::Steps as
// barMs.
constexpr int kBotMessageMs = 4000;

// A card with a switch, its title and its line.
QFrame* switchCard(QCheckBox* toggle, const QString& title, const QString& line, QVBoxLayout** column)
{
    // The column is handed back through the out-parameter so the caller can add more rows inside
    // the same card, as the business-hours fields are.
    auto* card = new QFrame;
    card->setProperty("card", true);
    *column = new QVBoxLayout(card);
    (*column)->setContentsMargins(16, 14, 16, 14);
    auto* row = new QHBoxLayout;
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(Labels::plain(title, QStringLiteral("value")));
    text->addWidget(Labels::wrapped(line, QStringLiteral("muted")));
    row->addLayout(text, 1);
    // The switch's accessible name is the card title, because the switch has no text of its own.
    setCappedAccessibleName(toggle, title);
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    (*column)->addLayout(row);
    return card;
}

}  // namespace

// --- QuickReplyDialog ------------------------------------------------------------------------

QuickReplyDialog::QuickReplyDialog(QWidget* parent)
    : FormDialog(parent, QStringLiteral("New Quick Reply"), QStringLiteral("Save Reply")), _keyword(new QLineEdit),
      _response(textArea(QStringLiteral("replyText"), QStringLiteral("Enter canned response sent to customer..."), 3))
{
    // The dialog holds a keyword line above a response text area; the tab's action reads both
    // through keyword() and response().
    setObjectName(QStringLiteral("quickReplyDialog"));
    _keyword->setObjectName(QStringLiteral("replyKeyword"));
    _keyword->setPlaceholderText(QStringLiteral("e.g. /pricing, /hours, /support"));
    body()->addWidget(Labels::plain(QStringLiteral("Shortcut Keyword"), QStringLiteral("caption")));
    body()->addWidget(_keyword);
    body()->addWidget(Labels::plain(QStringLiteral("Automated Response Text"), QStringLiteral("caption")));
    body()->addWidget(_response);
}

// --- QuickRepliesTab -------------------------------------------------------------------------

QuickRepliesTab::QuickRepliesTab(QWidget* parent)
    : DataPage(QString(), false, parent), _column(new QWidget), _rows(new QVBoxLayout(_column)),
      _new(new QPushButton(Icons::icon(QStringLiteral("plus"), Palette::onAccent, 18), QStringLiteral("New Quick Reply")))
{
    // The tab is embedded in the settings screen, so it hides its own title bar and keeps only the
    // "New Quick Reply" row as its header.
    setObjectName(QStringLiteral("quickRepliesTab"));
    titleBar()->hide();
    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 10, 16, 0);
    headerRow->addStretch(1);
    _new->setObjectName(QStringLiteral("newQuickReplyButton"));
    _new->setProperty("primary", true);
    _new->setAutoDefault(true);
    _new->setMinimumHeight(40);
    headerRow->addWidget(_new);
    setHeader(header);
    connect(_new, &QPushButton::clicked, this, [this] { _showAddQuickReplyDialog(); });

    _rows->setContentsMargins(16, 12, 16, 16);
    _rows->setSpacing(10);
    setContent(Layouts::scrollColumn(_column, 760));
    // The empty state's button opens the same dialog as the header's "New Quick Reply" button.
    setEmptyState(QStringLiteral("reply"), QStringLiteral("No Quick Replies Found"),
                  QStringLiteral("Create canned responses with shortcut commands (e.g. /pricing) for instant insertion in live chat."),
                  QStringLiteral("Add First Quick Reply"), [this] { _showAddQuickReplyDialog(); });
    errorPanel()->setTitle(QStringLiteral("Unable to Load Quick Replies"));
    errorPanel()->setIcon(QStringLiteral("cloud-off"));
}

QCoro::Task<> QuickRepliesTab::load()
{
    // The guard is checked after the await because the tab may be deleted while the list is
    // loading.
    QPointer<QuickRepliesTab> self(this);
    co_await runLoad<std::vector<QuickReply>>(ChatbotRepository::quickReplies(), [this](std::vector<QuickReply>&& rows) {
        _replies = std::move(rows);
        rebuild();
        // The callback returns whether any rows came back, so an empty list is reported separately
        // from a list with rows.
        return !_replies.empty();
    });
    // A failed load empties the list; a page closed meanwhile is not touched.
    if (self && face() == Face::error)
        _replies.clear();
}

QPushButton* QuickRepliesTab::deleteButton(int row) const
{
    // Buttons of an earlier list wait hidden for their deletion.
    for (QPushButton* button : _column->findChildren<QPushButton*>(QStringLiteral("deleteReply_%1").arg(row)))
        if (!button->isHidden())
            return button;
    return nullptr;
}

void QuickRepliesTab::rebuild()
{
    // Old cards are cleared before the new ones are added, so the index in each deleteReply_N name
    // matches the current _replies.
    Layouts::clear(_rows);
    for (size_t i = 0; i < _replies.size(); ++i) {
        const QuickReply& row = _replies[i];
        auto* card = new QFrame;
        card->setProperty("card", true);
        card->setObjectName(QStringLiteral("replyCard"));
        auto* line = new QHBoxLayout(card);
        line->setContentsMargins(14, 12, 10, 12);
        line->setSpacing(12);
        line->addWidget(Icons::badge(QStringLiteral("zap"), Palette::confirm, Palette::tone(Palette::ToneName::confirm).fill, 40, 20), 0, Qt::AlignTop);
        auto* text = new QVBoxLayout;
        text->setSpacing(2);
        // A long keyword or response (a link) is cut where it shows and never widens the list.
        auto* name = new ElidedLabel(row.name);
        name->setObjectName(QStringLiteral("replyName"));
        name->setProperty("role", QStringLiteral("value"));
        text->addWidget(name);
        auto* response = new ElidedLabel(row.replyText);
        response->setObjectName(QStringLiteral("replyResponse"));
        response->setProperty("role", QStringLiteral("muted"));
        response->setMaxLines(2);
        text->addWidget(response);
        line->addLayout(text, 1);
        auto* remove = new QPushButton(Icons::icon(QStringLiteral("trash"), Palette::danger, 20), QString());
        // The button's name carries the row's index, which deleteButton uses to look the button
        // up.
        remove->setObjectName(QStringLiteral("deleteReply_%1").arg(i));
        remove->setToolTip(QStringLiteral("Delete"));
        setCappedAccessibleName(remove, QStringLiteral("Delete ") + row.name);
        remove->setFlat(true);
        remove->setAutoDefault(true);
        remove->setFixedSize(40, 40);
        // It deletes at once: the program never hands it the focus.
        remove->setProperty("changesState", true);
        // Without an identifier there is nothing the service could delete.
        remove->setEnabled(row.id.has_value());
        if (row.id)
            connect(remove, &QPushButton::clicked, this, [this, value = *row.id] { _deleteQuickReply(value); });
        line->addWidget(remove, 0, Qt::AlignVCenter);
        _rows->addWidget(card);
    }
    // The trailing stretch keeps the cards packed at the top when the list is short.
    _rows->addStretch(1);
}

QuickReplyDialog* QuickRepliesTab::_showAddQuickReplyDialog()
{
    auto* dialog = new QuickReplyDialog(this);
    // The dialog deletes itself when closed; the action captures the tab only through a QPointer,
    // because the tab may be gone by the time the save returns.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QuickRepliesTab> self(this);
    dialog->setAction([dialog, self]() -> QCoro::Task<bool> {
        const QString name = dialog->keyword()->text().trimmed();
        const QString text = dialog->response()->toPlainText().trimmed();
        if (name.isEmpty() || text.isEmpty())
            co_return false;  // stays open, says nothing
        // outcome returns whether the service accepted the reply; the dialog closes only on true.
        const bool saved = co_await dialog->outcome(ChatbotRepository::addQuickReply(name, text));
        if (self)
            self->reload();  // the list as the service has it, whatever it answered
        co_return saved;
    });
    dialog->open();
    return dialog;
}

QCoro::Task<> QuickRepliesTab::_deleteQuickReply(Json id)
{
    // A refusal says nothing: the reload shows what the service kept.
    Action::Steps steps{.showSuccess = false, .showError = false, .reload = [this] { reload(); }, .reloadOnFailure = true};
    co_await Action::run(this, ChatbotRepository::deleteQuickReply(std::move(id)), std::move(steps));
}

// --- ChatbotSettingsScreen -------------------------------------------------------------------

ChatbotSettingsScreen::ChatbotSettingsScreen(QWidget* parent)
    : DataPage(QStringLiteral("Chatbot Settings & Quick Replies"), true, parent), _tabs(new TabStrip), _stack(new QStackedWidget),
      _settingsFaces(new QStackedWidget), _settingsError(new StatePanel(StatePanel::Kind::error)), _replies(new QuickRepliesTab),
      _enabled(new Switch), _fallback(new CorvaniTextArea(QStringLiteral("fallbackMessage"), QString(), 3)), _hours(new Switch),
      _hoursFields(new QWidget), _schedule(new QLineEdit), _scheduleText(new KeptLine(_schedule, fieldErrorLabel())),
      _outOfOffice(new CorvaniTextArea(QStringLiteral("outOfOfficeMessage"), QString(), 2)), _save(new BusyButton)
{
    // Refresh is turned on here; load() then decides which tab to reload.
    setObjectName(QStringLiteral("ChatbotSettingsScreen"));
    setRefreshable(true);
    _tabs->setObjectName(QStringLiteral("chatbotTabs"));
    _tabs->setTabs({QStringLiteral("Chatbot Settings"), QStringLiteral("Quick Replies")});
    setHeader(_tabs->inHeaderRow());

    _settingsError->setObjectName(QStringLiteral("settingsError"));
    _settingsError->setTitle(QStringLiteral("Unable to Load Chatbot Settings"));
    _settingsError->setIcon(QStringLiteral("cloud-off"));
    // Retry reloads only the settings; the quick replies tab keeps its own state.
    _settingsError->setAction(QStringLiteral("Retry"), [this] { _loadSettings(); });

    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(12);
    // masterColumn is filled by switchCard but not used further; hoursColumn receives the
    // business-hours fields.
    QVBoxLayout* masterColumn = nullptr;
    _enabled->setObjectName(QStringLiteral("chatbotEnabled"));
    column->addWidget(switchCard(_enabled, QStringLiteral("Master AI Chatbot Active"),
                                 QStringLiteral("Enable automated 24/7 AI conversation handling for incoming messages."), &masterColumn));
    column->addWidget(Labels::plain(QStringLiteral("FALLBACK RESPONSE"), QStringLiteral("caption")));
    column->addWidget(_fallback);
    QVBoxLayout* hoursColumn = nullptr;
    _hours->setObjectName(QStringLiteral("businessHoursEnabled"));
    column->addWidget(switchCard(_hours, QStringLiteral("Enforce Business Hours"),
                                 QStringLiteral("Send out-of-office response outside operational hours."), &hoursColumn));
    auto* hoursLayout = new QVBoxLayout(_hoursFields);
    hoursLayout->setContentsMargins(0, 6, 0, 0);
    hoursLayout->addWidget(Looks::divider());
    hoursLayout->addWidget(Labels::plain(QStringLiteral("Operating Schedule"), QStringLiteral("caption")));
    _schedule->setObjectName(QStringLiteral("operatingSchedule"));
    _schedule->setPlaceholderText(QStringLiteral("e.g. 9:00 AM - 6:00 PM"));
    hoursLayout->addWidget(_schedule);
    hoursLayout->addWidget(_scheduleText->errorLine());
    hoursLayout->addWidget(Labels::plain(QStringLiteral("Out of Office Message"), QStringLiteral("caption")));
    hoursLayout->addWidget(_outOfOffice);
    hoursColumn->addWidget(_hoursFields);
    // Each toggle of the hours switch shows or hides the schedule and out-of-office fields.
    connect(_hours, &QCheckBox::toggled, this, [this] { syncHours(); });

    _save->setObjectName(QStringLiteral("saveSettingsButton"));
    _save->setText(QStringLiteral("Save Chatbot Settings"));
    _save->setIcon(Icons::icon(QStringLiteral("save"), Palette::onAccent, 18));
    _save->setProperty("primary", true);
    _save->setAutoDefault(true);
    _save->setMinimumHeight(48);
    // Clicks go to _saveSettings, which drops a click made while a save is already running.
    connect(_save, &QPushButton::clicked, this, [this] { _saveSettings(); });
    column->addWidget(_save);
    column->addStretch(1);

    _settingsFaces->addWidget(_settingsError);
    _settingsFaces->addWidget(Layouts::scrollColumn(form, 600));
    _stack->addWidget(_settingsFaces);
    _stack->addWidget(_replies);
    setContent(_stack);
    // The stack's indices follow the tabs: 0 for the settings faces, 1 for the quick replies.
    connect(_tabs, &QTabBar::currentChanged, _stack, &QStackedWidget::setCurrentIndex);

    // Both start together; neither waits for the other.
    _loadSettings();
    _replies->reload();
}

// True only when the page shows its content and the settings faces are on the form (index 1)
// rather than the error panel.
bool ChatbotSettingsScreen::settingsShown() const { return face() == Face::content && _settingsFaces->currentIndex() == 1; }

QCoro::Task<> ChatbotSettingsScreen::load()
{
    // Refresh reloads the tab in view.
    if (_tabs->currentIndex() == 1) {
        _replies->reload();
        co_return;
    }
    co_await _loadSettings();
}

QCoro::Task<> ChatbotSettingsScreen::_loadSettings()
{
    // Taking a ticket makes any earlier pending load stale; once a newer load starts, the older
    // one's answer is dropped after the await.
    const LatestGuard::Ticket ticket = _settingsLoads.next();
    showLoading();
    Result<ChatbotSettings> result = co_await ChatbotRepository::settings();
    if (!ticket)
        co_return;
    if (result) {
        fill(result.value());
        _settingsFaces->setCurrentIndex(1);
    } else {
        _settingsError->setMessage(result.message());
        _settingsFaces->setCurrentIndex(0);
    }
    // The page is shown as content whether or not the load succeeded, because the failure is shown
    // by the error panel inside the settings faces.
    showContent();
}

void ChatbotSettingsScreen::fill(const ChatbotSettings& settings)
{
    _enabled->setChecked(settings.chatbotEnabled);
    _fallback->setText(settings.fallbackMessage);
    _hours->setChecked(settings.businessHoursEnabled);
    _scheduleText->setText(settings.schedule);
    _outOfOffice->setText(settings.outOfOffice);
    // The provider has no control on the form; it is kept from the last load so a save sends it
    // back unchanged.
    _provider = settings.provider;
    // Called directly because toggled fires only when the value changes; loading the same value
    // again would otherwise leave the fields' visibility unsynced.
    syncHours();
}

QPlainTextEdit* ChatbotSettingsScreen::fallback() const { return _fallback->edit(); }

QPlainTextEdit* ChatbotSettingsScreen::outOfOffice() const { return _outOfOffice->edit(); }

void ChatbotSettingsScreen::syncHours()
{
    // The hours fields show only while business hours are switched on; their values are kept and
    // sent even when hidden.
    _hoursFields->setVisible(_hours->isChecked());
}

ChatbotSettings ChatbotSettingsScreen::edited() const
{
    ChatbotSettings s;
    s.chatbotEnabled = _enabled->isChecked();
    s.fallbackMessage = _fallback->text();
    s.businessHoursEnabled = _hours->isChecked();
    s.schedule = _scheduleText->text();
    s.outOfOffice = _outOfOffice->text();
    // Every value but the provider comes from the controls; the provider is the one kept by fill.
    s.provider = _provider;
    return s;
}

QCoro::Task<> ChatbotSettingsScreen::_saveSettings()
{
    // _saving is set through busyFlag while Action::run works, so a second click during a save
    // does nothing.
    if (_saving)
        co_return;
    _save->setEnabled(false);
    Action::Steps steps{.busy = _save,
                        .busyText = QStringLiteral("Saving Changes..."),
                        .successText = QStringLiteral("Chatbot settings saved successfully!"),
                        .preferServiceMessage = true,
                        .errorFallback = QStringLiteral("Failed to save chatbot settings."),
                        .reload = [this] { _save->setEnabled(true); },
                        .reloadOnFailure = true,
                        .barMs = kBotMessageMs,
                        .busyFlag = &_saving};
    co_await Action::run(this, ChatbotRepository::saveSettings(edited()), std::move(steps));
}
