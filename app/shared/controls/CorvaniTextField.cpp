#include "shared/controls/CorvaniTextField.h"

#include "ui/theme/AppTheme.h"
#include "shared/controls/Icons.h"
#include "shared/controls/ServiceText.h"

#include <QAction>
#include <QCryptographicHash>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

QString KeptText::tooLongMessage() { return QStringLiteral("This text is too long to edit here. Select all to replace it."); }

QString KeptText::load(const QString& text, qsizetype limit, qsizetype shownChars)
{
    m_loaded = text;
    m_fits = text.size() <= limit;
    shows(m_fits ? text : cappedServiceText(text, shownChars));
    return m_shown;
}

void KeptText::shows(const QString& shown)
{
    m_shown = shown;
    m_current = Kind::loaded;
    m_written.clear();
    m_derived.clear();
}

QByteArray KeptText::key(const QString& shown)
{
    return QCryptographicHash::hash(QByteArrayView(reinterpret_cast<const char*>(shown.constData()), shown.size() * 2),
                                    QCryptographicHash::Sha256);
}

KeptText::Kind KeptText::kindOf(const QString& shown) const
{
    if (shown == m_shown)
        return Kind::loaded;
    const QByteArray k = key(shown);
    if (m_written.contains(k))
        return Kind::written;
    return Kind::derived;  // a content never classed is not known to be the user's
}

void KeptText::edited(const QString& shown, bool whole)
{
    if (m_fits)
        return;
    if (shown == m_shown) {
        m_current = Kind::loaded;
        return;
    }
    const QByteArray k = key(shown);
    if (m_derived.contains(k)) {
        m_current = Kind::derived;
    } else if (m_written.contains(k)) {
        m_current = Kind::written;
    } else {
        // New: the user's own when it replaced everything or changed one of the user's own.
        m_current = whole || m_current == Kind::written ? Kind::written : Kind::derived;
        (m_current == Kind::written ? m_written : m_derived).insert(k);
    }
}

std::optional<QString> KeptText::refusal(const QString& shown) const
{
    return refuses(shown) ? std::optional<QString>(tooLongMessage()) : std::nullopt;
}

QString KeptText::value(const QString& shown) const
{
    if (shown == m_shown)
        return m_loaded;  // untouched: whole, as it came
    if (m_fits)
        return shown;
    return kindOf(shown) == Kind::written ? shown : m_loaded;
}

namespace {

void markInvalid(QWidget* input, bool invalid)
{
    input->setProperty("invalid", invalid);
    input->style()->unpolish(input);
    input->style()->polish(input);
}

// Says at once, under the field, that an edit is refused, and takes that back once it is not.
void showRefusal(QWidget* input, QLabel* line, bool refused)
{
    if (refused) {
        showFieldError(line, KeptText::tooLongMessage());
        markInvalid(input, true);
    } else if (line->isVisible() && line->text() == KeptText::tooLongMessage()) {
        showFieldError(line, std::nullopt);
        markInvalid(input, false);
    }
}

}  // namespace

KeptLine::KeptLine(QLineEdit* edit, QLabel* errorLine) : QObject(edit), m_edit(edit), m_errorLine(errorLine)
{
    connect(edit, &QLineEdit::selectionChanged, this,
            [this] { m_allSelected = m_edit->hasSelectedText() && m_edit->selectionLength() == m_edit->text().size(); });
    // Emitted before the selection the edit removed is reported gone, and before textChanged.
    connect(edit, &QLineEdit::textEdited, this, [this](const QString& shown) {
        m_typed = true;
        m_kept.edited(shown, m_allSelected || shown.isEmpty());
        showRefusal(m_edit, m_errorLine, m_kept.refuses(shown));
    });
    // A text the program sets replaces the whole.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& shown) {
        if (!m_typed && !m_loading) {
            m_kept.edited(shown, true);
            showRefusal(m_edit, m_errorLine, false);
        }
        m_typed = false;
    });
}

void KeptLine::setText(const QString& text)
{
    m_loading = true;
    m_edit->setText(m_kept.load(text, m_edit->maxLength(), kMaxServiceTextChars));
    // QLineEdit puts the cursor, and so the view, at the text's end: a loaded field that is
    // narrower than its text would open on its last characters.
    m_edit->home(false);
    m_loading = false;
    m_kept.shows(m_edit->text());
    m_allSelected = false;
    showRefusal(m_edit, m_errorLine, false);
}

bool KeptLine::showError(const std::optional<QString>& error)
{
    const std::optional<QString> shown = errorText() ? errorText() : error;
    markInvalid(m_edit, shown.has_value());
    return showFieldError(m_errorLine, shown);
}

CorvaniTextField::CorvaniTextField(const QString& label, const QString& hint, bool isPassword,
                                   KeyboardType keyboardType, const QString& prefixIcon, Validator validator,
                                   QWidget* parent)
    : QWidget(parent), m_input(new QLineEdit), m_error(fieldErrorLabel()), m_kept(new KeptLine(m_input, m_error)),
      m_validator(std::move(validator)),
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

    // Checked only when the form is submitted, never while the user types (but for the refused
    // edit of a text too long to edit, which KeptLine says at once).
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

