#pragma once
// What the notice and the terms dialogs share: their style resources, the
// gaps of their forms, and the service page made inside a holder,
// dark-styled and shown once loaded.

#include <QString>

#include <initializer_list>

class QBoxLayout;
class VTODialogView;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

namespace shopping_terms {

QSpacerItem *fixedWidth(int width);
QSpacerItem *fixedHeight(int height);
QSpacerItem *expandingWidth();
QSpacerItem *expandingHeight();
// The dialogs' title "topTitleLabel" at the head of layout, 30 px high and
// centred, then an 8 px gap.
QLabel *addTitle(QWidget *form, QVBoxLayout *layout, const QString &text);
// The word-wrapped "topSubTitleLabel" next in layout, 78 px in from the left
// and 77 from the right.
QLabel *addSubTitle(QWidget *form, QVBoxLayout *layout, const QString &text);
// A one-pixel line label without text.
QLabel *lineLabel(QWidget *parent, const char *name);
// A flat 175x40 button of the dialogs' foot.
QPushButton *footButton(QWidget *form, const char *name, const QString &text);
// The dialogs' foot at the end of layout: the line "lineView", a 19 px gap,
// then the buttons centred in a row. Returns the line.
QLabel *addFoot(QWidget *form, QVBoxLayout *layout, std::initializer_list<QPushButton *> buttons);
// The page's widget, a child of holder added to layout; null when the page
// cannot be made.
QWidget *addPage(QWidget *holder, QBoxLayout *layout, const QString &url);
// Asks the page to end its browser.
void closePage(QWidget *page);
// The dialogs' fixed frame: moved by its content, no caption, minimise or
// close button, a line under the title.
void setFixedFrame(VTODialogView *dialog, int width, int height);

} // namespace shopping_terms
