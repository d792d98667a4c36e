// The host library's operations of the main window's callback table: on
// their own, and on a real main window in its frame with libobs running.

#include "../viewer-count-stand-in.hpp"
#include "frontend-api/RUZOriravAPI.h"
#include "frontend-api/VTOChannelLoginView.h"

#include "main/VTOBasic.h"
#include "main/VTOLivingMsgView.h"
#include "main/VTOMainView.h"
#include "main/VTOTemplateListPropertyModel.h"
#include "scene-templates/SceneTemplateItem.h"
#include "virtual-template/VTOChatTemplateDataHelper.h"
#include "window-basic-main.hpp"

#include "system-tray-seam.hpp"
#include <harness/engine.h>
#include <harness/events.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/cam-deck.h>
#include <host-api/host-api.h>
#include <host-api/text-motion-template.h>
#include <host-api/toast.h>
#include <libbasekit/network-state.h>
#include <libobs-vto/property-kinds.h>

#include <obs.hpp>
#include <util/config-file.h>
#include <util/util.hpp>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// ---- Without a window ----

TEST(HostCallbacksHandlers, KeptInOrderWithDuplicatesAndOutOfRangeGivesNull)
{
	// A table without a main window is enough here, because the handler list does not depend on
	// one.
	RUZOriravAPI table(nullptr);
	int a = 0, b = 0, never = 0;
	EXPECT_EQ(table.vto_registered_handler_count(), 0);
	EXPECT_EQ(table.vto_registered_handler_at(0), nullptr);

	// The addresses of plain ints serve as handlers: the table is asked to keep the pointers and
	// give them back, not to use what they point to.
	EXPECT_TRUE(table.vto_add_registered_handler(&a));
	EXPECT_TRUE(table.vto_add_registered_handler(&a));
	EXPECT_EQ(table.vto_registered_handler_count(), 2) << "a duplicate counts twice";
	EXPECT_TRUE(table.vto_add_registered_handler(&b));

	EXPECT_TRUE(table.vto_has_registered_handler(&a));
	EXPECT_TRUE(table.vto_has_registered_handler(&b));
	EXPECT_FALSE(table.vto_has_registered_handler(&never));
	// The duplicate takes a place of its own, so b is at index 2 and not 1. The ends are tried one
	// step outside on both sides and far beyond.
	const struct {
		int index;
		void *expected;
	} cases[] = {{-1, nullptr}, {0, &a}, {1, &a}, {2, &b}, {3, nullptr}, {1 << 30, nullptr}};
	for (const auto &c : cases)
		EXPECT_EQ(table.vto_registered_handler_at(c.index), c.expected) << "index " << c.index;
}

TEST(HostCallbacksJson, EveryValueStaysAString)
{
	RUZOriravAPI table(nullptr);
	EXPECT_TRUE(table.vto_map_to_json_object({}).isEmpty());

	// Each value looks like another JSON type. Converted to a number, "007" would come back as 7
	// and "1.50" as 1.5.
	const QMap<QString, QString> map = {
		{"code", "007"}, {"ratio", "1.50"}, {"flag", "true"}, {"none", "null"}, {"empty", ""}};
	const QJsonObject object = table.vto_map_to_json_object(map);
	ASSERT_EQ(object.size(), 5);
	for (const char *key : {"code", "ratio", "flag", "none", "empty"}) {
		ASSERT_TRUE(object.value(key).isString()) << key;
	}
	EXPECT_EQ(object.value("code").toString(), "007");
	EXPECT_EQ(object.value("ratio").toString(), "1.50");
	EXPECT_EQ(object.value("flag").toString(), "true");
	EXPECT_EQ(object.value("none").toString(), "null");
	EXPECT_EQ(object.value("empty").toString(), "");
}

TEST(HostCallbacksToasts, ReachThePresenterOnce)
{
	vto::test::app();
	std::vector<vto::toasts::ToastRequest> shown;
	int cleared = 0;
	// Only the address matters: it names who set the presenter, and clearPresenter below is given
	// the same one.
	const int owner = 0;
	vto::toasts::setPresenter({[&](const vto::toasts::ToastRequest &r) { shown.push_back(r); }, [&] { ++cleared; },
				   [] { return 0; }, &owner});
	RUZOriravAPI table(nullptr);
	table.vto_toast_message(VTO_TOAST_WARNING, "linked", "https://example.invalid/", "here", 3000);
	// The overload without a link; its request has to arrive with an empty url.
	table.vto_toast_message(VTO_TOAST_ERROR, "plain", 0);
	table.vto_toast_clear();
	// The presenter's functions refer to this function's locals, so it is taken down before they
	// go, and ahead of the assertion that could end the test early.
	vto::toasts::clearPresenter(&owner);

	ASSERT_EQ(shown.size(), 2u);
	EXPECT_EQ(shown[0].type, VTO_TOAST_WARNING);
	EXPECT_EQ(shown[0].message, "linked");
	EXPECT_EQ(shown[0].url, "https://example.invalid/");
	EXPECT_EQ(shown[0].replaceStr, "here");
	EXPECT_EQ(shown[0].autoCloseMs, 3000);
	EXPECT_EQ(shown[1].type, VTO_TOAST_ERROR);
	EXPECT_EQ(shown[1].message, "plain");
	EXPECT_TRUE(shown[1].url.isEmpty());
	EXPECT_EQ(cleared, 1);
}

