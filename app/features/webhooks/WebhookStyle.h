/*
 * Fixed colours grouped as text, fill and border for each of three outcomes, plus a code block's
 * background and text; as inline const variables, every file that includes them shares one
 * definition.
 */
#pragma once
#include <QColor>

// The colours the webhook page gives meaning to.
namespace WebhookStyle {
inline const QColor okText{0x15, 0x80, 0x3D};
inline const QColor okFill{0xDC, 0xFC, 0xE7};
inline const QColor okBorder{0x86, 0xEF, 0xAC};
inline const QColor failText{0xB9, 0x1C, 0x1C};
inline const QColor failFill{0xFE, 0xE2, 0xE2};
inline const QColor failBorder{0xFC, 0xA5, 0xA5};
inline const QColor retryText{0xD9, 0x77, 0x06};
inline const QColor retryFill{0xFE, 0xF3, 0xC7};
inline const QColor retryBorder{0xFC, 0xD3, 0x4D};
inline const QColor codeBlock{0x0F, 0x17, 0x2A};
inline const QColor codeText{0xE2, 0xE8, 0xF0};
}  // namespace WebhookStyle
