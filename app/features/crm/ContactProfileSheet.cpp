/*
 * Shows one CRM contact in a bottom sheet over the CRM screen: a header with name, phone, email
 * and a delete button, a notice for a failed detail load with a retry, and four pages switched by
 * a tab strip whose indexes match the stacked pages. The timeline loads on opening and the
 * identity map each time its tab is shown. Each load takes a ticket from its own LatestGuard, so a
 * reply overtaken by a newer request is dropped, and timelineShown or identityShown fires when a
 * load settles. Saving notes, deleting, opening the chat and linking a channel are refused when
 * the uid has no usable path segment.
 */
#include "features/crm/ContactProfileSheet.h"

#include "shared/controls/ChoiceBox.h"
#include "core/api/ApiEndpoints.h"
#include "core/time/CorvaniTimezoneFormatter.h"
#include "features/crm/CrmRepository.h"
#include "features/crm/CrmScreen.h"
#include "features/crm/CrmWidgets.h"
#include "shared/controls/Avatar.h"
#include "shared/controls/Badge.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/Spinner.h"
#include "shared/controls/TabStrip.h"
#include "shared/controls/Painting.h"
#include "shared/list/CardColumn.h"
#include "shared/page/Action.h"
#include "shared/page/FailureNotice.h"
#include "ui/navigation/Navigator.h"
#include "ui/navigation/Routes.h"
#include "ui/theme/AppTheme.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace crm {

namespace {

// How long the snackbar stays up after notes are saved or a channel is linked; passed as barMs.
constexpr int kMessageMs = 4000;
// The panel around the content: its margins, the handle and the gap under it.
constexpr int kPanelChrome = 14 + 4 + 12 + 20;

// Takes items from the front until the layout is empty and recurses into nested layouts. Widgets
// go through deleteLater rather than delete, so a widget whose own click started the clear, such
// as a failure panel's retry, is not destroyed while its slot is still running. Each taken item is
// deleted; for a nested layout that deletes the layout itself.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        else if (QLayout* inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

// The placeholder shown while a timeline or identity load is in flight, padded 24 pixels above and
// below.
QWidget* centredSpinner()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 24, 0, 24);
    column->addWidget(new Spinner(28, 3), 0, Qt::AlignHCenter);
    return box;
}

QLabel* heading(const QString& text)
{
    QLabel* label = Labels::plain(text, QStringLiteral("subtitle"));
    return label;
}

QWidget* divider() { return Looks::divider(); }

// A tab page that scrolls; its content column is returned through `column`.
QScrollArea* scrollingPage(QVBoxLayout*& column)
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 14, 4, 8);
    column->setSpacing(10);
    area->setWidget(inner);
    return area;
}

// A small round icon on a pale ground of its tone.
QLabel* roundIcon(const QString& name, Palette::ToneName tone, int size = 36)
{
    auto* label = new QLabel;
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(Icons::pixmap(name, Palette::tone(tone).text, size / 2, label->devicePixelRatioF()));
    label->setProperty("tint", Palette::toneKey(tone));
    label->setProperty("disc", true);
    return label;
}

}  // namespace

// _usableUid is true only when ApiEndpoints::segment gives a non-null segment for the uid. The
// four pages are added in the same order as the tabs, so a tab index is also a page index, and
// overviewTab and identityTab index both. When the uid is unusable nothing is loaded, but
// timelineShown is still emitted so anything waiting on it is not left waiting.
ContactProfileSheet::ContactProfileSheet(CrmScreen* screen, QString uid, Json record, bool fromRow,
                                         const QString& detailFailure)
    : BottomSheet(screen), _screen(screen), _uid(std::move(uid)), _usableUid(!ApiEndpoints::segment(_uid).isNull()),
      _record(std::move(record)), _fromRow(fromRow), _content(new QWidget),
      _detailNotice(new FailureNotice([this] { retryDetail(); })), _tabs(new TabStrip), _pages(new QStackedWidget)
{
    setObjectName(QStringLiteral("contactProfileSheet"));
    setMaximumPanelWidth(760);
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    _header = buildHeader();
    column->addWidget(_header);
    _detailNotice->setObjectName(QStringLiteral("detailFailure"));
    column->addWidget(_detailNotice);
    if (!detailFailure.isEmpty())
        _detailNotice->showFailure(detailFailure);
    _tabs->setObjectName(QStringLiteral("profileTabs"));
    _tabs->setTabs({QStringLiteral("Overview"), QStringLiteral("Timeline"), QStringLiteral("Notes"),
                    QStringLiteral("Identity Link")});
    column->addWidget(_tabs);
    column->addWidget(divider());
    _pages->addWidget(buildOverview());
    _pages->addWidget(buildTimeline());
    _pages->addWidget(buildNotes());
    _pages->addWidget(buildIdentity());
    column->addWidget(_pages, 1);
    body()->addWidget(_content);
    connect(_tabs, &QTabBar::currentChanged, this, [this](int index) {
        _pages->setCurrentIndex(index);
        if (index == identityTab)
            loadIdentity();  // asked again each time the tab comes into view
    });
    fitHeight();
    if (_usableUid)
        loadTimeline();
    else
        emit timelineShown();
}

