#include "shared/controls/CorvaniTextField.h"

#include "ui/theme/AppTheme.h"
#include "shared/controls/Icons.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/TextInput.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString count(qsizetype n) { return QLocale(QLocale::English).toString(n); }

}  // namespace

QString KeptText::load(const QString& text, qsizetype limit, qsizetype shownChars)
{
    m_loaded = text;
    m_fits = text.size() <= limit;
    m_replaced = false;
    return m_fits ? text : cappedServiceText(text, shownChars);
}

QString KeptText::note() const
{
    return QStringLiteral("Too long to edit here: %1 characters, kept as they are. Replace to write a new text.")
        .arg(count(m_loaded.size()));
}

QString KeptText::tooLongToInsert(qsizetype size, qsizetype room) { return TextInput::refusal(size, room); }

namespace {

void markInvalid(QWidget* input, bool invalid)
{
    if (input->property("invalid").toBool() == invalid)
        return;
    input->setProperty("invalid", invalid);
    input->style()->unpolish(input);
    input->style()->polish(input);
}

// The muted line under a field that says what the field does with its text.
void showFieldNote(QLabel* line, const QString& note)
{
    line->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppTheme::hex(Palette::muted)));
    line->setText(note);
    line->show();
}

// The button that replaces a kept text, or brings it back once replaced.
QToolButton* keptButton()
{
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("keptReplace"));
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

void showReplaceButton(QToolButton* button, bool kept)
{
    button->setText(kept ? QStringLiteral("Replace") : QStringLiteral("Keep original"));
    button->setToolTip(kept ? QStringLiteral("Empty the field to write a new text") : QStringLiteral("Bring back the text as it was loaded"));
    button->setAccessibleName(kept ? QStringLiteral("Replace the text") : QStringLiteral("Keep the original text"));
}

// The row inside a line edit that holds widgets drawn in it, level with its text.
QHBoxLayout* insideRow(QLineEdit* edit)
{
    if (auto* row = qobject_cast<QHBoxLayout*>(edit->layout()))
        return row;
    auto* row = new QHBoxLayout(edit);
    row->setContentsMargins(13, 0, 6, 0);
    row->addStretch(1);
    return row;
}

// Names a line edit's menu actions as a text edit's are named.
void nameEditActions(QMenu* menu)
{
    static const QList<QPair<QString, QString>> names{
        {QStringLiteral("Undo"), QStringLiteral("edit-undo")},     {QStringLiteral("Redo"), QStringLiteral("edit-redo")},
        {QStringLiteral("Cut"), QStringLiteral("edit-cut")},       {QStringLiteral("Copy"), QStringLiteral("edit-copy")},
        {QStringLiteral("Paste"), QStringLiteral("edit-paste")},   {QStringLiteral("Delete"), QStringLiteral("edit-delete")},
        {QStringLiteral("Select All"), QStringLiteral("select-all")},
    };
    for (QAction* action : menu->actions()) {
        const QString text = action->text().section(u'\t', 0, 0).remove(u'&');
        for (const auto& [shown, name] : names)
            if (action->objectName().isEmpty() && text == shown)
                action->setObjectName(name);
    }
}

QString plainText(const QMimeData* data) { return data && data->hasText() ? data->text() : QString(); }

}  // namespace

KeptLine::KeptLine(QLineEdit* edit, QLabel* errorLine) : QObject(edit), m_edit(edit), m_errorLine(errorLine)
{
    // Edited before changed: those who hear the edit read the field's new value.
    connect(edit, &QLineEdit::textEdited, this, &KeptLine::changed);
    connect(edit, &QLineEdit::textChanged, this, &KeptLine::changed);
    edit->installEventFilter(this);
    // The policy every text control has, with the reason in this field's error line.
    TextInput::showRefusalsWith(edit, [this](const QString& reason) {
        showError(reason);
        m_refusal = true;
    });
    // The display is a stand-in: the selection a middle click pastes elsewhere is the text.
    if (QGuiApplication::clipboard()->supportsSelection())
        connect(QGuiApplication::clipboard(), &QClipboard::selectionChanged, this, &KeptLine::selectionTaken);
}

void KeptLine::selectionTaken()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (m_kept.kept() && m_edit->hasSelectedText() && clipboard->ownsSelection()
        && clipboard->text(QClipboard::Selection) == m_edit->selectedText())
        clipboard->setText(m_kept.loaded(), QClipboard::Selection);
}

void KeptLine::setText(const QString& text)
{
    if (!m_kept.kept())  // else read-only for the kept text
        m_callerReadOnly = m_edit->isReadOnly();
    m_loading = true;
    // The display and its "…" within the edit's limit, which would cut it.
    m_display = m_kept.load(text, m_edit->maxLength(), std::min<qsizetype>(kMaxServiceTextChars, m_edit->maxLength() - 1));
    m_edit->setText(m_display);
    // QLineEdit puts the cursor, and so the view, at the text's end: a loaded field that is
    // narrower than its text would open on its last characters.
    m_edit->home(false);
    m_loading = false;
    m_refusal = false;
    showState();
}

