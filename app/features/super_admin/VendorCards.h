#pragma once
#include "features/super_admin/AdminRecords.h"
#include "shared/list/RecordList.h"
#include "shared/list/RecordModel.h"

#include <QColor>
#include <memory>

using VendorModel = RecordModel<VendorAccount>;

// The actions a vendor card offers, in the order they are drawn after "Profile".
enum class VendorAction { profile, reject, approve, suspend, reactivate };
struct VendorButton {
    VendorAction action;
    QString label;
    bool filled;  // filled in the status colour, else outlined
    bool danger;
};
std::vector<VendorButton> buttonsOf(const VendorStatusLook& look);
QColor colourOf(VendorStatusLook::Tone tone);

// One vendor as a card: status avatar, title and badge, store and plan, registration date, and
// the action buttons at the bottom right, each reported when clicked.
class VendorDelegate : public CardDelegate {
    Q_OBJECT
public:
    static constexpr int kHeight = 148;
    explicit VendorDelegate(const VendorModel* model, QObject* parent = nullptr);
    ~VendorDelegate() override;

    // Where a card's buttons sit inside its row rectangle, right to left from the end.
    static std::vector<QRect> buttonRects(const QRect& row, const std::vector<VendorButton>& buttons,
                                          const QFontMetrics& metrics);

signals:
    void actionClicked(int row, VendorAction action);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    void paintCard(QPainter* painter, const QRect& body, const QModelIndex& index, const QStyleOptionViewItem& option) const;
    // Fonts, measures and the pieces every card of a status draws alike, kept between frames.
    struct Cache;
    const VendorModel* _model;
    std::unique_ptr<Cache> _cache;
};
