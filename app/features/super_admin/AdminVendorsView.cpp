/*
 * Shows the platform's vendors as cards, with a top bar for search, a status filter and refresh,
 * and the actions each card offers. Search, filter, refresh and each successful status change all
 * call reload(), which runs load() with the current _search and _status. A card's button emits
 * actionClicked and a click on the card emits activated; _swallowActivation keeps a button click
 * from also opening the card's menu. A status change asks for confirmation, then posts
 * setVendorStatus and reloads. A profile is fetched behind a spinner dialog and then opened.
 */
#include "features/super_admin/AdminVendorsView.h"

#include "shared/controls/ChoiceBox.h"
#include "core/time/CorvaniTimezoneFormatter.h"
#include "features/super_admin/AdminGate.h"
#include "features/super_admin/AdminRepository.h"
#include "features/super_admin/AdminWidgets.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/Mnemonics.h"
#include "shared/controls/SearchField.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/Spinner.h"
#include "shared/dialogs/Confirm.h"
#include "shared/dialogs/Sheets.h"
#include "shared/page/Action.h"
#include "ui/theme/AppTheme.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Built outside the coroutine: GCC 12 destroys a braced temporary of a co_await twice.
QCoro::Task<bool> askStatusChange(QWidget* parent, const QString& word, const QString& title, bool destructive)
{
    // Suspending is asked as a destructive question; approving gets the confirm tone instead.
    ConfirmSpec question;
    question.title = word + QStringLiteral(" Vendor?");
    question.message = QStringLiteral("Are you sure you want to %1 \"%2\"?").arg(word, title);
    question.confirmText = word;
    question.destructive = destructive;
    if (!destructive)
        question.confirmTone = Palette::ToneName::confirm;
    return Confirm::ask(parent, question);
}
}  // namespace

AdminVendorsView::AdminVendorsView(QWidget* parent)
    : DataPage(QStringLiteral("Vendors Management"), false, parent), _model(new VendorModel(this)),
      _delegate(new VendorDelegate(_model, this)), _list(new RecordList(_model, _delegate))
{
    setObjectName(QStringLiteral("AdminVendorsView"));
    // Each record's summary is its title and badge, so a vendor "Acme" with status 4 reads "Acme,
    // SUSPENDED".
    _model->setSummary([](const VendorAccount& v) { return v.title + QStringLiteral(", ") + lookOfStatus(v.status).badge; });
    _list->setObjectName(QStringLiteral("vendorList"));
    _list->setCardsOnly(true);
    setTitleArea(buildTopBar());
    setRefreshable(true);
    setEmptyState(QStringLiteral("store"), QStringLiteral("No vendors found matching criteria."), {});
    // A failure shows its message and the page's "Retry", beside the top bar's refresh.
    errorPanel()->setTitle({});
    setContent(_list);

    // This relies on the card's activated signal following actionClicked for the same click.
    // std::exchange then clears the flag on that activation.
    connect(_delegate, &VendorDelegate::actionClicked, this, [this](int row, VendorAction action) {
        _swallowActivation = true;
        runAction(row, action);
    });
    connect(_list, &RecordList::activated, this, [this](int row) {
        if (std::exchange(_swallowActivation, false))
            return;  // the click was on one of the card's buttons
        openActionMenu(row);
    });
    // No request is made unless AdminGate admits this view.
    if (AdminGate::admit(this))
        reload();
}

QWidget* AdminVendorsView::buildTopBar()
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("vendorsTopBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 12, 16, 8);
    row->setSpacing(10);
    _searchField = new SearchField(SearchField::Trigger::onEnter);
    _searchField->setObjectName(QStringLiteral("vendorSearch"));
    _searchField->setPlaceholderText(QStringLiteral("Search vendors by name or store..."));
    row->addWidget(_searchField, 1);
    connect(_searchField, &SearchField::searchRequested, this, [this](const QString& text) {
        // Only Enter triggers a search, and the text is trimmed, so "  acme " is sent as "acme".
        _search = text.trimmed();
        reload();
    });
    _filter = new QComboBox;
    _filter->setObjectName(QStringLiteral("vendorStatusFilter"));
    ChoiceBox::themeList(_filter);
    _filter->setAccessibleName(QStringLiteral("Status filter"));
    _filter->addItem(QStringLiteral("All Statuses"), QStringLiteral("all"));
    _filter->addItem(QStringLiteral("Active Only"), QStringLiteral("active"));
    _filter->addItem(QStringLiteral("Pending Approval"), QStringLiteral("pending"));
    _filter->addItem(QStringLiteral("Suspended"), QStringLiteral("suspended"));
    // The connection is made after the items are added, so filling the box triggers no reload.
    // Each item's data is the status value sent, and "all" leaves the filter out.
    connect(_filter, &QComboBox::currentIndexChanged, this, [this](int index) {
        _status = _filter->itemData(index).toString();
        reload();
    });
    row->addWidget(_filter);
    QToolButton* refresh = AdminWidgets::iconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"),
                                                    QStringLiteral("vendorsRefresh"));
    connect(refresh, &QToolButton::clicked, this, [this] { reload(); });
    row->addWidget(refresh);
    return bar;
}

