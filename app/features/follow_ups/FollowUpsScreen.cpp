/*
 * Shows follow-up tasks as painted cards in a record list, with tabs that pick the server filter,
 * a reminders banner and a floating New Follow-Up button. Every tab change, and every successful
 * complete or schedule dialog, calls reload. Its load fetches tasks and reminders for the current
 * tab and hands them to the model and to _reminders. paintTask draws the cards through a
 * CardDelegate, and taskCardHeight sizes each from its notes, estimating rows far from view and
 * measuring them exactly when near. The completion dialog reports back through a callback guarded
 * by a QPointer.
 */
#include "features/follow_ups/FollowUpsScreen.h"

#include "features/follow_ups/FollowUpsRepository.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/DateTimePicker.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/Painting.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TabStrip.h"
#include "shared/controls/TitleBar.h"
#include "shared/list/RecordList.h"
#include "ui/theme/AppTheme.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The height of a card with no notes, and the floor that taskCardHeight never goes below.
constexpr int kFollowUpCardHeight = 132;
constexpr int kIcon = 36;
constexpr int kMessageMs = 4000;

// The Complete pill is 96 by 30 pixels at the body's top-right corner, 2 pixels down.
// completeButtonRect returns the same rectangle, so painting and that function stay aligned.
QRect completeRectIn(const QRect& body) { return {body.right() - 96, body.top() + 2, 96, 30}; }

// The contact and lead line under the title, when the task has either.
bool hasLinks(const FollowUpTask& t) { return t.contactName() || t.leadTitle(); }
// Where the notes start below the card's top edge.
int notesTop(bool linked) { return kIcon + 8 + (linked ? 26 : 0); }

// Paints one card into body, with card as its outer rounded rectangle. The order runs border, icon
// tile, title and schedule, the Complete pill, the link row, then the notes.
void paintTask(QPainter* p, const QRect& body, const FollowUpTask& t, const QStyleOptionViewItem& option, const QRectF& card)
{
    p->setRenderHint(QPainter::Antialiasing);
    // An overdue task's border is red at half strength.
    p->setPen(QPen(t.overdue ? Paint::tint(Palette::danger, 0.5) : Palette::border, t.overdue ? 1.5 : 1.0));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    // Completed wins over overdue: a completed task that is also overdue still shows the check
    // icon on the success fill.
    const QColor iconColour = t.completed ? Palette::confirm : t.overdue ? Palette::danger : Palette::accent;
    const QColor iconBack = t.completed ? Palette::tone(Palette::ToneName::success).fill
                            : t.overdue ? Palette::tone(Palette::ToneName::failure).fill
                                        : Palette::accentSoft;
    const QRect square(body.left(), body.top(), kIcon, kIcon);
    p->setPen(Qt::NoPen);
    p->setBrush(iconBack);
    p->drawRoundedRect(square, 8, 8);
    const qreal dpr = p->device()->devicePixelRatioF();
    p->drawPixmap(square.adjusted(8, 8, -8, -8),
                  Icons::pixmap(t.completed ? QStringLiteral("check-circle") : QStringLiteral("alarm"), iconColour, 20, dpr));

    // The pill appears only on open tasks that can complete, the same test that gates the
    // activated handler in the screen.
    const bool offersComplete = !t.completed && t.canComplete();
    const int left = square.right() + 12;
    // When the pill shows, the title and schedule stop 10 pixels short of it, so a long title
    // elides before reaching it.
    const int right = offersComplete ? completeRectIn(body).left() - 10 : body.right();
    QFont title = Paint::font(option.font, 15, true);
    title.setStrikeOut(t.completed);
    p->setFont(title);
    p->setPen(t.completed ? Palette::muted : Palette::ink);
    p->drawText(QRect(left, body.top(), right - left, 20), Qt::AlignLeft | Qt::AlignVCenter,
                Paint::elided(QFontMetrics(title), t.title(), Qt::ElideRight, right - left));
    const QFont small = Paint::font(option.font, 12);
    p->setFont(small);
    p->setPen(t.overdue ? Palette::danger : Palette::muted);
    p->drawText(QRect(left, body.top() + 20, right - left, 18), Qt::AlignLeft | Qt::AlignVCenter,
                QStringLiteral("Scheduled: ") + t.scheduled());

    if (offersComplete) {
        const QRect button = completeRectIn(body);
        p->setPen(Qt::NoPen);
        p->setBrush(Palette::accentSoft);
        p->drawRoundedRect(button, 15, 15);
        p->setFont(Paint::font(option.font, 13, true));
        p->setPen(Palette::accent);
        p->drawText(button, Qt::AlignCenter, QStringLiteral("Complete"));
    }

    // The link row starts just under the icon tile, at body top + 44, the offset notesTop uses
    // without links.
    int y = body.top() + kIcon + 8;
    if (hasLinks(t)) {
        p->setPen(Palette::border);
        p->drawLine(body.left(), y, body.right(), y);
        y += 6;
        int x = body.left();
        p->setFont(small);
        const QFontMetrics metrics(small);
        // Draws the icon and text at x, then moves x past the drawn text plus a 16-pixel gap, so
        // the lead item starts right after the contact's actual width.
        auto item = [&](const QString& icon, const QString& text, int room) {
            p->drawPixmap(x, y + 2, Icons::pixmap(icon, Palette::muted, 14, dpr));
            x += 18;
            const QString shown = Paint::elided(metrics, text, Qt::ElideRight, room);
            p->setPen(Palette::muted);
            p->drawText(QRect(x, y, room, 18), Qt::AlignLeft | Qt::AlignVCenter, shown);
            x += metrics.horizontalAdvance(shown) + 16;
        };
        // With both links, the contact gets about half the width; a 400-pixel body, for example,
        // gives (400 - 40) / 2 = 180 pixels of text.
        const int half = (body.width() - 40) / 2;
        if (t.contactName())
            item(QStringLiteral("user"), *t.contactName(), t.leadTitle() ? half : body.width() - 20);
        if (t.leadTitle())
            item(QStringLiteral("briefcase"), *t.leadTitle(), body.right() - x - 18);
        // After the link row, y sits 26 pixels below the icon tile's end (6 + 20), matching
        // notesTop's linked offset.
        y += 20;
    }
    if (!t.notes().isEmpty()) {
        p->setFont(small);
        p->setPen(Palette::muted);
        // The notes are capped at kMaxMessageBodyChars before painting, the same cap
        // taskCardHeight measures with, so the height fits what is drawn.
        paintLongForm(p, QRect(body.left(), y, body.width(), body.bottom() - y), cappedServiceText(t.notes(), kMaxMessageBodyChars));
    }
}

