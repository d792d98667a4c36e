// The context bar's tool bars over Debian's modules and over test source
// types of the system's own kinds, in a main window on the X server: each
// edit is one undo entry, dialogs answered through their hooks.

#include "context-bar-controls.hpp"
#include "locale.hpp"
#include "qt-wrappers.hpp"
#include "source-tree-model.hpp"
#include "source-tree.hpp"
#include "window-basic-main.hpp"

#include "frontend-api/frontend-callbacks.hpp"
#include "main/VTORegionCapture.h"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/settings.h>
#include <libobs-vto/private-data.h>
#include <libwidgetkit/VTOColorDialogView.h>
#include <libwidgetkit/VTOFontDialogView.h>
#include <obs-compat/obs-compat.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace context_bar_controls_test {
namespace {

bool ctl_load_module(const std::string &name)
{
	obs_module_t *module = nullptr;
	const std::string bin = "/usr/lib/x86_64-linux-gnu/obs-plugins/" + name + ".so";
	const std::string data = "/usr/share/obs/obs-plugins/" + name;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

// The getter returns a counted reference to the source's live settings, released here when the
// result goes. Used inside an expression it lasts to the end of that statement, so a string read
// from it must be compared there and not kept.
OBSDataAutoRelease settings_of(obs_source_t *source)
{
	return obs_source_get_settings(source);
}

// Packed as libobs keeps colours, written out here rather than taken from the code.
constexpr long long ctl_packed(int r, int g, int b, int a)
{
	// Red is in the lowest byte and alpha in the highest: (255, 0, 0, 255) is 0xFF0000FF. The
	// widening to long long comes before the shift, because 255 << 24 does not fit into a signed
	// 32 bit int.
	return (long long)r | (long long)g << 8 | (long long)b << 16 | (long long)a << 24;
}

// The timer kind: its state is what the case sets, its messages are kept.
struct TimerState {
	// The captions and flags are handed out when the bar asks for get_timer_state, and are empty
	// and false until a test sets them.
	std::string startText;
	std::string cancelText;
	bool startEnabled = false;
	bool cancelEnabled = false;
	bool startChecked = false;
	bool cancelChecked = false;
	// The JSON text of each message in order of arrival. Text is kept because the message object
	// is only lent for the call.
	std::vector<std::string> received;
};

void register_test_kinds()
{
	// Zeroed first, so that callbacks not named below are null, which libobs takes as not
	// provided.
	obs_source_info timer = {};
	timer.id = "velto_timer_source";
	timer.type = OBS_SOURCE_TYPE_INPUT;
	timer.output_flags = OBS_SOURCE_VIDEO;
	timer.get_name = [](void *) { return "Timer"; };
	// Each source gets its own state, which tests reach through obs_obj_get_data; destroy deletes
	// it with the source.
	timer.create = [](obs_data_t *, obs_source_t *) -> void * { return new TimerState; };
	timer.destroy = [](void *data) { delete static_cast<TimerState *>(data); };
	timer.get_width = [](void *) { return 64u; };
	timer.get_height = [](void *) { return 64u; };
	vto_source_info_ext ext = {};
	ext.set_private_data = [](void *data, obs_data_t *message) {
		static_cast<TimerState *>(data)->received.push_back(obs_data_get_json(message));
	};
	// Question and answer share one object: it arrives with "method" set and the answers are added
	// to it. Another method is left unanswered, so the object goes back unchanged.
	ext.get_private_data = [](void *data, obs_data_t *out) {
		const auto *state = static_cast<TimerState *>(data);
		if (strcmp(obs_data_get_string(out, "method"), "get_timer_state") != 0)
			return;
		obs_data_set_string(out, "start_text", state->startText.c_str());
		obs_data_set_string(out, "cancel_text", state->cancelText.c_str());
		obs_data_set_bool(out, "start_state", state->startEnabled);
		obs_data_set_bool(out, "cancel_state", state->cancelEnabled);
		obs_data_set_bool(out, "start_highlight", state->startChecked);
		obs_data_set_bool(out, "cancel_highlight", state->cancelChecked);
	};
	// The extra callbacks are announced before the kind itself, so they are known by the time a
	// source of it can exist.
	register_vto_source_info(&timer, &ext);
	obs_register_source(&timer);

	for (const char *id : {"velto_region_source", "velto_chatv2_source"}) {
		obs_source_info plain = {};
		plain.id = id;
		plain.type = OBS_SOURCE_TYPE_INPUT;
		plain.output_flags = OBS_SOURCE_VIDEO;
		plain.get_name = [](void *) { return "Plain"; };
		// libobs takes a null from create as a failure, so a kind without state returns the
		// address of a static. Nothing is allocated, and destroy has nothing to free.
		plain.create = [](obs_data_t *, obs_source_t *) -> void * {
			static int instance;
			return &instance;
		};
		plain.destroy = [](void *) {};
		plain.get_width = [](void *) { return 64u; };
		plain.get_height = [](void *) { return 64u; };
		obs_register_source(&plain);
	}

	// A page with the refresh button the bar presses.
	obs_source_info browser = {};
	browser.id = "browser_source";
	browser.type = OBS_SOURCE_TYPE_INPUT;
	browser.output_flags = OBS_SOURCE_VIDEO;
	browser.get_name = [](void *) { return "Browser"; };
	// The source's data is a counter of refresh presses, which the button callback below raises
	// and the test reads.
	browser.create = [](obs_data_t *, obs_source_t *) -> void * { return new int(0); };
	browser.destroy = [](void *data) { delete static_cast<int *>(data); };
	browser.get_width = [](void *) { return 64u; };
	browser.get_height = [](void *) { return 64u; };
	browser.get_properties = [](void *) {
		obs_properties_t *props = obs_properties_create();
		// libobs hands the source's data to a button callback as the last argument, which is how
		// the press finds its counter. The false result says that the properties need not be
		// rebuilt.
		obs_properties_add_button(props, "refreshnocache", "Refresh",
					  [](obs_properties_t *, obs_property_t *, void *presses) {
						  ++*static_cast<int *>(presses);
						  return false;
					  });
		return props;
	};
	obs_register_source(&browser);

	// A device list whose module is not loaded.
	obs_source_info pulse = {};
	pulse.id = "pulse_input_capture";
	pulse.type = OBS_SOURCE_TYPE_INPUT;
	pulse.output_flags = OBS_SOURCE_AUDIO;
	pulse.get_name = [](void *) { return "Pulse"; };
	pulse.create = [](obs_data_t *, obs_source_t *) -> void * {
		static int instance;
		return &instance;
	};
	pulse.destroy = [](void *) {};
	pulse.get_properties = [](void *) {
		obs_properties_t *props = obs_properties_create();
		obs_property_t *list = obs_properties_add_list(props, "device_id", "Device", OBS_COMBO_TYPE_LIST,
							       OBS_COMBO_FORMAT_STRING);
		// The properties do offer one device, so an empty combo box in the bar shows that the list
		// was not taken from them.
		obs_property_list_add_string(list, "Microphone", "mic");
		return props;
	};
	obs_register_source(&pulse);
}

class ContextBarControlsTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		// Set only once the engine runs, so that TearDown knows whether there is an engine to shut
		// down.
		started = true;
		ASSERT_TRUE(vto::test::resetVideo(640, 360));
		vto_declare_global_signals();
		for (const char *module : {"image-source", "linux-capture", "text-freetype2", "obs-ffmpeg"})
			ASSERT_TRUE(ctl_load_module(module)) << module;
		// Sources can be made only from kinds that are registered, so the modules and the test
		// kinds come before the window and the scene.
		register_test_kinds();
		obs_post_load_modules();
		// Answers each alert with Ok at once, so that no message box waits for a user.
		vto::alerts::setHandler([](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::Ok); });
		window = std::make_unique<OBSBasic>();
		auto *toggle = window->findChild<QAction *>(QStringLiteral("toggleContextBar"));
		ASSERT_NE(toggle, nullptr);
		// setChecked acts only on a change, so switching off first makes the second call a real
		// change, whatever state the action started in.
		toggle->setChecked(false);
		toggle->setChecked(true);
		ASSERT_TRUE(window->ContextBarVisible());
		scene = obs_scene_create("Scene");
		window->SetScene(scene);
	}
	void TearDown() override
	{
		// The dialog hooks, the settings file and the alert handler outlive a test, and the hooks
		// may refer to its local variables. They are therefore cleared first, even when the setup
		// failed.
		VTOColorDialogView::setAnswerForTests(nullptr);
		VTOFontDialogView::setAnswerForTests(nullptr);
		set_file_dialog_answer_for_tests(nullptr);
		vto::settings::useFile({});
		vto::alerts::clearHandler();
		if (!started)
			return;
		// The window goes first, while its sources and the engine still exist. Events it left
		// queued are run next, then the scene and the sources are released, and only then does the
		// engine stop.
		window.reset();
		settle();
		scene = nullptr;
		sources.clear();
		vto::test::shutdownEngine();
		// Comes after the window and the engine are gone, so nothing can still call the callbacks
		// it releases.
		ReleaseRetiredFrontendCallbacks();
	}

	static void settle()
	{
		// Several passes, because handling one event can queue the next.
		for (int i = 0; i < 20; ++i)
			QCoreApplication::processEvents();
	}
	OBSSource make(const char *id, const char *name, obs_data_t *settings)
	{
		OBSSourceAutoRelease made = obs_source_create(id, name, settings, nullptr);
		// Keeps a strong reference until TearDown, so a source outlives the variables of the test
		// body and the bars built for it.
		sources.emplace_back(made.Get());
		return made.Get();
	}
	// Added to the scene and selected, as a click in the list would; the
	// bar's widget for it.
	template<typename Bar> Bar *select(obs_source_t *source)
	{
		// The pointer is borrowed from the scene and is used only to find the row again.
		obs_sceneitem_t *item = obs_scene_add(scene, source);
		window->SourceList()->RefreshItems();
		settle();
		SourceTree *tree = window->SourceList();
		const QList<OBSSceneItem> items = tree->ItemList();
		// Looks for the item itself instead of assuming a row, since the list need not follow the
		// order in which sources were added.
		for (int i = 0; i < items.size(); ++i)
			if (items[i].Get() == item)
				tree->selectionModel()->select(tree->GetStm()->index(i, 0),
							       QItemSelectionModel::ClearAndSelect);
		// Counted after the selection, so this relies on the bar refreshing later from the event
		// loop and not within select().
		const int updates = window->ContextBarUpdates();
		EXPECT_TRUE(vto::test::waitUntil([&] { return window->ContextBarUpdates() > updates; }, 5s));
		settle();
		// Null when the bar shows another kind of widget or none, so callers check the result
		// before using it.
		return dynamic_cast<Bar *>(window->ContextBarToolbar());
	}
	QAction *undoAction() const { return window->findChild<QAction *>(QStringLiteral("actionMainUndo")); }
	// Reads the menu action rather than the stack, and so also covers that the action follows the
	// stack.
	bool canUndo() const { return undoAction()->isEnabled(); }
	undo_stack &stack() { return window->UndoStack(); }

	bool started = false;
	std::unique_ptr<OBSBasic> window;
	OBSSceneAutoRelease scene;
	std::vector<OBSSource> sources;
};

