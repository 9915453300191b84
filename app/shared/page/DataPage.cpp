/*
 * Lays out a page as one vertical column and switches what its body shows. The title bar and the
 * face stack are always in the column; the title area, header, footer and failure-notice row are
 * inserted next to a neighbour, so their order holds whatever order the setters run in. The body
 * stacks the loading, error and empty panels and, once set, the content. Every show call ends in
 * setFace, which hides the failure notice, enables the refresh button except while loading and
 * emits faceChanged. Retry, the refresh button and the shortcuts all call reload, which runs the
 * virtual load.
 */
#include "shared/page/DataPage.h"

#include "shared/controls/KeyboardHabits.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TitleBar.h"
#include "shared/page/FaceStack.h"
#include "shared/page/FailureNotice.h"

#include <QKeySequence>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

DataPage::DataPage(const QString& title, bool showBack, QWidget* parent)
    : QWidget(parent),
      _titleBar(new TitleBar(title, showBack)),
      _column(new QVBoxLayout(this)),
      _body(new FaceStack),
      _loadingPanel(new StatePanel(StatePanel::Kind::loading)),
      _errorPanel(new StatePanel(StatePanel::Kind::error)),
      _emptyPanel(new StatePanel(StatePanel::Kind::empty))
{
    setProperty("page", true);
    // Lets this plain widget paint a background from the style sheet.
    setAttribute(Qt::WA_StyledBackground);
    // Takes the focus for its shortcuts as soon as it is shown, and on a click; never a Tab stop,
    // as the page itself cannot show the focus.
    setFocusPolicy(Qt::ClickFocus);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    _column->addWidget(_titleBar);
    _column->addWidget(_body, 1);
    _loadingPanel->setObjectName(QStringLiteral("loadingPanel"));
    _errorPanel->setObjectName(QStringLiteral("errorPanel"));
    _emptyPanel->setObjectName(QStringLiteral("emptyPanel"));
    _errorPanel->setTitle(QStringLiteral("Something went wrong"));
    // Retry goes through reload, so the subclass's own load runs again.
    _errorPanel->setAction(QStringLiteral("Retry"), [this] { reload(); });
    _body->addWidget(_loadingPanel);
    _body->addWidget(_errorPanel);
    _body->addWidget(_emptyPanel);
    // Matches the initial _face value of loading, so face() and the shown panel agree before any
    // load.
    _body->setCurrentWidget(_loadingPanel);
}

// A null replacement only removes the slot's widget. The old widget is hidden at once and deleted
// later, not immediately. Example: with the column [titleBar, body], setHeader(h) finds titleBar
// at index 0 and inserts h at 1, giving [titleBar, h, body].
void DataPage::replaceSlot(QWidget*& slot, QWidget* replacement, QWidget* after)
{
    if (slot == replacement)
        return;
    if (slot) {
        _column->removeWidget(slot);
        slot->hide();
        slot->deleteLater();
    }
    slot = replacement;
    if (replacement)
        _column->insertWidget(_column->indexOf(after) + 1, replacement);
}

// The column: title bar, title area, header, body, footer.
void DataPage::setTitleArea(QWidget* titleArea)
{
    replaceSlot(_titleArea, titleArea, _titleBar);
    // The title bar shows only while no title area is set; passing null brings it back.
    _titleBar->setVisible(titleArea == nullptr);
}

void DataPage::setHeader(QWidget* header)
{
    // A header set before a title area still ends up below it, because the title area is inserted
    // directly after the title bar.
    replaceSlot(_header, header, _titleArea ? _titleArea : _titleBar);
}

void DataPage::setFooter(QWidget* footer) { replaceSlot(_footer, footer, _body); }

// The old content leaves the stack and is deleted later. The new content is raised only if the
// page is already on the content face; otherwise it waits for showContent.
void DataPage::setContent(QWidget* content)
{
    if (_content) {
        _body->removeWidget(_content);
        _content->deleteLater();
    }
    _content = content;
    _body->addWidget(content);
    if (_face == Face::content)
        _body->setCurrentWidget(content);
}

