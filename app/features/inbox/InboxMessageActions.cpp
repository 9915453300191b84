// What the inbox offers on the open thread's messages: the message sheet of a long press, the
// multi-select mode and its title bar. Nothing here reaches the service: reactions and
// deletions change the page's own rows until the next load.
#include "shared/messaging/MessageComposer.h"
#include "features/inbox/UnifiedInboxScreen.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/Mnemonics.h"
#include "shared/controls/TitleBar.h"
#include "shared/dialogs/Sheets.h"
#include "shared/platform/Clipboard.h"
#include "ui/theme/AppTheme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <functional>

namespace {
// How long the copied-to-clipboard bar stays up: 4 seconds.
constexpr int kCopiedBarMs = 4000;

// A row of the message sheet; a destructive one reads in the danger colour.
QPushButton* sheetAction(const char* name, const QString& icon, const QColor& colour, const QString& text,
                         bool destructive = false)
{
    auto* b = new QPushButton(Icons::icon(icon, colour, 20), Mnemonics::escaped(text));
    b->setObjectName(QLatin1String(name));
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setProperty("sheetAction", true);
    // Only destructive rows carry the danger tone property.
    if (destructive)
        b->setProperty("tone", QStringLiteral("danger"));
    return b;
}

QToolButton* barAction(const char* name, const QString& icon, const QString& tooltip)
{
    // Bar actions are drawn in the onAccent colour.
    return MessageComposer::toolButton(QLatin1String(name), icon, Palette::onAccent, tooltip);
}
}  // namespace

QWidget* UnifiedInboxScreen::buildMultiSelectAppBar()
{
    _multiSelectBar = new QWidget;
    _multiSelectBar->setObjectName(QStringLiteral("multiSelectBar"));
    _multiSelectBar->setAttribute(Qt::WA_StyledBackground);
    _multiSelectBar->setMinimumHeight(56);
    auto* row = new QHBoxLayout(_multiSelectBar);
    row->setContentsMargins(8, 4, 8, 4);
    QToolButton* close = barAction("multiSelectClose", QStringLiteral("close"), QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &UnifiedInboxScreen::endMultiSelect);
    _multiSelectTitle = Labels::plain({}, QStringLiteral("title"));
    _multiSelectTitle->setObjectName(QStringLiteral("multiSelectTitle"));
    QToolButton* copy = barAction("copySelected", QStringLiteral("copy"), QStringLiteral("Copy Selected"));
    connect(copy, &QToolButton::clicked, this, &UnifiedInboxScreen::copySelectedMessages);
    QToolButton* remove = barAction("deleteSelected", QStringLiteral("trash"), QStringLiteral("Delete Selected"));
    connect(remove, &QToolButton::clicked, this, &UnifiedInboxScreen::deleteSelectedMessages);
    row->addWidget(close);
    row->addWidget(_multiSelectTitle, 1);
    row->addWidget(copy);
    row->addWidget(remove);
    // Built hidden; refreshMultiSelect shows it while multi-select mode is on.
    _multiSelectBar->hide();
    return _multiSelectBar;
}

void UnifiedInboxScreen::refreshMultiSelect()
{
    // Does nothing before the bar has been built.
    if (!_multiSelectBar)
        return;
    // Shows the count of selected messages, e.g. "3 Selected".
    Labels::setText(_multiSelectTitle, QStringLiteral("%1 Selected").arg(_selectedMessageIndexes.size()));
    _multiSelectBar->setVisible(_isMultiSelectMode);
    // The standard title bar and its refresh give way to the selection's.
    titleBar()->setVisible(!_isMultiSelectMode);
    if (_messageList)
        _messageList->viewport()->update();
}

void UnifiedInboxScreen::longPressMessage(int position)
{
    // Positions outside the thread's rows are ignored.
    if (position < 0 || position >= _messages->size())
        return;
    // In multi-select mode a long press toggles the message; otherwise it opens the message sheet.
    if (_isMultiSelectMode)
        toggleMessageSelection(position);
    else
        showMessageContextMenu(position);
}

void UnifiedInboxScreen::toggleMessageSelection(int position)
{
    // Toggling works only inside the mode, so it can never start the mode.
    if (!_isMultiSelectMode || position < 0)
        return;
    if (_selectedMessageIndexes.removeOne(position)) {
        // Unselecting the last message ends the mode; refreshMultiSelect then hides the bar.
        if (_selectedMessageIndexes.isEmpty())
            _isMultiSelectMode = false;
    } else {
        _selectedMessageIndexes.append(position);
    }
    refreshMultiSelect();
}

