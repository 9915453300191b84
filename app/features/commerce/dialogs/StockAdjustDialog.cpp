/*
 * Builds a dialog that sets, adds to or subtracts from one product's stock. A card shows the
 * current count beside a live projection, a segmented control picks the mode, and two fields hold
 * the quantity and a reason. Mode changes and quantity typing both run refresh, which relabels the
 * quantity field and recomputes the projection from the mode, the stock passed in and the typed
 * text. Submitting validates the quantity, then sends the mode, the whole-number quantity and the
 * reason to the repository. It calls onDone only after a run that produced an outcome.
 */
#include "features/commerce/dialogs/StockAdjustDialog.h"

#include "features/commerce/CommerceRecords.h"
#include "features/commerce/CommerceRepository.h"
#include "features/commerce/CommerceStyle.h"
#include "shared/controls/Badge.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/page/Action.h"
#include "shared/controls/SegmentedFilter.h"
#include "shared/controls/Painting.h"
#include "shared/controls/Tooltips.h"
#include "ui/theme/AppTheme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace commerce {

StockAdjustDialog::StockAdjustDialog(QWidget* parent, QString uid, QString title, qint64 currentStock,
                                     std::function<void()> onDone)
    : FormDialog(parent, QStringLiteral("Stock Adjustment"), QStringLiteral("Update Inventory")), _uid(std::move(uid)),
      _current(currentStock), _onDone(std::move(onDone)), _modes(new SegmentedFilter), _projection(new StatusPill)
{
    setObjectName(QStringLiteral("stockAdjustDialog"));
    // The dialog deletes itself when closed, so a caller must not use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setHeaderIcon(QStringLiteral("box"), CommerceStyle::accent, Palette::tone(Palette::ToneName::orange).fill);
    QLabel* subtitle = setSubtitle(title);
    subtitle->setObjectName(QStringLiteral("stockProductTitle"));
    // The full product title is also the subtitle's tooltip, so it can be read on hover even when
    // the subtitle shows less of it.
    Tooltips::setPlain(subtitle, title);

    auto* panel = new QFrame;
    panel->setProperty("card", true);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(16, 12, 16, 12);
    auto* currentColumn = new QVBoxLayout;
    currentColumn->addWidget(Labels::plain(QStringLiteral("Current Stock"), QStringLiteral("caption")));
    QLabel* current = Labels::plain(QString::number(currentStock), QStringLiteral("title"));
    current->setObjectName(QStringLiteral("currentStock"));
    currentColumn->addWidget(current);
    row->addLayout(currentColumn);
    row->addStretch(1);
    auto* arrow = new QLabel;
    arrow->setPixmap(Icons::pixmap(QStringLiteral("chevron-right"), Palette::mutedLight, 22, devicePixelRatioF()));
    row->addWidget(arrow);
    row->addStretch(1);
    auto* projectedColumn = new QVBoxLayout;
    projectedColumn->addWidget(Labels::plain(QStringLiteral("Projected Stock"), QStringLiteral("caption")));
    _projection->setObjectName(QStringLiteral("projectedStock"));
    projectedColumn->addWidget(_projection);
    row->addLayout(projectedColumn);
    body()->addWidget(panel);

    body()->addWidget(Labels::plain(QStringLiteral("Adjustment Mode"), QStringLiteral("value")));
    _modes->setObjectName(QStringLiteral("adjustmentMode"));
    _modes->setSegments({{QStringLiteral("set"), QStringLiteral("Set Total")},
                         {QStringLiteral("add"), QStringLiteral("Add (+)")},
                         {QStringLiteral("subtract"), QStringLiteral("Subtract (-)")}});
    body()->addWidget(_modes);
    // The validator turns quantityError's text into the field's error. An empty text counts as
    // valid and gives nullopt; any other text becomes the message shown.
    _quantity = new CorvaniTextField(QStringLiteral("New Total Stock"), {}, false, CorvaniTextField::KeyboardType::text, {},
                                     [](const QString& text) -> std::optional<QString> {
                                         const QString e = quantityError(text);
                                         return e.isEmpty() ? std::nullopt : std::optional<QString>(e);
                                     });
    _quantity->setObjectName(QStringLiteral("stockQuantity"));
    // These defaults give the projection something to show on opening, because refresh runs once
    // at the end of the constructor.
    _quantity->setText(QStringLiteral("10"));
    body()->addWidget(_quantity);
    _reason = new CorvaniTextField(QStringLiteral("Reason for Adjustment"), {});
    _reason->setObjectName(QStringLiteral("stockReason"));
    _reason->setText(QStringLiteral("Manual inventory restock"));
    body()->addWidget(_reason);

    connect(_modes, &SegmentedFilter::currentChanged, this, &StockAdjustDialog::refresh);
    connect(_quantity->controller(), &QLineEdit::textChanged, this, &StockAdjustDialog::refresh);
    setAction([this] { return submit(); });
    // Runs once here so the label and the projection match the starting mode and the default
    // quantity before any signal fires.
    refresh();
}

QString StockAdjustDialog::mode() const { return _modes->current(); }

qint64 StockAdjustDialog::_calculateProjectedStock() const
{
    // The projection is for display only; it is built from the mode, the stock given at
    // construction and the raw text. Submit sends the mode and the quantity, not this number.
    return projectedStock(mode(), _current, _quantity->text());
}

void StockAdjustDialog::refresh()
{
    // The quantity's label follows the mode; the projection follows the typing.
    const QString m = mode();
    // The field's label is taken to be its first direct QLabel child; if none is found, only the
    // projection updates. With mode "add" the label reads "Quantity to ADD"; with "set" it reads
    // "New Total Stock".
    if (auto* label = _quantity->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        label->setText(m == QLatin1String("set") ? QStringLiteral("New Total Stock")
                                                 : QStringLiteral("Quantity to ") + m.toUpper());
    const qint64 projected = _calculateProjectedStock();
    _projection->setStatus(QString::number(projected), projectionColour(projected));
}

QCoro::Task<bool> StockAdjustDialog::submit()
{
    if (!_quantity->validate())
        co_return false;
    // value_or(0) sends 0 whenever wholeNumber yields nothing for the text.
    const qint64 q = wholeNumber(_quantity->text()).value_or(0);
    Action::Steps steps = Action::dialogSteps(this);  // closed meanwhile: no message and no callback
    steps.successText = QStringLiteral("Inventory adjusted successfully.");
    steps.preferServiceMessage = true;
    steps.errorFallback = QStringLiteral("Failed to adjust inventory.");
    const std::optional<bool> done =
        co_await Action::run(this, CommerceRepository::adjustStock(_uid, mode(), q, _reason->text()), std::move(steps));
    // Only the presence of an outcome is tested. A missing one ends with false; a present one,
    // whatever bool it holds, goes on to onDone and true.
    if (!done)
        co_return false;
    if (_onDone)
        _onDone();
    co_return true;
}

}  // namespace commerce
