#pragma once
#include "features/crm/CrmRecords.h"
#include "features/crm/CrmTabs.h"
#include "shared/list/RecordModel.h"
#include "shared/page/DataPage.h"

#include <QPointer>

class ChipStrip;
#include <optional>
#include <vector>

class QAbstractButton;
class QPushButton;
class QHBoxLayout;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class RecordList;
class SearchField;
class TabStrip;

namespace crm {
class CreateContactDialog;
class CreateTagDialog;
class ExportContactsDialog;
class ImportContactsDialog;
class ContactProfileSheet;
}  // namespace crm
class FloatingActionButton;

// The Contacts tab's body: search, filter chips and the list with its four faces. Its loads
// are the screen's; Retry and its faces are the page skeleton's.
class ContactsTab : public DataPage {
    Q_OBJECT
public:
    explicit ContactsTab(class CrmScreen* screen);
    SearchField* search() const { return _search; }
    RecordList* list() const { return _list; }
    ChipStrip* chipRow() const { return _chipRow; }

protected:
    QCoro::Task<> load() override;

private:
    friend class CrmScreen;
    CrmScreen* _screen;
    SearchField* _search;
    ChipStrip* _chipRow;
    RecordList* _list = nullptr;
};

// The vendor's CRM workspace: five tabs (Contacts, Groups, Tags, Custom Fields, Analytics),
// Import/Export/Refresh in the title bar and a floating button that follows the tab. The
// shell keeps one alive as its CRM page; opened on its own it has a back button.
class CrmScreen : public DataPage {
    Q_OBJECT
public:
    enum Tab { contactsTab = 0, groupsTab, tagsTab, customFieldsTab, analyticsTab };

    explicit CrmScreen(bool showBack = false, QWidget* parent = nullptr);

    ContactsTab* contacts() const { return _contactsTab; }
    TabStrip* tabs() const { return _tabs; }
    RecordModel<crm::CrmContact>* contactModel() const { return _model; }
    // The groups and tags live once, in their tabs' models (thousands of rows are never copied).
    const std::vector<crm::ContactGroup>& groups() const { return _groupModel->records(); }
    const std::vector<crm::ContactTag>& tags() const { return _tagModel->records(); }
    // Why the last groups or tags load failed; empty once one has been read.
    QString groupsFailure() const { return _groupsFailure; }
    QString tagsFailure() const { return _tagsFailure; }
    std::optional<qint64> selectedGroupId() const { return _selectedGroupId; }
    std::optional<qint64> selectedTagId() const { return _selectedTagId; }
    qint64 totalContacts() const { return _totalContacts; }
    QString searchText() const;

    // Reloads the contacts with the filters set; `query` is the search text when given.
    QCoro::Task<> _loadContacts(std::optional<QString> query = std::nullopt);
    QCoro::Task<> _loadGroups();
    QCoro::Task<> _loadTags();
    QCoro::Task<> _loadCustomFields();
    QCoro::Task<> _loadSegments();
    crm::CrmCardsTab* groupsPage() const { return _groupsTab; }
    crm::CrmCardsTab* tagsPage() const { return _tagsTab; }
    crm::CrmCardsTab* customFieldsPage() const { return _fieldsTab; }
    crm::CrmAnalyticsTab* analyticsPage() const { return _analyticsTab; }
    const std::vector<crm::CustomField>& customFields() const { return _customFields; }
    const crm::CrmFigures& figures() const { return _figures; }
    // "View Contacts" and "Filter Contacts" of the Groups and Tags tabs: set the filter, show
    // the Contacts tab and reload without the search text.
    void viewGroup(qint64 groupId);
    void viewTag(qint64 tagId);
    // Loads the row's detail and opens the profile over the screen.
    QCoro::Task<> _showContactDetail(int row);
    // The four dialogs that add to or copy out of the workspace; each opens at once.
    crm::CreateContactDialog* _showCreateContactDialog();
    crm::CreateTagDialog* _showCreateTagDialog();
    crm::ImportContactsDialog* _showImportContactsDialog();
    crm::ExportContactsDialog* _showExportContactsDialog();
    QToolButton* importButton() const { return _importButton; }
    QToolButton* exportButton() const { return _exportButton; }
    QPushButton* floatingButton() const;

signals:
    // A profile sheet has opened (tests and screenshots wait for it).
    void profileOpened(crm::ContactProfileSheet* sheet);

protected:
    QCoro::Task<> load() override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // A failed groups or tags load, whenever it happened, is told where the user now is: the
    // contacts tab's chips come from both lists and have no error panel of their own.
    void tellListFailures();
    void onTabChosen(int index);
    void updateTabLabels();
    void updateFloatingButton();
    void rebuildChips();
    void syncChips();
    void chooseAll();
    void chooseGroup(qint64 id);
    void chooseTag(qint64 id);
    void applyFilterFromTab();
    void notesSavedOnRow(const QString& uid, const QString& notes);
    // One card tab's load: a failure keeps the cards it had (a red bar when the tab is in
    // view) and shows the error panel only when it had none.
    template <typename Row>
    QCoro::Task<> loadCards(crm::CrmCardsTab* tab, QCoro::Task<Result<std::vector<Row>>> request, QString fallback,
                            std::function<void(std::vector<Row>&&)> apply, std::function<bool()> hasRows);

    bool _showBack;
    TabStrip* _tabs;
    QStackedWidget* _stack;
    ContactsTab* _contactsTab;
    RecordModel<crm::CrmContact>* _model;
    FloatingActionButton* _fab;
    QToolButton* _importButton = nullptr;
    QToolButton* _exportButton = nullptr;
    std::vector<crm::CustomField> _customFields;
    crm::CrmFigures _figures;
    RecordModel<crm::ContactGroup>* _groupModel;
    RecordModel<crm::ContactTag>* _tagModel;
    RecordModel<crm::CustomField>* _fieldModel;
    crm::CrmCardsTab* _groupsTab = nullptr;
    crm::CrmCardsTab* _tagsTab = nullptr;
    crm::CrmCardsTab* _fieldsTab = nullptr;
    crm::CrmAnalyticsTab* _analyticsTab = nullptr;
    std::optional<qint64> _selectedGroupId;
    std::optional<qint64> _selectedTagId;
    qint64 _totalContacts = 0;
    QString _groupsFailure;
    QString _tagsFailure;
    QList<QPair<QAbstractButton*, std::function<bool()>>> _chipStates;

    friend class ContactsTab;
    friend class crm::ContactProfileSheet;
};
