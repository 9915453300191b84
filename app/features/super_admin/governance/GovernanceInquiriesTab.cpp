/*
 * Builds the inquiries tab page and the dialog that resolves one inquiry. page reads the view's
 * current inquiries part: a failed part gets the shared failure page, an empty list a centred
 * note, and otherwise a CardColumn whose callbacks supply each card's text blocks, an estimated
 * height, a painted resolved mark and its action. Every callback looks the rows up again through
 * rowsShown at call time instead of capturing them, and checks the index against them, since a
 * reload can replace the state before the page is rebuilt. resolve opens a form that sends the
 * notes for one inquiry's key through Action::run.
 */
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

QWidget* page(AdminSystemGovernanceView* view, QWidget* host)
{
    // A failed part shows its message on the shared failure page instead of cards.
    if (const Result<InquiryRows>& part = view->state().inquiries; !part)
        return failedPage(view, host, QStringLiteral("inquiriesPage"), part.message());
    const InquiryRows& inquiries = view->state().inquiries.value();
    QVBoxLayout* column = nullptr;
    QWidget* page = tabPage(host, QStringLiteral("inquiriesPage"), column);
    column->setSpacing(8);
    if (inquiries.rows.empty()) {
        column->addWidget(AdminWidgets::centredText(QStringLiteral("No inquiries in inbox."), QStringLiteral("inquiriesEmpty")), 1);
        return page;
    }
    // A thousand long messages: a model and a delegate measure and paint the cards in view. The
    // records come read and capped from the reader thread; the page walks none of them.
    auto* cards = new CardColumn(page);
    cards->setObjectName(QStringLiteral("inquiryCards"));
    column->addWidget(cards, 1);
    const QFont base = cards->font();
    auto blocks = [view, base](int i) -> QList<CardColumn::Block> {
        const std::vector<InquiryLook>& rows = rowsShown(view->state().inquiries);
        if (i >= int(rows.size()))
            return {};  // the page is rebuilt with the new list a turn later
        const InquiryLook& inquiry = rows[size_t(i)];
        // The resolved mark sits beside the title.
        const int mark = inquiry.resolved ? 32 : 0;
        return {{inquiry.title, Paint::font(base, 14, true), Palette::ink, mark},
                {inquiry.message, Paint::font(base, 13), Palette::ink, 0},
                {cappedServiceText(inquiry.statusLine()), Paint::font(base, 12), Palette::muted, 0}};
    };
    // The card's padding, title and status lines and the actions' row.
    constexpr int kChrome = 2 * 10 + 2 * 20 + 2 * CardColumn::kBlockSpacing + CardColumn::kActionHeight + CardColumn::kActionSpacing;
    constexpr int kSide = 2 * 26;
    const QFontMetrics metrics(Paint::font(base, 13));
    // A card's height is estimated from its message length alone, using the 13-point font's
    // average character width and line spacing over the width less kSide (52), so no text is laid
    // out just to size a card.
    cards->setTextCards(blocks, [view, advance = metrics.averageCharWidth(), line = metrics.lineSpacing()](int i, int width) {
        const std::vector<InquiryLook>& rows = rowsShown(view->state().inquiries);
        // An index past the current rows is estimated as an empty message, which leaves only the
        // chrome.
        const qsizetype length = i < int(rows.size()) ? rows[size_t(i)].message.size() : 0;
        return kChrome + CardColumn::estimatedTextHeight(advance, line, length, width - kSide);
    }, [view](QPainter* painter, const QRect& body, int i) {
        const std::vector<InquiryLook>& rows = rowsShown(view->state().inquiries);
        if (i < int(rows.size()) && rows[size_t(i)].resolved)
            painter->drawPixmap(QRect(body.right() - 23, body.top(), 24, 24),
                                Icons::pixmap(QStringLiteral("check-circle"), Palette::confirm, 24, painter->device()->devicePixelRatioF()));
    });
    cards->setActions([view](int i) -> QList<CardColumn::Action> {
        const std::vector<InquiryLook>& rows = rowsShown(view->state().inquiries);
        // A resolved inquiry has no action, so the card offers no second resolve.
        if (i >= int(rows.size()) || rows[size_t(i)].resolved)
            return {};
        return {{QStringLiteral("Resolve Inquiry"), QStringLiteral("resolveInquiry"), [view](int row) { resolve(view, row); }}};
    });
    // The row count comes from the list captured at build time, while each row's text is read from
    // the state when asked; the inquiries' keys go along with the rows.
    static_cast<TextRowsModel*>(cards->model())->setRows(int(inquiries.rows.size()), [view](int i) {
        const std::vector<InquiryLook>& rows = rowsShown(view->state().inquiries);
        if (i >= int(rows.size()))
            return QString();
        const InquiryLook& inquiry = rows[size_t(i)];
        return inquiry.title + QStringLiteral(". ") + inquiry.statusLine() + QStringLiteral(". ") + inquiry.message;
    }, inquiries.keys);
    return page;
}

FormDialog* resolve(AdminSystemGovernanceView* view, int row)
{
    const Result<InquiryRows>& part = view->state().inquiries;
    // A failed part or a row out of range opens nothing and returns nullptr.
    if (!part || row < 0 || row >= int(part.value().rows.size()))
        return nullptr;
    // The key is copied now, so the dialog acts on this inquiry even if the state is replaced
    // while it is open.
    const QString uid = part.value().keys.at(row);
    auto* dialog = new FormDialog(view, QStringLiteral("Resolve Inquiry"), QStringLiteral("Mark Resolved"));
    dialog->setObjectName(QStringLiteral("resolveInquiryDialog"));
    // The dialog frees itself when closed, so the returned pointer is valid only until then.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumWidth(420);
    dialog->body()->addWidget(Labels::wrapped(QStringLiteral("Mark inquiry as Resolved (3) and add notes:")));
    auto* notes = new CorvaniTextField(QStringLiteral("Admin Resolution Notes"), {});
    notes->setObjectName(QStringLiteral("inquiryNotes"));
    dialog->body()->addWidget(notes);
    dialog->setAction([view, notes, uid]() -> QCoro::Task<bool> {
        // The notes are read when the action runs, not when the dialog opens.
        const QString text = notes->text();
        Action::Steps steps = standardSteps(view, QStringLiteral("Inquiry updated."));
        const std::optional<bool> done = co_await Action::run(view, GovernanceRepository::resolveInquiry(uid, text), std::move(steps));
        // The action counts as done whenever Action::run yields a value, whether that value is
        // true or false.
        co_return done.has_value();
    });
    dialog->open();
    return dialog;
}

}  // namespace GovernanceInquiries