TEST(HostCallbacksNetwork, MonitorHearsEveryChangeAndTheStateFollows)
{
	vto::test::app();
	RUZOriravAPI table(nullptr);
	vto::NetworkState *state = vto::NetworkState::instance();
	// Fixes the starting state before the monitor is added, so that the report of false below is a
	// real change.
	state->reportAvailability(true);
	// A monitor stays for the process: after this case it hears into nothing.
	auto heard = std::make_shared<std::vector<bool>>();
	table.vto_network_state_monitor([weak = std::weak_ptr(heard)](bool available) {
		if (const auto list = weak.lock())
			list->push_back(available);
	});

	state->reportAvailability(false);
	EXPECT_FALSE(table.vto_get_network_state());
	state->reportAvailability(true);
	EXPECT_TRUE(table.vto_get_network_state());
	// Two entries, not three: the state that held when the monitor was added is not reported to
	// it.
	EXPECT_EQ(*heard, (std::vector<bool>{false, true}));
}

TEST(HostCallbacksShopping, ErrorReplyGivesTheFirstCodeKeyPresentAndTheFirstMessageKeyPresent)
{
	RUZOriravAPI table(nullptr);
	// Presence decides, not content: in the fourth row an empty errorCode still wins over "C2".
	// Numbers come back as their digits, so 401 gives "401".
	const struct {
		const char *body;
		const char *code;
		const char *message;
	} cases[] = {
		{R"({"errorCode": "E1001", "code": "C9", "message": "store closed"})", "E1001", "store closed"},
		{R"({"code": "C9", "message": "later"})", "C9", "later"},
		{R"({"errorCode": 401})", "401", "(before)"},
		{R"({"errorCode": "", "code": "C2"})", "", "(before)"},
		{R"({"code": 12, "rtn_msg": "busy"})", "12", "busy"},
		{"not json", "(before)", "(before)"},
	};
	for (const auto &c : cases) {
		// The marker tells "left alone" from "set to empty". A body that is not JSON, or has no
		// message key, must leave the caller's text as it was.
		QString code = "(before)", message = "(before)";
		table.vto_torvushopping_get_error_code_message(c.body, code, message);
		EXPECT_EQ(code, c.code) << c.body;
		EXPECT_EQ(message, c.message) << c.body;
	}
}

TEST(HostCallbacksTemplates, ChatHelperIsTheOneTheCollectionFillsAndTheTwoHelpersDiffer)
{
	RUZOriravAPI table(nullptr);
	ITextMotionTemplateHelper *chat = table.vto_get_chat_template_helper_instance();
	ITextMotionTemplateHelper *motion = table.vto_get_text_motion_template_helper_instance();
	ASSERT_NE(chat, nullptr);
	ASSERT_NE(motion, nullptr);
	EXPECT_NE(chat, motion);
	EXPECT_EQ(chat, table.vto_get_chat_template_helper_instance()) << "one object for the process";

	const QJsonArray templates = {QJsonObject{{"id", "mine"}}};
	// Filled through the helper's own class and read back through the table's interface, which
	// shows that both lead to the same object.
	VTOChatTemplateDataHelper::instance().setCustomTemplates(templates);
	EXPECT_EQ(chat->getCustomTemplates(), templates);
	// The helper outlives the test, so its templates are emptied again for the cases that follow.
	VTOChatTemplateDataHelper::instance().setCustomTemplates({});
}

TEST(HostCallbacksNoWindow, AlertListAndTemplateInstallAnswerNothingAndAskNothing)
{
	vto::test::app();
	std::vector<vto::alerts::AlertRequest> asked;
	// Records each alert and answers Ok in the user's place, so an unexpected alert shows up in
	// asked.
	vto::alerts::setHandler([&asked](const vto::alerts::AlertRequest &request) {
		asked.push_back(request);
		return int(QDialogButtonBox::Ok);
	});
	RUZOriravAPI table(nullptr);
	EXPECT_FALSE(table.vto_show_alert_messages()) << "no list was toggled";
	EXPECT_FALSE(table.vto_alert_message_visible());
	EXPECT_EQ(table.vto_alert_message_count(), 0);
	EXPECT_FALSE(table.vto_install_scene_template(SceneTemplateItem()));
	// The handler refers to the local asked and would otherwise outlive it.
	vto::alerts::clearHandler();
	EXPECT_TRUE(asked.empty()) << "without a window nothing is shown";
}

