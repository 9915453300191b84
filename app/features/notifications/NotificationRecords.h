#pragma once
#include "core/json/Json.h"
#include "core/json/JsonDoc.h"
#include "core/time/CorvaniTimezoneFormatter.h"

#include <QString>
#include <cstddef>
#include <vector>

struct LiveNotificationEvent;

// One row of the notifications centre, read from the service's record (or a live event) with
// the defaults the centre shows.
struct NotificationRow {
    QString uid;         // empty when absent
    QString category;    // "category", else "type", as text; empty when neither
    QString title = QStringLiteral("Notification");
    QString message;
    QString actionUrl;
    CorvaniTimezoneFormatter::DateValue createdAt;  // as sent, for the relative time
    bool isRead = false;

    // Read in one pass over the record's members; a tree is read through its text.
    static NotificationRow fromJson(const Json& object);
    static NotificationRow fromJson(cjson::View object);
    static NotificationRow fromEvent(const LiveNotificationEvent& event);

    // The integer id when the row carries one as a JSON number (a real cut), else 0.
    qint64 numericId() const { return _numericId; }
    // Whether the service can be told about this row: a uid, or an integer id above 0.
    bool hasIdentifier() const { return !uid.isEmpty() || numericId() > 0; }

private:
    friend struct NotificationList;
    friend class NotificationIds;
    struct ListTexts;
    void read(cjson::View object, ListTexts& repeats);
    qint64 _numericId = 0;
};
// What names each record across a list's reloads.
inline QString recordKey(const NotificationRow& n) { return n.uid.isEmpty() && n.numericId() > 0 ? QString::number(n.numericId()) : n.uid; }

// The identifiers of the rows shown, for the duplicate test of live events: a live event repeats
// a row with its non-empty uid, or with its integer id above 0 (an id sent as text never matches).
// Both kinds are kept in flat tables probed in place: a list of 10,000 rows remembers them as it
// is read, and a set of nodes would cost a cache miss or two per row.
class NotificationIds
{
public:
    // Room for `rows` rows without growing.
    void reserve(size_t rows);
    void remember(const NotificationRow& row);
    bool seen(const QString& uid, qint64 id) const;

private:
    struct UidSlot {
        quint64 hash = 0;  // 0: free
        QString uid;
    };
    void grow();
    std::vector<UidSlot> _uids;  // a power of two long, at most three quarters full
    std::vector<qint64> _ids;    // the same; 0: free
    size_t _uidCount = 0, _idCount = 0;
};

// A list reply's rows with their identifiers, gathered where the reply is read so the painting
// thread only moves them in.
struct NotificationList {
    std::vector<NotificationRow> rows;
    NotificationIds ids;
    // The rows of the objects of `list`, in order, each remembered as it is read.
    static NotificationList of(cjson::View list);
};

