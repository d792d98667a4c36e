// The main window's form built on a plain window: the widget tree, layouts,
// docks, menus and actions that the rest of the window finds by name.

#include "scene-list.hpp"
#include "ui_OBSBasic.h"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QMetaEnum>
#include <QTranslator>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Gives UTF-8 bytes, so results compare by content with the plain literals in the tables and print
// readably when a check fails.
std::string str(const QString &s)
{
	return s.toStdString();
}

// Reads the name from the meta-object, so it is that of the nearest class with Q_OBJECT: a
// subclass without the macro reports its base. Null gives "(none)", so a wrong pointer fails as a
// text mismatch instead of crashing the test.
std::string className(const QObject *object)
{
	return object ? object->metaObject()->className() : "(none)";
}

// Expects one of the enumerators of QSizePolicy::Policy: valueToKey() has a key only for those and
// returns null for anything else.
std::string policyName(QSizePolicy::Policy policy)
{
	return QMetaEnum::fromType<QSizePolicy::Policy>().valueToKey(policy);
}

// Horizontal comes first, so a widget that may grow sideways but has a fixed height reads
// "Minimum/Fixed".
std::string policies(QSizePolicy sp)
{
	return policyName(sp.horizontalPolicy()) + "/" + policyName(sp.verticalPolicy());
}

// A layout item as the tables below spell it: a widget or layout by name,
// a spacer by its size hint and policies.
std::string describe(QLayoutItem *item)
{
	// An item answers just one of these three questions and returns null to the others. A widget
	// or layout without an object name gives an empty string, which matches no row.
	if (auto *widget = item->widget())
		return str(widget->objectName());
	if (auto *layout = item->layout())
		return str(layout->objectName());
	if (auto *spacer = item->spacerItem()) {
		QSize hint = spacer->sizeHint();
		// A 20 by 15 spacer that may widen but not change its height becomes "20x15
		// Minimum/Fixed", as in the row of verticalLayout.
		return std::to_string(hint.width()) + "x" + std::to_string(hint.height()) + " " +
		       policies(spacer->sizePolicy());
	}
	// No table row holds a "?", so an item of any other kind fails the list comparison instead of
	// being passed over.
	return "?";
}

// Builds the whole form afresh for each test, so a test may change texts or states without
// affecting the next. The window is a plain QMainWindow with no slots of its own, so these tests
// see the form's initial state without the reactions of the real window.
class FormTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// Qt needs its application object before the first widget is constructed, so this has to
		// stay ahead of the window.
		vto::test::app();
		window = std::make_unique<QMainWindow>();
		// Fills in the pointers of ui, including scenesFrame, and so must run before the list can
		// take that widget's place. The result is stored back into ui.scenesFrame, and the tables
		// below describe the form after this swap: scenesFrame is a VTOSceneListView there, not
		// the holder.
		ui.setupUi(window.get());
		// As OBSBasic does after the form: the list takes its holder's place.
		ui.scenesFrame = OBSSceneList::takePlaceOf(ui.scenesFrame);
	}

	// Searches the whole tree below the window, not only direct children. The type takes part in
	// the match, so widget<QMenu>("viewMenu") finds a menu of that name and nothing else; the
	// result is null if name or type does not fit.
	template<typename T = QWidget> T *widget(const char *name) const
	{
		return window->findChild<T *>(QString::fromLatin1(name));
	}

	// Finds an action wherever it hangs in the tree, as some belong to menus and not to the
	// window. Gives null for a name the form does not have.
	QAction *action(const std::string &name) const
	{
		return window->findChild<QAction *>(QString::fromStdString(name));
	}

	// Owns every widget, layout and action of the form through Qt's parent links, so the pointers
	// in ui are good only while it lives.
	std::unique_ptr<QMainWindow> window;
	Ui::OBSBasic ui;
};

