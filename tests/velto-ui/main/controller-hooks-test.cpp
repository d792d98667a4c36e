// The controller's hooks for scenes and sources, on the real engine with the
// studio's own source modules: free names, the region source, deleting with
// undo.

#include "collection-fixture.hpp"
#include "journal-records.hpp"
#include "plugin-modules.h"

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "giphy/GiphyDownloader.h"
#include "giphy/MovieLabel.h"
#include "giphy/VTOGiphyStickerView.h"
#include "giphy/giphy-test-support.hpp"
#include "locale.hpp"
#include "main/VTOBasic.h"
#include "main/VTOBasicProperties.h"
#include "main/platform-viewer-count.hpp"
#include "scene/VTOSceneDataManager.h"
#include "scene/VTOSceneListView.h"
#include "services/fake-giphy.h"
#include "source-tree-model.hpp"
#include "source-tree.hpp"
#include "window-basic-preview.hpp"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/frontend-events.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/private-data.h>
#include <libobs-vto/vto-obs.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTODialogView.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QRect>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <obs-compat/obs-compat.h>
#include <obs-frontend-api.h>

#include <algorithm>
#include <functional>
#include <mutex>

#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace controller_hooks_test {
namespace {

// Opens two protected parts of the main window to the cases: ending the start-up deferral, which
// the fixture does once, and the undo stack, which the cases drive directly.
class StudioWindow : public VTOBasic {
public:
	void endStartup() { EndStartupDeferral(); }
	using OBSBasic::UndoStack;
};

// Runs what is queued on this thread now and returns without waiting. It suits checks that nothing
// further happens; a result that comes from another thread or a timer needs waitUntil.
void drain()
{
	QCoreApplication::sendPostedEvents();
	QCoreApplication::processEvents();
}

// Lists the scene's direct items in libobs order, where a newly added item comes last, so index 1
// is the second one added. Items inside a group are not entered.
std::vector<std::string> item_names(obs_scene_t *scene)
{
	std::vector<std::string> names;
	obs_scene_enum_items(
		scene,
		[](obs_scene_t *, obs_sceneitem_t *item, void *data) {
			static_cast<std::vector<std::string> *>(data)->push_back(
				obs_source_get_name(obs_sceneitem_get_source(item)));
			// Returning true carries the enumeration on; false would stop it after the first item.
			return true;
		},
		&names);
	return names;
}

// What the studio handed to the recording sources, in order.
struct Heard {
	std::string source;
	std::string kind; // "private", "params"
	std::string text;
	// The sub-code handed over with "params"; "private" entries always record 0.
	int code = 0;
};
// The callbacks run on whichever thread hands a source its data, so the list is written and read
// under this lock.
std::mutex g_heardMutex;
std::vector<Heard> g_heard;

std::vector<Heard> heard()
{
	std::lock_guard lock(g_heardMutex);
	// The copy is made under the lock, so a case can walk through it while further entries arrive.
	return g_heard;
}

// The data pointer can be cast to a source because the create callback below returns the source
// itself as its private data.
void hear(void *data, const char *kind, std::string text, int code)
{
	std::lock_guard lock(g_heardMutex);
	g_heard.push_back({obs_source_get_name(static_cast<obs_source_t *>(data)), kind, std::move(text), code});
}

// Sources of the studio's types that only record what they are handed.
const char *const k_recording_ids[] = {"browser_source",      "velto_chat_source",
				       "velto_chatv2_source", "velto_viewer_count_source",
				       "velto_zibbo_sponsor", "velto_background_template_source"};

// Registers the ids with libobs once per process. The callbacks have no captures, since libobs
// takes plain function pointers, so whatever they hear goes into the global list.
void register_recording_types()
{
	static const char *ids[] = {"browser_source",      "velto_chat_source",
				    "velto_chatv2_source", "velto_viewer_count_source",
				    "velto_zibbo_sponsor", "velto_background_template_source"};
	for (const char *id : ids) {
		obs_source_info info = {};
		info.id = id;
		info.type = OBS_SOURCE_TYPE_INPUT;
		info.output_flags = OBS_SOURCE_VIDEO;
		info.get_name = [](void *) { return "Recording"; };
		// The source doubles as its own data, which lets the callbacks report its name and leaves
		// destroy with nothing to free.
		info.create = [](obs_data_t *, obs_source_t *source) -> void * { return source; };
		info.destroy = [](void *) {};
		info.get_width = [](void *) -> uint32_t { return 16; };
		info.get_height = [](void *) -> uint32_t { return 16; };
		info.video_render = [](void *, gs_effect_t *) {};
		vto_source_info_ext ext = {};
		ext.set_private_data = [](void *data, obs_data_t *pd) {
			// Of the private data just the "method" string is kept; data without one is recorded
			// with an empty text.
			hear(data, "private", obs_data_get_string(pd, "method"), 0);
		};
		ext.update_extern_params = [](void *data, calldata_t *params) {
			// The message travels as JSON text in "cjson", with the sub-code of the question it
			// answers beside it.
			hear(data, "params", calldata_string(params, "cjson"), int(calldata_int(params, "sub_code")));
		};
		register_vto_source_info(&info, &ext);
		obs_register_source(&info);
	}
}

// Sets up a real engine scene named "Main" and a studio window with its callbacks connected.
// Questions are answered with Yes and collected in alerts, so a case that wants a refusal has to
// put in its own handler.
class HooksTest : public obsui_test::CollectionTest {
protected:
	void SetUp() override
	{
		CollectionTest::SetUp();
		// A failed assertion in the base SetUp leaves that function alone, so this one has to look
		// for the failure and stop by itself.
		if (HasFatalFailure())
			return;
		for (const char *module : {"velto-sticker-source", "velto-monitor-capture"})
			ASSERT_NE(vto::test::loadStudioModule(module), nullptr) << module;
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request);
			return int(QDialogButtonBox::Yes);
		});
		// As the studio's engine start declares them.
		vto_declare_global_signals();
		// Signals have to be declared before InitOBSCallbacks runs, because libobs refuses a
		// connection to a signal it does not know.
		signal_handler_add(obs_get_signal_handler(),
				   "void source_message(ptr source, int event_type, ptr msg_data)");
		auto *made = new StudioWindow;
		main.reset(made);
		made->InitOBSCallbacks();
		made->endStartup();
		scene = obs_scene_create("Main");
		studio().SetCurrentScene(OBSSource(obs_scene_get_source(scene)), true);
		// The scene change is awaited, so cases can add items to "Main" and find it current from
		// their first line.
		ASSERT_TRUE(vto::test::waitUntil([&] { return current() == scene.Get(); }, 5s));
	}
	void TearDown() override
	{
		// The exiting flag is process-wide and one case sets it, so it is taken back before
		// anything else is torn down.
		vto_set_app_exiting(false);
		scene = nullptr;
		// A properties window still open may ask on its way.
		vto::alerts::setHandler([](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::No); });
		CollectionTest::TearDown();
		// The handler goes last, since closing windows during the base TearDown may still ask. By
		// then it is the one answering No, and no longer the one that writes into this fixture.
		vto::alerts::clearHandler();
	}
	// The cast holds because SetUp placed a StudioWindow in main; it is not valid before that.
	StudioWindow &studio() { return static_cast<StudioWindow &>(window()); }
	obs_scene_t *current()
	{
		OBSSceneAutoRelease now = window().GetCurrentScene();
		// The reference ends with this function, so the returned pointer is good for comparing
		// with the scene the fixture holds, not for keeping.
		return now.Get();
	}

	OBSSceneAutoRelease scene;
	std::vector<vto::alerts::AlertRequest> alerts;
};

// Cases with sources of the studio's own type ids that only record what
// they are handed. libobs cannot take a source type back, and other cases
// register these ids: each of these runs in a process of its own.
class RecordingTest : public HooksTest {
protected:
	void SetUp() override
	{
		HooksTest::SetUp();
		if (HasFatalFailure())
			return;
		register_recording_types();
		std::lock_guard lock(g_heardMutex);
		// The list outlives a case, and starting the studio may already have handed something
		// over; both are dropped here.
		g_heard.clear();
	}
};

TEST_F(HooksTest, ANewSourceTakesTheFirstFreeNameOfItsType)
{
	// The names are built from the type's display name, so the cases do not depend on its wording.
	// With d and "d 3" taken the answer is "d 2": the first gap is filled rather than counting on
	// from the highest number.
	const std::string d = obs_source_get_display_name("color_source");
	const struct {
		std::vector<std::string> existing;
		std::string expected;
	} cases[] = {
		{{}, d}, {{d}, d + " 2"}, {{d, d + " 2"}, d + " 3"}, {{d + " 2"}, d}, {{d, d + " 3"}, d + " 2"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.expected);
		// These references keep the names taken while the source is made, and end with the row so
		// that the next row starts with free names.
		std::vector<OBSSourceAutoRelease> held;
		for (const std::string &name : c.existing)
			held.emplace_back(colorSource(name.c_str()));
		OBSSource made;
		ASSERT_TRUE(studio().CreateSource("color_source", made));
		EXPECT_EQ(obs_source_get_name(made), c.expected);
		// A free name is picked without asking the user.
		EXPECT_TRUE(alerts.empty());
	}
}