TEST_F(ContextBarControlsTest, AColourThroughTheDialogIsOneEntryAndItsUndoLeavesNoTagBehind)
{
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_int(settings, "color", ctl_packed(255, 0, 0, 255));
	OBSSource red = make("color_source", "Red", settings);
	auto *bar = select<ColorSourceToolbar>(red);
	ASSERT_NE(bar, nullptr);
	auto *swatch = bar->findChild<QLabel *>(QStringLiteral("color"));
	ASSERT_NE(swatch, nullptr);
	EXPECT_EQ(swatch->text(), "#ff0000");

	// Cancelled: nothing changes, nothing is recorded.
	VTOColorDialogView::setAnswerForTests(
		[](const QColor &, QWidget *, const QString &, QColorDialog::ColorDialogOptions) { return QColor(); });
	// An invalid QColor is the answer of a cancelled colour dialog, as with
	// QColorDialog::getColor.
	bar->findChild<QPushButton *>(QStringLiteral("choose"))->click();
	EXPECT_FALSE(canUndo());
	EXPECT_EQ(obs_data_get_int(settings_of(red), "color"), ctl_packed(255, 0, 0, 255));

	QColor offered;
	// The hook refers to a local variable, which holds because TearDown removes it before another
	// test can open a dialog.
	VTOColorDialogView::setAnswerForTests(
		[&](const QColor &initial, QWidget *, const QString &, QColorDialog::ColorDialogOptions options) {
			offered = initial;
			EXPECT_TRUE(options & QColorDialog::ShowAlphaChannel);
			return QColor(0, 128, 255, 200);
		});
	bar->findChild<QPushButton *>(QStringLiteral("choose"))->click();
	EXPECT_EQ(offered, QColor(255, 0, 0, 255));
	// The alpha of 200 is stored with the colour, while the swatch text below shows red, green and
	// blue only.
	EXPECT_EQ(obs_data_get_int(settings_of(red), "color"), ctl_packed(0, 128, 255, 200));
	EXPECT_EQ(swatch->text(), "#0080ff");
	ASSERT_TRUE(canUndo());

	stack().undo();
	EXPECT_EQ(obs_data_get_int(settings_of(red), "color"), ctl_packed(255, 0, 0, 255));
	EXPECT_FALSE(obs_data_has_user_value(settings_of(red), "undo_suuid"))
		<< "it would be saved with the collection";
	// A second entry, for instance one for the swatch and one for the settings, would leave undo
	// enabled here.
	EXPECT_FALSE(canUndo()) << "one edit, one entry";
	stack().redo();
	EXPECT_EQ(obs_data_get_int(settings_of(red), "color"), ctl_packed(0, 128, 255, 200));
	// Redo applies stored settings as well, so the tag is looked for after both directions.
	EXPECT_FALSE(obs_data_has_user_value(settings_of(red), "undo_suuid"));
}

