#pragma once

class QWidget;

// A window the program placed or grew (a dialog grown by a message in it): no taller than the
// screen's available height, as far as its least height allows, and moved back inside it, so
// that its buttons are never below the screen's edge.
void keepOnScreen(QWidget* window);
