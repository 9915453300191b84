/*
 * Builds the leads screen: a tab strip over two panes, a kanban board of one `PipelineColumnView`
 * per stage and a searchable, stage-filtered list. Both panes keep `CrmLead`s in a `LeadModel`,
 * painted through `CardDelegate` by `paintBoardCard` or `paintListRow`. Columns emit
 * `leadActivated` and `moveRequested`, the pane forwards them, and `LeadsScreen` opens the detail
 * page or a move menu. Stage moves and new leads reload both panes, while Refresh reloads only the
 * visible one.
 */
#include "features/leads/LeadsScreen.h"

#include "features/leads/LeadsRepository.h"
#include "shared/controls/Chips.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/Mnemonics.h"
#include "shared/controls/SearchField.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TabStrip.h"
#include "shared/controls/TitleBar.h"
#include "shared/controls/Painting.h"
#include "shared/list/RecordList.h"
#include "shared/page/Action.h"
#include "shared/list/RecordViews.h"
#include "ui/navigation/Navigator.h"
#include "ui/navigation/Routes.h"
#include "ui/theme/AppTheme.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The painted header's height. Each column's layout leaves this much, plus 4, above its list.
constexpr int kHeaderHeight = 70;
constexpr int kBoardCardHeight = 96;
constexpr int kListRowHeight = 74;
// The side of the square move button at each board card's bottom-right corner.
constexpr int kMoveButton = 26;

QFont boldFont(const QFont& base, int pixelSize = -1)
{
    QFont f(base);
    f.setBold(true);
    if (pixelSize > 0)
        f.setPixelSize(pixelSize);
    return f;
}

// Used both for painting and for hit-testing, so clicks and tooltips match what is drawn. Example:
// a body whose right is 199 and bottom is 95 gives a 26×26 square at (174, 70).
QRect moveButtonIn(const QRect& body) { return {body.right() - kMoveButton + 1, body.bottom() - kMoveButton + 1, kMoveButton, kMoveButton}; }

// A small rounded label: text in `color` on a light tint of it.
void paintTag(QPainter* p, const QRect& r, const QString& text, const QColor& color, qreal alpha = 0.12)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(r), r.height() / 2.0, r.height() / 2.0);
    p->fillPath(path, Paint::tint(color, alpha));
    p->setPen(color);
    p->drawText(r, Qt::AlignCenter, text);
}

// Gives null when the index belongs to another model or its row is out of range. The painters then
// draw nothing for it.
const CrmLead* leadAt(const QModelIndex& index)
{
    const auto* model = dynamic_cast<const LeadModel*>(index.model());
    return model && index.row() < model->size() ? &model->at(index.row()) : nullptr;
}

// The priority tag is sized to its text plus 14 and sits top right. The title gets the rest of the
// width, less an 8 gap.
void paintBoardCard(QPainter* p, const QRect& body, const QModelIndex& index, const QStyleOptionViewItem& option)
{
    const CrmLead* lead = leadAt(index);
    if (!lead)
        return;
    QFont small(option.font);
    small.setPixelSize(10);
    small.setBold(true);
    const QString priority = lead->priority.toUpper();
    const int tagWidth = QFontMetrics(small).horizontalAdvance(priority) + 14;
    const QRect tag(body.right() - tagWidth + 1, body.top() + 1, tagWidth, 18);
    p->setFont(small);
    paintTag(p, tag, priority, Palette::muted);

    const QFont bold = boldFont(option.font, 14);
    p->setFont(bold);
    p->setPen(Palette::ink);
    const QRect titleRect(body.left(), body.top(), body.width() - tagWidth - 8, 20);
    p->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, Paint::elided(QFontMetrics(bold), lead->title, Qt::ElideRight, titleRect.width()));

    // The second line is drawn only for a contact with a name or phone, so cards without one leave
    // that row blank.
    if (lead->hasContact && !lead->contactLine().isEmpty()) {
        QFont f(option.font);
        f.setPixelSize(12);
        p->setFont(f);
        p->setPen(Palette::muted);
        const QRect line(body.left(), body.top() + 24, body.width(), 18);
        p->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, Paint::elided(QFontMetrics(f), lead->contactLine(), Qt::ElideRight, line.width()));
    }

    // The value shares the move button's row and is cut off 8 short of the button.
    const QRect button = moveButtonIn(body);
    p->setFont(bold);
    p->setPen(Palette::accent);
    p->drawText(QRect(body.left(), button.top(), body.width() - kMoveButton - 8, kMoveButton), Qt::AlignLeft | Qt::AlignVCenter,
                Paint::elided(QFontMetrics(bold), lead->valueText(), Qt::ElideRight, body.width() - kMoveButton - 8));
    // The button is drawn only for leads with a uid, matching `activate`, which ignores rows
    // without one.
    if (!lead->uid.isEmpty()) {
        p->setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p->fillPath(path, Palette::accentSoft);
        p->drawPixmap(button.adjusted(5, 5, -5, -5), Icons::pixmap(QStringLiteral("chevron-right"), Palette::accent, 16, p->device()->devicePixelRatioF()));
    }
}

