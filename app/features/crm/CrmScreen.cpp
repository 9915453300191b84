#include "features/crm/CrmScreen.h"

#include "features/crm/ContactProfileSheet.h"
#include "features/crm/CrmRepository.h"
#include "features/crm/CrmWidgets.h"
#include "shared/controls/Badge.h"
#include "shared/controls/SearchField.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TabStrip.h"
#include "shared/controls/TitleBar.h"
#include "shared/list/RecordList.h"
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
    const int left = avatar.right() + 14;
    const int right = body.right() - chevron - 8;
    p->drawPixmap(body.right() - chevron, body.center().y() - chevron / 2,
                  crm::pixmap(QStringLiteral("chevron-right"), Palette::mutedLight, chevron, p->device()->devicePixelRatioF()));

    // Title line: the name, then the stage badge when there is one.
    QFont name = option.font;
    name.setPixelSize(15);
    name.setBold(true);
    const QFontMetrics nameMetrics(name);
    QFont small = option.font;
    small.setPixelSize(11);
    small.setBold(true);
    const QFontMetrics smallMetrics(small);
    const int badgeWidth = c.stage.isEmpty() ? 0 : smallMetrics.horizontalAdvance(c.stage) + 14;
    const int top = c.rowTags.isEmpty() ? body.center().y() - 21 : body.top() + 2;
    const QString shownName = c.fullName.isEmpty() ? QStringLiteral("Unnamed contact") : c.fullName;
    const int nameRoom = qMax(40, right - left - (badgeWidth ? badgeWidth + 8 : 0));
    const QString elided = nameMetrics.elidedText(shownName, Qt::ElideRight, nameRoom);
    p->setFont(name);
    p->setPen(c.fullName.isEmpty() ? Palette::muted : Palette::ink);
    const QRect nameRect(left, top, nameMetrics.horizontalAdvance(elided), 22);
    p->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, elided);
    if (badgeWidth) {
        const QRect badge(nameRect.right() + 8, top + 2, qMin(badgeWidth, right - nameRect.right() - 8), 18);
        QColor tint = colours::stage;
        tint.setAlpha(30);
        p->setPen(Qt::NoPen);
        p->setBrush(tint);
        p->drawRoundedRect(badge, 9, 9);
        p->setFont(small);
        p->setPen(colours::stage);
        p->drawText(badge.adjusted(7, 0, -7, 0), Qt::AlignCenter,
                    smallMetrics.elidedText(c.stage, Qt::ElideRight, badge.width() - 14));
    }

    QFont phone = option.font;
    phone.setPixelSize(13);
    p->setFont(phone);
    p->setPen(Palette::muted);
    p->drawText(QRect(left, top + 22, right - left, 20), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(phone).elidedText(c.phone, Qt::ElideRight, right - left));
    if (!c.rowTags.isEmpty())
        paintChips(p, QRect(left, top + 46, right - left, 20), c.rowTags, kDefaultTagColour);
}

QPushButton* makeChip(const QString& key, const QString& label)
{
    auto* chip = new QPushButton(QString(label).replace(QLatin1Char('&'), QLatin1String("&&")));
    chip->setObjectName(QStringLiteral("chip_") + key);
    chip->setProperty("chip", true);
    chip->setCheckable(true);
    chip->setAutoDefault(true);
    chip->setFocusPolicy(Qt::StrongFocus);
    chip->setCursor(Qt::PointingHandCursor);
    // A selected chip is bold: keep room for that so its text is never cut.
    chip->ensurePolished();
    QFont bold = chip->font();
    bold.setWeight(QFont::DemiBold);
    chip->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(chip->text()) + 36);
    return chip;
}

// The panel of a tab whose body comes later.
QWidget* placeholderTab(const QString& name, const QString& icon)
{
    auto* panel = new StatePanel(StatePanel::Kind::empty);
    panel->setIcon(icon);
    panel->setTitle(name);
    return panel;
}

}  // namespace

// --- ContactsTab ---------------------------------------------------------------------------