// A card as tall as its notes, read whole, at the list's width.
int taskCardHeight(const FollowUpTask& t, const QFont& listFont, int width, bool exact, bool* isExact)
{
    // A row not near the view is estimated from what was read with the list: its texts are read
    // only when it comes near.
    *isExact = exact;
    // When exact is false, the count notesChars taken from the list read stands in for the text,
    // so nothing is read; empty notes keep the base height.
    if (exact ? t.notes().isEmpty() : t.notesChars == 0)
        return kFollowUpCardHeight;
    constexpr int kProbe = 1000;
    // A 1000-pixel probe shows how much height the card adds around its body; that difference is
    // the chrome added to the notes' height.
    const QRect body = CardDelegate::bodyRect(QRect(0, 0, width, kProbe + CardDelegate::kGap));
    const int chrome = kProbe - body.height();
    const QFont font = Paint::font(listFont, 12);
    if (!exact) {
        // The estimate uses the capped character count, the line-break count and the stored linked
        // flag, so no text of the task is touched.
        const int notes = longFormEstimate(qMin<qint64>(t.notesChars, kMaxMessageBodyChars), t.notesBreaks, font, body.width());
        return qMax(kFollowUpCardHeight, chrome + notesTop(t.linked) + notes);
    }
    // isExact is passed on, so longFormRowHeight can report that even this measured height is not
    // exact.
    const int notes = longFormRowHeight(cappedServiceText(t.notes(), kMaxMessageBodyChars), font, body.width(), true, isExact);
    // The result never falls below kFollowUpCardHeight, so a card whose notes take one line still
    // gets the full base height.
    return qMax(kFollowUpCardHeight, chrome + notesTop(hasLinks(t)) + notes);
}

}  // namespace