// Resizes of the parent widget refit the content height before the base filter handles the event.
bool ContactProfileSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        fitHeight();  // before the sheet places itself
    return BottomSheet::eventFilter(watched, event);
}

// The retry button is disabled while the request runs. If a newer retry has taken the guard in the
// meantime, this reply is dropped and the button is left for that newer load to enable. On failure
// the notice shows the new message; on success it is cleared and the whole record is shown again.
QCoro::Task<> ContactProfileSheet::retryDetail()
{
    const LatestGuard::Ticket ticket = _detailLoads.next();
    _detailNotice->retryButton()->setEnabled(false);
    Result<Json> detail = co_await CrmRepository::detail(_uid);
    if (!ticket)
        co_return;
    _detailNotice->retryButton()->setEnabled(true);
    if (!detail) {
        _detailNotice->showFailure(detail.message());
        co_return;
    }
    _detailNotice->clear();
    showRecord(detail.take());
}

// The parts drawn from the record, drawn again; notes being typed stay as they are.
void ContactProfileSheet::showRecord(Json record)
{
    // The old record's notes are read before the record is replaced. The field is refilled only
    // when its text still equals them, meaning the user has not edited it.
    const QString oldNotes = textAt(_record, "notes");
    _record = std::move(record);
    // The record now comes from the detail reply rather than the list row, so a later notes save
    // no longer reports back to the row.
    _fromRow = false;
    QWidget* header = buildHeader();
    // replaceWidget returns the layout item it took out, which is deleted here. The old header
    // goes later through deleteLater.
    delete _content->layout()->replaceWidget(_header, header);
    _header->deleteLater();
    _header = header;
    // Removing and reinserting the overview page shifts the stack's current index, so the shown
    // page is saved first and restored after.
    const int shown = _pages->currentIndex();
    QWidget* overview = _pages->widget(overviewTab);
    _pages->removeWidget(overview);
    overview->deleteLater();
    _pages->insertWidget(overviewTab, buildOverview());
    _pages->setCurrentIndex(shown);
    if (_notes->text() == oldNotes)
        _notes->setText(textAt(_record, "notes"));
    QWidget* card = buildPrimaryCard();
    // The primary card sits inside the identity page's column; it is swapped in whatever layout
    // holds it.
    delete _primaryCard->parentWidget()->layout()->replaceWidget(_primaryCard, card);
    _primaryCard->deleteLater();
    _primaryCard = card;
}

void ContactProfileSheet::fitHeight()
{
    if (QWidget* host = parentWidget())
        _content->setFixedHeight(qMax(220, int(host->height() * 0.85) - kPanelChrome));
}

// Used before acting on a confirmed delete, so a dialog accepted after the sheet or screen went
// away does nothing.
bool ContactProfileSheet::stillShown() const { return _screen && _screen->isVisible() && isVisible(); }

// An outcome counts while this sheet and the screen under it are still shown.
Action::Steps ContactProfileSheet::shownSteps() const
{
    Action::Steps steps;
    steps.tracked = _screen;
    steps.dropWhenHidden = true;
    return steps;
}