void KeptLine::replace()
{
    if (!m_kept.kept() || m_callerReadOnly)
        return;
    m_kept.setReplaced(true);
    m_edit->setReadOnly(false);
    // An edit of its own, so that undo in the empty field brings the text back.
    m_edit->selectAll();
    m_edit->del();
    m_edit->setFocus(Qt::OtherFocusReason);
    showState();
}

void KeptLine::keep()
{
    if (!m_kept.replaceable() || m_kept.kept())
        return;
    m_edit->selectAll();
    m_edit->insert(m_display);  // heard as the user's edit, like the replacement
}

void KeptLine::changed(const QString& shown)
{
    if (m_loading)
        return;
    if (m_refusal) {
        m_refusal = false;
        showError(std::nullopt);
    }
    // Undo back to the display brings the loaded text back.
    if (m_kept.replaceable() && !m_kept.kept() && shown == m_display) {
        m_kept.setReplaced(false);
        showState();
    }
}

void KeptLine::showState()
{
    const bool kept = m_kept.kept();
    m_edit->setReadOnly(kept || m_callerReadOnly);
    if (m_kept.replaceable() && !m_callerReadOnly) {
        if (!m_button) {
            m_button = keptButton();
            insideRow(m_edit)->addWidget(m_button);
            connect(m_button, &QToolButton::clicked, this, [this] { m_kept.kept() ? replace() : keep(); });
        }
        showReplaceButton(m_button, kept);
        m_button->show();
        QMargins margins = m_edit->textMargins();
        margins.setRight(m_button->sizeHint().width() + 6);
        m_edit->setTextMargins(margins);
    } else if (m_button) {
        m_button->hide();
        QMargins margins = m_edit->textMargins();
        margins.setRight(0);
        m_edit->setTextMargins(margins);
    }
    m_edit->setAccessibleDescription(kept ? m_kept.note() : QString());
    if (!m_refusal)
        showError(std::nullopt);
}

bool KeptLine::showError(const std::optional<QString>& error)
{
    markInvalid(m_edit, error.has_value());
    if (!error && m_kept.kept()) {
        showFieldNote(m_errorLine, m_kept.note());
        return true;
    }
    m_errorLine->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppTheme::hex(Palette::danger)));
    return showFieldError(m_errorLine, error);
}

void KeptLine::copyWhole() const { QGuiApplication::clipboard()->setText(m_kept.loaded()); }

void KeptLine::showMenu(const QPoint& at)
{
    QMenu* menu = m_edit->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    nameEditActions(menu);
    for (QAction* action : menu->actions()) {
        // Its Paste the text policy checks (TextInput).
        if (action->objectName() == QLatin1String("edit-copy") && m_kept.kept()) {
            // The display is a stand-in: what is copied is the text.
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, &KeptLine::copyWhole);
            action->setEnabled(true);
        }
    }
    menu->popup(at);
}

