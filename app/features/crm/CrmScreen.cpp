/*
 * Builds the CRM screen: a tab strip over a stacked widget that holds the contacts list, the
 * group, tag and custom-field cards, and the analytics figures. Each list is a RecordModel drawn
 * by the paint functions at the top. CrmScreen keeps the group and tag filters, the failure texts
 * of the group and tag loads, the total contact count and the figures. Each tab loads through
 * CrmRepository, and loadCards gives the card tabs one shared path for loading, errors and labels.
 * Group and tag loads also rebuild the filter chips above the contacts. Any filter change reloads
 * the contacts with the filters as they then stand.
 */
#include "features/crm/CrmScreen.h"

#include "features/crm/ContactProfileSheet.h"
#include "features/crm/CrmDialogs.h"
#include "features/crm/CrmRepository.h"
#include "features/crm/CrmWidgets.h"
#include "shared/controls/Badge.h"
#include "shared/controls/FloatingActionButton.h"
#include "shared/controls/FocusOrigin.h"
#include "shared/controls/Icons.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/Painting.h"
#include "shared/controls/SearchField.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TabStrip.h"
#include "shared/controls/TitleBar.h"
#include "shared/list/RecordList.h"
#include "shared/controls/Chips.h"
#include "ui/navigation/Navigator.h"
#include "ui/theme/AppTheme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace crm;

namespace {

// Both are pixel sizes; the avatar circle is centred vertically in the row.
constexpr int kRowHeight = 86;
constexpr int kAvatar = 44;

// One contact row: avatar, name with its stage badge, phone, up to three tags, chevron.
void paintContact(QPainter* p, const QRect& body, const CrmContact& c, const QStyleOptionViewItem& option)
{
    p->setRenderHint(QPainter::Antialiasing);
    const QRect avatar(body.left(), body.center().y() - kAvatar / 2, kAvatar, kAvatar);
    p->setPen(Qt::NoPen);
    p->setBrush(Palette::accentSoft);
    p->drawEllipse(avatar);
    QFont letter = option.font;
    letter.setPixelSize(18);
    letter.setBold(true);
    p->setFont(letter);
    p->setPen(Palette::accent);
    p->drawText(avatar, Qt::AlignCenter, c.avatar);

    const int chevron = 20;
    // The text column runs from 14 px past the avatar to 8 px short of the 20 px chevron at the
    // right edge.
    const int left = avatar.right() + 14;
    const int right = body.right() - chevron - 8;
    p->drawPixmap(body.right() - chevron, body.center().y() - chevron / 2,
                  Icons::pixmap(QStringLiteral("chevron-right"), Palette::mutedLight, chevron, p->device()->devicePixelRatioF()));

    // Title line: the name, then the stage badge when there is one.
    QFont name = option.font;
    name.setPixelSize(15);
    name.setBold(true);
    const QFontMetrics nameMetrics(name);
    QFont small = option.font;
    small.setPixelSize(11);
    small.setBold(true);
    // 14 is the 7 px padding on each side that the text is inset by when drawn below.
    const int badgeWidth = c.stage.isEmpty() ? 0 : StatusPill::textWidth(small, c.stage) + 14;
    // Without tags, the name (22 px) and phone (20 px) lines are centred as a 42 px block. With
    // tags, drawing starts at the top so the chips fit at top + 46.
    const int top = c.rowTags.isEmpty() ? body.center().y() - 21 : body.top() + 2;
    const QString shownName = c.fullName.isEmpty() ? QStringLiteral("Unnamed contact") : c.fullName;
    // For example, left 58, right 300 and a 60 px badge leave 300 - 58 - 68 = 174 px for the name;
    // the room never drops below 40.
    const int nameRoom = qMax(40, right - left - (badgeWidth ? badgeWidth + 8 : 0));
    const QString elided = Paint::elided(nameMetrics, shownName, Qt::ElideRight, nameRoom);
    p->setFont(name);
    p->setPen(c.fullName.isEmpty() ? Palette::muted : Palette::ink);
    // The rectangle is as wide as the elided text, so the badge starts 8 px after the name and not
    // at the column's end.
    const QRect nameRect(left, top, nameMetrics.horizontalAdvance(elided), 22);
    p->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, elided);
    if (badgeWidth) {
        const QRect badge(nameRect.right() + 8, top + 2, qMin(badgeWidth, right - nameRect.right() - 8), 18);
        QColor tint = Palette::info;
        tint.setAlpha(30);
        p->setPen(Qt::NoPen);
        p->setBrush(tint);
        p->drawRoundedRect(badge, 9, 9);
        p->setFont(small);
        p->setPen(Palette::info);
        StatusPill::drawText(p, badge.adjusted(7, 0, -7, 0), c.stage);
    }

