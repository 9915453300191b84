/*
 * Draws named line icons from a built-in table of SVG fragments on a 24 by 24 grid, tinted with
 * the colour the caller passes. pixmap wraps a fragment in an svg root that sets the stroke colour
 * and currentColor, renders it through Qt's image reader at size times the device pixel ratio, and
 * keeps the result in QPixmapCache. icon and badge are built on pixmap, so every drawing goes
 * through the cache. A name that is not in the table draws the "info" shape instead.
 */
#include "shared/controls/Icons.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QLabel>
#include <QPixmapCache>

namespace Icons {
namespace {
// 24 x 24 stroke shapes.
const QHash<QString, QString>& shapes()
{
    // Each value is only the markup that goes inside an svg element; pixmap adds the root. A part
    // marked fill="currentColor" takes the same tint as the strokes, because the root sets its
    // color attribute to that colour. A part with stroke="none" or its own stroke-width overrides
    // the root for that part only. To add an icon, add one pair here; has() and pixmap see it at
    // once. C++ builds the function-local static once, on the first call, and that initialisation
    // is thread-safe.
    static const QHash<QString, QString> s{
        {"eye", R"(<path d="M2 12s3.5-7 10-7 10 7 10 7-3.5 7-10 7S2 12 2 12z"/><circle cx="12" cy="12" r="3"/>)"},
        {"eye-off", R"(<path d="M2 12s3.5-7 10-7 10 7 10 7-3.5 7-10 7S2 12 2 12z"/><circle cx="12" cy="12" r="3"/><line x1="3" y1="3" x2="21" y2="21"/>)"},
        {"mail", R"(<rect x="3" y="5" width="18" height="14" rx="2"/><path d="M3 7l9 6 9-6"/>)"},
        {"lock", R"(<rect x="5" y="11" width="14" height="10" rx="2"/><path d="M8 11V7a4 4 0 0 1 8 0v4"/>)"},
        {"user", R"(<circle cx="12" cy="8" r="4"/><path d="M4 21c0-4 4-6 8-6s8 2 8 6"/>)"},
        {"users", R"(<circle cx="9" cy="8" r="3.5"/><path d="M2 20c0-3.5 3-5.5 7-5.5s7 2 7 5.5"/><path d="M16 4.5a3.5 3.5 0 0 1 0 7"/><path d="M18 14.8c2.4.6 4 2.3 4 5.2"/>)"},
        {"phone", R"(<path d="M5 3h4l2 5-2.5 1.5a11 11 0 0 0 6 6L16 13l5 2v4a2 2 0 0 1-2 2A16 16 0 0 1 3 5a2 2 0 0 1 2-2z"/>)"},
        {"building", R"(<rect x="4" y="3" width="16" height="18" rx="1"/><path d="M9 7h2M13 7h2M9 11h2M13 11h2M9 15h2M13 15h2M10 21v-3h4v3"/>)"},
        {"chat", R"(<path d="M21 12a8 8 0 0 1-11.6 7.1L4 20l1-4.6A8 8 0 1 1 21 12z"/>)"},
        {"chat-unread", R"(<path d="M21 12a8 8 0 0 1-11.6 7.1L4 20l1-4.6A8 8 0 1 1 21 12z"/><circle cx="19" cy="5" r="3" fill="currentColor"/>)"},
        {"home", R"(<path d="M3 11l9-8 9 8"/><path d="M5 10v10h5v-6h4v6h5V10"/>)"},
        {"inbox", R"(<path d="M3 13l3-8h12l3 8v6a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1z"/><path d="M3 13h5l1 3h6l1-3h5"/>)"},
        {"grid", R"(<rect x="4" y="4" width="6" height="6" rx="1"/><rect x="14" y="4" width="6" height="6" rx="1"/><rect x="4" y="14" width="6" height="6" rx="1"/><rect x="14" y="14" width="6" height="6" rx="1"/>)"},
        {"back", R"(<path d="M19 12H5"/><path d="M11 6l-6 6 6 6"/>)"},
        {"chevron-right", R"(<path d="M9 6l6 6-6 6"/>)"},
        {"refresh", R"(<path d="M20 11a8 8 0 1 0-2.3 5.7"/><path d="M20 4v7h-7"/>)"},
        {"logout", R"(<path d="M9 21H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h4"/><path d="M16 17l5-5-5-5"/><path d="M21 12H9"/>)"},
        {"bell", R"(<path d="M6 16V11a6 6 0 0 1 12 0v5l2 2H4z"/><path d="M10 21h4"/>)"},
        {"check", R"(<path d="M5 12l5 5 9-10"/>)"},
        {"alert", R"(<circle cx="12" cy="12" r="9"/><path d="M12 7v6"/><circle cx="12" cy="16.5" r="0.6" fill="currentColor"/>)"},
        {"info", R"(<circle cx="12" cy="12" r="9"/><path d="M12 11v6"/><circle cx="12" cy="7.5" r="0.6" fill="currentColor"/>)"},
        {"help", R"(<circle cx="12" cy="12" r="9"/><path d="M9.5 9a2.5 2.5 0 1 1 3.5 2.3c-.7.3-1 .9-1 1.7"/><circle cx="12" cy="17" r="0.6" fill="currentColor"/>)"},
        {"briefcase", R"(<rect x="3" y="7" width="18" height="13" rx="2"/><path d="M8 7V5a2 2 0 0 1 2-2h4a2 2 0 0 1 2 2v2M3 13h18"/>)"},
        {"sliders", R"(<path d="M4 6h10M18 6h2M4 12h4M12 12h8M4 18h12M20 18h0"/><circle cx="16" cy="6" r="2"/><circle cx="10" cy="12" r="2"/><circle cx="18" cy="18" r="2"/>)"},
        {"cart", R"(<circle cx="9" cy="20" r="1.5"/><circle cx="18" cy="20" r="1.5"/><path d="M2 3h3l3 12h11l2-8H6"/>)"},
        {"chart", R"(<path d="M4 20V10M10 20V4M16 20v-7M22 20H2"/>)"},
        {"zap", R"(<path d="M13 2L4 14h7l-1 8 9-12h-7z"/>)"},
        {"file", R"(<path d="M14 3H6a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V9z"/><path d="M14 3v6h6M8 13h8M8 17h5"/>)"},
        {"calendar", R"(<rect x="3" y="5" width="18" height="16" rx="2"/><path d="M3 10h18M8 3v4M16 3v4"/>)"},
        {"tag", R"(<path d="M3 12V4a1 1 0 0 1 1-1h8l9 9-9 9z"/><circle cx="8" cy="8" r="1.5"/>)"},
        {"camera", R"(<rect x="3" y="3" width="18" height="18" rx="5"/><circle cx="12" cy="12" r="4"/><circle cx="17.5" cy="6.5" r="0.8" fill="currentColor"/>)"},
        {"table", R"(<rect x="3" y="4" width="18" height="16" rx="2"/><path d="M3 10h18M3 15h18M9 4v16"/>)"},
        {"link", R"(<path d="M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1"/><path d="M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 5.7l1-1"/>)"},
        {"bot", R"(<rect x="4" y="8" width="16" height="12" rx="3"/><path d="M12 4v4"/><circle cx="12" cy="3.5" r="1"/><circle cx="9" cy="14" r="1.2" fill="currentColor"/><circle cx="15" cy="14" r="1.2" fill="currentColor"/>)"},
        {"route", R"(<circle cx="6" cy="19" r="2"/><circle cx="18" cy="5" r="2"/><path d="M8 19h8a3 3 0 0 0 0-6H8a3 3 0 0 1 0-6h8"/>)"},
        {"megaphone", R"(<path d="M3 10v4h3l8 5V5L6 10z"/><path d="M18 8a5 5 0 0 1 0 8"/>)"},
        {"layers", R"(<path d="M12 3l9 5-9 5-9-5z"/><path d="M3 13l9 5 9-5"/>)"},
        {"credit-card", R"(<rect x="2" y="5" width="20" height="14" rx="2"/><path d="M2 10h20M6 15h4"/>)"},
        {"receipt", R"(<path d="M5 3h14v18l-3-2-2 2-2-2-2 2-2-2-3 2z"/><path d="M9 8h6M9 12h6"/>)"},
        {"shield", R"(<path d="M12 3l8 3v6c0 5-3.5 8-8 9-4.5-1-8-4-8-9V6z"/>)"},
        {"box", R"(<path d="M3 7l9-4 9 4v10l-9 4-9-4z"/><path d="M3 7l9 4 9-4M12 11v10"/>)"},
        {"webhook", R"(<circle cx="6" cy="17" r="2.5"/><circle cx="18" cy="17" r="2.5"/><circle cx="12" cy="6" r="2.5"/><path d="M8.5 17h7M10.8 8.2L7.2 14.8M13.2 8.2l3.6 6.6"/>)"},
        {"flow", R"(<rect x="3" y="3" width="7" height="5" rx="1"/><rect x="14" y="16" width="7" height="5" rx="1"/><path d="M6.5 8v5a2 2 0 0 0 2 2h5.5"/>)"},
        {"rocket", R"(<path d="M12 15l-3-3c1-5 5-9 11-9 0 6-4 10-9 11z"/><path d="M9 12H5l2-4h4M12 15v4l4-2v-4"/>)"},
        {"download", R"(<path d="M12 3v12M7 10l5 5 5-5M4 21h16"/>)"},
        {"close", R"(<path d="M6 6l12 12M18 6L6 18"/>)"},
        {"upload", R"(<path d="M12 15V4"/><path d="M7 9l5-5 5 5"/><path d="M4 15v4a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2v-4"/>)"},
        {"person-add", R"(<circle cx="9" cy="8" r="4"/><path d="M2 21c0-4 3.5-6 7-6s7 2 7 6"/><path d="M19 8v6M16 11h6"/>)"},
        {"history", R"(<path d="M3 12a9 9 0 1 0 3-6.7"/><path d="M3 4v5h5"/><path d="M12 8v4l3 2"/>)"},
        {"verified", R"(<path d="M12 3l8 3v6c0 4.5-3.4 8-8 9-4.6-1-8-4.5-8-9V6z"/><path d="M8.5 12l2.5 2.5 4.5-5"/>)"},
        {"folder", R"(<path d="M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z"/>)"},
        {"search", R"(<circle cx="11" cy="11" r="7"/><path d="M21 21l-5-5"/>)"},
        {"globe", R"(<circle cx="12" cy="12" r="9"/><path d="M3 12h18M12 3c3 3 3 15 0 18M12 3c-3 3-3 15 0 18"/>)"},
        {"store", R"(<path d="M4 10v10h16V10"/><path d="M3 4h18l-1.5 5a2.5 2.5 0 0 1-5 0 2.5 2.5 0 0 1-5 0 2.5 2.5 0 0 1-5 0z"/><path d="M10 20v-5h4v5"/>)"},
        {"id-badge", R"(<rect x="3" y="5" width="18" height="14" rx="2"/><circle cx="9" cy="11" r="2"/><path d="M5.5 16c.6-1.6 1.9-2.5 3.5-2.5s2.9.9 3.5 2.5M15 10h3M15 13h3"/>)"},
        {"lock-reset", R"(<path d="M20 11a8 8 0 1 0-2.3 5.7"/><path d="M20 6.5V11h-4.5"/><rect x="8.5" y="11.5" width="6" height="5" rx="1"/><path d="M10 11.5V10a1.5 1.5 0 0 1 3 0v1.5"/>)"},
        {"mail-open", R"(<path d="M3 10l9-6 9 6v9a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z"/><path d="M3 10l9 6 9-6"/>)"},
        {"check-circle", R"(<circle cx="12" cy="12" r="9"/><path d="M8 12.5l2.8 2.8L16.5 9.5"/>)"},
        // Navigation of the main shell: outline when idle, filled when selected.
        {"dashboard", R"(<rect x="3" y="3" width="8" height="10" rx="1.5"/><rect x="13" y="3" width="8" height="6" rx="1.5"/><rect x="3" y="15" width="8" height="6" rx="1.5"/><rect x="13" y="11" width="8" height="10" rx="1.5"/>)"},
        {"dashboard-filled", R"(<g fill="currentColor"><rect x="3" y="3" width="8" height="10" rx="1.5"/><rect x="13" y="3" width="8" height="6" rx="1.5"/><rect x="3" y="15" width="8" height="6" rx="1.5"/><rect x="13" y="11" width="8" height="10" rx="1.5"/></g>)"},
        {"chat-filled", R"(<path fill="currentColor" d="M21 12a8 8 0 0 1-11.6 7.1L4 20l1-4.6A8 8 0 1 1 21 12z"/>)"},
        {"forum", R"(<path d="M15 4H4a1 1 0 0 0-1 1v9l3-3h9a1 1 0 0 0 1-1V5a1 1 0 0 0-1-1z"/><path d="M19 8h1a1 1 0 0 1 1 1v11l-3-3H9a1 1 0 0 1-1-1v-2"/>)"},
        {"forum-filled", R"(<path fill="currentColor" d="M15 4H4a1 1 0 0 0-1 1v9l3-3h9a1 1 0 0 0 1-1V5a1 1 0 0 0-1-1z"/><path fill="currentColor" d="M19 8h1a1 1 0 0 1 1 1v11l-3-3H9a1 1 0 0 1-1-1v-2h7a3 3 0 0 0 3-3z"/>)"},
        {"users-filled", R"(<g fill="currentColor"><circle cx="9" cy="8" r="3.5"/><path d="M2 20c0-3.5 3-5.5 7-5.5s7 2 7 5.5z"/></g><path d="M16 4.5a3.5 3.5 0 0 1 0 7"/><path d="M18 14.8c2.4.6 4 2.3 4 5.2"/>)"},
        {"menu", R"(<path d="M4 6h16M4 12h16M4 18h16"/>)"},
        {"menu-open", R"(<path d="M4 6h11M4 12h8M4 18h11"/><path d="M17 9l3 3-3 3"/>)"},
        // Workspace tools.
        {"checklist", R"(<path d="M3.5 6l1.5 1.5L8 4.5M3.5 12.5l1.5 1.5L8 11M3.5 19l1.5 1.5L8 17.5"/><path d="M11 6h10M11 12.5h10M11 19h10"/>)"},
        {"bell-ring", R"(<path d="M6 16V11a6 6 0 0 1 12 0v5l2 2H4z"/><path d="M10 21h4"/><path d="M2.5 9a9 9 0 0 1 3-5M21.5 9a9 9 0 0 0-3-5"/>)"},
        {"insights", R"(<path d="M3 21h18"/><path d="M4 16l5-5 4 3 6-7"/><path d="M18 2.5l.8 1.7 1.7.8-1.7.8-.8 1.7-.8-1.7-1.7-.8 1.7-.8z"/>)"},
        {"form", R"(<rect x="4" y="3" width="16" height="18" rx="2"/><rect x="7.5" y="7" width="9" height="3" rx="1"/><rect x="7.5" y="13" width="9" height="3" rx="1"/>)"},
        {"qr", R"(<rect x="3" y="3" width="7" height="7" rx="1"/><rect x="14" y="3" width="7" height="7" rx="1"/><rect x="3" y="14" width="7" height="7" rx="1"/><g fill="currentColor" stroke="none"><rect x="5.5" y="5.5" width="2" height="2"/><rect x="16.5" y="5.5" width="2" height="2"/><rect x="5.5" y="16.5" width="2" height="2"/></g><path d="M14 14h3v3M21 14v0.5M14 20.5h3M20.5 17.5v3.5M17 17h3.5"/>)"},
        {"node-tree", R"(<rect x="3" y="3" width="7" height="5" rx="1"/><rect x="14" y="10" width="7" height="5" rx="1"/><rect x="14" y="17" width="7" height="4.5" rx="1"/><path d="M6.5 8v11h7.5M6.5 12.5H14"/>)"},
        {"settings", R"(<path d="M19.0 10.4L21.4 10.4L21.4 13.6L19.0 13.6L18.1 15.8L19.7 17.5L17.5 19.7L15.8 18.1L13.6 19.0L13.6 21.4L10.4 21.4L10.4 19.0L8.2 18.1L6.5 19.7L4.3 17.5L5.9 15.8L5.0 13.6L2.6 13.6L2.6 10.4L5.0 10.4L5.9 8.2L4.3 6.5L6.5 4.3L8.2 5.9L10.4 5.0L10.4 2.6L13.6 2.6L13.6 5.0L15.8 5.9L17.5 4.3L19.7 6.5L18.1 8.2z"/><circle cx="12" cy="12" r="3"/>)"},
        {"settings-sparkle", R"(<path d="M15.5 12.7L17.4 12.8L17.4 15.2L15.5 15.3L14.8 17.0L16.1 18.4L14.4 20.1L13.0 18.8L11.3 19.5L11.2 21.4L8.8 21.4L8.7 19.5L7.0 18.8L5.6 20.1L3.9 18.4L5.2 17.0L4.5 15.3L2.6 15.2L2.6 12.8L4.5 12.7L5.2 11.0L3.9 9.6L5.6 7.9L7.0 9.2L8.7 8.5L8.8 6.6L11.2 6.6L11.3 8.5L13.0 9.2L14.4 7.9L16.1 9.6L14.8 11.0z"/><circle cx="10" cy="14" r="2.2"/><path d="M19 1.8l.9 2 2 .9-2 .9-.9 2-.9-2-2-.9 2-.9z"/>)"},
        {"chart-plus", R"(<path d="M3 21h18"/><path d="M5 21v-7M10 21v-10M15 21v-5"/><path d="M18.5 3v7M15 6.5h7"/>)"},
        {"alarm", R"(<circle cx="12" cy="13" r="7.5"/><path d="M12 9v4.5l3 2"/><path d="M3.5 6l3.5-3M20.5 6L17 3"/>)"},
        {"shopping-bag", R"(<path d="M5 8h14l-1.2 12.2a1 1 0 0 1-1 .8H7.2a1 1 0 0 1-1-.8z"/><path d="M9 10.5V6.5a3 3 0 0 1 6 0v4"/>)"},
        {"hub", R"(<circle cx="12" cy="12" r="3"/><circle cx="12" cy="3.5" r="1.8"/><circle cx="19.4" cy="16.3" r="1.8"/><circle cx="4.6" cy="16.3" r="1.8"/><path d="M12 5.3V9M17.8 15.3l-3.2-1.8M6.2 15.3l3.2-1.8"/>)"},
        {"trend", R"(<path d="M3 17l6-6 4 4 8-8"/><path d="M15 7h6v6"/>)"},
        {"headset", R"(<path d="M4 14v-2a8 8 0 0 1 16 0v2"/><rect x="3" y="13" width="4" height="6" rx="1.5"/><rect x="17" y="13" width="4" height="6" rx="1.5"/><path d="M19 19c0 1.5-1.5 2.5-4 2.5h-2"/>)"},
        {"flask", R"(<path d="M9 3h6M10 3v6L4.5 18.5A1.7 1.7 0 0 0 6 21h12a1.7 1.7 0 0 0 1.5-2.5L14 9V3"/><path d="M7 15h10"/>)"},
        {"cloud-off", R"(<path d="M7 18h10a4 4 0 0 0 1.2-7.8A6 6 0 0 0 7.1 8.6 4.7 4.7 0 0 0 7 18z"/><path d="M3 3l18 18"/>)"},
        {"edit", R"(<path d="M4 20h4L19 9l-4-4L4 16z"/><path d="M13.5 6.5l4 4"/>)"},
        {"save", R"(<path d="M5 3h11l5 5v11a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z"/><path d="M7 3v6h9V3M7 21v-7h10v7"/>)"},
        {"copy", R"(<rect x="9" y="9" width="11" height="11" rx="2"/><path d="M5 15V5a2 2 0 0 1 2-2h8"/>)"},
        {"send", R"(<path d="M3 11l18-8-7 18-3-8z" fill="currentColor"/>)"},
        {"sync", R"(<path d="M20 11a8 8 0 0 0-14.5-4.5L4 8"/><path d="M4 3v5h5"/><path d="M4 13a8 8 0 0 0 14.5 4.5L20 16"/><path d="M20 21v-5h-5"/>)"},
        {"trash", R"(<path d="M4 7h16M9 7V4h6v3M6 7l1 13a1 1 0 0 0 1 1h8a1 1 0 0 0 1-1l1-13"/><path d="M10 11v6M14 11v6"/>)"},
        {"reply", R"(<path d="M9 14L4 9l5-5"/><path d="M4 9h10a6 6 0 0 1 6 6v4"/>)"},
        {"star", R"(<path d="M12 3l2.8 5.7 6.2.9-4.5 4.4 1 6.2L12 17.3 6.5 20.2l1-6.2L3 9.6l6.2-.9z"/>)"},
        {"mic", R"(<rect x="9" y="3" width="6" height="11" rx="3"/><path d="M5 11a7 7 0 0 0 14 0M12 18v3"/>)"},
        {"attach", R"(<path d="M20.5 11.5l-8.1 8.1a5 5 0 0 1-7.1-7.1l8.5-8.5a3.3 3.3 0 0 1 4.7 4.7l-8.5 8.5a1.7 1.7 0 0 1-2.4-2.4l7.8-7.8"/>)"},
        {"play", R"(<path d="M7 4l12 8-12 8z" fill="currentColor"/>)"},
        {"pause", R"(<rect x="7" y="5" width="3" height="14" fill="currentColor"/><rect x="14" y="5" width="3" height="14" fill="currentColor"/>)"},
        {"smile", R"(<circle cx="12" cy="12" r="9"/><path d="M8.5 14.5a4.5 4.5 0 0 0 7 0"/><path d="M9 9.5h.01M15 9.5h.01"/>)"},
        {"more", R"(<path d="M12 5h.01M12 12h.01M12 19h.01" stroke-width="3"/>)"},
        {"image", R"(<rect x="3" y="4" width="18" height="16" rx="2"/><circle cx="8.5" cy="9.5" r="1.5"/><path d="M21 16l-5-5-9 9"/>)"},
        {"video", R"(<rect x="3" y="6" width="13" height="12" rx="2"/><path d="M16 10l5-3v10l-5-3z"/>)"},
        {"plus", R"(<path d="M12 5v14M5 12h14"/>)"},
        {"stop", R"(<rect x="6" y="6" width="12" height="12" rx="2" fill="currentColor"/>)"},
        {"contact", R"(<circle cx="12" cy="8" r="4"/><path d="M4 21c0-6 16-6 16 0"/>)"},
        {"clock", R"(<circle cx="12" cy="12" r="8"/><path d="M12 8v4l3 2"/>)"},
        {"template", R"(<rect x="4" y="3" width="16" height="18" rx="2"/><path d="M8 8h8M8 12h8M8 16h5"/>)"},
        {"thumb-up", R"(<path d="M7 10v11H4.5A1.5 1.5 0 0 1 3 19.5v-8A1.5 1.5 0 0 1 4.5 10z"/><path d="M7 10l3.6-6.4A2 2 0 0 1 14 4.8V9h5.2a2 2 0 0 1 2 2.4l-1.4 7.6a2.5 2.5 0 0 1-2.4 2H7"/>)"},
        {"thumb-down", R"~(<g transform="matrix(1 0 0 -1 0 24)"><path d="M7 10v11H4.5A1.5 1.5 0 0 1 3 19.5v-8A1.5 1.5 0 0 1 4.5 10z"/><path d="M7 10l3.6-6.4A2 2 0 0 1 14 4.8V9h5.2a2 2 0 0 1 2 2.4l-1.4 7.6a2.5 2.5 0 0 1-2.4 2H7"/></g>)~"},
        {"android", R"(<path d="M6 10.5a6 6 0 0 1 12 0z"/><path d="M8.2 4.3l1.2 1.9M15.8 4.3l-1.2 1.9M3.5 12.5v4M20.5 12.5v4M9.5 19v2.5M14.5 19v2.5"/><rect x="6" y="12.5" width="12" height="6.5" rx="1.5"/><circle cx="9.5" cy="8.3" r="0.6" fill="currentColor"/><circle cx="14.5" cy="8.3" r="0.6" fill="currentColor"/>)"},
        {"desktop", R"(<rect x="3" y="4" width="18" height="12" rx="2"/><path d="M12 16v4M8 20h8"/>)"},
        {"ticket", R"(<path d="M3 8a2 2 0 0 0 2-2h14a2 2 0 0 0 2 2v2a2 2 0 0 0 0 4v2a2 2 0 0 0-2 2H5a2 2 0 0 0-2-2v-2a2 2 0 0 0 0-4z"/><path d="M14 6v2M14 11v2M14 16v2"/>)"},
        {"add-business", R"(<path d="M3 9l1.5-5h13L19 9"/><path d="M3 9a2.7 2.7 0 0 0 5.3 0 2.7 2.7 0 0 0 5.4 0A2.7 2.7 0 0 0 19 9"/><path d="M4.5 11.5V20h8M17.5 11.5V14"/><path d="M18 16v6M15 19h6"/>)"},
        {"category", R"(<path d="M12 3l4.5 7.5h-9z"/><circle cx="17" cy="17" r="3.5"/><rect x="3.5" y="13.5" width="7" height="7" rx="1"/>)"},
    };
    // Returned by reference, so each lookup reads the one table without copying it.
    return s;
}
}  // namespace

// True only for names in the table. pixmap and icon still draw the info shape for any other name,
// so a caller that must tell a missing icon apart checks here first.
bool has(const QString& name) { return shapes().contains(name); }

// size is in logical pixels and dpr multiplies the rendered pixel size. The returned pixmap
// carries dpr, so it paints at size logical pixels on any screen.
QPixmap pixmap(const QString& name, const QColor& color, int size, qreal dpr)
{
    // Delegates and state panels ask for the same few icons on every paint: each is drawn once.
    const QString key = QStringLiteral("icon:%1:%2:%3:%4").arg(name, color.name(QColor::HexArgb)).arg(size).arg(dpr);
    // The key above holds every input that changes the image: name, colour, size and ratio. So the
    // same icon at ratio 1.0 and at 2.0 takes two entries.
    QPixmap cached;
    // A hit returns the stored pixmap without parsing any SVG. The cache can drop entries when it
    // is full; the next call for a dropped key simply draws it again.
    if (QPixmapCache::find(key, &cached))
        return cached;
    // Unknown names take the info shape. The fallback lookup is evaluated on every call, whether
    // or not the name is found.
    const QString shape = shapes().value(name, shapes().value(QStringLiteral("info")));
    // The same #RRGGBB value goes into stroke, which tints the outlines, and into color, which
    // feeds the currentColor fills. The defaults set here (no fill, a 1.8 stroke, round caps and
    // joins) apply to every shape that does not override them.
    const QString svg = QStringLiteral(
                            "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none' stroke='%1' "
                            "color='%1' stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'>%2</svg>")
                            .arg(color.name(QColor::HexRgb), shape);
    // Through Qt's SVG image plug-in: the SVG library loads with the first icon drawn, after
    // the first frame, rather than with the application library.
    QByteArray bytes = svg.toUtf8();
    // The buffer reads the local byte array in place. Both live until the end of the function, so
    // they outlive the reader's read().
    QBuffer buffer(&bytes);
    // Naming the format "svg" sends the data to the SVG image plug-in instead of probing the
    // content for a format.
    QImageReader reader(&buffer, "svg");
    // Renders straight at device pixels, so the vector shape is never scaled up as a bitmap. For
    // example, size 20 at dpr 2.0 gives a 40 by 40 image.
    reader.setScaledSize(QSize(size, size) * dpr);
    // read() returns a null image when it fails, which gives the null pixmap tested below.
    QPixmap pm = QPixmap::fromImage(reader.read());
    if (pm.isNull()) {  // no SVG plug-in deployed: a blank icon of the right size, said once
        // A function-local static is initialised only once per process, so only the first failure
        // prints the reader's reason. The comma expression yields true only to give the static a
        // value.
        static const bool warned = (qWarning("Icons: cannot draw icons: %s", qPrintable(reader.errorString())), true);
        Q_UNUSED(warned);
        // The blank replacement keeps the requested device size, so layouts that size themselves
        // on the icon do not shift. It is cached like a real icon, so the plug-in is not tried
        // again for the same key while the entry stays.
        pm = QPixmap(QSize(size, size) * dpr);
        pm.fill(Qt::transparent);
    }
    // Set on both the drawn and the blank pixmap. A 40 by 40 pixmap at ratio 2.0 then paints as 20
    // by 20 logical pixels.
    pm.setDevicePixelRatio(dpr);
    // Stored after the ratio is set, so a later cache hit returns a pixmap that is ready to paint.
    QPixmapCache::insert(key, pm);
    // QPixmap is implicitly shared, so returning it and keeping it in the cache share the same
    // pixels.
    return pm;
}

// Builds an icon with two pixmaps of the same logical size, one at ratio 1 and one at ratio 2.
// QIcon can then pick the denser one for high-density screens. Both come from pixmap, so both are
// cached.
QIcon icon(const QString& name, const QColor& color, int size)
{
    QIcon result;
    // The two pixmaps differ in pixel size, 20 and 40 for the default size, so the icon holds them
    // as separate entries. No image is drawn for ratios above 2.
    result.addPixmap(pixmap(name, color, size, 1.0));
    result.addPixmap(pixmap(name, color, size, 2.0));
    return result;
}

// Returns a new label with no parent. The caller must add it to a layout or give it a parent,
// which then owns it.
QLabel* badge(const QString& name, const QColor& ink, const QColor& fill, int size, int radius)
{
    auto* label = new QLabel;
    // A fixed size keeps the corner radius in proportion: a radius of size / 2 makes the
    // background a full disc.
    label->setFixedSize(size, size);
    // Centres the half-size icon, which leaves a quarter of size as margin on each side. Size 32
    // gives a 16 px icon with 8 px around it.
    label->setAlignment(Qt::AlignCenter);
    // The ratio is read once, when the label is built, and the pixmap is not redrawn afterwards.
    // size / 2 is integer division, so size 33 gives a 16 px icon.
    label->setPixmap(pixmap(name, ink, size / 2, label->devicePixelRatioF()));
    // An opaque colour is written as #RRGGBB. A colour with any transparency uses the rgba() form,
    // with alpha as a fraction of 1, so alpha 128 gives a value near 0.5.
    const QString background = fill.alpha() == 255 ? fill.name(QColor::HexRgb)
                                                   : QStringLiteral("rgba(%1, %2, %3, %4)")
                                                         .arg(fill.red())
                                                         .arg(fill.green())
                                                         .arg(fill.blue())
                                                         .arg(fill.alphaF());
    // The style sheet has no selector, so it applies to this label. border-radius rounds the
    // painted background. Any later setStyleSheet call on the label replaces this whole rule,
    // background included.
    label->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;").arg(background).arg(radius));
    return label;
}

}  // namespace Icons
