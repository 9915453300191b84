/*
 * Shows the workspace's message templates as painted cards, with a search field, a category chip
 * row, a status chip row and a sync action. A load fills the model through FilteredRecords.
 * Editing the search or picking a chip rebuilds the filter and re-shows the stored rows without
 * asking the service again. Each card is as tall as its body text at the list's width, but never
 * shorter than kTemplateCardHeight. The sync action counts the requests in flight to disable its
 * button and show a spinner, and reloads after a success.
 */
#include "features/templates/TemplatesScreen.h"

#include "features/templates/TemplatesRepository.h"
#include "shared/controls/Chips.h"
#include "shared/controls/Icons.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/Painting.h"
#include "shared/controls/SearchField.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/Spinner.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TitleBar.h"
#include "shared/list/RecordList.h"
#include "ui/theme/AppTheme.h"

#include <QEvent>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The floor for every card's height, and also the height given to rows past the model's end.
constexpr int kTemplateCardHeight = 150;
// The chip row starts at 30 and is 22 tall, so it ends at 52 and the box starts 10 below it.
constexpr int kBodyTop = 62;                 // the body's box, below the name and the chips
constexpr QSize kBoxPadding(10, 8);          // around the body's text inside its box

void paintTemplate(QPainter* p, const QRect& body, const MessageTemplate& t, const QStyleOptionViewItem& option)
{
    p->setRenderHint(QPainter::Antialiasing);
    const QFont badgeFont = Paint::font(option.font, 11, true);
    const QFontMetrics badgeMetrics(badgeFont);
    const QColor statusColour = TemplatesScreen::statusColour(t.cardStatus);
    // The badge is its text plus 28 of padding, capped at half the body; a 500-wide body caps it
    // at 250.
    const int badgeWidth = qMin(badgeMetrics.horizontalAdvance(t.cardStatus) + 28, body.width() / 2);
    const QRect badge(body.right() - badgeWidth, body.top(), badgeWidth, 22);
    p->setPen(Paint::tint(statusColour, 0.4));
    p->setBrush(Paint::tint(statusColour, 0.12));
    p->drawRoundedRect(QRectF(badge).adjusted(0.5, 0.5, -0.5, -0.5), 11, 11);
    p->setFont(badgeFont);
    p->setPen(statusColour);
    // The status text is elided to the badge width less 12, which leaves 6 on each side.
    p->drawText(badge, Qt::AlignCenter, Paint::elided(badgeMetrics, t.cardStatus, Qt::ElideRight, badge.width() - 12));

    const QFont nameFont = Paint::font(option.font, 15, true);
    p->setFont(nameFont);
    p->setPen(Palette::ink);
    // The name runs from the left edge to 10 short of the badge, so a long name is elided instead
    // of running under it.
    const QRect name(body.left(), body.top(), badge.left() - body.left() - 10, 22);
    p->drawText(name, Qt::AlignLeft | Qt::AlignVCenter, Paint::elided(QFontMetrics(nameFont), t.cardName, Qt::ElideRight, name.width()));

    // Category chip and language.
    const QFont small = Paint::font(option.font, 12);
    const QFontMetrics smallMetrics(small);
    // Same rule as the badge: the category text plus 16, at most half the body.
    const int chipWidth = qMin(smallMetrics.horizontalAdvance(t.cardCategory) + 16, body.width() / 2);
    const QRect chip(body.left(), body.top() + 30, chipWidth, 22);
    p->setPen(Qt::NoPen);
    p->setBrush(Palette::page);
    p->drawRoundedRect(chip, 6, 6);
    p->setFont(small);
    p->setPen(Palette::muted);
    p->drawText(chip, Qt::AlignCenter, Paint::elided(smallMetrics, t.cardCategory, Qt::ElideRight, chip.width() - 12));
    // The language takes the rest of the line, starting 12 after the chip.
    const QRect lang(chip.right() + 12, chip.top(), body.right() - chip.right() - 12, 22);
    p->drawText(lang, Qt::AlignLeft | Qt::AlignVCenter,
                Paint::elided(smallMetrics, QStringLiteral("Lang: ") + t.cardLanguage, Qt::ElideRight, lang.width()));

    // The body whole in a framed, read-only box; the card grows with it.
    const QRect box(body.left(), body.top() + kBodyTop, body.width(), body.bottom() - body.top() - kBodyTop);
    p->setPen(Palette::border);
    p->setBrush(Palette::page);
    p->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const QFont bodyFont = Paint::font(option.font, 13);
    p->setFont(bodyFont);
    p->setPen(Palette::ink);
    // The clip is set between save and restore, so later painting with this painter is not clipped
    // to the box.
    p->save();
    const QRect text = box.adjusted(kBoxPadding.width(), kBoxPadding.height(), -kBoxPadding.width(), -kBoxPadding.height());
    p->setClipRect(text);
    // The body is capped at kMaxMessageBodyChars both here and in templateCardHeight, so the
    // painted text is the text that was measured.
    paintLongForm(p, text, cappedServiceText(t.cardBody, kMaxMessageBodyChars));
    p->restore();
}