    QFont phone = option.font;
    phone.setPixelSize(13);
    p->setFont(phone);
    p->setPen(Palette::muted);
    // Second line, 22 px below the name, elided to the full text width.
    p->drawText(QRect(left, top + 22, right - left, 20), Qt::AlignLeft | Qt::AlignVCenter,
                Paint::elided(QFontMetrics(phone), c.phone, Qt::ElideRight, right - left));
    // Row tags are texts only, so every chip is drawn in the default teal and not in its tag's own
    // colour.
    if (!c.rowTags.isEmpty())
        paintChips(p, QRect(left, top + 46, right - left, 20), c.rowTags, kDefaultTagColour);
}


constexpr int kTabCardHeight = 74;

// The square at a card's left with its icon.
void paintIconSquare(QPainter* p, const QRect& body, const QString& icon)
{
    // A 40 px square centred vertically, with a 20 px icon inset 10 px on each side.
    const QRect square(body.left(), body.center().y() - 20, 40, 40);
    p->setPen(Qt::NoPen);
    p->setBrush(Palette::accentSoft);
    p->drawRoundedRect(square, 10, 10);
    p->drawPixmap(square.adjusted(10, 10, -10, -10), Icons::pixmap(icon, Palette::accent, 20, p->device()->devicePixelRatioF()));
}

void paintGroup(QPainter* p, const QRect& body, const ContactGroup& g, const QStyleOptionViewItem& option)
{
    p->setRenderHint(QPainter::Antialiasing);
    paintIconSquare(p, body, QStringLiteral("users"));
    // The button is told whether the group has an integer id, the same test the activation handler
    // uses before filtering by it; its rectangle bounds the text on the right.
    const QRect button = paintTonalButton(p, body, QStringLiteral("View Contacts"), option.font, g.id.has_value());
    // The title is read from the stored row with "Group" as its fallback, not from the title
    // field.
    paintCardText(p, body, button.left() - 12, cjson::str(g.row, {"title"}, QStringLiteral("Group")),
                  QStringLiteral("Total contacts: ") + figureText(g.row, "contacts_count"), option.font);
}

void paintTag(QPainter* p, const QRect& body, const ContactTag& t, const QStyleOptionViewItem& option)
{
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(t.colour);
    // A 20 px dot in the tag's colour stands where the other cards draw their icon square.
    p->drawEllipse(QRect(body.left() + 10, body.center().y() - 10, 20, 20));
    const QRect button = paintTonalButton(p, body, QStringLiteral("Filter Contacts"), option.font, t.id.has_value());
    paintCardText(p, body, button.left() - 12, cjson::str(t.row, {"title"}, QStringLiteral("Tag")),
                  QStringLiteral("Tagged contacts: ") + figureText(t.row, "contacts_count"), option.font);
}

void paintField(QPainter* p, const QRect& body, const CustomField& f, const QStyleOptionViewItem& option)
{
    p->setRenderHint(QPainter::Antialiasing);
    paintIconSquare(p, body, QStringLiteral("form"));
    // No button here, so the text may run to the card's right edge.
    paintCardText(p, body, body.right(), f.name, QStringLiteral("Type: ") + f.type, option.font);
}

template <typename Row>
CardDelegate::Painter painterOf(RecordModel<Row>* model, void (*paint)(QPainter*, const QRect&, const Row&, const QStyleOptionViewItem&))
{
    return [model, paint](QPainter* p, const QRect& body, const QModelIndex& index, const QStyleOptionViewItem& option) {
        // Guards against an index the view still holds after the model's records were replaced by
        // a shorter list.
        if (index.row() < model->size())
            paint(p, body, model->at(index.row()), option);
    };
}

}  // namespace

