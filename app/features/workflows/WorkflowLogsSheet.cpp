/*
 * Shows the execution history of one workflow in a sheet with a header, a refresh button and four
 * stacked faces: loading spinner, error panel, empty note and card list. Each load bumps a ticket
 * so only the newest fetch changes the face. A custom delegate paints each execution as a card;
 * failed runs with an error text get a taller card holding the error and a retry button. Clicks on
 * that button and the Return, Enter or R keys reach `retryExecution` through event filters. The
 * execution being retried is marked in `_retrying`, which the delegate reads to draw its button
 * busy.
 */
#include "features/workflows/WorkflowLogsSheet.h"

#include "features/workflows/WorkflowsRepository.h"
#include "features/workflows/WorkflowsScreen.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/Painting.h"
#include "shared/controls/Spinner.h"
#include "shared/controls/StatePanels.h"
#include "shared/list/RecordList.h"
#include "ui/theme/AppTheme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include "shared/page/Action.h"
#include "shared/list/RecordViews.h"

#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Execution cards grow when they carry a failure text and its retry button.
class ExecutionDelegate : public CardDelegate {
public:
    // Passes 76 as the card height to the base delegate; `sizeHint` below overrides it per row.
    ExecutionDelegate(const WorkflowLogsSheet* sheet, QObject* parent)
        : CardDelegate(76, {}, parent), _sheet(sheet)
    {
    }
    // A failed run with an error text gets 156 px (76 plus room for the 36 px error panel and the
    // 30 px button); every other run gets 76.
    static int heightFor(const WorkflowExecution& e) { return e.failed() && !e.error.isEmpty() ? 156 : 76; }
    // Bottom-right 150×30 box of the card body. The `+ 1` makes up for QRect's inclusive
    // `right()`: a body from x 0 and 400 wide has right 399, so the box spans 250 to 399.
    static QRect retryRect(const QRect& body) { return {body.right() - 150 + 1, body.bottom() - 30 + 1, 150, 30}; }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* model = static_cast<const ExecutionModel*>(index.model());
        // Each row's height follows its own execution, plus the gap between cards.
        return {option.rect.width(), heightFor(model->at(index.row())) + kGap};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        CardDelegate::paint(p, option, index);
        const auto* model = static_cast<const ExecutionModel*>(index.model());
        const WorkflowExecution& e = model->at(index.row());
        const QRect body = CardDelegate::bodyRect(option.rect);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QColor color = WorkflowsScreen::executionColour(e);
        if (e.failed()) {
            QPainterPath edge;
            // The outline follows the card's rounded edge, inset 13 px on the sides and by half
            // the gap plus 1 px vertically.
            edge.addRoundedRect(QRectF(option.rect).adjusted(13, kGap / 2.0 + 1, -13, -kGap / 2.0 - 1), Metrics::cardRadius, Metrics::cardRadius);
            p->setPen(QPen(Paint::tint(color, 0.45), 1.5));
            p->drawPath(edge);
        }
        p->drawPixmap(QRect(body.left(), body.top() + 1, 20, 20),
                      Icons::pixmap(e.failed() ? QStringLiteral("alert") : QStringLiteral("check-circle"), color, 20, p->device()->devicePixelRatioF()));
        p->setFont(Paint::font(option.font, 13, true));
        p->setPen(color);
        p->drawText(QRect(body.left() + 28, body.top(), body.width() - 120, 22), Qt::AlignLeft | Qt::AlignVCenter, e.statusText());
        p->setFont(Paint::font(option.font, 12));
        p->setPen(Palette::muted);
        p->drawText(QRect(body.right() - 110 + 1, body.top(), 110, 22), Qt::AlignRight | Qt::AlignVCenter, e.duration);
        p->drawText(QRect(body.left(), body.top() + 28, body.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
                    QStringLiteral("Executed: ") + e.executedAt);
        if (e.failed() && !e.error.isEmpty()) {
            const QRect panel(body.left(), body.top() + 52, body.width(), 36);
            QPainterPath path;
            path.addRoundedRect(QRectF(panel), 8, 8);
            p->fillPath(path, Paint::tint(color, 0.08));
            p->setPen(color);
            p->drawText(panel.adjusted(10, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter,
                        Paint::elided(QFontMetrics(p->font()), e.error, Qt::ElideRight, panel.width() - 20));
            const QRect button = retryRect(body);
            // A retry is shown running only when this execution has an identifier and its text
            // equals the sheet's `_retrying`. A null identifier is never shown busy.
            const bool busy = !e.identifier.is_null() && _sheet->retrying() == cjson::toText(e.identifier);
            QPainterPath round;
            round.addRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
            p->fillPath(round, busy ? Palette::border : Paint::tint(color, 0.12));
            p->setPen(busy ? Palette::muted : color);
            p->setFont(Paint::font(option.font, 12, true));
            if (busy) {
                p->setPen(QPen(Palette::muted, 2));
                // Qt measures arc angles in sixteenths of a degree, so this draws a 270°
                // spinner-like arc in place of the refresh icon.
                p->drawArc(QRect(button.left() + 12, button.center().y() - 7, 14, 14), 0, 270 * 16);
            } else {
                p->drawPixmap(QRect(button.left() + 10, button.center().y() - 8, 16, 16),
                              Icons::pixmap(QStringLiteral("refresh"), color, 16, p->device()->devicePixelRatioF()));
            }
            p->drawText(button.adjusted(32, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Retry Execution"));
        }
        p->restore();
    }

private:
    const WorkflowLogsSheet* _sheet;
};


}  // namespace

// The model is parented to the sheet. The list is placed in the stacked widget, which becomes its
// parent.
WorkflowLogsSheet::WorkflowLogsSheet(AutomationWorkflow workflow, QWidget* parent)
    : QWidget(parent), _workflow(std::move(workflow)), _faces(new QStackedWidget), _error(new StatePanel(StatePanel::Kind::error)),
      _empty(Labels::wrapped(QStringLiteral("No execution records yet for this workflow."), QStringLiteral("muted"))),
      _model(new ExecutionModel(this)), _list(new RecordListView)
{
    setObjectName(QStringLiteral("workflowLogsSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(Icons::pixmap(QStringLiteral("receipt"), Palette::accent, 22, devicePixelRatioF()));
    header->addWidget(icon);
    auto* heading = Labels::plain(QStringLiteral("Execution History (") + _workflow.title + QLatin1Char(')'), QStringLiteral("title"));
    heading->setObjectName(QStringLiteral("historyTitle"));
    // The Ignored policy keeps a long workflow title from widening the sheet.
    heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(heading, 1);
    auto* refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("historyRefresh"));
    refresh->setIcon(Icons::icon(QStringLiteral("refresh"), Palette::ink, 20));
    refresh->setToolTip(QStringLiteral("Refresh"));
    connect(refresh, &QToolButton::clicked, this, &WorkflowLogsSheet::loadLogs);
    header->addWidget(refresh);
    column->addLayout(header);
    column->addWidget(Looks::divider());
    column->addWidget(_faces, 1);

    auto* spinnerBox = new QWidget;
    (new QVBoxLayout(spinnerBox))->addWidget(new Spinner(28, 3), 0, Qt::AlignCenter);
    // The face order is fixed: 0 spinner, 1 error, 2 empty note, 3 list. `isLoading` and `load`
    // rely on index 0 being the spinner.
    _faces->addWidget(spinnerBox);
    _error->setObjectName(QStringLiteral("historyError"));
    _error->setIcon(QStringLiteral("alert"));
    _error->setAction(QStringLiteral("Retry"), [this] { loadLogs(); });
    _faces->addWidget(_error);
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setObjectName(QStringLiteral("historyEmpty"));
    _faces->addWidget(_empty);
    // The row's summary joins status and execution time, for example "Failed, " followed by the
    // time text.
    _model->setSummary([](const WorkflowExecution& e) { return e.statusText() + QStringLiteral(", ") + e.executedAt; });
    _list->setObjectName(QStringLiteral("executionList"));
    _list->setModel(_model);
    _list->setItemDelegate(new ExecutionDelegate(this, _list));
    _list->setProperty("cards", true);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setMouseTracking(true);
    // Mouse releases arrive on the viewport and key presses on the list itself, so both need the
    // filter.
    _list->viewport()->installEventFilter(this);
    _list->installEventFilter(this);
    _faces->addWidget(_list);
    loadLogs();
}

// True from the start of a load until its result picks another face.
bool WorkflowLogsSheet::isLoading() const { return _faces->currentIndex() == 0; }

void WorkflowLogsSheet::loadLogs() { load(); }

QCoro::Task<> WorkflowLogsSheet::load()
{
    QPointer<WorkflowLogsSheet> self(this);
    // Each load takes a new ticket. When two loads overlap, the older one finds the ticket changed
    // after its await and leaves the faces alone.
    const quint64 ticket = ++_loadTicket;
    _faces->setCurrentIndex(0);
    Result<std::vector<WorkflowExecution>> result = co_await WorkflowsRepository::executions(_workflow.identifier);
    if (!self || ticket != _loadTicket)
        co_return;  // closed, or a newer load owns the sheet
    if (!result) {
        _error->setMessage(result.message());
        _faces->setCurrentWidget(_error);
        co_return;
    }
    _model->setRecords(result.take());
    // An empty result shows the empty note instead of an empty list.
    _faces->setCurrentWidget(_model->isEmpty() ? static_cast<QWidget*>(_empty) : _list);
}

QRect WorkflowLogsSheet::retryButtonRect(int row) const
{
    // Uses the same geometry as the delegate's painting, so clicks hit the drawn button.
    return ExecutionDelegate::retryRect(CardDelegate::bodyRect(_list->visualRect(_model->index(row, 0))));
}

void WorkflowLogsSheet::retryExecution(int row)
{
    // Out-of-range rows and executions that do not offer a retry are ignored, which also covers
    // key presses on any row.
    if (row < 0 || row >= _model->size() || !_model->at(row).offersRetry())
        return;
    if (_retrying == cjson::toText(_model->at(row).identifier))
        return;  // this very retry runs
    retry(_model->at(row).identifier);
}

QCoro::Task<> WorkflowLogsSheet::retry(Json execution)
{
    // The execution's JSON text marks it as running; the viewport repaint shows its button busy at
    // once.
    _retrying = cjson::toText(execution);
    _list->viewport()->update();
    Action::Steps steps;
    steps.successText = QStringLiteral("Execution retry succeeded. Workflow state recomputed.");
    steps.successTone = MessageBar::Tone::plain;
    steps.barMs = 4000;
    steps.errorBarMs = MessageBar::kDefaultMs;
    // Runs whether the retry succeeds or fails, clearing the busy mark.
    steps.settled = [this] {
        _retrying.clear();
        _list->viewport()->update();
    };
    steps.reload = [this] { loadLogs(); };  // the history shows what the run became
    QCoro::Task<Result<bool>> request = WorkflowsRepository::retry(_workflow.identifier, execution);
    co_await Action::run(this, std::move(request), std::move(steps));
}

bool WorkflowLogsSheet::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release on a row offering a retry, inside its button's rectangle, starts
    // a retry; other clicks pass on to the list.
    if (watched == _list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = _list->indexAt(mouse->position().toPoint());
        if (index.isValid() && mouse->button() == Qt::LeftButton && _model->at(index.row()).offersRetry()
            && retryButtonRect(index.row()).contains(mouse->position().toPoint()))
            retryExecution(index.row());
    } else if (watched == _list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Needs a current row. Return, Enter and R are consumed even when `retryExecution` then
        // declines the row.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_R) && _list->currentIndex().isValid()) {
            retryExecution(_list->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