// A card as tall as its body at the list's width, and never shorter than a short body's card.
int templateCardHeight(const MessageTemplate& t, const QFont& listFont, int width, bool exact, bool* isExact)
{
    // A probe row of 1000 plus the gap shows how much bodyRect takes off around the body; with a
    // 980 body, chrome is 20.
    constexpr int kProbe = 1000;
    const QRect body = CardDelegate::bodyRect(QRect(0, 0, width, kProbe + CardDelegate::kGap));
    const int chrome = kProbe - body.height();
    // The text wraps inside the box's inner width, which is the body width less 10 of padding on
    // each side.
    const int text = longFormRowHeight(cappedServiceText(t.cardBody, kMaxMessageBodyChars), Paint::font(listFont, 13),
                                       body.width() - 2 * kBoxPadding.width(), exact, isExact);
    // Sums chrome, the 62 above the box, the text and 8 of padding above and below; chrome 20 and
    // text 40 give 138, which is raised to the 150 floor.
    return qMax(kTemplateCardHeight, chrome + kBodyTop + text + 2 * kBoxPadding.height());
}

ChipGroup* chipRow(const QString& name, const QList<QPair<QString, QString>>& chips)
{
    auto* group = new ChipGroup(ChipGroup::Mode::choice);
    group->setObjectName(name);
    group->setChips(chips);
    // Each row starts with templates::kAll selected, which filter() reads as no limit on that
    // field.
    group->setSelected(templates::kAll);
    return group;
}

// The narrowest width at which a row of chips lays them all on one line.
int oneLineWidth(const QWidget* chips)
{
    // The height at a width of 65536 counts as the one-line height; a binary search then finds the
    // smallest width that still gives it.
    const int oneLine = chips->heightForWidth(1 << 16);
    int narrow = chips->minimumSizeHint().width();
    int wide = 1 << 16;
    // The search keeps every width from wide upwards on one line; it depends on the height never
    // growing as the width grows.
    while (narrow < wide) {
        const int middle = (narrow + wide) / 2;
        // A taller result means middle wraps, so the answer lies above middle.
        if (chips->heightForWidth(middle) > oneLine)
            narrow = middle + 1;
        else
            wide = middle;
    }
    return wide;
}

// The category and the status chips: on one line with a divider between them while both fit,
// the statuses on lines of their own below otherwise, so that every chip stays in sight.
class FilterLines : public QWidget {
public:
    // The two chip rows are reparented here and the divider is created as a child, so this widget
    // places all three itself, with no layout.
    FilterLines(QWidget* first, QWidget* second) : _first(first), _second(second), _divider(Looks::verticalDivider(24, this))
    {
        first->setParent(this);
        second->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // The height-for-width policy makes the parent layout ask heightForWidth, so the stacked
        // form gets the height it needs.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    // Measures without moving anything; place with apply set does the same sums and also sets
    // geometry, so size and placement agree.
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override
    {
        // The preferred width is the side-by-side form: both rows at their narrowest single line,
        // two gaps and the divider.
        const int width = oneLineWidth(_first) + 2 * kGap + _divider->width() + oneLineWidth(_second);
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override
    {
        // The minimum is the stacked form, bounded by the wider of the two rows' minimums.
        const int width = qMax(_first->minimumSizeHint().width(), _second->minimumSizeHint().width());
        return {width, heightForWidth(width)};
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest) {  // a chip's size changed
            // updateGeometry tells the parent the hints changed; place then lays the rows out
            // again at the current width.
            updateGeometry();
            place(width(), true);
        }
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // A new width may switch between side by side and stacked, so the rows are placed again
        // after the base handler.
        place(width(), true);
    }

private:
    static constexpr int kGap = 10;
    int place(int width, bool apply) const
    {
        const int first = oneLineWidth(_first);
        const int second = oneLineWidth(_second);
        // Side by side needs both one-line widths, two gaps of 10 and the divider; rows of 400 and
        // 300 with a 1-wide divider need 721.
        if (first + 2 * kGap + _divider->width() + second <= width) {
            // The taller row sets the line's height, and the divider is centred vertically within
            // it.
            const int height = qMax(_first->heightForWidth(first), _second->heightForWidth(second));
            if (apply) {
                _first->setGeometry(0, 0, first, height);
                _divider->setGeometry(first + kGap, (height - _divider->height()) / 2, _divider->width(), _divider->height());
                _divider->show();
                _second->setGeometry(first + 2 * kGap + _divider->width(), 0, second, height);
            }
            return height;
        }
        // Otherwise each row wraps at the full width, the statuses sit 10 below the categories,
        // and the divider is hidden.
        const int firstHeight = _first->heightForWidth(width);
        const int secondHeight = _second->heightForWidth(width);
        if (apply) {
            _first->setGeometry(0, 0, width, firstHeight);
            _divider->hide();
            _second->setGeometry(0, firstHeight + kGap, width, secondHeight);
        }
        return firstHeight + kGap + secondHeight;
    }

    QWidget* _first;
    QWidget* _second;
    QWidget* _divider;
};

}  // namespace

