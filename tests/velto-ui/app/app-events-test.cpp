// The application object's event handling: hand cursor, tablet proximity,
// and delivery to objects that may no longer receive events.

#include "main/VTOApp.h"

#include "main/object-validity.hpp"
#include <QDialog>

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>

#include <harness/engine.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A main window as far as the application object can tell.
class AppWithMainWindow : public VTOApp {
public:
	using VTOApp::VTOApp;
	bool withWindow = false;

protected:
	bool mainWindowExists() const override { return withWindow; }
};

AppWithMainWindow &app()
{
	static int argc = 1;
	static char name[] = "veltoui-app-test";
	static char *argv[] = {name, nullptr};
	static AppWithMainWindow *instance = new AppWithMainWindow(argc, argv, nullptr);
	return *instance;
}

bool has_hand_cursor(const QWidget &widget)
{
	return widget.testAttribute(Qt::WA_SetCursor) && widget.cursor().shape() == Qt::PointingHandCursor;
}

void send(QWidget &widget, QEvent::Type type)
{
	QEvent event(type);
	QCoreApplication::sendEvent(&widget, &event);
}

struct CursorCase {
	const char *name;
	std::function<QWidget *()> make;
	bool hand;
};

void PrintTo(const CursorCase &c, std::ostream *os)
{
	*os << c.name;
}

class HandCursorTest : public testing::TestWithParam<CursorCase> {};

TEST_P(HandCursorTest, EnterSetsItOnlyWhereItBelongsAndLeaveTakesItAway)
{
	app();
	QWidget window;
	QWidget *widget = GetParam().make();
	widget->setParent(&window);
	window.show();
	send(*widget, QEvent::Enter);
	EXPECT_EQ(has_hand_cursor(*widget), GetParam().hand);
	send(*widget, QEvent::Leave);
	EXPECT_FALSE(widget->testAttribute(Qt::WA_SetCursor));
}

QWidget *with_property(QWidget *widget, const char *name)
{
	widget->setProperty(name, true);
	return widget;
}

INSTANTIATE_TEST_SUITE_P(
	Widgets, HandCursorTest,
	testing::Values(CursorCase{"push_button", [] { return new QPushButton("ok"); }, true},
			CursorCase{"check_box", [] { return new QCheckBox("on"); }, true},
			CursorCase{"slider", [] { return new QSlider; }, true},
			CursorCase{"plain_label", [] { return new QLabel("text"); }, false},
			CursorCase{"label_asking_for_it",
				   [] { return with_property(new QLabel("link"), "showHandCursor"); }, true},
			CursorCase{"button_refusing_it",
				   [] { return with_property(new QPushButton("ok"), "notShowHandCursor"); }, false},
			CursorCase{"label_asking_and_refusing",
				   [] {
					   return with_property(with_property(new QLabel("x"), "showHandCursor"),
								"notShowHandCursor");
				   },
				   false}),
	[](const testing::TestParamInfo<CursorCase> &info) { return std::string(info.param.name); });

TEST(HandCursor, AHiddenButtonGetsNoneAndAVisibleMenuKeepsIt)
{
	app();
	QWidget window;
	auto *hidden = new QPushButton("hidden", &window);
	window.show();
	hidden->hide();
	send(*hidden, QEvent::Enter);
	EXPECT_FALSE(hidden->testAttribute(Qt::WA_SetCursor));

	QMenu menu;
	menu.addAction("item");
	menu.show();
	send(menu, QEvent::Enter);
	ASSERT_TRUE(has_hand_cursor(menu));
	send(menu, QEvent::Leave);
	EXPECT_TRUE(has_hand_cursor(menu)) << "the open menu keeps it";
	menu.hide();
	send(menu, QEvent::Leave);
	EXPECT_FALSE(has_hand_cursor(menu));
}

TEST(TabletProximity, IsSwallowedOnlyOnceAMainWindowExists)
{
	AppWithMainWindow &application = app();
	for (QEvent::Type type : {QEvent::TabletEnterProximity, QEvent::TabletLeaveProximity}) {
		QEvent event(type);
		application.withWindow = false;
		EXPECT_FALSE(application.event(&event)) << type;
		application.withWindow = true;
		EXPECT_TRUE(application.event(&event)) << type;
	}
	QEvent other(QEvent::TabletMove);
	EXPECT_FALSE(application.event(&other));
	application.withWindow = false;
}

class EventCounter : public QObject {
public:
	int seen = 0;
	bool event(QEvent *e) override
	{
		if (e->type() == QEvent::User)
			++seen;
		return QObject::event(e);
	}
};

TEST(Notify, DeliversToLiveObjectsAndDropsEventsForInvalidOnes)
{
	AppWithMainWindow &application = app();
	int announced = 0;
	// The application announces the events of every thread: the counting
	// ends with the case, and only this thread's own events are counted.
	QObject scope;
	QObject::connect(
		&application, &VTOApp::AppNotify, &scope,
		[&](QObject *, QEvent *e) {
			if (e->type() == QEvent::User)
				++announced;
			return true;
		},
		Qt::DirectConnection);

	EventCounter receiver;
	QEvent event(QEvent::User);
	QCoreApplication::sendEvent(&receiver, &event);
	EXPECT_EQ(receiver.seen, 1);

	vto_mark_object_invalid(&receiver);
	EXPECT_FALSE(QCoreApplication::sendEvent(&receiver, &event));
	EXPECT_EQ(receiver.seen, 1);

	vto_mark_object_valid(&receiver);
	QCoreApplication::sendEvent(&receiver, &event);
	EXPECT_EQ(receiver.seen, 2);
	// Announced for every delivery, dropped or not.
	EXPECT_EQ(announced, 3);
}

TEST(Notify, AMarkIsForgottenWithItsObject)
{
	app();
	auto first = std::make_unique<EventCounter>();
	vto_mark_object_invalid(first.get());
	EXPECT_FALSE(vto_object_is_valid(first.get()));
	QObject *address = first.get();
	first.reset();
	EXPECT_TRUE(vto_object_is_valid(address)) << "a later object at the same address is live";
	EXPECT_FALSE(vto_object_is_valid(nullptr));
}

} // namespace

namespace {

TEST(GlobalStyle, ThirdPartyDialogsGetTheStudioSheet)
{
	app();
	EXPECT_TRUE(qApp->styleSheet().contains("QDialog[thirdPlugin=\"true\"]"));

	QDialog plain, third;
	third.setProperty("thirdPlugin", true);
	plain.ensurePolished();
	third.ensurePolished();
	EXPECT_EQ(third.palette().color(QPalette::Window), QColor("#1e1e1f"));
	EXPECT_NE(plain.palette().color(QPalette::Window), QColor("#1e1e1f"));
}

} // namespace

namespace {

// The application object installs its own Qt message handler, for the
// journal: Qt's warnings that a window could not be drawn still fail the case.
TEST(AppMessages, QtsGraphicsWarningsAreStillWatchedBehindTheJournalsHandler)
{
	app();
	qWarning("QRhiGles2: Failed to make context current. Expect bad things to happen.");
	const std::string faults = vto::test::graphicsFaultsSoFar();
	EXPECT_NE(faults.find("QRhiGles2: Failed to make context current"), std::string::npos) << faults;
}

} // namespace