struct FontCase {
	const char *what;
	bool bold;
	bool italic;
	bool underline;
	bool strikeOut;
	// The sum of libobs' font bits: bold 1, italic 2, underline 4, strikeout 8. Bold italic is 1 +
	// 2 = 3, and underline with strikeout is 4 + 8 = 12.
	long long flags;
};

TEST_F(ContextBarControlsTest, AFontIsStoredWithItsFlagsAsOneEntry)
{
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "text", "Hello");
	OBSSource text = make("text_ft2_source", "Caption", settings);
	auto *bar = select<TextSourceToolbar>(text);
	ASSERT_NE(bar, nullptr);

	// The three choices go through the same bar one after another. The plain one comes last to
	// show that the flags are replaced: bits added to the earlier ones could never get back to 0.
	for (const FontCase c : {FontCase{"bold italic", true, true, false, false, 3},
				 FontCase{"underline strike", false, false, true, true, 12},
				 FontCase{"plain", false, false, false, false, 0}}) {
		SCOPED_TRACE(c.what);
		VTOFontDialogView::setAnswerForTests(
			[&](bool *ok, const QFont &, QWidget *, const QString &, QFontDialog::FontDialogOptions) {
				*ok = true;
				// A new font each time, so only the attributes of this case are set.
				QFont font(QStringLiteral("DejaVu Sans"), 31);
				font.setBold(c.bold);
				font.setItalic(c.italic);
				font.setUnderline(c.underline);
				font.setStrikeOut(c.strikeOut);
				return font;
			});
		bar->findChild<QPushButton *>(QStringLiteral("selectFont"))->click();
		OBSDataAutoRelease font = obs_data_get_obj(settings_of(text), "font");
		EXPECT_EQ(obs_data_get_int(font, "flags"), c.flags);
		EXPECT_STREQ(obs_data_get_string(font, "face"), "DejaVu Sans");
		EXPECT_EQ(obs_data_get_int(font, "size"), 31);
	}
	// One step back from the plain font must land on the second choice, 12, and not on the
	// settings from before the loop.
	stack().undo();
	OBSDataAutoRelease back = obs_data_get_obj(settings_of(text), "font");
	EXPECT_EQ(obs_data_get_int(back, "flags"), 12) << "each font choice was an entry of its own";

	// Cancelled: the stack keeps its top.
	VTOFontDialogView::setAnswerForTests(
		[](bool *ok, const QFont &initial, QWidget *, const QString &, QFontDialog::FontDialogOptions) {
			*ok = false;
			// The font returned with ok false is the initial one, so the bar has to go by ok and
			// not by whether a font came back.
			return initial;
		});
	bar->findChild<QPushButton *>(QStringLiteral("selectFont"))->click();
	// A new entry would clear what can be redone, so the return to the plain font's 0 shows that
	// the cancelled dialog pushed nothing.
	stack().redo();
	OBSDataAutoRelease redone = obs_data_get_obj(settings_of(text), "font");
	EXPECT_EQ(obs_data_get_int(redone, "flags"), 0) << "the cancel recorded nothing over the redo";
}