TEST(HostCallbacksTemplates, InstallRecordComesFromTheItemsAttributesAndItsConfigFolder)
{
	vto::test::app();
	const QString home = vto::test::makeTempDir("template-item");
	// One item has a config.json two folders down, and the other is an empty folder. The first
	// must give the folder that holds the file, the second its own home folder.
	ASSERT_TRUE(vto::test::writeFile(home + "/with/package/Neon/config.json", "{}"));
	ASSERT_TRUE(QDir().mkpath(home + "/bare"));
	// The folder name serves twice, as the end of the item's id and as its home folder; "with"
	// gives the id SCENE_TEMPLATE_with.
	const auto item = [&home](const char *folder, const char *properties) {
		vto::rsm::Item resource;
		resource.itemId = QStringLiteral("SCENE_TEMPLATE_%1").arg(QLatin1String(folder));
		resource.homeDir = home + "/" + folder;
		resource.attrs = QJsonDocument::fromJson(properties).object();
		return SceneTemplateItem(resource);
	};
	// The expected record starts with height and then width, so 1920 by 1080 here is a portrait
	// template, and {0, 640, ...} is a missing height with a width of 640.
	const struct {
		const char *what;
		SceneTemplateItem item;
		SceneTemplateInstallInfo expected;
	} cases[] = {
		{"an empty item", SceneTemplateItem(), {0, 0, "", "", "", ""}},
		{"a full item",
		 item("with", R"({"properties":{"height":1920,"width":1080,"versionLimit":">= 4.0","title":"Neon"}})"),
		 {1920, 1080, ">= 4.0", home + "/with/package/Neon", "Neon", "SCENE_TEMPLATE_with"}},
		{"no config.json: the item's own folder",
		 item("bare", R"({"properties":{"title":"Bare","width":640}})"),
		 {0, 640, "", home + "/bare", "Bare", "SCENE_TEMPLATE_bare"}},
		{"numbers read as their digits",
		 item("bare", R"({"properties":{"title":2024,"versionLimit":5,"height":"360"}})"),
		 {360, 0, "5", home + "/bare", "2024", "SCENE_TEMPLATE_bare"}},
		{"a null limit and an object title are empty",
		 item("bare", R"({"properties":{"title":{"en":"x"},"versionLimit":null}})"),
		 {0, 0, "", home + "/bare", "", "SCENE_TEMPLATE_bare"}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const SceneTemplateInstallInfo info = RUZOriravAPI::sceneTemplateInstallInfo(c.item);
		EXPECT_EQ(info.height, c.expected.height);
		EXPECT_EQ(info.width, c.expected.width);
		EXPECT_EQ(info.version, c.expected.version);
		// Compared in cleaned form, so a doubled or trailing slash does not count as a difference.
		EXPECT_EQ(QDir::cleanPath(info.directory), QDir::cleanPath(c.expected.directory));
		// The uncleaned values must also agree on being empty, which marks an item without a
		// folder.
		EXPECT_EQ(info.directory.isEmpty(), c.expected.directory.isEmpty());
		EXPECT_EQ(info.name, c.expected.name);
		EXPECT_EQ(info.templateId, c.expected.templateId);
	}
}

// ---- On the main window ----

// A main window whose profile is a basic.ini file the test wrote.
class ProfileWindow : public VTOBasic {
public:
	// The profile is borrowed, not owned: it has to stay open for as long as the window may be
	// asked for it.
	ProfileWindow(config_t *profile_, QWidget *parent) : VTOBasic(parent), profile(profile_) {}
	// This override is how the table's vto_basic_config getters come to read the file written by
	// the test.
	config_t *ProfileConfig() const override { return profile; }

private:
	config_t *profile;
};

// Knows a single key and answers null for the others, so the tests can see what a caller does with
// a key that has no translation.
const char *translate_for_test(const char *key)
{
	return std::strcmp(key, "Source.VeltoLens") == 0 ? "Velto Lens camera" : nullptr;
}

obs_source_info fake_source(const char *id)
{
	// Zeroed first, so that each callback a test does not set is null.
	obs_source_info info = {};
	info.id = id;
	info.type = OBS_SOURCE_TYPE_INPUT;
	// No video, so libobs asks for no size.
	info.output_flags = 0;
	return info;
}

// Starts libobs, then builds a frame with a main window in it, and tests the table which that
// window owns. Everything is made anew for each case and taken down in the opposite order.
class HostCallbacksWindowTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		// Set once the engine is running, so that TearDown does not shut down an engine that
		// failed to start.
		started = true;
		const QString folder = vto::test::makeTempDir("profile");
		// Written as a file, so that the getters read what libobs parsed.
		ASSERT_TRUE(vto::test::writeFile(folder + "/basic.ini", "[Output]\n"
									"Mode=Advanced\n"
									"Code=007\n"
									"[Video]\n"
									"BaseCX=1920\n"
									"Offset=-42\n"
									"FPS=29.97\n"
									"[Audio]\n"
									"Mono=true\n"
									"Ducking=0\n"
									"[Limits]\n"
									"Huge=18446744073709551615\n"));
		ASSERT_EQ(profile.Open((folder + "/basic.ini").toUtf8().constData(), CONFIG_OPEN_EXISTING),
			  CONFIG_SUCCESS);
		frame = new VTOMainView;
		// The frame is passed as the window's parent, and TearDown deletes the frame alone.
		window = new ProfileWindow(profile, frame);
		table = window->getApi();
		ASSERT_NE(table, nullptr);
	}
	void TearDown() override
	{
		// The pointer turns null by itself when a test has already deleted the frame, and deleting
		// null does nothing. The widgets go before the engine that they use.
		delete frame.data();
		if (started)
			vto::test::shutdownEngine();
	}

	// Delivers what worker threads have queued for the UI thread. The tests check the state before
	// and after it to tell a queued call from one that ran at once.
	static void drain() { EXPECT_TRUE(vto::test::drainEvents()) << "the UI thread's queue did not empty"; }

	// Runs call on a worker while this thread keeps serving the main thread's queue.
	template<typename R> R fromWorker(std::function<R()> call)
	{
		// The async policy forces a real second thread; with the default policy the call could be
		// put off and then run on this very thread at get().
		std::future<R> answer = std::async(std::launch::async, std::move(call));
		EXPECT_TRUE(
			vto::test::waitUntil([&] { return answer.wait_for(0ms) == std::future_status::ready; }, 10s));
		// Reached after the polling above, because a call that waits for an answer from the main
		// thread would block for good if this thread sat in get() from the start.
		return answer.get();
	}

	bool started = false;
	// Opened by SetUp and lent to the window. As a member it is destroyed after TearDown has
	// deleted the frame.
	ConfigFile profile;
	QPointer<VTOMainView> frame;
	ProfileWindow *window = nullptr;
	RUZOriravAPI *table = nullptr;
};

