#pragma once
#include "features/super_admin/AdminRecords.h"

#include <QString>

class QDialog;
class QFrame;
class QLabel;
class QToolButton;
class QVBoxLayout;
class QColor;
class QWidget;

// Small pieces the console's views share.
namespace AdminWidgets {
QToolButton* iconButton(const QString& icon, const QString& tooltip, const QString& objectName);
// A modal dialog holding only a spinner, open until deleted; it cannot be dismissed.
QDialog* spinnerDialog(QWidget* parent);
// The vendor's profile in a bottom sheet over `anchor`'s window.
void openVendorProfile(QWidget* anchor, const VendorProfile& profile);
// A small grey capitals heading.
QLabel* caption(const QString& text);
// A card (surface, border, rounded) with a vertical layout.
QFrame* card(const QString& objectName = {});
// A horizontal line between sections.
QFrame* divider();
// A tinted icon of `size` pixels.
QLabel* iconLabel(const QString& name, const QColor& colour, int size = 20);
// A scrolling page whose column (16 px margins) the caller fills.
QWidget* scrollingPage(const QString& objectName, QVBoxLayout*& column);
// Muted wrapped text, centred.
QLabel* centredText(const QString& text, const QString& objectName);
}  // namespace AdminWidgets