QColor TemplatesScreen::statusColour(const QString& status)
{
    // Matching goes through toUpper, so "approved" and "APPROVED" both map to confirm; any other
    // value, empty included, is muted.
    const QString s = status.toUpper();
    if (s == QLatin1String("APPROVED"))
        return Palette::confirm;
    if (s == QLatin1String("PENDING"))
        return Palette::warning;
    if (s == QLatin1String("REJECTED"))
        return Palette::dangerDark;
    return Palette::muted;
}

TemplatesScreen::TemplatesScreen(QWidget* parent)
    : DataPage(QStringLiteral("WhatsApp Message Templates"), true, parent), _search(new SearchField(SearchField::Trigger::asYouType)),
      _categories(chipRow(QStringLiteral("categoryFilters"), {{templates::kAll, QStringLiteral("All Categories")},
                                                             {QStringLiteral("MARKETING"), QStringLiteral("Marketing")},
                                                             {QStringLiteral("UTILITY"), QStringLiteral("Utility")},
                                                             {QStringLiteral("AUTHENTICATION"), QStringLiteral("Authentication")}})),
      _statuses(chipRow(QStringLiteral("statusFilters"), {{templates::kAll, QStringLiteral("All Status")},
                                                         {QStringLiteral("APPROVED"), QStringLiteral("Approved")},
                                                         {QStringLiteral("PENDING"), QStringLiteral("Pending")},
                                                         {QStringLiteral("REJECTED"), QStringLiteral("Rejected")}})),
      _model(new TemplateModel(this)), _templates(_model)
{
    setObjectName(QStringLiteral("TemplatesScreen"));
    _syncButton = titleBar()->addAction(QStringLiteral("refresh"), QStringLiteral("Sync with Meta WhatsApp Cloud"),
                                        [this] { _syncTemplatesWithMeta(); });
    _syncButton->setObjectName(QStringLiteral("syncTemplatesButton"));
    _syncButton->setIcon(Icons::icon(QStringLiteral("zap"), Palette::ink));
    // The spinner is a child of the sync button and stays hidden until a sync starts; setSyncing
    // centres it.
    _syncSpinner = new Spinner(16, 2.0, Palette::accent, _syncButton);
    _syncSpinner->hide();
    setRefreshable(true);
    refreshButton()->setToolTip(QStringLiteral("Refresh"));

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("templatesHeader"));
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(16, 12, 16, 6);
    column->setSpacing(8);
    _search->setObjectName(QStringLiteral("templateSearch"));
    _search->setPlaceholderText(QStringLiteral("Search templates by name or keyword..."));
    column->addWidget(_search);
    auto* chips = new FilterLines(_categories, _statuses);
    chips->setObjectName(QStringLiteral("templateChips"));
    column->addWidget(chips);
    setHeader(header);

    auto* delegate = new CardDelegate(kTemplateCardHeight, [model = _model](QPainter* p, const QRect& body, const QModelIndex& index,
                                                                     const QStyleOptionViewItem& option) {
        // A row index at or past the model's size paints nothing, so the painter never reads past
        // the end.
        if (index.row() < model->size())
            paintTemplate(p, body, model->at(index.row()), option);
    });
    _list = new RecordList(_model, delegate);
    _list->setObjectName(QStringLiteral("templateList"));
    QListView* cards = _list->cardView();
    // Rows differ in height, so uniform sizes must be off for the view to ask the delegate about
    // each row.
    cards->setUniformItemSizes(false);
    cards->setResizeMode(QListView::Adjust);  // heights follow the width
    // isExact starts true and the measure may change it; rows past the model's end get the floor
    // height.
    delegate->setRowHeights([model = _model, cards](const QModelIndex& index, int width, bool exact, bool* isExact) {
        *isExact = true;
        return index.row() < model->size() ? templateCardHeight(model->at(index.row()), cards->font(), width, exact, isExact)
                                           : kTemplateCardHeight;
    });
    _list->setCardsOnly(true);
    _model->setSummary([](const MessageTemplate& t) { return t.cardName + QStringLiteral(", ") + t.cardStatus; });
    setContent(_list);
    errorPanel()->setIcon(QStringLiteral("alert"));
    // The empty panel's action starts the same sync as the title bar button.
    setEmptyState(QStringLiteral("file"), QStringLiteral("No templates found"),
                  QStringLiteral("Sync templates from Meta WhatsApp Business Account to view approved messaging assets."),
                  QStringLiteral("Sync with Meta"), [this] { _syncTemplatesWithMeta(); });
    emptyPanel()->actionButton()->setObjectName(QStringLiteral("emptySyncButton"));
    emptyPanel()->actionButton()->setIcon(Icons::icon(QStringLiteral("refresh"), Palette::onAccent));

    // The search text is stored trimmed, so spaces alone never narrow the list.
    connect(_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        _searchText = text.trimmed();
        applyFilters();
    });
    connect(_categories, &ChipGroup::selectionChanged, this, &TemplatesScreen::applyFilters);
    connect(_statuses, &ChipGroup::selectionChanged, this, &TemplatesScreen::applyFilters);
    reload();
}

