#include "shared/controls/CorvaniTextField.h"

#include "ui/theme/AppTheme.h"
#include "shared/controls/Icons.h"
#include "shared/controls/ServiceText.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

CorvaniTextField::CorvaniTextField(const QString& label, const QString& hint, bool isPassword,
                                   KeyboardType keyboardType, const QString& prefixIcon, Validator validator,
                                   QWidget* parent)
    : QWidget(parent), m_input(new QLineEdit), m_error(fieldErrorLabel()), m_validator(std::move(validator)),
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
    m_input->setProperty("invalid", error.has_value());
    m_input->style()->unpolish(m_input);
    m_input->style()->polish(m_input);
    return showFieldError(m_error, error);
}

void CorvaniTextField::setPrefix(const QString& prefix)
{
    if (!m_prefix) {
        m_prefix = new QLabel;
        m_prefix->setObjectName(QStringLiteral("fieldPrefix"));
        m_prefix->setTextFormat(Qt::PlainText);
        inside()->insertWidget(0, m_prefix);
        m_prefix->installEventFilter(this);
    }
    m_prefix->setText(prefix);
}

void CorvaniTextField::setSuffixWidget(QWidget* widget) { inside()->addWidget(widget); }

QHBoxLayout* CorvaniTextField::inside()
{
    if (auto* row = qobject_cast<QHBoxLayout*>(m_input->layout()))
        return row;
    // Past the field's border and padding at the start, level with the typed text.
    auto* row = new QHBoxLayout(m_input);
    row->setContentsMargins(13, 0, 6, 0);
    row->addStretch(1);
    return row;
}

bool CorvaniTextField::eventFilter(QObject* watched, QEvent* event)
{
    // The typed text starts where the prefix ends, in whatever font the style gave it.
    if (watched == m_prefix && event->type() == QEvent::Resize)
        m_input->setTextMargins(m_prefix->width(), 0, 0, 0);
    return QWidget::eventFilter(watched, event);
}

QLabel* fieldErrorLabel()
{
    auto* line = new QLabel;
    line->setObjectName(QStringLiteral("fieldError"));
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppTheme::hex(Palette::danger)));
    line->hide();
    return line;
}

bool showFieldError(QLabel* line, const std::optional<QString>& error)
{
    line->setText(error.value_or(QString()));
    line->setVisible(error.has_value());
    return !error;
}

QPlainTextEdit* textArea(const QString& objectName, const QString& hint, int lines)
{
    auto* edit = new QPlainTextEdit;
    edit->setObjectName(objectName);
    edit->setPlaceholderText(hint);
    edit->setTabChangesFocus(true);
    Looks::holdLines(edit, lines);
    return edit;
}
