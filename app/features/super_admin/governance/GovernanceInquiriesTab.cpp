#include "features/super_admin/governance/AdminSystemGovernanceView.h"
#include "features/super_admin/governance/GovernanceRepository.h"
#include "features/super_admin/governance/GovernanceTabs.h"
#include "features/super_admin/governance/GovernanceWidgets.h"

#include "features/super_admin/AdminWidgets.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/dialogs/Sheets.h"
#include "ui/theme/AppTheme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace GovernanceWidgets;

namespace GovernanceInquiries {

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
    for (int i = 0; i < int(inquiries.size()); ++i) {
        const Json& inquiry = inquiries[size_t(i)];
        QFrame* card = AdminWidgets::card(QStringLiteral("inquiryCard"));
        column->addWidget(card);  // filled in place: see tabPage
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
    }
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
