/*
 * Splits a "{name}" pattern into the fixed text around its placeholders, then fills those
 * placeholders in order with encoded segments.
 */
#include "core/api/EndpointPath.h"

EndpointPath::EndpointPath(const QString& pattern) : _pattern(pattern)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = pattern.indexOf(QLatin1Char('{'), from);
        const qsizetype close = open < 0 ? -1 : pattern.indexOf(QLatin1Char('}'), open);
        // An unclosed "{" ends the scan and stays in the fixed text. For example, "/a/{uid}/b"
        // gives "/a/" and "/b", with one placeholder, and the name between the braces is dropped.
        if (close < 0) {
            _fixed.append(pattern.mid(from));
            return;
        }
        _fixed.append(pattern.mid(from, open - from));
        from = close + 1;
    }
}

QString EndpointPath::fill(std::initializer_list<PathParam> params) const
{
    if (qsizetype(params.size()) != placeholderCount())
        return {};
    QString path = _fixed.at(0);
    qsizetype i = 1;
    for (const PathParam& param : params) {
        const QString seg = ApiEndpoints::segment(param.text);
        if (seg.isNull())
            return {};
        path += seg + _fixed.at(i++);
    }
    return path;
}
