#include "shared/controls/CorvaniTextField.h"

#include "ui/theme/AppTheme.h"
#include "shared/controls/Icons.h"
#include "shared/controls/ServiceText.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

CorvaniTextField::CorvaniTextField(const QString& label, const QString& hint, bool isPassword,
                                   KeyboardType keyboardType, const QString& prefixIcon, Validator validator,
                                   QWidget* parent)
    : QWidget(parent), m_input(new QLineEdit), m_error(new QLabel), m_validator(std::move(validator)),
      m_obscureText(isPassword)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* title = new QLabel(label);
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600; color: %1;").arg(AppTheme::hex(Palette::ink)));
    layout->addWidget(title);

    m_input->setPlaceholderText(hint);
    m_input->setAccessibleName(label);
    m_input->setMinimumHeight(46);
    if (keyboardType == KeyboardType::emailAddress)
        m_input->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    else if (keyboardType == KeyboardType::phone)
        m_input->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    if (!prefixIcon.isEmpty())
        m_input->addAction(Icons::icon(prefixIcon, Palette::muted, 20), QLineEdit::LeadingPosition);
    if (isPassword) {
        m_toggle = m_input->addAction(QIcon(), QLineEdit::TrailingPosition);
        m_toggle->setObjectName(QStringLiteral("passwordToggle"));
        connect(m_toggle, &QAction::triggered, this, [this] { setObscured(!m_obscureText); });
        // The line edit makes its action buttons unreachable by keyboard; this one must be.
        for (QObject* o : m_toggle->associatedObjects()) {
            if (auto* button = qobject_cast<QToolButton*>(o)) {
                button->setObjectName(QStringLiteral("passwordToggleButton"));
                button->setFocusPolicy(Qt::TabFocus);
                button->setAccessibleName(QStringLiteral("Show or hide password"));
            }
        }
    }
    setObscured(m_obscureText);
    layout->addWidget(m_input);

    m_error->setObjectName(QStringLiteral("fieldError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppTheme::hex(Palette::danger)));
    m_error->hide();
    layout->addWidget(m_error);

    // Checked only when the form is submitted, never while the user types.
}

void CorvaniTextField::setObscured(bool obscured)
{
    m_obscureText = obscured;
    m_input->setEchoMode(obscured && m_toggle ? QLineEdit::Password : QLineEdit::Normal);
    if (m_toggle) {
        m_toggle->setIcon(Icons::icon(obscured ? QStringLiteral("eye-off") : QStringLiteral("eye"), Palette::muted, 20));
        m_toggle->setToolTip(obscured ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
    }
}

QString CorvaniTextField::text() const
{
    const QString shown = m_input->text();
    return shown == m_loadedShown ? m_loaded : shown;
}

void CorvaniTextField::setText(const QString& text)
{
    m_loaded = text;
    m_loadedShown = cappedServiceText(text);
    m_input->setText(m_loadedShown);
}

std::optional<QString> CorvaniTextField::errorText() const
{
    if (!m_validator)
        return std::nullopt;
    return m_validator(text());
}

bool CorvaniTextField::validate()
{
    const auto error = errorText();
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    m_input->setProperty("invalid", error.has_value());
    m_input->style()->unpolish(m_input);
    m_input->style()->polish(m_input);
    return !error;
}

QPlainTextEdit* textArea(const QString& objectName, const QString& hint, int lines)
{
    auto* edit = new QPlainTextEdit;
    edit->setObjectName(objectName);
    edit->setPlaceholderText(hint);
    edit->setTabChangesFocus(true);
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 24);
    return edit;
}
