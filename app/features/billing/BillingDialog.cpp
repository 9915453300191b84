/*
 * Builds the shared frame of the payment dialogs: a header row of badge, title, subtitle and close
 * button, then a divider, then an empty body layout that each dialog fills through body(). The
 * close button rejects the dialog and is hidden while OutsideClickDialog reports busy.
 */
#include "features/billing/BillingDialog.h"

#include "features/billing/BillingWidgets.h"

#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/ServiceText.h"
#include "ui/theme/AppTheme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

BillingDialog::BillingDialog(QWidget* parent, const QString& icon, const QString& title, const QString& subtitle,
                             int maxWidth)
    : OutsideClickDialog(parent), _body(new QVBoxLayout), _close(new QToolButton)
{
    setCappedWindowTitle(this, title);
    setMaximumWidth(maxWidth);
    // Equal minimum and maximum fix the dialog at exactly maxWidth.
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
    // The body takes the stretch, so extra height goes to the dialog's own content.
    column->addLayout(_body, 1);
    // The close button is hidden for as long as busyChanged reports true and comes back when it
    // reports false.
    connect(this, &OutsideClickDialog::busyChanged, _close, [this](bool busy) { _close->setVisible(!busy); });
}

BillingDialog::~BillingDialog() = default;
