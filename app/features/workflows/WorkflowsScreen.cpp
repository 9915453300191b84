#include "features/workflows/WorkflowsScreen.h"

#include "features/workflows/WorkflowsRepository.h"
#include "shared/page/Action.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/SearchField.h"
#include "shared/controls/Spinner.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TitleBar.h"
#include "shared/controls/Painting.h"
#include "shared/list/RecordList.h"
#include "shared/controls/Switch.h"
#include "ui/theme/AppTheme.h"

#include <QHash>
#include <QHeaderView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QStaticText>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolTip>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace {

constexpr int kWorkflowCardHeight = 96;
constexpr int kColStatus = 3, kColActions = 4;

// A control of a row drawn once for its look and size, then copied: a page of the table shows
// dozens of them, and antialiased rounded shapes cost far more to fill than to copy.
void wfDrawOnce(QPainter* p, const QRect& r, const QString& look, const std::function<void(QPainter*, const QRect&)>& draw)
{
    const qreal dpr = p->device()->devicePixelRatioF();
    const QString key = QStringLiteral("workflow-control:%1:%2x%3:%4").arg(look).arg(r.width()).arg(r.height()).arg(dpr);
    QPixmap drawn;
    if (!QPixmapCache::find(key, &drawn)) {
        drawn = QPixmap(r.size() * dpr);
        drawn.setDevicePixelRatio(dpr);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(&painter, QRect(QPoint(0, 0), r.size()));
        painter.end();
        QPixmapCache::insert(key, drawn);
    }
    p->drawPixmap(r.topLeft(), drawn);
}

void paintSwitch(QPainter* p, const QRect& r, bool on)
{
    wfDrawOnce(p, r, on ? QStringLiteral("switch-on") : QStringLiteral("switch-off"), [on](QPainter* sp, const QRect& sr) {
        sp->setPen(Qt::NoPen);
        sp->setBrush(on ? Palette::accent : Palette::border);
        sp->drawRoundedRect(QRectF(sr), sr.height() / 2.0, sr.height() / 2.0);
        sp->setBrush(Palette::surface);
        const int d = sr.height() - 4;
        sp->drawEllipse(QRect(on ? sr.right() - d - 1 : sr.left() + 2, sr.top() + 2, d, d));
    });
}

void paintIconButton(QPainter* p, const QRect& r, const QString& icon, const QColor& color)
{
    wfDrawOnce(p, r, icon + QLatin1Char(':') + color.name(QColor::HexArgb), [&](QPainter* bp, const QRect& br) {
        QPainterPath path;
        path.addRoundedRect(QRectF(br).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        bp->fillPath(path, Paint::tint(color, 0.1));
        const int inset = (br.width() - 18) / 2;
        bp->drawPixmap(br.adjusted(inset, inset, -inset, -inset), Icons::pixmap(icon, color, 18, bp->device()->devicePixelRatioF()));
    });
}

void paintChip(QPainter* p, const QRect& r, const QString& text, const QColor& color)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(r), r.height() / 2.0, r.height() / 2.0);
    p->fillPath(path, Paint::tint(color, 0.1));
    p->setPen(color);
    p->drawText(r.adjusted(8, 0, -8, 0), Qt::AlignCenter, QFontMetrics(p->font()).elidedText(text, Qt::ElideRight, r.width() - 16));
    p->restore();
}

const AutomationWorkflow* workflowAt(const QModelIndex& index)
{
    const auto* model = dynamic_cast<const WorkflowModel*>(index.model());
    return model && index.row() < model->size() ? &model->at(index.row()) : nullptr;
}

// Card controls: the switch at the end, the history button before it.
QRect cardSwitch(const QRect& body) { return {body.right() - 44 + 1, body.center().y() - 11, 44, 22}; }
QRect cardLogs(const QRect& body) { return {cardSwitch(body).left() - 12 - 32, body.center().y() - 16, 32, 32}; }
// Table controls inside their cells.
QRect tableSwitch(const QRect& cell) { return {cell.left() + 10, cell.center().y() - 11, 44, 22}; }
QRect tableAction(const QRect& cell, int n) { return {cell.left() + 8 + n * 38, cell.center().y() - 15, 30, 30}; }

