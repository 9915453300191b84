/*
 * Shows the Google Sheets sync settings: a status header, a form with the sheet id, the URL and
 * two sync switches, and buttons to save the settings or sync now. The constructor builds the
 * content and calls reload(). load() then fetches the status from IntegrationsRepository and
 * passes it to apply(), which stores it in the members and fills the fields. apply(),
 * clearConnection() and a successful save all finish in showConnection(), which redraws the badge,
 * the header tint and the last-synced line from the stored members. Saves and syncs run through
 * Action::run with one busy flag per button, so neither starts while its own previous run is
 * pending.
 */
#include "features/integrations/GoogleSheetsScreen.h"

#include "shared/controls/ServiceText.h"
#include "shared/controls/Badge.h"
#include "features/integrations/IntegrationsRepository.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/Switch.h"
#include "shared/page/Action.h"
#include "shared/page/Layouts.h"
#include "ui/theme/AppTheme.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The status header: green when the sync is live, neutral otherwise.
class HeaderPanel : public QWidget {
public:
    void setLive(bool live)
    {
        _live = live;
        // paintEvent reads _live, so without this repaint the old tint would stay until something
        // else redraws the panel.
        update();
    }

protected:
    // Both colours derive from one base, accent when live and muted otherwise, at 7 % alpha for
    // the fill and 30 % for the border. The half-pixel inset keeps the 1 px stroke inside the
    // widget so its edge is not clipped.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor base = _live ? Palette::accent : Palette::muted;
        QColor fill = base, border = base;
        fill.setAlphaF(0.07);
        border.setAlphaF(0.30);
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }

private:
    bool _live = false;
};

// A switch with its title and the line that says what it does.
QWidget* switchRow(QCheckBox*& box, const QString& title, const QString& subtitle, const QString& name)
{
    // box is an out-parameter. The caller's pointer is set to the new Switch so the screen can
    // read isChecked() later, which needs Switch to be a QCheckBox.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(Labels::plain(title, QStringLiteral("value")));
    text->addWidget(Labels::wrapped(subtitle, QStringLiteral("muted")));
    layout->addLayout(text, 1);
    box = new Switch;
    box->setObjectName(name);
    setCappedAccessibleName(box, title);
    box->setCursor(Qt::PointingHandCursor);
    layout->addWidget(box, 0, Qt::AlignVCenter);
    return row;
}

// A save or a sync: its button busy with its words, a second press refused meanwhile, failures
// in the alert red; the success bar carries the service's value, shown by the caller.
Action::Steps sheetsActionSteps(CorvaniButton* button, const QString& busyText, bool* busyFlag)
{
    Action::Steps steps;
    steps.busy = button;
    steps.busyText = busyText;
    steps.busyFlag = busyFlag;
    steps.showSuccess = false;
    steps.errorTone = MessageBar::Tone::standardRed;
    return steps;
}

}  // namespace

GoogleSheetsScreen::GoogleSheetsScreen(QWidget* parent) : DataPage(QStringLiteral("Google Sheets Sync"), true, parent)
{
    setObjectName(QStringLiteral("GoogleSheetsScreen"));
    setRefreshable(true);
    errorPanel()->setTitle(QStringLiteral("Unable to Load Google Sheets Status"));
    setContent(buildContent());
    // A reload keeps what is shown until it fails: a save meanwhile reads the fields as typed.
    connect(this, &DataPage::faceChanged, this, [this](Face face) {
        if (face == Face::error)
            clearConnection();
    });
    // This runs only after the content and the face handler exist, so the first load fills real
    // fields and a first failure already clears them.
    reload();
}