TEST_F(ContextBarControlsTest, AFreeTypeColourGoesToBothColoursAndTheBarReadsTheFontBack)
{
	OBSDataAutoRelease font = obs_data_create();
	obs_data_set_string(font, "face", "DejaVu Serif");
	obs_data_set_int(font, "size", 40);
	// Italic and underline, without bold; the three checks on the bar's font below follow from
	// these bits.
	obs_data_set_int(font, "flags", 2 | 4);
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "text", "Hello");
	obs_data_set_obj(settings, "font", font);
	obs_data_set_int(settings, "color1", ctl_packed(1, 2, 3, 255));
	OBSSource text = make("text_ft2_source", "Caption", settings);
	auto *bar = select<TextSourceToolbar>(text);
	ASSERT_NE(bar, nullptr);
	EXPECT_EQ(bar->Font().family(), "DejaVu Serif");
	EXPECT_EQ(bar->Font().pointSize(), 40) << "no size limit on the bar";
	EXPECT_TRUE(bar->Font().italic());
	EXPECT_TRUE(bar->Font().underline());
	EXPECT_FALSE(bar->Font().bold());
	// QColor(1, 2, 3) has full alpha, matching the 255 that was packed into color1.
	EXPECT_EQ(bar->Color(), QColor(1, 2, 3));

	VTOColorDialogView::setAnswerForTests([](const QColor &, QWidget *, const QString &,
						 QColorDialog::ColorDialogOptions) { return QColor(10, 20, 30, 128); });
	bar->findChild<QPushButton *>(QStringLiteral("selectColor"))->click();
	EXPECT_EQ(obs_data_get_int(settings_of(text), "color1"), ctl_packed(10, 20, 30, 128));
	// color2 was not set before, so its value can only come from this choice. The key "color"
	// belongs to another kind of source and must not appear.
	EXPECT_EQ(obs_data_get_int(settings_of(text), "color2"), ctl_packed(10, 20, 30, 128));
	EXPECT_FALSE(obs_data_has_user_value(settings_of(text), "color"));
	stack().undo();
	EXPECT_EQ(obs_data_get_int(settings_of(text), "color1"), ctl_packed(1, 2, 3, 255));
	// Both colours were written, yet a single undo empties the stack, so they form one entry.
	EXPECT_FALSE(canUndo());
}

TEST_F(ContextBarControlsTest, OnlyASingleLineTextThatIsNotReadFromAFileIsEditedInTheBar)
{
	struct Case {
		const char *text;
		bool fromFile;
		bool edited;
	};
	// Numbers the sources, so that each has a name of its own in the scene.
	int n = 0;
	for (const Case c : {Case{"one line", false, true}, Case{"two\nlines", false, false},
			     Case{"from a file", true, false}, Case{nullptr, false, true}}) {
		SCOPED_TRACE(n);
		OBSDataAutoRelease settings = obs_data_create();
		// The null case leaves the key out altogether, which counts as an empty single line and is
		// still edited in the bar.
		if (c.text)
			obs_data_set_string(settings, "text", c.text);
		obs_data_set_bool(settings, "from_file", c.fromFile);
		OBSSource text = make("text_ft2_source", ("Text " + std::to_string(n++)).c_str(), settings);
		auto *bar = select<TextSourceToolbar>(text);
		ASSERT_NE(bar, nullptr);
		EXPECT_EQ(bar->TextEdit() != nullptr, c.edited);
		// isVisibleTo(bar) asks whether the widget would show if the bar did, which does not need
		// the main window to be shown. The empty space and the edit exclude each other.
		EXPECT_EQ(bar->findChild<QFrame *>(QStringLiteral("emptySpace"))->isVisibleTo(bar), !c.edited);
		if (c.edited) {
			EXPECT_EQ(bar->TextEdit()->text(), QString::fromUtf8(c.text ? c.text : ""));
		}
	}
	EXPECT_FALSE(canUndo()) << "filling the edit records nothing";
}