void paintWorkflowCard(QPainter* p, const QRect& body, const QModelIndex& index, const QStyleOptionViewItem& option)
{
    const AutomationWorkflow* w = workflowAt(index);
    if (!w)
        return;
    const QRect icon(body.left(), body.top() + 4, 44, 44);
    wfDrawOnce(p, icon, QStringLiteral("flow-badge"), [](QPainter* fp, const QRect& fr) {
        QPainterPath square;
        square.addRoundedRect(QRectF(fr), 12, 12);
        fp->fillPath(square, Paint::tint(Palette::accent, 0.12));
        fp->drawPixmap(fr.adjusted(11, 11, -11, -11), Icons::pixmap(QStringLiteral("flow"), Palette::accent, 22, fp->device()->devicePixelRatioF()));
    });
    const QRect logs = cardLogs(body);
    const int left = icon.right() + 14;
    const int width = logs.left() - 12 - left;
    const QFont bold = Paint::font(option.font, 15, true);
    p->setFont(bold);
    p->setPen(Palette::ink);
    p->drawText(QRect(left, body.top(), width, 22), Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(bold).elidedText(w->title, Qt::ElideRight, width));
    const QFont small = Paint::font(option.font, 12);
    p->setFont(small);
    p->setPen(Palette::muted);
    const QString prefix = QStringLiteral("Trigger: ");
    const int prefixWidth = QFontMetrics(small).horizontalAdvance(prefix);
    p->drawText(QRect(left, body.top() + 26, prefixWidth, 18), Qt::AlignLeft | Qt::AlignVCenter, prefix);
    p->setPen(Palette::info);
    p->drawText(QRect(left + prefixWidth, body.top() + 26, width - prefixWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(small).elidedText(w->cardTrigger(), Qt::ElideRight, width - prefixWidth));
    p->setFont(Paint::font(option.font, 12, true));
    p->setPen(w->active ? Palette::confirm : Palette::grey);
    p->drawText(QRect(left, body.top() + 48, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
                w->active ? QStringLiteral("Status: Active & Listening") : QStringLiteral("Status: Paused"));
    if (w->hasIdentifier()) {
        paintIconButton(p, logs, QStringLiteral("receipt"), Palette::muted);
        paintSwitch(p, cardSwitch(body), w->active);
    }
}

// The table's trigger chip, switch and action buttons.
class WorkflowTableDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const AutomationWorkflow* w = workflowAt(index);
        if (!w) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        QStyleOptionViewItem background(option);
        initStyleOption(&background, index);
        background.text.clear();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &background, p, option.widget);
        if (index.column() == 0 || index.column() == 2) {
            paintPlainText(p, option, index.column() == 0 ? w->title : w->type);
        } else if (index.column() == 1) {
            const QFont chipFont = Paint::font(option.font, 12, true);
            const QString trigger = w->tableTrigger();
            const int width = qMin(option.rect.width() - 16, QFontMetrics(chipFont).horizontalAdvance(trigger) + 18);
            const QRect chip(option.rect.left() + 8, option.rect.center().y() - 12, width, 24);
            wfDrawOnce(p, chip, QStringLiteral("chip:") + trigger, [&](QPainter* cp, const QRect& cr) {
                cp->setFont(chipFont);
                paintChip(cp, cr, trigger, Palette::info);
            });
        } else if (index.column() == kColStatus && w->hasIdentifier()) {
            paintSwitch(p, tableSwitch(option.rect), w->active);
        } else if (index.column() == kColActions && w->hasIdentifier()) {
            paintIconButton(p, tableAction(option.rect, 0), QStringLiteral("receipt"), Palette::info);
            paintIconButton(p, tableAction(option.rect, 1), QStringLiteral("layers"), Palette::muted);
            paintIconButton(p, tableAction(option.rect, 2), QStringLiteral("form"), Palette::accent);
        }
    }

private:
    // A cell's text as the style draws it, elided and laid out once per text and width: shaping
    // every visible cell again on each scrolled frame was most of the frame.
    void paintPlainText(QPainter* p, const QStyleOptionViewItem& option, const QString& text) const
    {
        if (option.font != _font || !_insetsKnown) {
            // Where the style puts a cell's text (its padding), asked once rather than per cell.
            QStyleOptionViewItem sample(option);
            sample.text = QStringLiteral("x");
            sample.features |= QStyleOptionViewItem::HasDisplay;
            const QRect textRect = option.widget->style()->subElementRect(QStyle::SE_ItemViewItemText, &sample, option.widget);
            _insets = QMargins(textRect.left() - option.rect.left(), textRect.top() - option.rect.top(),
                               option.rect.right() - textRect.right(), option.rect.bottom() - textRect.bottom());
            _insetsKnown = true;
            _font = option.font;
            _texts.clear();
        }
        const QRect area = option.rect.marginsRemoved(_insets);
        if (_texts.size() > 2000)
            _texts.clear();  // a bound, not a policy: a few pages of rows fit many times over
        const QString key = text + QLatin1Char('\x1f') + QString::number(area.width());
        auto it = _texts.find(key);
        if (it == _texts.end()) {
            const QFontMetrics metrics(_font);
            QStaticText laid(metrics.elidedText(text, Qt::ElideRight, area.width()));
            laid.setTextFormat(Qt::PlainText);
            laid.prepare(QTransform(), _font);
            it = _texts.insert(key, laid);
        }
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (option.state & QStyle::State_Active) ? QPalette::Normal
                                                                                   : QPalette::Inactive;
        p->setFont(_font);
        p->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        const int top = area.top() + (area.height() - QFontMetrics(_font).height()) / 2;
        p->drawStaticText(QPoint(area.left(), top), *it);
    }
    mutable QFont _font;
    mutable QMargins _insets;
    mutable bool _insetsKnown = false;
    mutable QHash<QString, QStaticText> _texts;
};

