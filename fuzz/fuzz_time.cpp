// The time readers: the formatter's reading of service dates (texts, epoch numbers, JSON
// values) in a chosen workspace zone, and the local-by-default ISO reader. A time that is
// read formats back, and its own ISO text reads as the same instant.
#include "core/json/Json.h"
#include "core/time/CorvaniTimezoneFormatter.h"
#include "core/time/IsoTime.h"

#include <QCoreApplication>
#include <QTimeZone>
#include <cstdint>
#include <cstring>

namespace {

using Formatter = CorvaniTimezoneFormatter;

// Only years that the four-digit ISO form can spell come back through it.
bool spellable(const QDateTime& t) { return t.date().year() >= 1 && t.date().year() <= 9999; }

void checkRead(const Formatter::DateValue& value)
{
    const std::optional<QDateTime> utc = Formatter::parseToUtc(value);
    if (!utc) {
        if (!Formatter::formatTime(value).isEmpty() || !Formatter::formatDateTime(value).isEmpty()
            || !Formatter::formatRelativeOrTime(value).isEmpty())
            __builtin_trap();
        (void)Formatter::formatDateDisplay(value);
        (void)Formatter::formatDateIso(value);
        return;
    }
    if (!utc->isValid() || utc->timeSpec() != Qt::UTC)
        __builtin_trap();
    if (Formatter::formatTime(value).isEmpty() || Formatter::formatDateTime(value).isEmpty()
        || Formatter::formatDateDisplay(value).isEmpty() || Formatter::formatDateIso(value).isEmpty()
        || Formatter::formatRelativeOrTime(value).isEmpty())
        __builtin_trap();
    if (spellable(*utc)) {
        const QString iso = utc->toString(Qt::ISODateWithMs);
        if (Formatter::parseToUtc(Formatter::DateValue(iso)) != utc)
            __builtin_trap();
    }
}

void checkIsoReader(const QString& text)
{
    const std::optional<QDateTime> read = isotime::parseLocalByDefault(text);
    if (!read)
        return;
    if (!read->isValid())
        __builtin_trap();
    if (spellable(read->toUTC())) {
        const QString iso = read->toUTC().toString(Qt::ISODateWithMs);
        const std::optional<QDateTime> again = isotime::parseLocalByDefault(iso);
        if (!again || *again != *read)
            __builtin_trap();
    }
}

}  // namespace

// Input: a zone byte, a kind byte (0: text, 1: epoch number from the next 8 bytes, 2: JSON),
// then the value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_time";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    Q_UNUSED(app);
    static const bool clockSet = [] {
        Formatter::setNowForTesting(QDateTime(QDate(2026, 3, 29), QTime(0, 30), QTimeZone::utc()));
        return true;
    }();
    Q_UNUSED(clockSet);
    if (size < 2)
        return 0;
    static const char* const zones[] = {"UTC", "Asia/Kolkata", "America/New_York", "Europe/London",
                                        "Australia/Sydney", "America/Los_Angeles", "Asia/Kathmandu"};
    if (!Formatter::setWorkspaceTimezone(QString::fromLatin1(zones[data[0] % std::size(zones)])))
        __builtin_trap();
    const QByteArrayView rest(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));

    switch (data[1] % 3) {
    case 0: {
        const QString text = QString::fromUtf8(rest);
        checkRead(Formatter::DateValue(text));
        checkIsoReader(text);
        break;
    }
    case 1: {
        if (rest.size() < 8)
            return 0;
        qint64 number = 0;
        std::memcpy(&number, rest.data(), 8);
        checkRead(Formatter::DateValue(number));
        break;
    }
    default:
        if (const std::optional<Json> json = cjson::parse(rest))
            checkRead(Formatter::fromJson(*json));
        break;
    }
    return 0;
}