// A 40-pixel stage-coloured avatar sits on the left and the value is right-aligned. Title and
// subtitle fill the width between them: the body width less 54 for the avatar and its gap, the
// value's width and 12.
void paintListRow(QPainter* p, const QRect& body, const QModelIndex& index, const QStyleOptionViewItem& option)
{
    const CrmLead* lead = leadAt(index);
    if (!lead)
        return;
    p->setRenderHint(QPainter::Antialiasing);
    const QColor stage = LeadsScreen::stageColour(lead->stage);
    const QRect avatar(body.left(), body.center().y() - 20, 40, 40);
    p->setPen(Qt::NoPen);
    p->setBrush(Paint::tint(stage, 0.15));
    p->drawEllipse(avatar);
    p->drawPixmap(avatar.adjusted(10, 10, -10, -10), Icons::pixmap(QStringLiteral("credit-card"), stage, 20, p->device()->devicePixelRatioF()));

    const QFont bold = boldFont(option.font, 14);
    const QString value = lead->valueText();
    const int valueWidth = QFontMetrics(bold).horizontalAdvance(value) + 4;
    p->setFont(bold);
    p->setPen(Palette::accent);
    p->drawText(QRect(body.right() - valueWidth + 1, body.top(), valueWidth, body.height()), Qt::AlignRight | Qt::AlignVCenter, value);

    const QRect text(avatar.right() + 14, body.top(), body.width() - 54 - valueWidth - 12, body.height());
    p->setPen(Palette::ink);
    p->drawText(QRect(text.left(), text.center().y() - 20, text.width(), 20), Qt::AlignLeft | Qt::AlignVCenter,
                Paint::elided(QFontMetrics(bold), lead->title, Qt::ElideRight, text.width()));
    QFont f(option.font);
    f.setPixelSize(12);
    p->setFont(f);
    p->setPen(Palette::muted);
    p->drawText(QRect(text.left(), text.center().y() + 2, text.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
                Paint::elided(QFontMetrics(f), lead->listSubtitle(), Qt::ElideRight, text.width()));
}

// Both panes use this model setup. Each lead's summary reads like "Website revamp, ₹1500".
LeadModel* newLeadModel(QObject* parent)
{
    auto* model = new LeadModel(parent);
    model->setSummary([](const CrmLead& lead) { return lead.title + QStringLiteral(", ") + lead.valueText(); });
    return model;
}

}  // namespace

// --- PipelineColumnView -----------------------------------------------------------------------

PipelineColumnView::PipelineColumnView(PipelineColumn column, QWidget* parent)
    : QWidget(parent), _column(std::move(column)), _model(newLeadModel(this)), _list(new RecordListView)
{
    // The object names carry the stage key, so each column and its list can be found by stage.
    setObjectName(QStringLiteral("column_") + _column.stageKey);
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    // The top margin leaves room for the header that `paintEvent` draws.
    layout->setContentsMargins(0, kHeaderHeight + 4, 0, 0);
    layout->setSpacing(0);

    _list->setObjectName(QStringLiteral("columnList_") + _column.stageKey);
    _list->setModel(_model);
    _list->setItemDelegate(new CardDelegate(kBoardCardHeight, paintBoardCard, _list));
    _list->setProperty("cards", true);
    _list->setUniformItemSizes(true);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setMouseTracking(true);
    // The viewport filter handles clicks and tooltips, and the list filter handles keys, since key
    // events go to the list rather than its viewport.
    _list->viewport()->installEventFilter(this);
    _list->installEventFilter(this);
    layout->addWidget(_list, 1);
    // Hands the leads to the model and shows either the list or the empty label.
    setColumn(std::move(_column));
}

