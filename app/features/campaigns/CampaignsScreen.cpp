/*
 * Shows the broadcast campaign list under a status filter, with bottom sheets for a campaign's
 * detail and its logs. CampaignsScreen loads a page through CampaignsRepository::list into its
 * model and puts the total in the title. It reloads after a filter change or a created campaign,
 * and gives each POST action to Action::run together with a reload step. A card's menu opens from
 * a click on its painted menu button, or from the Menu key or Shift+F10, which eventFilter catches
 * before the list does. Callbacks that run after an await or a dialog check a QPointer, so they do
 * nothing once their sheet or screen is gone.
 */
#include "features/campaigns/CampaignsScreen.h"

#include "features/campaigns/CreateCampaignSheet.h"

#include "core/api/ApiEndpoints.h"
#include "features/campaigns/CampaignPainting.h"
#include "features/campaigns/CampaignsRepository.h"
#include "shared/controls/Mnemonics.h"
#include "shared/page/Action.h"
#include "shared/controls/Chips.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/ServiceText.h"
#include "shared/dialogs/Confirm.h"
#include "shared/controls/Spinner.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TabStrip.h"
#include "shared/controls/TitleBar.h"
#include "shared/controls/Painting.h"
#include "shared/list/RecordList.h"
#include "shared/list/TextMeasure.h"
#include "shared/list/RecordViews.h"
#include "ui/theme/AppTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds the detail sheet's buttons with a 40-pixel minimum height; the "primary" property is set
// only when asked, so other buttons do not carry it at all.
QPushButton* sheetButton(const QString& name, const QString& label, bool primary = false)
{
    auto* b = new QPushButton(Mnemonics::escaped(label));
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(40);
    if (primary)
        b->setProperty("primary", true);
    return b;
}

}  // namespace

// --- CampaignLogTab ---------------------------------------------------------------------------

CampaignLogTab::CampaignLogTab(const QString& emptyText, QWidget* parent)
    : QWidget(parent), _faces(new QStackedWidget), _message(new ServiceLabel), _emptyText(emptyText), _model(new CampaignLogModel(this)),
      _list(new RecordListView)
{
    // The stack's page order matters: index 0 is the spinner, which isLoading tests for and load
    // shows, index 1 is the message, and index 2 is the list.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_faces);
    auto* spinnerBox = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(spinnerBox);
    spinnerLayout->addWidget(new Spinner(28, 3), 0, Qt::AlignCenter);
    _faces->addWidget(spinnerBox);
    _message->setObjectName(QStringLiteral("logMessage"));
    _message->setAlignment(Qt::AlignCenter);
    _faces->addWidget(_message);
    // A screen reader reads the row as it shows: the error whole.
    _model->setSummary(
        [](const CampaignLogEntry& e) {
            // The state is upper-cased here for reading, in the same way the row shows it.
            QStringList parts{e.recipient, e.state.toUpper()};
            if (!e.error.isEmpty())
                parts << QStringLiteral("Error: ") + e.error;
            // time() formats on its first call and keeps the result, so building this summary also
            // pays the cost of formatting the row's time.
            if (!e.time().isEmpty())
                parts << e.time();
            return parts.join(QStringLiteral(", "));
        },
        kMaxMessageBodyChars);
    _list->setObjectName(QStringLiteral("logList"));
    _list->setModel(_model);
    auto* rows = new CardDelegate(CampaignPainting::logRowHeight, CampaignPainting::logRow, _list);
    // A row's height depends on its error text wrapped to the given width; an index past the
    // model's end gets the base height instead of reading a missing record.
    rows->setRowHeight([this](const QModelIndex& index, int width) {
        if (index.row() >= _model->size())
            return CampaignPainting::logRowHeight;
        const QFont font = CampaignPainting::logErrorFont(_list->font());
        // The measurer is reused while the error font stays the same, and is rebuilt only when the
        // list's font leads to a different one.
        if (!_errorMeasure || _errorMeasure->font() != font)
            _errorMeasure = std::make_unique<WrappedTextMeasure>(font);
        return CampaignPainting::logRowHeightAt(_model->at(index.row()), *_errorMeasure, width);
    });
    _list->setItemDelegate(rows);
    _list->setProperty("cards", true);
    _list->setUniformItemSizes(false);  // a long error makes its row taller
    _list->setResizeMode(QListView::Adjust);  // heights follow the width
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _faces->addWidget(_list);
}