TEST_F(ContextBarControlsTest, TypingAWordIsOneEntryAndAPauseStartsAnother)
{
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "text", "Hello");
	OBSSource text = make("text_ft2_source", "Caption", settings);
	auto *bar = select<TextSourceToolbar>(text);
	ASSERT_NE(bar, nullptr);
	QLineEdit *edit = bar->TextEdit();
	ASSERT_NE(edit, nullptr);
	edit->setFocus();
	// Puts the cursor behind "Hello" without selecting it, so that the typed letters are added and
	// do not replace the text.
	edit->end(false);

	// Six key strokes, each of which reaches the settings at once, but which have to merge into
	// one undo entry.
	QTest::keyClicks(edit, " world");
	EXPECT_STREQ(obs_data_get_string(settings_of(text), "text"), "Hello world");
	// Shortened only after the word is typed. With 50 ms from the start, a slow machine could
	// split the word into several entries.
	stack().set_repeat_window(50ms);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !stack().in_repeat_window(); }, 5s));
	QTest::keyClicks(edit, "!");
	EXPECT_STREQ(obs_data_get_string(settings_of(text), "text"), "Hello world!");

	// The first undo takes back only "!", typed after the pause; the second takes back the six
	// strokes of " world" together.
	stack().undo();
	EXPECT_STREQ(obs_data_get_string(settings_of(text), "text"), "Hello world");
	stack().undo();
	EXPECT_STREQ(obs_data_get_string(settings_of(text), "text"), "Hello");
	EXPECT_FALSE(canUndo()) << "the word was one entry";
	EXPECT_FALSE(obs_data_has_user_value(settings_of(text), "undo_suuid"));
}

TEST_F(ContextBarControlsTest, ACancelledImageDialogRecordsNothingAndAChosenFileIsOneEntry)
{
	// Neither a.png nor b.png is created: the test is about the stored path, not about the
	// picture.
	const QString folder = vto::test::makeTempDir("image-bar");
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "file", (folder + "/a.png").toUtf8().constData());
	OBSSource image = make("image_source", "Picture", settings);
	auto *bar = select<ImageSourceToolbar>(image);
	ASSERT_NE(bar, nullptr);
	auto *path = bar->findChild<QLineEdit *>(QStringLiteral("path"));
	ASSERT_NE(path, nullptr);
	EXPECT_EQ(path->text(), folder + "/a.png");
	EXPECT_EQ(bar->findChild<QLabel *>(QStringLiteral("pathLabel"))->text(), "Image File") << "the module's text";

	QString started;
	// The third argument is where the dialog would start, which has to be the current file. An
	// empty list is the answer of a cancelled dialog.
	set_file_dialog_answer_for_tests([&](const char *, const QString &, const QString &from, const QString &) {
		started = from;
		return QStringList();
	});
	bar->findChild<QPushButton *>(QStringLiteral("browse"))->click();
	EXPECT_EQ(started, folder + "/a.png");
	EXPECT_FALSE(canUndo());
	EXPECT_EQ(path->text(), folder + "/a.png");
	EXPECT_EQ(QString::fromUtf8(obs_data_get_string(settings_of(image), "file")), folder + "/a.png");

	set_file_dialog_answer_for_tests([&](const char *, const QString &, const QString &, const QString &) {
		return QStringList{folder + "/b.png"};
	});
	// The edit and the settings must both take the new path, and the undo below must find one
	// entry only.
	bar->findChild<QPushButton *>(QStringLiteral("browse"))->click();
	EXPECT_EQ(QString::fromUtf8(obs_data_get_string(settings_of(image), "file")), folder + "/b.png");
	EXPECT_EQ(path->text(), folder + "/b.png");
	stack().undo();
	EXPECT_EQ(QString::fromUtf8(obs_data_get_string(settings_of(image), "file")), folder + "/a.png");
	EXPECT_FALSE(canUndo());
}

// The whole list in one line, used as trace text so that a failure shows what the X server
// offered.
QString ctl_items(QComboBox *combo)
{
	QStringList texts;
	for (int i = 0; i < combo->count(); ++i)
		texts << combo->itemText(i);
	return texts.join(QStringLiteral(" | "));
}

// Whether an entry can be chosen is kept in the standard item model, not in the combo box. The
// result is also false for another kind of model or a row that does not exist.
bool ctl_item_enabled(QComboBox *combo, int index)
{
	auto *items = qobject_cast<QStandardItemModel *>(combo->model());
	return items && items->item(index) && items->item(index)->isEnabled();
}

