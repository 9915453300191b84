#pragma once
#include <QString>

namespace cjson {

// A record's text as a search compares it, lower-cased: lowered when it is first searched rather
// than when the record is read, so reading thousands of records lowers none of them. Copies of a
// record share the text until one of them lowers it.
class SearchText {
public:
    SearchText() = default;
    SearchText(QString text) : m_text(std::move(text)) {}

    const QString& lowered() const
    {
        if (!m_lowered) {
            m_text = std::move(m_text).toLower();
            m_lowered = true;
        }
        return m_text;
    }
    // Whether the lower-cased text holds `loweredNeedle` (already lower-cased by the caller).
    bool contains(const QString& loweredNeedle) const { return lowered().contains(loweredNeedle); }

private:
    mutable QString m_text;
    mutable bool m_lowered = false;
};

}  // namespace cjson
