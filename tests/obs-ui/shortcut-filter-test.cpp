// The shortcut filter: which keys and buttons it takes from a widget and
// what it hands to the engine's hotkeys.

#include "config-paths.hpp"
#include "install-tree.hpp"
#include "obs-app.hpp"
#include "shortcut-filter.hpp"

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using obsui_test::obsApp;

namespace {

// The defaulted comparison covers all three fields, so a wrong modifier or a press taken for a
// release fails a case just as a wrong key does.
struct Injected {
	uint32_t modifiers;
	obs_key_t key;
	bool pressed;
	bool operator==(const Injected &) const = default;
};

// Lets a failed comparison print the fields, such as "{mods 0, key ..., down}", where gtest would
// otherwise dump raw bytes.
std::ostream &operator<<(std::ostream &os, const Injected &i)
{
	return os << "{mods " << i.modifiers << ", key " << i.key << (i.pressed ? ", down}" : ", up}");
}

// Takes the engine's place behind the filter. It keeps every call in order, so a case can check
// both that something was injected and that nothing was.
class RecordingSink : public HotkeySink {
public:
	obs_key_t keyFromNativeVirtualKey(int nativeKey) override
	{
		askedFor.push_back(nativeKey);
		// Works for lower-case letters: 'b' - 'a' is 1, which gives OBS_KEY_B. A modifier's symbol
		// such as 0xffe1 would land far outside the letters, so the cases that expect OBS_KEY_NONE
		// also show that this result isn't used for modifier keys.
		return static_cast<obs_key_t>(OBS_KEY_A + (nativeKey - 'a'));
	}
	void inject(obs_key_combination_t combination, bool pressed) override
	{
		injected.push_back({combination.modifiers, combination.key, pressed});
	}

	std::vector<int> askedFor;
	std::vector<Injected> injected;
};

// Counts what gets past the filter.
template<class Base> class Target : public Base {
public:
	using Base::Base;
	int received = 0;

protected:
	// Qt calls event() only after the installed filters have let the event through, so a count of
	// 0 means consumed and 1 means delivered. Other event types are left out of the count, as a
	// widget can get those for reasons of its own.
	bool event(QEvent *e) override
	{
		switch (e->type()) {
		case QEvent::MouseButtonPress:
		case QEvent::MouseButtonRelease:
		case QEvent::KeyPress:
		case QEvent::KeyRelease:
			++received;
			break;
		default:
			break;
		}
		return Base::event(e);
	}
};

// The button is passed both as the cause of the event and as the set of held buttons, for releases
// too.
QMouseEvent mouse(QEvent::Type type, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {})
{
	return QMouseEvent(type, QPointF(5, 5), QPointF(5, 5), button, button, modifiers);
}

// The native key goes into the virtual key slot of QKeyEvent; scan code and native modifiers stay
// 0. Qt's key code and the native key are independent here, so a case can make them disagree.
QKeyEvent key(QEvent::Type type, int qtKey, quint32 nativeKey, Qt::KeyboardModifiers modifiers = {},
	      bool autoRepeat = false)
{
	return QKeyEvent(type, qtKey, modifiers, 0, nativeKey, 0, QString(), autoRepeat);
}

// Being consumed and being injected are separate outcomes: an out-of-focus middle press is
// consumed, yet injects nothing.
struct MouseCase {
	const char *name;
	bool hotkeysInFocus;
	QEvent::Type type;
	Qt::MouseButton button;
	Qt::KeyboardModifiers modifiers;
	bool consumed;
	std::optional<Injected> injected;
};

// gtest finds this by argument lookup and shows the case's name in its messages instead of the
// bytes of the struct.
void PrintTo(const MouseCase &c, std::ostream *os)
{
	*os << c.name;
}

class MouseFilterTest : public testing::TestWithParam<MouseCase> {};

TEST_P(MouseFilterTest, TakesOnlyTheExtraButtons)
{
	const MouseCase &c = GetParam();
	// The application object has to exist before the first widget is constructed.
	obsApp();
	RecordingSink sink;
	Target<QWidget> widget;
	// The focus state comes from the case and not from the application's setting, which keeps the
	// cases independent of the configuration.
	OBSEventFilter filter([&](QObject *watched, QEvent *event) {
		return filter_shortcut_event(watched, event, c.hotkeysInFocus, sink);
	});
	widget.installEventFilter(&filter);

	QMouseEvent event = mouse(c.type, c.button, c.modifiers);
	// sendEvent delivers synchronously, so the counter and the sink are final when it returns.
	QCoreApplication::sendEvent(&widget, &event);

	EXPECT_EQ(widget.received, c.consumed ? 0 : 1);
	if (c.injected) {
		ASSERT_EQ(sink.injected.size(), 1u);
		EXPECT_EQ(sink.injected[0], *c.injected);
	} else {
		EXPECT_TRUE(sink.injected.empty());
	}
}

constexpr auto Press = QEvent::MouseButtonPress;
constexpr auto Release = QEvent::MouseButtonRelease;

// The left button reaches the widget whatever the focus state. The right button does so only in
// focus, and a middle press never does; focus decides whether it is injected. The names become
// part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
	Buttons, MouseFilterTest,
	testing::Values(
		MouseCase{"left_reaches_the_widget", true, Press, Qt::LeftButton, {}, false, std::nullopt},
		MouseCase{"right_reaches_the_widget", true, Press, Qt::RightButton, {}, false, std::nullopt},
		MouseCase{"middle_press", true, Press, Qt::MiddleButton, {}, true, Injected{0, OBS_KEY_MOUSE3, true}},
		MouseCase{"middle_release",
			  true,
			  Release,
			  Qt::MiddleButton,
			  {},
			  true,
			  Injected{0, OBS_KEY_MOUSE3, false}},
		MouseCase{"back_button", true, Press, Qt::BackButton, {}, true, Injected{0, OBS_KEY_MOUSE4, true}},
		MouseCase{"last_extra_button",
			  true,
			  Press,
			  Qt::ExtraButton24,
			  {},
			  true,
			  Injected{0, static_cast<obs_key_t>(459), true}},
		MouseCase{"modifiers_travel", true, Press, Qt::MiddleButton, Qt::ShiftModifier | Qt::ControlModifier,
			  true, Injected{INTERACT_SHIFT_KEY | INTERACT_CONTROL_KEY, OBS_KEY_MOUSE3, true}},
		MouseCase{"out_of_focus_middle_is_swallowed", false, Press, Qt::MiddleButton, {}, true, std::nullopt},
		MouseCase{"out_of_focus_right_is_swallowed", false, Press, Qt::RightButton, {}, true, std::nullopt},
		MouseCase{
			"out_of_focus_left_reaches_the_widget", false, Press, Qt::LeftButton, {}, false, std::nullopt}),
	[](const testing::TestParamInfo<MouseCase> &info) { return std::string(info.param.name); });