// Execution cards grow when they carry a failure text and its retry button.
class ExecutionDelegate : public CardDelegate {
public:
    ExecutionDelegate(const WorkflowLogsSheet* sheet, QObject* parent)
        : CardDelegate(76, {}, parent), _sheet(sheet)
    {
    }
    static int heightFor(const WorkflowExecution& e) { return e.failed() && !e.error.isEmpty() ? 156 : 76; }
    static QRect retryRect(const QRect& body) { return {body.right() - 150 + 1, body.bottom() - 30 + 1, 150, 30}; }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* model = static_cast<const ExecutionModel*>(index.model());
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
                        QFontMetrics(p->font()).elidedText(e.error, Qt::ElideRight, panel.width() - 20));
            const QRect button = retryRect(body);
            const bool busy = !e.identifier.is_null() && _sheet->retrying() == cjson::toText(e.identifier);
            QPainterPath round;
            round.addRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
            p->fillPath(round, busy ? Palette::border : Paint::tint(color, 0.12));
            p->setPen(busy ? Palette::muted : color);
            p->setFont(Paint::font(option.font, 12, true));
            if (busy) {
                p->setPen(QPen(Palette::muted, 2));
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

// --- WorkflowLogsSheet ------------------------------------------------------------------------

WorkflowLogsSheet::WorkflowLogsSheet(AutomationWorkflow workflow, QWidget* parent)
    : QWidget(parent), _workflow(std::move(workflow)), _faces(new QStackedWidget), _error(new StatePanel(StatePanel::Kind::error)),
      _empty(Labels::wrapped(QStringLiteral("No execution records yet for this workflow."), QStringLiteral("muted"))),
      _model(new ExecutionModel(this)), _list(new QListView)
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
    _faces->addWidget(spinnerBox);
    _error->setObjectName(QStringLiteral("historyError"));
    _error->setIcon(QStringLiteral("alert"));
    _error->setAction(QStringLiteral("Retry"), [this] { loadLogs(); });
    _faces->addWidget(_error);
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setObjectName(QStringLiteral("historyEmpty"));
    _faces->addWidget(_empty);
    _model->setSummary([](const WorkflowExecution& e) { return e.statusText() + QStringLiteral(", ") + e.executedAt; });
    _list->setObjectName(QStringLiteral("executionList"));
    _list->setModel(_model);
    _list->setItemDelegate(new ExecutionDelegate(this, _list));
    _list->setProperty("cards", true);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setMouseTracking(true);
    _list->viewport()->installEventFilter(this);
    _list->installEventFilter(this);
    _faces->addWidget(_list);
    loadLogs();
}

bool WorkflowLogsSheet::isLoading() const { return _faces->currentIndex() == 0; }

void WorkflowLogsSheet::loadLogs() { load(); }

QCoro::Task<> WorkflowLogsSheet::load()
{
    QPointer<WorkflowLogsSheet> self(this);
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
    _faces->setCurrentWidget(_model->isEmpty() ? static_cast<QWidget*>(_empty) : _list);
}

QRect WorkflowLogsSheet::retryButtonRect(int row) const
{
    return ExecutionDelegate::retryRect(CardDelegate::bodyRect(_list->visualRect(_model->index(row, 0))));
}

void WorkflowLogsSheet::retryExecution(int row)
{
    if (row < 0 || row >= _model->size() || !_model->at(row).offersRetry())
        return;
    if (_retrying == cjson::toText(_model->at(row).identifier))
        return;  // this very retry runs
    retry(_model->at(row).identifier);
}

QCoro::Task<> WorkflowLogsSheet::retry(Json execution)
{
    QPointer<WorkflowLogsSheet> self(this);
    const QString mark = cjson::toText(execution);
    _retrying = mark;
    _list->viewport()->update();
    const Result<bool> result = co_await WorkflowsRepository::retry(_workflow.identifier, execution);
    if (!self)
        co_return;
    _retrying.clear();
    _list->viewport()->update();
    if (!result) {
        MessageBar::show(this, result.message(), MessageBar::Tone::danger);
        co_return;
    }
    MessageBar::show(this, QStringLiteral("Execution retry succeeded. Workflow state recomputed."), Palette::ink, 4000);
    loadLogs();  // the history shows what the run became
}

