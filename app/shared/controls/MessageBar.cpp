#include "shared/controls/MessageBar.h"

#include "shared/controls/Labels.h"
#include "shared/controls/ServiceText.h"
#include "ui/theme/AppTheme.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QDialog>
#include <QLayout>
#include <QEvent>
#include <QTimer>

QColor MessageBar::colour(Tone tone)
{
    switch (tone) {
    case Tone::success: return Palette::accent;
    case Tone::confirm: return Palette::confirm;
    case Tone::danger: return Palette::danger;
    case Tone::standardRed: return Palette::standardRed;
    case Tone::dangerDark: return Palette::dangerDark;
    case Tone::info: return Palette::info;
    case Tone::warning: return Palette::warning;
    case Tone::plain: return Palette::ink;
    case Tone::snackbar: return Palette::snackbar;
    case Tone::night: return Palette::darkSurface;
    case Tone::grey: return Palette::grey;
    case Tone::amber: return Palette::amber;
    }
    return Palette::ink;
}

MessageBar* MessageBar::show(QWidget* anchor, const QString& text, Tone tone, int ms)
{
    return show(anchor, text, colour(tone), ms);
}

MessageBar* MessageBar::showSuccess(QWidget* anchor, const QString& text) { return show(anchor, text, Tone::confirm); }
MessageBar* MessageBar::showError(QWidget* anchor, const QString& text) { return show(anchor, text, Tone::danger); }

MessageBar* MessageBar::show(QWidget* anchor, const QString& text, const QColor& background, int ms)
{
    // A bar speaks for a page still shown: one replaced meanwhile (by the sign-in page, when the
    // service ended the session) would leave its words over the page that took its place.
    if (!anchor || !anchor->isVisible())
        return nullptr;
    QWidget* host = anchor->window();
    if (MessageBar* old = current(host)) {
        old->hide();
        old->deleteLater();
    }
    return new MessageBar(host, text, background, ms);
}

MessageBar* MessageBar::current(const QWidget* anyWidget)
{
    if (!anyWidget)
        return nullptr;
    const auto bars = anyWidget->window()->findChildren<MessageBar*>(QString(), Qt::FindDirectChildrenOnly);
    for (auto it = bars.crbegin(); it != bars.crend(); ++it)
        if (!(*it)->isHidden())
            return *it;
    return nullptr;
}

MessageBar::MessageBar(QWidget* host, const QString& text, const QColor& background, int ms)
    : ServiceLabel(text, host), _background(background), _ms(ms)
{
    setObjectName(QStringLiteral("messageBar"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 10px; padding: 12px 16px; "
                                 "font-weight: 500;")
                      .arg(AppTheme::hex(background)));
    host->installEventFilter(this);
    auto* column = qobject_cast<QDialog*>(host) ? qobject_cast<QBoxLayout*>(host->layout()) : nullptr;
    if (column) {
        _dialog = host;
        _dialogHeight = host->height();
        column->insertWidget(footIndex(column), this);
        place();
        // Taller by the bar: what the column held keeps its height and place.
        host->resize(host->width(), _dialogHeight + height() + qMax(0, column->spacing()));
    }
    place();
    raise();
    ServiceLabel::show();
    QTimer::singleShot(ms, this, [this] {
        hide();
        giveBackHeight();
        deleteLater();
    });
}

// Where the bar goes in a dialog's column: above a last row of buttons, else at the end.
int MessageBar::footIndex(QBoxLayout* column)
{
    const int last = column->count() - 1;
    QWidget* foot = last >= 0 ? column->itemAt(last)->widget() : nullptr;
    if (foot && !qobject_cast<QAbstractScrollArea*>(foot) && !foot->findChildren<QAbstractButton*>().isEmpty())
        return last;
    return column->count();
}

void MessageBar::giveBackHeight()
{
    QPointer<QWidget> dialog = _dialog;
    const int before = _dialogHeight;
    _dialog = nullptr;
    if (!dialog)
        return;
    // Once the column has let go of the bar: the dialog's least height is its own again.
    QTimer::singleShot(0, dialog, [dialog, before] {
        if (!dialog || !dialog->isVisible() || dialog->height() <= before)
            return;
        if (dialog->layout())
            dialog->layout()->activate();
        dialog->resize(dialog->width(), qMax(before, dialog->minimumHeight()));
    });
}

MessageBar::~MessageBar() { giveBackHeight(); }

void MessageBar::place()
{
    QWidget* host = parentWidget();
    if (_dialog) {
        // As wide as the column, as high as its wrapped text there: the dialog's least height
        // counts it whole.
        const QMargins margins = host->layout()->contentsMargins();
        const int wide = qMax(fontMetrics().averageCharWidth() * 8, host->width() - margins.left() - margins.right());
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setFixedHeight(Labels::boxHeight(this, wide));
        return;
    }
    setFixedWidth(qMax(200, qMin(560, host->width() - 32)));
    // Measured with the bar's own style (padding included), which a bar placed before it is
    // first shown does not have yet.
    setFixedHeight(qMin(Labels::boxHeight(this, width()), qMax(fontMetrics().height(), host->height() - 48)));
    const int left = (host->width() - width()) / 2;
    int bottom = host->height() - 24;
    if (qobject_cast<QDialog*>(host)) {
        // A dialog's buttons sit at its foot, where the bar would go: it stands above them.
        const QRect foot(left, bottom - height(), width(), height());
        int above = bottom;
        for (const QAbstractButton* button : host->findChildren<QAbstractButton*>()) {
            const QRect at(button->mapTo(host, QPoint()), button->size());
            if (button->isVisibleTo(host) && at.intersects(foot))
                above = qMin(above, at.top() - 8);
        }
        bottom = above;
    }
    move(left, qMax(0, bottom - height()));
}

bool MessageBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return ServiceLabel::eventFilter(watched, event);
}