TEST_F(HostCallbacksWindowTest, ProfileGettersReadTheProfilesFileWithLibobsDefaultsWhenMissing)
{
	EXPECT_STREQ(table->vto_basic_config_get_string("Output", "Mode"), "Advanced");
	EXPECT_STREQ(table->vto_basic_config_get_string("Output", "Code"), "007");
	// A missing value is null and not an empty string, so callers have to test it before use.
	EXPECT_EQ(table->vto_basic_config_get_string("Output", "Missing"), nullptr);
	EXPECT_EQ(table->vto_basic_config_get_string("NoSection", "Mode"), nullptr);

	// Code is the same entry that was read above as the text "007"; read as an integer it is 7. A
	// missing entry gives 0, which cannot be told from a stored 0.
	const struct {
		const char *section;
		const char *name;
		int64_t expected;
	} ints[] = {{"Video", "BaseCX", 1920}, {"Video", "Offset", -42}, {"Output", "Code", 7}, {"Video", "None", 0}};
	for (const auto &c : ints)
		EXPECT_EQ(table->vto_basic_config_get_int(c.section, c.name), c.expected) << c.name;

	// The file holds 18446744073709551615, the largest 64-bit unsigned value. It does not fit a
	// signed 64-bit integer, so a getter that passed through one could not be relied on to return
	// it.
	EXPECT_EQ(table->vto_basic_config_get_uint("Limits", "Huge"), UINT64_MAX);
	EXPECT_EQ(table->vto_basic_config_get_uint("Video", "BaseCX"), 1920u);
	EXPECT_EQ(table->vto_basic_config_get_uint("Limits", "None"), 0u);

	// The file spells its booleans in two ways, "true" and "0", and both have to be understood.
	EXPECT_TRUE(table->vto_basic_config_get_bool("Audio", "Mono"));
	EXPECT_FALSE(table->vto_basic_config_get_bool("Audio", "Ducking"));
	EXPECT_FALSE(table->vto_basic_config_get_bool("Audio", "None"));

	EXPECT_DOUBLE_EQ(table->vto_basic_config_get_double("Video", "FPS"), 29.97);
	EXPECT_DOUBLE_EQ(table->vto_basic_config_get_double("Video", "None"), 0.0);
}