TEST_F(ContextBarControlsTest, AnUnlistedScreenShowsTheDisabledPlaceholderAndAListedChoiceIsOneIntegerEntry)
{
	// xshm lists a screen past the last one itself, disabled; a value it
	// does not list at all gets the bar's placeholder.
	OBSDataAutoRelease settings = obs_data_create();
	// No list entry has the value -1, so the source starts with a setting that the combo box
	// cannot show as one of its own.
	obs_data_set_int(settings, "screen", -1);
	OBSSource capture = make("xshm_input", "Screen capture", settings);
	auto *bar = select<DisplayCaptureToolbar>(capture);
	ASSERT_NE(bar, nullptr);
	EXPECT_EQ(bar->Label()->text(), "Screen");
	EXPECT_EQ(bar->findChild<QPushButton *>(QStringLiteral("activateButton")), nullptr);
	QComboBox *combo = bar->Combo();
	SCOPED_TRACE(ctl_items(combo).toStdString());
	// Row 0 is the placeholder and the listed screens follow it, so at least one screen is needed
	// for the choice below.
	ASSERT_GE(combo->count(), 2) << "the placeholder and the X server's screen";
	EXPECT_EQ(combo->currentIndex(), 0);
	EXPECT_EQ(combo->itemText(0), lookup_text("Basic.Settings.Audio.UnknownAudioDevice"));
	EXPECT_FALSE(ctl_item_enabled(combo, 0));
	EXPECT_TRUE(ctl_item_enabled(combo, 1));
	// Showing the placeholder must not write to the settings; the stored -1 stays until the user
	// picks something.
	EXPECT_FALSE(canUndo());

	// Row 1 is the first real screen, whose value is 0; the placeholder moves it down by one.
	combo->setCurrentIndex(1);
	OBSDataAutoRelease after = settings_of(capture);
	EXPECT_EQ(obs_data_get_int(after, "screen"), 0);
	// obs_data_get_int would also convert a stored double, so the number type is asked from the
	// item itself. The lookup returns a counted item, which has to be released.
	obs_data_item_t *written = obs_data_item_byname(after, "screen");
	EXPECT_EQ(obs_data_item_numtype(written), OBS_DATA_NUM_INT) << "an integer list stays integers";
	obs_data_item_release(&written);
	stack().undo();
	// Undo has to bring back the unlisted value itself and not the nearest listed one.
	EXPECT_EQ(obs_data_get_int(settings_of(capture), "screen"), -1);
	EXPECT_FALSE(canUndo());
}

TEST_F(ContextBarControlsTest, AScreenTheModuleMarksDisabledIsShownSelectedButDisabled)
{
	OBSDataAutoRelease settings = obs_data_create();
	// Past the screens of the test's X server. The module lists this value itself, so the bar
	// finds it and needs no placeholder.
	obs_data_set_int(settings, "screen", 7);
	OBSSource capture = make("xshm_input", "Screen capture", settings);
	auto *bar = select<DisplayCaptureToolbar>(capture);
	ASSERT_NE(bar, nullptr);
	QComboBox *combo = bar->Combo();
	SCOPED_TRACE(ctl_items(combo).toStdString());
	ASSERT_GE(combo->currentIndex(), 0);
	// The entry carries the stored 7, so the setting is shown as it is even though it cannot be
	// chosen again.
	EXPECT_EQ(combo->currentData().toLongLong(), 7);
	EXPECT_FALSE(ctl_item_enabled(combo, combo->currentIndex()));
	EXPECT_NE(combo->itemText(0), lookup_text("Basic.Settings.Audio.UnknownAudioDevice"));

	// A listed screen is current and enabled.
	OBSDataAutoRelease listed = obs_data_create();
	obs_data_set_int(listed, "screen", 0);
	OBSSource second = make("xshm_input", "Screen capture 2", listed);
	// Selecting the second source gives the context bar another widget, so the first bar and its
	// combo box are not used from here on.
	auto *secondBar = select<DisplayCaptureToolbar>(second);
	ASSERT_NE(secondBar, nullptr);
	EXPECT_EQ(secondBar->Combo()->currentData().toLongLong(), 0);
	EXPECT_TRUE(ctl_item_enabled(secondBar->Combo(), secondBar->Combo()->currentIndex()));
}

TEST_F(ContextBarControlsTest, ADeviceListWithoutItsModuleKeepsItsOwnLabelAndAnEmptyList)
{
	OBSSource mic = make("pulse_input_capture", "Mic", nullptr);
	auto *bar = select<AudioCaptureToolbar>(mic);
	ASSERT_NE(bar, nullptr);
	// The text comes from the program's own translations, since there is no module to ask for one.
	EXPECT_EQ(bar->Label()->text(), lookup_text("Device"));
	EXPECT_EQ(bar->Combo()->count(), 0) << "the module gives the list";
}

