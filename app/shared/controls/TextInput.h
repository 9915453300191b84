#pragma once
#include <QString>
#include <functional>

class QWidget;

// What every editable text control of the program does with text the user puts in: a line
// edit, a text edit, an editable drop-down or a spin box. An insertion it cannot hold whole (a
// paste by keys or menu, a drop, the selection's middle-click paste, an input method's text, a
// typed key past a typed limit) is refused whole: nothing goes in, and the field says why. A text
// the program sets or undo brings back is never refused nor cut. Given to every control by an
// application event filter, so a screen never needs to do anything for it.
namespace TextInput {

// The most characters a multi-line field takes: larger texts freeze its layout (bench_textarea
// opens and types into a field of this size).
inline constexpr qsizetype kMaxMultiLineChars = 131072;

// Puts the policy on the application; once, and again harmless. Also done when the application
// starts, for every program that links the kit.
void install();

// A limit on what the user types into `edit` (a QLineEdit, QPlainTextEdit or QTextEdit): keys,
// pastes, drops and input methods past it are refused with the reason. Unlike a line edit's
// maxLength it never cuts a text the program sets: a longer loaded text stays whole until the
// user shortens it. -1 removes it.
void setTypedLimit(QWidget* edit, qsizetype limit);
qsizetype typedLimit(const QWidget* edit);

// The characters `edit` can still take in place of `removed` of its own; negative when it holds
// more than its limit already.
qsizetype room(const QWidget* edit, qsizetype removed);
// The characters selected in `edit`.
qsizetype selectedChars(const QWidget* edit);
// True, with the reason shown by the field, when `size` characters cannot go into `edit` in
// place of `removed` of its own.
bool refuses(QWidget* edit, qsizetype size, qsizetype removed);
// The refusal's wording.
QString refusal(qsizetype size, qsizetype room);

// A kit field that shows refusals in its own error line, under the edit, instead of the note the
// policy puts under a plain control.
void showRefusalsWith(QWidget* edit, std::function<void(const QString&)> show);

// The editable text control `widget` is, or holds as its editor (a spin box's, an editable
// drop-down's); nullptr when there is none or it is read-only or disabled.
QWidget* editableText(QWidget* widget);

}  // namespace TextInput
