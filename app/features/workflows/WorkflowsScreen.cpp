/*
 * Shows the workflows as cards or as a table, filtered locally by the search field, with painted
 * controls instead of widgets: a switch and a history button, and in the table also duplicate and
 * edit buttons. load fetches the list into _workflows, which keeps every record and shows the
 * filtered ones in _model; the title counts all of them. Clicks, tooltips and keys on either view
 * pass through eventFilter, which finds a control by the same rectangles the painters use, so
 * painting and hit testing must change together. A status change patches the matching records in
 * place, while duplication and editor saves reload the list.
 */
#include "features/workflows/WorkflowsScreen.h"

#include "features/workflows/WorkflowsRepository.h"
#include "shared/page/Action.h"
#include "shared/controls/FocusOrigin.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/SearchField.h"
#include "shared/controls/Spinner.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TitleBar.h"
#include "shared/controls/Painting.h"
#include "shared/list/RecordList.h"
#include "shared/list/TextMeasure.h"
#include "shared/controls/ServiceText.h"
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
#include <QPointer>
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
// Indices into the columns set in the constructor: 3 is Status and 4 is Actions; the delegate and
// controlRect both depend on that order.
constexpr int kColStatus = 3, kColActions = 4;

void paintSwitch(QPainter* p, const QRect& r, bool on)
{
    // Each state is drawn under its own drawOnce key, so the on and off switches are separate
    // images.
    Paint::drawOnce(p, r, on ? QStringLiteral("switch-on") : QStringLiteral("switch-off"), [on](QPainter* sp, const QRect& sr) {
        sp->setPen(Qt::NoPen);
        sp->setBrush(on ? Palette::accent : Palette::border);
        sp->drawRoundedRect(QRectF(sr), sr.height() / 2.0, sr.height() / 2.0);
        sp->setBrush(Palette::surface);
        // The knob is 4px smaller than the track: for a 22px track it is 18px, 2px from the left
        // edge when off and 1px from the right edge when on.
        const int d = sr.height() - 4;
        sp->drawEllipse(QRect(on ? sr.right() - d - 1 : sr.left() + 2, sr.top() + 2, d, d));
    });
}