bool WorkflowLogsSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = _list->indexAt(mouse->position().toPoint());
        if (index.isValid() && mouse->button() == Qt::LeftButton && _model->at(index.row()).offersRetry()
            && retryButtonRect(index.row()).contains(mouse->position().toPoint()))
            retryExecution(index.row());
    } else if (watched == _list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_R) && _list->currentIndex().isValid()) {
            retryExecution(_list->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- WorkflowEditorDialog ---------------------------------------------------------------------

namespace {

// A drop-down of `options`; a stored value it does not offer is shown, selected, as it is.
QComboBox* ruleCombo(const QString& name, const QList<QPair<QString, QString>>& options, const Json& current)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    for (const auto& [value, label] : options)
        box->addItem(label, value);
    const int known = current.is_string() ? box->findData(QString::fromStdString(current.get<std::string>())) : -1;
    if (known >= 0) {
        box->setCurrentIndex(known);
    } else {
        box->addItem(cjson::toText(current), QStringLiteral("\x01stored"));
        box->setCurrentIndex(box->count() - 1);
    }
    return box;
}

QToolButton* removeButton(const QString& name)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setIcon(Icons::icon(QStringLiteral("close"), Palette::danger, 18));
    b->setToolTip(QStringLiteral("Remove"));
    return b;
}

QFrame* sectionCard(const QString& icon, const QColor& color, const QString& title, QWidget* content, QPushButton* action = nullptr)
{
    auto* card = new QFrame;
    card->setProperty("card", true);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    auto* glyph = new QLabel;
    glyph->setPixmap(Icons::pixmap(icon, color, 18));
    header->addWidget(glyph);
    header->addWidget(Labels::wrapped(title, QStringLiteral("subtitle")), 1);  // long titles wrap on narrow windows
    if (action)
        header->addWidget(action);
    column->addLayout(header);
    column->addWidget(content);
    return card;
}

}  // namespace