TEST_F(HostCallbacksWindowTest, ToolsMenuSeparatorOnlyAfterEntriesOnePerCallAlsoFromAWorker)
{
	auto *tools = window->findChild<QMenu *>("menuTools");
	ASSERT_NE(tools, nullptr);
	// The window brings its own entries, so the menu is emptied to reach the case where there is
	// nothing to separate.
	tools->clear();
	table->vto_add_tools_menu_seperator();
	drain();
	EXPECT_TRUE(tools->isEmpty()) << "an empty Tools menu gets no separator";

	tools->addAction("Plug-in tool");
	table->vto_add_tools_menu_seperator();
	std::thread([this] { table->vto_add_tools_menu_seperator(); }).join();
	drain();
	const QList<QAction *> actions = tools->actions();
	// One entry and two separators side by side: a call adds its separator even when the last item
	// already is one, whichever thread it comes from.
	ASSERT_EQ(actions.size(), 3);
	EXPECT_FALSE(actions[0]->isSeparator());
	EXPECT_TRUE(actions[1]->isSeparator());
	EXPECT_TRUE(actions[2]->isSeparator());
}

TEST_F(HostCallbacksWindowTest, SideBarWindowStateEmitsOnlyForAChangeOfAKnownButton)
{
	const int alerts = 4;
	ASSERT_NE(frame->sideBarButton(alerts), nullptr);
	// Watches the signal through which a change of state is asked for; its count is what tells a
	// real change from a call that found nothing to do.
	QSignalSpy clicks(frame.data(), &VTOMainView::sideBarButtonClicked);

	frame->updateSideBarButtonShowMode(alerts, true);
	// The button already has the wanted state, so the answer is false and no click is sent; a
	// second click could toggle the window shut.
	EXPECT_FALSE(table->vto_set_side_bar_window_shown(alerts, true)) << "already shown";
	EXPECT_EQ(clicks.count(), 0);
	EXPECT_FALSE(table->vto_set_side_bar_window_shown(12345, false)) << "no such button";
	EXPECT_EQ(clicks.count(), 0);

	EXPECT_TRUE(table->vto_set_side_bar_window_shown(alerts, false));
	ASSERT_EQ(clicks.count(), 1);
	// The signal's first argument is the button's id, not the new state.
	EXPECT_EQ(clicks.at(0).at(0).toInt(), alerts);

	// From a plug-in thread the answer is read on the main thread.
	frame->updateSideBarButtonShowMode(alerts, false);
	EXPECT_TRUE(fromWorker<bool>([this] { return table->vto_set_side_bar_window_shown(alerts, true); }));
	// Checked without a drain: the click has been sent by the time the worker has its answer.
	ASSERT_EQ(clicks.count(), 2);
	EXPECT_EQ(clicks.at(1).at(0).toInt(), alerts);

	const QList<vto_side_bar_button_info> entries = table->vto_get_side_bar_buttons();
	ASSERT_FALSE(entries.isEmpty());
	EXPECT_EQ(entries.first().id, 16) << "the dual-output button is the first one added";
}

TEST_F(HostCallbacksWindowTest, DisplayNamesTranslateOnlyTheLensesKey)
{
	// Static, because the get_name functions must be lambdas without captures to convert to C
	// function pointers, and such a lambda can still name a static array.
	static const char lens_key[] = "Source.VeltoLens";
	static const char other_key[] = "Source.Other";
	obs_source_info lens = fake_source("velto_lens");
	lens.get_name = [](void *) { return lens_key; };
	obs_register_source(&lens);
	obs_source_info other = fake_source("vto_host_other");
	other.get_name = [](void *) { return other_key; };
	obs_register_source(&other);
	// With the callback in place, the name of the other source stays its key because its id is not
	// the lens's, not because translation was off.
	vto_set_translate_cb(translate_for_test);

	// A null id, an empty id and, further down, an id nobody registered all give null.
	EXPECT_EQ(table->vto_source_get_display_name(nullptr), nullptr);
	EXPECT_EQ(table->vto_source_get_display_name(""), nullptr);
	EXPECT_STREQ(table->vto_source_get_display_name("velto_lens"), "Velto Lens camera");
	EXPECT_STREQ(table->vto_source_get_display_name("vto_host_other"), "Source.Other")
		<< "other ids keep libobs' name, key or not";
	EXPECT_EQ(table->vto_source_get_display_name("vto_host_unknown"), nullptr);
	// The translation callback is global, so it is removed for the tests that follow.
	vto_set_translate_cb(nullptr);
}