// --- ContactsTab ---------------------------------------------------------------------------

ContactsTab::ContactsTab(CrmScreen* screen)
    : DataPage(QString(), false), _screen(screen), _search(new SearchField), _chipRow(new ChipStrip)
{
    setObjectName(QStringLiteral("contactsTab"));
    // The tab sits inside the screen's own page, so it hides its own title bar and takes no focus
    // itself.
    titleBar()->hide();
    setFocusPolicy(Qt::NoFocus);

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("contactsHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setProperty("strip", true);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(16, 12, 16, 10);
    column->setSpacing(10);
    _search->setObjectName(QStringLiteral("contactSearch"));
    _search->setPlaceholderText(QStringLiteral("Search contacts by name, phone or email..."));
    column->addWidget(_search);

    _chipRow->setObjectName(QStringLiteral("filterChips"));
    _chipRow->setFixedHeight(50);
    // Hidden until rebuildChips finds groups or tags to show.
    _chipRow->hide();
    column->addWidget(_chipRow);
    setHeader(header);

    // The list shares the screen's contact model; the painter repeats the bounds check of
    // painterOf for the same reason.
    _list = new RecordList(screen->_model, new CardDelegate(kRowHeight, [model = screen->_model](QPainter* p, const QRect& body,
                                                                                                const QModelIndex& index,
                                                                                                const QStyleOptionViewItem& option) {
        if (index.row() < model->size())
            paintContact(p, body, model->at(index.row()), option);
    }));
    _list->setObjectName(QStringLiteral("contactList"));
    _list->setCardsOnly(true);
    _list->cardView()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContent(_list);
    setEmptyState(QStringLiteral("users"), QStringLiteral("No CRM Contacts Found"),
                  QStringLiteral("Create a contact or sync contacts from WhatsApp conversations."));
    // The error panel shows only the message, with no title line.
    errorPanel()->setTitle({});
}

QCoro::Task<> ContactsTab::load()
{
    // Retry: the search text and the filters as they stand.
    return _screen->_loadContacts(_screen->searchText());
}

// --- CrmScreen -----------------------------------------------------------------------------

CrmScreen::CrmScreen(bool showBack, QWidget* parent)
    : DataPage(QStringLiteral("Smart CRM Workspace"), showBack, parent), _showBack(showBack), _tabs(new TabStrip),
      _stack(new QStackedWidget), _model(new RecordModel<CrmContact>(this)), _groupModel(new RecordModel<ContactGroup>(this)),
      _tagModel(new RecordModel<ContactTag>(this)), _fieldModel(new RecordModel<CustomField>(this))
{
    setObjectName(QStringLiteral("CrmScreen"));
    _model->setSummary([](const CrmContact& c) { return c.fullName; });

    // Each title action opens its dialog; a dialog's result is handled where it is opened.
    _importButton = titleBar()->addAction(QStringLiteral("upload"), QStringLiteral("Import Contacts"),
                                          [this] { _showImportContactsDialog(); });
    _importButton->setIcon(Icons::icon(QStringLiteral("upload"), Palette::ink, 20));
    _importButton->setObjectName(QStringLiteral("importContactsButton"));
    _exportButton = titleBar()->addAction(QStringLiteral("download"), QStringLiteral("Export Contacts"),
                                          [this] { _showExportContactsDialog(); });
    _exportButton->setObjectName(QStringLiteral("exportContactsButton"));
    setRefreshable(true);
    refreshButton()->setToolTip(QStringLiteral("Refresh"));

    _tabs->setObjectName(QStringLiteral("crmTabs"));
    // Placeholders that updateTabLabels replaces once loads report counts.
    _tabs->setTabs({QStringLiteral("Contacts (0)"), QStringLiteral("Groups (0)"), QStringLiteral("Tags (0)"),
                    QStringLiteral("Custom Fields"), QStringLiteral("Analytics")});
    auto* tabRow = new QWidget;
    tabRow->setObjectName(QStringLiteral("crmTabRow"));
    tabRow->setAttribute(Qt::WA_StyledBackground);
    tabRow->setProperty("strip", true);
    auto* tabLayout = new QHBoxLayout(tabRow);
    tabLayout->setContentsMargins(8, 0, 8, 0);
    tabLayout->addWidget(_tabs);
    tabLayout->addStretch(1);
    setHeader(tabRow);

    _contactsTab = new ContactsTab(this);
    _stack->addWidget(_contactsTab);
    // The group and tag summaries read "title" from the stored row, with the same fallbacks the
    // cards draw.
    _groupModel->setSummary([](const ContactGroup& g) { return cjson::str(g.row, {"title"}, QStringLiteral("Group")); });
    _tagModel->setSummary([](const ContactTag& t) { return cjson::str(t.row, {"title"}, QStringLiteral("Tag")); });
    _fieldModel->setSummary([](const CustomField& f) { return f.name; });
    _groupsTab = new CrmCardsTab(QStringLiteral("groupsTab"), _groupModel, kTabCardHeight, painterOf(_groupModel, paintGroup),
                                 [this] { return _loadGroups(); });
    _groupsTab->setEmptyState(QStringLiteral("layers"), QStringLiteral("No Contact Groups Configured"), QString());
    _tagsTab = new CrmCardsTab(QStringLiteral("tagsTab"), _tagModel, kTabCardHeight, painterOf(_tagModel, paintTag),
                               [this] { return _loadTags(); });
    _tagsTab->setEmptyState(QStringLiteral("tag"), QStringLiteral("No Customer Tags Configured"), QString(),
                            QStringLiteral("Create First Tag"), [this] { _showCreateTagDialog(); });
    _tagsTab->emptyPanel()->actionButton()->setObjectName(QStringLiteral("createFirstTagButton"));
    _fieldsTab = new CrmCardsTab(QStringLiteral("customFieldsTab"), _fieldModel, kTabCardHeight, painterOf(_fieldModel, paintField),
                                 [this] { return _loadCustomFields(); });
    _fieldsTab->setEmptyState(QStringLiteral("sliders"), QStringLiteral("No Custom Fields Configured"), QString());
    _analyticsTab = new CrmAnalyticsTab([this] { return _loadSegments(); });
    // Each card tab shows its empty state until its first load changes it.
    for (CrmCardsTab* tab : {_groupsTab, _tagsTab, _fieldsTab})
        tab->showEmpty();
    _analyticsTab->showEmpty();
    // Pages are added in tab order: onTabChosen uses the tab index as the stack index, so the two
    // orders must match.
    _stack->addWidget(_groupsTab);
    _stack->addWidget(_tagsTab);
    _stack->addWidget(_fieldsTab);
    _stack->addWidget(_analyticsTab);
    connect(_groupsTab->list(), &RecordList::activated, this, [this](int row) {
        // Only a row with an integer id can act as a filter; other rows do nothing when activated.
        if (row >= 0 && row < _groupModel->size() && _groupModel->at(row).id)
            viewGroup(*_groupModel->at(row).id);
    });
    connect(_tagsTab->list(), &RecordList::activated, this, [this](int row) {
        if (row >= 0 && row < _tagModel->size() && _tagModel->at(row).id)
            viewTag(*_tagModel->at(row).id);
    });
    setContent(_stack);
    // The screen's content is the stack itself; each tab page shows its own loading, empty and
    // error states.
    showContent();

    _fab = new FloatingActionButton(this);
    connect(_fab, &QPushButton::clicked, this, [this] {
        // Contacts and tags are the only tabs with a create action, the same two on which
        // updateFloatingButton shows the button.
        if (_tabs->currentIndex() == contactsTab)
            _showCreateContactDialog();
        else if (_tabs->currentIndex() == tagsTab)
            _showCreateTagDialog();
    });
    connect(_tabs, &QTabBar::currentChanged, this, &CrmScreen::onTabChosen);
    connect(_contactsTab->_search, &SearchField::searchRequested, this, [this](const QString& text) {
        // The clear button and Esc search for "" : the load then carries no search.
        _loadContacts(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    });
    connect(_contactsTab->_list, &RecordList::activated, this, [this](int row) { _showContactDetail(row); });
    // Chips start with no entries and a hidden row; the group and tag loads below rebuild them.
    rebuildChips();
    updateFloatingButton();

    // Contacts, groups and tags load at once; custom fields and analytics wait until their tab is
    // first chosen.
    _loadContacts();
    _loadGroups();
    _loadTags();
}

QString CrmScreen::searchText() const { return _contactsTab->_search->text(); }

QCoro::Task<> CrmScreen::_loadContacts(std::optional<QString> query)
{
    // The group and tag filters in effect now are always added to the query, whatever search is
    // passed.
    const QueryParams params = CrmRepository::contactsQuery(query, _selectedGroupId, _selectedTagId);
    // The callback returns whether any rows arrived, and that answer goes back to runLoad.
    co_await _contactsTab->runLoad<ContactsPage>(CrmRepository::contacts(params), [this](ContactsPage&& page) {
        // The count is the service's total, which can exceed the rows held.
        _totalContacts = page.total;
        _model->setRecords(std::move(page.rows));
        updateTabLabels();
        return !_model->isEmpty();
    });
}

template <typename Row>
QCoro::Task<> CrmScreen::loadCards(CrmCardsTab* tab, QCoro::Task<Result<std::vector<Row>>> request, QString fallback,
                                   std::function<void(std::vector<Row>&&)> apply, std::function<bool()> hasRows)
{
    // The ticket is taken before any waiting, so a later load of the same tab makes this one's
    // result stale.
    const LatestGuard::Ticket ticket = tab->loads().next();
    tab->showLoading();
    Result<std::vector<Row>> result = co_await std::move(request);
    if (!ticket)
        co_return;  // a newer load of this tab, or the screen is gone
    // Only groups and tags record a failure, since they feed the chips and tab labels; custom
    // fields keep none.
    QString* failure = tab == _groupsTab ? &_groupsFailure : tab == _tagsTab ? &_tagsFailure : nullptr;
    if (!result) {
        const QString message = result.message().isEmpty() ? fallback : result.message();
        // Cards already shown stay with the failure over them; a tab with nothing to show gets the
        // full error panel instead.
        if (hasRows())
            tab->showFailureOverContent(message);
        else
            tab->showError(message);
        if (failure) {
            *failure = message;
            updateTabLabels();
        }
        // A tab in view that keeps its cards is told by a bar; so is the contacts tab. A screen
        // not shown yet tells it when it is reached.
        const QWidget* shown = _stack->currentWidget();
        // For example, a groups failure while the contacts tab is in view is named by
        // tellListFailures. A custom-fields failure over kept cards gets a plain bar. A failure on
        // a tab not in view, or with no cards, shows only in its panel and label.
        if (isVisible() && failure && (shown == _contactsTab || (shown == tab && hasRows())))
            tellListFailures();
        else if (isVisible() && shown == tab && hasRows())
            MessageBar::showError(this, message);
        co_return;
    }
    // Cleared before apply, so the updateTabLabels that apply calls shows a count instead of
    // "(!)".
    if (failure)
        failure->clear();
    apply(result.take());
    tab->showContentOrEmpty(hasRows());
}

QCoro::Task<> CrmScreen::_loadGroups()
{
    return loadCards<ContactGroup>(_groupsTab, CrmRepository::groups(), QStringLiteral("Unable to load contact groups."),
                                   [this](std::vector<ContactGroup>&& rows) {
                                       _groupModel->setRecords(std::move(rows));
                                       updateTabLabels();
                                       // New group ids change which chips exist, so the whole chip
                                       // row is rebuilt.
                                       rebuildChips();
                                   },
                                   [this] { return !groups().empty(); });
}

QCoro::Task<> CrmScreen::_loadTags()
{
    return loadCards<ContactTag>(_tagsTab, CrmRepository::tags(), QStringLiteral("Unable to load customer tags."),
                                 [this](std::vector<ContactTag>&& rows) {
                                     _tagModel->setRecords(std::move(rows));
                                     updateTabLabels();
                                     rebuildChips();
                                 },
                                 [this] { return !tags().empty(); });
}

QCoro::Task<> CrmScreen::_loadCustomFields()
{
    return loadCards<CustomField>(_fieldsTab, CrmRepository::customFields(), QStringLiteral("Unable to load custom fields."),
                                  [this](std::vector<CustomField>&& rows) {
                                      // The vector is kept on the screen because the hasRows test
                                      // and onTabChosen check it.
                                      _customFields = std::move(rows);
                                      _fieldModel->setRecords(_customFields);
                                  },
                                  [this] { return !_customFields.empty(); });
}

QCoro::Task<> CrmScreen::_loadSegments()
{
    co_await _analyticsTab->runLoad<CrmFigures>(CrmRepository::figures(), [this](CrmFigures&& figures) {
        _figures = std::move(figures);
        // Success always counts as content; showFigures deals with either figures object being
        // empty.
        _analyticsTab->showFigures(_figures);
        return true;
    });
}

QCoro::Task<> CrmScreen::load()
{
    switch (_tabs->currentIndex()) {
    case contactsTab:
        // The chips' lists too, when they could not be read before.
        if (!_groupsFailure.isEmpty())
            _loadGroups();
        if (!_tagsFailure.isEmpty())
            _loadTags();
        return _loadContacts(searchText());
    case groupsTab: return _loadGroups();
    case tagsTab: return _loadTags();
    case customFieldsTab: return _loadCustomFields();
    default: return _loadSegments();
    }
}

void CrmScreen::onTabChosen(int index)
{
    _stack->setCurrentIndex(index);
    updateFloatingButton();
    // Returning to contacts repeats any group or tag failure, as those lists give its filters.
    if (index == contactsTab)
        tellListFailures();
    // A list that is still empty is fetched again each time its tab is chosen, whether it failed,
    // was never loaded or came back empty.
    if (index == groupsTab && groups().empty())
        _loadGroups();
    else if (index == tagsTab && tags().empty())
        _loadTags();
    else if (index == customFieldsTab && _customFields.empty())
        _loadCustomFields();
    else if (index == analyticsTab && !_figures.segments && !_figures.dashboard)
        _loadSegments();
}

void CrmScreen::updateTabLabels()
{
    // A list that could not be read has no count to give: "(0)" would say it is empty.
    // Nor would the count of a list kept from before a reload that failed.
    auto label = [](const QString& name, size_t count, const QString& failure) {
        // For example, "Groups (12)", or "Groups (!)" while the last groups load failed, even when
        // older cards are still kept.
        return failure.isEmpty() ? QStringLiteral("%1 (%2)").arg(name).arg(count) : name + QStringLiteral(" (!)");
    };
    // The contacts count is the service's total, not the number of rows loaded.
    _tabs->setTabLabel(contactsTab, QStringLiteral("Contacts (%1)").arg(_totalContacts));
    _tabs->setTabLabel(groupsTab, label(QStringLiteral("Groups"), groups().size(), _groupsFailure));
    _tabs->setTabLabel(tagsTab, label(QStringLiteral("Tags"), tags().size(), _tagsFailure));
    _tabs->setTabToolTip(groupsTab, _groupsFailure.isEmpty() ? QString() : QStringLiteral("Groups could not be loaded."));
    _tabs->setTabToolTip(tagsTab, _tagsFailure.isEmpty() ? QString() : QStringLiteral("Tags could not be loaded."));
}

void CrmScreen::tellListFailures()
{
    // On the contacts tab, whose filters they give, or on their own tab.
    const int tab = _tabs->currentIndex();
    // Nothing is shown while hidden; showEvent calls this again when the screen appears.
    if (!isVisible() || (tab != contactsTab && tab != groupsTab && tab != tagsTab))
        return;
    QStringList lost;
    // The groups tab names only groups and the tags tab only tags; the contacts tab names both.
    if (!_groupsFailure.isEmpty() && tab != tagsTab)
        lost << QStringLiteral("groups");
    if (!_tagsFailure.isEmpty() && tab != groupsTab)
        lost << QStringLiteral("tags");
    if (lost.isEmpty())
        return;
    // The reason is that of the first list named, so with both failed only the groups message is
    // quoted.
    const QString& why = lost.first() == QLatin1String("groups") ? _groupsFailure : _tagsFailure;
    MessageBar::showError(this, QStringLiteral("The contact %1 could not be loaded (%2). Press F5 to try again.")
                                    .arg(lost.join(QStringLiteral(" and ")), why));
}

void CrmScreen::showEvent(QShowEvent* event)
{
    DataPage::showEvent(event);
    // Failures recorded while the screen was hidden are told once it is shown.
    tellListFailures();
}

void CrmScreen::updateFloatingButton()
{
    const int tab = _tabs->currentIndex();
    // Shown only on the two tabs whose create action the click handler knows.
    _fab->setVisible(tab == contactsTab || tab == tagsTab);
    if (tab == contactsTab)
        _fab->setAction(QStringLiteral("person-add"), QStringLiteral("New Contact"));
    else if (tab == tagsTab)
        _fab->setAction(QStringLiteral("tag"), QStringLiteral("New Tag"));
}

QPushButton* CrmScreen::floatingButton() const { return _fab; }

CreateContactDialog* CrmScreen::_showCreateContactDialog()
{
    auto* dialog = new CreateContactDialog(this);
    // Each dialog deletes itself when closed, so a fresh one is made on every open.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this] {
        MessageBar::show(this, QStringLiteral("Contact created and normalized into CRM."), MessageBar::Tone::snackbar);
        // The reload keeps both the search text and the filters.
        _loadContacts(searchText());
    });
    dialog->open();
    return dialog;
}