// The Qt key matters for Return, Enter and Escape, which a dialog may need itself; the native key
// decides which hotkey is injected. In "return_release_in_dialog_is_taken" the two differ on
// purpose: Key_Return with native 'b' must inject OBS_KEY_B.
struct KeyCase {
	const char *name;
	bool hotkeysInFocus;
	bool inDialog;
	QEvent::Type type;
	int qtKey;
	quint32 nativeKey;
	Qt::KeyboardModifiers modifiers;
	bool autoRepeat;
	bool consumed;
	std::optional<Injected> injected;
};

void PrintTo(const KeyCase &c, std::ostream *os)
{
	*os << c.name;
}

class KeyFilterTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyFilterTest, HandsKeysToTheHotkeys)
{
	const KeyCase &c = GetParam();
	obsApp();
	RecordingSink sink;
	Target<QWidget> widget;
	Target<QDialog> dialog;
	// Both widgets exist in every case, but just the chosen one gets the filter and the event. The
	// other's counter stays 0, which is why the sum below can be compared with 0 or 1.
	QWidget &target = c.inDialog ? static_cast<QWidget &>(dialog) : widget;
	OBSEventFilter filter([&](QObject *watched, QEvent *event) {
		return filter_shortcut_event(watched, event, c.hotkeysInFocus, sink);
	});
	target.installEventFilter(&filter);

	QKeyEvent event = key(c.type, c.qtKey, c.nativeKey, c.modifiers, c.autoRepeat);
	QCoreApplication::sendEvent(&target, &event);

	EXPECT_EQ(widget.received + dialog.received, c.consumed ? 0 : 1);
	if (c.injected) {
		ASSERT_EQ(sink.injected.size(), 1u);
		EXPECT_EQ(sink.injected[0], *c.injected);
	} else {
		EXPECT_TRUE(sink.injected.empty());
	}
}

constexpr auto Down = QEvent::KeyPress;
constexpr auto Up = QEvent::KeyRelease;