CampaignLogTab::~CampaignLogTab() = default;

// The tab counts as loading exactly while the spinner page is current.
bool CampaignLogTab::isLoading() const { return _faces->currentIndex() == 0; }

QCoro::Task<> CampaignLogTab::load(QString path)
{
    // The guard is taken before the await because the tab is destroyed with its sheet, and the
    // sheet can close while the request runs.
    QPointer<CampaignLogTab> self(this);
    // Each load shows the spinner first, so a second load hides the old rows until the new reply
    // arrives.
    _faces->setCurrentIndex(0);
    Result<std::vector<CampaignLogEntry>> result = co_await CampaignsRepository::logs(path);
    if (!self)
        co_return;  // the sheet closed
    if (!result) {
        // On failure the model keeps whatever rows it had, but the message page covers them.
        _message->setText(result.message());
        _message->setProperty("role", QStringLiteral("error"));
    } else {
        _model->setRecords(result.take());
        _message->setText(_emptyText);
        _message->setProperty("role", QStringLiteral("muted"));
    }
    // Qt reapplies a style sheet only on repolish, so without these two calls the changed "role"
    // property would keep the old colour.
    _message->style()->unpolish(_message);
    _message->style()->polish(_message);
    // An error, or a successful but empty log, shows the message page; only a log with rows shows
    // the list.
    _faces->setCurrentWidget(!result || _model->isEmpty() ? static_cast<QWidget*>(_message) : _list);
}

// --- CampaignsScreen --------------------------------------------------------------------------

QColor CampaignsScreen::statusColour(int code)
{
    // Completed, and any code outside the five constants, take the accent colour.
    switch (code) {
    case CampaignStatus::draft: return Palette::muted;
    case CampaignStatus::scheduled: return Palette::info;
    case CampaignStatus::executing: return Palette::warning;
    case CampaignStatus::archived: return Palette::mutedLight;
    default: return Palette::accent;
    }
}

QColor CampaignsScreen::outcomeColour(CampaignLogEntry::Outcome outcome)
{
    // Every enumerator has a case; other breaks out to the grey below, and so would a value with
    // no case.
    switch (outcome) {
    case CampaignLogEntry::Outcome::queued: return Palette::info;
    case CampaignLogEntry::Outcome::delivered: return Palette::accent;
    case CampaignLogEntry::Outcome::read: return Palette::whatsApp;
    case CampaignLogEntry::Outcome::failed: return Palette::danger;
    case CampaignLogEntry::Outcome::other: break;
    }
    return Palette::grey;
}