CreateTagDialog* CrmScreen::_showCreateTagDialog()
{
    auto* dialog = new CreateTagDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this] {
        // A new tag changes the tag cards and rebuilds the chips through the reload.
        _loadTags();
        MessageBar::show(this, QStringLiteral("Tag created."), MessageBar::Tone::snackbar);
    });
    dialog->open();
    return dialog;
}

ImportContactsDialog* CrmScreen::_showImportContactsDialog()
{
    auto* dialog = new ImportContactsDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        MessageBar::show(this, QStringLiteral("Successfully imported %1 contacts!").arg(dialog->sentCount()), MessageBar::Tone::snackbar);
        // Called with no search argument, so only the group and tag filters shape this reload.
        _loadContacts();
    });
    dialog->open();
    return dialog;
}

ExportContactsDialog* CrmScreen::_showExportContactsDialog()
{
    auto* dialog = new ExportContactsDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ExportContactsDialog::copied, this, [this](int count) {
        // The count comes from the dialog's copied signal and is not recomputed here.
        MessageBar::show(this, QStringLiteral("Copied %1 contacts (CSV) to clipboard.").arg(count), MessageBar::Tone::snackbar);
    });
    dialog->open();
    return dialog;
}

void CrmScreen::rebuildChips()
{
    ContactsTab* tab = _contactsTab;
    // Chip states are rebuilt with the entries, so syncChips only touches chips built for the
    // current entries.
    _chipStates.clear();
    tab->_chipRow->setVisible(!groups().empty() || !tags().empty());
    // What each chip does, by its entry: its chip is built only when the row shows it.
    struct Choice {
        std::function<void()> onClick;
        std::function<bool()> isSelected;
    };
    QList<ChipStrip::Entry> entries;
    // Held through a shared pointer, so the builder callback kept by the strip still owns the
    // choices after this function returns.
    auto choices = std::make_shared<std::vector<Choice>>();
    // With no groups and no tags there are no entries at all, not even "All Contacts".
    if (!groups().empty() || !tags().empty()) {
        entries.append({QStringLiteral("all"), QStringLiteral("All Contacts")});
        choices->push_back({[this] { chooseAll(); }, [this] { return !_selectedGroupId && !_selectedTagId; }});
        // Only an integer id can filter; other rows get no chip.
        for (const ContactGroup& g : groups())
            if (g.id) {
                // For example, group 7 titled "VIP" gives the key "group_7" and the label "Group:
                // VIP".
                entries.append({QStringLiteral("group_%1").arg(*g.id), QStringLiteral("Group: ") + g.title});
                choices->push_back({[this, id = *g.id] { chooseGroup(id); }, [this, id = *g.id] { return _selectedGroupId == id; }});
            }
        for (const ContactTag& t : tags())
            if (t.id) {
                entries.append({QStringLiteral("tag_%1").arg(*t.id), QStringLiteral("Tag: ") + t.title});
                choices->push_back({[this, id = *t.id] { chooseTag(id); }, [this, id = *t.id] { return _selectedTagId == id; }});
            }
    }
    tab->_chipRow->setEntries(std::move(entries), [this, choices](ChipButton* chip, int index) {
        // Choices and entries are appended in the same order, so the strip's entry index picks the
        // matching choice.
        const Choice& choice = choices->at(size_t(index));
        connect(chip, &QPushButton::clicked, this, choice.onClick);
        _chipStates.append({chip, choice.isSelected});
        // A newly built chip is checked according to the filters as they stand now.
        chip->setChecked(choice.isSelected());
    });
}