void PipelineColumnView::setColumn(PipelineColumn column)
{
    // The leads move into the model, so the column kept in `_column` carries none of them.
    _model->setRecords(std::move(column.leads));
    column.leads.clear();  // the model holds them
    // Only an existing empty label needs new text. One created later by `showEmptyOrList` already
    // uses the current title.
    const bool retitled = column.stageTitle != _column.stageTitle;
    _column = std::move(column);
    if (_empty && retitled)
        Labels::setText(_empty, QStringLiteral("No leads in ") + _column.stageTitle);
    showEmptyOrList();
    update();  // the header's count and total
}

// The empty label is created once, the first time the column is empty, and is only shown or hidden
// after that.
void PipelineColumnView::showEmptyOrList()
{
    const bool empty = _model->isEmpty();
    if (empty && !_empty) {
        _empty = Labels::wrapped(QStringLiteral("No leads in ") + _column.stageTitle, QStringLiteral("muted"));
        _empty->setObjectName(QStringLiteral("emptyColumn"));
        _empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        _empty->setContentsMargins(12, 24, 12, 0);
        layout()->addWidget(_empty);
        static_cast<QVBoxLayout*>(layout())->setStretchFactor(_empty, 1);
    }
    _list->setVisible(!empty);
    if (_empty)
        _empty->setVisible(empty);
}

// The rectangle is in viewport coordinates, the same space as mouse and tooltip positions.
QRect PipelineColumnView::moveButtonRect(int row) const { return moveButtonIn(CardDelegate::bodyRect(_list->visualRect(_model->index(row, 0)))); }

// Example: a release on row 2's button emits `moveRequested` with that lead's uid; a release
// elsewhere on the row emits `leadActivated`.
void PipelineColumnView::activate(int row, bool viaMoveButton, const QPoint& globalPos)
{
    if (row < 0 || row >= _model->size() || _model->at(row).uid.isEmpty())
        return;  // without a uid there is nothing to open or move
    const QString uid = _model->at(row).uid;
    if (viaMoveButton)
        emit moveRequested(uid, globalPos);
    else
        emit leadActivated(uid);
}

