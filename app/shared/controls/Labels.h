#pragma once
#include <QLabel>

class QBoxLayout;

// Labels of the kit. Every one is plain text, so service or customer text that looks like
// markup is shown as typed, and capped (cappedServiceText), so megabytes of it never reach a
// layout. `role` picks the theme's look: "title", "subtitle", "muted", "caption", "error", "value".
namespace Labels {

QLabel* plain(const QString& text, const QString& role = {}, QWidget* parent = nullptr);
// Wrapped plain text (names, titles, short lines, messages of the program or a refusal).
QLabel* wrapped(const QString& text, const QString& role = {}, QWidget* parent = nullptr);
// A long-form text, read whole where it shows (a description, notes, an answer, release notes):
// wrapped, inside a word too long for the line as well, and capped at kMaxMessageBodyChars
// rather than at a label's cap. Labels::setText keeps that bound for it.
QLabel* longForm(const QString& text, const QString& role = {}, QWidget* parent = nullptr);
// `label` (a long-form text) in a frameless scroll area, for a place whose height is bounded (a
// sheet): as tall as the text while there is room, and scrolled beyond it.
QWidget* scrolled(QLabel* label);
// A label's new text after a load or a change: plain and capped like the labels above (a
// long-form label at its own bound). QLabel::setText shows the whole text, so service or
// customer text goes through here.
void setText(QLabel* label, const QString& text);

// `caption` over a field, added to `column` with room on its line for a note about the field
// (what is missing there), in the caption's small danger red: telling it moves no row of the
// form, so the button just pressed stays under the pointer. A note too long to stand beside the
// caption stands in its place while it shows. Returns the note, named `noteName`.
QLabel* captionWithNote(QBoxLayout* column, QLabel* caption, const QString& noteName);
// Marks `field` missing (its edge in the danger red) with `text` in its caption's note, or
// clears both when `text` is empty.
void markMissing(QWidget* field, QLabel* note, const QString& text);

// The height of `label`'s box: its text wrapped at `width`, with the padding and border its
// style gives it. The style is applied first, so a label measured before it is shown gets the
// height it needs on screen.
int boxHeight(QLabel* label, int width);
// The same box holding `lines` lines of the label's text.
int linesBoxHeight(QLabel* label, int lines);

}  // namespace Labels