WorkflowEditorDialog::WorkflowEditorDialog(std::optional<Json> workflow, std::function<void()> onSaved, QWidget* parent)
    : FormDialog(parent, workflow ? QStringLiteral("Edit Automation Workflow") : QStringLiteral("Create Automation Workflow"),
                 workflow ? QStringLiteral("Save Workflow") : QStringLiteral("Create Workflow")),
      _draft(workflow ? WorkflowDraft::fromRecord(*workflow) : WorkflowDraft::newWorkflow()), _onSaved(std::move(onSaved)),
      _title(new QLineEdit), _titleError(Labels::plain(QStringLiteral("Title required"), QStringLiteral("error"))),
      _description(new QLineEdit), _active(new Switch(QStringLiteral("Active: "))), _trigger(new QComboBox),
      _keywordBox(new QWidget), _keyword(new QLineEdit), _conditionRows(new QVBoxLayout), _actionRows(new QVBoxLayout)
{
    setObjectName(QStringLiteral("workflowEditor"));
    setMaximumWidth(680);
    setMinimumWidth(qMin(680, parent ? parent->window()->width() - 40 : 680));

    // The editor's own header, with a close that works also while a save runs.
    if (auto* kitTitle = findChild<QLabel*>(QStringLiteral("dialogTitle")))
        kitTitle->hide();
    auto* header = new QHBoxLayout;
    auto* glyph = new QLabel;
    glyph->setPixmap(Icons::pixmap(QStringLiteral("zap"), Palette::accent, 22, devicePixelRatioF()));
    header->addWidget(glyph);
    QLabel* heading = Labels::wrapped(windowTitle(), QStringLiteral("title"));
    heading->setObjectName(QStringLiteral("editorTitle"));
    header->addWidget(heading, 1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("closeEditorButton"));
    close->setIcon(Icons::icon(QStringLiteral("close"), Palette::muted, 18));
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &WorkflowEditorDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    body()->addLayout(header);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    body()->addWidget(divider);

    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(12);
    if (!_draft.rulesLoaded) {
        auto* note = Labels::wrapped(QStringLiteral("The stored rules of this workflow were not loaded; saving replaces its trigger, conditions and actions."),
                                     QStringLiteral("error"));
        note->setObjectName(QStringLiteral("rulesNotLoaded"));
        column->addWidget(note);
    }
    column->addWidget(Labels::plain(QStringLiteral("Workflow Title *"), QStringLiteral("caption")));
    _title->setObjectName(QStringLiteral("workflowTitleField"));
    _title->setPlaceholderText(QStringLiteral("e.g. Order Placed Auto-Responder"));
    _title->setText(_draft.title);
    column->addWidget(_title);
    _titleError->setObjectName(QStringLiteral("titleError"));
    _titleError->hide();
    column->addWidget(_titleError);
    column->addWidget(Labels::plain(QStringLiteral("Description"), QStringLiteral("caption")));
    auto* descRow = new QHBoxLayout;
    _description->setObjectName(QStringLiteral("workflowDescriptionField"));
    _description->setPlaceholderText(QStringLiteral("Brief summary of what this workflow automates"));
    _description->setText(_draft.description);
    descRow->addWidget(_description, 1);
    _active->setObjectName(QStringLiteral("activeSwitch"));
    _active->setLayoutDirection(Qt::RightToLeft);
    _active->setChecked(_draft.active);
    descRow->addWidget(_active);
    column->addLayout(descRow);

    // 1. Trigger.
    auto* triggerContent = new QWidget;
    auto* triggerColumn = new QVBoxLayout(triggerContent);
    triggerColumn->setContentsMargins(0, 0, 0, 0);
    triggerColumn->addWidget(Labels::plain(QStringLiteral("Select Trigger Source"), QStringLiteral("caption")));
    _trigger->setObjectName(QStringLiteral("triggerBox"));
    for (const auto& [value, label] : WorkflowChoices::triggers()) {
        _trigger->addItem(label, value);
        if (!WorkflowChoices::triggerSelectable(value))
            if (auto* items = qobject_cast<QStandardItemModel*>(_trigger->model()))
                items->item(_trigger->count() - 1)->setEnabled(false);
    }
    int current = _trigger->findData(_draft.trigger);
    if (current < 0) {
        _trigger->addItem(_draft.trigger, _draft.trigger);  // a stored source this build does not know
        current = _trigger->count() - 1;
    }
    _trigger->setCurrentIndex(current);
    triggerColumn->addWidget(_trigger);
    auto* keywordColumn = new QVBoxLayout(_keywordBox);
    keywordColumn->setContentsMargins(0, 4, 0, 0);
    keywordColumn->addWidget(Labels::plain(QStringLiteral("Trigger Keyword / Phrase"), QStringLiteral("caption")));
    _keyword->setObjectName(QStringLiteral("keywordField"));
    _keyword->setPlaceholderText(QStringLiteral("e.g. order, support, catalog, help"));
    _keyword->setText(_draft.keyword);
    keywordColumn->addWidget(_keyword);
    triggerColumn->addWidget(_keywordBox);
    _keywordBox->setVisible(_draft.trigger == QLatin1String("keyword_match"));
    column->addWidget(sectionCard(QStringLiteral("zap"), Palette::warning, QStringLiteral("1. TRIGGER SELECTION"), triggerContent));

    // 2. Conditions, 3. actions.
    auto* addRule = new QPushButton(QStringLiteral("Add Rule"));
    addRule->setObjectName(QStringLiteral("addRuleButton"));
    auto* conditions = new QWidget;
    _conditionRows->setContentsMargins(0, 0, 0, 0);
    conditions->setLayout(_conditionRows);
    column->addWidget(sectionCard(QStringLiteral("sliders"), Palette::info, QStringLiteral("2. CONDITION BUILDER (AND / OR RULES)"), conditions, addRule));
    auto* addActionButton = new QPushButton(QStringLiteral("Add Action"));
    addActionButton->setObjectName(QStringLiteral("addActionButton"));
    auto* actions = new QWidget;
    _actionRows->setContentsMargins(0, 0, 0, 0);
    actions->setLayout(_actionRows);
    column->addWidget(sectionCard(QStringLiteral("rocket"), Palette::accent, QStringLiteral("3. ACTION BUILDER (TRIGGER TO ACTION EXECUTION)"), actions, addActionButton));
    column->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("editorScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(form);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // the form follows the dialog's width
    scroll->setMinimumHeight(qMin(520, parent ? parent->window()->height() - 200 : 520));
    body()->addWidget(scroll, 1);

    connect(_title, &QLineEdit::textChanged, this, [this](const QString& t) { _draft.title = t; });
    connect(_description, &QLineEdit::textChanged, this, [this](const QString& t) { _draft.description = t; });
    connect(_keyword, &QLineEdit::textChanged, this, [this](const QString& t) { _draft.keyword = t; });
    connect(_active, &QCheckBox::toggled, this, [this](bool on) { _draft.active = on; });
    connect(_trigger, &QComboBox::activated, this, [this](int index) {
        _draft.trigger = _trigger->itemData(index).toString();
        _keywordBox->setVisible(_draft.trigger == QLatin1String("keyword_match"));
    });
    connect(addRule, &QPushButton::clicked, this, &WorkflowEditorDialog::addCondition);
    connect(addActionButton, &QPushButton::clicked, this, &WorkflowEditorDialog::addAction);
    rebuildRows();
    setAction([this] { return save(); });
}

void WorkflowEditorDialog::addCondition()
{
    _draft.conditions.push_back(WorkflowDraft::defaultCondition());
    rebuildRows();
}

void WorkflowEditorDialog::addAction()
{
    _draft.actions.push_back(WorkflowDraft::defaultAction());
    rebuildRows();
}

void WorkflowEditorDialog::rebuildRows()
{
    for (QVBoxLayout* rows : {_conditionRows, _actionRows})
        while (QLayoutItem* item = rows->takeAt(0)) {
            if (item->widget())
                item->widget()->deleteLater();
            delete item;
        }
    if (_draft.conditions.empty()) {
        auto* none = Labels::wrapped(QStringLiteral("No condition filters. All triggered events proceed to actions."), QStringLiteral("muted"));
        none->setObjectName(QStringLiteral("noConditions"));
        _conditionRows->addWidget(none);
    }
    for (int i = 0; i < int(_draft.conditions.size()); ++i)
        _conditionRows->addWidget(conditionRow(i));
    for (int i = 0; i < int(_draft.actions.size()); ++i)
        _actionRows->addWidget(actionRow(i));
}

QWidget* WorkflowEditorDialog::conditionRow(int i)
{
    const WorkflowRule rule = _draft.conditions[size_t(i)];
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* field = ruleCombo(QStringLiteral("conditionField_%1").arg(i), WorkflowChoices::fields(), rule.kind);
    auto* op = ruleCombo(QStringLiteral("conditionOperator_%1").arg(i), WorkflowChoices::operators(), rule.op);
    auto* value = new QLineEdit(cjson::toText(rule.value));
    value->setObjectName(QStringLiteral("conditionValue_%1").arg(i));
    value->setPlaceholderText(QStringLiteral("Target value"));
    auto* remove = removeButton(QStringLiteral("removeCondition_%1").arg(i));
    line->addWidget(field, 2);
    line->addWidget(op, 2);
    line->addWidget(value, 3);
    line->addWidget(remove);
    // A choice writes the chosen value; picking the stored entry again restores the stored one.
    connect(field, &QComboBox::activated, this, [this, i, field, stored = rule.kind](int index) {
        const QString v = field->itemData(index).toString();
        _draft.conditions[size_t(i)].kind = v.startsWith(QLatin1Char('\x01')) ? stored : Json(cjson::toStd(v));
    });
    connect(op, &QComboBox::activated, this, [this, i, op, stored = rule.op](int index) {
        const QString v = op->itemData(index).toString();
        _draft.conditions[size_t(i)].op = v.startsWith(QLatin1Char('\x01')) ? stored : Json(cjson::toStd(v));
    });
    connect(value, &QLineEdit::textEdited, this, [this, i](const QString& t) { _draft.conditions[size_t(i)].value = cjson::toStd(t.trimmed()); });
    connect(remove, &QToolButton::clicked, this, [this, i] {
        _draft.conditions.erase(_draft.conditions.begin() + i);
        rebuildRows();
    });
    return row;
}

QWidget* WorkflowEditorDialog::actionRow(int i)
{
    const WorkflowRule rule = _draft.actions[size_t(i)];
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* type = ruleCombo(QStringLiteral("actionType_%1").arg(i), WorkflowChoices::actions(), rule.kind);
    auto* value = new QLineEdit(cjson::toText(rule.value));
    value->setObjectName(QStringLiteral("actionValue_%1").arg(i));
    value->setPlaceholderText(QStringLiteral("Message or payload"));
    auto* remove = removeButton(QStringLiteral("removeAction_%1").arg(i));
    line->addWidget(type, 2);
    line->addWidget(value, 5);
    line->addWidget(remove);
    connect(type, &QComboBox::activated, this, [this, i, type, stored = rule.kind](int index) {
        const QString v = type->itemData(index).toString();
        _draft.actions[size_t(i)].kind = v.startsWith(QLatin1Char('\x01')) ? stored : Json(cjson::toStd(v));
    });
    connect(value, &QLineEdit::textEdited, this, [this, i](const QString& t) { _draft.actions[size_t(i)].value = cjson::toStd(t.trimmed()); });
    connect(remove, &QToolButton::clicked, this, [this, i] {
        _draft.actions.erase(_draft.actions.begin() + i);
        rebuildRows();
    });
    return row;
}

// The header's close, Esc and a click outside leave also while a save runs; Cancel does not.
void WorkflowEditorDialog::reject() { QDialog::reject(); }

QCoro::Task<bool> WorkflowEditorDialog::save()
{
    const bool titled = !_draft.title.trimmed().isEmpty();
    _titleError->setVisible(!titled);
    if (!titled)
        co_return false;
    if (_draft.actions.empty()) {
        MessageBar::show(this, QStringLiteral("At least one action is required to save a workflow."), Palette::ink, 4000);
        co_return false;
    }
    Action::Steps steps = Action::dialogSteps(this);  // closed meanwhile: no message, no reload
    steps.successText = QStringLiteral("Workflow saved successfully.");
    steps.preferServiceMessage = true;
    steps.onError = [this](const QString& message) { submitRow()->setError(message); };
    const std::optional<bool> saved = co_await Action::run(this, WorkflowsRepository::save(_draft.body()), std::move(steps));
    if (!saved)
        co_return false;
    if (_onSaved)
        _onSaved();
    co_return true;
}

// --- WorkflowsScreen --------------------------------------------------------------------------

WorkflowsScreen::WorkflowsScreen(QWidget* parent)
    : DataPage(QStringLiteral("Flow Builder & Automations (0)"), true, parent), _search(new SearchField(SearchField::Trigger::onEnter)),
      _createInline(new QPushButton(QStringLiteral("Create Workflow"))), _model(new WorkflowModel(this)),
      _list(new RecordList(_model, new CardDelegate(kWorkflowCardHeight, paintWorkflowCard)))
{
    setObjectName(QStringLiteral("WorkflowsScreen"));
    setRefreshable(true);
    refreshButton()->setToolTip(QStringLiteral("Refresh"));
    auto* create = new QPushButton(QStringLiteral("+  New Workflow"));
    create->setObjectName(QStringLiteral("newWorkflowButton"));
    create->setProperty("primary", true);
    create->setProperty("compact", true);
    titleBar()->addWidget(create);
    connect(create, &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });

    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 10, 16, 6);
    _search->setObjectName(QStringLiteral("workflowSearch"));
    _search->setPlaceholderText(QStringLiteral("Search workflows by title or trigger..."));
    row->addWidget(_search, 1);
    _createInline->setObjectName(QStringLiteral("createInlineButton"));
    connect(_createInline, &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });
    row->addWidget(_createInline);
    setHeader(header);
    // The list is local: every change of the text filters at once.
    connect(_search, &QLineEdit::textChanged, this, [this] { applyFilter(); });

    errorPanel()->setIcon(QStringLiteral("alert"));
    setEmptyState(QStringLiteral("flow"), QStringLiteral("No Workflows Found"),
                  QStringLiteral("Automate customer journeys with keyword triggers, condition checks & instant actions."),
                  QStringLiteral("Create Workflow"), [this] { openEditor(std::nullopt); });
    _model->setColumns({
        {QStringLiteral("Workflow Title"), [](const AutomationWorkflow& w) { return QVariant(w.title); }},
        {QStringLiteral("Trigger Condition"), [](const AutomationWorkflow& w) { return QVariant(w.tableTrigger()); }},
        {QStringLiteral("Type"), [](const AutomationWorkflow& w) { return QVariant(w.type); }},
        {QStringLiteral("Status"), [](const AutomationWorkflow& w) { return QVariant(w.active ? QStringLiteral("On") : QStringLiteral("Off")); }},
        {QStringLiteral("Actions"), [](const AutomationWorkflow&) { return QVariant(QString()); }},
    });
    _list->setObjectName(QStringLiteral("workflowList"));
    auto* tableDelegate = new WorkflowTableDelegate(_list->tableView());
    for (int c = 0; c <= kColActions; ++c)
        _list->tableView()->setItemDelegateForColumn(c, tableDelegate);
    _list->tableView()->verticalHeader()->setDefaultSectionSize(52);
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(_list->cardView()), static_cast<QAbstractItemView*>(_list->tableView())}) {
        view->viewport()->installEventFilter(this);
        view->installEventFilter(this);
    }
    setContent(_list);
    connect(_list, &RecordList::activated, this, [this](int row) {
        if (row >= 0 && row < _model->size())
            openEditor(_model->at(row).raw.get());
    });
    reload();
}

