/*
 * Reads notification rows from JSON and keeps a set of the ids already seen. A list read shares
 * one ListTexts across its rows, so repeated categories and titles are made once. As it goes, the
 * list remembers each row's uid and numeric id in NotificationIds. NotificationIds is two
 * open-addressed tables of one power-of-two size, one for uids and one for positive numeric ids,
 * probed linearly. A hash or id of 0 marks a free slot.
 */
#include "features/notifications/NotificationRecords.h"

#include "core/json/RecordTexts.h"
#include "core/json/RepeatedTexts.h"
#include "core/notifications/LiveNotificationService.h"

#include <algorithm>
#include <cstring>

namespace {
// Only true, the number 1 and the text "1" are read; "true" as text is not.
bool ntfIsOne(cjson::View value)
{
    if (value.is_boolean())
        return value.boolean();
    // A number counts only when exactly 1, so 1.0 is true and 2 is false.
    if (value.is_number())
        return value.real() == 1.0;
    return value.text() == "1";
}

// NtfKey values index both kNtfKeys and the views from membersOf, so the two must stay in the same
// order.
enum NtfKey { ntfId, ntfUid, ntfCategory, ntfType, ntfTitle, ntfMessage, ntfActionUrl, ntfCreatedAt, ntfIsRead };
constexpr std::string_view kNtfKeys[]{"id",      "uid",        "category",   "type",   "title",
                                      "message", "action_url", "created_at", "is_read"};
}  // namespace

// The category and the title repeat down a list: each is made once and shared by the rows.
struct NotificationRow::ListTexts {
    cjson::FewRepeatedTexts categories, titles;
};

void NotificationRow::read(cjson::View object, ListTexts& repeats)
{
    const auto v = cjson::membersOf<kNtfKeys>(object);
    // The row's own texts share one block.
    cjson::RecordTexts texts(v, [&v](size_t k) {
        return (k == ntfUid || k == ntfMessage || k == ntfActionUrl || k == ntfCreatedAt) && cjson::readsAsText(v[k]);
    });
    const cjson::View id = v[ntfId];
    // An id that is missing or not a whole number becomes 0, which NotificationIds ignores.
    _numericId = cjson::wholeValue(id).value_or(0);
    if (cjson::readsAsText(v[ntfUid]))
        uid = texts.text(v[ntfUid]);
    // "category" when it is sent and not null, else "type".
    const cjson::View category = cjson::present(v[ntfCategory]) ? v[ntfCategory] : v[ntfType];
    // Category and title go through the list's shared repeat tables; uid, message and action URL
    // go through this row's own block.
    if (cjson::readsAsText(category))
        this->category = cjson::strText(repeats.categories, category);
    if (cjson::readsAsText(v[ntfTitle]))
        title = cjson::strText(repeats.titles, v[ntfTitle]);
    if (cjson::readsAsText(v[ntfMessage]))
        message = texts.text(v[ntfMessage]);
    if (cjson::readsAsText(v[ntfActionUrl]))
        actionUrl = texts.text(v[ntfActionUrl]);
    createdAt = CorvaniTimezoneFormatter::fromJson(v[ntfCreatedAt], texts);
    isRead = ntfIsOne(v[ntfIsRead]);
}

// A lone row gets its own empty repeat tables, so nothing is shared with other rows.
NotificationRow NotificationRow::fromJson(cjson::View object)
{
    NotificationRow row;
    ListTexts repeats;
    row.read(object, repeats);
    return row;
}

NotificationRow NotificationRow::fromJson(const Json& object) { return cjson::readAsDocument<NotificationRow>(object); }

// Goes through fromJson, so an event is read by the same rules as a JSON row.
NotificationRow NotificationRow::fromEvent(const LiveNotificationEvent& event)
{
    return fromJson(event.toMap());
}

namespace {
// A uid's hash, never 0 (a free slot): its UTF-16 mixed eight bytes at a time.
quint64 ntfUidHash(const QString& uid)
{
    // Hashes the raw UTF-16 bytes, seeded with their count: "abc" is 6 bytes, so no full
    // eight-byte word is read and one zero-padded word is mixed.
    const auto* p = reinterpret_cast<const unsigned char*>(uid.constData());
    size_t left = size_t(uid.size()) * sizeof(QChar);
    quint64 h = 0x9E3779B97F4A7C15ull ^ left;
    const auto mix = [&h](quint64 word) {
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    };
    for (; left >= 8; p += 8, left -= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        mix(word);
    }
    if (left) {
        quint64 word = 0;
        std::memcpy(&word, p, left);
        mix(word);
    }
    h ^= h >> 29;
    // 0 is mapped to 1 because a hash of 0 marks a free slot.
    return h ? h : 1;
}

// Only ids above 0 are stored, so a 0 in the id table always means a free slot.
quint64 ntfIdHash(qint64 id)
{
    quint64 h = quint64(id) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 31);
}

