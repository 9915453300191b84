#pragma once
#include "core/json/JsonDoc.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>
#include <vector>

namespace cjson {

// A row's bytes inside one copy of its list's bytes that every row of the list shares, so a
// record can read its texts when they are first shown instead of when the reply is read.
class RowBytes
{
public:
    RowBytes() = default;
    // A row on its own: its bytes copied.
    static RowBytes of(View row) { return RowBytes(row.source().toByteArray(), 0, row.source().size()); }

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
        const QByteArrayView all = list.source();
        const QByteArray shared = all.toByteArray();
        out.reserve(list.size());
        for (const View row : list)
            if (row.is_object())
                out.push_back(read(row, RowBytes(shared, row.source().data() - all.data(), row.source().size())));
        return out;
    }

private:
    RowBytes(QByteArray list, qsizetype offset, qsizetype length)
        : m_list(std::move(list)), m_offset(offset), m_length(length)
    {
    }
    QByteArray m_list;
    qsizetype m_offset = 0, m_length = 0;
};

}  // namespace cjson