TEST_F(HooksTest, ARegionRectangleMakesAFocusedRegionSourceInTheCurrentScene)
{
	// The journal has to run before the call, or the "User add source" record looked up below
	// would not be there.
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("journal")));
	const QRect rect(10, 20, 300, 200);
	// As the region capture calls it, by name.
	ASSERT_TRUE(QMetaObject::invokeMethod(&studio(), "AddSelectRegionSource", Qt::DirectConnection,
					      Q_ARG(const char *, "velto_region_source"), Q_ARG(QRect, rect)));
	const std::vector<std::string> names = item_names(scene);
	ASSERT_EQ(names.size(), 1u);
	OBSSourceAutoRelease source = obs_get_source_by_name(names[0].c_str());
	ASSERT_TRUE(source);
	EXPECT_STREQ(obs_source_get_id(source), "velto_region_source");
	EXPECT_EQ(names[0], obs_source_get_display_name("velto_region_source"));
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	OBSDataAutoRelease region = obs_data_get_obj(settings, "region_select");
	ASSERT_TRUE(region);
	EXPECT_EQ(obs_data_get_int(region, "left"), 10);
	EXPECT_EQ(obs_data_get_int(region, "top"), 20);
	EXPECT_EQ(obs_data_get_int(region, "width"), 300);
	EXPECT_EQ(obs_data_get_int(region, "height"), 200);

	QWidget *properties = studio().getPropertiesWindow();
	ASSERT_NE(properties, nullptr);
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return properties->isActiveWindow() && QApplication::focusWidget() != nullptr; }, 5s));

	drain();
	const auto records = vto::test::journalRecords();
	const auto added = vto::test::findMessage(records, "User add source: velto_region_source");
	ASSERT_FALSE(added.is_null());

	// A second region gets the next free name.
	studio().AddSelectRegionSource("velto_region_source", QRect(0, 0, 50, 50));
	EXPECT_EQ(item_names(scene).size(), 2u);
	EXPECT_EQ(item_names(scene)[1], names[0] + " 2");
}

TEST_F(HooksTest, AnEmptyRectangleCreatesNothing)
{
	// One side of zero is enough to stop it: the rows have zero width, zero height, and both
	// through a null QRect.
	for (const QRect &rect : {QRect(10, 20, 0, 100), QRect(10, 20, 100, 0), QRect()}) {
		studio().AddSelectRegionSource("velto_region_source", rect);
		EXPECT_TRUE(item_names(scene).empty());
	}
	EXPECT_EQ(studio().getPropertiesWindow(), nullptr);
	// Besides the empty scene, no source may be left behind that belongs to no item.
	OBSSourceAutoRelease none = obs_get_source_by_name(obs_source_get_display_name("velto_region_source"));
	EXPECT_FALSE(none);
}

TEST_F(HooksTest, DeletingAnItemAsksThenUndoPutsItBackAndRedoRemovesIt)
{
	OBSSourceAutoRelease fill = colorSource("Fill");
	// The OBSSceneItem holds a reference, so the item stays valid while the studio removes it from
	// the scene.
	OBSSceneItem item = obs_scene_add(scene, fill);
	ASSERT_TRUE(item);
	studio().DeleteSceneItem(item);
	ASSERT_EQ(alerts.size(), 1u) << "asked first";
	EXPECT_TRUE(item_names(scene).empty());

	studio().UndoStack().undo();
	// Undo brings back a new item for the same source name, so the check goes by name and not by
	// the old item pointer.
	ASSERT_TRUE(vto::test::waitUntil([&] { return item_names(scene) == std::vector<std::string>{"Fill"}; }, 5s));
	studio().UndoStack().redo();
	ASSERT_TRUE(vto::test::waitUntil([&] { return item_names(scene).empty(); }, 5s));

	// A declined question removes nothing.
	OBSSceneItem again = obs_scene_add(scene, fill);
	vto::alerts::setHandler([](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::No); });
	studio().DeleteSceneItem(again);
	EXPECT_EQ(item_names(scene), std::vector<std::string>{"Fill"});
}

TEST_F(HooksTest, ARealTimeSwitchDuringALoadWaitsForTheCollectionChange)
{
	// Counts just the real-time notice, so other alerts raised while the collection loads do not
	// disturb the numbers.
	auto tips = [&] {
		return std::count_if(alerts.begin(), alerts.end(), [](const vto::alerts::AlertRequest &a) {
			return a.message == "Scene.Realtime.Limit.Tips";
		});
	};
	{
		// Ten more scenes beside "Main" make eleven, one above the limit of ten that real-time
		// display allows.
		std::vector<OBSSceneAutoRelease> more;
		for (int i = 0; i < 10; ++i)
			more.emplace_back(obs_scene_create(("S" + std::to_string(i)).c_str()));
		ASSERT_TRUE(vto::test::waitUntil([&] { return VTOSceneDataManager::instance()->getSceneCount() == 11; },
						 5s));
		drain();
		ASSERT_TRUE(window().Save(path("eleven.json").c_str()));
		// The scenes are removed once the file is written, and their references end with this
		// block, so the load below builds all eleven from the file and meets no taken names.
		for (auto &s : more)
			obs_source_remove(obs_scene_get_source(s));
		obs_source_remove(obs_scene_get_source(scene));
	}
	// The fixture's own reference to "Main" has to go as well, for the same reason.
	scene = nullptr;
	drain();
	alerts.clear();
	// Mode 0 is the real-time display. The load of eleven scenes has to move the list to mode 1 at
	// once, while the notice about it waits.
	studio().setSceneDisplayMethod(0);
	studio().resize(800, 600);
	studio().show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return studio().isVisible(); }, 5s));

	window().Load(path("eleven.json").c_str(), true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return VTOSceneDataManager::instance()->getSceneCount() == 11; }, 5s));
	ASSERT_TRUE(vto::test::waitUntil([&] { return studio().isSceneDisplayTipPending(); }, 5s));
	drain();
	EXPECT_EQ(tips(), 0) << "not in the middle of the load";
	EXPECT_EQ(qobject_cast<VTOSceneListView *>(studio().SceneList())->sceneDisplayMethod(), 1);

	// The collection event is raised by hand. The first one shows the waiting notice and clears
	// the pending flag, so the second finds nothing to show.
	VTOBasic::frontendEventHandler(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED, &studio());
	EXPECT_EQ(tips(), 1);
	EXPECT_FALSE(studio().isSceneDisplayTipPending());
	VTOBasic::frontendEventHandler(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED, &studio());
	EXPECT_EQ(tips(), 1) << "once";

	// Above ten scenes the menu offers no real time.
	QMenu *menu = studio().createSceneDisplayMethodMenu();
	// Emitting the signal runs whatever is connected to it without opening the menu on screen.
	emit menu->aboutToShow();
	const QList<QAction *> actions = menu->actions();
	ASSERT_EQ(actions.size(), 3);
	EXPECT_FALSE(actions[0]->isEnabled());
	EXPECT_TRUE(actions[1]->isEnabled() && actions[2]->isEnabled());
	delete menu;
}

TEST(DockDetach, ADockFloatedNearItsPlaceMovesTwentyPixelsOff)
{
	// A float counts as near when both axes differ by less than 20. (119, 219) is 19 off on each
	// and goes to (120, 220), which is the docked place plus 20, not the floated one. (80, 219) is
	// 20 off in x and stays where it is.
	const QPoint docked(100, 200);
	const struct {
		QPoint floated;
		QPoint expected;
	} cases[] = {
		{{100, 200}, {120, 220}}, {{119, 219}, {120, 220}}, {{81, 181}, {120, 220}},  {{120, 200}, {120, 200}},
		{{100, 220}, {100, 220}}, {{80, 219}, {80, 219}},   {{300, 500}, {300, 500}},
	};
	for (const auto &c : cases)
		EXPECT_EQ(VTOBasic::detachedPosition(docked, c.floated), c.expected)
			<< c.floated.x() << "," << c.floated.y();
}

// ---- Interaction, removed scenes, side bar, draw pen ----

TEST_F(RecordingTest, InteractionMovesFromOneBrowserSourceToTheNextAndEndsWithTheItem)
{
	OBSSourceAutoRelease a = obs_source_create("browser_source", "A", nullptr, nullptr);
	OBSSourceAutoRelease b = obs_source_create("browser_source", "B", nullptr, nullptr);
	OBSSourceAutoRelease other = colorSource("Other");
	obs_scene_add(scene, a);
	OBSSceneItem itemB = obs_scene_add(scene, b);
	obs_scene_add(scene, other);

	// showSourceInteraction takes its source by reference and can fill it in, so it needs a
	// variable of type OBSSource.
	OBSSource first = a.Get();
	studio().showSourceInteraction(first);
	auto got = heard();
	ASSERT_EQ(got.size(), 2u);
	// The other browser source is told to hide before the chosen one is told to show, even though
	// B never had the interaction. Source name and method are joined, and the method must be
	// spelled "HideInterct" as it is sent.
	EXPECT_EQ(got[0].source + got[0].text, "BHideInterct");
	EXPECT_EQ(got[1].source + got[1].text, "AShowInteract");

	// The selected item's source when none is given.
	{
		// Emptied between the steps so that the next counts cover one step each.
		std::lock_guard lock(g_heardMutex);
		g_heard.clear();
	}
	obs_sceneitem_select(itemB, true);
	// The call below relies on the current item, so the selection must have reached the source
	// list first.
	ASSERT_TRUE(vto::test::waitUntil([&] { return studio().GetCurrentSceneItem() == itemB.Get(); }, 5s));
	OBSSource none;
	studio().showSourceInteraction(none);
	// The empty argument comes back holding the source that was found, here B through its selected
	// item.
	EXPECT_EQ(none.Get(), b.Get());
	got = heard();
	ASSERT_EQ(got.size(), 2u);
	EXPECT_EQ(got[0].source + got[0].text, "AHideInterct");
	EXPECT_EQ(got[1].source + got[1].text, "BShowInteract");

	// Another item's removal leaves it; the item's own ends it, once.
	{
		std::lock_guard lock(g_heardMutex);
		g_heard.clear();
	}
	// False means that a different item still has the interaction. At the end of the case the same
	// call returns true, because none is remembered any more.
	EXPECT_FALSE(studio().releaseInteractionItem(obs_scene_find_source(scene, "Other")));
	EXPECT_TRUE(heard().empty());
	obs_sceneitem_remove(itemB);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !heard().empty(); }, 5s));
	// Once the first message is there, the queue is run dry, so a second hide for the same removal
	// would show up in the count.
	drain();
	got = heard();
	ASSERT_EQ(got.size(), 1u);
	EXPECT_EQ(got[0].source + got[0].text, "BHideInterct");
	EXPECT_TRUE(studio().releaseInteractionItem(obs_scene_find_source(scene, "Other"))) << "none is remembered";
}