// The title starts with a count of zero, and setTotal replaces it after each successful load.
CampaignsScreen::CampaignsScreen(QWidget* parent)
    : DataPage(QStringLiteral("Broadcast Campaigns (0)"), true, parent), _filters(new ChipGroup(ChipGroup::Mode::choice)),
      _model(new CampaignModel(this)), _list(new RecordList(_model, new CardDelegate(CampaignPainting::cardHeight, CampaignPainting::card)))
{
    setObjectName(QStringLiteral("CampaignsScreen"));
    setRefreshable(true);
    refreshButton()->setToolTip(QStringLiteral("Refresh"));
    auto* create = new QPushButton(QStringLiteral("+  New Campaign"));
    create->setObjectName(QStringLiteral("newCampaignButton"));
    create->setProperty("primary", true);
    create->setProperty("compact", true);
    create->setToolTip(QStringLiteral("Create and schedule a template broadcast"));
    connect(create, &QPushButton::clicked, this, [this] { _showCreateCampaignSheet(); });
    titleBar()->addWidget(create);

    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 10, 16, 6);
    _filters->setObjectName(QStringLiteral("statusFilters"));
    _filters->setChips({{QStringLiteral("all"), QStringLiteral("All")},
                        {QStringLiteral("active"), QStringLiteral("Active")},
                        {QStringLiteral("archived"), QStringLiteral("Archived")}});
    // The "all" chip starts selected; the handler below also treats an empty selection as "all".
    _filters->setSelected(QStringLiteral("all"));
    row->addWidget(_filters);
    setHeader(header);
    connect(_filters, &ChipGroup::selectionChanged, this, [this] {
        // Choosing the filter already in force does nothing, so clicking the selected chip again
        // sends no second request.
        const QString chosen = _filters->selectedKeys().value(0, QStringLiteral("all"));
        if (chosen == _filter)
            return;
        _filter = chosen;
        reload();
    });

    errorPanel()->setIcon(QStringLiteral("alert"));
    setEmptyState(QStringLiteral("megaphone"), QStringLiteral("No Broadcast Campaigns Yet"),
                  QStringLiteral("Create and schedule template broadcast campaigns in the Web Command Center."));
    // The screen reader summary uses the same "Campaign" fallback as the card menu when a title is
    // empty.
    _model->setSummary([](const BroadcastCampaign& c) { return c.titleOr(QStringLiteral("Campaign")) + QStringLiteral(", ") + CampaignStatus::label(c.status); });
    _list->setObjectName(QStringLiteral("campaignList"));
    _list->setCardsOnly(true);
    // The filter is installed on the viewport, which receives the mouse events, and on the view
    // itself, which receives the key presses.
    _list->cardView()->viewport()->installEventFilter(this);
    _list->cardView()->installEventFilter(this);
    setContent(_list);
    connect(_list, &RecordList::activated, this, [this](int row) {
        // The row is checked against the model, since an activation can arrive for an index that a
        // reload has already removed.
        if (row >= 0 && row < _model->size())
            showCampaignDetail(_model->at(row));
    });
    // A list never read has no count to give; a failed reload keeps the last one.
    connect(this, &DataPage::faceChanged, this, [this](DataPage::Face face) {
        if (face == DataPage::Face::error && !_totalRead)
            titleBar()->setTitle(QStringLiteral("Broadcast Campaigns"));
    });
    // The first request starts during construction, with the initial filter.
    reload();
}

CreateCampaignSheet* CampaignsScreen::_showCreateCampaignSheet()
{
    // The sheet is parented to the screen, so it cannot outlive it.
    auto* sheet = new CreateCampaignSheet(this);
    connect(sheet, &CreateCampaignSheet::created, this, [this] {
        // The bar's default colours.
        MessageBar::show(this, QStringLiteral("Broadcast campaign scheduled successfully!"), MessageBar::Tone::snackbar, 4000);
        // The list reloads with the current filter so that the new campaign can appear.
        reload();
    });
    sheet->open();
    return sheet;
}

void CampaignsScreen::setTotal(qint64 total)
{
    _total = total;
    // _totalRead stays true from here on, so the error-face handler in the constructor keeps the
    // last count in the title.
    _totalRead = true;
    titleBar()->setTitle(QStringLiteral("Broadcast Campaigns (%1)").arg(total));
}

QCoro::Task<> CampaignsScreen::load()
{
    // The callback returns whether the page has rows; an empty page still updates the model and
    // the title, for example to "(0)" under a filter that matches nothing.
    co_await runLoad<CampaignPage>(CampaignsRepository::list(_filter), [this](CampaignPage&& page) {
        _model->setRecords(std::move(page.rows));
        setTotal(page.total);
        return !_model->isEmpty();
    });
}

QRect CampaignsScreen::menuButtonRect(int row) const
{
    // visualRect is in viewport coordinates, so the button rectangle can be compared directly with
    // mouse positions on the viewport.
    return CampaignPainting::menuButtonIn(CardDelegate::bodyRect(_list->cardView()->visualRect(_model->index(row, 0))));
}

