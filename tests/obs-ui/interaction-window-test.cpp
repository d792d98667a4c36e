// The interaction window over a test source that records what reaches it:
// pointer mapping, the input it passes on, its size and its title.

#include "collection-fixture.hpp"
#include "frame-app.hpp"

#include "qt-display.hpp"
#include "window-basic-interaction.hpp"

#include <harness/events.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <obs-interaction.h>
#include <util/config-file.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWindow>

#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

// One flat record serves all five callbacks. Fields that a kind does not use keep their defaults,
// so a button of -1 marks a record that is no click.
struct InteractionRecord {
	// The kind has no default, so a record is started by naming it, as in
	// InteractionRecord{InteractionRecord::click}.
	enum Kind { click, move, wheel, key, focus } kind;
	int x = 0, y = 0;
	uint32_t modifiers = 0;
	int button = -1;
	bool up = false;
	int count = 0;
	bool leave = false;
	int xDelta = 0, yDelta = 0;
	std::string text;
	bool focused = false;
};

// Filled in order of arrival. Tests clear it just before they send events, because they check
// sizes and indices.
std::vector<InteractionRecord> g_interaction_records;

void interaction_push(InteractionRecord record)
{
	g_interaction_records.push_back(std::move(record));
}

// SetUp calls this for each case, and the static flag turns the later calls into no-ops.
void register_interaction_test_source()
{
	static bool registered = false;
	if (registered)
		return;
	registered = true;
	obs_source_info info = {};
	info.id = "vto_test_interaction_source";
	info.type = OBS_SOURCE_TYPE_INPUT;
	// libobs passes mouse, key and focus input just to sources that carry the interaction flag;
	// without it the callbacks below would stay silent.
	info.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_INTERACTION;
	info.get_name = [](void *) { return "Interaction test"; };
	// libobs takes a null from create as a failed creation, so a dummy non-null value is returned.
	// It must never be dereferenced, and the callbacks here ignore it.
	info.create = [](obs_data_t *, obs_source_t *) -> void * { return reinterpret_cast<void *>(1); };
	info.destroy = [](void *) {};
	// The mapping figures expected in the tests are worked out from this 1920 x 1080 size.
	info.get_width = [](void *) -> uint32_t { return 1920; };
	info.get_height = [](void *) -> uint32_t { return 1080; };
	// The event is read during the call and its values are copied, so a record does not depend on
	// the pointer afterwards.
	info.mouse_click = [](void *, const obs_mouse_event *event, int32_t type, bool up, uint32_t count) {
		InteractionRecord r{InteractionRecord::click};
		r.x = event->x, r.y = event->y, r.modifiers = event->modifiers, r.button = type, r.up = up;
		r.count = int(count);
		interaction_push(r);
	};
	info.mouse_move = [](void *, const obs_mouse_event *event, bool leave) {
		InteractionRecord r{InteractionRecord::move};
		r.x = event->x, r.y = event->y, r.modifiers = event->modifiers, r.leave = leave;
		interaction_push(r);
	};
	info.mouse_wheel = [](void *, const obs_mouse_event *event, int x, int y) {
		InteractionRecord r{InteractionRecord::wheel};
		r.x = event->x, r.y = event->y, r.modifiers = event->modifiers, r.xDelta = x, r.yDelta = y;
		interaction_push(r);
	};
	info.key_click = [](void *, const obs_key_event *event, bool up) {
		InteractionRecord r{InteractionRecord::key};
		// A null text is stored as an empty string, because building a std::string from a null
		// pointer is undefined.
		r.modifiers = event->modifiers, r.up = up, r.text = event->text ? event->text : "";
		interaction_push(r);
	};
	info.focus = [](void *, bool focus) {
		InteractionRecord r{InteractionRecord::focus};
		r.focused = focus;
		interaction_push(r);
	};
	// libobs copies the structure, so the local may go out of scope. The lambdas capture nothing
	// and therefore convert to plain function pointers.
	obs_register_source(&info);
}

