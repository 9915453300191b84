#pragma once
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <Qt>

class QAbstractItemModel;

// What names a row's record across reloads: its identifier as the service gives it, as text.
// Every list model answers it; the kit's views find the record read and the current one by it
// after a reload, whatever rows came, went or moved around them. An empty key names nothing.
inline constexpr int RecordKeyRole = Qt::UserRole + 0x100;

// The key of a record that is its own identity (a list of names).
inline QString recordKey(const QString& text) { return text; }

// A record named across a reload: its key, and those of the rows around it nearest first, that
// stand in for it when it is gone.
struct KeptRecord {
    QStringList keys;  // the record's own, then the next below, the next above, two below, ...
    int row = -1;      // where it was: looked at first, as a reload usually leaves it there

    // The record at `row` of `model` (under `root`); none when the row is not there.
    static KeptRecord at(const QAbstractItemModel* model, int row, const QModelIndex& root = {});
    bool isValid() const { return row >= 0; }
    // The row of the record in `model` now, or of its nearest neighbour still there; -1 when none
    // is. `own` says whether it is the record itself.
    int findIn(const QAbstractItemModel* model, const QModelIndex& root = {}, bool* own = nullptr) const;

    // How many rows on each side stand in for a record that is gone.
    static constexpr int kNeighbours = 32;
};