QWidget* ContactProfileSheet::buildHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    auto* avatar = new AvatarView(28);
    avatar->setObjectName(QStringLiteral("avatar"));
    avatar->setStyle(Avatar::tinted(Palette::accent));
    // The avatar letter comes from first_name, while the displayed name comes from full_name and
    // falls back to "Contact Profile".
    avatar->setInitial(avatarLetter(textAt(_record, "first_name")));
    row->addWidget(avatar, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    QLabel* name = Labels::plain(textAt(_record, "full_name", QStringLiteral("Contact Profile")), QStringLiteral("title"));
    name->setObjectName(QStringLiteral("profileName"));
    lines->addWidget(name);
    const QString phone = textAt(_record, "phone_number");
    if (!phone.isEmpty()) {
        QLabel* p = Labels::plain(phone, QStringLiteral("muted"));
        p->setObjectName(QStringLiteral("profilePhone"));
        lines->addWidget(p);
    }
    const QString email = textAt(_record, "email");
    if (!email.isEmpty()) {
        QLabel* e = Labels::plain(email, QStringLiteral("small"));
        e->setObjectName(QStringLiteral("profileEmail"));
        e->setProperty("tone", Palette::toneKey(Palette::ToneName::muted));
        lines->addWidget(e);
    }
    lines->addStretch(1);
    row->addLayout(lines, 1);
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("deleteContactButton"));
    remove->setIcon(Icons::icon(QStringLiteral("trash"), Palette::danger, 22));
    remove->setIconSize(QSize(22, 22));
    remove->setToolTip(QStringLiteral("Delete Contact"));
    remove->setAccessibleName(QStringLiteral("Delete Contact"));
    remove->setCursor(Qt::PointingHandCursor);
    remove->setFocusPolicy(Qt::StrongFocus);
    remove->setProperty("destructive", true);  // the sheet never opens on it
    // Without a usable uid the button stays disabled, and confirmDelete refuses on its own as
    // well.
    remove->setEnabled(_usableUid);
    connect(remove, &QToolButton::clicked, this, &ContactProfileSheet::confirmDelete);
    row->addWidget(remove, 0, Qt::AlignTop);
    return header;
}

QWidget* ContactProfileSheet::buildOverview()
{
    QVBoxLayout* column = nullptr;
    QScrollArea* page = scrollingPage(column);
    page->setObjectName(QStringLiteral("overviewPage"));

    column->addWidget(heading(QStringLiteral("Assigned Tags")));
    // Tags and groups each show a muted placeholder line instead of an empty chip cloud.
    std::vector<Chip> tags = chipsOf(_record, "tags");
    if (tags.empty())
        column->addWidget(Labels::plain(QStringLiteral("No tags assigned"), QStringLiteral("muted")));
    else {
        auto* cloud = new ChipCloud(std::move(tags), true);
        cloud->setObjectName(QStringLiteral("profileTags"));
        column->addWidget(cloud);
    }

    column->addSpacing(6);
    column->addWidget(heading(QStringLiteral("Pipeline Status")));
    auto* stage = new StatusPill;
    stage->setObjectName(QStringLiteral("pipelineStatus"));
    stage->setStatus(pipelineStatus(_record), Palette::info);
    column->addWidget(stage, 0, Qt::AlignLeft);

    column->addSpacing(6);
    column->addWidget(heading(QStringLiteral("Contact Groups")));
    std::vector<Chip> groups = chipsOf(_record, "groups");
    if (groups.empty())
        column->addWidget(Labels::plain(QStringLiteral("No groups assigned"), QStringLiteral("muted")));
    else {
        auto* cloud = new ChipCloud(std::move(groups), false);
        cloud->setObjectName(QStringLiteral("profileGroups"));
        column->addWidget(cloud);
    }

    column->addSpacing(12);
    auto* chat = new QPushButton(Icons::icon(QStringLiteral("chat"), Palette::surface, 20), QStringLiteral("Open WhatsApp Conversation"));
    chat->setObjectName(QStringLiteral("openWhatsAppButton"));
    chat->setCursor(Qt::PointingHandCursor);
    chat->setMinimumHeight(Metrics::buttonMinHeight);
    chat->setProperty("fill", Palette::toneKey(Palette::ToneName::whatsApp));
    // Disabled without a usable uid, matching openChat's own check.
    chat->setEnabled(_usableUid);
    connect(chat, &QPushButton::clicked, this, &ContactProfileSheet::openChat);
    column->addWidget(chat);
    column->addStretch(1);
    return page;
}