bool PipelineColumnView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _list->viewport() && event->type() == QEvent::ToolTip) {
        // The painted move button names itself and its key, as a widget's tooltip would.
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = _list->indexAt(help->pos());
        if (index.isValid() && !_model->at(index.row()).uid.isEmpty() && moveButtonRect(index.row()).contains(help->pos()))
            QToolTip::showText(help->globalPos(), QStringLiteral("Move Stage (M)"), _list->viewport(),
                               moveButtonRect(index.row()));
        else
            QToolTip::hideText();
        // Every viewport tooltip event is consumed, so only the move button ever shows a tooltip.
        return true;
    }
    if (watched == _list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mouse->position().toPoint();
        const QModelIndex index = _list->indexAt(pos);
        if (mouse->button() == Qt::LeftButton && index.isValid()) {
            const QRect button = moveButtonRect(index.row());
            // The global point is the button's bottom-left, so the move menu opens just under the
            // button. The release is not consumed and still reaches the list.
            activate(index.row(), button.contains(pos), _list->viewport()->mapToGlobal(button.bottomLeft()));
        }
    } else if (watched == _list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // With no current item the row is −1, and no key below acts.
        const int row = _list->currentIndex().isValid() ? _list->currentIndex().row() : -1;
        if (row >= 0 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            activate(row, false, {});
            return true;
        }
        // The move menu from the keyboard: the menu key, Shift+F10 or M.
        if (row >= 0 && (key->key() == Qt::Key_Menu || key->key() == Qt::Key_M
                         || (key->key() == Qt::Key_F10 && key->modifiers() & Qt::ShiftModifier))) {
            // The keyboard opens the menu under the button position too, even though nothing was
            // clicked.
            activate(row, true, _list->viewport()->mapToGlobal(moveButtonRect(row).bottomLeft()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Draws the header: a rounded surface, a 3-pixel stage-tinted bar along its bottom, the title, a
// count badge sized to its text plus 16, and the total line.
void PipelineColumnView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = LeadsScreen::stageColour(_column.stageKey);
    const QRect header(0, 0, width(), kHeaderHeight);
    QPainterPath path;
    path.addRoundedRect(QRectF(header).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(path, Palette::surface);
    p.fillRect(QRect(0, kHeaderHeight - 3, width(), 3), Paint::tint(color, 0.3));

    const QFont bold = boldFont(font(), 15);
    QFont badgeFont = boldFont(font(), 12);
    const int badgeWidth = QFontMetrics(badgeFont).horizontalAdvance(_column.count) + 16;
    const QRect titleRect(14, 10, width() - 28 - badgeWidth - 8, 24);
    p.setFont(bold);
    p.setPen(Palette::ink);
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, Paint::elided(QFontMetrics(bold), _column.stageTitle, Qt::ElideRight, titleRect.width()));
    p.setFont(badgeFont);
    paintTag(&p, QRect(width() - 14 - badgeWidth, 12, badgeWidth, 20), _column.count, color, 0.15);
    QFont f(font());
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(Palette::muted);
    p.drawText(QRect(14, 38, width() - 28, 20), Qt::AlignLeft | Qt::AlignVCenter, _column.totalText());
}

// --- PipelinePane -----------------------------------------------------------------------------

PipelinePane::PipelinePane(QWidget* parent) : DataPage(QString(), false, parent), _row(new QWidget), _rowLayout(new QHBoxLayout(_row))
{
    // The board has no empty message of its own. A trailing stretch keeps the columns packed to
    // the left.
    setObjectName(QStringLiteral("pipelinePane"));
    titleBar()->hide();
    errorPanel()->setIcon(QStringLiteral("alert"));
    setEmptyState({}, {}, {});
    _rowLayout->setContentsMargins(16, 16, 16, 12);
    _rowLayout->setSpacing(12);
    _rowLayout->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("boardScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // each column scrolls on its own
    scroll->setWidget(_row);
    _row->setProperty("page", true);
    _row->setAttribute(Qt::WA_StyledBackground);
    setContent(scroll);
}

// A linear search by stage key; gives null when no column has that stage.
PipelineColumnView* PipelinePane::column(const QString& stageKey) const
{
    for (PipelineColumnView* c : _columns)
        if (c->column().stageKey == stageKey)
            return c;
    return nullptr;
}

QCoro::Task<> PipelinePane::load()
{
    co_await runLoad<std::vector<PipelineColumn>>(LeadsRepository::pipeline(), [this](std::vector<PipelineColumn>&& columns) {
        setColumns(std::move(columns));
        return true;  // an empty board is shown as it is, without a message
    });
}

void PipelinePane::setColumns(std::vector<PipelineColumn> columns)
{
    // A reload mostly brings the same stages: their columns keep their widgets and take the new
    // leads, so a reload costs model resets rather than a board of new views.
    const bool sameStages = std::equal(columns.begin(), columns.end(), _columns.begin(), _columns.end(),
                                       [](const PipelineColumn& c, const PipelineColumnView* v) { return c.stageKey == v->column().stageKey; });
    if (sameStages) {
        for (size_t i = 0; i < columns.size(); ++i)
            _columns[qsizetype(i)]->setColumn(std::move(columns[i]));
        return;
    }
    // Deleting a view also takes it out of the row layout, so the layout holds only the stretch
    // before the rebuild.
    for (PipelineColumnView* c : std::as_const(_columns))
        delete c;
    _columns.clear();
    for (PipelineColumn& data : columns) {
        auto* view = new PipelineColumnView(std::move(data));
        connect(view, &PipelineColumnView::leadActivated, this, &PipelinePane::leadActivated);
        connect(view, &PipelineColumnView::moveRequested, this, &PipelinePane::moveRequested);
        // Inserting before the last item keeps the stretch at the end.
        _rowLayout->insertWidget(_rowLayout->count() - 1, view);
        _columns.append(view);
    }
}

// --- LeadListPane -----------------------------------------------------------------------------

LeadListPane::LeadListPane(QWidget* parent)
    : DataPage(QString(), false, parent), _search(new SearchField(SearchField::Trigger::onEnter)),
      _chips(new ChipGroup(ChipGroup::Mode::choice)), _model(newLeadModel(this)),
      _list(new RecordList(_model, new CardDelegate(kListRowHeight, paintListRow)))
{
    // Unlike the board, the list shows "No Leads Found" when a load brings no rows.
    setObjectName(QStringLiteral("leadListPane"));
    titleBar()->hide();
    errorPanel()->setIcon(QStringLiteral("alert"));
    setEmptyState(QStringLiteral("box"), QStringLiteral("No Leads Found"), {});

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("leadListHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setProperty("card", false);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(16, 12, 16, 8);
    column->setSpacing(10);
    _search->setObjectName(QStringLiteral("leadSearch"));
    _search->setPlaceholderText(QStringLiteral("Search leads by title or contact..."));
    column->addWidget(_search);
    // "all" comes first, then every stage under its chip label, such as "NEW LEAD".
    QList<QPair<QString, QString>> chips = {{QStringLiteral("all"), QStringLiteral("All Stages")}};
    for (const LeadStage& s : LeadStage::all())
        chips.append({s.key, LeadStage::chipLabel(s.key)});
    _chips->setObjectName(QStringLiteral("stageChips"));
    // A deselection is allowed here and then undone in `onChipsChanged`, which selects "all"
    // again.
    _chips->setNoneAllowed(true);
    _chips->setChips(chips);
    _chips->setSelected(QStringLiteral("all"));
    column->addWidget(_chips);
    setHeader(header);

    _list->setObjectName(QStringLiteral("leadList"));
    _list->setCardsOnly(true);
    setContent(_list);
    // The search runs only on Enter, and it keeps the current stage filter.
    connect(_search, &SearchField::searchRequested, this, [this](const QString& text) { loadWith(text); });
    connect(_chips, &ChipGroup::selectionChanged, this, &LeadListPane::onChipsChanged);
    // Rows without a uid open nothing.
    connect(_list, &RecordList::activated, this, [this](int row) {
        if (row >= 0 && row < _model->size() && !_model->at(row).uid.isEmpty())
            emit leadActivated(_model->at(row).uid);
    });
    // The list starts empty and unloaded. `LeadsScreen` loads it the first time its tab is chosen.
    showEmpty();
}

QString LeadListPane::searchText() const { return _search->text(); }

void LeadListPane::onChipsChanged()
{
    // Example: clearing the "contacted" chip leaves nothing selected, so the stage becomes empty
    // and "all" is selected again. The filter changed, so the list reloads without a stage.
    const QStringList selected = _chips->selectedKeys();
    const QString stage = selected.isEmpty() || selected.first() == QLatin1String("all") ? QString() : selected.first();
    if (selected.isEmpty())
        _chips->setSelected(QStringLiteral("all"));  // "All Stages" stands for no filter
    if (stage == _stage)
        return;  // the selected "All Stages" again
    _stage = stage;
    loadWith(_search->text());
}

// `load` reads the query and stage fields, so they must be set before `reload`.
void LeadListPane::loadWith(const QString& search)
{
    _query = search;
    reload();
}

QCoro::Task<> LeadListPane::load()
{
    // The callback returns false for no rows, which unlike the board leaves the list in its empty
    // state.
    co_await runLoad<std::vector<CrmLead>>(LeadsRepository::list(_query, _stage), [this](std::vector<CrmLead>&& rows) {
        _model->setRecords(std::move(rows));
        return !_model->isEmpty();
    });
}

// --- LeadsScreen ------------------------------------------------------------------------------

QColor LeadsScreen::stageColour(const QString& key)
{
    // Unknown stage keys get the accent colour.
    static const QHash<QString, QColor> colours{
        {QStringLiteral("new_lead"), Palette::info},     {QStringLiteral("contacted"), Palette::teal},
        {QStringLiteral("interested"), Palette::violet}, {QStringLiteral("qualified"), Palette::warning},
        {QStringLiteral("proposal"), Palette::orange},   {QStringLiteral("converted"), Palette::confirm},
        {QStringLiteral("lost"), Palette::dangerDark},
    };
    return colours.value(key, Palette::accent);
}

// The board loads at once. The list waits for its tab.
LeadsScreen::LeadsScreen(QWidget* parent)
    : DataPage(QStringLiteral("Lead Pipeline & Operations"), true, parent), _tabs(new TabStrip), _panes(new QStackedWidget),
      _pipeline(new PipelinePane), _list(new LeadListPane)
{
    setObjectName(QStringLiteral("LeadsScreen"));
    setRefreshable(true);
    refreshButton()->setToolTip(QStringLiteral("Refresh"));
    auto* create = new QPushButton(QStringLiteral("+  New Lead"));
    create->setObjectName(QStringLiteral("newLeadButton"));
    create->setProperty("primary", true);
    create->setCursor(Qt::PointingHandCursor);
    create->setProperty("compact", true);
    titleBar()->addWidget(create);
    connect(create, &QPushButton::clicked, this, &LeadsScreen::showCreateLeadDialog);

    _tabs->setObjectName(QStringLiteral("leadTabs"));
    _tabs->setTabs({QStringLiteral("Kanban Pipeline"), QStringLiteral("All Leads List")});
    setHeader(_tabs);
    _panes->addWidget(_pipeline);
    _panes->addWidget(_list);
    setContent(_panes);
    showContent();

    // The tab index is also the stack index, so the tabs and the `addWidget` calls must stay in
    // the same order.
    connect(_tabs, &QTabBar::currentChanged, this, [this](int index) {
        _panes->setCurrentIndex(index);
        // The list loads only while it has no rows. After that, switching tabs shows what it
        // already holds.
        if (index == 1 && _list->model()->isEmpty())
            _list->loadWith(QString());
    });
    connect(_pipeline, &PipelinePane::leadActivated, this, [this](const QString& uid) { openDetail(uid, true); });
    connect(_pipeline, &PipelinePane::moveRequested, this, &LeadsScreen::showMoveMenu);
    connect(_list, &LeadListPane::leadActivated, this, [this](const QString& uid) { openDetail(uid, false); });
    _pipeline->reload();
}

QCoro::Task<> LeadsScreen::load()
{
    // The refresh runs the selected tab's load.
    if (_tabs->currentIndex() == 0)
        _pipeline->reload();
    else
        _list->loadWith(_list->searchText());
    // The screen itself always shows its content; each pane shows its own errors and empty state.
    showContent();
    co_return;
}

void LeadsScreen::openDetail(const QString& uid, bool fromBoard)
{
    // Without a navigator the lead cannot be opened, and nothing happens.
    Navigator* nav = Navigator::of(this);
    if (!nav)
        return;
    QWidget* page = nav->open(Routes::name::leadDetail, {{QStringLiteral("leadUid"), uid}});
    // Whatever closes the profile, the tab it came from reloads.
    QPointer<LeadsScreen> self(this);
    // The guard lets the page outlive the screen: the reload is skipped once the screen is gone.
    connect(page, &QObject::destroyed, this, [self, fromBoard] {
        if (!self)
            return;
        if (fromBoard)
            self->_pipeline->reload();
        else
            self->_list->loadWith(self->_list->searchText());
    });
}

// All seven stages are offered, the lead's current one included. Each action keeps its own copy of
// the uid and key, and the menu deletes itself once closed.
void LeadsScreen::showMoveMenu(const QString& uid, const QPoint& globalPos)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("moveMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const LeadStage& s : LeadStage::all()) {
        QAction* action = Menus::addAction(menu, QStringLiteral("Move: ") + s.title);
        action->setObjectName(QStringLiteral("move_") + s.key);
        connect(action, &QAction::triggered, this, [this, uid, key = s.key] { updateLeadStage(uid, key); });
    }
    menu->popup(globalPos);
}

// On success it shows, for example, "Lead moved to QUALIFIED" and reloads both panes, so the list
// reflects the new stage too.
QCoro::Task<> LeadsScreen::updateLeadStage(QString uid, QString stage)
{
    Action::Steps steps;
    steps.successText = QStringLiteral("Lead moved to ") + LeadStage::shownKey(stage);
    steps.successTone = MessageBar::Tone::plain;
    steps.showError = false;  // a failed move changes nothing and says nothing
    steps.reload = [this] {
        _pipeline->reload();
        _list->loadWith(_list->searchText());
    };
    co_await Action::run(this, LeadsRepository::updateStage(uid, stage), std::move(steps));
}

// The dialog deletes itself when closed. A created lead reloads both panes before the message
// appears.
void LeadsScreen::showCreateLeadDialog()
{
    auto* dialog = new CreateLeadDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &CreateLeadDialog::created, this, [this] {
        _pipeline->reload();
        _list->loadWith(QString());  // the field keeps its text; the stage filter applies
        MessageBar::show(this, QStringLiteral("Lead created."), MessageBar::Tone::success, 4000);
    });
    dialog->open();
}