void paintIconButton(QPainter* p, const QRect& r, const QString& icon, const QColor& color)
{
    // The key holds the colour as ARGB hex, so one icon in two colours makes two distinct keys.
    Paint::drawOnce(p, r, icon + QLatin1Char(':') + color.name(QColor::HexArgb), [&](QPainter* bp, const QRect& br) {
        QPainterPath path;
        path.addRoundedRect(QRectF(br).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        bp->fillPath(path, Paint::tint(color, 0.1));
        // Centres the 18px icon: a 32px button gets an inset of 7, a 30px one an inset of 6.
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
    // The label is elided to the chip width less 8px of padding on each side.
    p->drawText(r.adjusted(8, 0, -8, 0), Qt::AlignCenter, Paint::elided(QFontMetrics(p->font()), text, Qt::ElideRight, r.width() - 16));
    p->restore();
}

const AutomationWorkflow* workflowAt(const QModelIndex& index)
{
    const auto* model = dynamic_cast<const WorkflowModel*>(index.model());
    // Null when the index is not from a WorkflowModel or its row is past the end, so the painters
    // fall back or draw nothing.
    return model && index.row() < model->size() ? &model->at(index.row()) : nullptr;
}

// Card controls: the switch at the end, the history button before it.
QRect cardSwitch(const QRect& body) { return {body.right() - 44 + 1, body.center().y() - 11, 44, 22}; }
// The 32px history button sits 12px left of the 44px switch, whose right edge is the body's right
// edge.
QRect cardLogs(const QRect& body) { return {cardSwitch(body).left() - 12 - 32, body.center().y() - 16, 32, 32}; }
// Table controls inside their cells.
QRect tableSwitch(const QRect& cell) { return {cell.left() + 10, cell.center().y() - 11, 44, 22}; }
// The nth 30px button starts at 8 + 38n, leaving 8px gaps: the third (n = 2) spans 84 to 113 from
// the cell's left.
QRect tableAction(const QRect& cell, int n) { return {cell.left() + 8 + n * 38, cell.center().y() - 15, 30, 30}; }

void paintWorkflowCard(QPainter* p, const QRect& body, const QModelIndex& index, const QStyleOptionViewItem& option)
{
    const AutomationWorkflow* w = workflowAt(index);
    if (!w)
        return;
    const QRect icon(body.left(), body.top() + 4, 44, 44);
    Paint::drawOnce(p, icon, QStringLiteral("flow-badge"), [](QPainter* fp, const QRect& fr) {
        QPainterPath square;
        square.addRoundedRect(QRectF(fr), 12, 12);
        fp->fillPath(square, Paint::tint(Palette::accent, 0.12));
        fp->drawPixmap(fr.adjusted(11, 11, -11, -11), Icons::pixmap(QStringLiteral("flow"), Palette::accent, 22, fp->device()->devicePixelRatioF()));
    });
    const QRect logs = cardLogs(body);
    const int left = icon.right() + 14;
    // The text column runs from 14px past the badge to 12px before the history button, even on
    // rows whose buttons are not drawn.
    const int width = logs.left() - 12 - left;
    const QFont bold = Paint::font(option.font, 15, true);
    p->setFont(bold);
    p->setPen(Palette::ink);
    p->drawText(QRect(left, body.top(), width, 22), Qt::AlignLeft | Qt::AlignVCenter, Paint::elided(QFontMetrics(bold), w->title, Qt::ElideRight, width));
    const QFont small = Paint::font(option.font, 12);
    p->setFont(small);
    p->setPen(Palette::muted);
    const QString prefix = QStringLiteral("Trigger: ");
    // The prefix is measured so the trigger, in another colour, starts right after it and is
    // elided to the space left.
    const int prefixWidth = QFontMetrics(small).horizontalAdvance(prefix);
    p->drawText(QRect(left, body.top() + 26, prefixWidth, 18), Qt::AlignLeft | Qt::AlignVCenter, prefix);
    p->setPen(Palette::info);
    p->drawText(QRect(left + prefixWidth, body.top() + 26, width - prefixWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                Paint::elided(QFontMetrics(small), w->cardTrigger(), Qt::ElideRight, width - prefixWidth));
    p->setFont(Paint::font(option.font, 12, true));
    p->setPen(w->active ? Palette::confirm : Palette::grey);
    p->drawText(QRect(left, body.top() + 48, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
                w->active ? QStringLiteral("Status: Active & Listening") : QStringLiteral("Status: Paused"));
    // Controls are drawn only for records with an identifier, matching controlAt, which ignores
    // rows without one.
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
        // An index not backed by a workflow is drawn as a plain item.
        if (!w) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        // The style paints the cell's selection and hover with its text cleared, then each column
        // draws its own content on top.
        QStyleOptionViewItem background(option);
        initStyleOption(&background, index);
        background.text.clear();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &background, p, option.widget);
        if (index.column() == 0 || index.column() == 2) {
            paintPlainText(p, option, index.column() == 0 ? w->title : w->type);
        } else if (index.column() == 1) {
            const QFont chipFont = Paint::font(option.font, 12, true);
            // No letter is narrower than a pixel: as many letters as the cell is wide fill it, so
            // a trigger of megabytes is measured, kept and drawn by those alone.
            const QString trigger = cappedServiceText(w->tableTrigger(), option.rect.width());
            // The chip fits its text plus 18px but never goes past the cell less 16px.
            const int width = qMin(option.rect.width() - 16, TextMeasure::lineWidth(QFontMetrics(chipFont), trigger, trigger.size()) + 18);
            const QRect chip(option.rect.left() + 8, option.rect.center().y() - 12, width, 24);
            // The key includes the trigger text, so each different trigger gets its own cached
            // chip.
            Paint::drawOnce(p, chip, QStringLiteral("chip:") + trigger, [&](QPainter* cp, const QRect& cr) {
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
        // The first call and any font change measure the insets again and drop the laid-out texts,
        // since those were shaped for the old font.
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
        // Text and available width form the key, joined by a unit separator, so the same title in
        // a resized column is elided again.
        const QString key = text + QLatin1Char('\x1f') + QString::number(area.width());
        auto it = _texts.find(key);
        if (it == _texts.end()) {
            const QFontMetrics metrics(_font);
            QStaticText laid(Paint::elided(metrics, text, Qt::ElideRight, area.width()));
            laid.setTextFormat(Qt::PlainText);
            laid.prepare(QTransform(), _font);
            it = _texts.insert(key, laid);
        }
        const bool selected = option.state & QStyle::State_Selected;
        // Picks the colour group as the style would: disabled first, then active against inactive
        // window.
        const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (option.state & QStyle::State_Active) ? QPalette::Normal
                                                                                   : QPalette::Inactive;
        p->setFont(_font);
        p->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        // The single line is centred vertically in the text area.
        const int top = area.top() + (area.height() - QFontMetrics(_font).height()) / 2;
        p->drawStaticText(QPoint(area.left(), top), *it);
    }
    // Mutable because paint is const; the cache lives as long as the delegate and is shared by
    // every column it serves.
    mutable QFont _font;
    mutable QMargins _insets;
    mutable bool _insetsKnown = false;
    mutable QHash<QString, QStaticText> _texts;
};

}  // namespace

// --- WorkflowsScreen --------------------------------------------------------------------------

WorkflowsScreen::WorkflowsScreen(QWidget* parent)
    : DataPage(QStringLiteral("Flow Builder & Automations (0)"), true, parent), _search(new SearchField(SearchField::Trigger::onEnter)),
      _createInline(new QPushButton(QStringLiteral("Create Workflow"))), _model(new WorkflowModel(this)),
      _list(new RecordList(_model, new CardDelegate(kWorkflowCardHeight, paintWorkflowCard))), _workflows(_model)
{
    setObjectName(QStringLiteral("WorkflowsScreen"));
    setRefreshable(true);
    refreshButton()->setToolTip(QStringLiteral("Refresh"));
    auto* create = new QPushButton(QStringLiteral("+  New Workflow"));
    create->setObjectName(QStringLiteral("newWorkflowButton"));
    create->setProperty("primary", true);
    create->setProperty("compact", true);
    titleBar()->addWidget(create);
    // This button, the inline one and the empty state's button all open the editor with no record,
    // giving a new workflow.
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
    // Column order fixes the indices the delegate checks: 0 title, 1 trigger, 2 type, kColStatus
    // and kColActions.
    _model->setColumns({
        {QStringLiteral("Workflow Title"), [](const AutomationWorkflow& w) { return QVariant(w.title); }},
        {QStringLiteral("Trigger Condition"), [](const AutomationWorkflow& w) { return QVariant(w.tableTrigger()); }},
        {QStringLiteral("Type"), [](const AutomationWorkflow& w) { return QVariant(w.type); }},
        {QStringLiteral("Status"), [](const AutomationWorkflow& w) { return QVariant(w.active ? QStringLiteral("On") : QStringLiteral("Off")); }},
        {QStringLiteral("Actions"), [](const AutomationWorkflow&) { return QVariant(QString()); }},
    });
    _list->setObjectName(QStringLiteral("workflowList"));
    auto* tableDelegate = new WorkflowTableDelegate(_list->tableView());
    // One delegate serves every column, so its text cache and insets are shared across the whole
    // table.
    for (int c = 0; c <= kColActions; ++c)
        _list->tableView()->setItemDelegateForColumn(c, tableDelegate);
    _list->tableView()->verticalHeader()->setDefaultSectionSize(52);
    // Both views and their viewports are watched: mouse and tooltip events reach the viewport,
    // keys reach the view. eventFilter then acts only for whichever is shown.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(_list->cardView()), static_cast<QAbstractItemView*>(_list->tableView())}) {
        view->viewport()->installEventFilter(this);
        view->installEventFilter(this);
    }
    setContent(_list);
    // Activating a row opens the editor on the record's raw JSON; rows outside the model are
    // ignored.
    connect(_list, &RecordList::activated, this, [this](int row) {
        if (row >= 0 && row < _model->size())
            openEditor(_model->at(row).raw.get());
    });
    // A list never read has no count to give; a failed reload keeps the last one.
    connect(this, &DataPage::faceChanged, this, [this](DataPage::Face face) {
        if (face == DataPage::Face::error && !_listRead)
            titleBar()->setTitle(QStringLiteral("Flow Builder & Automations"));
    });
    // The first load starts at construction, so the screen fetches as soon as it is built.
    reload();
}

void WorkflowsScreen::resizeEvent(QResizeEvent* event)
{
    DataPage::resizeEvent(event);
    // The inline create button shows only at or above the rail breakpoint of window width; the
    // title bar button is always there.
    _createInline->setVisible(window()->width() >= Metrics::railBreakpoint);
}

QCoro::Task<> WorkflowsScreen::load()
{
    co_await runLoad<std::vector<AutomationWorkflow>>(WorkflowsRepository::list(), [this](std::vector<AutomationWorkflow>&& rows) {
        // The list is replaced with the current filter applied, and _listRead lets a later failed
        // reload keep the count in the title.
        _workflows.setAll(std::move(rows), filter());
        _listRead = true;
        updateTitle();
        updateFace();
        // The returned flag is whether the filtered model has any rows.
        return !_model->isEmpty();
    });
}

void WorkflowsScreen::updateTitle()
{
    // Counts every record, not just the filtered ones.
    titleBar()->setTitle(QStringLiteral("Flow Builder & Automations (%1)").arg(_workflows.all().size()));
}

void WorkflowsScreen::setSearch(const QString& text) { _search->setText(text); }

FilteredRecords<AutomationWorkflow>::Filter WorkflowsScreen::filter() const
{
    const QString search = _search->text();
    // A blank search gives an empty filter; otherwise the text is captured by value, so the filter
    // keeps the text it was made with.
    if (search.trimmed().isEmpty())
        return {};
    return [search](const AutomationWorkflow& w) { return w.matches(search); };
}

void WorkflowsScreen::applyFilter()
{
    _workflows.show(filter());
    updateFace();
}

void WorkflowsScreen::updateFace()
{
    // Only a page already showing content or the empty state switches between them, so filtering
    // during a load or an error leaves that face alone.
    if (face() == Face::content || face() == Face::empty)
        showContentOrEmpty(!_model->isEmpty());
}

QRect WorkflowsScreen::controlRect(int row, Control control) const
{
    // In the table the switch comes from the Status cell and the three buttons from the Actions
    // cell, in painted order.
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
    // Cards have no duplicate or edit button, so those give an empty rectangle and controlAt never
    // returns them on a card.
    default: return {};
    }
}

QColor WorkflowsScreen::executionColour(const WorkflowExecution& e)
{
    if (e.failed())
        return Palette::danger;
    // Failed is danger, completed (including an empty status) confirm, and any other status
    // warning.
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
    // The first control whose rectangle holds the point wins.
    for (Control c : {Control::toggle, Control::logs, Control::duplicate, Control::edit})
        if (controlRect(row, c).contains(pos))
            return c;
    return Control::none;
}

void WorkflowsScreen::trigger(int row, Control control)
{
    switch (control) {
    // The switch always asks for the opposite of the state now shown.
    case Control::toggle: toggleWorkflowStatus(row, !_model->at(row).active); break;
    case Control::logs: openLogsSheet(row); break;
    case Control::duplicate: duplicateWorkflow(row); break;
    case Control::edit: openEditor(_model->at(row).raw.get()); break;
    case Control::none: break;
    }
}

bool WorkflowsScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Only the shown view is handled; events of the hidden one fall through to DataPage.
    QAbstractItemView* view = _list->showsTable() ? static_cast<QAbstractItemView*>(_list->tableView()) : _list->cardView();
    if (watched == view->viewport()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mouse->position().toPoint();
        const QModelIndex index = view->indexAt(pos);
        const Control control = index.isValid() ? controlAt(index.row(), pos) : Control::none;
        // Press, release and double-click on a control are all consumed, but only a left release
        // acts, so a press alone does nothing.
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
        // Off a control any tip is hidden, and the event is still consumed, so the view shows no
        // tooltip of its own there.
        if (control == Control::none) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // The tip stays while the pointer is inside the control's rectangle.
            QToolTip::showText(help->globalPos(), controlTip(control), view->viewport(), controlRect(index.row(), control));
        }
        return true;
    } else if (watched == view && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int row = view->currentIndex().isValid() ? view->currentIndex().row() : -1;
        // A row without an identifier takes none of these keys.
        if (row >= 0 && _model->at(row).hasIdentifier()) {
            // Space switches, L opens the history, D duplicates (table only, as the buttons).
            // Space and D change records: only on a row the user chose, never on one a reload
            // made current.
            const bool chosen = FocusOrigin::rowChosenByUser(view);
            if (key->key() == Qt::Key_Space) {
                if (!chosen)
                    return true;
                trigger(row, Control::toggle);
                return true;
            }
            // L is not gated on a chosen row, since opening the history changes no record.
            if (key->key() == Qt::Key_L) {
                trigger(row, Control::logs);
                return true;
            }
            // D works only in the table, where the duplicate button exists.
            if (key->key() == Qt::Key_D && _list->showsTable()) {
                if (!chosen)
                    return true;
                trigger(row, Control::duplicate);
                return true;
            }
        }
    }
    return DataPage::eventFilter(watched, event);
}

WorkflowEditorDialog* WorkflowsScreen::openEditor(std::optional<Json> workflow)
{
    // The QPointer makes the save callback do nothing if the screen is gone before the dialog
    // saves.
    QPointer<WorkflowsScreen> self(this);
    auto* dialog = new WorkflowEditorDialog(std::move(workflow), [self] { if (self) self->reload(); }, this);
    // The dialog deletes itself when closed; the returned pointer is valid only until then.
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
    // At least 240px, else 85% of the window less 60: an 800px window gives 620.
    history->setMinimumHeight(qMax(240, int(window()->height() * 0.85) - 60));
    sheet->body()->addWidget(history);
    sheet->open();
    return sheet;
}

void WorkflowsScreen::toggleWorkflowStatus(int row, bool on)
{
    const AutomationWorkflow& w = _model->at(row);
    // Identifier and title are passed by value to the coroutine, so they stay intact if the model
    // changes while the request runs.
    setStatus(w.identifier, on, w.title);
}

QCoro::Task<> WorkflowsScreen::setStatus(Json id, bool on, QString title)
{
    Action::Steps steps;
    steps.showSuccess = false;  // the bar below names the workflow in its state's colour
    // A failed request leaves every record untouched.
    if (!co_await Action::run(this, WorkflowsRepository::setStatus(id, on), std::move(steps)))
        co_return;
    // Every record with this identifier is patched in both `active` and `raw`, so an editor opened
    // later shows the new state without a reload.
    _workflows.changeEach([&](AutomationWorkflow& w) {
        if (w.identifier != id)
            return false;
        w.active = on;
        w.raw.edit()["is_active"] = on;
        return true;
    });
    const QString text = QStringLiteral("Workflow \"") + title + (on ? QStringLiteral("\" activated.") : QStringLiteral("\" paused."));
    MessageBar::show(this, text, on ? MessageBar::Tone::confirm : MessageBar::Tone::grey);
}

// The identifier is taken by value, so the row may change or go while the request runs.
void WorkflowsScreen::duplicateWorkflow(int row) { duplicate(_model->at(row).identifier); }

QCoro::Task<> WorkflowsScreen::duplicate(Json id)
{
    Action::Steps steps;
    steps.successText = QStringLiteral("Workflow duplicated as a draft copy.");
    // After a success the list reloads so the new copy appears.
    steps.reload = [this] { reload(); };
    co_await Action::run(this, WorkflowsRepository::duplicate(id), std::move(steps));
}