// Adds the recording source and one interaction window to the collection fixture. Setup goes from
// the application to the main window to the source, and teardown runs the other way.
class InteractionWindowTest : public CollectionTest {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(frame_test::freshAppWithTexts());
		CollectionTest::SetUp();
		// A fatal failure in the base SetUp ends just that function, so it is checked here before
		// main is used.
		if (HasFatalFailure())
			return;
		frame_test::frameApp().setMainWindow(main.get());
		register_interaction_test_source();
		source = obs_source_create("vto_test_interaction_source", "Page", nullptr, nullptr);
		ASSERT_TRUE(source);
		// The list is global and may still hold records of an earlier case.
		g_interaction_records.clear();
	}
	void TearDown() override
	{
		// The pointer is null if the window has already been deleted, and deleting null does
		// nothing. The window goes before the source it shows and the main window it was built on.
		delete interaction.data();
		source = nullptr;
		frame_test::frameApp().setMainWindow(nullptr);
		CollectionTest::TearDown();
	}
	OBSBasicInteraction *open()
	{
		// OBSSource takes a reference of its own, so the window and the fixture hold the source
		// independently. TearDown deletes the window remembered here, so a case should open one at
		// a time.
		interaction = new OBSBasicInteraction(main.get(), OBSSource(source.Get()));
		return interaction;
	}
	// The preview made exactly this many pixels.
	QWidget *previewOf(OBSBasicInteraction *window, int cx, int cy)
	{
		OBSQTDisplay *preview = window->Preview();
		// Equal minimum and maximum sizes keep the layout from stretching or shrinking the
		// preview; draining events afterwards lets the new size take effect before it is read.
		preview->setMinimumSize(cx, cy);
		preview->setMaximumSize(cx, cy);
		window->show();
		vto::test::drainEvents();
		EXPECT_EQ(preview->size(), QSize(cx, cy));
		// With a ratio of 1 widget coordinates equal pixels, which the expected positions rely on.
		EXPECT_EQ(preview->devicePixelRatioF(), 1.0);
		return preview;
	}
	// sendEvent delivers at once and does not take ownership, so events can live on the stack and
	// their records are there when it returns.
	static void send(QWidget *target, QEvent *event) { QApplication::sendEvent(target, event); }
	// The button is the one that changed, NoButton for a move, and held is the state after the
	// change. A release of the last button therefore passes NoButton as held.
	static QMouseEvent mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
				 Qt::KeyboardModifiers modifiers = {})
	{
		return QMouseEvent(type, QPointF(at), QPointF(at), button, held, modifiers);
	}

	OBSSourceAutoRelease source;
	QPointer<OBSBasicInteraction> interaction;
};

TEST_F(InteractionWindowTest, PointerPositionsMapIntoTheFittedSource)
{
	// The flag says whether the point lies on the picture. For (500, 500) in 1000 x 1000, x is 500
	// * 1920 / 1000 = 960 and y is (500 - 219) * 1920 / 1000 = 539.52, cut to 539. The right edge,
	// x = 1000, still counts as inside.
	struct Case {
		int cx, cy, x, y;
		bool inside;
		int relX, relY;
	};
	// 1920 x 1080 in 1000 x 1000: scale 1000/1920, bars of 219 above and below.
	// In 1000 x 400: scale 400/1080, bars of 145 left and right.
	const Case cases[] = {
		{1000, 1000, 500, 500, true, 960, 539},   {1000, 1000, 1000, 500, true, 1920, 539},
		{1000, 1000, 0, 219, true, 0, 0},         {1000, 1000, 500, 100, false, 960, -228},
		{1000, 1000, 500, 900, false, 960, 1307}, {1000, 400, 500, 101, true, 958, 272},
		{1000, 400, 100, 101, false, -121, 272},
	};
	OBSBasicInteraction *window = open();
	for (const Case &c : cases) {
		previewOf(window, c.cx, c.cy);
		int relX = 0, relY = 0;
		// The coordinates are checked for outside points as well, since they are computed there
		// too: y = 100 gives (100 - 219) * 1.92 = -228.48, cut towards zero to -228.
		EXPECT_EQ(window->MapToSourceXY(c.x, c.y, relX, relY), c.inside) << c.cx << "x" << c.cy << " " << c.x;
		EXPECT_EQ(relX, c.relX) << c.cx << "x" << c.cy << " " << c.x << "," << c.y;
		EXPECT_EQ(relY, c.relY) << c.cx << "x" << c.cy << " " << c.x << "," << c.y;
	}
}