TEST_F(HostCallbacksWindowTest, PropertyModelIsTheViewerCountModelOnTheMainThreadOnly)
{
	vto::test::registerViewerCountStandIn();
	// The same description under another id, so that a source differing in nothing but its id can
	// be tried below.
	const obs_source_info lookalike = vto::test::viewerCountInfo("vto_host_template_lookalike");
	obs_register_source(&lookalike);
	OBSSourceAutoRelease source = obs_source_create(vto::test::viewerCountId, "viewers", nullptr, nullptr);
	ASSERT_NE(source.Get(), nullptr);
	obs_properties_t *props = obs_source_properties(source);
	obs_property_t *templates = obs_properties_get(props, "templates");
	ASSERT_NE(templates, nullptr);
	ASSERT_EQ(vto_property_get_type(templates), VTO_PROPERTY_TEMPLATE_LIST);

	// Starts as a pointer that is not null, so the null checked below must have come from the
	// call. Inside this test the name hides the fixture's fromWorker method.
	vto::IPropertyModel *fromWorker = reinterpret_cast<vto::IPropertyModel *>(1);
	// A plain join is enough here: the call has to refuse off the main thread by itself, as the
	// main thread is blocked and could not answer it.
	std::thread([&] { fromWorker = table->vto_get_property_model(source, nullptr, props, templates); }).join();
	EXPECT_EQ(fromWorker, nullptr);

	vto::IPropertyModel *onMain = table->vto_get_property_model(source, nullptr, props, templates);
	EXPECT_EQ(onMain, VTOViewerCountTemplateListPropertyModel::instance());
	EXPECT_NE(dynamic_cast<vto::ITemplateListPropertyModel *>(onMain), nullptr);
	obs_properties_t *other = obs_properties_create();
	// The same name, "templates", but an integer property: the property's kind counts, not its
	// name.
	obs_property_t *plain = obs_properties_add_int(other, "templates", "Templates", 0, 5, 1);
	EXPECT_EQ(table->vto_get_property_model(source, nullptr, other, plain), nullptr) << "another kind";
	obs_properties_destroy(other);
	OBSSourceAutoRelease another = obs_source_create("vto_host_template_lookalike", "lookalike", nullptr, nullptr);
	ASSERT_NE(another.Get(), nullptr);
	// The property list is still the accepted source's; the source passed with it is what turns
	// the answer to null.
	EXPECT_EQ(table->vto_get_property_model(another, nullptr, props, templates), nullptr) << "another source";
	// The caller owns the list from obs_source_properties, and templates points into it, so it
	// goes after the last call that uses either.
	obs_properties_destroy(props);
}

TEST_F(HostCallbacksWindowTest, ChannelLoginViewClosedAnswersFalseAndLeavesTheCallersMapAlone)
{
	QVariantMap result = {{"kept", 1}};
	QString title;
	QSize size;
	bool closed = false;
	// The login call below does not return until the view is closed, so a timer inside its event
	// loop has to find the view and close it.
	QTimer poll;
	QObject::connect(&poll, &QTimer::timeout, [&] {
		VTOChannelLoginView *view = nullptr;
		for (QWidget *widget : QApplication::topLevelWidgets())
			if (auto *found = qobject_cast<VTOChannelLoginView *>(widget); found && found->isVisible())
				view = found;
		// Ticks before the view is visible do nothing, and neither do ticks after it was closed
		// once.
		if (!view || closed)
			return;
		// Title and size are read before the close, after which the view may no longer be there to
		// ask.
		title = view->windowTitle();
		size = view->size();
		closed = true;
		view->close();
	});
	poll.start(10);
	EXPECT_FALSE(table->vto_channel_login_view(result, window));
	// Shows that the view really appeared, so the false answer came from closing it and not from
	// failing to open it.
	EXPECT_TRUE(closed);
	EXPECT_EQ(title, "Dialog");
	EXPECT_EQ(size, QSize(400, 300));
	EXPECT_EQ(result, (QVariantMap{{"kept", 1}}));
}

