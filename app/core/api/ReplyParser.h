#pragma once
#include "core/api/ApiResponse.h"

#include <QByteArray>
#include <QList>
#include <QPair>

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// A reply as the HTTP layer delivered it.
struct RawReply {
    int status = 0;
    HeaderList headers;
    QByteArray body;
};

// What a reply means, before anything is done about it: the envelope, a refreshed token the
// service handed back, and whether the reply ends the session.
struct ParsedReply {
    ApiResponse response;
    QString refreshedToken;
    bool endsSession = false;
};

// Pure: no session, no network, no exceptions out of it.
ParsedReply parseReply(const RawReply& reply, const Converter& fromJson);
// The same, the reply read as a document whose data `read` reads in place.
ParsedReply parseReply(const RawReply& reply, const ViewReader& read);

// The UTF-8 text of the reply whose converter runs on this thread, for a reader that keeps
// parts of a record as they were sent rather than writing them again; empty elsewhere.
QByteArrayView replyTextBeingRead();
