#include "shared/controls/SearchField.h"

#include "ui/theme/AppTheme.h"
#include "shared/controls/Icons.h"

#include <QAction>
#include <QKeyEvent>

SearchField::SearchField(Trigger trigger, QWidget* parent)
    : QLineEdit(parent), m_trigger(trigger), m_clear(new QAction(this))
{
    setProperty("search", true);
    setPlaceholderText(tr("Search"));
    addAction(Icons::icon(QStringLiteral("search"), Palette::muted, 18), QLineEdit::LeadingPosition);
    m_clear->setIcon(Icons::icon(QStringLiteral("close"), Palette::muted, 16));
    m_clear->setToolTip(tr("Clear search"));
    m_clear->setObjectName(QStringLiteral("searchClear"));
    // The line edit makes the button visible whatever the action says when it is added; a
    // later change of the action's visibility is what hides it.
    addAction(m_clear, QLineEdit::TrailingPosition);
    m_clear->setVisible(true);
    m_clear->setVisible(false);
    connect(m_clear, &QAction::triggered, this, &SearchField::clearAndSearch);

    m_debounce.setSingleShot(true);
    m_debounce.setInterval(300);
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        if (text() != m_lastSearched)
            search();
    });
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) { m_clear->setVisible(!t.isEmpty()); });
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (m_trigger == Trigger::asYouType)
            m_debounce.start();
    });
    connect(this, &QLineEdit::returnPressed, this, &SearchField::search);
}

void SearchField::setTrigger(Trigger trigger)
{
    m_trigger = trigger;
    m_debounce.stop();
}

void SearchField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !text().isEmpty()) {
        clearAndSearch();
        event->accept();
        return;
    }
    // Esc on an empty box goes on to close the dialog or sheet around it.
    QLineEdit::keyPressEvent(event);
}

void SearchField::clearAndSearch()
{
    clear();
    // Text typed and never searched for leaves the list as it was: nothing to reload.
    if (m_lastSearched.isEmpty())
        m_debounce.stop();
    else
        search();
}

void SearchField::search()
{
    m_debounce.stop();
    m_lastSearched = text();
    emit searchRequested(m_lastSearched);
}
