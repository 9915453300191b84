#pragma once
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QAction;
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
    QAction* toggleAction() const { return m_toggle; }

private:
    void setObscured(bool obscured);
    QLineEdit* m_input;
    QLabel* m_error;
    QAction* m_toggle = nullptr;
    QString m_loaded;       // the last setText, whole
    QString m_loadedShown;  // what the input showed for it
    Validator m_validator;
    bool m_obscureText;
};

// A multi-line field `lines` high, with Tab moving on to the next control.
QPlainTextEdit* textArea(const QString& objectName, const QString& hint, int lines);