void CrmScreen::syncChips()
{
    // Every built chip asks its own test again, so a change of filter is reflected whichever chip
    // caused it.
    for (const auto& [chip, selected] : std::as_const(_chipStates))
        chip->setChecked(selected());
}

void CrmScreen::chooseAll()
{
    if (!_selectedGroupId && !_selectedTagId) {
        syncChips();  // clicking the selected chip changes nothing
        return;
    }
    _selectedGroupId.reset();
    _selectedTagId.reset();
    syncChips();
    _loadContacts(searchText());
}

void CrmScreen::chooseGroup(qint64 id)
{
    // Clicking the selected group again clears it. The tag filter is left alone, so a group and a
    // tag can filter together.
    _selectedGroupId = _selectedGroupId == id ? std::nullopt : std::optional<qint64>(id);
    syncChips();
    _loadContacts(searchText());
}

void CrmScreen::chooseTag(qint64 id)
{
    _selectedTagId = _selectedTagId == id ? std::nullopt : std::optional<qint64>(id);
    syncChips();
    _loadContacts(searchText());
}

void CrmScreen::viewGroup(qint64 groupId)
{
    // The tag filter is kept, so viewing a group while a tag filter is set gives contacts with
    // both.
    _selectedGroupId = groupId;
    applyFilterFromTab();
}