TEST_F(HooksTest, ASourceThatTakesInputGetsTheInteractionWindowAndAPageWithoutItNone)
{
	// libobs cannot take a type back, so it is registered only if its display name is not known
	// yet; repeating the case in one process then does not register it twice.
	if (!obs_source_get_display_name("vto_hooks_interaction_source")) {
		obs_source_info info = {};
		info.id = "vto_hooks_interaction_source";
		info.type = OBS_SOURCE_TYPE_INPUT;
		// The interaction flag is what separates this source from the page: it gets a window, the
		// page does not.
		info.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_INTERACTION;
		info.get_name = [](void *) { return "Takes input"; };
		info.create = [](obs_data_t *, obs_source_t *source) -> void * { return source; };
		info.destroy = [](void *) {};
		info.get_width = [](void *) -> uint32_t { return 16; };
		info.get_height = [](void *) -> uint32_t { return 16; };
		info.mouse_click = [](void *, const obs_mouse_event *, int32_t, bool, uint32_t) {};
		obs_register_source(&info);
	}
	// Counts visible dialogs only, since a closed one may remain a child of the studio until it is
	// deleted.
	auto windows = [this] {
		QList<QDialog *> shown;
		for (QDialog *dialog : studio().findChildren<QDialog *>("OBSBasicInteraction"))
			if (dialog->isVisible())
				shown.append(dialog);
		return shown;
	};
	OBSSourceAutoRelease page = obs_source_create("browser_source", "Page", nullptr, nullptr);
	OBSSource plain = page.Get();
	studio().showSourceInteraction(plain);
	EXPECT_TRUE(windows().isEmpty()) << "the page takes its input in its own mode";

	OBSSourceAutoRelease takesInput = obs_source_create("vto_hooks_interaction_source", "Input", nullptr, nullptr);
	OBSSource input = takesInput.Get();
	studio().showSourceInteraction(input);
	ASSERT_EQ(windows().size(), 1);
	EXPECT_EQ(windows().front()->windowTitle(), lookup_text("Basic.InteractionWindow").arg("Input"));
	studio().showSourceInteraction(input);
	drain();
	EXPECT_EQ(windows().size(), 1) << "the earlier window closes";
	for (QDialog *dialog : windows())
		dialog->close();
	drain();
}

TEST_F(HooksTest, TheInteractionWindowSizeTravelsThroughTheBrowserPlugin)
{
	studio().sendInteractionWindowSettings();
	OBSDataAutoRelease sent = vto_plugin_get_private_data("browser_source");
	ASSERT_TRUE(sent);
	EXPECT_TRUE(obs_data_has_user_value(sent, "interaction_cx"));
	EXPECT_TRUE(obs_data_has_user_value(sent, "velto_hwnd"));
	EXPECT_EQ(obs_data_get_string(sent, "font"), studio().font().family().toStdString());
	EXPECT_EQ(vto_plugin_get_private_data("text_ft2_source"), nullptr) << "only the browser plug-in keeps any";
	// The plug-in's private data is global and would reach later cases, so it is emptied again.
	vto_plugin_set_private_data("browser_source", nullptr);
}

TEST_F(HooksTest, RemovingASceneClosesTheWindowsOfItsGroupsSources)
{
	OBSSceneAutoRelease other = obs_scene_create("Other");
	OBSSourceAutoRelease inner = colorSource("Inner");
	obs_sceneitem_t *group = obs_scene_add_group(other, "Group");
	obs_sceneitem_t *innerItem = obs_scene_add(other, inner);
	// The item moves from the scene into the group, so the source now sits one level down. Its
	// windows close only if the removal of the scene also looks inside groups.
	obs_sceneitem_group_add_item(group, innerItem);
	drain();

	studio().CreatePropertiesWindow(inner);
	studio().CreateFiltersWindow(inner);
	ASSERT_NE(studio().PropertiesWindow(), nullptr);
	ASSERT_NE(studio().FiltersWindow(), nullptr);
	obs_source_remove(obs_scene_get_source(other));
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return studio().PropertiesWindow() == nullptr && studio().FiltersWindow() == nullptr; }, 5s));
}

// Counts clicks on one control over the whole journal since it was started, so an expected 1 means
// once in the case so far. Records without fields are passed over.
int step_count(const std::string &controls)
{
	int count = 0;
	for (const auto &record : vto::test::journalRecords())
		count += record.contains("fields") && record["fields"].value("controls", "") == controls &&
			 record["fields"].value("action", "") == "Click";
	return count;
}

TEST_F(HooksTest, SideBarIdsActAsTheirFeaturesAndOthersDoNothing)
{
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("journal")));
	studio().createDrawPenView();
	struct Case {
		int id;
		const char *record; // null: none
		// A function and not a pointer, because several of these windows do not exist until the
		// first press; it is asked again for each check.
		std::function<QWidget *()> window;
	};
	const Case cases[] = {
		{1, "VTOMainView SideBar Beauty Button", nullptr},
		{2, "VTOMainView SideBar Stickers Button", [&] { return studio().giphyStickerWindow(); }},
		{3, "VTOMainView SideBar Music Playlist Button", [&] { return studio().backgroundMusicWindow(); }},
		{7, "VTOMainView sidebar virtualbackground button", nullptr},
		{8, "VTOMainView sidebar velto sticker button", [&] { return studio().veltoStickerWindow(); }},
		{10, "VTOMainView sidebar Drawpen button", [&] { return studio().drawPenWindow(); }},
		{14, nullptr, [&] { return studio().sceneTemplateWindow(); }},
		{15, nullptr, [&] { return studio().browserSettingsWindow(); }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.id);
		studio().OnSideBarButtonClicked(c.id);
		drain();
		if (c.record) {
			// Checked before the second press, which may write a record of its own.
			EXPECT_EQ(step_count(c.record), 1);
		}
		// Ids 1 and 7 have no window to look at here and are checked by their record alone; 14 and
		// 15 have a window and no record.
		if (c.window) {
			ASSERT_NE(c.window(), nullptr);
			EXPECT_FALSE(c.window()->isHidden());
			// A second press hides it again.
			studio().OnSideBarButtonClicked(c.id);
			EXPECT_TRUE(c.window()->isHidden());
		}
	}
	// Not installed here and no page to get it from: the camera app's button
	// says what Linux needs.
	alerts.clear();
	studio().OnSideBarButtonClicked(13);
	drain();
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].kind, "information");
	EXPECT_EQ(alerts[0].message, lookup_text("Main.cam.install.linux"));

	// The size of the whole journal is compared, so a record under any name would be noticed for
	// these ids.
	const size_t before = vto::test::journalRecords().size();
	for (const int id : {6, 11, 17, 0, -1})
		studio().OnSideBarButtonClicked(id);
	drain();
	EXPECT_EQ(vto::test::journalRecords().size(), before) << "no record for 6, 11 or 17";
}

TEST_F(HooksTest, SceneTemplatesShowHideAndToggle)
{
	// 1 makes the window without showing it, 0 shows it and may be repeated, and 2 switches
	// between shown and hidden.
	studio().OnSceneTemplateClicked(1);
	ASSERT_NE(studio().sceneTemplateWindow(), nullptr) << "made, hidden";
	EXPECT_FALSE(studio().sceneTemplateWindow()->isVisible());
	studio().OnSceneTemplateClicked(0);
	studio().OnSceneTemplateClicked(0);
	EXPECT_TRUE(studio().sceneTemplateWindow()->isVisible());
	studio().OnSceneTemplateClicked(2);
	EXPECT_FALSE(studio().sceneTemplateWindow()->isVisible());
	studio().OnSceneTemplateClicked(2);
	EXPECT_TRUE(studio().sceneTemplateWindow()->isVisible());
	// From here requests are ignored, so the window keeps the state it had. TearDown takes the
	// flag back.
	vto_set_app_exiting(true);
	studio().OnSceneTemplateClicked(1);
	EXPECT_TRUE(studio().sceneTemplateWindow()->isVisible()) << "nothing while exiting";
}

