#pragma once
#include "shared/controls/ServiceText.h"
#include "shared/list/RecordKey.h"

#include <QAbstractTableModel>
#include <QList>
#include <QThreadPool>
#include <algorithm>
#include <concepts>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Thousands of records take milliseconds to free: a long list that a reload replaces goes to a
// pool thread, away from the thread that paints. Records are plain values. The task holds the
// only reference: a copy left here would often be the last one, freeing the list on this thread.
template <typename Record>
void freeElsewhere(std::vector<Record>&& old)
{
    if (old.size() < 1000)
        return;
    auto doomed = std::make_shared<std::vector<Record>>(std::move(old));
    QThreadPool::globalInstance()->start([doomed = std::move(doomed)]() mutable { doomed.reset(); });
}

// A record type shown in a list names its records: `recordKey(const Record&)` beside it gives the
// key the kit's views keep the place read and the current row by across reloads.
template <typename Record>
concept NamedRecord = requires(const Record& record) {
    { recordKey(record) } -> std::convertible_to<QString>;
};

// The records of a list, typed, in a model that cards and tables share: column 0 is what a
// card delegate paints, further columns are what the table layout shows. Row data lives here
// once; views never copy it, so 10,000 rows cost one vector.
template <typename Record>
class RecordModel : public QAbstractTableModel {
    static_assert(NamedRecord<Record>, "a list's records need recordKey(const Record&): no list keeps its place by row");

public:
    struct Column {
        QString title;
        std::function<QVariant(const Record&)> text;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };
    // The row's position in the model, for delegates that read the record through the view.
    static constexpr int RowRole = Qt::UserRole + 1;

    explicit RecordModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    ~RecordModel() override { freeElsewhere(std::move(_records)); }

    void setColumns(QList<Column> columns)
    {
        beginResetModel();
        _columns = std::move(columns);
        endResetModel();
    }
    // What column 0 shows to accessibility and keyboard search when no table columns exist. A
    // screen reader reads it capped at `maxChars`: a row that shows a long-form text whole (a
    // log's error) is read whole up to kMaxMessageBodyChars.
    void setSummary(std::function<QString(const Record&)> summary, qsizetype maxChars = kMaxServiceTextChars)
    {
        _summary = std::move(summary);
        _summaryMaxChars = maxChars;
    }

    void setRecords(std::vector<Record> records) { freeElsewhere(exchangeRecords(std::move(records))); }
    // Shows `records` and hands back the rows shown before, to keep or to free.
    std::vector<Record> exchangeRecords(std::vector<Record> records)
    {
        beginResetModel();
        std::vector<Record> old = std::exchange(_records, std::move(records));
        endResetModel();
        return old;
    }
    // A reload's records: when they are the shown ones row for row (`same`), the shown rows stay
    // and nothing is reset, so the views keep their layout and paint nothing new; else as
    // setRecords. Returns whether the rows were replaced.
    bool setRecordsUnlessSame(std::vector<Record> records, const std::function<bool(const Record&, const Record&)>& same)
    {
        if (records.size() == _records.size()
            && std::equal(records.begin(), records.end(), _records.begin(), same)) {
            freeElsewhere(std::move(records));
            return false;
        }
        setRecords(std::move(records));
        return true;
    }
    void append(Record record)
    {
        const int row = int(_records.size());
        beginInsertRows({}, row, row);
        _records.push_back(std::move(record));
        endInsertRows();
    }
    void insert(int row, Record record)
    {
        row = std::clamp(row, 0, int(_records.size()));
        beginInsertRows({}, row, row);
        _records.insert(_records.begin() + row, std::move(record));
        endInsertRows();
    }
    void replace(int row, Record record)
    {
        if (row < 0 || row >= int(_records.size()))
            return;
        _records[size_t(row)] = std::move(record);
        emit dataChanged(index(row, 0), index(row, qMax(0, columnCount() - 1)));
    }
    // Repaints a row whose record was changed in place.
    void touch(int row)
    {
        if (row >= 0 && row < int(_records.size()))
            emit dataChanged(index(row, 0), index(row, qMax(0, columnCount() - 1)));
    }
    void remove(int row)
    {
        if (row < 0 || row >= int(_records.size()))
            return;
        beginRemoveRows({}, row, row);
        _records.erase(_records.begin() + row);
        endRemoveRows();
    }
    void clear() { setRecords({}); }

