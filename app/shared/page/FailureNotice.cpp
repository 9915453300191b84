/*
 * Builds a framed row with an alert icon, a wrapping message and a Retry button that calls the
 * stored callback. The row starts hidden; showFailure sets the text and shows it, and message
 * reads the label back.
 */
#include "shared/page/FailureNotice.h"

#include "shared/controls/Icons.h"
#include "shared/controls/ServiceText.h"
#include "ui/theme/AppTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

FailureNotice::FailureNotice(std::function<void()> retry, QWidget* parent)
    : QFrame(parent), _message(new ServiceLabel), _retry(new QPushButton), _onRetry(std::move(retry))
{
    setObjectName(QStringLiteral("failureNotice"));
    setAttribute(Qt::WA_StyledBackground);
    // The id selector styles this frame alone, so the background and border do not reach the label
    // or the button.
    setStyleSheet(QStringLiteral("#failureNotice { background: %1; border: 1px solid %2; border-radius: 8px; }")
                      .arg(AppTheme::hex(Palette::toneDanger.fill), AppTheme::hex(Palette::danger)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(10);
    auto* icon = new QLabel;
    // Rendered at the widget's device pixel ratio, so the 20-pixel icon stays sharp on scaled
    // screens.
    icon->setPixmap(Icons::pixmap(QStringLiteral("alert"), Palette::danger, 20, devicePixelRatioF()));
    // Aligned to the top, so the icon stays beside the first line when the message wraps.
    row->addWidget(icon, 0, Qt::AlignTop);
    _message->setObjectName(QStringLiteral("failureMessage"));
    _message->setWordWrap(true);
    _message->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::hex(Palette::toneDanger.text)));
    // Stretch 1 gives the message all spare width and keeps the button at its natural size.
    row->addWidget(_message, 1);
    _retry->setObjectName(QStringLiteral("retryButton"));
    _retry->setText(QStringLiteral("Retry"));
    _retry->setIcon(Icons::icon(QStringLiteral("refresh"), Palette::ink, 16));
    _retry->setCursor(Qt::PointingHandCursor);
    connect(_retry, &QPushButton::clicked, this, [this] {
        // With an empty callback, a click does nothing.
        if (_onRetry)
            _onRetry();
    });
    row->addWidget(_retry, 0, Qt::AlignVCenter);
    hide();
}

void FailureNotice::showFailure(const QString& message)
{
    _message->setText(message);
    show();
}

QString FailureNotice::message() const { return _message->text(); }