void WorkflowsScreen::resizeEvent(QResizeEvent* event)
{
    DataPage::resizeEvent(event);
    _createInline->setVisible(window()->width() >= Metrics::railBreakpoint);
}

QCoro::Task<> WorkflowsScreen::load()
{
    co_await runLoad<std::vector<AutomationWorkflow>>(WorkflowsRepository::list(), [this](std::vector<AutomationWorkflow>&& rows) {
        freeElsewhere(std::exchange(_all, std::move(rows)));
        updateTitle();
        applyFilter();
        return !_model->isEmpty();
    });
}

void WorkflowsScreen::updateTitle() { titleBar()->setTitle(QStringLiteral("Flow Builder & Automations (%1)").arg(_all.size())); }

void WorkflowsScreen::setSearch(const QString& text) { _search->setText(text); }

void WorkflowsScreen::applyFilter()
{
    std::vector<AutomationWorkflow> shown;
    for (const AutomationWorkflow& w : _all)
        if (w.matches(_search->text()))
            shown.push_back(w);
    _model->setRecords(std::move(shown));
    if (face() == Face::content || face() == Face::empty)
        showContentOrEmpty(!_model->isEmpty());
}

QRect WorkflowsScreen::controlRect(int row, Control control) const
{
    if (_list->showsTable()) {
        QTableView* table = _list->tableView();
        const QRect status = table->visualRect(_model->index(row, kColStatus));
        const QRect actions = table->visualRect(_model->index(row, kColActions));
        switch (control) {
        case Control::toggle: return tableSwitch(status);
        case Control::logs: return tableAction(actions, 0);
        case Control::duplicate: return tableAction(actions, 1);
        case Control::edit: return tableAction(actions, 2);
        case Control::none: return {};
        }
        return {};
    }
    const QRect body = CardDelegate::bodyRect(_list->cardView()->visualRect(_model->index(row, 0)));
    switch (control) {
    case Control::toggle: return cardSwitch(body);
    case Control::logs: return cardLogs(body);
    default: return {};
    }
}