// --- CompleteFollowUpDialog ------------------------------------------------------------------

namespace {
// The completion's answer reaches `completed` whether or not its dialog is still open.
QCoro::Task<Result<bool>> completing(QString uid, QString notes, std::function<void()> completed)
{
    // On success the callback runs before the result returns to the dialog; a failure skips it and
    // leaves the message to the dialog's outcome.
    Result<bool> result = co_await FollowUpsRepository::complete(std::move(uid), std::move(notes));
    if (result && completed)
        completed();
    co_return result;
}
}  // namespace

CompleteFollowUpDialog::CompleteFollowUpDialog(QWidget* parent, QString uid, std::function<void()> completed)
    : FormDialog(parent, QStringLiteral("Mark Follow-Up Completed"), QStringLiteral("Complete")), _uid(std::move(uid)),
      _notes(textArea(QStringLiteral("completionNotes"),
                      QStringLiteral("e.g. Call completed, customer agreed to product demo next week..."), 3)),
      _completed(std::move(completed))
{
    setObjectName(QStringLiteral("completeFollowUpDialog"));
    body()->addWidget(Labels::wrapped(QStringLiteral("Enter conclusion notes for this follow-up:")));
    body()->addWidget(_notes);
    // The uid and callback are copied into the coroutine's parameters, so the request keeps what
    // it needs even if the dialog closes mid-request.
    setAction([this] { return outcome(completing(_uid, _notes->toPlainText(), _completed)); });
    // Cancel stays usable while busy; the callback belongs to the running task, not the dialog, so
    // a success still reloads the page.
    submitRow()->setCancellableWhileBusy(true);
}

// --- ScheduleFollowUpDialog ------------------------------------------------------------------

ScheduleFollowUpDialog::ScheduleFollowUpDialog(QWidget* parent)
    : FollowUpDialog(parent,
                     {QStringLiteral("Follow-Up Task *"), QStringLiteral("e.g. Follow up on WhatsApp quote"), QStringLiteral("Task Notes")},
                     [this](QString title, QString when, QString notes) {
                         // Empty choice data falls back to medium, so a request from this dialog
                         // always carries a priority.
                         QString priority = _priority->currentData().toString();
                         if (priority.isEmpty())
                             priority = QStringLiteral("medium");
                         return FollowUpsRepository::create(title, when, priority, notes);
                     }),
      _priority(new ChoiceBox)
{
    setObjectName(QStringLiteral("scheduleFollowUpDialog"));
    _priority->setObjectName(QStringLiteral("followUpPriority"));
    static const char* const kPriorities[][2] = {{"Low", "low"}, {"Medium", "medium"}, {"High", "high"}, {"Urgent", "urgent"}};
    for (const auto& entry : kPriorities)
        _priority->addChoice(QString::fromLatin1(entry[0]), QString::fromLatin1(entry[1]));
    // Index 1 is Medium, the same value as the fallback above.
    _priority->setCurrentIndex(1);
    insertField(QStringLiteral("Priority"), _priority);
    // Closing while the request runs leaves its answer unread: no message, no reload.
    submitRow()->setCancellableWhileBusy(true);
}

WorkspaceDateTimeEdit* ScheduleFollowUpDialog::date() const { return day()->date(); }
QDateTime ScheduleFollowUpDialog::wallMoment() const { return day()->wallMoment(); }

// --- FollowUpsScreen -------------------------------------------------------------------------

const QStringList& FollowUpsScreen::filters()
{
    // The order must match the tab labels, because _currentFilter maps a tab index to a word by
    // position.
    static const QStringList words{QStringLiteral("today"), QStringLiteral("upcoming"), QStringLiteral("overdue"),
                                   QStringLiteral("completed")};
    return words;
}