void UnifiedInboxScreen::endMultiSelect()
{
    _isMultiSelectMode = false;
    _selectedMessageIndexes.clear();
    refreshMultiSelect();
}

void UnifiedInboxScreen::showMessageContextMenu(int position)
{
    if (position < 0 || position >= _messages->size())
        return;
    auto* sheet = new BottomSheet(this);
    sheet->setObjectName(QStringLiteral("messageSheet"));
    // Each choice closes the sheet first, then acts on the row still at that position.
    const auto choose = [this, sheet, position](std::function<void(inbox::Message&)> act) {
        return [this, sheet, position, act = std::move(act)] {
            sheet->dismiss();
            // The thread may have fewer rows by the time a choice is made, so a position past its
            // end does nothing.
            if (position >= _messages->size())
                return;
            act(_messages->at(position));
        };
    };

    auto* reactions = new QHBoxLayout;
    const QStringList marks = inbox::reactionMarks();
    for (int i = 0; i < marks.size(); ++i) {
        auto* b = new QPushButton(Mnemonics::escaped(marks[i]));
        b->setObjectName(QStringLiteral("reaction_%1").arg(i));
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setProperty("reaction", true);
        const QString mark = marks[i];
        connect(b, &QPushButton::clicked, this, choose([this, position, mark](inbox::Message& m) {
                    inbox::toggleReaction(m, mark);
                    _messages->touch(position);
                }));
        reactions->addWidget(b);
    }
    sheet->body()->addLayout(reactions);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setProperty("divider", true);
    sheet->body()->addWidget(line);

    QPushButton* reply = sheetAction("replyAction", QStringLiteral("reply"), Palette::accent, QStringLiteral("Reply"));
    connect(reply, &QPushButton::clicked, this, choose([this](inbox::Message& m) {
                // Stores the message as the one being replied to; refreshComposer then shows it
                // and the field takes focus.
                _replyToMessage = m;
                refreshComposer();
                _composer->focusField();
            }));
    QPushButton* copy = sheetAction("copyAction", QStringLiteral("copy"), Palette::muted, QStringLiteral("Copy Text"));
    connect(copy, &QPushButton::clicked, this, choose([this](inbox::Message& m) {
                // Copies the message's whole text, not the capped text the bubble paints.
                Clipboard::setText(m.text());
                showBar(QStringLiteral("Copied to clipboard"), kCopiedBarMs);
            }));
    QPushButton* select = sheetAction("selectAction", QStringLiteral("checklist"), Palette::muted,
                                      QStringLiteral("Select multiple messages"));
    connect(select, &QPushButton::clicked, this, choose([this, position](inbox::Message&) {
                _isMultiSelectMode = true;
                // Starts the mode with the pressed message selected, and never adds it twice.
                if (!_selectedMessageIndexes.contains(position))
                    _selectedMessageIndexes.append(position);
                refreshMultiSelect();
            }));
    QPushButton* remove = sheetAction("deleteAction", QStringLiteral("trash"), Palette::danger, QStringLiteral("Delete"), true);
    connect(remove, &QPushButton::clicked, this, choose([this, position](inbox::Message&) {
                _messages->remove(position);
                // The thread is refreshed after the row leaves the page's own list.
                refreshThread();
            }));
    for (QPushButton* b : {reply, copy, select, remove})
        sheet->body()->addWidget(b);
    sheet->open();
}

void UnifiedInboxScreen::copySelectedMessages()
{
    Clipboard::setText(inbox::joinedTexts(_messages->records(), _selectedMessageIndexes));
    endMultiSelect();
    showBar(QStringLiteral("Messages copied to clipboard"), kCopiedBarMs);
}

void UnifiedInboxScreen::deleteSelectedMessages()
{
    // Removes from the highest position down, so each removal leaves the lower positions in place:
    // a selection of [2, 5] removes 5 and then 2.
    QList<int> positions = _selectedMessageIndexes;
    std::sort(positions.begin(), positions.end(), std::greater<int>());
    for (int i : positions)
        if (i < _messages->size())
            _messages->remove(i);
    // The selection is cleared afterwards, since its positions no longer match the rows.
    endMultiSelect();
    refreshThread();
}
