#pragma once
#include "core/async/LatestGuard.h"
#include "core/json/Json.h"
#include "shared/dialogs/Sheets.h"
#include "shared/page/Action.h"

#include <QPointer>
#include <qcoro/qcorotask.h>

class CorvaniButton;
class CorvaniTextArea;
class CorvaniTextField;
class FailureNotice;
class QComboBox;
class QLabel;
class CrmScreen;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class TabStrip;

namespace crm {

class LinkChannelDialog;

// The contact's profile over the CRM screen: header with delete, and the tabs Overview,
// Timeline, Notes and Identity Link. Every request uses the tapped row's uid; without a usable
// one the sheet only shows what the row holds. A detail that could not be read is told above the
// tabs with Retry, over the row's own data.
class ContactProfileSheet : public BottomSheet {
    Q_OBJECT
public:
    enum Tab { overviewTab = 0, timelineTab, notesTab, identityTab };

    ContactProfileSheet(CrmScreen* screen, QString uid, Json record, bool fromRow, const QString& detailFailure = {});

    const Json& record() const { return _record; }
    TabStrip* tabs() const { return _tabs; }
    bool isSaving() const { return _saving; }

    // Opens the link dialog; returns it (tests drive it).
    LinkChannelDialog* _showLinkChannelDialog();

signals:
    // A timeline or identity reply has been shown (tests wait for it).
    void timelineShown();
    void identityShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildOverview();
    QWidget* buildTimeline();
    QWidget* buildNotes();
    QWidget* buildIdentity();
    QWidget* buildPrimaryCard();
    // Reads the detail again; a record read replaces the row's in what the sheet shows.
    QCoro::Task<> retryDetail();
    void showRecord(Json record);
    void fitHeight();
    // What a redraw of the sheet requests again: the timeline, and the identity map while
    // its tab is in view.
    void redraw();
    QCoro::Task<> loadTimeline();
    QCoro::Task<> loadIdentity();
    QCoro::Task<> saveNotes();
    void confirmDelete();
    QCoro::Task<> deleteContact();
    void openChat();
    // The CRM screen and this sheet are both still shown.
    bool stillShown() const;
    Action::Steps shownSteps() const;

    QPointer<CrmScreen> _screen;
    QString _uid;
    bool _usableUid;
    Json _record;
    bool _fromRow;
    bool _saving = false;

    QWidget* _content;
    QWidget* _header = nullptr;
    FailureNotice* _detailNotice;
    QWidget* _primaryCard = nullptr;
    TabStrip* _tabs;
    QStackedWidget* _pages;
    QVBoxLayout* _timelineBody;
    QVBoxLayout* _identityLinks;
    CorvaniTextArea* _notes;
    CorvaniButton* _saveNotes;
    LatestGuard _timelineLoads{this};
    LatestGuard _identityLoads{this};
    LatestGuard _detailLoads{this};
};

// "Link Customer Channel": a channel, its account ID and an optional user name.
class LinkChannelDialog : public FormDialog {
    Q_OBJECT
public:
    LinkChannelDialog(QWidget* parent, QString uid, std::function<void()> onLinked);
    QString errorText() const;

private:
    QCoro::Task<bool> submit();
    void setError(const QString& text);
    QString _uid;
    std::function<void()> _onLinked;
    QComboBox* _channel;
    CorvaniTextField* _accountId;
    CorvaniTextField* _userName;
    QLabel* _error;
};

}  // namespace crm