bool CampaignsScreen::eventFilter(QObject* watched, QEvent* event)
{
    QListView* view = _list->cardView();
    if (watched == view->viewport() && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
                                        || event->type() == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = view->indexAt(mouse->position().toPoint());
        // A press, release or double-click over the button is swallowed, so none of them reaches
        // the view to select or activate the card; only a left release opens the menu.
        if (index.isValid() && menuButtonRect(index.row()).contains(mouse->position().toPoint())) {
            // The menu button is not the card: it opens the menu and never the detail.
            if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
                cardMenu(index.row())->popup(view->viewport()->mapToGlobal(menuButtonRect(index.row()).bottomLeft()));
            return true;
        }
    } else if (watched == view && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keyboard menu needs a current row; without one the key goes on to DataPage
        // untouched.
        const int row = view->currentIndex().isValid() ? view->currentIndex().row() : -1;
        if (row >= 0 && (key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() & Qt::ShiftModifier))) {
            cardMenu(row)->popup(view->viewport()->mapToGlobal(menuButtonRect(row).bottomLeft()));
            return true;
        }
    }
    // Every other event goes to the base class, so normal clicks on the card still select and
    // activate it.
    return DataPage::eventFilter(watched, event);
}

QMenu* CampaignsScreen::cardMenu(int row)
{
    // The campaign is copied because the entries' lambdas capture it, and the model may reload
    // before an entry is chosen.
    const BroadcastCampaign c = _model->at(row);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("campaignMenu"));
    // A new menu is built on each opening, and it deletes itself on close so repeated openings do
    // not pile up menus.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto add = [&](const QString& name, const QString& label, auto&& onTriggered) {
        QAction* action = Menus::addAction(menu, label);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, onTriggered);
    };
    add(QStringLiteral("menuOverview"), QStringLiteral("Overview & Telemetry"), [this, c] { showCampaignDetail(c); });
    if (c.uid.isEmpty())
        return menu;  // every other entry needs the campaign's identifier
    add(QStringLiteral("menuLogs"), QStringLiteral("Queue & Execution Logs"), [this, c] { showCampaignLogsSheet(c); });
    // Requeue is offered for every campaign that has a uid, whatever its status.
    add(QStringLiteral("menuRequeue"), QStringLiteral("Requeue Failed"), [this, uid = c.uid] {
        runAction(ApiEndpoints::campaignRequeue(uid), QStringLiteral("Requeue processed."), QStringLiteral("Requeue failed."));
    });
    // Archive and Unarchive share one object name; which one appears depends only on whether the
    // status is archived.
    if (c.archived())
        add(QStringLiteral("menuArchive"), QStringLiteral("Unarchive"), [this, uid = c.uid] {
            runAction(ApiEndpoints::campaignUnarchive(uid), QStringLiteral("Campaign unarchived."), QStringLiteral("Failed to unarchive campaign."));
        });
    else
        add(QStringLiteral("menuArchive"), QStringLiteral("Archive"), [this, uid = c.uid] {
            runAction(ApiEndpoints::campaignArchive(uid), QStringLiteral("Campaign archived."), QStringLiteral("Failed to archive campaign."));
        });
    // The menu offers delete by the draft code itself, while the detail sheet asks
    // detailOffersDelete.
    if (c.status == CampaignStatus::draft)
        add(QStringLiteral("menuDelete"), QStringLiteral("Delete Campaign"),
            [this, uid = c.uid, title = c.titleOr(QStringLiteral("Campaign"))] { confirmDeleteCampaign(uid, title); });
    return menu;
}