QWidget* ContactProfileSheet::buildTimeline()
{
    QVBoxLayout* column = nullptr;
    QScrollArea* page = scrollingPage(column);
    page->setObjectName(QStringLiteral("timelinePage"));
    // Kept so loadTimeline can clear this column and fill it. Until the first load finishes, the
    // column shows the spinner.
    _timelineBody = column;
    column->addWidget(centredSpinner());
    column->addStretch(1);
    return page;
}

QWidget* ContactProfileSheet::buildNotes()
{
    QVBoxLayout* column = nullptr;
    QScrollArea* page = scrollingPage(column);
    page->setObjectName(QStringLiteral("notesPage"));
    column->addWidget(heading(QStringLiteral("Internal Notes & Follow-up History")));
    _notes = new CorvaniTextArea(QStringLiteral("notesField"),
                                 QStringLiteral("Enter notes regarding client requirements, budget, follow-up dates..."), 5);
    // Filled from the record once here. showRecord later refreshes it only when the user has not
    // typed into it.
    _notes->setText(textAt(_record, "notes"));
    column->addWidget(_notes);
    _saveNotes = new CorvaniButton(QStringLiteral("Save Notes"), [this] { saveNotes(); });
    _saveNotes->setObjectName(QStringLiteral("saveNotesButton"));
    _saveNotes->setMinimumWidth(150);
    _saveNotes->setEnabled(_usableUid);
    column->addWidget(_saveNotes, 0, Qt::AlignRight);
    column->addStretch(1);
    return page;
}

QWidget* ContactProfileSheet::buildIdentity()
{
    QVBoxLayout* column = nullptr;
    QScrollArea* page = scrollingPage(column);
    page->setObjectName(QStringLiteral("identityPage"));

    auto* top = new QHBoxLayout;
    top->addWidget(heading(QStringLiteral("Cross-Channel Identity Map")), 1);
    auto* link = new QPushButton(Icons::icon(QStringLiteral("link"), Palette::accent, 18), QStringLiteral("Link Channel"));
    link->setObjectName(QStringLiteral("linkChannelButton"));
    link->setProperty("flat", true);
    link->setCursor(Qt::PointingHandCursor);
    link->setEnabled(_usableUid);
    connect(link, &QPushButton::clicked, this, [this] { _showLinkChannelDialog(); });
    top->addWidget(link);
    column->addLayout(top);

    // Kept in _primaryCard so showRecord can swap it when a fresh record arrives. The linked
    // profiles go into _identityLinks, which loadIdentity fills.
    _primaryCard = buildPrimaryCard();
    column->addWidget(_primaryCard);

    column->addWidget(Labels::plain(QStringLiteral("Linked Social & Messaging Profiles"), QStringLiteral("muted")));
    _identityLinks = new QVBoxLayout;
    _identityLinks->setSpacing(8);
    column->addLayout(_identityLinks);
    column->addStretch(1);
    return page;
}

// The contact's own numbers, from the record rather than the identity reply.
QWidget* ContactProfileSheet::buildPrimaryCard()
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("primaryIdentityCard"));
    card->setProperty("box", Palette::toneKey(Palette::ToneName::ink));
    auto* lines = new QVBoxLayout(card);
    lines->setContentsMargins(14, 12, 14, 12);
    lines->setSpacing(8);
    // The lambda captures the card's column by reference and adds one icon-and-text row to it. The
    // phone line always appears, with "Not set" when there is no number; the email line appears
    // only when the email is non-empty.
    auto addLine = [&](const QString& iconName, const QColor& colour, const QString& text, const QString& name) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* glyph = new QLabel;
        glyph->setPixmap(Icons::pixmap(iconName, colour, 18, glyph->devicePixelRatioF()));
        row->addWidget(glyph);
        QLabel* label = Labels::wrapped(text);
        label->setObjectName(name);
        row->addWidget(label, 1);
        lines->addLayout(row);
    };
    addLine(QStringLiteral("verified"), Palette::accent,
            QStringLiteral("Primary WhatsApp: ") + textAt(_record, "phone_number", QStringLiteral("Not set")),
            QStringLiteral("primaryWhatsApp"));
    const QString email = textAt(_record, "email");
    if (!email.isEmpty())
        addLine(QStringLiteral("mail"), Palette::info, QStringLiteral("Email: ") + email, QStringLiteral("primaryEmail"));
    return card;
}