QWidget* GoogleSheetsScreen::buildContent()
{
    auto* holder = new QWidget;
    // The scroll area, not the holder, is what the constructor installs as the page content. The
    // holder gets its column layout below.
    QScrollArea* scroll = Layouts::scrollColumn(holder, 580);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* header = new HeaderPanel;
    // Stored as a plain QWidget pointer and cast back to HeaderPanel in showConnection. That cast
    // holds only because this is the one place _header is assigned.
    _header = header;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 14, 16, 14);
    headerRow->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(Icons::pixmap(QStringLiteral("table"), Palette::accent, 28, 2.0));
    icon->setFixedSize(28, 28);
    icon->setScaledContents(true);
    headerRow->addWidget(icon, 0, Qt::AlignTop);
    auto* headerText = new QVBoxLayout;
    headerText->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(Labels::plain(QStringLiteral("Google Sheets Engine"), QStringLiteral("subtitle")));
    _badge = new StatusPill;
    _badge->setObjectName(QStringLiteral("sheetsBadge"));
    titleRow->addWidget(_badge);
    titleRow->addStretch(1);
    headerText->addLayout(titleRow);
    _lastSyncedLabel = Labels::wrapped({}, QStringLiteral("muted"));
    _lastSyncedLabel->setObjectName(QStringLiteral("lastSynced"));
    headerText->addWidget(_lastSyncedLabel);
    headerRow->addLayout(headerText, 1);
    column->addWidget(header);

    auto* card = new QFrame;
    card->setProperty("card", true);
    auto* form = new QVBoxLayout(card);
    form->setContentsMargins(18, 16, 18, 18);
    form->setSpacing(10);
    form->addWidget(Labels::plain(QStringLiteral("SPREADSHEET IDENTIFIER & URL"), QStringLiteral("caption")));
    _idField = new CorvaniTextField(QStringLiteral("Google Sheet Document ID"),
                                    QStringLiteral("e.g. 1kQ7vX2mB9pL4sT8wR3nY6cF0hJ5gD1aZ7eU2iO4qW9x"));
    _idField->setObjectName(QStringLiteral("sheetIdField"));
    // A fixed-width system font at 13 px for the long document id.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(13);
    _idField->controller()->setFont(mono);
    form->addWidget(_idField);
    _urlField = new CorvaniTextField(QStringLiteral("Full Google Sheet Document URL"),
                                     QStringLiteral("https://docs.google.com/spreadsheets/d/..."));
    _urlField->setObjectName(QStringLiteral("sheetUrlField"));
    form->addWidget(_urlField);
    form->addWidget(Looks::divider());
    form->addWidget(Labels::plain(QStringLiteral("DATA SYNCHRONIZATION RULES"), QStringLiteral("caption")));
    form->addWidget(switchRow(_leads, QStringLiteral("Auto-Append CRM Leads"),
                              QStringLiteral("New qualified WhatsApp leads automatically append to Leads tab"),
                              QStringLiteral("syncLeadsSwitch")));
    form->addWidget(switchRow(_orders, QStringLiteral("Auto-Append Commerce Orders"),
                              QStringLiteral("Paid customer orders stream into Orders tab with SKU & totals"),
                              QStringLiteral("syncOrdersSwitch")));
    _save = new CorvaniButton(QStringLiteral("Save Synchronization Settings"), [this] { _saveConfiguration(); });
    _save->setObjectName(QStringLiteral("saveSheetsButton"));
    _save->setProperty("primary", false);
    _save->setIcon(Icons::icon(QStringLiteral("download"), Palette::ink, 18));
    _save->setMinimumHeight(46);
    form->addWidget(_save);
    column->addWidget(card);

    _sync = new CorvaniButton(QStringLiteral("Trigger Immediate Sync Now"), [this] { _triggerManualSync(); });
    _sync->setObjectName(QStringLiteral("syncNowButton"));
    _sync->setIcon(Icons::icon(QStringLiteral("refresh"), Palette::onAccent, 18));
    column->addWidget(_sync);
    column->addStretch(1);

    // Return in either field saves, as the form's main action.
    for (CorvaniTextField* field : {_idField, _urlField})
        connect(field->controller(), &QLineEdit::returnPressed, this, [this] { _saveConfiguration(); });

    return scroll;
}

