#include "features/billing/BillingDialog.h"

#include "features/billing/BillingWidgets.h"

#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "ui/theme/AppTheme.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

BillingDialog::BillingDialog(QWidget* parent, const QString& icon, const QString& title, const QString& subtitle,
                             int maxWidth)
    : QDialog(parent), _body(new QVBoxLayout), _close(new QToolButton), _host(parent ? parent->window() : nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    setMaximumWidth(maxWidth);
    setMinimumWidth(maxWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(Icons::badge(icon, Palette::accent, Palette::accentSoft, 40, 12));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(Labels::wrapped(title, QStringLiteral("subtitle")));
    titles->addWidget(Labels::wrapped(subtitle, QStringLiteral("muted")));
    header->addLayout(titles, 1);
    _close->setObjectName(QStringLiteral("dialogClose"));
    _close->setIcon(Icons::icon(QStringLiteral("close"), Palette::muted));
    _close->setToolTip(QStringLiteral("Close"));
    _close->setAccessibleName(QStringLiteral("Close"));
    connect(_close, &QToolButton::clicked, this, &BillingDialog::reject);
    header->addWidget(_close, 0, Qt::AlignTop);
    column->addLayout(header);
    auto* line = Billing::divider();
    column->addWidget(line);
    column->addLayout(_body, 1);
    // Not modal to the window system: a modal dialog would never hear the click beside it.
    setWindowModality(Qt::NonModal);
    qApp->installEventFilter(this);
}

BillingDialog::~BillingDialog() = default;

void BillingDialog::setBusy(bool busy)
{
    _busy = busy;
    _close->setVisible(!busy);
}

void BillingDialog::reject()
{
    if (!_busy)
        QDialog::reject();
}

void BillingDialog::done(int result)
{
    _open = false;
    qApp->removeEventFilter(this);
    QDialog::done(result);
}

bool BillingDialog::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    const bool input = press || type == QEvent::MouseButtonRelease || type == QEvent::KeyPress || type == QEvent::Wheel;
    if (!input || !_open || !isVisible() || !watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    if (_host && widget->window() == _host) {
        // The page under the dialog takes no input while it is open; a click there closes it.
        if (press)
            reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
