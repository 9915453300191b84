#pragma once
#include "core/json/JsonDoc.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>
#include <vector>

namespace cjson {

// A row's bytes inside the text of its reply, which every row of the list shares, so a
// record can read its texts when they are first shown instead of when the reply is read.
class RowBytes
{
public:
    RowBytes() = default;
    // A row on its own: its bytes copied.
    static RowBytes of(View row) { return RowBytes(row.source().toByteArray(), 0, row.source().size()); }
    // A row's bytes within the text its document was read from (shared, not copied).
    static RowBytes within(View row) { return within(row.documentBytes(), row); }
    // JSON text as it is (an empty text reads as no row).
    static RowBytes ofText(QByteArray text)
    {
        const qsizetype length = text.size();
        return RowBytes(std::move(text), 0, length);
    }

    QByteArrayView bytes() const { return QByteArrayView(m_list).sliced(m_offset, m_length); }
    // The row as a document over the shared bytes (nothing copied; the bytes outlive it).
    std::optional<Document> read() const
    {
        return Document::parse(QByteArray::fromRawData(m_list.constData() + m_offset, m_length));
    }

    // The objects of a list as records: read(row, bytes) builds one from a row and its bytes.
    template <typename Record, typename Read>
    static std::vector<Record> listOf(View list, Read read)
    {
        std::vector<Record> out;
        if (!list.is_array())
            return out;
        const QByteArray shared = list.documentBytes();
        out.reserve(list.size());
        for (const View row : list)
            if (row.is_object())
                out.push_back(read(row, within(shared, row)));
        return out;
    }

private:
    static RowBytes within(const QByteArray& document, View row)
    {
        const QByteArrayView source = row.source();
        return RowBytes(document, source.data() - document.constData(), source.size());
    }
    RowBytes(QByteArray list, qsizetype offset, qsizetype length)
        : m_list(std::move(list)), m_offset(offset), m_length(length)
    {
    }
    QByteArray m_list;
    qsizetype m_offset = 0, m_length = 0;
};

}  // namespace cjson
