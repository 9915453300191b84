// Support tickets: kept in "support_tickets" and answered with their number.
#include "devserver/DevServer.h"
#include "devserver/Routes.h"

#include <QDateTime>

void registerSupportRoutes(DevServer& server)
{
    server.route("POST", QStringLiteral("/api/vendor/support/ticket"), true, [&server](const DevServer::Request& req) {
        // Only the subject is required; message, category and priority are stored as whatever text
        // the request carries.
        const QString subject = req.text("subject").trimmed();
        if (subject.isEmpty())
            return DevServer::Reply::fail(QStringLiteral("The subject field is required."), 422);
        Json& tickets = server.collection(req, "support_tickets");
        const qint64 id = DevServer::nextId(tickets);
        // The visible number is the record id offset by 1000, so an id of 7 from nextId gives
        // "TKT-1007".
        const std::string number = QStringLiteral("TKT-%1").arg(1000 + id).toStdString();
        tickets.push_back(Json{{"id", id},
                               {"ticket_number", number},
                               {"subject", subject.toStdString()},
                               {"message", req.text("message").toStdString()},
                               {"category", req.text("category").toStdString()},
                               {"priority", req.text("priority").toStdString()},
                               {"created_at", DevServer::isoTime(QDateTime::currentDateTimeUtc())}});
        // The reply carries just the ticket number, which the confirmation text repeats.
        return DevServer::Reply::ok(Json{{"ticket_number", number}},
                                    QStringLiteral("Ticket %1 submitted to Central Control Center.")
                                        .arg(QString::fromStdString(number)));
    });
}
