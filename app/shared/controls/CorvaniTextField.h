#pragma once
#include <QLineEdit>
#include <QSet>
#include <QWidget>
#include <functional>
#include "shared/controls/TextInput.h"
#include <optional>

class QLabel;
class QAction;
class QHBoxLayout;
class QPlainTextEdit;
class QToolButton;

// A record's text in a field that edits `limit` characters at most. A text that fits is edited
// whole. A longer one is shown capped and read-only, and goes back whole until the user replaces
// it: the field is then emptied for the user's own text, and undoing that brings it back.
class KeptText {
public:
    // Remembers `text` whole; returns what the field is to show for it: `text` when it fits in
    // `limit`, else its first `shownChars` and "…".
    QString load(const QString& text, qsizetype limit, qsizetype shownChars);
    // The loaded text is too long to edit and not replaced: the field shows its capped display.
    bool kept() const { return !m_fits && !m_replaced; }
    bool replaceable() const { return !m_fits; }
    void setReplaced(bool replaced) { m_replaced = replaced; }
    const QString& loaded() const { return m_loaded; }
    // What the field holds while its edit reads `edited`.
    QString value(const QString& edited) const { return kept() ? m_loaded : edited; }
    // The line under a kept text: how long it is, and what the field does with it.
    QString note() const;
    // The refusal of an insertion of `size` characters where `room` are left.
    static QString tooLongToInsert(qsizetype size, qsizetype room);

private:
    QString m_loaded;
    bool m_fits = true;
    bool m_replaced = false;
};

// KeptText in a line edit, up to the edit's length limit. A kept text is read-only, its length
// said in `errorLine` (a fieldErrorLabel under the edit) and a Replace button inside the edit; a
// paste, drop or input-method text the edit cannot hold is refused whole in that line. Owned by
// the edit.
class KeptLine : public QObject {
    Q_OBJECT
public:
    KeptLine(QLineEdit* edit, QLabel* errorLine);
    // The one `edit` has, or nullptr.
    static KeptLine* of(const QLineEdit* edit) { return edit->findChild<KeptLine*>(QString(), Qt::FindDirectChildrenOnly); }
    void setText(const QString& text);
    QString text() const { return m_kept.value(m_edit->text()); }
    QLabel* errorLine() const { return m_errorLine; }
    bool isKept() const { return m_kept.kept(); }
    // Empties the edit for the user's own text / brings the loaded text back.
    void replace();
    void keep();
    QToolButton* replaceButton() const { return m_button; }
    // Shows `error` under the edit (else the kept text's note); false when there is one.
    bool showError(const std::optional<QString>& error);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void changed(const QString& shown);
    void showState();
    void copyWhole() const;
    void selectionTaken();
    void showMenu(const QPoint& at);

    QLineEdit* m_edit;
    QLabel* m_errorLine;
    QToolButton* m_button = nullptr;
    KeptText m_kept;
    QString m_display;         // what the edit shows for a kept text
    bool m_callerReadOnly = false;
    bool m_refusal = false;    // the error line tells a refused insertion
    bool m_loading = false;
};

// A labelled form field: label above, prefix icon, optional show/hide for passwords, and a
// validator whose error text appears under the input when the form validates.
class CorvaniTextField : public QWidget {
    Q_OBJECT
public:
    enum class KeyboardType { text, emailAddress, phone };
    using Validator = std::function<std::optional<QString>(const QString&)>;

    CorvaniTextField(const QString& label, const QString& hint, bool isPassword = false,
                     KeyboardType keyboardType = KeyboardType::text, const QString& prefixIcon = {},
                     Validator validator = {}, QWidget* parent = nullptr);

