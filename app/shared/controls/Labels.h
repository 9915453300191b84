#pragma once
#include <QLabel>

// Labels of the kit. Every one is plain text, so service or customer text that looks like
// markup is shown as typed. `role` picks the theme's look: "title", "subtitle", "muted",
// "caption", "error", "value".
namespace Labels {

QLabel* plain(const QString& text, const QString& role = {}, QWidget* parent = nullptr);
// Wrapped plain text (descriptions, notes, messages).
QLabel* wrapped(const QString& text, const QString& role = {}, QWidget* parent = nullptr);

}  // namespace Labels
