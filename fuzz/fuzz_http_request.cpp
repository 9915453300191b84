// The devserver's request reader: whatever arrives on its socket, a request is taken whole,
// waited for, or refused; the buffer never grows a request out of nothing.
#include "devserver/HttpWire.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray buffer(reinterpret_cast<const char*>(data), qsizetype(size));
    for (int i = 0; i < 4; ++i) {
        devhttp::RequestHead head;
        QByteArray body;
        const qsizetype before = buffer.size();
        const devhttp::Take taken = devhttp::takeRequest(buffer, head, body);
        if (taken != devhttp::Take::Complete) {
            if (buffer.size() != before)
                __builtin_trap();
            break;
        }
        if (buffer.size() >= before)
            __builtin_trap();
        const QByteArray type = devhttp::headerValue(head.headers, "content-type");
        if (type.startsWith("multipart/"))
            (void)devhttp::parseMultipart(type, body);
    }
    return 0;
}