FollowUpsScreen::FollowUpsScreen(QWidget* parent)
    : DataPage(QStringLiteral("Follow-Up Engine & Tasks"), true, parent), _tabs(new TabStrip), _banner(new QWidget),
      _bannerText(new QLabel), _model(new FollowUpModel(this))
{
    setObjectName(QStringLiteral("FollowUpsScreen"));
    setRefreshable(true);
    refreshButton()->setToolTip(QStringLiteral("Refresh"));

    auto* header = new QWidget;
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _tabs->setObjectName(QStringLiteral("followUpTabs"));
    _tabs->setTabs({QStringLiteral("Today"), QStringLiteral("Upcoming"), QStringLiteral("Overdue"), QStringLiteral("Completed")});
    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(8, 0, 8, 0);
    tabRow->addWidget(_tabs);
    tabRow->addStretch(1);
    column->addLayout(tabRow);

    _banner->setObjectName(QStringLiteral("remindersBanner"));
    _banner->setAttribute(Qt::WA_StyledBackground);
    Looks::setBox(_banner, Palette::ToneName::caution);
    auto* bannerRow = new QHBoxLayout(_banner);
    bannerRow->setContentsMargins(12, 10, 12, 10);
    auto* bell = new QLabel;
    bell->setPixmap(Icons::pixmap(QStringLiteral("bell-ring"), Palette::orange, 20, devicePixelRatioF()));
    bannerRow->addWidget(bell);
    _bannerText->setObjectName(QStringLiteral("remindersText"));
    _bannerText->setTextFormat(Qt::PlainText);
    _bannerText->setProperty("tone", Palette::toneKey(Palette::ToneName::caution));
    _bannerText->setWordWrap(true);
    bannerRow->addWidget(_bannerText, 1);
    auto* bannerHolder = new QWidget;
    auto* holderRow = new QVBoxLayout(bannerHolder);
    holderRow->setContentsMargins(16, 10, 16, 0);
    holderRow->addWidget(_banner);
    column->addWidget(bannerHolder);
    _banner->hide();
    setHeader(header);

    // The painter checks the row against the model's size, so an index past the end of the model
    // draws nothing.
    _list = new RecordList(_model, new CardDelegate(kFollowUpCardHeight, [model = _model](QPainter* p, const QRect& body, const QModelIndex& index,
                                                                                  const QStyleOptionViewItem& option) {
        if (index.row() < model->size())
            paintTask(p, body, model->at(index.row()), option, CardDelegate::cardRect(option.rect));
    }));
    _list->setObjectName(QStringLiteral("followUpList"));
    QListView* cards = _list->cardView();
    // Cards differ in height, so uniform sizes are off and the delegate is asked row by row.
    cards->setUniformItemSizes(false);
    cards->setResizeMode(QListView::Adjust);  // heights follow the width
    static_cast<CardDelegate*>(cards->itemDelegate())
            ->setRowHeights([model = _model, cards](const QModelIndex& index, int width, bool exact, bool* isExact) {
                *isExact = true;
                return index.row() < model->size() ? taskCardHeight(model->at(index.row()), cards->font(), width, exact, isExact)
                                                   : kFollowUpCardHeight;
            });
    _list->setCardsOnly(true);
    // The model's one-line text for a card: the title, then ", Scheduled: " and the schedule.
    _model->setSummary([](const FollowUpTask& t) { return t.title() + QStringLiteral(", Scheduled: ") + t.scheduled(); });
    setContent(_list);
    // A failed load in the danger red, with no heading above the reason, and a Retry with its refresh icon.
    errorPanel()->setIcon(QStringLiteral("alert"), Palette::danger);
    errorPanel()->setTitle({});
    errorPanel()->actionButton()->setIcon(Icons::icon(QStringLiteral("refresh"), Palette::ink, 16));
    // Click or Return on a card that offers "Complete" opens the completion dialog.
    connect(_list, &RecordList::activated, this, [this](int row) {
        // Applies the same open-and-completable test as the painted pill, plus a bounds check
        // because the row comes from the view.
        if (row >= 0 && row < _model->size() && !_model->at(row).completed && _model->at(row).canComplete())
            _markComplete(_model->at(row).uid());
    });

    // Parented to the page but kept out of its layouts; placeNewButton positions it on each
    // resize.
    _newButton = new QPushButton(Icons::icon(QStringLiteral("alarm"), Palette::onAccent), QStringLiteral("New Follow-Up"), this);
    _newButton->setObjectName(QStringLiteral("newFollowUpButton"));
    _newButton->setProperty("primary", true);
    _newButton->setProperty("rounded", true);
    _newButton->setCursor(Qt::PointingHandCursor);
    connect(_newButton, &QPushButton::clicked, this, [this] { _showCreateDialog(); });

    // Any tab switch reloads with the newly chosen filter.
    connect(_tabs, &QTabBar::currentChanged, this, [this] { reload(); });
    reload();
}