QColor WorkflowsScreen::executionColour(const WorkflowExecution& e)
{
    if (e.failed())
        return Palette::danger;
    return e.completed() ? Palette::confirm : Palette::warning;
}

QString WorkflowsScreen::controlTip(Control control) const
{
    switch (control) {
    case Control::toggle: return QStringLiteral("Switch on or off (Space)");
    case Control::logs:
        return _list->showsTable() ? QStringLiteral("Execution Logs & Retry (L)") : QStringLiteral("Logs (L)");
    case Control::duplicate: return QStringLiteral("Duplicate Workflow (D)");
    case Control::edit: return QStringLiteral("Edit Workflow (Return)");
    case Control::none: break;
    }
    return {};
}

WorkflowsScreen::Control WorkflowsScreen::controlAt(int row, const QPoint& pos) const
{
    if (row < 0 || row >= _model->size() || !_model->at(row).hasIdentifier())
        return Control::none;  // without an identifier nothing can be switched, copied or read
    for (Control c : {Control::toggle, Control::logs, Control::duplicate, Control::edit})
        if (controlRect(row, c).contains(pos))
            return c;
    return Control::none;
}

void WorkflowsScreen::trigger(int row, Control control)
{
    switch (control) {
    case Control::toggle: toggleWorkflowStatus(row, !_model->at(row).active); break;
    case Control::logs: openLogsSheet(row); break;
    case Control::duplicate: duplicateWorkflow(row); break;
    case Control::edit: openEditor(_model->at(row).raw.get()); break;
    case Control::none: break;
    }
}

