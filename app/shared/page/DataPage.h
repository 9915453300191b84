#pragma once
#include "core/api/Result.h"
#include "core/async/LatestGuard.h"

#include <QToolButton>  // complete: screens set the refresh button's tooltip
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class FaceStack;
class FailureNotice;
class QVBoxLayout;
class StatePanel;
class TitleBar;

// The skeleton of every data screen: a title bar, an optional header (search, filters) and a
// body with four faces: a spinner while loading, an error panel with "Retry", an empty panel
// with a hint and a call to action, or the content. A screen writes what it fetches and how it
// fills its content; the page runs the load, drops replies that arrive late or after the page
// is gone, and switches the face. Refresh is the title bar's action, F5 and Ctrl+R.
class DataPage : public QWidget {
    Q_OBJECT
public:
    enum class Face { loading, error, empty, content };

    DataPage(const QString& title, bool showBack, QWidget* parent = nullptr);

    TitleBar* titleBar() const { return _titleBar; }
    // Stays above the body in every face (search, filters, notices).
    void setHeader(QWidget* header);
    QWidget* header() const { return _header; }
    // A page's own top row in place of the title bar (a chat's contact header); the title bar
    // is hidden while one is set. Null brings the title bar back.
    void setTitleArea(QWidget* titleArea);
    QWidget* titleArea() const { return _titleArea; }
    // Stays below the body in every face (a composer, a summary row).
    void setFooter(QWidget* footer);
    QWidget* footer() const { return _footer; }
    void setContent(QWidget* content);
    QWidget* content() const { return _content; }
    StatePanel* errorPanel() const { return _errorPanel; }
    StatePanel* emptyPanel() const { return _emptyPanel; }
    void setEmptyState(const QString& icon, const QString& title, const QString& hint,
                       const QString& actionLabel = {}, std::function<void()> action = {});

    Face face() const { return _face; }
    QString errorText() const;
    void showLoading();
    void showError(const QString& message);
    void showEmpty();
    void showContent();
    void showContentOrEmpty(bool hasContent);
    // A reload failed over content the page keeps from its last load: the content stays, under
    // a notice with the reason and "Retry", until a load answers. The old rows never pass for
    // the service's answer.
    void showFailureOverContent(const QString& message);
    // The notice over kept content, or nullptr while the page has shown none.
    FailureNotice* failureNotice() const { return _failureNotice; }

    // Adds the refresh action to the title bar and binds F5 and Ctrl+R; each reloads.
    void setRefreshable(bool refreshable);
    QToolButton* refreshButton() const { return _refreshButton; }

    // Runs the screen's load(); an earlier load still running is dropped when it answers.
    void reload();

    // The load pattern: spinner, await `request`, drop the answer if a newer load started or the
    // page is gone, then the error face with the message, or `fill` (which returns whether
    // there is anything to show) and the content or empty face.
    template <typename T>
    QCoro::Task<> runLoad(QCoro::Task<Result<T>> request, std::function<bool(T&&)> fill)
    {
        const LatestGuard::Ticket ticket = _loads.next();
        showLoading();
        Result<T> result = co_await std::move(request);
        if (!ticket)
            co_return;  // a newer load owns the page, or the page is gone
        if (!result) {
            showError(result.message());
            co_return;
        }
        showContentOrEmpty(fill(result.take()));
    }

    LatestGuard& loads() { return _loads; }

signals:
    void faceChanged(DataPage::Face face);

protected:
    // What the page fetches; the default has nothing to load.
    virtual QCoro::Task<> load();

private:
    void setFace(Face face);
    // Puts `replacement` in place of `slot`'s widget, deleting the old one, just after `after`.
    void replaceSlot(QWidget*& slot, QWidget* replacement, QWidget* after);

    TitleBar* _titleBar;
    QVBoxLayout* _column;
    QWidget* _header = nullptr;
    QWidget* _titleArea = nullptr;
    QWidget* _footer = nullptr;
    FaceStack* _body;  // measures the shown face alone
    StatePanel* _loadingPanel;
    StatePanel* _errorPanel;
    StatePanel* _emptyPanel;
    FailureNotice* _failureNotice = nullptr;
    QWidget* _content = nullptr;
    QToolButton* _refreshButton = nullptr;
    Face _face = Face::loading;
    LatestGuard _loads{this};
};