BottomSheet* CampaignsScreen::showCampaignDetail(const BroadcastCampaign& row)
{
    // The sheet is parented to the screen; its content goes into holder, which fillCampaignDetail
    // empties and refills.
    auto* sheet = new BottomSheet(this);
    sheet->setObjectName(QStringLiteral("campaignDetailSheet"));
    sheet->setMaximumPanelWidth(720);
    auto* holder = new QWidget;
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    sheet->body()->addWidget(holder);
    QPointer<CampaignsScreen> self(this);
    QPointer<BottomSheet> guard(sheet);
    // fill captures guarded pointers, not raw ones, because it may run after an await, when the
    // sheet or screen may be gone.
    auto fill = [self, guard, holder](const BroadcastCampaign& c) { fillCampaignDetail(self, guard, holder, c); };

    // Without a uid there is nothing to fetch, so the row is shown as it is; fillCampaignDetail's
    // deferred open then shows the sheet.
    if (row.uid.isEmpty()) {
        fill(row);
        return sheet;
    }
    auto* spinner = new Spinner(28, 3);
    spinner->setObjectName(QStringLiteral("detailSpinner"));
    holderLayout->addWidget(spinner, 0, Qt::AlignCenter);
    sheet->open();
    // The coroutine takes everything by value because this function returns before the reply
    // arrives, and row is only a reference.
    [](QString uid, BroadcastCampaign row, QPointer<BottomSheet> guard, std::function<void(const BroadcastCampaign&)> fill) -> QCoro::Task<> {
        const std::optional<BroadcastCampaign> detail = co_await CampaignsRepository::detail(uid);
        if (guard)
            fill(detail.value_or(row));  // any failure shows the row, silently
    }(row.uid, row, guard, fill);
    return sheet;
}