// Slots for `rows` at most three quarters full: a power of two.
size_t ntfSlotsFor(size_t rows)
{
    // Starts at 16 and doubles until rows fit in three quarters: 12 rows stay at 16 (48 is not
    // below 48), while 13 rows give 32.
    size_t count = 16;
    while (count * 3 < rows * 4)
        count *= 2;
    return count;
}
}  // namespace

void NotificationIds::reserve(size_t rows)
{
    // Both tables share one size and mask, so only the uid table's size is checked.
    if (ntfSlotsFor(rows) <= _uids.size())
        return;
    // Old entries are re-inserted into the new tables, since each slot depends on the mask.
    std::vector<UidSlot> uids = std::move(_uids);
    std::vector<qint64> ids = std::move(_ids);
    _uids.assign(ntfSlotsFor(rows), {});
    _ids.assign(ntfSlotsFor(rows), 0);
    _uidCount = _idCount = 0;
    NotificationRow carried;
    for (UidSlot& slot : uids)
        if (slot.hash) {
            carried.uid = std::move(slot.uid);
            remember(carried);
        }
    // The uid is cleared before the id pass so each id is re-inserted on its own.
    carried.uid.clear();
    for (const qint64 id : ids)
        if (id) {
            carried._numericId = id;
            remember(carried);
        }
}

// From empty this reserves for 16 rows, which is 32 slots; at 32 slots it reserves for 32 rows,
// giving 64, so each call doubles the tables.
void NotificationIds::grow() { reserve(std::max<size_t>(16, _uids.size())); }

void NotificationIds::remember(const NotificationRow& row)
{
    // Growing before the insert keeps both tables under three quarters full, so every probe below
    // meets a free slot and ends.
    if ((_uidCount + 1) * 4 > _uids.size() * 3 || (_idCount + 1) * 4 > _ids.size() * 3)
        grow();
    const size_t mask = _uids.size() - 1;
    if (!row.uid.isEmpty()) {
        const quint64 hash = ntfUidHash(row.uid);
        // Linear probing; an equal hash and uid means the uid is already known and nothing
        // changes.
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            UidSlot& slot = _uids[at];
            if (!slot.hash) {
                slot = {hash, row.uid};
                ++_uidCount;
                break;
            }
            if (slot.hash == hash && slot.uid == row.uid)
                break;
        }
    }
    if (row.numericId() > 0) {
        for (size_t at = ntfIdHash(row.numericId()) & mask;; at = (at + 1) & mask) {
            qint64& slot = _ids[at];
            if (!slot) {
                slot = row.numericId();
                ++_idCount;
                break;
            }
            if (slot == row.numericId())
                break;
        }
    }
}

bool NotificationIds::seen(const QString& uid, qint64 id) const
{
    // Before the first remember there are no slots at all, so nothing is seen.
    if (_uids.empty())
        return false;
    const size_t mask = _uids.size() - 1;
    if (!uid.isEmpty()) {
        const quint64 hash = ntfUidHash(uid);
        // A probe stops at the first free slot; a match on either the uid or the id counts as
        // seen.
        for (size_t at = hash & mask; _uids[at].hash; at = (at + 1) & mask)
            if (_uids[at].hash == hash && _uids[at].uid == uid)
                return true;
    }
    if (id > 0)
        for (size_t at = ntfIdHash(id) & mask; _ids[at]; at = (at + 1) & mask)
            if (_ids[at] == id)
                return true;
    return false;
}

NotificationList NotificationList::of(cjson::View list)
{
    NotificationList out;
    // Anything but an array gives an empty list.
    if (!list.is_array())
        return out;
    const size_t count = list.size();
    out.rows.reserve(count);
    out.ids.reserve(count);
    NotificationRow::ListTexts repeats;
    // Each row is remembered while its texts are still at hand.
    for (const cjson::View object : list) {
        // Elements that are not objects are skipped and add no row.
        if (!object.is_object())
            continue;
        cjson::prefetchAfter(object);
        NotificationRow& row = out.rows.emplace_back();
        row.read(object, repeats);
        out.ids.remember(row);
    }
    return out;
}