// A dialog gets the press of Return and Escape, in or out of focus, but not the release of Return.
// Outside a dialog, Enter is a hotkey like any letter.
INSTANTIATE_TEST_SUITE_P(
	Keys, KeyFilterTest,
	testing::Values(
		// The X11 key symbol reaches libobs, not Qt's key code.
		KeyCase{"letter_press", true, false, Down, Qt::Key_B, 'b', Qt::AltModifier, false, true,
			Injected{INTERACT_ALT_KEY, OBS_KEY_B, true}},
		KeyCase{"letter_release",
			true,
			false,
			Up,
			Qt::Key_B,
			'b',
			{},
			false,
			true,
			Injected{0, OBS_KEY_B, false}},
		KeyCase{"auto_repeat_is_swallowed", true, false, Down, Qt::Key_B, 'b', {}, true, true, std::nullopt},
		// Qt counts a modifier key's own bit as held once it is pressed.
		KeyCase{"modifier_alone_counts_as_modifier",
			true,
			false,
			Down,
			Qt::Key_Shift,
			0xffe1,
			{},
			false,
			true,
			Injected{INTERACT_SHIFT_KEY, OBS_KEY_NONE, true}},
		KeyCase{"meta_modifier",
			true,
			false,
			Down,
			Qt::Key_Meta,
			0xffeb,
			{},
			false,
			true,
			Injected{INTERACT_COMMAND_KEY, OBS_KEY_NONE, true}},
		KeyCase{"out_of_focus_letter_is_swallowed",
			false,
			false,
			Down,
			Qt::Key_B,
			'b',
			{},
			false,
			true,
			std::nullopt},
		KeyCase{"return_press_reaches_the_dialog",
			true,
			true,
			Down,
			Qt::Key_Return,
			'b',
			{},
			false,
			false,
			std::nullopt},
		KeyCase{"escape_press_reaches_the_dialog_out_of_focus",
			false,
			true,
			Down,
			Qt::Key_Escape,
			'b',
			{},
			false,
			false,
			std::nullopt},
		KeyCase{"return_release_in_dialog_is_taken",
			true,
			true,
			Up,
			Qt::Key_Return,
			'b',
			{},
			false,
			true,
			Injected{0, OBS_KEY_B, false}},
		KeyCase{"return_release_out_of_focus_is_swallowed",
			false,
			true,
			Up,
			Qt::Key_Return,
			'b',
			{},
			false,
			true,
			std::nullopt},
		KeyCase{"enter_outside_a_dialog_is_a_hotkey",
			true,
			false,
			Down,
			Qt::Key_Enter,
			'c',
			{},
			false,
			true,
			Injected{0, OBS_KEY_C, true}},
		KeyCase{"escape_outside_a_dialog_out_of_focus_is_swallowed",
			false,
			false,
			Down,
			Qt::Key_Escape,
			'b',
			{},
			false,
			true,
			std::nullopt}),
	[](const testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

// Calls the filter function directly. A result of false is Qt's sign to deliver the event, and it
// has to come back with either focus value.
TEST(ShortcutFilter, OtherEventsPassUntouched)
{
	obsApp();
	RecordingSink sink;
	QWidget widget;
	QEvent enter(QEvent::Enter);
	QEvent focus(QEvent::FocusIn);
	EXPECT_FALSE(filter_shortcut_event(&widget, &enter, true, sink));
	EXPECT_FALSE(filter_shortcut_event(&widget, &focus, false, sink));
	EXPECT_TRUE(sink.injected.empty());
}

TEST(ShortcutFilter, FollowsTheApplicationsFocusSettingWithoutAnEngine)
{
	ASSERT_TRUE(obsApp().MakeUserDirs());
	ASSERT_TRUE(obsApp().InitGlobalConfig());
	config_set_string(obsApp().GlobalConfig(), "General", "HotkeyFocusType", "DisableHotkeysInFocus");
	// The setting is stored first and then applied by this call; the same pair is repeated below
	// when the value changes.
	obsApp().UpdateHotkeyFocusSetting(false);

	Target<QWidget> widget;
	OBSEventFilter *filter = CreateShortcutFilter(&widget);
	// The widget owns the filter as its parent and deletes it, so the test must not.
	EXPECT_EQ(filter->parent(), &widget);
	widget.installEventFilter(filter);

	QMouseEvent middle = mouse(Press, Qt::MiddleButton);
	QCoreApplication::sendEvent(&widget, &middle);
	// The middle press is swallowed and leaves the count at 0; the left press then raises it to 1.
	// Together they show the out-of-focus behaviour.
	EXPECT_EQ(widget.received, 0);
	QMouseEvent left = mouse(Press, Qt::LeftButton);
	QCoreApplication::sendEvent(&widget, &left);
	EXPECT_EQ(widget.received, 1);

	// In focus again: a key goes to the engine's sink, which has nothing to
	// reach yet and must not crash.
	config_set_string(obsApp().GlobalConfig(), "General", "HotkeyFocusType", "NeverDisableHotkeys");
	obsApp().UpdateHotkeyFocusSetting(false);
	QKeyEvent letter = key(Down, Qt::Key_B, 'b');
	QCoreApplication::sendEvent(&widget, &letter);
	// Still 1 from the left press: the key was consumed on its way to the engine's sink.
	EXPECT_EQ(widget.received, 1);
}

} // namespace