// Both loads are skipped without a usable uid. The identity map is reloaded only while its tab is
// showing, since showing the tab loads it anyway.
void ContactProfileSheet::redraw()
{
    if (!_usableUid)
        return;
    loadTimeline();
    if (_tabs->currentIndex() == identityTab)
        loadIdentity();
}

QCoro::Task<> ContactProfileSheet::loadTimeline()
{
    // The spinner replaces whatever the page held before the request, including an earlier result
    // or failure panel.
    const LatestGuard::Ticket ticket = _timelineLoads.next();
    clearLayout(_timelineBody);
    _timelineBody->addWidget(centredSpinner());
    _timelineBody->addStretch(1);
    Result<std::vector<ContactActivity>> result = co_await CrmRepository::activity(_uid);
    // A reply that a newer loadTimeline has overtaken is dropped without touching the page.
    if (!ticket)
        co_return;
    clearLayout(_timelineBody);
    if (!result) {
        // A timeline that could not be read is not an empty one.
        const QString why = result.message().isEmpty() ? QStringLiteral("Unable to load the timeline.") : result.message();
        StatePanel* failed = StatePanel::loadFailure(why, [this] { loadTimeline(); });
        failed->setObjectName(QStringLiteral("timelineError"));
        // The failure panel's retry runs the whole load again through a fresh ticket.
        _timelineBody->addWidget(failed, 1);
        emit timelineShown();
        co_return;
    }
    const std::vector<ContactActivity>& entries = result.value();
    if (entries.empty()) {
        QLabel* none = Labels::plain(QStringLiteral("No timeline events recorded yet."), QStringLiteral("muted"));
        none->setObjectName(QStringLiteral("timelineEmpty"));
        none->setAlignment(Qt::AlignCenter);
        // Stretches of 1 above and 2 below place the empty message in the upper third of the page.
        _timelineBody->addStretch(1);
        _timelineBody->addWidget(none);
        _timelineBody->addStretch(2);
    } else {
        // Hundreds of long descriptions: a model and a delegate measure and paint the entries in view.
        auto shown = std::make_shared<std::vector<ContactActivity>>(std::move(result.value()));
        auto* rows = new CardColumn;
        rows->setObjectName(QStringLiteral("timelineEntries"));
        _timelineBody->addWidget(rows, 1);
        const QFont base = rows->font();
        // Beside the text, the icon's column and the date's.
        constexpr int kIcon = 20 + 12;
        constexpr int kDate = 110 + 12;
        auto dateOf = [shown](int i) {
            return CorvaniTimezoneFormatter::formatDateDisplay(CorvaniTimezoneFormatter::fromJson(shown->at(size_t(i)).timestamp));
        };
        rows->setTextCards(
            [shown, base](int i) -> QList<CardColumn::Block> {
                const ContactActivity& activity = shown->at(size_t(i));
                return {{cappedServiceText(activity.title), Paint::font(base, 14, true), Palette::ink, 0},
                        {cappedServiceText(activity.description, kMaxMessageBodyChars), Paint::font(base, 13), Palette::muted, 0}};
            },
            [shown, metrics = QFontMetrics(Paint::font(base, 13))](int i, int width) {
                // The estimate counts at most kMaxMessageBodyChars characters, the same cap that
                // painting applies. For a width of 600, the text is measured at 600 − 32 − 122 − 4
                // = 442 pixels.
                const qsizetype chars = qMin(shown->at(size_t(i)).description.size(), kMaxMessageBodyChars);
                // The title line, the margins and the gap.
                constexpr int kChrome = 20 + CardColumn::kBlockSpacing + 8;
                return kChrome + CardColumn::estimatedTextHeight(metrics, chars, width - kIcon - kDate - 4);
            },
            [dateOf, base](QPainter* painter, const QRect& body, int i) {
                painter->drawPixmap(QRect(body.left(), body.top() + 4, 20, 20),
                                    Icons::pixmap(QStringLiteral("history"), Palette::accent, 20, painter->device()->devicePixelRatioF()));
                painter->setFont(Paint::font(base, 12));
                painter->setPen(Palette::muted);
                // The date is drawn right-aligned in a 110-pixel box that starts 12 pixels inside
                // the right margin.
                painter->drawText(QRect(body.right() - kDate + 12, body.top() + 4, kDate - 12, 20), Qt::AlignRight | Qt::AlignVCenter,
                                  dateOf(i));
            },
            QMargins(kIcon, 4, kDate, 4), true);
        // An entry has no identifier of its own: its time and title name it.
        QStringList keys;
        keys.reserve(qsizetype(shown->size()));
        for (const ContactActivity& activity : *shown)
            keys << cjson::dumpText(activity.timestamp) + QChar(0x1f) + activity.title;
        // Gives the model the row count, one line of text per row ("title, date. description") and
        // the keys, in entry order.
        static_cast<TextRowsModel*>(rows->model())->setRows(int(shown->size()), [shown, dateOf](int i) {
            const ContactActivity& activity = shown->at(size_t(i));
            return cappedServiceText(activity.title) + QStringLiteral(", ") + dateOf(i) + QStringLiteral(". ")
                + cappedServiceText(activity.description, kMaxMessageBodyChars);
        }, std::move(keys));
    }
    emit timelineShown();
}

