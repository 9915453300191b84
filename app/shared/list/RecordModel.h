#pragma once
#include <QAbstractTableModel>
#include <QList>
#include <QThreadPool>
#include <algorithm>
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

// The records of a list, typed, in a model that cards and tables share: column 0 is what a
// card delegate paints, further columns are what the table layout shows. Row data lives here
// once; views never copy it, so 10,000 rows cost one vector.
template <typename Record>
class RecordModel : public QAbstractTableModel {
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
    // What column 0 shows to accessibility and keyboard search when no table columns exist.
    void setSummary(std::function<QString(const Record&)> summary) { _summary = std::move(summary); }

    void setRecords(std::vector<Record> records)
    {
        beginResetModel();
        std::vector<Record> old = std::exchange(_records, std::move(records));
        endResetModel();
        freeElsewhere(std::move(old));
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
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
            if (index.column() < _columns.size() && _columns[index.column()].text)
                return _columns[index.column()].text(record);
            if (index.column() == 0 && _summary)
                return _summary(record);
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
};