bool WorkflowsScreen::eventFilter(QObject* watched, QEvent* event)
{
    QAbstractItemView* view = _list->showsTable() ? static_cast<QAbstractItemView*>(_list->tableView()) : _list->cardView();
    if (watched == view->viewport()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mouse->position().toPoint();
        const QModelIndex index = view->indexAt(pos);
        const Control control = index.isValid() ? controlAt(index.row(), pos) : Control::none;
        if (control != Control::none) {
            if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
                trigger(index.row(), control);
            return true;  // a control is not the row: it never opens the editor
        }
    } else if (watched == view->viewport() && event->type() == QEvent::ToolTip) {
        // The painted buttons name themselves and their key, as a widget's tooltip would.
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = view->indexAt(help->pos());
        const Control control = index.isValid() ? controlAt(index.row(), help->pos()) : Control::none;
        if (control == Control::none) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), controlTip(control), view->viewport(), controlRect(index.row(), control));
        }
        return true;
    } else if (watched == view && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int row = view->currentIndex().isValid() ? view->currentIndex().row() : -1;
        if (row >= 0 && _model->at(row).hasIdentifier()) {
            // Space switches, L opens the history, D duplicates (table only, as the buttons).
            if (key->key() == Qt::Key_Space) {
                trigger(row, Control::toggle);
                return true;
            }
            if (key->key() == Qt::Key_L) {
                trigger(row, Control::logs);
                return true;
            }
            if (key->key() == Qt::Key_D && _list->showsTable()) {
                trigger(row, Control::duplicate);
                return true;
            }
        }
    }
    return DataPage::eventFilter(watched, event);
}

WorkflowEditorDialog* WorkflowsScreen::openEditor(std::optional<Json> workflow)
{
    QPointer<WorkflowsScreen> self(this);
    auto* dialog = new WorkflowEditorDialog(std::move(workflow), [self] { if (self) self->reload(); }, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

BottomSheet* WorkflowsScreen::openLogsSheet(int row)
{
    auto* sheet = new BottomSheet(this);
    sheet->setObjectName(QStringLiteral("workflowHistorySheet"));
    sheet->setMaximumPanelWidth(820);
    auto* history = new WorkflowLogsSheet(_model->at(row));
    history->setMinimumHeight(qMax(240, int(window()->height() * 0.85) - 60));
    sheet->body()->addWidget(history);
    sheet->open();
    return sheet;
}

void WorkflowsScreen::toggleWorkflowStatus(int row, bool on)
{
    const AutomationWorkflow& w = _model->at(row);
    setStatus(w.identifier, on, w.title);
}

QCoro::Task<> WorkflowsScreen::setStatus(Json id, bool on, QString title)
{
    QPointer<WorkflowsScreen> self(this);
    const Result<bool> result = co_await WorkflowsRepository::setStatus(id, on);
    if (!self)
        co_return;
    if (!result) {
        MessageBar::show(this, result.message(), MessageBar::Tone::danger);
        co_return;
    }
    for (AutomationWorkflow& w : _all)
        if (w.identifier == id) {
            w.active = on;
            w.raw.edit()["is_active"] = on;
        }
    const int row = _model->find([&](const AutomationWorkflow& w) { return w.identifier == id; });
    if (row >= 0) {
        _model->at(row).active = on;
        _model->at(row).raw.edit()["is_active"] = on;
        _model->touch(row);
    }
    const QString text = QStringLiteral("Workflow \"") + title + (on ? QStringLiteral("\" activated.") : QStringLiteral("\" paused."));
    MessageBar::show(this, text, on ? MessageBar::colour(MessageBar::Tone::confirm) : Palette::grey);
}

void WorkflowsScreen::duplicateWorkflow(int row) { duplicate(_model->at(row).identifier); }

QCoro::Task<> WorkflowsScreen::duplicate(Json id)
{
    Action::Steps steps;
    steps.successText = QStringLiteral("Workflow duplicated as a draft copy.");
    steps.reload = [this] { reload(); };
    co_await Action::run(this, WorkflowsRepository::duplicate(id), std::move(steps));
}