QCoro::Task<> ContactProfileSheet::loadIdentity()
{
    // Without a usable uid, the list is only emptied; no request is made and no signal is sent.
    if (!_usableUid) {
        clearLayout(_identityLinks);
        co_return;
    }
    const LatestGuard::Ticket ticket = _identityLoads.next();
    clearLayout(_identityLinks);
    _identityLinks->addWidget(centredSpinner());
    Result<std::vector<ChannelIdentityLink>> result = co_await CrmRepository::identityMap(_uid);
    if (!ticket)
        co_return;
    clearLayout(_identityLinks);
    if (!result) {
        StatePanel* failed = StatePanel::loadFailure(result.message(), [this] { loadIdentity(); });
        failed->setObjectName(QStringLiteral("identityFailed"));
        _identityLinks->addWidget(failed);
        emit identityShown();
        co_return;
    }
    const std::vector<ChannelIdentityLink>& links = result.value();
    // An empty reply shows the hint; the loop below then adds no rows.
    if (links.empty()) {
        QLabel* none = Labels::wrapped(QStringLiteral("No external channels linked yet.\nTap \"Link Channel\" to connect "
                                                      "Instagram or other profiles."),
                                       QStringLiteral("muted"));
        none->setObjectName(QStringLiteral("noLinks"));
        none->setAlignment(Qt::AlignCenter);
        _identityLinks->addSpacing(12);
        _identityLinks->addWidget(none);
    }
    for (const ChannelIdentityLink& link : links) {
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("identityLine"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 2, 0, 2);
        row->setSpacing(12);
        // Links for which isInstagram holds get a camera icon on the instagram tone; all others
        // get a link icon on the accent tone.
        QLabel* glyph = link.isInstagram() ? roundIcon(QStringLiteral("camera"), Palette::ToneName::instagram)
                                           : roundIcon(QStringLiteral("link"), Palette::ToneName::accent);
        glyph->setObjectName(link.isInstagram() ? QStringLiteral("instagramIcon") : QStringLiteral("linkIcon"));
        row->addWidget(glyph);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        QLabel* channel = Labels::plain(link.channel, QStringLiteral("value"));
        channel->setObjectName(QStringLiteral("identityChannel"));
        texts->addWidget(channel);
        QLabel* account = Labels::plain(link.account, QStringLiteral("muted"));
        account->setObjectName(QStringLiteral("identityAccount"));
        texts->addWidget(account);
        row->addLayout(texts, 1);
        _identityLinks->addWidget(line);
    }
    emit identityShown();
}