TEST_F(InteractionWindowTest, ClicksOutsideAreDroppedButReleasesAlwaysReachTheSource)
{
	QWidget *preview = previewOf(open(), 1000, 1000);
	g_interaction_records.clear();
	auto press = mouse(QEvent::MouseButtonPress, {500, 500}, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
	send(preview, &press);
	// y = 10 lies in the upper bar, which is 219 high, so this press must not reach the source.
	auto outsidePress = mouse(QEvent::MouseButtonPress, {500, 10}, Qt::RightButton, Qt::RightButton);
	send(preview, &outsidePress);
	// The same spot, but a release. If it were dropped, the source would believe the left button
	// is still down after a drag off the picture.
	auto outsideRelease = mouse(QEvent::MouseButtonRelease, {500, 10}, Qt::LeftButton, Qt::NoButton);
	send(preview, &outsideRelease);
	auto doubleClick = mouse(QEvent::MouseButtonDblClick, {500, 500}, Qt::MiddleButton, Qt::MiddleButton);
	send(preview, &doubleClick);

	// Only clicks are kept, so a record of another kind cannot shift the indices checked below.
	std::vector<InteractionRecord> clicks;
	for (const InteractionRecord &r : g_interaction_records)
		if (r.kind == InteractionRecord::click)
			clicks.push_back(r);
	// Four events were sent and the press in the bar is dropped, which leaves the press, the
	// release and the double click.
	ASSERT_EQ(clicks.size(), 3u);
	EXPECT_EQ(clicks[0].button, MOUSE_LEFT);
	EXPECT_FALSE(clicks[0].up);
	EXPECT_EQ(clicks[0].count, 1);
	EXPECT_EQ(clicks[0].x, 960);
	EXPECT_EQ(clicks[0].y, 539);
	// The pressed button appears among the modifiers as well as in the button field, joined with
	// Shift.
	EXPECT_EQ(clicks[0].modifiers, uint32_t(INTERACT_MOUSE_LEFT | INTERACT_SHIFT_KEY));
	EXPECT_TRUE(clicks[1].up) << "the release outside";
	EXPECT_EQ(clicks[1].button, MOUSE_LEFT);
	EXPECT_EQ(clicks[2].button, MOUSE_MIDDLE);
	// A double click arrives as one press with a count of 2, not as two records.
	EXPECT_EQ(clicks[2].count, 2);

	// Another button is not consumed and reaches nothing.
	g_interaction_records.clear();
	auto back = mouse(QEvent::MouseButtonPress, {500, 500}, Qt::BackButton, Qt::BackButton);
	send(preview, &back);
	EXPECT_TRUE(g_interaction_records.empty());
}

TEST_F(InteractionWindowTest, MovesOutsideLeaveAndWheelTurnsOutsideAreDropped)
{
	QWidget *preview = previewOf(open(), 1000, 1000);
	g_interaction_records.clear();
	// No button changes during a move, so the right button flag expected below can come just from
	// the held buttons.
	auto inside = mouse(QEvent::MouseMove, {500, 500}, Qt::NoButton, Qt::RightButton);
	send(preview, &inside);
	// Unlike a press, a move in the bar is not dropped: it is passed on with the leave flag set,
	// so the source can end its hover state.
	auto outside = mouse(QEvent::MouseMove, {500, 10}, Qt::NoButton, Qt::NoButton);
	send(preview, &outside);
	QEvent leave(QEvent::Leave);
	send(preview, &leave);
	// The pixel delta is null here, so the angle delta of 120 is what the source should get. The
	// key pad modifier is set to show that it is filtered out while Control stays.
	QWheelEvent wheel(QPointF(500, 500), QPointF(500, 500), QPoint(), QPoint(0, 120), Qt::NoButton,
			  Qt::KeypadModifier | Qt::ControlModifier, Qt::NoScrollPhase, false);
	send(preview, &wheel);
	// Both deltas are given with different values. The expected result is 7 and 0: the pixel x
	// replaces the angle's 15, and the pixel y of 3 is not passed on for this sideways turn.
	QWheelEvent sideways(QPointF(500, 500), QPointF(500, 500), QPoint(7, 3), QPoint(15, 0), Qt::NoButton, {},
			     Qt::NoScrollPhase, false);
	send(preview, &sideways);
	QWheelEvent outsideWheel(QPointF(500, 10), QPointF(500, 10), QPoint(), QPoint(0, 120), Qt::NoButton, {},
				 Qt::NoScrollPhase, false);
	send(preview, &outsideWheel);

	// Six events give five records, because the wheel turn in the bar is dropped.
	ASSERT_EQ(g_interaction_records.size(), 5u);
	const InteractionRecord &in = g_interaction_records[0];
	EXPECT_FALSE(in.leave);
	EXPECT_EQ(in.x, 960);
	EXPECT_EQ(in.modifiers, uint32_t(INTERACT_MOUSE_RIGHT));
	EXPECT_TRUE(g_interaction_records[1].leave);
	// A leave event has no position, so the record carries 0, 0.
	const InteractionRecord &left = g_interaction_records[2];
	EXPECT_TRUE(left.leave);
	EXPECT_EQ(left.x, 0);
	EXPECT_EQ(left.y, 0);
	const InteractionRecord &turn = g_interaction_records[3];
	EXPECT_EQ(turn.kind, InteractionRecord::wheel);
	EXPECT_EQ(turn.yDelta, 120);
	EXPECT_EQ(turn.xDelta, 0);
	EXPECT_EQ(turn.modifiers, uint32_t(INTERACT_CONTROL_KEY)) << "a wheel never carries the key pad";
	const InteractionRecord &side = g_interaction_records[4];
	EXPECT_EQ(side.xDelta, 7) << "the pixel delta wins";
	EXPECT_EQ(side.yDelta, 0);
}

TEST_F(InteractionWindowTest, KeysCarryTheirTextAndModifiersButNeverMeta)
{
	QWidget *preview = previewOf(open(), 400, 400);
	struct Case {
		Qt::KeyboardModifiers held;
		uint32_t flags;
	};
	// The key pad flag is kept for keys, though wheel turns lose it. Meta maps to no flag at all,
	// and the remaining three are joined by OR.
	const Case cases[] = {
		{Qt::KeypadModifier, INTERACT_IS_KEY_PAD},
		{Qt::MetaModifier, 0},
		{Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier,
		 INTERACT_SHIFT_KEY | INTERACT_CONTROL_KEY | INTERACT_ALT_KEY},
	};
	for (const Case &c : cases) {
		g_interaction_records.clear();
		QKeyEvent press(QEvent::KeyPress, Qt::Key_5, c.held, QStringLiteral("5"));
		send(preview, &press);
		QKeyEvent release(QEvent::KeyRelease, Qt::Key_5, c.held, QStringLiteral("5"));
		send(preview, &release);
		// One press and one release per round. Clearing at the top of the loop keeps the indices
		// at 0 and 1.
		ASSERT_EQ(g_interaction_records.size(), 2u);
		EXPECT_EQ(g_interaction_records[0].modifiers, c.flags) << int(c.held);
		EXPECT_EQ(g_interaction_records[0].text, "5");
		EXPECT_FALSE(g_interaction_records[0].up);
		EXPECT_TRUE(g_interaction_records[1].up);
	}
	g_interaction_records.clear();
	QFocusEvent in(QEvent::FocusIn);
	send(preview, &in);
	QFocusEvent out(QEvent::FocusOut);
	send(preview, &out);
	ASSERT_EQ(g_interaction_records.size(), 2u);
	EXPECT_TRUE(g_interaction_records[0].focused);
	EXPECT_FALSE(g_interaction_records[1].focused);
}

TEST_F(InteractionWindowTest, TheStoredSizeIsUsedAbove400AndKeptOnClose)
{
	config_t *config = App()->GlobalConfig();
	// Both sides must exceed 400 for the stored size to count. 400 x 900 and 900 x 400 each fail
	// on one side and give 664 x 562, while 401 x 401 just passes.
	for (const auto &[stored, expected] :
	     {std::pair{QSize(400, 900), QSize(664, 562)}, std::pair{QSize(900, 400), QSize(664, 562)},
	      std::pair{QSize(401, 401), QSize(401, 401)}}) {
		config_set_int(config, "InteractionWindow", "cx", stored.width());
		config_set_int(config, "InteractionWindow", "cy", stored.height());
		// The size is expected right after construction, so the configuration has to be written
		// first. The unique_ptr removes the window before the next round.
		std::unique_ptr<OBSBasicInteraction> window(
			new OBSBasicInteraction(main.get(), OBSSource(source.Get())));
		EXPECT_EQ(window->size(), expected) << stored.width() << "x" << stored.height();
	}
	OBSBasicInteraction *window = open();
	window->show();
	// Resized before the X server has answered the show, the window would
	// take the show's size back from that answer.
	ASSERT_TRUE(vto::test::waitUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); },
					 5s));
	window->resize(700, 650);
	// The new size may also need a round trip to the window system, so events are drained until it
	// holds; closing earlier could store another size.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			vto::test::drainEvents();
			return window->size() == QSize(700, 650);
		},
		5s))
		<< window->width() << "x" << window->height();
	EXPECT_TRUE(window->close());
	EXPECT_EQ(config_get_int(config, "InteractionWindow", "cx"), 700);
	EXPECT_EQ(config_get_int(config, "InteractionWindow", "cy"), 650);
}

