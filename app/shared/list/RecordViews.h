#pragma once
#include <QListView>
#include <QTableView>

#include "shared/list/ReadingPlace.h"
#include "shared/list/RecordKey.h"

// The one rule of every list and table: a reload (the model reset, its rows rearranged) keeps
// the record read at the view's top, as deep into it as it was, and the current row, by the
// records' keys (RecordKeyRole); a record gone leaves its nearest neighbour in its place. A new
// width keeps the row at the top as deep into it by share. The kit's views keep it for every
// model they show; a view of the kit's own calls this from its setModel and its layout.
class PlaceKeeper {
public:
    explicit PlaceKeeper(QAbstractItemView* view) : _view(view) {}
    ~PlaceKeeper();
    PlaceKeeper(const PlaceKeeper&) = delete;
    PlaceKeeper& operator=(const PlaceKeeper&) = delete;

    // After the view's own setModel: follows the model's reloads.
    void follow(QAbstractItemModel* model);
    // A thread (messages) keeps its end in view when a reload comes while it is read to its end.
    void setFollowsEnd(bool follows) { _followsEnd = follows; }
    // Remembers where the view is read, before its rows move (`byShare`: a new width).
    void remember(bool byShare);
    // After the view laid its rows out: the place remembered put back; whether one was.
    bool restore();
    // The row whose place is remembered and not yet put back, or -1.
    int pendingRow() const { return _place.at.row; }
    // Whether the view has rows to keep a place in.
    bool keeps() const;

private:
    struct Place {
        ReadingPlace at;
        KeptRecord record;
        bool byShare = false;  // a new width: as deep into the row by share
        bool atEnd = false;    // the list was read to its end
    };
    void rememberCurrent();
    void restoreCurrent();

    QAbstractItemView* _view;
    bool _followsEnd = false;
    Place _place;
    KeptRecord _current;
    int _currentColumn = 0;
    bool _currentSelected = false;
    QList<QMetaObject::Connection> _links;
};

// A list of records (cards, plain rows, messages) that keeps its place by record.
class RecordListView : public QListView {
public:
    explicit RecordListView(QWidget* parent = nullptr);
    void setModel(QAbstractItemModel* model) override;
    void doItemsLayout() override;
    PlaceKeeper& keeper() { return _keeper; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PlaceKeeper _keeper;
};

// A table of records that keeps its place and its current row by record.
class RecordTableView : public QTableView {
public:
    explicit RecordTableView(QWidget* parent = nullptr);
    void setModel(QAbstractItemModel* model) override;
    void doItemsLayout() override;
    PlaceKeeper& keeper() { return _keeper; }

private:
    PlaceKeeper _keeper;
    QMetaObject::Connection _resetLink;
};