QCoro::Task<> GoogleSheetsScreen::load()
{
    // The callback always returns true. The hub returns whether any card arrived and configures an
    // empty state, while this page sets none.
    co_await runLoad<SheetsStatus>(IntegrationsRepository::sheetsStatus(), [this](SheetsStatus&& status) {
        apply(status);
        return true;
    });
}

// _lastSynced changes only here, so a failed load (clearConnection) or a save keeps the previous
// last-synced text.
void GoogleSheetsScreen::apply(const SheetsStatus& status)
{
    _connected = status.connected;
    _sheetId = status.sheetId;
    _sheetUrl = status.sheetUrl;
    _lastSynced = status.lastSynced;
    _idField->setText(status.sheetId);
    _urlField->setText(status.sheetUrl);
    _leads->setChecked(status.syncLeads);
    _orders->setChecked(status.syncOrders);
    showConnection();
}

// What a failed load leaves: nothing connected, empty fields; the switches stay.
void GoogleSheetsScreen::clearConnection()
{
    // _lastSynced and both switches are left alone, so the header still shows the last known sync
    // time after a failure.
    _connected = false;
    _sheetId.clear();
    _sheetUrl.clear();
    _idField->setText({});
    _urlField->setText({});
    showConnection();
}

void GoogleSheetsScreen::showConnection()
{
    _badge->setStatus(_connected ? QStringLiteral("LIVE SYNC") : QStringLiteral("NOT CONNECTED"),
                      _connected ? Palette::toneSuccess : Palette::toneMuted);
    static_cast<HeaderPanel*>(_header)->setLive(_connected);
    // With no last_synced_at in the reply, SheetsStatus keeps its default and this reads "Last
    // synchronized: Never".
    Labels::setText(_lastSyncedLabel, QStringLiteral("Last synchronized: ") + _lastSynced);
}

QCoro::Task<> GoogleSheetsScreen::_saveConfiguration()
{
    // Return in either field reaches here without going through the button, so this flag check is
    // what turns those presses away during a save.
    if (_saving)
        co_return;
    // The body is built from trimmed text: an id typed as "  abc  " is sent as "abc", and the same
    // trimmed values are stored after success.
    const Json body = SheetsStatus::saveBody(_idField->text().trimmed(), _urlField->text().trimmed(), _leads->isChecked(),
                                             _orders->isChecked());
    Action::Steps steps = sheetsActionSteps(_save, QStringLiteral("Saving Settings..."), &_saving);
    const std::optional<QString> saved = co_await Action::run(this, IntegrationsRepository::saveSheetsConfig(body), std::move(steps));
    // An empty optional means the call failed. The members and header then stay as they were.
    if (!saved)
        co_return;
    // The fields as they are now: a reload may have refilled them meanwhile.
    _sheetId = _idField->text().trimmed();
    _sheetUrl = _urlField->text().trimmed();
    // The connection is judged locally, not by the service. An empty id with a URL set shows LIVE
    // SYNC, and two empty fields show NOT CONNECTED.
    _connected = !_sheetId.isEmpty() || !_sheetUrl.isEmpty();
    showConnection();
    // An empty reply text falls back to the fixed confirmation message.
    MessageBar::show(this, saved->isEmpty() ? QStringLiteral("Google Sheets configuration saved!") : *saved,
                     MessageBar::Tone::confirm);
}

QCoro::Task<> GoogleSheetsScreen::_triggerManualSync()
{
    if (_syncing)
        co_return;
    Action::Steps steps = sheetsActionSteps(_sync, QStringLiteral("Synchronizing Spreadsheets..."), &_syncing);
    // The reload also runs after a failed sync (reloadOnFailure), so the header and last-synced
    // line come back from the service either way.
    steps.reload = [this] { reload(); };
    steps.reloadOnFailure = true;
    const std::optional<QString> synced = co_await Action::run(this, IntegrationsRepository::syncSheets(), std::move(steps));
    if (synced)
        MessageBar::show(this, synced->isEmpty() ? QStringLiteral("Google Sheets synchronized successfully!") : *synced,
                         MessageBar::Tone::confirm);
}