TEST_F(HostCallbacksWindowTest, WarningAlertTranslatesItsKeysOffersOkAndIsNotShownFromAWorker)
{
	std::vector<vto::alerts::AlertRequest> asked;
	vto::alerts::setHandler([&asked](const vto::alerts::AlertRequest &request) {
		asked.push_back(request);
		return int(QDialogButtonBox::Ok);
	});
	vto_set_translate_cb(translate_for_test);
	EXPECT_EQ(table->vto_alert_warning("Source.VeltoLens", "No.Such.Key"), int(QDialogButtonBox::Ok));
	// The worker gets NoButton at once, and no alert is raised. A caller on another thread must
	// not read that answer as the user's choice.
	EXPECT_EQ(fromWorker<int>([this] { return table->vto_alert_warning("Source.VeltoLens", "No.Such.Key"); }),
		  int(QDialogButtonBox::NoButton));
	vto_set_translate_cb(nullptr);
	vto::alerts::clearHandler();

	ASSERT_EQ(asked.size(), 1u) << "only the main thread's call shows an alert";
	EXPECT_EQ(asked[0].kind, "warning");
	EXPECT_EQ(asked[0].title, "Velto Lens camera");
	EXPECT_EQ(asked[0].message, "No.Such.Key") << "a key without a translation shows itself";
	EXPECT_EQ(asked[0].buttons, int(QDialogButtonBox::Ok));
	// Ok is both the sole button and the default one, and the empty timeout means that the alert
	// does not close by itself.
	EXPECT_EQ(asked[0].defaultButton, int(QDialogButtonBox::Ok));
	EXPECT_FALSE(asked[0].timeoutMs.has_value());
}

TEST_F(HostCallbacksWindowTest, ToastsFromAWorkerReachTheFrameLaterAndGoWithIt)
{
	// The table counts alerts kept across the toasts, so the numbers below hold only from an empty
	// list.
	ASSERT_EQ(table->vto_alert_message_count(), 0);
	std::thread([this] {
		table->vto_toast_message(VTO_TOAST_WARNING, "Read https://127.0.0.1/help first",
					 "https://127.0.0.1/help", "the help", 0);
		table->vto_toast_message(VTO_TOAST_ERROR, "Upload failed", 0);
	}).join();
	EXPECT_EQ(frame->getToastCount(), 0) << "queued to the main thread, not shown on the worker";
	drain();
	EXPECT_EQ(frame->getToastCount(), 2);
	EXPECT_EQ(table->vto_alert_message_count(), 2) << "each toast is also kept in the alert list";
	// A count is needed at once, so from a worker it is answered in the same call, unlike the
	// toasts themselves, which are queued.
	EXPECT_EQ(fromWorker<int>([this] { return table->vto_alert_message_count(); }), 2);

	std::thread([this] { table->vto_toast_clear(); }).join();
	drain();
	EXPECT_EQ(frame->getToastCount(), 0);
	// Clearing the toasts empties the alert list as well, and from a worker it takes effect with
	// the drain, like showing them.
	EXPECT_EQ(table->vto_alert_message_count(), 0);

	// Delivered in one turn, many toasts share a millisecond: none is lost.
	std::thread([this] {
		// All fifty are queued before the drain delivers the first, so they arrive in a single
		// turn of the event loop.
		for (int i = 0; i < 50; ++i)
			table->vto_toast_message(VTO_TOAST_INFO, QStringLiteral("Burst %1").arg(i), 0);
	}).join();
	drain();
	EXPECT_EQ(frame->getToastCount(), 50);
	EXPECT_EQ(table->vto_alert_message_count(), 50);
	std::thread([this] { table->vto_toast_clear(); }).join();
	drain();

	// Deleted here and not in TearDown, to see what is left of the toast route afterwards. The
	// calls below go through a new table, since the window that gave the fixture its table sat in
	// the frame.
	delete frame.data();
	RUZOriravAPI detached(nullptr);
	// Both forms of the call, with a link and without, have to come to nothing quietly when there
	// is no window behind the table.
	detached.vto_toast_message(VTO_TOAST_INFO, "Nobody sees this", 0);
	detached.vto_toast_message(VTO_TOAST_INFO, "Nor this %1", "https://127.0.0.1/", "link", 0);
	detached.vto_toast_clear();
	drain();
	EXPECT_EQ(vto_get_toast_message_count(), 0) << "no frame, no presenter left behind";
}

TEST_F(HostCallbacksWindowTest, ShowingTheAlertListTwiceShowsThenHidesIt)
{
	ASSERT_FALSE(table->vto_alert_message_visible());
	EXPECT_TRUE(table->vto_show_alert_messages());
	// The list may become visible some time after the call has returned, so the test waits for it
	// instead of checking once.
	EXPECT_TRUE(vto::test::waitUntil([this] { return table->vto_alert_message_visible(); }, 5s));
	EXPECT_TRUE(fromWorker<bool>([this] { return table->vto_alert_message_visible(); }));
	// The same call hides the list when it is showing. The answer is true again, so it says that
	// the list was toggled, not that it is now visible.
	EXPECT_TRUE(table->vto_show_alert_messages());
	EXPECT_TRUE(vto::test::waitUntil([this] { return !table->vto_alert_message_visible(); }, 5s));
	EXPECT_FALSE(frame->alertListView()->isVisible());
}