    int size() const { return int(_records.size()); }
    bool isEmpty() const { return _records.empty(); }
    const Record& at(int row) const { return _records[size_t(row)]; }
    Record& at(int row) { return _records[size_t(row)]; }
    const std::vector<Record>& records() const { return _records; }
    // The first row for which `match` holds, or -1.
    int find(const std::function<bool(const Record&)>& match) const
    {
        for (size_t i = 0; i < _records.size(); ++i)
            if (match(_records[i]))
                return int(i);
        return -1;
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_records.size()); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : qMax(1, int(_columns.size()));
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(_records.size()))
            return {};
        const Record& record = _records[size_t(index.row())];
        if (role == RowRole)
            return index.row();
        if (role == RecordKeyRole)
            return QString(recordKey(record));
        if (role == Qt::DisplayRole) {
            if (index.column() < _columns.size() && _columns[index.column()].text)
                return _columns[index.column()].text(record);
            if (index.column() == 0 && _summary)
                return _summary(record);
        }
        // A row's accessible name is its text as a label shows it: capped.
        if (role == Qt::AccessibleTextRole) {
            const QVariant text = data(index, Qt::DisplayRole);
            const bool fromColumn = index.column() < _columns.size() && _columns[index.column()].text;
            const qsizetype cap = fromColumn ? kMaxServiceTextChars : _summaryMaxChars;
            return text.isValid() ? QVariant(cappedServiceText(text.toString(), cap)) : text;
        }
        if (role == Qt::TextAlignmentRole && index.column() < _columns.size())
            return int(_columns[index.column()].alignment);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < _columns.size())
            return _columns[section].title;
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    std::vector<Record> _records;
    QList<Column> _columns;
    std::function<QString(const Record&)> _summary;
    qsizetype _summaryMaxChars = kMaxServiceTextChars;
};

// The whole of a list behind a model that shows the rows a filter passes. While nothing is
// filtered out (a reload's usual case) the whole list lives in the model itself: showing it moves
// one vector instead of copying every row on the painting thread.
template <typename Record>
class FilteredRecords {
public:
    // Whether a row is shown; an empty filter shows every row.
    using Filter = std::function<bool(const Record&)>;

    explicit FilteredRecords(RecordModel<Record>* model) : _model(model) {}
    ~FilteredRecords() { freeElsewhere(std::move(_all)); }

    // Every row, shown or not.
    const std::vector<Record>& all() const { return _inModel ? _model->records() : _all; }

    // A reload's rows, shown through `passes`; the old ones are freed elsewhere.
    void setAll(std::vector<Record> rows, const Filter& passes)
    {
        freeElsewhere(std::exchange(_all, std::move(rows)));
        _inModel = false;
        show(passes);
    }

    // Shows the rows that `passes`.
    void show(const Filter& passes)
    {
        if (!passes) {
            if (!_inModel) {
                _model->setRecords(std::exchange(_all, {}));
                _inModel = true;
            }
            return;
        }
        std::vector<Record> shown;
        for (const Record& record : all())
            if (passes(record))
                shown.push_back(record);
        if (_inModel) {
            _all = _model->exchangeRecords(std::move(shown));
            _inModel = false;
        } else {
            _model->setRecords(std::move(shown));
        }
    }

    // Runs `change` on every row, shown or not; a shown row it changed (returns true) is repainted.
    void changeEach(const std::function<bool(Record&)>& change)
    {
        if (!_inModel)
            for (Record& record : _all)
                change(record);
        for (int row = 0; row < _model->size(); ++row)
            if (change(_model->at(row)))
                _model->touch(row);
    }

private:
    RecordModel<Record>* _model;
    std::vector<Record> _all;  // the whole list while the model shows part of it
    bool _inModel = false;     // the model shows (and holds) the whole list
};
