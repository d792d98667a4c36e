#pragma once
// The settings form set up on the content area of a bare dialog frame, and a
// walker that compares its objects with tables of expectations. A mismatch
// names the object and the setting, so one run lists every difference.
//
// A row's checks are "key=value" pairs separated by ";" (blanks around each
// pair are dropped, so a value that keeps a blank, such as a suffix, is
// written between quotes: suffix=" sec"). Keys:
//   in        the layout that holds the object (a widget or a layout)
//   row, column, role
//             its cell in a form layout (role label, field or span) or grid
//   items     combo box, list widget or tab widget texts joined by "|";
//             for a layout its items, each an object name or a spacer as
//             "WxH Horizontal/Vertical" policies
//   margins   l,t,r,b of a layout; "d" is the margin Qt leaves to the style
//   hidden    the widget was hidden explicitly (true/false)
//   enabled   the widget's effective enabled state
//   buddy     the buddy of a label
//   tabs      a tab widget's page object names joined by "|"
//   pages     a stacked widget's page object names joined by "|"
//   anything else: the Qt or dynamic property of that name. Enumerations
//   and flags read as their key names without scope ("Password",
//   "AlignRight|AlignVCenter"), sizes as "WxH", size policies as
//   "Horizontal/Vertical", margins as "l,t,r,b", a missing property as
//   "(none)".

#include "ui_OBSBasicSettings.h"

#include <libwidgetkit/VTODialogView.h>

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLayout>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabWidget>

#include <memory>
#include <string>
#include <vector>

namespace vto::test::settingsform {

// The dialog frame and the form set up on its content area.
struct FormHost {
	FormHost();
	~FormHost();
	QWidget *content() const { return dialog->content(); }

	std::unique_ptr<VTODialogView> dialog;
	Ui_OBSBasicSettings ui;
};

struct Row {
	std::string name;   // object name
	std::string cls;    // exact class name
	std::string parent; // nearest named ancestor object (Qt's own "qt_" parts skipped); "" not checked
	std::string checks; // see above
};

// Every mismatch of the rows against the tree under `root`, one line each.
std::vector<std::string> walk(QWidget *root, const std::vector<Row> &rows);
// Lines joined for a test message.
std::string report(const std::vector<std::string> &lines);

// The value of one check key on an object, as the rows spell it.
std::string readValue(QWidget *root, QObject *object, const std::string &key);
// The object of that name under root (widget or layout), null when absent
// or not unique.
QObject *findObject(QWidget *root, const std::string &name);
// The layout holding an object, or null.
QLayout *holdingLayout(QWidget *root, QObject *object);

} // namespace vto::test::settingsform