QCoro::Task<> TemplatesScreen::load()
{
    // The callback stores the rows and reports whether the model holds any row after the current
    // filter.
    co_await runLoad<std::vector<MessageTemplate>>(TemplatesRepository::list(), [this](std::vector<MessageTemplate>&& rows) {
        setTemplates(std::move(rows));
        return !_model->isEmpty();
    });
}

void TemplatesScreen::setTemplates(std::vector<MessageTemplate> rows)
{
    // The full list and the current filter are set in one step, so a reload keeps the user's
    // search and chips.
    _templates.setAll(std::move(rows), filter());
    updateFace();
}

FilteredRecords<MessageTemplate>::Filter TemplatesScreen::filter() const
{
    // A row with nothing selected reads as kAll.
    const QString category = _categories->selectedKeys().value(0, templates::kAll);
    const QString status = _statuses->selectedKeys().value(0, templates::kAll);
    // An empty Filter lets every row through, and it is returned only when nothing narrows the
    // list.
    if (category == templates::kAll && status == templates::kAll && _searchText.trimmed().isEmpty())
        return {};
    // The lambda holds copies of the three values, so later edits do not change a filter that has
    // already been handed out.
    return [category, status, search = _searchText](const MessageTemplate& t) {
        return t.passes(category, status, search);
    };
}

void TemplatesScreen::applyFilters()
{
    _templates.show(filter());
    updateFace();
}

void TemplatesScreen::updateFace()
{
    // A load in flight or an error keeps its face; a loaded list shows what passes.
    if (face() == Face::content || face() == Face::empty)
        showContentOrEmpty(!_model->isEmpty());
}

void TemplatesScreen::setSyncing(int delta)
{
    // _syncing counts the syncs in flight, so a second sync started from the empty panel keeps the
    // button disabled until both have ended.
    _syncing += delta;
    _syncButton->setEnabled(_syncing == 0);
    // The spinner is centred again on each call because the button's size may have changed; a 32
    // by 32 button puts it at (8, 8).
    _syncSpinner->move((_syncButton->width() - 16) / 2, (_syncButton->height() - 16) / 2);
    _syncSpinner->setVisible(_syncing > 0);
    // The icon is cleared while the spinner shows, so the two do not overlap.
    _syncButton->setIcon(_syncing > 0 ? QIcon() : Icons::icon(QStringLiteral("zap"), Palette::ink));
}

QCoro::Task<> TemplatesScreen::_syncTemplatesWithMeta()
{
    // The guard shows whether the screen was destroyed during the await; if it was, nothing after
    // the await may touch this.
    QPointer<TemplatesScreen> self(this);
    setSyncing(+1);
    Result<bool> result = co_await TemplatesRepository::sync();
    if (!self)
        co_return;
    if (result) {
        // A success without a message from the service shows a stock confirmation, and the reload
        // then brings in the synced list.
        MessageBar::show(this, result.message().isEmpty() ? QStringLiteral("Templates synced with Meta!") : result.message(),
                         MessageBar::Tone::confirm);
        reload();
    } else {
        // The failure text is the service's message or the repository's "Sync failed.".
        MessageBar::show(this, result.message(), MessageBar::Tone::standardRed);
    }
    // The count drops after both success and failure, so the button comes back either way.
    setSyncing(-1);
}
