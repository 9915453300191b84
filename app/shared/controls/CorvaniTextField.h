#pragma once
#include <QLineEdit>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QAction;
class QHBoxLayout;
class QPlainTextEdit;

// A record's text in an edit that holds `limit` characters at most. A text that fits is edited
// whole. A longer one shows its capped start and goes back whole while the user leaves it alone;
// an edit of that start is refused (nothing partial is ever sent), while replacing all of it
// gives the user's own text. Each content the edit comes to is classed once, when it first
// appears, by where it came from: undo and redo back to a content find its class again, so a
// part of the capped start is refused however it is reached.
class KeptText {
public:
    static QString tooLongMessage();
    // Remembers `text` whole; returns what the edit is to show for it: `text` when it fits in
    // `limit`, else its first `shownChars` and "…".
    QString load(const QString& text, qsizetype limit, qsizetype shownChars);
    // What the edit reads back after showing it.
    void shows(const QString& shown);
    // The edit changed to `shown`; `whole` when nothing of the earlier text was left.
    void edited(const QString& shown, bool whole);
    // What the field holds while the edit shows `shown`.
    QString value(const QString& shown) const;
    // True when `shown` is a part of a text too long to edit.
    bool refuses(const QString& shown) const { return !m_fits && kindOf(shown) == Kind::derived; }
    // tooLongMessage() when it refuses `shown`.
    std::optional<QString> refusal(const QString& shown) const;

private:
    enum class Kind { loaded, written, derived };
    Kind kindOf(const QString& shown) const;
    static QByteArray key(const QString& shown);

    QString m_loaded;
    QString m_shown;
    bool m_fits = true;
    Kind m_current = Kind::loaded;  // of the content the edit holds
    // The contents the user wrote whole, or changed from one of those; and the ones made from
    // the capped start. Digests, as the contents may be large.
    QSet<QByteArray> m_written;
    QSet<QByteArray> m_derived;
};

// KeptText in a line edit, up to the edit's length limit, with the refusal said in `errorLine`
// (a fieldErrorLabel under it) as soon as the user edits. Owned by the edit.
class KeptLine : public QObject {
    Q_OBJECT
public:
    KeptLine(QLineEdit* edit, QLabel* errorLine);
    // The one `edit` has, or nullptr.
    static KeptLine* of(const QLineEdit* edit) { return edit->findChild<KeptLine*>(QString(), Qt::FindDirectChildrenOnly); }
    void setText(const QString& text);
    QString text() const { return m_kept.value(m_edit->text()); }
    QLabel* errorLine() const { return m_errorLine; }
    // The refusal of an edit of a text too long to edit, if that is what the edit shows.
    std::optional<QString> errorText() const { return m_kept.refusal(m_edit->text()); }
    // Shows `error` (or the refusal, which comes first) under the edit; false when there is one.
    bool showError(const std::optional<QString>& error);
    bool validate() { return showError(std::nullopt); }

private:
    QLineEdit* m_edit;
    QLabel* m_errorLine;
    KeptText m_kept;
    bool m_allSelected = false;  // before the edit that is coming
    bool m_typed = false;        // the change under way is the user's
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
    // What the field holds: the text setText gave it, whole, while the input still shows what it
    // showed for it; what is typed once it is changed (KeptText).
    QString text() const;
    // Shows `text` whole up to the input's length limit; a longer one (a record's text of
    // megabytes would freeze the input and be cut at that limit) shows capped and is kept whole.
    void setText(const QString& text);
    // Runs the validator, after the refusal of a text too long to edit; shows the error and
    // returns false when there is one.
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

// Shows under each field in `form` (CorvaniTextField, CorvaniTextArea or a KeptLine's edit) whose
// edit of a text too long to edit is refused that it is; true when none is. A form checks this
// before it sends anything.
bool keptTextsWhole(QWidget* form);

// A multi-line field `lines` high, with Tab moving on to the next control.
QPlainTextEdit* textArea(const QString& objectName, const QString& hint, int lines);

// A multi-line field for a record's text, with its error line under it: whole up to kMaxChars,
// beyond that kept as KeptText keeps it.
class CorvaniTextArea : public QWidget {
    Q_OBJECT
public:
    // Custom styling, a script or an agent's instructions of ordinary size are edited whole, one
    // long line of them too (bench_textarea: opened and typed into at that size).
    static constexpr qsizetype kMaxChars = 131072;

    // The edit inside is textArea(objectName, hint, lines).
    CorvaniTextArea(const QString& objectName, const QString& hint, int lines, QWidget* parent = nullptr);
    QPlainTextEdit* edit() const { return m_edit; }
    // Shows the text in `font`, with the tuning that keeps a long text quick to lay out.
    void setTextFont(QFont font);
    QString text() const;
    void setText(const QString& text);
    std::optional<QString> errorText() const;
    // Shows the error under the field; false when there is one.
    bool validate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keepLayouts(int at, int added);
    QPlainTextEdit* m_edit;
    QLabel* m_error;
    KeptText m_kept;
    QString m_previous;  // the text before the change under way
    bool m_loading = false;
};
// The error line under a field, hidden until a check shows a text in it.
QLabel* fieldErrorLabel();
// Shows `error` in a field's error line (hidden when there is none); true when there is none.
bool showFieldError(QLabel* line, const std::optional<QString>& error);
