#include "features/super_admin/governance/AdminSystemGovernanceView.h"
#include "features/super_admin/governance/GovernanceRepository.h"
#include "features/super_admin/governance/GovernanceTabs.h"
#include "features/super_admin/governance/GovernanceWidgets.h"

#include "features/super_admin/AdminWidgets.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/ServiceText.h"
#include "shared/list/LazyColumn.h"
#include "shared/dialogs/Sheets.h"
#include "ui/theme/AppTheme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace GovernanceWidgets;

namespace GovernanceInquiries {

namespace {

QWidget* inquiryCard(AdminSystemGovernanceView* view, int i)
{
    const std::vector<Json>& inquiries = view->state().inquiries;
    QFrame* card = AdminWidgets::card(QStringLiteral("inquiryCard"));
    if (i >= int(inquiries.size()))
        return card;  // the page is rebuilt with the new list a turn later
    const Json& inquiry = inquiries[size_t(i)];
    auto* row = new QHBoxLayout;
    auto* text = new QVBoxLayout;
    text->addWidget(named(Labels::wrapped(inquiryTitle(inquiry), QStringLiteral("value")), QStringLiteral("inquiryTitle")));
    text->addWidget(named(Labels::longForm(cjson::str(inquiry, {"message"})), QStringLiteral("inquiryMessage")));
    text->addWidget(named(Labels::wrapped(inquiryStatusLine(inquiry), QStringLiteral("muted")), QStringLiteral("inquiryStatus")));
    row->addLayout(text, 1);
    if (inquiryResolved(inquiry)) {
        QLabel* mark = AdminWidgets::iconLabel(QStringLiteral("check-circle"), Palette::confirm, 24);
        mark->setObjectName(QStringLiteral("inquiryResolvedMark"));
        mark->setAccessibleName(QStringLiteral("Resolved"));
        row->addWidget(mark, 0, Qt::AlignTop);
    } else {
        QToolButton* resolveButton = AdminWidgets::iconButton(QStringLiteral("reply"), QStringLiteral("Resolve Inquiry"),
                                                              QStringLiteral("resolveInquiry"));
        resolveButton->setIcon(Icons::icon(QStringLiteral("reply"), Palette::accent, 20));
        QObject::connect(resolveButton, &QToolButton::clicked, view, [view, i] { resolve(view, i); });
        row->addWidget(resolveButton, 0, Qt::AlignTop);
    }
    static_cast<QVBoxLayout*>(card->layout())->addLayout(row);
    return card;
}

}  // namespace

QWidget* page(AdminSystemGovernanceView* view, QWidget* host)
{
    const std::vector<Json>& inquiries = view->state().inquiries;
    QVBoxLayout* column = nullptr;
    QWidget* page = tabPage(host, QStringLiteral("inquiriesPage"), column);
    column->setSpacing(8);
    if (inquiries.empty()) {
        column->addWidget(AdminWidgets::centredText(QStringLiteral("No inquiries in inbox."), QStringLiteral("inquiriesEmpty")), 1);
        return page;
    }
    // A thousand long messages: only the cards in view are built and measured.
    auto* cards = new LazyColumn(page);
    cards->setObjectName(QStringLiteral("inquiryCards"));
    column->addWidget(cards);
    // The card's padding, title and status lines, and the button's column beside the text.
    constexpr int kChrome = 2 * 14 + 2 * 8 + 2 * 24;
    constexpr int kSide = 2 * 16 + 40;
    const QFontMetrics metrics = page->fontMetrics();
    std::vector<qsizetype> lengths;  // of the messages as shown, from their bytes
    lengths.reserve(inquiries.size());
    for (const Json& inquiry : inquiries) {
        const auto message = inquiry.is_object() ? inquiry.find("message") : inquiry.end();
        lengths.push_back(message != inquiry.end() && message->is_string()
                              ? qMin(qsizetype(message->get_ref<const std::string&>().size()), kMaxMessageBodyChars)
                              : 0);
    }
    cards->setRows(
        int(inquiries.size()), [view](int i) { return inquiryCard(view, i); },
        [lengths = std::move(lengths), metrics](int i, int width) {
            return kChrome + LazyColumn::estimatedTextHeight(metrics, lengths[size_t(i)], width - kSide);
        },
        8);
    column->addStretch(1);
    return page;
}

FormDialog* resolve(AdminSystemGovernanceView* view, int row)
{
    const std::vector<Json>& inquiries = view->state().inquiries;
    if (row < 0 || row >= int(inquiries.size()))
        return nullptr;
    const QString uid = cjson::identifier(inquiries[size_t(row)], {"uid"});
    auto* dialog = new FormDialog(view, QStringLiteral("Resolve Inquiry"), QStringLiteral("Mark Resolved"));
    dialog->setObjectName(QStringLiteral("resolveInquiryDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumWidth(420);
    dialog->body()->addWidget(Labels::wrapped(QStringLiteral("Mark inquiry as Resolved (3) and add notes:")));
    auto* notes = new CorvaniTextField(QStringLiteral("Admin Resolution Notes"), {});
    notes->setObjectName(QStringLiteral("inquiryNotes"));
    dialog->body()->addWidget(notes);
    dialog->setAction([view, notes, uid]() -> QCoro::Task<bool> {
        const QString text = notes->text();
        Action::Steps steps = standardSteps(view, QStringLiteral("Inquiry updated."));
        const std::optional<bool> done = co_await Action::run(view, GovernanceRepository::resolveInquiry(uid, text), std::move(steps));
        co_return done.has_value();
    });
    dialog->open();
    return dialog;
}

}  // namespace GovernanceInquiries