TEST_F(HostCallbacksWindowTest, TrayMessageFromAWorkerIsABalloonOnTheMainThread)
{
	std::vector<std::pair<QString, QString>> balloons;
	std::vector<QSystemTrayIcon::MessageIcon> kinds;
	std::vector<int> durations;
	system_tray::TestDesktop desktop;
	// Takes the place of the desktop's balloons. It also checks the thread, because the message is
	// sent from a worker but must be shown on the main thread.
	desktop.messages = [&](const QString &title, const QString &text, QSystemTrayIcon::MessageIcon kind,
			       int milliseconds) {
		EXPECT_EQ(QThread::currentThread(), qApp->thread());
		balloons.emplace_back(title, text);
		kinds.push_back(kind);
		durations.push_back(milliseconds);
	};
	system_tray::setTestDesktop(desktop);
	window->SystemTrayInit(false);
	// Sent while the icon is still hidden. The message is dropped, not kept until the icon
	// appears: after show() there is one balloon, not two.
	table->vto_show_tray_message("hidden icon", QSystemTrayIcon::Information);
	window->SystemTrayIcon()->show();
	std::thread([this] { table->vto_show_tray_message("Recording saved", QSystemTrayIcon::Warning); }).join();
	EXPECT_TRUE(balloons.empty()) << "queued to the main thread";
	drain();
	// The replacement refers to this test's vectors, so it goes before they do.
	system_tray::clearTestDesktop();

	ASSERT_EQ(balloons.size(), 1u) << "no balloon while the icon is hidden";
	EXPECT_EQ(balloons[0].first, "VeltoCast");
	EXPECT_EQ(balloons[0].second, "Recording saved");
	EXPECT_EQ(kinds[0], QSystemTrayIcon::Warning);
	// The call names no duration; 10000 milliseconds is what the table passes on.
	EXPECT_EQ(durations[0], 10000);
}

TEST_F(HostCallbacksWindowTest, TemplateInstallFromAWorkerIsRefusedWithoutAnAlert)
{
	std::vector<vto::alerts::AlertRequest> asked;
	vto::alerts::setHandler([&asked](const vto::alerts::AlertRequest &request) {
		asked.push_back(request);
		return int(QDialogButtonBox::Ok);
	});
	EXPECT_FALSE(fromWorker<bool>([this] { return table->vto_install_scene_template(SceneTemplateItem()); }));
	// Serves the queue, to show that the refused call did not leave an installation behind to run
	// later.
	drain();
	EXPECT_TRUE(asked.empty()) << "nothing is shown for a call off the main thread";

	// Also false, but for another reason: here the installer runs, finds nothing in the item and
	// reports it. The alert makes the two refusals distinguishable.
	EXPECT_FALSE(table->vto_install_scene_template(SceneTemplateItem()));
	vto::alerts::clearHandler();
	ASSERT_EQ(asked.size(), 1u) << "on the main thread the installer itself answers an empty item";
	// No translation callback is set in this test, so the message is the key itself.
	EXPECT_EQ(asked[0].message, "SceneTemplate.Install.Common.Error");
}

TEST_F(HostCallbacksWindowTest, CameraAppStartFromAWorkerRunsLaterOnTheMainThread)
{
	// The camera app is not installed here: the main window asks to install it.
	int installQuestions = 0;
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &) {
		++installQuestions;
		// Cancel keeps the window from going on to install anything; counting the questions is
		// enough to know that the request arrived.
		return int(QDialogButtonBox::Cancel);
	});
	// The list of requests belongs to the process, not to the window, so it is emptied before the
	// test counts and again at its end.
	vto_clear_cam_deck_open_requests();
	const QStringList arguments = {"--display_control=keep", "--output_cam=1"};
	// The lambda refers to the local arguments, which is fine because join() waits for the thread.
	// The queued request must still carry them when it runs later.
	std::thread([&] { table->vto_open_cam_deck(arguments, window); }).join();
	EXPECT_TRUE(vto_cam_deck_open_requests().isEmpty()) << "queued, not run on the plug-in's thread";
	drain();
	EXPECT_EQ(vto_cam_deck_open_requests(), QList<QStringList>{arguments});
	EXPECT_EQ(installQuestions, 1) << "the request reached the main window";

	table->vto_open_cam_deck({"--direct"}, window);
	// No drain comes before this check: a second entry already present means that the call ran
	// directly and was not queued.
	EXPECT_EQ(vto_cam_deck_open_requests().size(), 2) << "on the main thread it runs at once";
	EXPECT_EQ(installQuestions, 2);
	vto_clear_cam_deck_open_requests();
	vto::alerts::clearHandler();
}

} // namespace