TEST_F(HooksTest, TheDrawPenLocksThePreviewAndGivesBackItsSavedLock)
{
	studio().createDrawPenView();
	auto *preview = studio().findChild<OBSBasicPreview *>(QStringLiteral("preview"));
	auto *lock = studio().findChild<QAction *>(QStringLiteral("actionLockPreview"));
	ASSERT_TRUE(preview && lock);
	for (const bool saved : {false, true}) {
		SCOPED_TRACE(saved);
		// Two values are in play: locked is what holds now, savedLocked is what the user chose.
		// With a saved false, locked goes false, true, false while savedLocked stays false
		// throughout.
		preview->locked = preview->savedLocked = saved;
		studio().OnDrawPenClicked();
		EXPECT_TRUE(!studio().drawPenWindow()->isHidden());
		EXPECT_TRUE(preview->locked);
		EXPECT_TRUE(lock->isChecked());
		EXPECT_EQ(preview->savedLocked, saved) << "the user's lock is kept";
		studio().OnDrawPenClicked();
		EXPECT_FALSE(!studio().drawPenWindow()->isHidden());
		EXPECT_EQ(preview->locked, saved);
		EXPECT_EQ(lock->isChecked(), saved);
	}

	// Unlocking the preview while drawing ends the drawing.
	preview->locked = preview->savedLocked = false;
	studio().OnDrawPenClicked();
	ASSERT_TRUE(!studio().drawPenWindow()->isHidden());
	// Triggering the checked lock action while the pen is open unlocks the preview, and a pen over
	// an unlocked preview is not allowed, so the drawing closes with it.
	lock->trigger();
	EXPECT_FALSE(!studio().drawPenWindow()->isHidden());
	EXPECT_FALSE(preview->locked);
}

// ---- Stickers ----

GiphyData giphy(const QString &url = QStringLiteral("https://media.example/g-1.gif"))
{
	// Preview and original differ in size and in address, so a mix-up between the two would show
	// in the settings compared below.
	GiphyData data;
	data.id = QStringLiteral("g-1");
	data.type = QStringLiteral("gif");
	data.title = QStringLiteral("wave");
	data.rating = QStringLiteral("g");
	data.previewSize = QSize(100, 56);
	data.originalSize = QSize(480, 270);
	data.previewUrl = QStringLiteral("https://media.example/g-1-small.gif");
	data.originalUrl = url;
	return data;
}

TEST_F(HooksTest, AGiphyPickWritesItsElevenSettingsIntoANewItem)
{
	// The path goes into the settings as it is given; the case does not create the file.
	studio().OnStickerApply(QStringLiteral("/tmp/none.gif"), giphy());
	const std::vector<std::string> names = item_names(scene);
	ASSERT_EQ(names.size(), 1u);
	OBSSourceAutoRelease sticker = obs_get_source_by_name(names[0].c_str());
	ASSERT_STREQ(obs_source_get_id(sticker), "velto_sticker_source");
	OBSDataAutoRelease s = obs_source_get_settings(sticker);
	EXPECT_STREQ(obs_data_get_string(s, "file"), "/tmp/none.gif");
	EXPECT_STREQ(obs_data_get_string(s, "id"), "g-1");
	EXPECT_STREQ(obs_data_get_string(s, "type"), "gif");
	EXPECT_STREQ(obs_data_get_string(s, "title"), "wave");
	EXPECT_STREQ(obs_data_get_string(s, "rating"), "g");
	EXPECT_EQ(obs_data_get_int(s, "preview_width"), 100);
	EXPECT_EQ(obs_data_get_int(s, "preview_height"), 56);
	EXPECT_EQ(obs_data_get_int(s, "original_width"), 480);
	EXPECT_EQ(obs_data_get_int(s, "original_height"), 270);
	EXPECT_STREQ(obs_data_get_string(s, "preview_url"), "https://media.example/g-1-small.gif");
	EXPECT_STREQ(obs_data_get_string(s, "original_url"), "https://media.example/g-1.gif");

	// The same pick again: the next free name. An empty file: nothing.
	studio().OnStickerApply(QStringLiteral("/tmp/none.gif"), giphy());
	ASSERT_EQ(item_names(scene).size(), 2u);
	EXPECT_EQ(item_names(scene)[1], names[0] + " 2");
	studio().OnStickerApply(QString(), giphy());
	EXPECT_EQ(item_names(scene).size(), 2u);
}

TEST_F(HooksTest, UndoRemovesTheStickerItselfAfterARenameAndRedoKeepsItsItemId)
{
	studio().OnStickerApply(QStringLiteral("/tmp/none.gif"), giphy());
	ASSERT_EQ(item_names(scene).size(), 1u);
	const std::string first = item_names(scene)[0];
	OBSSourceAutoRelease sticker = obs_get_source_by_name(first.c_str());
	// The id is noted before the undo, because redo makes a new item and has to give it this same
	// id for other undo steps to find it.
	const int64_t itemId = obs_sceneitem_get_id(obs_scene_find_source(scene, first.c_str()));
	obs_source_set_name(sticker, "Renamed");
	// The case drops its own reference so that it does not keep the sticker alive past the undo.
	sticker = nullptr;
	// A new source now has the sticker's first name.
	OBSSourceAutoRelease stranger = colorSource(first.c_str());
	obs_scene_add(scene, stranger);

	studio().UndoStack().undo();
	// The name that is left belongs to the colour source. An undo that searched by the first name
	// would have removed that one and kept "Renamed".
	ASSERT_TRUE(vto::test::waitUntil([&] { return item_names(scene) == std::vector<std::string>{first}; }, 5s));
	OBSSourceAutoRelease kept = obs_get_source_by_name(first.c_str());
	EXPECT_EQ(kept.Get(), stranger.Get()) << "the other source of that name stays";
	OBSSourceAutoRelease renamed = obs_get_source_by_name("Renamed");
	// Either outcome is right: the source is gone altogether, or something still holds it and it
	// is marked as removed.
	EXPECT_TRUE(!renamed || obs_source_removed(renamed)) << "the sticker itself is removed";

	studio().UndoStack().redo();
	ASSERT_TRUE(vto::test::waitUntil([&] { return item_names(scene).size() == 2; }, 5s));
	OBSSourceAutoRelease again = obs_get_source_by_name(item_names(scene)[1].c_str());
	ASSERT_STREQ(obs_source_get_id(again), "velto_sticker_source");
	// The re-made sticker comes after the colour source and needs a new name, yet its item carries
	// the id noted at the start.
	EXPECT_EQ(obs_sceneitem_get_id(obs_scene_find_source(scene, obs_source_get_name(again))), itemId);
	// And undo again finds the re-made one.
	studio().UndoStack().undo();
	ASSERT_TRUE(vto::test::waitUntil([&] { return item_names(scene) == std::vector<std::string>{first}; }, 5s));
}

// A server on 127.0.0.1 answering every request with the same body.
class FileServer {
public:
	explicit FileServer(QByteArray body) : body(std::move(body))
	{
		// Port 0 lets the system choose a free one, so parallel runs do not collide; url() reads
		// the chosen port afterwards.
		server.listen(QHostAddress::LocalHost, 0);
		QObject::connect(&server, &QTcpServer::newConnection, [this] {
			// One signal can stand for several waiting connections, so they are taken until none
			// is left.
			while (QTcpSocket *socket = server.nextPendingConnection()) {
				QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
					// A chunk without the blank line that ends the request headers is not answered
					// and not counted.
					if (!socket->readAll().contains("\r\n\r\n"))
						return;
					++requests;
					socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/gif\r\nContent-Length: " +
						      QByteArray::number(this->body.size()) +
						      "\r\nConnection: close\r\n\r\n" + this->body);
					socket->disconnectFromHost();
				});
				// An accepted socket would otherwise live until the server goes; it is deleted
				// once the connection has closed.
				QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
			}
		});
	}
	QString url(const char *path) const
	{
		return QStringLiteral("http://127.0.0.1:%1/%2").arg(server.serverPort()).arg(QLatin1String(path));
	}
	QTcpServer server;
	QByteArray body;
	// One per answered request; the cases use it to prove that a file was not fetched twice.
	int requests = 0;
};

TEST_F(HooksTest, AStickerWithoutItsFileFetchesItOnceAndTakesTheDownloadedPath)
{
	FileServer files("GIF89a-not-really");
	const QString folder = vto::test::useCaseUserFolder() + "/VeltoCast/sticker/cache";
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "id", "g-7");
	obs_data_set_int(settings, "original_width", 480);
	obs_data_set_int(settings, "original_height", 270);
	obs_data_set_string(settings, "original_url", files.url("g-7.gif").toUtf8().constData());
	// Creating the source already asks for its file, since the settings name an address but no
	// file.
	OBSSourceAutoRelease sticker = obs_source_create("velto_sticker_source", "Fetched", settings, nullptr);
	ASSERT_TRUE(sticker);
	// Asked again while the first runs: no second download.
	studio().CreateStickerDownloader(sticker);
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			OBSDataAutoRelease now = obs_source_get_settings(sticker);
			return QString::fromUtf8(obs_data_get_string(now, "file")) == folder + "/g-7_original";
		},
		10s));
	// Creation and the explicit call together lead to a single request. The file is stored under
	// the id plus "_original", without the ending of the address.
	EXPECT_EQ(files.requests, 1);
	QFile saved(folder + "/g-7_original");
	ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
	EXPECT_EQ(saved.readAll(), QByteArray("GIF89a-not-really"));

	// Without an original size the entry stays and nothing is fetched.
	OBSSourceAutoRelease sizeless = obs_source_create("velto_sticker_source", "Sizeless", nullptr, nullptr);
	studio().CreateStickerDownloader(sizeless);
	drain();
	EXPECT_EQ(files.requests, 1);
}

