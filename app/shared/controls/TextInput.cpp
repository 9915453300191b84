#include "shared/controls/TextInput.h"

#include "shared/controls/FreePlace.h"
#include "ui/theme/AppTheme.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <algorithm>

namespace {

constexpr const char* kTypedLimit = "textInputTypedLimit";

// A kit field's own way of showing a refusal.
class OwnRefusal : public QObject {
public:
    OwnRefusal(QWidget* edit, std::function<void(const QString&)> show) : QObject(edit), show(std::move(show))
    {
        setObjectName(QStringLiteral("textInputOwnRefusal"));
    }
    std::function<void(const QString&)> show;
};

const OwnRefusal* ownRefusal(const QWidget* edit)
{
    return edit->findChild<OwnRefusal*>(QStringLiteral("textInputOwnRefusal"), Qt::FindDirectChildrenOnly);
}

QTextDocument* documentOf(const QWidget* edit)
{
    if (auto* text = qobject_cast<const QTextEdit*>(edit))
        return text->document();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(edit))
        return plain->document();
    return nullptr;
}

qsizetype charsIn(const QWidget* edit)
{
    if (auto* line = qobject_cast<const QLineEdit*>(edit))
        return line->text().size();
    const QTextDocument* document = documentOf(edit);
    return document ? document->characterCount() - 1 : 0;
}

// The characters a multi-line edit puts in for a pasted or dropped text: a line ending of two is
// one block separator.
qsizetype insertedChars(const QWidget* edit, const QString& text)
{
    if (qobject_cast<const QLineEdit*>(edit))
        return text.size();
    return text.size() - text.count(QStringLiteral("\r\n"));
}

QString plainTextOf(const QWidget* edit)
{
    if (auto* line = qobject_cast<const QLineEdit*>(edit))
        return line->text();
    const QTextDocument* document = documentOf(edit);
    return document ? document->toRawText() : QString();
}

QString mimeText(const QMimeData* data) { return data && data->hasText() ? data->text() : QString(); }

// The control a refusal is shown under: a spin box or drop-down rather than its inner editor.
QWidget* anchorOf(QWidget* edit)
{
    QWidget* parent = edit->parentWidget();
    if (parent && (qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QComboBox*>(parent)))
        return parent;
    return edit;
}

// The reason under a plain control, in its window, until its text changes, it loses the focus
// or it goes.
class RefusalNote : public QLabel {
public:
    explicit RefusalNote(QWidget* window) : QLabel(window)
    {
        setObjectName(QStringLiteral("insertRefusal"));
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setStyleSheet(QStringLiteral("background: %1; color: %2; border: 1px solid %2; border-radius: 6px; "
                                     "padding: 4px 8px; font-size: 12px;")
                          .arg(AppTheme::hex(Palette::surface), AppTheme::hex(Palette::danger)));
        hide();
    }

    static void showUnder(QWidget* edit, const QString& reason)
    {
        QWidget* window = edit->window();
        auto* note = window->findChild<RefusalNote*>(QStringLiteral("insertRefusal"), Qt::FindDirectChildrenOnly);
        if (!note)
            note = new RefusalNote(window);
        note->follow(edit);
        note->setText(reason);
        note->setAccessibleName(reason);
        note->place();
        note->show();
        note->raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_anchor || watched == m_edit) {
            switch (event->type()) {
            case QEvent::FocusOut:
                // A menu that opens over the field leaves the reason in place.
                if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                    release();
                break;
            case QEvent::Hide:
                release();
                break;
            case QEvent::Move:
            case QEvent::Resize:
                if (isVisible())
                    place();
                break;
            default:
                break;
            }
        } else if (isVisible()
                   && (event->type() == QEvent::Show || event->type() == QEvent::Hide || event->type() == QEvent::Move
                       || event->type() == QEvent::Resize)) {
            // A control that comes, goes or moves while the note stands (a row of chips a late
            // reply fills, an empty list's button a loaded list hides) may take or free its
            // place: the note finds its place again once the layout settles.
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget != this && !m_placePending && widget->window() == window()) {
                m_placePending = true;
                QTimer::singleShot(0, this, [this] {
                    m_placePending = false;
                    if (isVisible())
                        place();
                });
            }
        }
        return QLabel::eventFilter(watched, event);
    }

