#include "shared/list/RecordKey.h"

#include <QAbstractItemModel>
#include <QHash>
#include <climits>

namespace {

QString keyAt(const QAbstractItemModel* model, int row, const QModelIndex& root)
{
    return model->data(model->index(row, 0, root), RecordKeyRole).toString();
}

}  // namespace

KeptRecord KeptRecord::at(const QAbstractItemModel* model, int row, const QModelIndex& root)
{
    KeptRecord kept;
    const int rows = model ? model->rowCount(root) : 0;
    if (row < 0 || row >= rows)
        return kept;
    kept.row = row;
    kept.keys.reserve(1 + 2 * kNeighbours);
    kept.keys << keyAt(model, row, root);
    for (int step = 1; step <= kNeighbours; ++step) {
        if (row + step < rows)
            kept.keys << keyAt(model, row + step, root);
        if (row - step >= 0)
            kept.keys << keyAt(model, row - step, root);
    }
    return kept;
}

int KeptRecord::findIn(const QAbstractItemModel* model, const QModelIndex& root, bool* own) const
{
    if (own)
        *own = false;
    const int rows = model ? model->rowCount(root) : 0;
    if (keys.isEmpty() || rows == 0)
        return -1;
    // A reload that changed nothing around it leaves it where it was.
    if (!keys.first().isEmpty() && row < rows && keyAt(model, row, root) == keys.first()) {
        if (own)
            *own = true;
        return row;
    }
    QHash<QString, int> rank;
    rank.reserve(keys.size());
    for (qsizetype i = keys.size() - 1; i >= 0; --i)
        if (!keys[i].isEmpty())
            rank.insert(keys[i], int(i));
    if (rank.isEmpty())
        return -1;
    // Nearest the old row first: a reload that added or dropped a few rows leaves the record a
    // few rows away, found without reading the keys of the rest (a key may be read from text a
    // row otherwise reads only when it shows). Only a record gone is looked for in every row.
    int best = -1;
    int bestRank = INT_MAX;
    const auto look = [&](int r) {
        const auto found = rank.constFind(keyAt(model, r, root));
        // The nearest stand-in; of records named alike, the one nearest its old row, the upper
        // of two as near.
        if (found != rank.constEnd() && *found < bestRank) {
            best = r;
            bestRank = *found;
        }
    };
    const int from = qBound(0, row, rows - 1);
    look(from);
    for (int step = 1; bestRank > 0 && (from - step >= 0 || from + step < rows); ++step) {
        if (from - step >= 0)
            look(from - step);
        if (bestRank > 0 && from + step < rows)
            look(from + step);
    }
    if (own)
        *own = best >= 0 && bestRank == 0;
    return best;
}