// A sticker removed before its file came, and a new one in the memory it
// had (the allocator hands a freed block out again first): the new one
// fetches its own file, and the old answer writes into nobody.
TEST_F(HooksTest, ANewStickerWhereAGoneOneWasFetchesItsOwnFileAndTheLateAnswerIsDropped)
{
	FileServer files("GIF89a-either");
	const QString folder = vto::test::useCaseUserFolder() + "/VeltoCast/sticker/cache";
	auto create = [&](const char *id) {
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_string(settings, "id", id);
		obs_data_set_int(settings, "original_width", 480);
		obs_data_set_int(settings, "original_height", 270);
		obs_data_set_string(settings, "original_url",
				    files.url((std::string(id) + ".gif").c_str()).toUtf8().constData());
		// The inner object gives up the reference that creation returned, after the outer one has
		// taken its own, so exactly one is left with the caller.
		return OBSSource(
			OBSSourceAutoRelease(obs_source_create("velto_sticker_source", id, settings, nullptr)));
	};
	auto fileOf = [](obs_source_t *source) {
		OBSDataAutoRelease now = obs_source_get_settings(source);
		return QString::fromUtf8(obs_data_get_string(now, "file"));
	};
	OBSSource gone = create("g-old");
	// Kept as a plain number to compare with; the source behind it is gone after the next line and
	// must not be read.
	const void *address = gone.Get();
	gone = nullptr;
	// libobs destroys sources on a queue, so the memory is free for reuse only when that queue is
	// empty.
	ASSERT_TRUE(vto_drain_destroy_queue());
	std::vector<OBSSource> made;
	// Sources are made until one has the old address, 20 at most. All of them stay in the list,
	// since releasing one would hand out its block again in place of the wanted one.
	for (int i = 0; i < 20 && (made.empty() || made.back().Get() != address); ++i)
		made.push_back(create(QString("g-new%1").arg(i).toUtf8().constData()));
	for (const OBSSource &sticker : made) {
		OBSDataAutoRelease settings = obs_source_get_settings(sticker);
		const QString id = QString::fromUtf8(obs_data_get_string(settings, "id"));
		EXPECT_TRUE(
			vto::test::waitUntil([&] { return fileOf(sticker) == folder + "/" + id + "_original"; }, 10s))
			<< id.toStdString() << " has " << fileOf(sticker).toStdString();
	}
	// One request for each new sticker, plus the one the first sticker had sent before it was
	// released.
	EXPECT_EQ(files.requests, int(made.size()) + 1);
	drain();
	// The queue has been run once more, so the late answer for "g-old" would have been written by
	// now if any source had taken it.
	for (const OBSSource &sticker : made)
		EXPECT_FALSE(fileOf(sticker).contains("g-old"));
}

TEST_F(HooksTest, AStickerPickedInTheGiphyPickerIsAddedWithOneUndoAndSavedFirstAmongTheRecent)
{
	const QString user = vto::test::useCaseUserFolder();
	const char key[] = "Mq4Nw7Er2Ty5Ui8Op1As3Df6Gh9Jk0Lz";
	vto::services::FakeGiphy fake{QString::fromLatin1(key)};
	ASSERT_TRUE(fake.start());
	fake.setStickers({{"g1", "wave"}, {"g2", "hello"}});
	const QString ini = vto::test::makeTempDir("settings") + "/service-settings.ini";
	ASSERT_TRUE(vto::test::writeFile(
		ini, QStringLiteral("[giphy]\napi_host=%1\napi_key=%2\n").arg(fake.baseUrl(), key).toUtf8()));
	vto::settings::useFile(ini);
	// The settings file is a process-wide choice, so it is undone at the end of the case even if
	// an assertion stops it early.
	vto::test::atCaseEnd([] { vto::settings::useFile({}); });

	studio().OnStickerClicked();
	auto *picker = qobject_cast<VTOGiphyStickerView *>(studio().giphyStickerWindow());
	ASSERT_NE(picker, nullptr);
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return picker->TrendingLabels().size() == 2 && picker->TrendingLabels()[1]->isVisible(); }, 10s));
	// The second label is clicked, so "g2" in the checks below shows that the pick follows the
	// label and not the first entry. The wait before it makes sure the label is on screen to take
	// the click.
	QTest::mouseClick(picker->TrendingLabels()[1], Qt::LeftButton);

	ASSERT_TRUE(vto::test::waitUntil([&] { return item_names(scene).size() == 1; }, 10s));
	OBSSourceAutoRelease sticker = obs_get_source_by_name(item_names(scene)[0].c_str());
	ASSERT_STREQ(obs_source_get_id(sticker), "velto_sticker_source");
	OBSDataAutoRelease s = obs_source_get_settings(sticker);
	const QString file = QString::fromUtf8(obs_data_get_string(s, "file"));
	EXPECT_EQ(file, user + "/VeltoCast/sticker/cache/g2_original");
	EXPECT_TRUE(vto::test::readFile(file).startsWith("GIF89a"));
	EXPECT_STREQ(obs_data_get_string(s, "id"), "g2");
	// The engine decodes and shows the GIF: the source takes its size.
	EXPECT_TRUE(vto::test::waitUntil([&] { return obs_source_get_width(sticker) == 480; }, 10s));
	// The reference is dropped before the undo at the end, so the case does not hold the sticker.
	sticker = nullptr;

	picker->OnTabClicked(1);
	ASSERT_EQ(picker->RecentLabels().size(), 1);
	EXPECT_EQ(picker->RecentLabels()[0]->StickerData().id, "g2");
	// The signal is sent by hand because the recent list is written to sticker.json when the main
	// window closes, and the window is still needed for the undo.
	emit studio().mainClosing();
	const QJsonObject saved =
		QJsonDocument::fromJson(vto::test::readFile(user + "/VeltoCast/sticker/sticker.json")).object();
	EXPECT_EQ(saved.value("recentList").toArray().first().toObject().value("id").toString(), "g2");

	// One undo entry: one undo takes the sticker away.
	studio().UndoStack().undo();
	ASSERT_TRUE(vto::test::waitUntil([&] { return item_names(scene).empty(); }, 5s));
}

TEST(StickerDownload, OnlyHttpsOrLoopbackHttpIsFetched)
{
	// Scheme and host count together: https may go to other hosts, plain http to loopback alone,
	// and ftp is refused even on 127.0.0.1.
	const struct {
		const char *url;
		bool allowed;
	} cases[] = {
		{"https://media.giphy.com/a.gif", true},
		{"http://127.0.0.1:8080/a.gif", true},
		{"http://localhost/a.gif", true},
		{"http://media.giphy.com/a.gif", false},
		{"file:///etc/passwd", false},
		{"ftp://127.0.0.1/a.gif", false},
		{"", false},
	};
	for (const auto &c : cases)
		EXPECT_EQ(vto::rsm::isAllowedUrl(QUrl(QString::fromUtf8(c.url))), c.allowed) << c.url;
}

class WideHooksTest : public HooksTest {
protected:
	// The canvas size has to be set in the constructor, because the engine is started by SetUp,
	// which runs after it.
	WideHooksTest()
	{
		canvasCx = 1920;
		canvasCy = 1080;
	}
};

TEST_F(WideHooksTest, APortraitReactionStickerFitsInsideTheCanvasAtItsCentre)
{
	ASSERT_NE(vto::test::loadEngineModule("obs-ffmpeg"), nullptr);
	const QString clip = vto::test::makeTempDir("clips") + "/tall.mp4";
	QProcess ffmpeg;
	// Makes a half-second clip of 1080x1920. The ffmpeg program with libx264 must be installed; if
	// it does not start, the wait below returns false and the case stops.
	ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "color=red:s=1080x1920:d=0.5",
						"-c:v", "libx264", "-pix_fmt", "yuv420p", clip});
	ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);

	StickerHandleResult data;
	// The same clip serves both orientations, so the sticker is portrait whichever of them is
	// chosen for the canvas.
	data.landscapeVideo = clip;
	data.portraitVideo = clip;
	data.id = QStringLiteral("r-1");
	data.groupId = QStringLiteral("c-1");
	data.version = 3;
	studio().OnVELTOStickerApplied(data);
	ASSERT_EQ(item_names(scene).size(), 1u);
	obs_sceneitem_t *item = obs_scene_find_source(scene, item_names(scene)[0].c_str());
	obs_source_t *sticker = obs_sceneitem_get_source(item);
	ASSERT_STREQ(obs_source_get_id(sticker), "velto_sticker_reaction");
	obs_transform_info info = {};
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			obs_sceneitem_get_info2(item, &info);
			// The size is known only after the clip has been opened, and the item is placed then;
			// until that moment the position is still 0.
			return info.pos.x != 0.0f;
		},
		5s));
	EXPECT_EQ(obs_source_get_width(sticker), 1080u);
	// The smaller ratio wins: 1920 / 1080 is about 1.78 across and 1080 / 1920 is 0.5625 down, so
	// the clip is shown 607.5 wide and 1080 high.
	EXPECT_FLOAT_EQ(info.scale.x, 1080.0f / 1920.0f);
	EXPECT_FLOAT_EQ(info.scale.y, 1080.0f / 1920.0f);
	EXPECT_FLOAT_EQ(info.pos.x, 960.0f);
	EXPECT_FLOAT_EQ(info.pos.y, 540.0f);
	// With centre alignment the position names the middle of the item, so (960, 540) is the centre
	// of the 1920x1080 canvas at any scale.
	EXPECT_EQ(info.alignment, uint32_t(OBS_ALIGN_CENTER));
	EXPECT_EQ(info.bounds_type, OBS_BOUNDS_NONE);
	OBSDataAutoRelease priv = obs_source_get_private_settings(sticker);
	EXPECT_EQ(obs_data_get_string(priv, "portraitVideo"), clip.toStdString());
	EXPECT_STREQ(obs_data_get_string(priv, "resourceId"), "r-1");
	EXPECT_STREQ(obs_data_get_string(priv, "category"), "c-1");
	EXPECT_EQ(obs_data_get_int(priv, "version"), 3);

	// Without a size of its own: visible, the default transform.
	studio().OnVELTOStickerApplied(StickerHandleResult{});
	ASSERT_EQ(item_names(scene).size(), 2u);
	obs_sceneitem_t *plain = obs_scene_find_source(scene, item_names(scene)[1].c_str());
	obs_sceneitem_get_info2(plain, &info);
	EXPECT_TRUE(obs_sceneitem_visible(plain));
	EXPECT_FLOAT_EQ(info.scale.x, 1.0f);
	EXPECT_FLOAT_EQ(info.pos.x, 0.0f);
}

