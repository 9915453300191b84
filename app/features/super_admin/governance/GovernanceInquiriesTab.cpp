#include "features/super_admin/governance/AdminSystemGovernanceView.h"
#include "features/super_admin/governance/GovernanceRepository.h"
#include "features/super_admin/governance/GovernanceTabs.h"
#include "features/super_admin/governance/GovernanceWidgets.h"

#include "features/super_admin/AdminWidgets.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/Painting.h"
#include "shared/controls/StatePanels.h"
#include "shared/list/CardColumn.h"
#include "shared/dialogs/Sheets.h"
#include "ui/theme/AppTheme.h"

#include <QPainter>
#include <QVBoxLayout>

using namespace GovernanceWidgets;

namespace GovernanceInquiries {

namespace {

QString messageOf(const Json& inquiry) { return cappedServiceText(cjson::str(inquiry, {"message"}), kMaxMessageBodyChars); }

}  // namespace

QWidget* page(AdminSystemGovernanceView* view, QWidget* host)
{
    const std::vector<Json>& inquiries = view->state().inquiries;
    QVBoxLayout* column = nullptr;
    QWidget* page = tabPage(host, QStringLiteral("inquiriesPage"), column);
    column->setSpacing(8);
    if (const QString& failure = view->state().inquiriesFailure; !failure.isEmpty()) {
        column->addWidget(StatePanel::loadFailure(failure, [view] { view->reload(); }), 1);
        return page;
    }
    if (inquiries.empty()) {
        column->addWidget(AdminWidgets::centredText(QStringLiteral("No inquiries in inbox."), QStringLiteral("inquiriesEmpty")), 1);
        return page;
    }
    // A thousand long messages: a model and a delegate measure and paint the cards in view.
    auto* cards = new CardColumn(page);
    cards->setObjectName(QStringLiteral("inquiryCards"));
    column->addWidget(cards, 1);
    const QFont base = cards->font();
    auto blocks = [view, base](int i) -> QList<CardColumn::Block> {
        const std::vector<Json>& rows = view->state().inquiries;
        if (i >= int(rows.size()))
            return {};  // the page is rebuilt with the new list a turn later
        const Json& inquiry = rows[size_t(i)];
        // The resolved mark sits beside the title.
        const int mark = inquiryResolved(inquiry) ? 32 : 0;
        return {{cappedServiceText(inquiryTitle(inquiry)), Paint::font(base, 14, true), Palette::ink, mark},
                {messageOf(inquiry), Paint::font(base, 13), Palette::ink, 0},
                {cappedServiceText(inquiryStatusLine(inquiry)), Paint::font(base, 12), Palette::muted, 0}};
    };
    std::vector<qsizetype> lengths;  // of the messages as shown, in characters
    lengths.reserve(inquiries.size());
    QStringList keys;
    keys.reserve(qsizetype(inquiries.size()));
    for (const Json& inquiry : inquiries) {
        keys << cjson::identifier(inquiry, {"uid"});
        const auto message = inquiry.is_object() ? inquiry.find("message") : inquiry.end();
        lengths.push_back(message != inquiry.end() && message->is_string()
                              ? qMin(utf8Characters(message->get_ref<const std::string&>()), kMaxMessageBodyChars)
                              : 0);
    }
    // The card's padding, title and status lines and the actions' row.
    constexpr int kChrome = 2 * 10 + 2 * 20 + 2 * CardColumn::kBlockSpacing + CardColumn::kActionHeight + CardColumn::kActionSpacing;
    constexpr int kSide = 2 * 26;
    const QFontMetrics metrics(Paint::font(base, 13));
    cards->setTextCards(blocks, [lengths = std::move(lengths), advance = metrics.averageCharWidth(), line = metrics.lineSpacing()](int i, int width) {
        return kChrome + CardColumn::estimatedTextHeight(advance, line, lengths[size_t(i)], width - kSide);
    }, [view](QPainter* painter, const QRect& body, int i) {
        const std::vector<Json>& rows = view->state().inquiries;
        if (i < int(rows.size()) && inquiryResolved(rows[size_t(i)]))
            painter->drawPixmap(QRect(body.right() - 23, body.top(), 24, 24),
                                Icons::pixmap(QStringLiteral("check-circle"), Palette::confirm, 24, painter->device()->devicePixelRatioF()));
    });
    cards->setActions([view](int i) -> QList<CardColumn::Action> {
        const std::vector<Json>& rows = view->state().inquiries;
        if (i >= int(rows.size()) || inquiryResolved(rows[size_t(i)]))
            return {};
        return {{QStringLiteral("Resolve Inquiry"), QStringLiteral("resolveInquiry"), [view](int row) { resolve(view, row); }}};
    });
    static_cast<TextRowsModel*>(cards->model())->setRows(int(inquiries.size()), [view](int i) {
        const std::vector<Json>& rows = view->state().inquiries;
        if (i >= int(rows.size()))
            return QString();
        const Json& inquiry = rows[size_t(i)];
        return inquiryTitle(inquiry) + QStringLiteral(". ") + inquiryStatusLine(inquiry) + QStringLiteral(". ") + messageOf(inquiry);
    }, std::move(keys));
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