void DataPage::setEmptyState(const QString& icon, const QString& title, const QString& hint,
                             const QString& actionLabel, std::function<void()> action)
{
    // An empty icon keeps the panel's current icon; title, hint and action are replaced on every
    // call.
    if (!icon.isEmpty())
        _emptyPanel->setIcon(icon);
    _emptyPanel->setTitle(title);
    _emptyPanel->setMessage(hint);
    _emptyPanel->setAction(actionLabel, std::move(action));
}

// Empty on every face but error, even though the panel keeps its last message.
QString DataPage::errorText() const { return _face == Face::error ? _errorPanel->message() : QString(); }

void DataPage::showLoading() { setFace(Face::loading); }

void DataPage::showError(const QString& message)
{
    _errorPanel->setMessage(message);
    setFace(Face::error);
}

void DataPage::showEmpty() { setFace(Face::empty); }
void DataPage::showContent() { setFace(Face::content); }
void DataPage::showContentOrEmpty(bool hasContent) { setFace(hasContent ? Face::content : Face::empty); }

void DataPage::showFailureOverContent(const QString& message)
{
    // With nothing kept to show, the failure takes the whole body as the error face.
    if (!_content) {
        showError(message);
        return;
    }
    // This must run before the row is shown below, because setFace hides the notice row.
    setFace(Face::content);
    if (!_failureNotice) {
        // The notice is created on first use and then reused. Its margin row goes just above the
        // body, below any header.
        _failureNotice = new FailureNotice([this] { reload(); });
        auto* margins = new QWidget;
        margins->setObjectName(QStringLiteral("failureNoticeRow"));
        auto* row = new QVBoxLayout(margins);
        row->setContentsMargins(12, 8, 12, 0);
        row->addWidget(_failureNotice);
        _column->insertWidget(_column->indexOf(_body), margins);
    }
    _failureNotice->showFailure(message);
    _failureNotice->parentWidget()->show();
}

void DataPage::setFace(Face face)
{
    // Every switch, including one from a later successful load, hides the failure notice row.
    _face = face;
    if (_failureNotice)
        _failureNotice->parentWidget()->hide();
    switch (face) {
    case Face::loading: _body->setCurrentWidget(_loadingPanel); break;
    case Face::error: _body->setCurrentWidget(_errorPanel); break;
    case Face::empty: _body->setCurrentWidget(_emptyPanel); break;
    case Face::content:
        // With no content set, the content face keeps whichever widget was showing.
        if (_content)
            _body->setCurrentWidget(_content);
        break;
    }
    if (_refreshButton)
        _refreshButton->setEnabled(face != Face::loading);
    // Emitted on every call, even when the face does not change.
    emit faceChanged(face);
}

void DataPage::setRefreshable(bool refreshable)
{
    // The action cannot be removed once added, and a second call binds no duplicate shortcuts.
    if (!refreshable || _refreshButton)
        return;
    _refreshButton = _titleBar->addAction(QStringLiteral("refresh"), QStringLiteral("Refresh (F5)"), [this] { reload(); });
    _refreshButton->setObjectName(QStringLiteral("refreshButton"));
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}) {
        auto* shortcut = new QShortcut(keys, this);
        // The shortcuts fire only while the focus is on the page or one of its children, which is
        // why the page takes focus on click.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { reload(); });
    }
    KeyboardHabits::refreshesWindow(this, [this] { reload(); });
}

void DataPage::reload()
{
    load();  // runs detached; the guard drops what it answers once it is stale
}

QCoro::Task<> DataPage::load()
{
    // The default has nothing to fetch, so it settles on content if any is set, else on empty.
    showContentOrEmpty(_content != nullptr);
    co_return;
}
