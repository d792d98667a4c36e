#pragma once
// What the notice and the terms dialogs share: their style resources, the
// gaps of their forms, and the service page made inside a holder,
// dark-styled and shown once loaded.

#include <QString>

class QBoxLayout;
class QLabel;
class QSpacerItem;
class QWidget;

namespace shopping_terms {

QSpacerItem *fixedWidth(int width);
QSpacerItem *fixedHeight(int height);
QSpacerItem *expandingWidth();
QSpacerItem *expandingHeight();
// A one-pixel line label without text.
QLabel *lineLabel(QWidget *parent, const char *name);
// The page's widget, a child of holder added to layout; null when the page
// cannot be made.
QWidget *addPage(QWidget *holder, QBoxLayout *layout, const QString &url);
// Asks the page to end its browser.
void closePage(QWidget *page);

} // namespace shopping_terms