QCoro::Task<> AdminVendorsView::load()
{
    co_await runLoad<std::vector<VendorAccount>>(AdminRepository::vendors(_search, _status),
                                                 [this](std::vector<VendorAccount>&& rows) {
                                                     _model->setRecords(std::move(rows));
                                                     // The returned flag tells the page whether any rows
                                                     // came back.
                                                     return !_model->isEmpty();
                                                 });
}

void AdminVendorsView::runAction(int row, VendorAction action)
{
    // The row index comes from a card or a menu, so it is checked against the model's current
    // size.
    if (row < 0 || row >= _model->size())
        return;
    const VendorAccount& v = _model->at(row);
    switch (action) {
    case VendorAction::profile: showProfile(v.uid); break;
    case VendorAction::reject:
    // Reject and suspend both send status 4, and approve and reactivate both send 1, so rejecting
    // a pending vendor suspends it.
    case VendorAction::suspend: updateStatus(v.uid, 4, v.title); break;
    case VendorAction::approve:
    case VendorAction::reactivate: updateStatus(v.uid, 1, v.title); break;
    }
}

void AdminVendorsView::openActionMenu(int row)
{
    if (row < 0 || row >= _model->size())
        return;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("vendorActionMenu"));
    // The menu deletes itself when it closes, so nothing else needs to own it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const VendorButton& b : buttonsOf(lookOfStatus(_model->at(row).status))) {
        const VendorAction action = b.action;
        Menus::addAction(menu, b.label, this, [this, row, action] { runAction(row, action); });
    }
    // The menu opens at the centre of the card, mapped from the card view's viewport to global
    // coordinates.
    const QRect rect = _list->cardView()->visualRect(_model->index(row, 0));
    menu->popup(_list->cardView()->viewport()->mapToGlobal(rect.center()));
}

QCoro::Task<> AdminVendorsView::updateStatus(QString uid, int status, QString title)
{
    // For status 4 and title "Acme", the question reads "Are you sure you want to Suspend "Acme"?"
    // and is marked destructive.
    const QString word = status == 1 ? QStringLiteral("Approve / Activate") : QStringLiteral("Suspend");
    // No answer but "yes" while the view is there: the question closes with its page.
    const bool yes = co_await askStatusChange(this, word, title, status != 1);
    if (!yes)
        co_return;
    Action::Steps steps;
    steps.successText = QStringLiteral("Vendor \"%1\" status updated.").arg(title);
    steps.errorFallback = QStringLiteral("Failed to update status.");
    steps.reload = [this] { reload(); };
    // Action::run awaits the request and, going by its steps, shows successText and reloads on
    // success, or errorFallback otherwise.
    co_await Action::run(this, AdminRepository::setVendorStatus(uid, status), std::move(steps));
}

QCoro::Task<> AdminVendorsView::showProfile(QString uid)
{
    // The QPointers tell whether the view or the spinner went away during the wait. Deleting a
    // spinner that is already gone deletes nothing.
    QPointer<AdminVendorsView> self(this);
    QPointer<QDialog> waiting = AdminWidgets::spinnerDialog(this);
    Result<VendorProfile> profile = co_await AdminRepository::vendorProfile(uid);
    delete waiting;
    if (!self)
        co_return;
    // Any failure shows the same fixed message for 4000 ms, whatever the service said.
    if (!profile) {
        MessageBar::show(this, QStringLiteral("Unable to load vendor profile details."), MessageBar::Tone::night, 4000);
        co_return;
    }
    AdminWidgets::openVendorProfile(this, profile.value());
}