private:
    void follow(QWidget* edit)
    {
        release();
        m_edit = edit;
        m_anchor = anchorOf(edit);
        qApp->installEventFilter(this);
        m_edit->installEventFilter(this);
        if (m_anchor != m_edit)
            m_anchor->installEventFilter(this);
        // A composition ending with nothing put in its place is no change of the text.
        m_refusedOver = plainTextOf(edit);
        const auto changed = [this] {
            if (!m_edit || plainTextOf(m_edit) != m_refusedOver)
                release();
        };
        if (auto* line = qobject_cast<QLineEdit*>(edit))
            m_changed = connect(line, &QLineEdit::textChanged, this, changed);
        else if (auto* text = qobject_cast<QTextEdit*>(edit))
            m_changed = connect(text, &QTextEdit::textChanged, this, changed);
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(edit))
            m_changed = connect(plain, &QPlainTextEdit::textChanged, this, changed);
        m_gone = connect(edit, &QObject::destroyed, this, [this] { release(); });
    }
    void release()
    {
        hide();
        qApp->removeEventFilter(this);
        disconnect(m_changed);
        disconnect(m_gone);
        if (m_edit)
            m_edit->removeEventFilter(this);
        if (m_anchor)
            m_anchor->removeEventFilter(this);
        m_edit = nullptr;
        m_anchor = nullptr;
        m_refusedOver.clear();
    }
    // Under the control, else the nearest place above or below it where it covers no control
    // the user may act on next.
    void place()
    {
        QWidget* window = parentWidget();
        const int width = std::min(std::max(m_anchor->width(), 260), window->width() - 8);
        setFixedWidth(width);
        adjustSize();
        const QPoint at = m_anchor->mapTo(window, QPoint(0, 0));
        const int x = std::clamp(at.x(), 4, std::max(4, window->width() - width - 4));
        const int lowest = std::max(0, window->height() - height());
        const QRect wanted(x, std::min(at.y() + m_anchor->height() + 2, lowest), width, height());
        move(x, FreePlace::top(window, wanted, 0, lowest, this).value_or(wanted.top()));
    }

    QPointer<QWidget> m_edit;
    QPointer<QWidget> m_anchor;
    QMetaObject::Connection m_changed;
    QMetaObject::Connection m_gone;
    QString m_refusedOver;  // the edit's text when the insertion was refused
    bool m_placePending = false;
};

// The edit a text edit's viewport belongs to.
QWidget* textEditOfViewport(QWidget* widget)
{
    QWidget* parent = widget->parentWidget();
    if (auto* text = qobject_cast<QTextEdit*>(parent); text && text->viewport() == widget)
        return text;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(parent); plain && plain->viewport() == widget)
        return plain;
    return nullptr;
}

QAction* pasteAction(QMenu* menu)
{
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String("edit-paste")
            || action->text().section(u'\t', 0, 0).remove(u'&') == QLatin1String("Paste"))
            return action;
    return nullptr;
}

void paste(QWidget* edit)
{
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->paste();
    else if (auto* text = qobject_cast<QTextEdit*>(edit))
        text->paste();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(edit))
        plain->paste();
}

class Policy : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::MouseButtonRelease:
        case QEvent::Show:
            break;
        default:
            return false;
        }
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::KeyPress:
            return key(widget, static_cast<QKeyEvent*>(event));
        case QEvent::InputMethod:
            inputMethod(widget, static_cast<QInputMethodEvent*>(event));
            return false;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return drop(widget, static_cast<QDropEvent*>(event));
        case QEvent::MouseButtonRelease:
            return selectionPaste(widget, static_cast<QMouseEvent*>(event));
        case QEvent::Show:
            if (auto* menu = qobject_cast<QMenu*>(widget))
                checkPaste(menu);
            return false;
        default:
            return false;
        }
    }

private:
    static bool key(QWidget* widget, QKeyEvent* key)
    {
        QWidget* edit = TextInput::editableText(widget);
        if (!edit)
            return false;
        const qsizetype removed = TextInput::selectedChars(edit);
        if (key->matches(QKeySequence::Paste)) {
            const QString text = QGuiApplication::clipboard()->text();
            return TextInput::refuses(edit, insertedChars(edit, text), removed);
        }
        const QString typed = key->text();
        if (typed.isEmpty() || !typed.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
            return false;
        return TextInput::refuses(edit, typed.size(), removed);
    }

    static void inputMethod(QWidget* widget, QInputMethodEvent* input)
    {
        QWidget* edit = TextInput::editableText(widget);
        if (!edit || input->commitString().isEmpty())
            return;
        // Refused whole: the composition ends with nothing put in its place.
        if (TextInput::refuses(edit, input->commitString().size(), TextInput::selectedChars(edit)))
            input->setCommitString(QString());
    }

    // A text the field cannot hold is refused while it is dragged over the field (the reason
    // shown as it comes in) and when it is dropped: the dragging program is told nothing was
    // taken, so it never deletes a text it moved.
    static bool drop(QWidget* widget, QDropEvent* drop)
    {
        QWidget* edit = qobject_cast<QLineEdit*>(widget) ? widget : textEditOfViewport(widget);
        if (!edit || !TextInput::editableText(edit) || !edit->acceptDrops())
            return false;
        // A line edit puts a moved text in before it takes it from where it was; a text edit
        // takes it first.
        const bool movedWithin = drop->dropAction() == Qt::MoveAction
            && (drop->source() == edit || drop->source() == widget) && !qobject_cast<QLineEdit*>(edit);
        const qsizetype removed = movedWithin ? TextInput::selectedChars(edit) : 0;
        const qsizetype size = insertedChars(edit, mimeText(drop->mimeData()));
        if (drop->type() == QEvent::DragMove) {
            if (size <= TextInput::room(edit, removed))
                return false;
        } else if (!TextInput::refuses(edit, size, removed)) {
            return false;
        }
        drop->setDropAction(Qt::IgnoreAction);
        if (drop->type() == QEvent::Drop) {
            drop->ignore();
        } else {
            // The field stays the drag's target, so its drop comes here to be refused, not to a
            // parent that takes drops; but it offers no action, and the pointer says so.
            drop->accept();
        }
        return true;
    }

    static bool selectionPaste(QWidget* widget, QMouseEvent* mouse)
    {
        if (mouse->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection())
            return false;
        QWidget* edit = qobject_cast<QLineEdit*>(widget) ? widget : textEditOfViewport(widget);
        if (!edit || !TextInput::editableText(edit))
            return false;
        // Both put the selection at the click, in place of nothing.
        const QString text = QGuiApplication::clipboard()->text(QClipboard::Selection);
        return TextInput::refuses(edit, insertedChars(edit, text), 0);
    }

    // Every menu an editor opens for itself (a right click, the Menu key, a spin box's or date
    // box's own, a kit field's) pastes through the check.
    static void checkPaste(QMenu* menu)
    {
        // A text edit's menu belongs to its viewport.
        QWidget* parent = menu->parentWidget();
        QWidget* edit = TextInput::editableText(parent && textEditOfViewport(parent) ? textEditOfViewport(parent) : parent);
        QAction* action = edit ? pasteAction(menu) : nullptr;
        if (!action || action->property("textInputChecked").toBool())
            return;
        action->setProperty("textInputChecked", true);
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        QPointer<QWidget> guard(edit);
        connect(action, &QAction::triggered, menu, [guard] {
            if (!guard)
                return;
            const QString text = QGuiApplication::clipboard()->text();
            if (!TextInput::refuses(guard, insertedChars(guard, text), TextInput::selectedChars(guard)))
                paste(guard);
        });
    }
};

