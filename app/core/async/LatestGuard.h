#pragma once
#include <QObject>
#include <QPointer>
#include <memory>

// Drops replies that arrive late. A screen takes a ticket before each request and checks it
// after the await: only the newest ticket of a guard is current, and none is once the owner
// (the page) is gone, so an earlier search, an earlier selection or a closed page never
// overwrites newer data. Tickets stay safe to read after the owner is destroyed.
class LatestGuard {
public:
    class Ticket {
    public:
        bool current() const { return _owner && _generation && *_generation == _id; }
        explicit operator bool() const { return current(); }

    private:
        friend class LatestGuard;
        QPointer<QObject> _owner;
        std::shared_ptr<quint64> _generation;
        quint64 _id = 0;
    };

    explicit LatestGuard(QObject* owner) : _owner(owner), _generation(std::make_shared<quint64>(0)) {}

    // A new current ticket; every earlier one stops being current.
    Ticket next()
    {
        Ticket t;
        t._owner = _owner;
        t._generation = _generation;
        t._id = ++*_generation;
        return t;
    }
    // No outstanding ticket is current any more (the selection was cleared, the page closes).
    void invalidate() { ++*_generation; }
    // True while `ticket` is the newest one handed out.
    bool isCurrent(const Ticket& ticket) const { return ticket.current(); }

private:
    QPointer<QObject> _owner;
    std::shared_ptr<quint64> _generation;
};
