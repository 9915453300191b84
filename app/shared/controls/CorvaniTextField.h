#pragma once
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QAction;
class QHBoxLayout;
class QPlainTextEdit;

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
    // showed for it; what is typed once it is changed.
    QString text() const;
    // Shows `text` capped (cappedServiceText): a record's text of megabytes would freeze the input
    // and be cut at its length limit, yet an unchanged field sends it back as loaded.
    void setText(const QString& text);
    // Runs the validator; shows its error and returns false when there is one.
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
    QString m_loaded;       // the last setText, whole
    QString m_loadedShown;  // what the input showed for it
    QLabel* m_prefix = nullptr;
    Validator m_validator;
    bool m_obscureText;
};

// A multi-line field `lines` high, with Tab moving on to the next control.
QPlainTextEdit* textArea(const QString& objectName, const QString& hint, int lines);
// The error line under a field, hidden until a check shows a text in it.
QLabel* fieldErrorLabel();
// Shows `error` in a field's error line (hidden when there is none); true when there is none.
bool showFieldError(QLabel* line, const std::optional<QString>& error);