void CrmScreen::viewTag(qint64 tagId)
{
    _selectedTagId = tagId;
    applyFilterFromTab();
}

void CrmScreen::applyFilterFromTab()
{
    syncChips();
    // If this changes the tab, currentChanged runs onTabChosen, which can report group or tag
    // failures.
    _tabs->setCurrentIndex(contactsTab);
    _loadContacts();  // without the search text, whatever the field holds
}

QCoro::Task<> CrmScreen::_showContactDetail(int row)
{
    if (row < 0 || row >= _model->size())
        co_return;
    // A copy, so replacing the model's records during the detail request cannot change the contact
    // being opened.
    const CrmContact tapped = _model->at(row);
    // Guards the resumption: the screen may be destroyed while the detail request is pending.
    QPointer<CrmScreen> self(this);
    Json record = tapped.row();
    bool fromRow = true;
    QString detailFailure;
    // Without a usable uid no request is made, and the sheet opens on the row as it was listed.
    if (tapped.hasUsableUid()) {
        Result<Json> detail = co_await CrmRepository::detail(tapped.uid);
        if (!self)
            co_return;
        if (detail) {
            record = detail.take();
            fromRow = false;
        } else {
            // The failure text goes to the sheet, which still opens on the row's own record.
            detailFailure = detail.message();
        }
    }
    // A screen hidden during the wait opens no sheet.
    if (!isVisible())
        co_return;
    auto* sheet = new ContactProfileSheet(this, tapped.uid, std::move(record), fromRow, detailFailure);
    sheet->open();
    emit profileOpened(sheet);
}

void CrmScreen::notesSavedOnRow(const QString& uid, const QString& notes)
{
    const int row = _model->find([&](const CrmContact& c) { return c.uid == uid; });
    if (row < 0)
        return;
    // Works on a copy of the stored row; setRow then keeps the updated record and re-reads the
    // drawn fields from it.
    Json record = _model->at(row).row();
    record["notes"] = notes.toStdString();
    _model->at(row).setRow(record);
    // Tells the model that the row changed so its views redraw it.
    _model->touch(row);
}

void CrmScreen::keyPressEvent(QKeyEvent* event)
{
    // Escape goes back only on a screen shown with a back button and inside a Navigator; otherwise
    // the base page handles it.
    if (event->key() == Qt::Key_Escape && _showBack) {
        if (auto* nav = Navigator::of(this)) {
            nav->pop();
            return;
        }
    }
    DataPage::keyPressEvent(event);
}