TEST_F(InteractionWindowTest, RenameRetitlesAndRemoveClosesTheWindow)
{
	// This window is made by the main window, not by open(), so it is looked up among main's
	// children and the fixture's own pointer stays null.
	main->ShowInteractionWindow(source);
	vto::test::drainEvents();
	auto windows = main->findChildren<OBSBasicInteraction *>();
	ASSERT_EQ(windows.size(), 1);
	QPointer<OBSBasicInteraction> window = windows.front();
	EXPECT_TRUE(window->isVisible());
	EXPECT_EQ(window->windowTitle(), "Interacting with 'Page'");
	obs_source_set_name(source, "Renamed");
	// The new title arrives through a queued call, so the queue has to be drained before the title
	// is read.
	frame_test::drainQueuedCalls();
	EXPECT_EQ(window->windowTitle(), "Interacting with 'Renamed'");

	// A second request replaces the window.
	main->ShowInteractionWindow(source);
	vto::test::drainEvents();
	// The QPointer turns null when the object is destroyed, which proves deletion and not mere
	// hiding.
	EXPECT_TRUE(window.isNull()) << "the first one closed and went";
	windows = main->findChildren<OBSBasicInteraction *>();
	ASSERT_EQ(windows.size(), 1);
	window = windows.front();
	// Removing the source closes the window through later events, so the test polls for up to five
	// seconds.
	obs_source_remove(source);
	EXPECT_TRUE(vto::test::waitUntil([&] { return window.isNull(); }, 5s)) << "closed and deleted";
}

} // namespace
} // namespace obsui_test