QString CorvaniTextField::text() const { return m_kept->text(); }

void CorvaniTextField::setText(const QString& text) { m_kept->setText(text); }

std::optional<QString> CorvaniTextField::errorText() const
{
    if (auto refused = m_kept->errorText())
        return refused;
    if (!m_validator)
        return std::nullopt;
    return m_validator(text());
}

bool CorvaniTextField::validate() { return m_kept->showError(errorText()); }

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

bool keptTextsWhole(QWidget* form)
{
    bool whole = true;
    for (KeptLine* line : form->findChildren<KeptLine*>())
        whole = (line->errorText() ? line->validate() : true) && whole;
    for (CorvaniTextArea* area : form->findChildren<CorvaniTextArea*>())
        whole = (area->errorText() ? area->validate() : true) && whole;
    return whole;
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

namespace {

// What the edit holds as typed: its block separators as "\n" and every other character as it
// is (toPlainText also turns no-break spaces into spaces and line separators into line breaks).
QString typedText(const QPlainTextEdit* edit)
{
    QString text = edit->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

// True when `document` has a run of more characters than a few lines hold with nowhere to wrap.
bool hasLongRun(const QTextDocument* document)
{
    constexpr int kLongRun = 2000;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.length() <= kLongRun)
            continue;
        const QString text = block.text();
        int run = 0;
        for (QChar c : text) {
            run = c.isSpace() ? 0 : run + 1;
            if (run > kLongRun)
                return true;
        }
    }
    return false;
}

}  // namespace

CorvaniTextArea::CorvaniTextArea(const QString& objectName, const QString& hint, int lines, QWidget* parent)
    : QWidget(parent), m_edit(textArea(objectName, hint, lines)), m_error(fieldErrorLabel())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_edit);
    layout->addWidget(m_error);
    setFocusProxy(m_edit);
    // A long run of text laid out again on each key: with kerning and optional shaping off, a
    // line of 100,000 characters lays out several times faster; the characters are the same.
    setTextFont(m_edit->font());
    m_edit->installEventFilter(this);
    // Reported before the edit's textChanged, so that those who hear that read the new value,
    // and before the changed lines are laid out.
    connect(m_edit->document(), &QTextDocument::contentsChange, this, [this](int at, int removed, int added) {
        keepLayouts(at, added);
        const QString shown = typedText(m_edit);
        if (m_loading || shown == m_previous)
            return;  // a load, or a change of format alone (reported over the whole text too)
        // From the start over all of the earlier text: nothing of it is left.
        m_kept.edited(shown, shown.isEmpty() || (at == 0 && removed >= m_previous.size()));
        m_previous = shown;
        showRefusal(m_edit, m_error, m_kept.refuses(shown));
    });
}

void CorvaniTextArea::setTextFont(QFont font)
{
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferNoShaping);
    m_edit->setFont(font);
}

bool CorvaniTextArea::eventFilter(QObject* watched, QEvent* event)
{
    // A style sheet's font (a code box's monospace) replaces the edit's when it is polished:
    // the tuning goes on it again.
    if (watched == m_edit && event->type() == QEvent::FontChange) {
        const QFont font = m_edit->font();
        if (font.kerning() || !(font.styleStrategy() & QFont::PreferNoShaping))
            setTextFont(font);
    }
    return QWidget::eventFilter(watched, event);
}

void CorvaniTextArea::keepLayouts(int at, int added)
{
    // A line's layout keeps its shaped glyphs: else placing the cursor and painting it shape the
    // whole line again, three times a key. And a run of thousands of characters with no space
    // in it wraps anywhere: looking for a word's end from each of its lines takes seconds.
    QTextDocument* document = m_edit->document();
    for (QTextBlock block = document->findBlock(at); block.isValid() && block.position() <= at + added; block = block.next())
        block.layout()->setCacheEnabled(true);
    const QTextOption::WrapMode wrap = hasLongRun(document) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (m_edit->wordWrapMode() != wrap)
        m_edit->setWordWrapMode(wrap);
}

QString CorvaniTextArea::text() const { return m_kept.value(typedText(m_edit)); }

void CorvaniTextArea::setText(const QString& text)
{
    m_loading = true;
    m_edit->setPlainText(m_kept.load(text, kMaxChars, kMaxChars));
    m_loading = false;
    m_previous = typedText(m_edit);
    m_kept.shows(m_previous);
    showRefusal(m_edit, m_error, false);
}

std::optional<QString> CorvaniTextArea::errorText() const { return m_kept.refusal(typedText(m_edit)); }

bool CorvaniTextArea::validate()
{
    const auto error = errorText();
    markInvalid(m_edit, error.has_value());
    return showFieldError(m_error, error);
}
