#pragma once

class QFrame;
class QLayout;
class QScrollArea;
class QWidget;

// Small pieces the billing screens and dialogs build alike.
namespace Billing {
QFrame* card();
QWidget* divider();
QScrollArea* scrolling(QWidget* content);
// Removes and deletes every item, nested layouts included.
void clearLayout(QLayout* layout);
}  // namespace Billing