    QLineEdit* controller() const { return m_input; }
    // What the field holds: the text setText gave it, whole, while it is kept; what is typed
    // once the user replaced it or it fitted (KeptText).
    QString text() const;
    // Shows `text` whole up to the input's length limit; a longer one (a record's text of
    // megabytes would freeze the input and be cut at that limit) shows capped and is kept whole.
    void setText(const QString& text);
    // Runs the validator; shows the error and returns false when there is one.
    bool validate();
    std::optional<QString> errorText() const;
    bool isObscured() const { return m_obscureText; }
    // A fixed text before the value (a currency sign, say): drawn inside the field at its
    // start, beside whatever is typed, and never part of text().
    void setPrefix(const QString& prefix);
    QLabel* prefixLabel() const { return m_prefix; }
    // A widget inside the field at its end (a badge that follows the value, say).
    void setSuffixWidget(QWidget* widget);
    QAction* toggleAction() const { return m_toggle; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setObscured(bool obscured);
    // The row inside the input that holds the prefix and the suffix widget.
    QHBoxLayout* inside();
    QLineEdit* m_input;
    QLabel* m_error;
    QAction* m_toggle = nullptr;
    KeptLine* m_kept;
    QLabel* m_prefix = nullptr;
    Validator m_validator;
    bool m_obscureText;
};

// A multi-line field `lines` high, with Tab moving on to the next control.
QPlainTextEdit* textArea(const QString& objectName, const QString& hint, int lines);

// A multi-line field for a record's text, with its error line under it: whole up to kMaxChars,
// beyond that kept as KeptText keeps it, with its length and a Replace button under it. The line
// breaks the user types are "\n"; every loaded character the user leaves alone keeps its code
// point, also those the text document takes for its own separators.
class CorvaniTextArea : public QWidget {
    Q_OBJECT
public:
    // Custom styling, a script or an agent's instructions of ordinary size are edited whole, one
    // long line of them too (bench_textarea: opened and typed into at that size).
    static constexpr qsizetype kMaxChars = TextInput::kMaxMultiLineChars;

    // The edit inside is textArea(objectName, hint, lines).
    CorvaniTextArea(const QString& objectName, const QString& hint, int lines, QWidget* parent = nullptr);
    QPlainTextEdit* edit() const { return m_edit; }
    // Shows the text in `font`, with the tuning that keeps a long text quick to lay out.
    void setTextFont(QFont font);
    // The loaded text as it came while the edit shows what it showed for it.
    QString text() const { return m_raw == m_shown && m_text == m_shownText ? m_kept.loaded() : m_kept.value(m_text); }
    void setText(const QString& text);
    bool isKept() const { return m_kept.kept(); }
    void replace();
    void keep();
    QToolButton* replaceButton() const { return m_button; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class KeptTextEdit;
    void changed(int at, int added);
    void keepLayouts(int at, int added);
    void showState();
    bool refuses(qsizetype size, qsizetype removed);
    // A loaded text's characters the document holds as separators, taken out by an edit, so that
    // undo and redo put back the characters that were there.
    void remember(const QString& raw, const QString& text);
    QString textOf(const QString& raw) const;
    // The characters of the field from `from` to `to` as the user has them.
    QString slice(int from, int to) const { return m_text.mid(from, to - from); }

    QPlainTextEdit* m_edit;
    QLabel* m_note;
    QToolButton* m_button;
    QLabel* m_error;
    KeptText m_kept;
    QString m_raw;    // the document's characters, its block separators as U+2029
    QString m_text;   // the same characters as the user has them, one for one
    QString m_shown;  // m_raw for the capped display of a kept text
    QString m_shownText;  // m_text for it: the same document may hold other characters
    QList<QPair<QString, QString>> m_taken;  // (m_raw, m_text) of what edits took out
    qsizetype m_takenChars = 0;
    bool m_callerReadOnly = false;  // a screen's read-only block: never replaced
    bool m_refusal = false;
    bool m_loading = false;
    bool m_historyStep = false;  // an undo or redo is changing the text
};
// The error line under a field, hidden until a check shows a text in it.
QLabel* fieldErrorLabel();
// Shows `error` in a field's error line (hidden when there is none); true when there is none.
bool showFieldError(QLabel* line, const std::optional<QString>& error);