bool KeptLine::eventFilter(QObject* watched, QEvent* event)
{
    // Only the events named below touch the edit: others come while it is being destroyed.
    if (watched != m_edit)
        return QObject::eventFilter(watched, event);
    const auto editable = [this] { return !m_edit->isReadOnly(); };
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) && m_kept.kept()) {
            copyWhole();
            return true;
        }
        break;
    }
    case QEvent::ContextMenu:
        showMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    case QEvent::InputMethod:
        // The edit would take a composition while read-only. What an editable one cannot hold
        // the text policy refuses, as a paste, a drop or a middle click (TextInput).
        if (!editable()) {
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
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

QString CorvaniTextField::text() const { return m_kept->text(); }

void CorvaniTextField::setText(const QString& text) { m_kept->setText(text); }

std::optional<QString> CorvaniTextField::errorText() const
{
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

QHBoxLayout* CorvaniTextField::inside() { return insideRow(m_input); }

bool CorvaniTextField::eventFilter(QObject* watched, QEvent* event)
{
    // The typed text starts where the prefix ends, in whatever font the style gave it.
    if (watched == m_prefix && event->type() == QEvent::Resize)
        m_input->setTextMargins(m_prefix->width(), 0, m_input->textMargins().right(), 0);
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

namespace {

QPlainTextEdit* setUpTextArea(QPlainTextEdit* edit, const QString& objectName, const QString& hint, int lines)
{
    edit->setObjectName(objectName);
    edit->setPlaceholderText(hint);
    edit->setTabChangesFocus(true);
    Looks::holdLines(edit, lines);
    return edit;
}

}  // namespace

QPlainTextEdit* textArea(const QString& objectName, const QString& hint, int lines)
{
    return setUpTextArea(new QPlainTextEdit, objectName, hint, lines);
}

namespace {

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

// The text as the document holds it: a line ending of two characters is one block separator.
QString oneCharacterLineEnds(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return out;
}

}  // namespace

// The edit of a CorvaniTextArea: what it copies, takes in and breaks lines with goes through the
// field's own text.
class KeptTextEdit : public QPlainTextEdit {
public:
    explicit KeptTextEdit(CorvaniTextArea* field) : m_field(field) {}

protected:
    QMimeData* createMimeDataFromSelection() const override
    {
        auto* data = new QMimeData;
        const QTextCursor cursor = textCursor();
        // A kept text's display is a stand-in: what is copied or dragged out is the text.
        data->setText(m_field->m_kept.kept() ? m_field->m_kept.loaded() : m_field->slice(cursor.selectionStart(), cursor.selectionEnd()));
        return data;
    }
    void insertFromMimeData(const QMimeData* source) override
    {
        const QString text = plainText(source);
        if (!isReadOnly() && !m_field->refuses(oneCharacterLineEnds(text).size(), selected()))
            QPlainTextEdit::insertFromMimeData(source);
    }
    // A drop, a composition or a key the field cannot hold the text policy refuses (TextInput).
    void inputMethodEvent(QInputMethodEvent* event) override
    {
        if (isReadOnly()) {
            event->accept();  // a composition never edits the display
            return;
        }
        QPlainTextEdit::inputMethodEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QMenu* menu = createStandardContextMenu(event->pos());
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // Undo and redo put back the characters they took out (CorvaniTextArea::textOf).
        for (const char* name : {"edit-undo", "edit-redo"}) {
            if (QAction* step = menu->findChild<QAction*>(QLatin1String(name))) {
                const bool undo = qstrcmp(name, "edit-undo") == 0;
                disconnect(step, &QAction::triggered, nullptr, nullptr);
                connect(step, &QAction::triggered, this, [this, undo] { stepHistory(undo); });
            }
        }
        if (m_field->m_kept.kept()) {
            if (QAction* copy = menu->findChild<QAction*>(QStringLiteral("edit-copy"))) {
                disconnect(copy, &QAction::triggered, nullptr, nullptr);
                connect(copy, &QAction::triggered, this, [this] { QGuiApplication::clipboard()->setText(m_field->m_kept.loaded()); });
                copy->setEnabled(true);
            }
        }
        menu->popup(event->globalPos());
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (isReadOnly() || event->matches(QKeySequence::Copy)) {
            QPlainTextEdit::keyPressEvent(event);
            return;
        }
        if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
            stepHistory(event->matches(QKeySequence::Undo));
            event->accept();
            return;
        }
        const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (lineBreak && m_field->refuses(1, selected())) {
            event->accept();
            return;
        }
        if (lineBreak && (event->modifiers() & Qt::ShiftModifier)) {
            // A line break the user types is a new line, never a line separator.
            textCursor().insertBlock();
            ensureCursorVisible();
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

private:
    void stepHistory(bool back)
    {
        m_field->m_historyStep = true;
        back ? undo() : redo();
        m_field->m_historyStep = false;
        ensureCursorVisible();
    }
    qsizetype selected() const
    {
        const QTextCursor cursor = textCursor();
        return cursor.selectionEnd() - cursor.selectionStart();
    }
    CorvaniTextArea* m_field;
};

CorvaniTextArea::CorvaniTextArea(const QString& objectName, const QString& hint, int lines, QWidget* parent)
    : QWidget(parent), m_edit(setUpTextArea(new KeptTextEdit(this), objectName, hint, lines)), m_note(new QLabel),
      m_button(keptButton()), m_error(fieldErrorLabel())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_edit);
    auto* kept = new QHBoxLayout;
    kept->setContentsMargins(0, 0, 0, 0);
    m_note->setObjectName(QStringLiteral("keptNote"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    kept->addWidget(m_note, 1);
    kept->addWidget(m_button, 0, Qt::AlignTop);
    layout->addLayout(kept);
    layout->addWidget(m_error);
    m_note->hide();
    m_button->hide();
    connect(m_button, &QToolButton::clicked, this, [this] { m_kept.kept() ? replace() : keep(); });
    setFocusProxy(m_edit);
    // A long run of text laid out again on each key: with kerning and optional shaping off, a
    // line of 100,000 characters lays out several times faster; the characters are the same.
    setTextFont(m_edit->font());
    m_edit->installEventFilter(this);
    TextInput::showRefusalsWith(m_edit, [this](const QString& reason) {
        showFieldError(m_error, reason);
        m_refusal = true;
    });
    // Reported before the edit's textChanged, so that those who hear that read the new value,
    // and before the changed lines are laid out.
    connect(m_edit->document(), &QTextDocument::contentsChange, this, [this](int at, int, int added) { changed(at, added); });
}

void CorvaniTextArea::changed(int at, int added)
{
    keepLayouts(at, added);
    if (m_loading)
        return;
    const QString raw = m_edit->document()->toRawText();
    if (raw == m_raw)
        return;  // a change of format alone (reported over the whole text too)
    // The characters that changed are those between what stayed at either end: Qt may report
    // a whole block for a one-character edit. The user's own line breaks read as "\n".
    const qsizetype shorter = std::min(raw.size(), m_raw.size());
    qsizetype head = 0;
    while (head < shorter && raw.at(head) == m_raw.at(head))
        ++head;
    qsizetype tail = 0;
    while (tail < shorter && raw.at(raw.size() - 1 - tail) == m_raw.at(m_raw.size() - 1 - tail))
        ++tail;
    // Where what stayed at either end overlaps (one of two like characters removed), the change
    // is where the document says it is: of two adjacent line breaks, the one the user deleted.
    qsizetype start = head;
    if (head + tail > shorter)
        start = std::clamp<qsizetype>(at, shorter - tail, head);
    tail = std::min(tail, shorter - start);
    const qsizetype removed = m_raw.size() - start - tail;
    remember(m_raw.mid(start, removed), m_text.mid(start, removed));
    m_text.replace(start, removed, textOf(raw.mid(start, raw.size() - start - tail)));
    m_raw = raw;
    if (m_refusal) {
        m_refusal = false;
        showFieldError(m_error, std::nullopt);
    }
    // Undo back to the display brings the loaded text back.
    if (m_kept.replaceable() && !m_kept.kept() && m_raw == m_shown) {
        m_kept.setReplaced(false);
        showState();
    }
}

void CorvaniTextArea::remember(const QString& raw, const QString& text)
{
    // Only what the document holds otherwise: a separator that stood for another character, or
    // for itself, where a new one would stand for "\n".
    if (raw == text && !raw.contains(QChar::ParagraphSeparator))
        return;
    m_taken.append({raw, text});
    m_takenChars += raw.size();
    while (m_takenChars > 2 * kMaxChars && !m_taken.isEmpty())
        m_takenChars -= m_taken.takeFirst().first.size();
}

QString CorvaniTextArea::textOf(const QString& raw) const
{
    // Undo or redo putting back what was taken out: the characters that were there. A line
    // break the user types or pastes is a new line, whatever was taken out before.
    if (m_historyStep)
        for (auto it = m_taken.crbegin(); it != m_taken.crend(); ++it)
            if (it->first == raw)
                return it->second;
    QString text = raw;
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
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

void CorvaniTextArea::setText(const QString& text)
{
    if (!m_kept.kept())  // else read-only for the kept text
        m_callerReadOnly = m_edit->isReadOnly();
    const QString shown = m_kept.load(text, kMaxChars, kMaxChars);
    m_loading = true;
    m_edit->setPlainText(shown);
    m_loading = false;
    m_raw = m_edit->document()->toRawText();
    m_shown = m_raw;
    m_text = oneCharacterLineEnds(shown);
    m_taken.clear();
    m_takenChars = 0;
    if (m_text.size() != m_raw.size()) {
        // Not one for one after all: read what the document holds.
        m_text = m_raw;
        m_text.replace(QChar::ParagraphSeparator, u'\n');
    }
    m_shownText = m_text;
    m_refusal = false;
    showFieldError(m_error, std::nullopt);
    showState();
}

void CorvaniTextArea::replace()
{
    if (!m_kept.kept() || m_callerReadOnly)
        return;
    m_kept.setReplaced(true);
    showState();
    // An edit of its own, so that undo in the empty field brings the text back.
    QTextCursor cursor(m_edit->document());
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    m_edit->setFocus(Qt::OtherFocusReason);
}

void CorvaniTextArea::keep()
{
    if (!m_kept.replaceable() || m_kept.kept())
        return;
    m_edit->selectAll();
    m_edit->insertPlainText(m_kept.load(m_kept.loaded(), kMaxChars, kMaxChars));
    m_kept.setReplaced(m_raw != m_shown);
    showState();
}

void CorvaniTextArea::showState()
{
    const bool kept = m_kept.kept();
    m_edit->setReadOnly(kept || m_callerReadOnly);
    if (kept || m_callerReadOnly)
        m_edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_note->setVisible(kept);
    if (kept)
        showFieldNote(m_note, m_kept.note());
    m_button->setVisible(m_kept.replaceable() && !m_callerReadOnly);
    showReplaceButton(m_button, kept);
    m_edit->setAccessibleDescription(kept ? m_kept.note() : QString());
}

bool CorvaniTextArea::refuses(qsizetype size, qsizetype removed) { return TextInput::refuses(m_edit, size, removed); }