// An index outside the list, such as -1 when no tab is current, falls back to today.
QString FollowUpsScreen::_currentFilter() const { return filters().value(_tabs->currentIndex(), filters().first()); }

QCoro::Task<> FollowUpsScreen::_loadFollowUps() { return load(); }

QCoro::Task<> FollowUpsScreen::load()
{
    // The filter is captured at the start, so the empty-state title names the filter that was
    // loaded even if the tab changes during the request.
    const QString filter = _currentFilter();
    // The banner hides while loading and comes back only after a successful load that brought
    // reminders.
    updateBanner(false);
    co_await runLoad<FollowUpsPage>(FollowUpsRepository::load(filter), [this, filter](FollowUpsPage&& page) {
        _model->setRecords(std::move(page.tasks));
        // _reminders takes the new rows, and the old vector goes to freeElsewhere rather than
        // being freed in this callback.
        freeElsewhere(std::exchange(_reminders, std::move(page.reminders)));
        // The title uses the upper-cased filter, for example No OVERDUE Follow-Ups.
        setEmptyState(QStringLiteral("calendar"), QStringLiteral("No %1 Follow-Ups").arg(filter.toUpper()),
                      QStringLiteral("Schedule reminders and task deadlines for leads and customer inquiries."));
        updateBanner(true);
        return !_model->isEmpty();
    });
}

QString FollowUpsScreen::bannerText(const std::vector<FollowUpTask>& reminders)
{
    // Counts the rows with isOverdueFlag set; three reminders with one flagged read "3 follow-up
    // reminder(s) due within 24h (1 overdue)."
    const auto overdue = std::count_if(reminders.begin(), reminders.end(), [](const FollowUpTask& t) { return t.isOverdueFlag; });
    return QStringLiteral("%1 follow-up reminder(s) due within 24h (%2 overdue).").arg(reminders.size()).arg(overdue);
}

void FollowUpsScreen::updateBanner(bool show)
{
    Labels::setText(_bannerText, bannerText(_reminders));
    // The text is refreshed even while hidden; the banner shows only when asked to and at least
    // one reminder exists.
    _banner->setVisible(show && !_reminders.empty());
}

QRect FollowUpsScreen::completeButtonRect(const QRect& itemRect) { return completeRectIn(CardDelegate::bodyRect(itemRect)); }

CompleteFollowUpDialog* FollowUpsScreen::_markComplete(const QString& uid)
{
    // The callback can fire after the page is gone, since the completion task outlives the dialog;
    // the QPointer then turns it into a no-op.
    QPointer<FollowUpsScreen> self(this);
    auto* dialog = new CompleteFollowUpDialog(this, uid, [self] {
        if (!self)
            return;
        self->reload();
        MessageBar::show(self, QStringLiteral("Follow-up marked completed."), MessageBar::Tone::snackbar, kMessageMs);
    });
    // Deleted on close, so the returned pointer is valid only while the dialog stays open.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

ScheduleFollowUpDialog* FollowUpsScreen::_showCreateDialog()
{
    auto* dialog = new ScheduleFollowUpDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Only an accepted dialog reloads and shows the confirmation; cancelling or closing does
    // nothing here.
    connect(dialog, &QDialog::accepted, this, [this] {
        reload();
        MessageBar::show(this, QStringLiteral("Follow-up scheduled."), MessageBar::Tone::snackbar, kMessageMs);
    });
    dialog->open();
    return dialog;
}

void FollowUpsScreen::resizeEvent(QResizeEvent* event)
{
    DataPage::resizeEvent(event);
    // Placed after the base class has handled the resize, so the button stays 24 pixels from the
    // bottom-right corner.
    placeNewButton();
}

void FollowUpsScreen::placeNewButton()
{
    _newButton->adjustSize();
    _newButton->move(width() - _newButton->width() - 24, height() - _newButton->height() - 24);
    // raise keeps the floating button above the page's other children.
    _newButton->raise();
}
