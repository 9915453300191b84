#pragma once
class QString;
class QWidget;

// What a page needs when it lies above another page of its navigator: a way back (the title
// bar's back action, Esc). Pages that also serve inside the shell are built without a back
// action; whoever pushes them on their own calls ensureBack.
namespace PushedPage {

// Esc pops `page` while it is the top page of its navigator.
void leaveOnEscape(QWidget* page);
// Gives the page's title bar a back action when it has none, and Esc.
void ensureBack(QWidget* page);
// A page of its own for a view without a title bar: `title` with a back action above `view`.
QWidget* titled(const QString& title, QWidget* view);

}  // namespace PushedPage