// ---- Live data: viewer count, chat, sponsor ----

QVariantMap channel(const char *uuid, QVariant dataType, const char *fixed, const char *line, int viewers)
{
	// Makes a channel that is selected, which user status 1 stands for. A case that needs an
	// unselected one overwrites the status with 2.
	QVariantMap record{{channel_data::g_channelUUID, QString::fromUtf8(uuid)},
			   {channel_data::g_channelUserStatus, 1},
			   {QStringLiteral("fix_platform_name"), QString::fromUtf8(fixed)},
			   {channel_data::g_displayLine1, QString::fromUtf8(line)},
			   {channel_data::g_viewers, QString::number(viewers)}};
	// An invalid variant leaves the key out entirely; a channel without a data type is a case of
	// its own and is treated as custom RTMP.
	if (dataType.isValid())
		record.insert(channel_data::g_data_type, dataType);
	return record;
}

QJsonObject viewer_data()
{
	const QJsonObject root = QJsonDocument::fromJson(viewer_count_json()).object();
	EXPECT_EQ(root.value("type").toString(), QStringLiteral("viewerCount"));
	return root.value("data").toObject();
}

TEST_F(RecordingTest, TheViewerCountListsTheSelectedPlatformChannelsOnly)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	// The channel store is one object for the whole process, so it is emptied before the case and
	// again after it.
	store->clearAll();
	QJsonObject data = viewer_data();
	// The key is spelled "visiable" in the message itself. It is true with no channel at all,
	// false with custom RTMP alone, and true again once a countable channel is selected.
	EXPECT_TRUE(data.value("visiable").toBool()) << "no channel at all";
	EXPECT_TRUE(data.value("platforms").toArray().isEmpty());

	store->addChannelInfo(channel("u1", QVariant(), "", "rtmp a", 0), false);
	store->addChannelInfo(channel("u2", 3, "", "rtmp b", 0), false);
	data = viewer_data();
	EXPECT_FALSE(data.value("visiable").toBool()) << "only custom RTMP";
	EXPECT_TRUE(data.value("platforms").toArray().isEmpty());

	store->addChannelInfo(channel("u3", 1, "GAVO", "community", 9), false);
	store->addChannelInfo(channel("u4", 1, "TORVU Cloud B2B", "cloud", 12), false);
	QVariantMap off = channel("u6", 1, "YouTube", "not selected", 1);
	// Status 2 means not selected, so this channel is left out although its type and name would
	// count.
	off.insert(channel_data::g_channelUserStatus, 2);
	store->addChannelInfo(off, false);
	data = viewer_data();
	EXPECT_TRUE(data.value("visiable").toBool());
	const QJsonArray platforms = data.value("platforms").toArray();
	ASSERT_EQ(platforms.size(), 1) << "GAVO, RTMP and unselected left out";
	EXPECT_EQ(platforms[0].toObject().value("platform").toString(), QStringLiteral("TORVU Cloud B2B"));
	EXPECT_EQ(platforms[0].toObject().value("name").toString(), QStringLiteral("cloud"));
	EXPECT_EQ(platforms[0].toObject().value("viewerCount").toInt(), 12);
	EXPECT_TRUE(platforms[0].toObject().contains("icon"));

	// A viewer-count source asking (message 20) is answered at once with its code.
	OBSSourceAutoRelease counter = obs_source_create("velto_viewer_count_source", "Counter", nullptr, nullptr);
	calldata_t cd = {};
	calldata_set_ptr(&cd, "source", counter.Get());
	calldata_set_int(&cd, "message", 20);
	calldata_set_int(&cd, "sub_code", 7);
	signal_handler_signal(obs_get_signal_handler(), "source_notify", &cd);
	calldata_free(&cd);
	// The signal runs its handlers before it returns, so the answer can be read at once. It
	// carries sub-code 7 back, which ties it to the question.
	const auto got = heard();
	ASSERT_EQ(got.size(), 1u) << "not streaming: the counts only";
	EXPECT_EQ(got[0].code, 7);
	EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(got[0].text)).object().value("data").toObject(),
		  data);
	store->clearAll();
}

TEST(ViewerCount, ChannelsAreClassifiedByDataTypeAndFixedName)
{
	const struct {
		QVariant type;
		const char *fixed;
		int kind;
		const char *platform;
	} cases[] = {
		{QVariant(), "", 4, "Custom RTMP"},
		{3, "x", 4, "Custom RTMP"},
		{7, "x", 4, "Custom RTMP"},
		{1, "GAVO", 2, "GAVO"},
		{1, "YouTube", 1, "YouTube"},
		{1, "", 1, ""},
		{0, "x", 1, "kept"},
		{2, "x", 1, "kept"},
		{-1, "x", 1, "kept"},
	};
	for (const auto &c : cases) {
		// The preset text shows when the platform is left alone: types 0, 2 and -1 keep it, 1
		// writes the fixed name even when that is empty, and 3, 7 or no type write "Custom RTMP".
		QString platform = QStringLiteral("kept");
		EXPECT_EQ(chat_viewer_channel_kind(platform, channel("u", c.type, c.fixed, "", 0)), c.kind)
			<< c.type.toInt();
		EXPECT_EQ(platform.toStdString(), c.platform) << c.type.toInt();
	}
}

TEST(ViewerCount, TheSupportCodeNamesWhatCannotCount)
{
	const QVariantMap listed = channel("a", 1, "YouTube", "", 0);
	const QVariantMap gavo = channel("g", 1, "GAVO", "", 0);
	const QVariantMap rtmp = channel("r", 3, "x", "", 0);
	const struct {
		QList<QVariantMap> channels;
		// GAVO gives 2 and RTMP gives 4, added once however many there are; 1 appears when neither
		// is present. With a listed channel among several, 8192 is added: listed, GAVO and RTMP
		// give 8192 + 2 + 4 = 8198.
		int code;
	} cases[] = {
		{{}, 0},
		{{listed}, 1},
		{{gavo}, 2},
		{{rtmp}, 4},
		{{listed, listed}, 8193},
		{{listed, gavo}, 8194},
		{{rtmp, listed}, 8196},
		{{listed, gavo, rtmp}, 8198},
		{{gavo, gavo}, 2},
		{{rtmp, rtmp}, 4},
		{{gavo, rtmp}, 6},
	};
	for (const auto &c : cases)
		EXPECT_EQ(viewer_count_support_code(c.channels), c.code) << c.channels.size() << " channels";
}

TEST(ChatSettings, TheMessageFollowsTheSourceTypeTheLiveAndItsSequences)
{
	const struct {
		bool v2;
		int live;
		int first, second;
		bool loading;
		// QJsonObject keeps its keys sorted, so the compact text can be compared as a whole. A
		// sequence of 0 is left out: first 0 and second 5 give videoSeqs [5] and no videoSeq,
		// while first 12 gives both, once as text and once as a number.
		const char *expected;
	} cases[] = {
		{true, 0, 0, 0, false, R"({"QUIB_SES":"c","isShowFake":true,"singlePlatform":false,"userCode":"u"})"},
		{false, 0, 0, 0, false, R"({"QUIB_SES":"c","preview":"1","singlePlatform":false,"userCode":"u"})"},
		{false, 0, 0, 0, true, R"({"QUIB_SES":"c","preview":"0","singlePlatform":false,"userCode":"u"})"},
		{true, 2, 12, 0, false,
		 R"({"QUIB_SES":"c","isShowFake":false,"singlePlatform":true,"userCode":"u","videoSeq":"12","videoSeqs":[12]})"},
		{false, 2, 0, 5, false,
		 R"({"QUIB_SES":"c","preview":"0","singlePlatform":true,"userCode":"u","videoSeqs":[5]})"},
	};
	for (const auto &c : cases) {
		ChatSettingInputs in;
		in.v2 = c.v2;
		in.liveStatus = c.live;
		// One chat channel, which makes singlePlatform true in the live rows; with live status 0
		// it stays false all the same.
		in.chatChannels = 1;
		in.firstSeq = c.first;
		in.secondSeq = c.second;
		in.loading = c.loading;
		in.cookie = "c";
		in.userCode = QStringLiteral("u");
		const QJsonObject root = QJsonDocument::fromJson(chat_source_settings_json(in)).object();
		EXPECT_EQ(root.value("type").toString(), QStringLiteral("setting"));
		EXPECT_EQ(QJsonDocument(root.value("data").toObject()).toJson(QJsonDocument::Compact).toStdString(),
			  c.expected);
	}
	ChatSettingInputs zorp;
	zorp.v2 = true;
	// The name "Acme" does not become part of the icon entry, which is keyed "zorp" whatever the
	// service is called.
	zorp.zorpServiceName = QStringLiteral("Acme");
	zorp.zorpLogo = QStringLiteral("https://logo/x.png");
	EXPECT_EQ(QJsonDocument::fromJson(chat_source_settings_json(zorp))
			  .object()
			  .value("data")
			  .toObject()
			  .value("platformIcons")
			  .toString(),
		  QStringLiteral("zorp=https://logo/x.png"));
}