// Checks each widget's class and parent by name, then that the window's own accessors lead to the
// same objects as the pointers in ui.
TEST_F(FormTest, WidgetsHaveTheirClassAndParent)
{
	struct Case {
		const char *name;
		const char *cls;
		// The object name of the parent widget. Layouts do not count as parents here: a widget in
		// a nested layout still names the widget that the outermost layout belongs to.
		const char *parent;
	};
	// The two mixer areas look crossed but fit their contents: hMixerScrollArea is a VScrollArea
	// around the horizontal mixer, vMixerScrollArea an HScrollArea around the vertical one.
	const Case cases[] = {
		{"centralwidget", "QWidget", "OBSBasic"},
		{"mainviewSpaceLabelL", "QLabel", "centralwidget"},
		{"previewDisabledWidget", "QFrame", "centralwidget"},
		{"enablePreviewLabel", "QLabel", "previewDisabledWidget"},
		{"enablePreviewButton", "QPushButton", "previewDisabledWidget"},
		{"previewContainer", "QWidget", "centralwidget"},
		{"previewTitle", "QWidget", "previewContainer"},
		{"preview", "OBSBasicPreview", "previewContainer"},
		{"mainviewSpaceLabelR", "QLabel", "centralwidget"},
		{"contextContainer", "QFrame", "centralwidget"},
		{"contextSubContainer", "QFrame", "contextContainer"},
		{"contextSourceWidget", "QWidget", "contextSubContainer"},
		{"contextSourceIcon", "QLabel", "contextSourceWidget"},
		{"contextSourceLabel", "VTOLabel", "contextSourceWidget"},
		{"sourcePropertiesButton", "QPushButton", "contextSubContainer"},
		{"sourceFiltersButton", "QPushButton", "contextSubContainer"},
		{"contextSourceIconSpacer", "QLabel", "contextSubContainer"},
		{"sourceInteractButton", "QPushButton", "contextSubContainer"},
		{"emptySpace", "QFrame", "contextContainer"},
		{"menubar", "QMenuBar", "OBSBasic"},
		{"statusbar", "OBSBasicStatusBar", "OBSBasic"},
		{"scenesDock", "OBSDock", "OBSBasic"},
		{"sourcesDock", "OBSDock", "OBSBasic"},
		{"mixerDock", "OBSDock", "OBSBasic"},
		{"chatDock", "OBSDock", "OBSBasic"},
		{"dockWidgetContents_2", "QWidget", "scenesDock"},
		{"dockWidgetContents_6", "QWidget", "sourcesDock"},
		{"dockWidgetContents_7", "QWidget", "mixerDock"},
		{"dockWidgetContents_4", "QWidget", "chatDock"},
		{"scenesFrame", "VTOSceneListView", "dockWidgetContents_2"},
		{"sourcesFrame", "QFrame", "dockWidgetContents_6"},
		{"sources", "SourceTree", "sourcesFrame"},
		{"mixerFrame", "QFrame", "dockWidgetContents_7"},
		{"stackedMixerArea", "QStackedWidget", "mixerFrame"},
		{"hMixerScrollArea", "VScrollArea", "stackedMixerArea"},
		{"vMixerScrollArea", "HScrollArea", "stackedMixerArea"},
		// The studio window puts its chat dialog here (mainwin-construction-test).
		{"chatWidget", "QWidget", "dockWidgetContents_4"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// Collects all matches where findChild() would stop at the first, so a second widget with
		// the same name fails the size check too.
		auto found = window->findChildren<QWidget *>(QString::fromLatin1(c.name));
		// A failed ASSERT leaves the whole test, not just this row; front() below must not be
		// called on an empty list.
		ASSERT_EQ(found.size(), 1);
		EXPECT_EQ(className(found.front()), c.cls);
		ASSERT_NE(found.front()->parentWidget(), nullptr);
		EXPECT_EQ(str(found.front()->parentWidget()->objectName()), c.parent);
	}

	EXPECT_EQ(window->centralWidget(), ui.centralwidget);
	// QMainWindow creates an empty menu bar or status bar when asked for one it lacks, so a check
	// against null would always pass. Comparing with the form's pointers shows that the form's own
	// bars were installed.
	EXPECT_EQ(window->menuBar(), ui.menubar);
	EXPECT_EQ(window->statusBar(), ui.statusbar);
	// The mixer contents sit in their scroll areas, not beside them.
	EXPECT_EQ(className(ui.hMixerScrollArea->widget()), "HMixerContent");
	// A scroll area puts its contents under an internal viewport, so their parent widget is not
	// the area itself. That is why they are reached through widget() and not listed with a parent
	// in the table above.
	EXPECT_EQ(ui.hMixerScrollArea->widget(), ui.hVolumeWidgets);
	EXPECT_EQ(className(ui.vMixerScrollArea->widget()), "VMixerContent");
	EXPECT_EQ(ui.vMixerScrollArea->widget(), ui.vVolumeWidgets);
	EXPECT_EQ(ui.hVolumeWidgets->orientation(), Qt::Horizontal);
	EXPECT_EQ(ui.vVolumeWidgets->orientation(), Qt::Vertical);
}

// Finds each layout by name and compares its owner, spacing, margins, items and stretch factors
// with one row of the table.
TEST_F(FormTest, LayoutsHoldTheirItemsInOrder)
{
	struct Case {
		const char *name;
		const char *cls;
		const char *owner; // the widget it lays out; empty when nested
		int spacing;
		int margins[4]; // -1: left to the style
		// In layout order, spelled as describe() spells them. The whole list is compared, so an
		// extra, missing or moved item fails the row.
		std::vector<std::string> items;
		std::vector<int> stretch; // empty: not checked
	};
	const std::string noStretch;
	// For example, horizontalLayout_2 is nested in verticalLayout, so its owner is empty and its
	// name appears among that layout's items. An empty item list is a real expectation:
	// horizontalLayout_6 and verticalLayout_12 must hold nothing.
	const Case cases[] = {
		{"verticalLayout",
		 "QVBoxLayout",
		 "centralwidget",
		 0,
		 {0, 0, 0, 0},
		 {"horizontalLayout_2", "20x15 Minimum/Fixed", "contextContainer"},
		 {}},
		{"horizontalLayout_2",
		 "QHBoxLayout",
		 "",
		 0,
		 {0, -1, 0, -1},
		 {"mainviewSpaceLabelL", "previewLayout", "mainviewSpaceLabelR"},
		 {1, 20, 1}},
		{"previewLayout",
		 "QHBoxLayout",
		 "",
		 0,
		 {-1, -1, -1, -1},
		 {"previewDisabledWidget", "previewTextLayout"},
		 {}},
		{"verticalLayout_7",
		 "QVBoxLayout",
		 "previewDisabledWidget",
		 0,
		 {0, 0, 0, 0},
		 {"20x40 Minimum/Expanding", "enablePreviewLabel", "1x15 Minimum/Fixed", "horizontalLayout",
		  "20x40 Minimum/Expanding"},
		 {}},
		{"horizontalLayout",
		 "QHBoxLayout",
		 "",
		 0,
		 {-1, -1, -1, -1},
		 {"40x20 Expanding/Minimum", "enablePreviewButton", "40x20 Expanding/Minimum"},
		 {}},
		{"previewTextLayout", "QVBoxLayout", "", 0, {-1, -1, -1, -1}, {"previewContainer"}, {}},
		{"verticalLayout_3",
		 "QVBoxLayout",
		 "previewContainer",
		 5,
		 {0, 0, 0, 0},
		 {"previewTitle", "perviewLayoutHrz"},
		 {}},
		{"perviewLayoutHrz", "QHBoxLayout", "", 0, {-1, -1, -1, -1}, {"preview"}, {}},
		{"horizontalLayout9",
		 "QHBoxLayout",
		 "contextContainer",
		 20,
		 {0, 5, 5, 4},
		 {"contextSubContainer", "emptySpace"},
		 {0, 1}},
		{"horizontalLayout_4",
		 "QHBoxLayout",
		 "contextSubContainer",
		 0,
		 {0, 0, 0, 0},
		 {"contextSourceWidget", "sourcePropertiesButton", "5x20 Fixed/Minimum", "sourceFiltersButton",
		  "contextSourceIconSpacer", "sourceInteractButton"},
		 {}},
		{"horizontalLayout_3",
		 "QHBoxLayout",
		 "contextSourceWidget",
		 5,
		 {20, 0, 5, 0},
		 {"contextSourceIcon", "contextSourceLabel"},
		 {0, 1}},
		{"horizontalLayout_6", "QHBoxLayout", "emptySpace", 20, {0, 0, 0, 0}, {}, {}},
		{"verticalLayout_6", "QVBoxLayout", "dockWidgetContents_2", 0, {0, 0, 0, 0}, {"scenesFrame"}, {}},
		{"verticalLayout_12", "QVBoxLayout", "scenesFrame", 0, {0, 0, 0, 0}, {}, {}},
		{"verticalLayout_5", "QVBoxLayout", "dockWidgetContents_6", 0, {0, 0, 0, 0}, {"sourcesFrame"}, {}},
		{"verticalLayout_17",
		 "QVBoxLayout",
		 "sourcesFrame",
		 0,
		 {0, 0, 0, 0},
		 {"sources", "150x0 Fixed/Minimum"},
		 {}},
		{"verticalLayout_4", "QVBoxLayout", "dockWidgetContents_7", 6, {4, 0, 0, 0}, {"mixerFrame"}, {}},
		{"verticalLayout_2", "QVBoxLayout", "mixerFrame", 0, {0, 0, 0, 0}, {"stackedMixerArea"}, {}},
		{"horizontalLayout_31", "QHBoxLayout", "dockWidgetContents_4", 0, {0, 0, 0, 0}, {"chatWidget"}, {}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// Nested layouts are QObject children of the layout around them, so the recursive search
		// finds them as well as the ones set on a widget.
		auto *layout = window->findChild<QBoxLayout *>(QString::fromLatin1(c.name));
		ASSERT_NE(layout, nullptr);
		EXPECT_EQ(className(layout), c.cls);
		// Tests the first character: an empty owner string ends at once and marks a nested layout.
		if (*c.owner) {
			ASSERT_NE(layout->parentWidget(), nullptr);
			EXPECT_EQ(str(layout->parentWidget()->objectName()), c.owner);
			// parentWidget() also answers for a nested layout, by going up to the widget that
			// holds the outermost one. Only this comparison shows that the layout is set on the
			// widget directly.
			EXPECT_EQ(layout->parentWidget()->layout(), layout);
		} else {
			// A layout added to another one has that layout as its QObject parent, while a
			// top-level layout has the widget.
			EXPECT_NE(qobject_cast<QLayout *>(layout->parent()), nullptr);
		}
		EXPECT_EQ(layout->spacing(), c.spacing);
		QMargins m = layout->contentsMargins();
		// In the order of the table's margins: left, top, right, bottom.
		const int actual[4] = {m.left(), m.top(), m.right(), m.bottom()};
		for (int i = 0; i < 4; ++i) {
			// Style-given margins differ between platforms, so they are not compared. With {0, -1,
			// 0, -1} only left and right are checked, and both must be 0.
			if (c.margins[i] != -1) {
				EXPECT_EQ(actual[i], c.margins[i]) << "margin " << i;
			}
		}
		std::vector<std::string> items;
		for (int i = 0; i < layout->count(); ++i)
			items.push_back(describe(layout->itemAt(i)));
		EXPECT_EQ(items, c.items);
		// Runs over the expected factors, so an empty list checks nothing. {1, 20, 1} gives the
		// preview 20 of 22 parts of the spare width and each side label one part.
		for (size_t i = 0; i < c.stretch.size(); ++i)
			EXPECT_EQ(layout->stretch(int(i)), c.stretch[i]) << "stretch " << i;
	}
}

// The properties the form sets on the window itself, read from a window that had no name before
// setupUi().
TEST_F(FormTest, WindowGetsItsNameSizeAndDockOptions)
{
	EXPECT_EQ(str(window->objectName()), "OBSBasic");
	EXPECT_EQ(window->size(), QSize(1204, 729));
	EXPECT_EQ(policies(window->sizePolicy()), "Minimum/Minimum");
	// Compares the full set of flags, so an option added to these three fails as much as one left
	// out.
	EXPECT_EQ(window->dockOptions(),
		  QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks);
	// No locale answers in the test, so the key itself is the text.
	EXPECT_EQ(str(window->windowTitle()), ".MainWindow");
	// As wide as the window's initial 1204 pixels. The window is not shown in this test.
	EXPECT_EQ(ui.menubar->geometry(), QRect(0, 0, 1204, 26));
}

// The counterpart to the test above: the form names the window only when it has no name yet. It
// does not use the fixture, whose window goes into setupUi() unnamed.
TEST(FormName, WindowKeepsANameItAlreadyHas)
{
	vto::test::app();
	QMainWindow window;
	// Has to come before setupUi(), which decides on the name while it runs.
	window.setObjectName("AlreadyNamed");
	Ui::OBSBasic ui;
	ui.setupUi(&window);
	EXPECT_EQ(str(window.objectName()), "AlreadyNamed");
}

// Covers the properties that decide how the widgets resize, take focus, open menus and drag, along
// with the texts and tooltips of the context bar's buttons.
TEST_F(FormTest, WidgetsCarryTheirBehaviourProperties)
{
	struct Case {
		const char *name;
		// Expected text of the policies() helper, horizontal before vertical. The member shares
		// the helper's name but does not hide it in the loop below.
		const char *policies;
	};
	// The two mixer contents mirror each other: hVolumeWidgets may not grow taller than its size
	// hint ("Preferred/Maximum"), vVolumeWidgets not wider than its own ("Maximum/Preferred").
	const Case sizePolicies[] = {
		{"previewDisabledWidget", "Expanding/Expanding"},
		{"enablePreviewLabel", "Preferred/Preferred"},
		{"preview", "Expanding/Expanding"},
		{"contextContainer", "Preferred/Preferred"},
		{"contextSubContainer", "Preferred/Preferred"},
		{"contextSourceIcon", "Fixed/Fixed"},
		{"contextSourceLabel", "Preferred/Fixed"},
		{"sourcePropertiesButton", "Minimum/Fixed"},
		{"contextSourceIconSpacer", "Fixed/Fixed"},
		{"emptySpace", "Expanding/Minimum"},
		{"scenesFrame", "Expanding/Expanding"},
		{"sourcesFrame", "Expanding/Expanding"},
		{"sources", "Preferred/Expanding"},
		{"hVolumeWidgets", "Preferred/Maximum"},
		{"vVolumeWidgets", "Maximum/Preferred"},
	};
	for (const auto &c : sizePolicies) {
		SCOPED_TRACE(c.name);
		auto *w = widget(c.name);
		ASSERT_NE(w, nullptr);
		EXPECT_EQ(policies(w->sizePolicy()), c.policies);
	}

	// Right click on the preview asks for its menu and focuses it, so Del
	// reaches the actions it carries.
	EXPECT_EQ(ui.preview->contextMenuPolicy(), Qt::CustomContextMenu);
	// Without a focus policy a plain widget does not take focus on a click, and a shortcut bound
	// to the preview and its children would not fire.
	EXPECT_EQ(ui.preview->focusPolicy(), Qt::ClickFocus);
	EXPECT_EQ(ui.preview->minimumSize(), QSize(32, 32));
	EXPECT_EQ(ui.previewContainer->minimumHeight(), 300);
	EXPECT_EQ(ui.enablePreviewLabel->alignment(), Qt::AlignCenter);

	// With this policy the view does not open a menu by itself but emits
	// customContextMenuRequested(), the signal that an on_sources_ slot can bind to, as FormSlots
	// shows.
	EXPECT_EQ(ui.sources->contextMenuPolicy(), Qt::CustomContextMenu);
	// The frame around the list comes from sourcesFrame, checked below as a sunken styled panel,
	// so the list draws none of its own.
	EXPECT_EQ(ui.sources->frameShape(), QFrame::NoFrame);
	EXPECT_TRUE(ui.sources->showDropIndicator());
	EXPECT_TRUE(ui.sources->dragEnabled());
	// InternalMove accepts only moves from the view itself: a row can be put elsewhere in the list
	// but not copied or dropped in from another widget.
	EXPECT_EQ(ui.sources->dragDropMode(), QAbstractItemView::InternalMove);
	// After a MoveAction the drag's source is expected to delete the rows it gave away.
	// TargetMoveAction says the target has dealt with the data, so the source must leave it alone.
	EXPECT_EQ(ui.sources->defaultDropAction(), Qt::TargetMoveAction);
	EXPECT_EQ(ui.sources->selectionMode(), QAbstractItemView::ExtendedSelection);
	EXPECT_EQ(ui.sources->spacing(), 0);
	EXPECT_EQ(ui.scenesFrame->minimumWidth(), 160);
	EXPECT_EQ(ui.sourcesFrame->minimumWidth(), 160);
	// The elements of a braced list in a range-for must all have one type, hence the casts of the
	// derived classes to QFrame.
	for (QFrame *frame : {static_cast<QFrame *>(ui.scenesFrame), ui.sourcesFrame, ui.mixerFrame,
			      static_cast<QFrame *>(ui.hMixerScrollArea), static_cast<QFrame *>(ui.vMixerScrollArea)}) {
		SCOPED_TRACE(str(frame->objectName()));
		EXPECT_EQ(frame->frameShape(), QFrame::StyledPanel);
		EXPECT_EQ(frame->frameShadow(), QFrame::Sunken);
	}

	EXPECT_EQ(ui.contextSourceIcon->minimumSize(), QSize(22, 22));
	// Equal minimum and maximum sizes pin the label at 22 by 22, and scaled contents make any icon
	// fill that square, so the bar keeps its size whatever pixmap is set.
	EXPECT_EQ(ui.contextSourceIcon->maximumSize(), QSize(22, 22));
	EXPECT_TRUE(ui.contextSourceIcon->hasScaledContents());
	EXPECT_TRUE(ui.contextSourceIcon->text().isEmpty());
	EXPECT_EQ(ui.contextSourceIconSpacer->maximumSize(), QSize(20, 20));
	EXPECT_TRUE(ui.contextSourceLabel->Flag());
	EXPECT_EQ(str(ui.contextSourceLabel->text()), "TextLabel");
	EXPECT_EQ(ui.emptySpace->minimumHeight(), 22);

	// One row for each context bar button that has both a text and a tooltip to check; the other
	// expected values are shared by all three.
	struct Button {
		QPushButton *button;
		const char *text;
		const char *toolTip;
	};
	const Button buttons[] = {
		{ui.sourcePropertiesButton, "Properties", "SourceProperties"},
		{ui.sourceFiltersButton, "Filters", "SourceFilters"},
		{ui.sourceInteractButton, "Interact", "Interact"},
	};
	for (const auto &b : buttons) {
		SCOPED_TRACE(b.text);
		// With no translator installed, tr() returns its source text, so buttons and labels show
		// their locale keys here.
		EXPECT_EQ(str(b.button->text()), b.text);
		EXPECT_EQ(str(b.button->toolTip()), b.toolTip);
		EXPECT_EQ(b.button->minimumHeight(), 22);
		EXPECT_FALSE(b.button->isFlat());
		// A dynamic property, invisible to the compiler. If the form did not set it, property()
		// would return an invalid variant whose string is empty, and the check would fail.
		EXPECT_EQ(str(b.button->property("themeID2").toString()), "contextBarButton");
	}
	EXPECT_EQ(str(ui.enablePreviewButton->text()), "Basic.Main.PreviewConextMenu.Enable");
	EXPECT_EQ(str(ui.enablePreviewLabel->text()), "Basic.Main.PreviewDisabled");
}

// A stacked widget shows one page at a time. Both the page order and the page shown first are
// checked, since code that switches by index depends on the first and the initial view on the
// second.
TEST_F(FormTest, MixerStartsOnItsHorizontalPage)
{
	EXPECT_EQ(ui.stackedMixerArea->count(), 2);
	EXPECT_EQ(ui.stackedMixerArea->widget(0), ui.hMixerScrollArea);
	EXPECT_EQ(ui.stackedMixerArea->widget(1), ui.vMixerScrollArea);
	EXPECT_EQ(ui.stackedMixerArea->currentWidget(), ui.hMixerScrollArea);

	EXPECT_EQ(ui.hMixerScrollArea->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
	// The horizontal mixer only ever scrolls up and down; the vertical one below may show either
	// bar when it needs it.
	EXPECT_EQ(ui.hMixerScrollArea->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
	EXPECT_EQ(ui.vMixerScrollArea->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
	EXPECT_EQ(ui.vMixerScrollArea->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
	for (QScrollArea *area :
	     {static_cast<QScrollArea *>(ui.hMixerScrollArea), static_cast<QScrollArea *>(ui.vMixerScrollArea)}) {
		// A resizable area stretches its contents to fill the viewport. Without this they would
		// keep their own size however large the dock became.
		EXPECT_TRUE(area->widgetResizable());
		EXPECT_EQ(area->contextMenuPolicy(), Qt::CustomContextMenu);
	}
}

// Checks the docks as direct children of the window, with the title, area and contents widget of
// each.
TEST_F(FormTest, DocksLieInTheBottomAreaInOrderWithTheirContents)
{
	struct Case {
		const char *dock;
		const char *title;
		const char *contents;
	};
	const Case cases[] = {
		{"scenesDock", "Basic.Main.Scenes", "dockWidgetContents_2"},
		{"sourcesDock", "Basic.Main.Sources", "dockWidgetContents_6"},
		{"mixerDock", "Mixer", "dockWidgetContents_7"},
		{"chatDock", "chat.title", "dockWidgetContents_4"},
	};
	// The result follows the window's list of children, so the order checked is the order of the
	// docks in that list, not a position on the screen.
	auto docks = window->findChildren<QDockWidget *>(Qt::FindDirectChildrenOnly);
	// Must stop the test on a mismatch, because the loop below indexes docks by the row number of
	// the table.
	ASSERT_EQ(docks.size(), std::size(cases));
	for (size_t i = 0; i < std::size(cases); ++i) {
		const auto &c = cases[i];
		SCOPED_TRACE(c.dock);
		EXPECT_EQ(str(docks[int(i)]->objectName()), c.dock);
		EXPECT_EQ(window->dockWidgetArea(docks[int(i)]), Qt::BottomDockWidgetArea);
		EXPECT_EQ(str(docks[int(i)]->windowTitle()), c.title);
		ASSERT_NE(docks[int(i)]->widget(), nullptr);
		EXPECT_EQ(str(docks[int(i)]->widget()->objectName()), c.contents);
		EXPECT_FALSE(docks[int(i)]->isFloating());
		// isHidden() tells whether a dock was hidden on purpose. isVisible() would be false for
		// all of them here, as the window is not shown.
		EXPECT_FALSE(docks[int(i)]->isHidden());
	}
	EXPECT_FALSE(ui.previewDisabledWidget->isHidden());
}

// Checks the bar from left to right as pairs of menu name and title key.
TEST_F(FormTest, MenuBarListsTheMenusInUserOrder)
{
	const std::vector<std::pair<std::string, std::string>> expected = {
		{"menu_File", "Basic.MainMenu.File"},
		{"sceneCollectionMenu", "Basic.MainMenu.SceneCollection"},
		{"menuBasic_MainMenu_Edit", "Basic.MainMenu.Edit"},
		{"viewMenu", "Basic.MainMenu.View"},
		{"menuDocks", "Basic.MainMenu.Docks"},
		{"profileMenu", "Basic.MainMenu.Profile"},
		{"menuTools", "Basic.MainMenu.Tools"},
		{"menuBasic_MainMenu_Help", "Basic.MainMenu.Help"},
	};
	std::vector<std::pair<std::string, std::string>> actual;
	for (QAction *entry : ui.menubar->actions()) {
		// An entry on the bar without a menu stops the test here, since its menu's name and title
		// are read next.
		ASSERT_NE(entry->menu(), nullptr) << str(entry->text());
		actual.emplace_back(str(entry->menu()->objectName()), str(entry->menu()->title()));
	}
	// Comparing whole vectors catches a missing, added or swapped menu in one check.
	EXPECT_EQ(actual, expected);
}

// Turns the entries of each menu into a list of strings and compares it with the table. Sub-menus
// have rows of their own, so a menu's entries are listed one level deep only.
TEST_F(FormTest, MenusListTheirEntriesInOrder)
{
	// "---" is a separator, a name in brackets a sub-menu.
	struct Case {
		const char *menu;
		const char *title;
		// The object name of the menu's QObject parent. For sub-menus it is the menu that lists
		// them: viewMenu holds "[menuMultiview]", and menuMultiview names viewMenu as its parent.
		const char *parent;
		std::vector<std::string> entries;
	};
	// A closing "---" counts like any other entry, so menuTools needs its separator after
	// autoConfigure. menuMultiview is expected to start empty.
	const Case cases[] = {
		{"menu_File",
		 "Basic.MainMenu.File",
		 "menubar",
		 {"actionShow_Recordings", "actionRemux", "---", "action_Settings", "---", "actionShowSettingsFolder",
		  "actionShowProfileFolder", "---", "actionE_xit"}},
		{"sceneCollectionMenu",
		 "Basic.MainMenu.SceneCollection",
		 "menubar",
		 {"actionNewSceneCollection", "actionExportSceneCollection", "actionImportSceneCollection", "---",
		  "actionShowMissingFiles", "---", "actionSceneCollectionManagement"}},
		{"menuBasic_MainMenu_Edit",
		 "Basic.MainMenu.Edit",
		 "menubar",
		 {"actionMainUndo", "actionMainRedo", "---", "actionCopySource", "actionPasteRef", "actionPasteDup",
		  "---", "actionCopyFilters", "actionPasteFilters", "---", "[transformMenu]", "[orderMenu]",
		  "[scalingMenu]", "actionLockPreview", "---", "actionAdvAudioProperties", "---"}},
		{"transformMenu",
		 "Basic.MainMenu.Edit.Transform",
		 "menuBasic_MainMenu_Edit",
		 {"actionEditTransform", "actionCopyTransform", "actionPasteTransform", "actionResetTransform", "---",
		  "actionRotate90CW", "actionRotate90CCW", "actionRotate180", "---", "actionFlipHorizontal",
		  "actionFlipVertical", "---", "actionFitToScreen", "actionStretchToScreen", "actionCenterToScreen",
		  "actionVerticalCenter", "actionHorizontalCenter"}},
		{"orderMenu",
		 "Basic.MainMenu.Edit.Order",
		 "menuBasic_MainMenu_Edit",
		 {"actionMoveUp", "actionMoveDown", "---", "actionMoveToTop", "actionMoveToBottom"}},
		{"scalingMenu",
		 "Basic.MainMenu.Edit.Scale",
		 "menuBasic_MainMenu_Edit",
		 {"actionScaleWindow", "actionScaleCanvas", "actionScaleOutput"}},
		{"viewMenu",
		 "Basic.MainMenu.View",
		 "menubar",
		 {"resetUI", "actionFullscreenInterface", "---", "toggleListboxToolbars", "toggleContextBar",
		  "toggleSourceIcons", "toggleStatusBar", "---", "stats", "---", "actionStudioMode", "[menuMultiview]",
		  "---", "actionAlwaysOnTop"}},
		{"menuMultiview", "Basic.MainMenu.View.Multiview", "viewMenu", {}},
		{"menuDocks", "Basic.MainMenu.Docks", "menubar", {"lockDocks", "sideDocks", "resetDocks", "---"}},
		{"profileMenu",
		 "Basic.MainMenu.Profile",
		 "menubar",
		 {"actionNewProfile", "actionDupProfile", "actionRenameProfile", "actionRemoveProfile",
		  "actionExportProfile", "actionImportProfile", "---"}},
		{"menuTools", "Basic.MainMenu.Tools", "menubar", {"autoConfigure", "---"}},
		{"menuBasic_MainMenu_Help",
		 "Basic.MainMenu.Help",
		 "menubar",
		 {"actionShowAbout", "actionHelpOpenSource", "---", "actionWebsite", "actionHelpPortal",
		  "actionVeltoPolicy", "actionBlog", "actionVeltoDiscord", "actionContactUs", "[menuLogFiles]",
		  "[menuCrashLogs]", "---", "actionRepair", "actionShowMacPermissions", "---",
		  "actionactionReleaseNotes"}},
		{"menuLogFiles",
		 "Basic.MainMenu.Help.Blog",
		 "menuBasic_MainMenu_Help",
		 {"actionShowLogs", "actionUploadCurrentLog", "actionUploadLastLog", "actionViewCurrentLog"}},
		{"menuCrashLogs",
		 "Basic.MainMenu.Help.ContactUs",
		 "menuBasic_MainMenu_Help",
		 {"actionShowCrashLogs", "actionUploadLastCrashLog"}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.menu);
		auto *menu = widget<QMenu>(c.menu);
		ASSERT_NE(menu, nullptr);
		EXPECT_EQ(str(menu->title()), c.title);
		ASSERT_NE(menu->parent(), nullptr);
		EXPECT_EQ(str(menu->parent()->objectName()), c.parent);
		std::vector<std::string> entries;
		for (QAction *entry : menu->actions()) {
			// Separators and sub-menus are sorted out first, as their actions have no object name
			// of their own and would all come out as empty strings. For a sub-menu the name is
			// taken from the menu behind the entry: orderMenu gives "[orderMenu]".
			if (entry->isSeparator())
				entries.push_back("---");
			else if (entry->menu())
				entries.push_back("[" + str(entry->menu()->objectName()) + "]");
			else
				entries.push_back(str(entry->objectName()));
		}
		EXPECT_EQ(entries, c.entries);
	}
}

// Works in both directions: every row must match one action of the form, and every named action of
// the form must have a row. Adding an action to the form therefore means adding a row here.
TEST_F(FormTest, ActionsCarryTheirTextKeysAndShortcuts)
{
	struct Case {
		const char *name;
		const char *text;
		// In portable spelling, such as "Ctrl+Shift+C"; empty means the action has no shortcut.
		const char *shortcut;
		const char *toolTip; // null: the text, as Qt derives it
	};
	// Also lists actions that stand in none of the menus above, such as actionAddScene or
	// actionSceneFilters, as the window finds them by name all the same.
	const Case cases[] = {
		{"actionShow_Recordings", "Basic.MainMenu.File.ShowRecordings", "", nullptr},
		{"actionRemux", "Basic.MainMenu.File.Remux", "", nullptr},
		{"action_Settings", "Basic.MainMenu.File.Settings", "", nullptr},
		{"actionShowSettingsFolder", "Basic.MainMenu.File.ShowSettingsFolder", "", nullptr},
		{"actionShowProfileFolder", "Basic.MainMenu.File.ShowProfileFolder", "", nullptr},
		{"actionE_xit", "Basic.MainMenu.File.Exit", "", nullptr},
		{"actionNewSceneCollection", "New", "", nullptr},
		{"actionExportSceneCollection", "Export", "", nullptr},
		{"actionImportSceneCollection", "Import", "", nullptr},
		{"actionShowMissingFiles", "Basic.MainMenu.File.ShowMissingFiles", "", nullptr},
		{"actionSceneCollectionManagement", "Scene.Collection.View.Management", "", nullptr},
		{"actionMainUndo", "Undo.Undo", "", nullptr},
		{"actionMainRedo", "Undo.Redo", "", nullptr},
		{"actionCopySource", "Copy", "Ctrl+C", nullptr},
		{"actionPasteRef", "PasteReference", "Ctrl+V", "PasteReference"},
		{"actionPasteDup", "PasteDuplicate", "", nullptr},
		{"actionCopyFilters", "Copy.Filters", "", nullptr},
		{"actionPasteFilters", "Paste.Filters", "", nullptr},
		{"actionLockPreview", "Basic.MainMenu.Edit.LockPreview", "", nullptr},
		{"actionAdvAudioProperties", "Basic.MainMenu.Edit.AdvAudio", "", nullptr},
		{"actionEditTransform", "Basic.MainMenu.Edit.Transform.EditTransform", "Ctrl+E", nullptr},
		{"actionCopyTransform", "Basic.MainMenu.Edit.Transform.CopyTransform", "Ctrl+Shift+C", nullptr},
		{"actionPasteTransform", "Basic.MainMenu.Edit.Transform.PasteTransform", "Ctrl+Shift+V", nullptr},
		{"actionResetTransform", "Basic.MainMenu.Edit.Transform.ResetTransform", "Ctrl+R", nullptr},
		{"actionRotate90CW", "Basic.MainMenu.Edit.Transform.Rotate90CW", "", nullptr},
		{"actionRotate90CCW", "Basic.MainMenu.Edit.Transform.Rotate90CCW", "", nullptr},
		{"actionRotate180", "Basic.MainMenu.Edit.Transform.Rotate180", "", nullptr},
		{"actionFlipHorizontal", "Basic.MainMenu.Edit.Transform.FlipHorizontal", "", nullptr},
		{"actionFlipVertical", "Basic.MainMenu.Edit.Transform.FlipVertical", "", nullptr},
		{"actionFitToScreen", "Basic.MainMenu.Edit.Transform.FitToScreen", "Ctrl+F", nullptr},
		{"actionStretchToScreen", "Basic.MainMenu.Edit.Transform.StretchToScreen", "Ctrl+S", nullptr},
		{"actionCenterToScreen", "Basic.MainMenu.Edit.Transform.CenterToScreen", "Ctrl+D", nullptr},
		{"actionVerticalCenter", "Basic.MainMenu.Edit.Transform.VerticalCenter", "", nullptr},
		{"actionHorizontalCenter", "Basic.MainMenu.Edit.Transform.HorizontalCenter", "", nullptr},
		{"actionMoveUp", "Basic.MainMenu.Edit.Order.MoveUp", "Ctrl+Up", nullptr},
		{"actionMoveDown", "Basic.MainMenu.Edit.Order.MoveDown", "Ctrl+Down", nullptr},
		{"actionMoveToTop", "Basic.MainMenu.Edit.Order.MoveToTop", "Ctrl+Home", nullptr},
		{"actionMoveToBottom", "Basic.MainMenu.Edit.Order.MoveToBottom", "Ctrl+End", nullptr},
		{"actionScaleWindow", "Basic.MainMenu.Edit.Scale.Window", "", nullptr},
		{"actionScaleCanvas", "Basic.MainMenu.Edit.Scale.Canvas", "", nullptr},
		{"actionScaleOutput", "Basic.MainMenu.Edit.Scale.Output", "", nullptr},
		{"resetUI", "Basic.MainMenu.View.ResetUI", "", nullptr},
		{"actionFullscreenInterface", "Basic.MainMenu.View.Fullscreen.Interface", "F11", nullptr},
		{"toggleListboxToolbars", "Basic.MainMenu.View.ListboxToolbars", "", nullptr},
		{"toggleContextBar", "Basic.MainMenu.View.ContextBar", "", nullptr},
		{"toggleSourceIcons", "Basic.MainMenu.View.SourceIcons", "", nullptr},
		{"toggleStatusBar", "Basic.MainMenu.View.StatusBar", "", nullptr},
		{"stats", "Basic.Stats", "", nullptr},
		{"actionStudioMode", "Basic.MainMenu.View.StudioModeOn", "", nullptr},
		{"actionAlwaysOnTop", "Basic.MainMenu.View.AlwaysOnTop", "", nullptr},
		{"lockDocks", "Basic.MainMenu.Docks.LockDocks", "", nullptr},
		{"sideDocks", "Basic.MainMenu.Docks.SideDocks", "", nullptr},
		{"resetDocks", "Basic.MainMenu.Docks.ResetDocks", "", nullptr},
		{"actionNewProfile", "New", "", nullptr},
		{"actionDupProfile", "Duplicate", "", nullptr},
		{"actionRenameProfile", "Rename", "", nullptr},
		{"actionRemoveProfile", "Remove", "", nullptr},
		{"actionExportProfile", "Export", "", nullptr},
		{"actionImportProfile", "Import", "", nullptr},
		{"autoConfigure", "Basic.AutoConfig", "", nullptr},
		{"actionShowAbout", "Basic.MainMenu.Help.About", "Shift+A", nullptr},
		{"actionHelpOpenSource", "Basic.MainMenu.Help.OpenSourceLicense", "", nullptr},
		{"actionWebsite", "Basic.MainMenu.Help.VeltoWebsite", "Shift+W", nullptr},
		{"actionHelpPortal", "Basic.MainMenu.Help.VeltoFAQ", "Shift+F", nullptr},
		{"actionVeltoPolicy", "Basic.MainMenu.Help.Velto.Policy", "", nullptr},
		{"actionBlog", "Basic.MainMenu.Help.Blog", "", nullptr},
		{"actionVeltoDiscord", "VELTO Discord", "", nullptr},
		{"actionContactUs", "Basic.MainMenu.Help.ContactUs", "Shift+Q", nullptr},
		{"actionRepair", "Basic.MainMenu.Help.ObsFAQPortal", "", nullptr},
		{"actionShowMacPermissions", "MacPermissions.Title", "", nullptr},
		{"actionactionReleaseNotes", "Basic.MainMenu.Help.ReleaseNotes", "", nullptr},
		{"actionShowLogs", "Basic.MainMenu.Help.Logs.ShowLogs", "", nullptr},
		{"actionUploadCurrentLog", "Basic.MainMenu.Help.Logs.UploadCurrentLog", "", nullptr},
		{"actionUploadLastLog", "Basic.MainMenu.Help.Logs.UploadLastLog", "", nullptr},
		{"actionViewCurrentLog", "Basic.MainMenu.Help.Logs.ViewCurrentLog", "", nullptr},
		{"actionShowCrashLogs", "Basic.MainMenu.Help.CrashLogs.ShowLogs", "", nullptr},
		{"actionUploadLastCrashLog", "Basic.MainMenu.Help.CrashLogs.UploadLastLog", "", nullptr},
		{"actionAddScene", "Add", "", "Basic.Main.AddSceneDlg.Title"},
		{"actionAddSource", "Add", "", "AddSource"},
		{"actionRemoveScene", "Remove", "Del", "RemoveScene"},
		{"actionRemoveSource", "Remove", "Del", "RemoveSource"},
		{"actionSourceProperties", "Properties", "", "SourceProperties"},
		{"actionSceneUp", "MoveUp", "", "MoveSceneUp"},
		{"actionSourceUp", "MoveUp", "", "MoveSourceUp"},
		{"actionSceneDown", "MoveDown", "", "MoveSceneDown"},
		{"actionSourceDown", "MoveDown", "", "MoveSourceDown"},
		{"actionMixerToolbarAdvAudio", "AdvAudioProps", "", "Basic.AdvAudio"},
		{"actionMixerToolbarMenu", "MixerToolbarMenu", "", nullptr},
		{"actionSceneFilters", "SceneFilters", "", "SceneFilters"},
		{"actionUndo", "Basic.MainMenu.Edit.Undo", "", nullptr},
		{"actionRedo", "Basic.MainMenu.Edit.Redo", "", nullptr},
		{"actionCheckForUpdates", "Basic.MainMenu.Help.CheckForUpdates", "", nullptr},
		{"actionInteract", "Interact", "", nullptr},
		{"actionDupSceneCollection", "Duplicate", "", nullptr},
		{"actionRenameSceneCollection", "Rename", "", nullptr},
		{"actionRemoveSceneCollection", "Remove", "", nullptr},
		{"autoConfigure2", "Basic.AutoConfig", "", nullptr},
		{"toggleScenes", "Basic.Main.Scenes", "", nullptr},
		{"toggleSources", "Basic.Main.Sources", "", nullptr},
		{"toggleMixer", "Mixer", "", nullptr},
		{"toggleControls", "Basic.Main.Controls", "", nullptr},
		{"toggleStats", "Basic.Stats", "", nullptr},
		{"toggleContextToolbars", "Basic.MainMenu.View.Toolbars.Context", "", nullptr},
		{"actionBasic_chat", "chat.title", "", nullptr},
		{"actionBasic_Browser_Docks", "Basic.Browser.Docks", "", nullptr},
		{"actionSceneListMode", "List", "", nullptr},
		{"actionSceneGridMode", "Grid", "", nullptr},
		{"actionRestartSafe", "Basic.MainMenu.Help.RestartSafeMode", "", nullptr},
		{"actionShowWhatsNew", "Basic.MainMenu.Help.WhatsNew", "", nullptr},
	};
	// The names checked so far, used by the reverse check after the loop.
	std::set<std::string> listed;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		auto found = window->findChildren<QAction *>(QString::fromLatin1(c.name));
		ASSERT_EQ(found.size(), 1);
		QAction *a = found.front();
		EXPECT_EQ(className(a), "QAction");
		EXPECT_EQ(str(a->text()), c.text);
		// Both sides pass through QKeySequence, so they are compared as key sequences in the same
		// spelling. An empty expectation becomes an empty sequence and matches only an action
		// without a shortcut.
		EXPECT_EQ(str(a->shortcut().toString()), str(QKeySequence(QString::fromLatin1(c.shortcut)).toString()));
		// When no tooltip is set, Qt derives one from the text by dropping mnemonic ampersands and
		// trailing dots. The texts here contain neither, so the derived tooltip equals the text.
		EXPECT_EQ(str(a->toolTip()), c.toolTip ? c.toolTip : c.text);
		listed.insert(c.name);
	}
	EXPECT_EQ(str(action("actionPasteRef")->iconText()), "PasteReference");

	// Every named action of the form is one of the above.
	for (QAction *a : window->findChildren<QAction *>()) {
		// Separators and the entries of sub-menus have no name to look up in the table.
		if (a->objectName().isEmpty())
			continue;
		EXPECT_TRUE(listed.count(str(a->objectName()))) << str(a->objectName());
	}
}

// The states before any window code has run: undo, redo and the listed paste actions are disabled
// until there is something to act on, and the toggles show their initial check marks.
TEST_F(FormTest, ActionsStartInTheirStates)
{
	struct Case {
		const char *name;
		bool enabled;
		bool checkable;
		bool checked;
		bool visible;
	};
	// None of the three scaling actions starts checked, so the form makes no choice between them.
	// Among the dock entries, lockDocks starts checked and sideDocks does not.
	const Case cases[] = {
		{"actionMainUndo", false, false, false, true},
		{"actionMainRedo", false, false, false, true},
		{"actionUndo", false, false, false, true},
		{"actionRedo", false, false, false, true},
		{"actionPasteRef", false, false, false, true},
		{"actionPasteFilters", false, false, false, true},
		{"actionPasteTransform", false, false, false, true},
		{"actionCopySource", true, false, false, true},
		{"actionLockPreview", true, true, false, true},
		{"actionScaleWindow", true, true, false, true},
		{"actionScaleCanvas", true, true, false, true},
		{"actionScaleOutput", true, true, false, true},
		{"toggleListboxToolbars", true, true, true, true},
		{"toggleContextBar", true, true, true, true},
		{"toggleSourceIcons", true, true, true, true},
		{"toggleStatusBar", true, true, true, true},
		{"stats", true, true, false, true},
		{"actionAlwaysOnTop", true, true, false, true},
		{"lockDocks", true, true, true, true},
		{"sideDocks", true, true, false, true},
		{"resetDocks", true, false, false, true},
		{"toggleScenes", true, true, true, true},
		{"toggleSources", true, true, true, true},
		{"toggleMixer", true, true, true, true},
		{"toggleControls", true, true, true, true},
		{"toggleStats", true, true, true, true},
		{"toggleContextToolbars", true, true, false, true},
		{"actionBasic_chat", true, true, false, true},
		{"actionSceneListMode", true, true, false, true},
		{"actionSceneGridMode", true, true, false, true},
		{"actionSourceProperties", true, false, false, true},
		{"actionSourceUp", true, false, false, true},
		{"actionSourceDown", true, false, false, true},
		{"actionRestartSafe", true, false, false, true},
		// Qt reports a hidden action as disabled too.
		{"actionactionReleaseNotes", false, false, false, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		QAction *a = action(c.name);
		// action() returns null for an unknown name, and the checks below read through the
		// pointer.
		ASSERT_NE(a, nullptr);
		EXPECT_EQ(a->isEnabled(), c.enabled);
		EXPECT_EQ(a->isCheckable(), c.checkable);
		EXPECT_EQ(a->isChecked(), c.checked);
		EXPECT_EQ(a->isVisible(), c.visible);
	}
}

// Ownership decides how long an action lives: one owned by a menu is deleted with that menu, while
// the others last as long as the window.
TEST_F(FormTest, ActionsBelongToTheWindowSaveThoseOfTheEditAndViewMenus)
{
	// The exceptions only. Any named action missing from this map is expected to have the window
	// as its parent.
	const std::map<std::string, QObject *> owned = {
		{"actionCopySource", ui.menuBasic_MainMenu_Edit},
		{"actionPasteRef", ui.menuBasic_MainMenu_Edit},
		{"actionCopyFilters", ui.menuBasic_MainMenu_Edit},
		{"actionPasteFilters", ui.menuBasic_MainMenu_Edit},
		{"resetUI", ui.viewMenu},
		{"actionFullscreenInterface", ui.viewMenu},
	};
	int named = 0;
	for (QAction *a : window->findChildren<QAction *>()) {
		// Menus and separators bring unnamed actions of their own.
		if (a->objectName().isEmpty())
			continue;
		++named;
		auto it = owned.find(str(a->objectName()));
		// A name found in the map must have the parent given there. actionPasteDup, for one, is
		// listed in the Edit menu but not in the map, so its parent must be the window.
		EXPECT_EQ(a->parent(), it == owned.end() ? window.get() : it->second) << str(a->objectName());
	}
	// Keeps the loop from passing on nothing: if the search found no actions, no parent would have
	// been compared. More than the six exceptions means that some window-owned action was checked
	// too.
	EXPECT_GT(named, int(owned.size()));
}

// Two actions share the Del key, so which widgets carry them decides what a press removes.
TEST_F(FormTest, DeleteRemovesSourcesFromThePreviewAndTheList)
{
	// In this context a shortcut fires only while the focus is in a widget that carries the action
	// or in one of its children. With the default window-wide context both Del shortcuts would be
	// active at once, and Qt triggers neither action when a key is ambiguous.
	for (const char *name : {"actionRemoveScene", "actionRemoveSource"})
		EXPECT_EQ(action(name)->shortcutContext(), Qt::WidgetWithChildrenShortcut) << name;
	// The preview takes focus on a click, as checked above, so after selecting a source there Del
	// reaches this action just as it does in the source list.
	EXPECT_TRUE(ui.preview->actions().contains(ui.actionRemoveSource));
	EXPECT_TRUE(ui.sources->actions().contains(ui.actionRemoveSource));
	// Only widgets carrying an action of this context fire its shortcut:
	// the scene's Del must not compete with the sources' anywhere.
	for (QWidget *w : window->findChildren<QWidget *>())
		EXPECT_FALSE(w->actions().contains(ui.actionRemoveScene)) << str(w->objectName());

	// Unlike the Del actions, this one answers from any window of the application.
	EXPECT_EQ(ui.actionContactUs->shortcutContext(), Qt::ApplicationShortcut);
	EXPECT_TRUE(ui.actionContactUs->autoRepeat());
}

// Style sheets can select by the themeID property, so a changed value would lose the button its
// icon without any compile error.
TEST_F(FormTest, ToolBarActionsCarryTheirStyleIds)
{
	struct Case {
		const char *name;
		// The untranslated value. No translator is installed here, so a themeID that is set
		// through tr() reads the same as one set directly; the retranslation test tells them
		// apart.
		const char *themeID;
	};
	const Case cases[] = {
		{"actionAddScene", "addIconSmall"},
		{"actionAddSource", "addIconSmall"},
		{"actionRemoveScene", "removeIconSmall"},
		{"actionRemoveSource", "removeIconSmall"},
		{"actionSourceProperties", "propertiesIconSmall"},
		{"actionSceneUp", "upArrowIconSmall"},
		{"actionSourceUp", "upArrowIconSmall"},
		{"actionSceneDown", "downArrowIconSmall"},
		{"actionSourceDown", "downArrowIconSmall"},
		{"actionMixerToolbarAdvAudio", "cogsIcon"},
		{"actionMixerToolbarMenu", "menuIconSmall"},
		{"actionSceneFilters", "filtersIcon"},
	};
	for (const auto &c : cases)
		EXPECT_EQ(str(action(c.name)->property("themeID").toString()), c.themeID) << c.name;
}

// Answers only in the form's context, so a text set from another context
// would stay a key.
class FormTranslator : public QTranslator {
public:
	// Qt calls this with the context and source text of each tr(). The disambiguation and plural
	// arguments are ignored.
	QString translate(const char *context, const char *source, const char *, int) const override
	{
		// A null string means "no translation", and Qt then falls back to the source text.
		if (qstrcmp(context, "OBSBasic") != 0)
			return {};
		// The addIconSmall entry is a tripwire: its text can only turn up if the form passes that
		// themeID through the translator, which the test below rules out for actionAddScene.
		const std::map<std::string, const char *> texts = {
			{".MainWindow", "VeltoCast"},
			{"Ctrl+E", "Ctrl+Alt+E"},
			{"Basic.MainMenu.Edit", "Edit"},
			{"cogsIcon", "cogsIconDark"},
			{"addIconSmall", "never set from a text"},
		};
		// The map's keys are std::string, so the C string is looked up by its content and not by
		// its address.
		auto it = texts.find(source);
		return it == texts.end() ? QString() : QString::fromUtf8(it->second);
	}

	// A QTranslator with no file loaded reports itself empty, and installTranslator() returns
	// false for an empty one. The override lets the installation below succeed.
	bool isEmpty() const override { return false; }
};

// The form was built with plain keys, so any text that differs afterwards was set by
// retranslateUi() through the translator.
TEST_F(FormTest, TextsAndShortcutsComeFromTheTranslatorOnRetranslation)
{
	FormTranslator translator;
	ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
	// Called by hand, as a plain QMainWindow does not retranslate the form when the language
	// changes.
	ui.retranslateUi(window.get());
	// The application keeps only a pointer to the translator, which lives on this stack. Removing
	// it also gives later tests their keys back, while the widgets here keep the texts they were
	// just given.
	QCoreApplication::removeTranslator(&translator);

	EXPECT_EQ(str(window->windowTitle()), "VeltoCast");
	EXPECT_EQ(str(ui.menuBasic_MainMenu_Edit->title()), "Edit");
	// Shortcuts go through the translator as text and are parsed afterwards, so a locale can move
	// Ctrl+E to Ctrl+Alt+E.
	EXPECT_EQ(str(ui.actionEditTransform->shortcut().toString()), "Ctrl+Alt+E");
	// Keys the locale does not know stay the key sequence itself.
	EXPECT_EQ(str(ui.actionCopyTransform->shortcut().toString()), "Ctrl+Shift+C");
	// This themeID is set from a translated text and changes with the locale; the one of
	// actionAddScene below is a fixed value and must not.
	EXPECT_EQ(str(ui.actionMixerToolbarAdvAudio->property("themeID").toString()), "cogsIconDark");
	EXPECT_EQ(str(ui.actionAddScene->property("themeID").toString()), "addIconSmall");
}

// A window with the slots the form binds by name, recording each call.
class SlotWindow : public QMainWindow {
	Q_OBJECT

public:
	// One entry per slot call, in the order of arrival, with the argument spelled out where the
	// test checks it.
	std::vector<std::string> calls;

public slots:
	// Qt binds a slot by its name: on_, the sender's object name, an underscore and the signal,
	// with matching arguments. Renaming the action or the slot breaks the link without a compile
	// error. The argument is the checked state that triggered(bool) carries.
	void on_resetDocks_triggered(bool force) { calls.push_back(force ? "resetDocks(true)" : "resetDocks(false)"); }
	void on_actionRemoveProfile_triggered(bool skip)
	{
		calls.push_back(skip ? "removeProfile(true)" : "removeProfile(false)");
	}
	// Bound to toggled() and not to triggered(), so it also runs when code changes the check mark,
	// not only when a user clicks the entry.
	void on_toggleStatusBar_toggled(bool visible)
	{
		calls.push_back(visible ? "statusBar(true)" : "statusBar(false)");
	}
	void on_scalingMenu_aboutToShow() { calls.push_back("scalingMenu"); }
	// clicked() has a default argument, so a slot without parameters can bind to it as well.
	void on_sourcePropertiesButton_clicked() { calls.push_back("properties"); }
	// The sender is the window itself, found under the name that setupUi() gives it. The binding
	// works only if the window is named before the slots are connected.
	void on_OBSBasic_customContextMenuRequested(const QPoint &pos)
	{
		calls.push_back("window menu at " + std::to_string(pos.x()) + "," + std::to_string(pos.y()));
	}
	void on_sources_customContextMenuRequested(const QPoint &) { calls.push_back("sources menu"); }
};

// Sends each signal once and reads the record back. It needs a window that declares the slots, so
// it builds its own instead of using the fixture.
TEST(FormSlots, FormBindsTheWindowsSlotsByName)
{
	vto::test::app();
	SlotWindow window;
	Ui::OBSBasic ui;
	ui.setupUi(&window);

	// The action is not checkable, so trigger() passes false and the slot records
	// "resetDocks(false)".
	ui.resetDocks->trigger();
	ui.actionRemoveProfile->trigger();
	// toggled() is emitted only on a change. The action starts checked, as
	// ActionsStartInTheirStates verifies, so unchecking it gives exactly one call.
	ui.toggleStatusBar->setChecked(false);
	// Emitted directly, so that the slot runs without a menu popping up during the test.
	emit ui.scalingMenu->aboutToShow();
	ui.sourcePropertiesButton->click();
	// The point travels through to the slot, giving "window menu at 3,4".
	emit window.customContextMenuRequested(QPoint(3, 4));
	emit ui.sources->customContextMenuRequested(QPoint(1, 1));

	// Seven signals, seven entries. A slot bound twice would show up as a repeated entry, and one
	// called during setupUi() as an extra entry at the front.
	const std::vector<std::string> expected = {
		"resetDocks(false)", "removeProfile(false)", "statusBar(false)", "scalingMenu",
		"properties",        "window menu at 3,4",   "sources menu",
	};
	EXPECT_EQ(window.calls, expected);
}

} // namespace

#include "form-test.moc"