ContactsTab::ContactsTab(CrmScreen* screen)
    : DataPage(QString(), false), _screen(screen), _search(new SearchField), _chipRow(new QScrollArea),
      _chips(new QWidget), _chipLayout(new QHBoxLayout(_chips))
{
    setObjectName(QStringLiteral("contactsTab"));
    titleBar()->hide();
    setFocusPolicy(Qt::NoFocus);

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("contactsHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("QWidget#contactsHeader { background: %1; border-bottom: 1px solid %2; }")
                              .arg(AppTheme::hex(Palette::surface), AppTheme::hex(Palette::border)));
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(16, 12, 16, 10);
    column->setSpacing(10);
    _search->setObjectName(QStringLiteral("contactSearch"));
    _search->setPlaceholderText(QStringLiteral("Search contacts by name, phone or email..."));
    column->addWidget(_search);

    _chipRow->setObjectName(QStringLiteral("filterChips"));
    _chipRow->setWidgetResizable(true);
    _chipRow->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _chipRow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _chipRow->setFrameShape(QFrame::NoFrame);
    _chipLayout->setContentsMargins(0, 2, 0, 2);
    _chipLayout->setSpacing(8);
    _chipRow->setWidget(_chips);
    _chipRow->setFixedHeight(50);
    _chipRow->hide();
    column->addWidget(_chipRow);
    setHeader(header);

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
      _stack(new QStackedWidget), _model(new RecordModel<CrmContact>(this))
{
    setObjectName(QStringLiteral("CrmScreen"));
    _model->setSummary([](const CrmContact& c) { return c.fullName; });

    _importButton = titleBar()->addAction(QStringLiteral("upload"), QStringLiteral("Import Contacts"), [] {});
    _importButton->setIcon(crm::icon(QStringLiteral("upload"), Palette::ink, 20));
    _importButton->setObjectName(QStringLiteral("importContactsButton"));
    _exportButton = titleBar()->addAction(QStringLiteral("download"), QStringLiteral("Export Contacts"), [] {});
    _exportButton->setObjectName(QStringLiteral("exportContactsButton"));
    // The import and export dialogs are not part of this build yet.
    _importButton->setEnabled(false);
    _exportButton->setEnabled(false);
    setRefreshable(true);
    refreshButton()->setToolTip(QStringLiteral("Refresh"));

    _tabs->setObjectName(QStringLiteral("crmTabs"));
    _tabs->setTabs({QStringLiteral("Contacts (0)"), QStringLiteral("Groups (0)"), QStringLiteral("Tags (0)"),
                    QStringLiteral("Custom Fields"), QStringLiteral("Analytics")});
    auto* tabRow = new QWidget;
    tabRow->setObjectName(QStringLiteral("crmTabRow"));
    tabRow->setAttribute(Qt::WA_StyledBackground);
    tabRow->setStyleSheet(QStringLiteral("QWidget#crmTabRow { background: %1; border-bottom: 1px solid %2; }")
                              .arg(AppTheme::hex(Palette::surface), AppTheme::hex(Palette::border)));
    auto* tabLayout = new QHBoxLayout(tabRow);
    tabLayout->setContentsMargins(8, 0, 8, 0);
    tabLayout->addWidget(_tabs);
    tabLayout->addStretch(1);
    setHeader(tabRow);

    _contactsTab = new ContactsTab(this);
    _stack->addWidget(_contactsTab);
    _stack->addWidget(placeholderTab(QStringLiteral("Groups"), QStringLiteral("folder")));
    _stack->addWidget(placeholderTab(QStringLiteral("Tags"), QStringLiteral("tag")));
    _stack->addWidget(placeholderTab(QStringLiteral("Custom Fields"), QStringLiteral("sliders")));
    _stack->addWidget(placeholderTab(QStringLiteral("Analytics"), QStringLiteral("chart")));
    setContent(_stack);
    showContent();

    _fab = new FloatingActionButton(this);
    connect(_tabs, &QTabBar::currentChanged, this, &CrmScreen::onTabChosen);
    connect(_contactsTab->_search, &SearchField::searchRequested, this, [this](const QString& text) {
        // The clear button and Esc search for "" : the load then carries no search.
        _loadContacts(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    });
    connect(_contactsTab->_list, &RecordList::activated, this, [this](int row) { _showContactDetail(row); });
    rebuildChips();
    updateFloatingButton();

    _loadContacts();
    _loadGroups();
    _loadTags();
}

QString CrmScreen::searchText() const { return _contactsTab->_search->text(); }

QCoro::Task<> CrmScreen::_loadContacts(std::optional<QString> query)
{
    const QueryParams params = CrmRepository::contactsQuery(query, _selectedGroupId, _selectedTagId);
    co_await _contactsTab->runLoad<ContactsPage>(CrmRepository::contacts(params), [this](ContactsPage&& page) {
        _totalContacts = page.total;
        _model->setRecords(std::move(page.rows));
        updateTabLabels();
        return !_model->isEmpty();
    });
}

QCoro::Task<> CrmScreen::_loadGroups()
{
    QPointer<CrmScreen> self(this);
    Result<std::vector<ContactGroup>> result = co_await CrmRepository::groups();
    if (!self || !result)
        co_return;  // a failed load keeps the list it had
    _groups = result.take();
    updateTabLabels();
    rebuildChips();
}

QCoro::Task<> CrmScreen::_loadTags()
{
    QPointer<CrmScreen> self(this);
    Result<std::vector<ContactTag>> result = co_await CrmRepository::tags();
    if (!self || !result)
        co_return;
    _tags = result.take();
    updateTabLabels();
    rebuildChips();
}

QCoro::Task<> CrmScreen::load()
{
    switch (_tabs->currentIndex()) {
    case contactsTab: return _loadContacts(searchText());
    case groupsTab: return _loadGroups();
    case tagsTab: return _loadTags();
    default: return DataPage::load();  // their bodies load nothing yet
    }
}

void CrmScreen::onTabChosen(int index)
{
    _stack->setCurrentIndex(index);
    updateFloatingButton();
    if (index == groupsTab && _groups.empty())
        _loadGroups();
    else if (index == tagsTab && _tags.empty())
        _loadTags();
}

void CrmScreen::updateTabLabels()
{
    _tabs->setTabText(contactsTab, QStringLiteral("Contacts (%1)").arg(_totalContacts));
    _tabs->setTabText(groupsTab, QStringLiteral("Groups (%1)").arg(_groups.size()));
    _tabs->setTabText(tagsTab, QStringLiteral("Tags (%1)").arg(_tags.size()));
}

void CrmScreen::updateFloatingButton()
{
    const int tab = _tabs->currentIndex();
    _fab->setVisible(tab == contactsTab || tab == tagsTab);
    if (tab == contactsTab)
        _fab->setAction(QStringLiteral("person-add"), QStringLiteral("New Contact"));
    else if (tab == tagsTab)
        _fab->setAction(QStringLiteral("tag"), QStringLiteral("New Tag"));
    // The create-contact and create-tag dialogs are not part of this build yet.
    _fab->setEnabled(false);
}

void CrmScreen::rebuildChips()
{
    ContactsTab* tab = _contactsTab;
    while (QLayoutItem* item = tab->_chipLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    _chipStates.clear();
    tab->_chipRow->setVisible(!_groups.empty() || !_tags.empty());
    if (_groups.empty() && _tags.empty())
        return;
    auto add = [&](QPushButton* chip, std::function<void()> onClick, std::function<bool()> isSelected) {
        tab->_chipLayout->addWidget(chip);
        chip->show();
        connect(chip, &QPushButton::clicked, this, std::move(onClick));
        _chipStates.append({chip, std::move(isSelected)});
    };
    add(makeChip(QStringLiteral("all"), QStringLiteral("All Contacts")), [this] { chooseAll(); },
        [this] { return !_selectedGroupId && !_selectedTagId; });
    // Only an integer id can filter; other rows get no chip.
    for (const ContactGroup& g : _groups)
        if (g.id)
            add(makeChip(QStringLiteral("group_%1").arg(*g.id), QStringLiteral("Group: ") + g.title),
                [this, id = *g.id] { chooseGroup(id); }, [this, id = *g.id] { return _selectedGroupId == id; });
    for (const ContactTag& t : _tags)
        if (t.id)
            add(makeChip(QStringLiteral("tag_%1").arg(*t.id), QStringLiteral("Tag: ") + t.title),
                [this, id = *t.id] { chooseTag(id); }, [this, id = *t.id] { return _selectedTagId == id; });
    tab->_chipLayout->addStretch(1);
    syncChips();
}

void CrmScreen::syncChips()
{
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
    _tabs->setCurrentIndex(contactsTab);
    _loadContacts();  // without the search text, whatever the field holds
}

QCoro::Task<> CrmScreen::_showContactDetail(int row)
{
    if (row < 0 || row >= _model->size())
        co_return;
    const CrmContact tapped = _model->at(row);
    QPointer<CrmScreen> self(this);
    Json record = tapped.row;
    bool fromRow = true;
    if (tapped.hasUsableUid()) {
        Result<Json> detail = co_await CrmRepository::detail(tapped.uid);
        if (!self)
            co_return;
        if (detail) {
            record = detail.take();
            fromRow = false;
        }
    }
    if (!isVisible())
        co_return;
    auto* sheet = new ContactProfileSheet(this, tapped.uid, std::move(record), fromRow);
    sheet->open();
    emit profileOpened(sheet);
}

void CrmScreen::notesSavedOnRow(const QString& uid, const QString& notes)
{
    const int row = _model->find([&](const CrmContact& c) { return c.uid == uid; });
    if (row < 0)
        return;
    _model->at(row).row["notes"] = notes.toStdString();
    _model->touch(row);
}

void CrmScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && _showBack) {
        if (auto* nav = Navigator::of(this)) {
            nav->pop();
            return;
        }
    }
    DataPage::keyPressEvent(event);
}