// A chat overlay made while the start-up loads its collection is told to
// wait (no sample); once the load is done it hears that nothing is live, or
// it stayed blank until the first live.
TEST_F(RecordingTest, ChatOverlaysHearThatNothingIsLiveOnceTheStartUpLoadIsDone)
{
	OBSSourceAutoRelease chat2 = obs_source_create("velto_chatv2_source", "Chat2", nullptr, nullptr);
	OBSSourceAutoRelease page = obs_source_create("browser_source", "Page", nullptr, nullptr);
	// The end of the start-up load is raised by hand; the overlay must hear its settings without
	// asking for them.
	VTOBasic::frontendEventHandler(OBS_FRONTEND_EVENT_FINISHED_LOADING, &studio());
	drain();
	const auto got = heard();
	std::vector<QJsonObject> settings;
	for (const Heard &h : got) {
		EXPECT_EQ(h.source, "Chat2") << "only chat overlays are told";
		const QJsonObject message = QJsonDocument::fromJson(QByteArray::fromStdString(h.text)).object();
		// Other messages to the overlay are allowed and skipped; exactly one of them may be the
		// settings.
		if (h.kind == "params" && message.value("type") == "setting")
			settings.push_back(message.value("data").toObject());
	}
	ASSERT_EQ(settings.size(), 1u);
	EXPECT_EQ(settings.front().value("isShowFake"), QJsonValue(true));
}

TEST_F(RecordingTest, OnlyChatSourcesAreHandedTheChatSettings)
{
	OBSSourceAutoRelease chat = obs_source_create("velto_chat_source", "Chat", nullptr, nullptr);
	OBSSourceAutoRelease chat2 = obs_source_create("velto_chatv2_source", "Chat2", nullptr, nullptr);
	OBSSourceAutoRelease foreign = obs_source_create("browser_source", "Page", nullptr, nullptr);
	for (obs_source_t *source : {chat.Get(), chat2.Get(), foreign.Get()}) {
		calldata_t cd = {};
		calldata_set_ptr(&cd, "source", source);
		calldata_set_int(&cd, "message", 13);
		calldata_set_int(&cd, "sub_code", 1);
		signal_handler_signal(obs_get_signal_handler(), "source_notify", &cd);
		calldata_free(&cd);
	}
	ASSERT_TRUE(vto::test::waitUntil([&] { return heard().size() >= 2; }, 5s));
	// Two answers are awaited, then the queue is run dry, so a wrong third one for the page would
	// be seen.
	drain();
	const auto got = heard();
	ASSERT_EQ(got.size(), 2u) << "the page that is no chat source gets nothing";
	for (const Heard &h : got) {
		EXPECT_EQ(h.code, 1);
		const QJsonObject data =
			QJsonDocument::fromJson(QByteArray::fromStdString(h.text)).object().value("data").toObject();
		EXPECT_TRUE(data.contains("QUIB_SES"));
		// The two chat types differ in one key: velto_chatv2_source is told isShowFake,
		// velto_chat_source is told preview, and neither gets both.
		EXPECT_EQ(data.contains("isShowFake"), h.source == "Chat2") << h.source;
		EXPECT_EQ(data.contains("preview"), h.source == "Chat") << h.source;
	}
	// Code 3 while not streaming, and an unknown code: nothing.
	handle_chat_source_notify(chat, 3);
	handle_chat_source_notify(chat, 9);
	EXPECT_EQ(heard().size(), 2u);
}

// The stand-in stores nothing, so its size reads as none: the smallest view.
TEST_F(RecordingTest, AChatTemplateAskingForItsSizeBringsItsOpenViewBack)
{
	OBSSourceAutoRelease chat2 = obs_source_create("velto_chatv2_source", "Chat2", nullptr, nullptr);
	obs_sceneitem_t *item = obs_scene_add(scene, chat2);
	SourceTree *tree = window().SourceList();
	// The resize command works on the item selected in the source list, so the row has to exist
	// there before it can be selected.
	ASSERT_TRUE(vto::test::waitUntil([&] { return tree->GetStm()->Items().indexOf(OBSSceneItem(item)) >= 0; }, 5s));
	tree->selectionModel()->select(tree->GetStm()->index(tree->GetStm()->Items().indexOf(OBSSceneItem(item)), 0),
				       QItemSelectionModel::ClearAndSelect);
	window().OnResizeCTClicked();
	VTODialogView *view = window().ChatTemplateView();
	ASSERT_TRUE(view);
	ASSERT_TRUE(QTest::qWaitForWindowExposed(view, 5000));
	EXPECT_EQ(view->size(), QSize(150, 106));

	// Made larger on purpose: the return to 150x106 at the end then proves that the question about
	// the size acted on the open view.
	view->resize(300, 236);
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			for (const Heard &h : heard())
				if (h.source == "Chat2" && h.kind == "private")
					return true;
			return false;
		},
		5s));
	calldata_t cd = {};
	calldata_set_ptr(&cd, "source", chat2.Get());
	calldata_set_int(&cd, "message", 13);
	// Sub-code 4 is the question about the size. It is sent after the private data of the resize
	// has been heard, so the two do not cross.
	calldata_set_int(&cd, "sub_code", 4);
	signal_handler_signal(obs_get_signal_handler(), "source_notify", &cd);
	calldata_free(&cd);
	EXPECT_TRUE(vto::test::waitUntil([&] { return view->size() == QSize(150, 106); }, 5s));
}

TEST_F(HooksTest, TheLiveEndReachesTheChatAndViewerCountPages)
{
	std::vector<std::pair<QString, QString>> pages;
	VTOPageSink sink;
	sink.deliver = [&](const QString &event, const QString &message) { pages.emplace_back(event, message); };
	const int id = vto_frontend_add_page_sink(sink);
	VTOBasic::frontendEventHandler(OBS_FRONTEND_EVENT_STREAMING_STOPPED, &studio());
	// The sink writes into a local list, so it is removed before that list goes out of scope and
	// before the checks can leave the case.
	vto_frontend_remove_page_sink(id);
	ASSERT_EQ(pages.size(), 2u);
	EXPECT_EQ(pages[0], std::make_pair(QStringLiteral("chatEvent"), QStringLiteral(R"({"type":"liveEnd"})")));
	EXPECT_EQ(pages[1],
		  std::make_pair(QStringLiteral("viewerCountEvent"), QStringLiteral(R"({"type":"liveEnd"})")));
}

TEST_F(RecordingTest, LogOutRemovesTheSponsorSourcesAndOnlyThenTheUndoHistory)
{
	OBSSourceAutoRelease fill = colorSource("Fill");
	OBSSceneItem item = obs_scene_add(scene, fill);
	// Deleting an item leaves an undo entry, which is what the enabled action stands for in this
	// case.
	studio().DeleteSceneItem(item);
	ASSERT_TRUE(studio().findChild<QAction *>(QStringLiteral("actionMainUndo"))->isEnabled());

	studio().removeZibboSponsorSource();
	EXPECT_TRUE(studio().findChild<QAction *>(QStringLiteral("actionMainUndo"))->isEnabled()) << "none: kept";

	OBSSourceAutoRelease one = obs_source_create("velto_zibbo_sponsor", "Sponsor", nullptr, nullptr);
	OBSSourceAutoRelease two = obs_source_create("velto_zibbo_sponsor", "Sponsor 2", nullptr, nullptr);
	obs_scene_add(scene, one);
	obs_scene_add(scene, two);
	studio().removeZibboSponsorSource();
	EXPECT_TRUE(obs_source_removed(one));
	EXPECT_TRUE(obs_source_removed(two));
	// The history is cleared because its entries could bring a removed sponsor source back; with
	// no sponsor source it was left as it was.
	EXPECT_FALSE(studio().findChild<QAction *>(QStringLiteral("actionMainUndo"))->isEnabled());

	// Another platform's refresh changes no sponsor.
	OBSSourceAutoRelease three = obs_source_create("velto_zibbo_sponsor", "Sponsor 3", nullptr, nullptr);
	// The refresh names YouTube, so the sponsor source must not be touched and has no channelId of
	// its own.
	studio().setAllZibboSourceSetting(QStringLiteral("YouTube"));
	OBSDataAutoRelease settings = obs_source_get_settings(three);
	EXPECT_FALSE(obs_data_has_user_value(settings, "channelId"));
	EXPECT_FALSE(studio().setZibboSponsorSourceSetting(nullptr));
	EXPECT_FALSE(studio().setZibboSponsorSourceSetting(three)) << "no streaming-service channel";
	obs_source_remove(three);
}