TEST_F(ContextBarControlsTest, EachKindGetsItsBarAndARemoteMediaFileGetsNone)
{
	OBSDataAutoRelease remote = obs_data_create();
	// A media source with a remote address has no file to browse for, so it is expected to get no
	// bar.
	obs_data_set_bool(remote, "is_local_file", false);
	struct Case {
		const char *id;
		obs_data_t *settings;
		// Gets the widget the context bar shows, which may be null; a qobject_cast to the wrong
		// class also gives null and so counts as false.
		std::function<bool(QWidget *)> expected;
	};
	// The remote file comes last on purpose: the cases before it leave a bar in place, so a null
	// afterwards means that the bar was taken away. The settings pointer is borrowed from the
	// variable above.
	const std::vector<Case> cases = {
		{"xcomposite_input", nullptr, [](QWidget *bar) { return qobject_cast<WindowCaptureToolbar *>(bar); }},
		{"velto_timer_source", nullptr, [](QWidget *bar) { return qobject_cast<TimerSourceToolbar *>(bar); }},
		{"velto_region_source", nullptr,
		 [](QWidget *bar) { return qobject_cast<RegionCaptureToolbar *>(bar); }},
		{"velto_chatv2_source", nullptr,
		 [](QWidget *bar) { return qobject_cast<ChatTemplateSourceToolbar *>(bar); }},
		{"ffmpeg_source", remote, [](QWidget *bar) { return bar == nullptr; }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.id);
		OBSSource source = make(c.id, c.id, c.settings);
		ASSERT_NE(source.Get(), nullptr);
		// Called only for the selection and the wait. The result is read from the window, because
		// for the remote file null is the right answer and not a failure.
		select<QWidget>(source);
		EXPECT_TRUE(c.expected(window->ContextBarToolbar()));
	}
}

TEST_F(ContextBarControlsTest, TheBrowserRefreshPressesTheSourcesButtonAndRecordsNothing)
{
	OBSSource page = make("browser_source", "Page", nullptr);
	auto *bar = select<BrowserToolbar>(page);
	ASSERT_NE(bar, nullptr);
	// Points at the counter that the kind's create callback made; it stays valid while the source
	// is held.
	const int *presses = static_cast<int *>(obs_obj_get_data(page));
	bar->findChild<QPushButton *>(QStringLiteral("refresh"))->click();
	bar->findChild<QPushButton *>(QStringLiteral("refresh"))->click();
	// Two clicks must count as two presses: a bar that refreshed only once, or pressed twice for a
	// click, would miss the number.
	EXPECT_EQ(*presses, 2);
	EXPECT_FALSE(canUndo());
}

TEST_F(ContextBarControlsTest, TheTimerBarShowsTheSourcesStateAndSendsItsClicks)
{
	OBSSource timer = make("velto_timer_source", "Timer", nullptr);
	auto *state = static_cast<TimerState *>(obs_obj_get_data(timer));
	// Filled in before the bar is built, because it reads the state when it is made. Only start is
	// enabled and only cancel is checked, so swapped buttons or swapped flags would show.
	state->startText = "Go";
	state->cancelText = "Stop";
	state->startEnabled = true;
	state->cancelChecked = true;
	auto *bar = select<TimerSourceToolbar>(timer);
	ASSERT_NE(bar, nullptr);
	EXPECT_EQ(bar->StartButton()->text(), "Go") << "the source's caption replaces the bar's";
	EXPECT_EQ(bar->StartButton()->toolTip(), "Go");
	EXPECT_TRUE(bar->StartButton()->isEnabled());
	EXPECT_FALSE(bar->StartButton()->isChecked());
	EXPECT_EQ(bar->CancelButton()->text(), "Stop");
	EXPECT_FALSE(bar->CancelButton()->isEnabled());
	EXPECT_TRUE(bar->CancelButton()->isChecked());

	// Changed without telling the bar, so the new caption can appear only if the bar asks again
	// after its click.
	state->startText = "Pause";
	state->cancelEnabled = true;
	bar->StartButton()->click();
	ASSERT_EQ(state->received.size(), 1u);
	// The message is parsed again from its stored text, which avoids comparing the exact JSON
	// layout.
	OBSDataAutoRelease sent = obs_data_create_from_json(state->received[0].c_str());
	EXPECT_STREQ(obs_data_get_string(sent, "method"), "start_clicked");
	EXPECT_EQ(bar->StartButton()->text(), "Pause") << "read again after the click";
	bar->CancelButton()->click();
	ASSERT_EQ(state->received.size(), 2u);
	OBSDataAutoRelease cancelled = obs_data_create_from_json(state->received[1].c_str());
	EXPECT_STREQ(obs_data_get_string(cancelled, "method"), "cancel_clicked");
	EXPECT_FALSE(canUndo()) << "clicks are not settings";
}

TEST_F(ContextBarControlsTest, ASilentSourceLeavesBothTimerButtonsEmptyAndDisabled)
{
	OBSDataAutoRelease settings = obs_data_create();
	OBSSource silent = make("color_source", "Silent", settings);
	// Built directly, as the context bar would give a colour source its own kind of bar. This
	// source does not answer get_timer_state, so captions and flags come back empty and false.
	TimerSourceToolbar bar(window.get(), silent);
	for (QPushButton *button : {bar.StartButton(), bar.CancelButton()}) {
		EXPECT_TRUE(button->text().isEmpty());
		EXPECT_FALSE(button->isEnabled());
		EXPECT_FALSE(button->isChecked());
	}
}