void installWhenWidgets()
{
    if (QCoreApplication::instance() && QCoreApplication::instance()->inherits("QApplication"))
        TextInput::install();
}

}  // namespace

// Every program that links the kit, its tests too, gets the policy with its application.
Q_COREAPP_STARTUP_FUNCTION(installWhenWidgets)

void TextInput::install()
{
    static QPointer<QObject> installed;
    if (!qApp || installed)
        return;
    installed = new Policy(qApp);
    qApp->installEventFilter(installed);
}

void TextInput::setTypedLimit(QWidget* edit, qsizetype limit)
{
    edit->setProperty(kTypedLimit, limit < 0 ? QVariant() : QVariant::fromValue<qlonglong>(limit));
}

qsizetype TextInput::typedLimit(const QWidget* edit)
{
    const QVariant limit = edit->property(kTypedLimit);
    return limit.isValid() ? qsizetype(limit.toLongLong()) : -1;
}

qsizetype TextInput::room(const QWidget* edit, qsizetype removed)
{
    qsizetype bound = kMaxMultiLineChars;
    if (auto* line = qobject_cast<const QLineEdit*>(edit))
        bound = line->maxLength();
    if (const qsizetype typed = typedLimit(edit); typed >= 0)
        bound = std::min(bound, typed);
    return bound - charsIn(edit) + removed;
}

qsizetype TextInput::selectedChars(const QWidget* edit)
{
    if (auto* line = qobject_cast<const QLineEdit*>(edit))
        return line->selectedText().size();
    if (auto* text = qobject_cast<const QTextEdit*>(edit))
        return text->textCursor().selectionEnd() - text->textCursor().selectionStart();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(edit))
        return plain->textCursor().selectionEnd() - plain->textCursor().selectionStart();
    return 0;
}

QString TextInput::refusal(qsizetype size, qsizetype room)
{
    const QLocale english(QLocale::English);
    return QStringLiteral("Not inserted: %1 %2, and this field has room for %3 more.")
        .arg(english.toString(size), size == 1 ? QStringLiteral("character") : QStringLiteral("characters"),
             english.toString(std::max<qsizetype>(room, 0)));
}

bool TextInput::refuses(QWidget* edit, qsizetype size, qsizetype removed)
{
    const qsizetype left = room(edit, removed);
    if (size <= left)
        return false;
    const QString reason = refusal(size, left);
    if (const OwnRefusal* own = ownRefusal(edit))
        own->show(reason);
    else
        RefusalNote::showUnder(edit, reason);
    return true;
}

void TextInput::showRefusalsWith(QWidget* edit, std::function<void(const QString&)> show)
{
    new OwnRefusal(edit, std::move(show));
}

QWidget* TextInput::editableText(QWidget* widget)
{
    if (!widget || !widget->isEnabled())
        return nullptr;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget))
        return spin->isReadOnly() ? nullptr : editableText(spin->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly));
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->isEditable() ? editableText(combo->lineEdit()) : nullptr;
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        return line->isReadOnly() || !line->inputMask().isEmpty() ? nullptr : line;
    if (auto* text = qobject_cast<QTextEdit*>(widget))
        return !text->isReadOnly() && (text->textInteractionFlags() & Qt::TextEditable) ? text : nullptr;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        return !plain->isReadOnly() && (plain->textInteractionFlags() & Qt::TextEditable) ? plain : nullptr;
    return nullptr;
}