QCoro::Task<> ContactProfileSheet::saveNotes()
{
    // The _saving flag, set through busyFlag while the request runs, makes a second press a no-op.
    if (_saving || !_usableUid)
        co_return;
    const QString notes = _notes->text().trimmed();
    redraw();
    Action::Steps steps = shownSteps();
    steps.busy = _saveNotes;
    steps.busyFlag = &_saving;
    steps.successText = QStringLiteral("Notes updated successfully.");
    steps.successTone = MessageBar::Tone::snackbar;
    steps.barMs = kMessageMs;
    steps.showError = false;  // the text stays in the field to be saved again
    // The reload runs after both outcomes, so the timeline (and the identity map, if shown) is
    // read again either way.
    steps.reload = [this] { redraw(); };
    steps.reloadOnFailure = true;
    if (!co_await Action::run(this, CrmRepository::saveNotes(_uid, notes), std::move(steps)))
        co_return;
    // Storing the saved text in the record lets a later showRecord treat the field as unedited and
    // refill it from the fresh record.
    _record["notes"] = notes.toStdString();
    // Only a sheet still showing the row's record tells the screen, so the row's notes can match
    // without a reload.
    if (_fromRow && _screen)
        _screen->notesSavedOnRow(_uid, notes);
}

void ContactProfileSheet::confirmDelete()
{
    if (!_usableUid)
        return;
    auto* dialog = new FormDialog(this, QStringLiteral("Delete Contact"), QStringLiteral("Delete"));
    dialog->setObjectName(QStringLiteral("deleteContactDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The name is used only when the record is an object holding full_name and textOf yields a
    // value; otherwise the generic wording is shown.
    const auto name = _record.is_object() && _record.contains("full_name") ? textOf(_record["full_name"]) : std::nullopt;
    dialog->body()->addWidget(Labels::wrapped(
        name ? QStringLiteral("Are you sure you want to delete %1 from the CRM?").arg(*name)
             : QStringLiteral("Are you sure you want to delete this contact from the CRM?")));
    CorvaniButton* confirm = dialog->submitRow()->submitButton();
    confirm->setProperty("fill", Palette::toneKey(Palette::ToneName::danger));
    // A slip of Return keeps the contact: Cancel holds the focus.
    dialog->submitRow()->cancelButton()->setFocus();
    connect(dialog, &QDialog::accepted, this, [this] {
        if (stillShown())
            deleteContact();
    });
    dialog->open();
    // The focus is set again once the dialog is open, so Cancel still holds it after the dialog is
    // shown.
    dialog->submitRow()->cancelButton()->setFocus();
}

QCoro::Task<> ContactProfileSheet::deleteContact()
{
    // Either way the reloaded list tells.
    Action::Steps steps = shownSteps();
    steps.showSuccess = false;
    steps.showError = false;
    // Runs after success and after failure alike. It dismisses the sheet and reloads the contact
    // list with the screen's current search text, so the list shows whether the contact is gone.
    steps.reload = [this] {
        QPointer<CrmScreen> screen = _screen;  // the sheet may go with its dismissal
        dismiss();
        if (screen)
            screen->_loadContacts(screen->searchText());
    };
    steps.reloadOnFailure = true;
    co_await Action::run(this, CrmRepository::deleteContact(_uid), std::move(steps));
}

void ContactProfileSheet::openChat()
{
    if (!_usableUid)
        return;
    // The name, phone, screen and uid are copied before dismiss, because later steps must not read
    // members of a sheet that may already be deleted.
    const QString name = textAt(_record, "full_name", QStringLiteral("Contact"));
    const QString phone = textAt(_record, "phone_number");
    QPointer<CrmScreen> screen = _screen;
    const QString uid = _uid;
    dismiss();
    // The navigator is taken from the screen's own tree first, then from the root. If there is
    // neither, nothing opens.
    Navigator* navigator = screen ? Navigator::of(screen) : nullptr;
    if (!navigator)
        navigator = Navigator::root();
    if (navigator)
        navigator->open(Routes::name::whatsAppChat, Routes::whatsAppChatArgs(uid, name, phone, true));
}

LinkChannelDialog* ContactProfileSheet::_showLinkChannelDialog()
{
    if (!_usableUid)
        return nullptr;
    QPointer<ContactProfileSheet> self(this);
    // The callback holds a QPointer, so a link finishing after the sheet is gone does nothing. The
    // identity map reloads only while its tab is showing.
    auto* dialog = new LinkChannelDialog(this, _uid, [self] {
        if (self && self->_tabs->currentIndex() == identityTab)
            self->loadIdentity();
    });
    dialog->open();
    return dialog;
}

// --- LinkChannelDialog ---------------------------------------------------------------------

LinkChannelDialog::LinkChannelDialog(QWidget* parent, QString uid, std::function<void()> onLinked)
    : FormDialog(parent, QStringLiteral("Link Customer Channel"), QStringLiteral("Link Channel")), _uid(std::move(uid)),
      _onLinked(std::move(onLinked)), _channel(new QComboBox),
      _accountId(new CorvaniTextField(QStringLiteral("Channel Account / User ID *"), QStringLiteral("e.g. 178414000123456"))),
      _userName(new CorvaniTextField(QStringLiteral("Username (Optional)"), QStringLiteral("e.g. @sunrise.organics"))),
      _error(Labels::wrapped({}, QStringLiteral("error")))
{
    // The error label stays hidden until setError gives it text. Each channel entry carries its
    // service key as item data, and submit reads that key.
    setObjectName(QStringLiteral("linkChannelDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    _error->setObjectName(QStringLiteral("linkError"));
    _error->setProperty("role", QStringLiteral("small"));
    _error->setProperty("tone", Palette::toneKey(Palette::ToneName::danger));
    _error->hide();
    body()->addWidget(_error);
    body()->addWidget(Labels::plain(QStringLiteral("Channel Type"), QStringLiteral("value")));
    _channel->setObjectName(QStringLiteral("channelType"));
    ChoiceBox::themeList(_channel);
    _channel->addItem(QStringLiteral("Instagram DM"), QStringLiteral("instagram"));
    _channel->addItem(QStringLiteral("Telegram"), QStringLiteral("telegram"));
    _channel->addItem(QStringLiteral("Email"), QStringLiteral("email"));
    _channel->addItem(QStringLiteral("External System ID"), QStringLiteral("external_id"));
    body()->addWidget(_channel);
    _accountId->setObjectName(QStringLiteral("channelIdField"));
    _userName->setObjectName(QStringLiteral("channelUsernameField"));
    body()->addWidget(_accountId);
    body()->addWidget(_userName);
    setAction([this] { return submit(); });
    _channel->setFocus();
}

// Returns an empty string while the label is hidden, even if it still holds older text.
QString LinkChannelDialog::errorText() const { return _error->isVisible() ? _error->text() : QString(); }

void LinkChannelDialog::setError(const QString& text)
{
    Labels::setText(_error, text);
    // An empty text hides the label, so setError({}) clears the error.
    _error->setVisible(!text.isEmpty());
}

QCoro::Task<bool> LinkChannelDialog::submit()
{
    const QString accountId = _accountId->text().trimmed();
    // The account ID is required after trimming. The username is optional and is sent trimmed,
    // possibly empty.
    if (accountId.isEmpty()) {
        setError(QStringLiteral("Account ID is required."));
        co_return false;
    }
    setError({});
    QString channel = _channel->currentData().toString();
    // An entry with no data falls back to the instagram key.
    if (channel.isEmpty())
        channel = QStringLiteral("instagram");
    Action::Steps steps = Action::dialogSteps(this);
    steps.successText = QStringLiteral("Identity linked successfully!");
    steps.successTone = MessageBar::Tone::snackbar;
    steps.barMs = kMessageMs;
    // Service errors appear inside the dialog's own error label, and the onLinked callback runs as
    // the reload.
    steps.onError = [this](const QString& message) { setError(message); };
    steps.reload = _onLinked;
    const std::optional<bool> linked =
        co_await Action::run(this, CrmRepository::linkIdentity(_uid, channel, accountId, _userName->text().trimmed()), std::move(steps));
    // Returns true whenever Action::run produced an outcome, without looking at the bool it holds.
    co_return linked.has_value();
}

}  // namespace crm