TEST_F(ContextBarControlsTest, StateMessage26RefreshesOnlyTheBarOfItsOwnSource)
{
	OBSSource a = make("velto_timer_source", "A", nullptr);
	OBSSource b = make("velto_timer_source", "B", nullptr);
	auto *stateA = static_cast<TimerState *>(obs_obj_get_data(a));
	auto *stateB = static_cast<TimerState *>(obs_obj_get_data(b));
	stateA->startText = "A1";
	stateB->startText = "B1";
	// Two bars side by side, which the context bar itself cannot show because it holds one at a
	// time.
	TimerSourceToolbar barA(window.get(), a);
	TimerSourceToolbar barB(window.get(), b);
	// Both states change after the bars have read them, so "A2" or "B2" on a button proves a
	// refresh.
	stateA->startText = "A2";
	stateB->startText = "B2";

	// Raises the engine's global source_notify signal with the source, the message number and a
	// sub code. The call data may allocate, so it is freed after the signal has run.
	const auto notify = [](obs_source_t *source, long long message) {
		calldata_t data = {};
		calldata_set_ptr(&data, "source", source);
		calldata_set_int(&data, "message", message);
		calldata_set_int(&data, "sub_code", 0);
		signal_handler_signal(obs_get_signal_handler(), "source_notify", &data);
		calldata_free(&data);
	};
	// Signal handlers run on the thread that signals, so the bars have to pass the refresh on to
	// the thread that owns the widgets. B's message 25 goes first, so a wrong refresh of B would
	// be queued before the one of A that is waited for.
	std::thread raiser([&] {
		notify(b, 25);
		notify(a, 26);
	});
	raiser.join();
	ASSERT_TRUE(vto::test::waitUntil([&] { return barA.StartButton()->text() == "A2"; }, 5s));
	// Runs what is still queued before checking that nothing happened to B.
	settle();
	EXPECT_EQ(barB.StartButton()->text(), "B1") << "another message for B";

	{
		TimerSourceToolbar gone(window.get(), b);
		// No events are processed between this join and the end of the block, so the bar is
		// destroyed while its refresh is still queued.
		std::thread([&] { notify(b, 26); }).join();
	}
	// The bar that went drops its queued refresh; the one that stays gets its own.
	std::thread([&] { notify(b, 26); }).join();
	ASSERT_TRUE(vto::test::waitUntil([&] { return barB.StartButton()->text() == "B2"; }, 5s));
}

class RegionBarTest : public ContextBarControlsTest {
protected:
	// The capture helper: prints output and exits.
	void useHelper(const QByteArray &output)
	{
		// Writes a small shell script as the capture program and a settings file that names it, so
		// the button runs the script and no one has to drag out a region. Each call makes a new
		// folder, and the latest settings file counts.
		folder = vto::test::makeTempDir("region-bar");
		const QString helper = folder + "/helper";
		// The output is put between single quotes in the script, so it must not contain one
		// itself.
		ASSERT_TRUE(vto::test::writeFile(helper, "#!/bin/sh\nprintf '%s' '" + output + "'\n"));
		// Without the owner's execute permission the script could not be started as a program.
		QFile::setPermissions(helper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
		const QString ini = folder + "/service-settings.ini";
		ASSERT_TRUE(vto::test::writeFile(ini, "[tools]\nregion_capture_program=" + helper.toUtf8() + "\n"));
		// Stays in force until the fixture's TearDown switches back with an empty path.
		vto::settings::useFile(ini);
	}
	QString folder;
};

TEST_F(RegionBarTest, AValidRegionIsStoredAndAnEmptyOneIsNotAndTheCaptureGoesEitherWay)
{
	OBSSource region = make("velto_region_source", "Region", nullptr);
	auto *bar = select<RegionCaptureToolbar>(region);
	ASSERT_NE(bar, nullptr);
	auto *button = bar->findChild<QPushButton *>(QStringLiteral("regionCaptureToolbarBtn"));
	ASSERT_NE(button, nullptr);

	// The helper's four numbers are left, top, width and height. A region without width and height
	// is no selection and must not be stored.
	useHelper("0|0|0|0");
	button->click();
	// The running capture is a child of the bar. It must be there right after the click, and its
	// disappearance is how the test knows that the run is over.
	ASSERT_NE(bar->findChild<VTORegionCapture *>(), nullptr);
	ASSERT_TRUE(vto::test::waitUntil([&] { return bar->findChild<VTORegionCapture *>() == nullptr; }, 10s));
	// Asks for a value set by someone, so a default would not be mistaken for a stored region.
	EXPECT_FALSE(obs_data_has_user_value(settings_of(region), "region_select"));

	// The same bar and button again, which also shows that an empty result does not block the next
	// capture.
	useHelper("10|20|300|200");
	button->click();
	ASSERT_TRUE(vto::test::waitUntil([&] { return bar->findChild<VTORegionCapture *>() == nullptr; }, 10s));
	// The region is stored as one nested object; a null here would mean that nothing was written.
	OBSDataAutoRelease stored = obs_data_get_obj(settings_of(region), "region_select");
	ASSERT_NE(stored.Get(), nullptr);
	EXPECT_EQ(obs_data_get_int(stored, "left"), 10);
	EXPECT_EQ(obs_data_get_int(stored, "top"), 20);
	EXPECT_EQ(obs_data_get_int(stored, "width"), 300);
	EXPECT_EQ(obs_data_get_int(stored, "height"), 200);
}

} // namespace
} // namespace context_bar_controls_test