TEST(SponsorUrl, TheSubChannelIdIsEncodedAndOnlyHttpHostsAreOpened)
{
	// The id becomes one path segment: the slashes, "?" and "#" of "a/../b?c#d" turn into %2F, %3F
	// and %23, so it cannot change the path. A slash at the end of the host is not doubled, and an
	// empty id gives no address.
	const struct {
		const char *host;
		const char *id;
		const char *expected;
	} cases[] = {
		{"https://studio.example", "123", "https://studio.example/123/createProfit"},
		{"https://studio.example/", "a/../b?c#d", "https://studio.example/a%2F..%2Fb%3Fc%23d/createProfit"},
		{"http://127.0.0.1:8080", "x y", "http://127.0.0.1:8080/x%20y/createProfit"},
		{"javascript:alert(1)", "1", ""},
		{"file:///etc", "1", ""},
		{"https://studio.example", "", ""},
	};
	for (const auto &c : cases)
		EXPECT_EQ(VTOBasic::zibboProfitUrl(QString::fromUtf8(c.host), QString::fromUtf8(c.id)).toStdString(),
			  c.expected)
			<< c.host << " " << c.id;
}

// ---- Notifications ----

void raise_game_event(obs_source_t *source, int type, const char *title, const char *event)
{
	// Created with one reference, which passes to the handler through the signal; calldata stores
	// the bare pointer, and freeing the calldata does not release the message.
	obs_data_t *message = obs_data_create();
	obs_data_set_string(message, "game_exe", "game.exe");
	obs_data_set_string(message, "game_version", "1.0");
	obs_data_set_string(message, "game_title", title);
	obs_data_set_string(message, "game_event_type", event);
	calldata_t cd = {};
	calldata_set_ptr(&cd, "source", source);
	calldata_set_int(&cd, "event_type", type);
	calldata_set_ptr(&cd, "message", message);
	// The handler owns the reference from here.
	signal_handler_signal(obs_get_signal_handler(), "source_message", &cd);
	calldata_free(&cd);
}

TEST_F(HooksTest, GameCaptureEventsAreKeptOncePerNameTitleAndSource)
{
	// Static because the log handler is a plain function pointer and cannot capture. It therefore
	// outlives the case and is emptied first.
	static std::vector<std::string> lines;
	lines.clear();
	log_handler_t previous = nullptr;
	void *previousParam = nullptr;
	base_get_log_handler(&previous, &previousParam);
	base_set_log_handler(
		[](int, const char *format, va_list args, void *) {
			char text[1024];
			vsnprintf(text, sizeof(text), format, args);
			lines.emplace_back(text);
		},
		nullptr);
	OBSSourceAutoRelease a = colorSource("Game A");
	OBSSourceAutoRelease b = colorSource("Game B");
	// Their UUIDs are made on first use; made here, before counting.
	obs_source_get_uuid(a);
	obs_source_get_uuid(b);
	// Counts the allocations libobs holds open. The same number at the end means that each message
	// was released, the repeated and the ignored ones included.
	const long before = bnum_allocs();
	raise_game_event(a, 25, "Quest", "hooked");
	raise_game_event(a, 25, "Quest", "hooked");
	EXPECT_EQ(studio().gameCaptureRecordCount(), 1u);
	raise_game_event(b, 25, "Quest", "hooked");
	EXPECT_EQ(studio().gameCaptureRecordCount(), 2u) << "another source";
	raise_game_event(a, 28, "Quest II", "captured");
	EXPECT_EQ(studio().gameCaptureRecordCount(), 3u) << "another title";
	// Other types, and a message without a source, are released too.
	raise_game_event(a, 3, "Quest", "other");
	raise_game_event(nullptr, 25, "Quest", "lost");
	EXPECT_EQ(studio().gameCaptureRecordCount(), 3u);
	// The old handler is put back before the lines are counted, so nothing is added to them
	// meanwhile.
	base_set_log_handler(previous, previousParam);
	const auto count = std::count_if(lines.begin(), lines.end(), [](const std::string &line) {
		// rfind with position 0 tests for a beginning. Game A has two matching lines, for "Quest"
		// and "Quest II"; the repeated event writes none, and those of Game B start with another
		// name.
		return line.rfind("[game-capture : Game A] Event of game capture. \n    exe: game.exe 1.0\n", 0) == 0;
	});
	EXPECT_EQ(count, 2) << "one line per new event of A";
	EXPECT_EQ(bnum_allocs(), before) << "every message was released";
}

TEST_F(HooksTest, EveryPathOfTheSourceMessageHandlerReleasesTheMessage)
{
	OBSSourceAutoRelease mixer = colorSource("Mixer");
	obs_source_get_uuid(mixer);
	struct Case {
		const char *what;
		bool withSource;
		int type;
		// The cases use two keys, "message" and "msg_data", and the handler must read and release
		// under either.
		const char *key; // where the message travels
		const char *plugin;
	};
	const Case cases[] = {
		{"a VST pick", true, 12, "message", "Reverb"},
		{"a VST message without a plug-in", true, 12, "message", nullptr},
		{"an unknown type", true, 7, "message", nullptr},
		{"a game event under the other key", true, 25, "msg_data", nullptr},
		{"no source", false, 12, "message", "Reverb"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// Taken anew for each row, so a message that is not released is reported under the row
		// that caused it.
		const long before = bnum_allocs();
		obs_data_t *message = obs_data_create();
		if (c.plugin)
			obs_data_set_string(message, "vstPlugin", c.plugin);
		obs_data_set_string(message, "game_title", "Quest");
		calldata_t cd = {};
		calldata_set_ptr(&cd, "source", c.withSource ? mixer.Get() : nullptr);
		calldata_set_int(&cd, "event_type", c.type);
		calldata_set_ptr(&cd, c.key, message);
		signal_handler_signal(obs_get_signal_handler(), "source_message", &cd);
		calldata_free(&cd);
		EXPECT_EQ(bnum_allocs(), before);
	}
	// Just the game event leaves a record; the VST, unknown and sourceless rows leave none.
	EXPECT_EQ(studio().gameCaptureRecordCount(), 1u) << "the message under the other key was read";
}

TEST_F(RecordingTest, TemplateErrorsAreSignalledAndOtherSourcesLoseTheirMotion)
{
	QSignalSpy errors(&studio(), &VTOBasic::backgroundTemplateSourceError);
	OBSSourceAutoRelease tpl = obs_source_create("velto_background_template_source", "Tpl", nullptr, nullptr);
	OBSSourceAutoRelease camera = colorSource("Camera");
	{
		OBSDataAutoRelease priv = obs_source_get_private_settings(camera);
		// The camera starts with type 3 and a motion id, so the reset to type 1 and an empty id
		// below is a visible change.
		obs_data_set_int(priv, "background_select_type", 3);
		obs_data_set_string(priv, "ui_motion_id", "m-1");
	}
	for (obs_source_t *source : {tpl.Get(), camera.Get()}) {
		calldata_t cd = {};
		calldata_set_ptr(&cd, "source", source);
		// The same message goes to both sources: the template source turns it into a signal, the
		// camera loses its motion.
		calldata_set_int(&cd, "message", 5);
		calldata_set_int(&cd, "sub_code", 2);
		signal_handler_signal(obs_get_signal_handler(), "source_notify", &cd);
		calldata_free(&cd);
	}
	// The wait is for the camera, which is notified second; by then the template's signal has to
	// be there as well.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			OBSDataAutoRelease priv = obs_source_get_private_settings(camera);
			return obs_data_get_int(priv, "background_select_type") == 1;
		},
		5s));
	OBSDataAutoRelease priv = obs_source_get_private_settings(camera);
	EXPECT_STREQ(obs_data_get_string(priv, "ui_motion_id"), "");
	ASSERT_EQ(errors.size(), 1) << "the template source only";
	EXPECT_EQ(errors[0][0].toInt(), 5);
	EXPECT_EQ(errors[0][1].toInt(), 2);
}

TEST_F(HooksTest, ACameraReportingHdrShowsAndHidesTheHintOnItsPropertiesWindow)
{
	OBSSourceAutoRelease camera = colorSource("Camera");
	const auto notify = [&](int code) {
		calldata_t cd = {};
		calldata_set_ptr(&cd, "source", camera.Get());
		calldata_set_int(&cd, "message", 29);
		calldata_set_int(&cd, "sub_code", code);
		signal_handler_signal(obs_get_signal_handler(), "source_notify", &cd);
		calldata_free(&cd);
		// The hint may be set through a queued call, so the queue is run before the caller looks
		// at the label.
		drain();
	};
	// Without a properties window it is only dropped.
	notify(1);
	studio().CreatePropertiesWindow(camera);
	auto *properties = qobject_cast<VTOBasicProperties *>(studio().getPropertiesWindow());
	ASSERT_TRUE(properties && properties->Preview());
	// A missing label and a hidden one both read as empty text, so a check does not depend on
	// whether the label has been created yet.
	const auto hint = [&]() -> QString {
		auto *label = properties->Preview()->findChild<QLabel *>(QStringLiteral("displayText"));
		return label && !label->isHidden() ? label->text() : QString();
	};
	EXPECT_TRUE(hint().isEmpty()) << "nothing before the camera reports";
	const QString text = lookup_text("source.camera.notsupport.hdr");
	// Without this check a missing translation would make the comparisons below hold with no hint
	// shown at all.
	ASSERT_FALSE(text.isEmpty());
	notify(1);
	EXPECT_EQ(hint(), text);
	notify(0);
	EXPECT_TRUE(hint().isEmpty());
	// Any other sub-code hides it too.
	notify(1);
	EXPECT_EQ(hint(), text);
	notify(2);
	EXPECT_TRUE(hint().isEmpty());
}

} // namespace
} // namespace controller_hooks_test