void CampaignsScreen::fillCampaignDetail(QPointer<CampaignsScreen> self, QPointer<BottomSheet> guard, QWidget* holder,
                                         const BroadcastCampaign& c)
{
    QLayout* holderLayout = holder->layout();
    // Clears the spinner or earlier content first, so filling twice never stacks two detail views.
    while (QLayoutItem* item = holderLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("campaignDetail"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* top = new QHBoxLayout;
    auto* title = Labels::wrapped(c.titleOr(QStringLiteral("Broadcast Campaign")), QStringLiteral("title"));
    title->setObjectName(QStringLiteral("detailTitle"));
    top->addWidget(title, 1);
    // The pill's text and colour both come from the status code, so an unknown code gets the
    // accent colour with whatever label CampaignStatus gives it.
    top->addWidget(CampaignPainting::statusPill(CampaignStatus::label(c.status), statusColour(c.status)), 0, Qt::AlignTop);
    column->addLayout(top);
    auto* templ = Labels::plain(QStringLiteral("Template: ") + c.templateName, QStringLiteral("muted"));
    templ->setObjectName(QStringLiteral("detailTemplate"));
    column->addWidget(templ);
    if (const QString timeLine = c.timeLine(); !timeLine.isEmpty()) {
        auto* time = Labels::plain(timeLine, QStringLiteral("caption"));
        time->setObjectName(QStringLiteral("detailTime"));
        column->addWidget(time);
    }
    column->addWidget(Looks::divider());
    column->addWidget(Labels::plain(QStringLiteral("REAL-TIME DELIVERY TELEMETRY"), QStringLiteral("caption")));
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    tiles->addWidget(CampaignPainting::metricTile(QStringLiteral("Queued"), c.queued, outcomeColour(CampaignLogEntry::Outcome::queued)));
    tiles->addWidget(CampaignPainting::metricTile(QStringLiteral("Delivered"), c.delivered, outcomeColour(CampaignLogEntry::Outcome::delivered)));
    tiles->addWidget(CampaignPainting::metricTile(QStringLiteral("Read"), c.read, outcomeColour(CampaignLogEntry::Outcome::read)));
    tiles->addWidget(CampaignPainting::metricTile(QStringLiteral("Failed"), c.failed, outcomeColour(CampaignLogEntry::Outcome::failed)));
    column->addLayout(tiles);
    // Every action needs the identifier, so a campaign without a uid shows only the Close button.
    if (!c.uid.isEmpty())
        addDetailActions(column, self, guard, holder, c);
    auto* close = sheetButton(QStringLiteral("closeButton"), QStringLiteral("Close"), true);
    // The connection's context is holder, so it ends when the sheet's content is torn down.
    QObject::connect(close, &QPushButton::clicked, holder, [guard] { if (guard) guard->dismiss(); });
    column->addWidget(close);
    holderLayout->addWidget(content);
    // Placed again once the new content has been laid out, so the panel takes its height.
    QTimer::singleShot(0, holder, [guard] {
        if (guard)
            guard->open();
    });
}

void CampaignsScreen::addDetailActions(QVBoxLayout* column, QPointer<CampaignsScreen> self, QPointer<BottomSheet> guard,
                                       QWidget* holder, const BroadcastCampaign& c)
{
    // Each action closes the sheet first, then acts.
    auto act = [guard](std::function<void()> action) {
        // The dismiss is guarded because the sheet may already be gone; the action runs in either
        // case and checks self on its own.
        return [guard, action = std::move(action)] {
            if (guard)
                guard->dismiss();
            action();
        };
    };
    auto* first = new QHBoxLayout;
    auto* logs = sheetButton(QStringLiteral("viewLogsButton"), QStringLiteral("View Logs"));
    // The logs sheet opens from a copy of the campaign taken when the buttons were built, not from
    // a fresh model row.
    QObject::connect(logs, &QPushButton::clicked, holder, act([self, c] { if (self) self->showCampaignLogsSheet(c); }));
    first->addWidget(logs);
    if (c.detailOffersRequeue()) {
        auto* requeue = sheetButton(QStringLiteral("requeueButton"), QStringLiteral("Requeue"));
        // Requeue is shown here only when detailOffersRequeue allows it, unlike the card menu.
        QObject::connect(requeue, &QPushButton::clicked, holder, act([self, uid = c.uid] {
            if (self)
                self->runAction(ApiEndpoints::campaignRequeue(uid), QStringLiteral("Requeue processed."), QStringLiteral("Requeue failed."));
        }));
        first->addWidget(requeue);
    }
    column->addLayout(first);
    auto* second = new QHBoxLayout;
    auto* archive = sheetButton(QStringLiteral("archiveButton"), c.archived() ? QStringLiteral("Unarchive") : QStringLiteral("Archive"));
    // Whether the campaign is archived is captured when the sheet is built, so the button does
    // what its label said even if the list reloads meanwhile.
    QObject::connect(archive, &QPushButton::clicked, holder, act([self, uid = c.uid, archived = c.archived()] {
        if (!self)
            return;
        if (archived)
            self->runAction(ApiEndpoints::campaignUnarchive(uid), QStringLiteral("Campaign unarchived."), QStringLiteral("Failed to unarchive campaign."));
        else
            self->runAction(ApiEndpoints::campaignArchive(uid), QStringLiteral("Campaign archived."), QStringLiteral("Failed to archive campaign."));
    }));
    second->addWidget(archive);
    if (c.detailOffersDelete()) {
        auto* del = sheetButton(QStringLiteral("deleteButton"), QStringLiteral("Delete"));
        // Delete only opens the confirmation; nothing is sent until the user confirms.
        QObject::connect(del, &QPushButton::clicked, holder, act([self, uid = c.uid, title = c.titleOr(QStringLiteral("Campaign"))] {
            if (self)
                self->confirmDeleteCampaign(uid, title);
        }));
        second->addWidget(del);
    }
    column->addLayout(second);
}

BottomSheet* CampaignsScreen::showCampaignLogsSheet(const BroadcastCampaign& campaign)
{
    auto* sheet = new BottomSheet(this);
    sheet->setObjectName(QStringLiteral("campaignLogsSheet"));
    sheet->setMaximumPanelWidth(820);
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(Icons::pixmap(QStringLiteral("receipt"), Palette::accent, 22, devicePixelRatioF()));
    header->addWidget(icon);
    // The heading falls back to "Campaign Logs" when the title is empty, so it reads "Telemetry:
    // Campaign Logs".
    auto* heading = Labels::plain(QStringLiteral("Telemetry: ") + campaign.titleOr(QStringLiteral("Campaign Logs")), QStringLiteral("title"));
    heading->setObjectName(QStringLiteral("logsTitle"));
    heading->setMinimumWidth(0);
    // A zero minimum width and an Ignored horizontal policy let a long title be cut short instead
    // of widening the sheet.
    heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(heading, 1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("closeLogsButton"));
    close->setIcon(Icons::icon(QStringLiteral("close"), Palette::ink, 20));
    close->setToolTip(QStringLiteral("Close"));
    QPointer<BottomSheet> guard(sheet);
    connect(close, &QToolButton::clicked, sheet, [guard] { if (guard) guard->dismiss(); });
    header->addWidget(close);
    sheet->body()->addLayout(header);
    auto* tabs = new TabStrip;
    tabs->setObjectName(QStringLiteral("logTabs"));
    tabs->setTabs({QStringLiteral("Queue Logs"), QStringLiteral("Executed Logs")});
    sheet->body()->addWidget(tabs);
    auto* pages = new QStackedWidget;
    auto* queue = new CampaignLogTab(QStringLiteral("No messages currently pending in queue."));
    queue->setObjectName(QStringLiteral("queueLogs"));
    auto* executed = new CampaignLogTab(QStringLiteral("No execution logs recorded yet."));
    executed->setObjectName(QStringLiteral("executedLogs"));
    pages->addWidget(queue);
    pages->addWidget(executed);
    // The pages take three quarters of the window height less 150, with 200 as the floor: a
    // 1000-pixel window gives 600, and a 400-pixel window gives 200 rather than 150.
    pages->setMinimumHeight(qMax(200, int(window()->height() * 0.75) - 150));
    // The tab index selects the page directly, so the tabs must stay in the same order as the
    // pages: queue first, then executed.
    connect(tabs, &QTabBar::currentChanged, pages, &QStackedWidget::setCurrentIndex);
    sheet->body()->addWidget(pages, 1);
    sheet->open();
    // Both logs at once; each tab answers for itself.
    queue->load(ApiEndpoints::campaignQueueLogs(campaign.uid));
    // The returned tasks are not awaited; each tab keeps its own guard and shows its own spinner,
    // error or rows.
    executed->load(ApiEndpoints::campaignExecutedLogs(campaign.uid));
    return sheet;
}

void CampaignsScreen::confirmDeleteCampaign(const QString& uid, const QString& title)
{
    QPointer<CampaignsScreen> self(this);
    // The answer comes later, so the callback checks self before sending the delete.
    ConfirmDialog* box = Confirm::ask(
        this,
        {.title = QStringLiteral("Delete Campaign?"),
         .message = QStringLiteral("Are you sure you want to delete \"") + title + QStringLiteral("\"? This action cannot be undone."),
         .confirmText = QStringLiteral("Delete"),
         .destructive = true},
        [self, uid](bool confirmed) {
            if (confirmed && self)
                self->runAction(ApiEndpoints::campaignDelete(uid), QStringLiteral("Campaign deleted."), QStringLiteral("Failed to delete campaign."));
        });
    box->setObjectName(QStringLiteral("deleteCampaignDialog"));
    box->confirmButton()->setObjectName(QStringLiteral("confirmDeleteButton"));
    box->cancelButton()->setObjectName(QStringLiteral("cancelDeleteButton"));
}

QCoro::Task<> CampaignsScreen::runAction(QString path, QString done, QString failed)
{
    Action::Steps steps;
    steps.successText = done;
    // The fallback text was already given to act, which places it in the failed Result when the
    // service sends no message.
    steps.preferServiceMessage = true;
    steps.successTone = MessageBar::Tone::success;
    // The reload step captures this directly; whether and when it runs is decided by Action::run.
    steps.reload = [this] { reload(); };
    co_await Action::run(this, CampaignsRepository::act(path, failed), std::move(steps));
}
