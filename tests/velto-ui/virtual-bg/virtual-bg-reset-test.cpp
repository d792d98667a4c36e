// Sources falling back to their own background on Debian's engine with a
// main window: by removed background id, by name, the main window's
// notifications, and the check whether a template source shows an item.

#include "collection-fixture.hpp"
#include "virtual-bg-fixture.hpp"

#include "main/VTOBasic.h"
#include "virtual-template/VTOVirtualBgManager.h"

#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <libobs-vto/private-data.h>

#include <QSignalSpy>

#include <chrono>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace virtual_bg_test;

namespace {

using namespace std::chrono_literals;

// The kind of source that checkResourceUsed counts and that only signals when it fails; the other
// kinds here play cameras.
constexpr const char *k_reset_template_id = "velto_background_template_source";

// Makes the call that ends the startup deferral reachable from the fixture.
class ResetWindow : public VTOBasic {
public:
	void endStartup() { EndStartupDeferral(); }
};

// What a source's virtual background is: "background_select_type" and
// "ui_motion_id" of its private settings.
struct VbgState {
	long long type;
	std::string motion;
	// Lets whole maps of states be compared in one check, and a single state in a wait condition.
	bool operator==(const VbgState &other) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// VbgState. A failure then prints {3, "MY_5"} and not raw bytes.
void PrintTo(const VbgState &state, std::ostream *out)
{
	*out << "{" << state.type << ", \"" << state.motion << "\"}";
}

// Values never set read as 0 and "", which is how a source without a virtual background shows up.
// The id is copied into the result before the settings are released.
VbgState vbgState(obs_source_t *source)
{
	OBSDataAutoRelease priv = vto_get_source_private_setting(source);
	return {obs_data_get_int(priv, "background_select_type"), obs_data_get_string(priv, "ui_motion_id")};
}

class VbgResetTest : public obsui_test::CollectionTest {
protected:
	// The application must exist before any widget, and the config paths are set before the base
	// class sets up.
	void SetUp() override
	{
		vto::test::app();
		vto_set_config_path(configInHome);
		vto_set_config_path_builder(configInHome);
		CollectionTest::SetUp();
		// A fatal failure in the base only leaves the base's own SetUp, so it has to be checked
		// here before a window is built.
		if (HasFatalFailure())
			return;
		// Comes before InitOBSCallbacks, because libobs does not connect a handler to a signal
		// that has not been declared.
		vto_declare_global_signals();
		auto *made = new ResetWindow;
		// main owns the window from here on; the plain pointer is kept only to reach endStartup.
		main.reset(made);
		made->InitOBSCallbacks();
		made->endStartup();
	}
	void TearDown() override
	{
		// The references are dropped while libobs is still up, before the base class takes its
		// turn.
		sources.clear();
		CollectionTest::TearDown();
		vto_set_config_path(nullptr);
		vto_set_config_path_builder(nullptr);
	}
	// The cast holds because SetUp put a ResetWindow, which is a VTOBasic, into main.
	VTOBasic &studio() { return static_cast<VTOBasic &>(window()); }

	// A source of that kind showing a virtual background (type, motion id);
	// the kind's module need not be loaded, libobs keeps its settings.
	obs_source_t *add(const char *id, const char *name, long long type, const char *motion)
	{
		OBSSourceAutoRelease source = obs_source_create(id, name, nullptr, nullptr);
		EXPECT_TRUE(source) << name;
		OBSDataAutoRelease priv = obs_source_get_private_settings(source);
		// Type 0 and a null motion write nothing, so the keys stay absent as for Cam F. An empty
		// motion string is written, as for Cam D.
		if (type)
			obs_data_set_int(priv, "background_select_type", type);
		if (motion)
			obs_data_set_string(priv, "ui_motion_id", motion);
		sources.emplace_back(std::move(source));
		// A borrowed pointer: the vector holds the reference, so it is valid until removeSources
		// or TearDown.
		return sources.back();
	}
	obs_source_t *addTemplate(const char *name, const char *itemId)
	{
		OBSDataAutoRelease settings = obs_data_create();
		// The item goes into the source's ordinary settings, unlike a camera's background, which
		// sits in the private ones.
		obs_data_set_string(settings, "item_id", itemId);
		OBSSourceAutoRelease source = obs_source_create(k_reset_template_id, name, settings, nullptr);
		EXPECT_TRUE(source) << name;
		sources.emplace_back(std::move(source));
		return sources.back();
	}
	// The cameras every reset case starts from, by name.
	void addCameras()
	{
		// Near misses on purpose: Cam B has Cam A's id but type 1, Cam E differs from it only in
		// case, Cam D has type 3 without an id, and Cam F has nothing set.
		add("color_source", "Cam A", 3, "VIRTUAL_BG_1438");
		add("color_source", "Cam B", 1, "VIRTUAL_BG_1438");
		add("v4l2_input", "Cam C", 3, "VIRTUAL_BG_99");
		add("v4l2_input", "Cam D", 3, "");
		add("color_source", "Cam E", 3, "virtual_bg_1438");
		add("color_source", "Cam F", 0, nullptr);
		add("v4l2_input", "Kamera \xC3\xBC", 3, "MY_5");
	}
	std::map<std::string, VbgState> states()
	{
		// Keyed by name, so the comparison does not depend on the order of the sources.
		std::map<std::string, VbgState> out;
		for (const OBSSourceAutoRelease &source : sources)
			out[obs_source_get_name(source)] = vbgState(source);
		return out;
	}
	void removeSources()
	{
		// Marks each source as removed before the reference goes, so that the next case can add
		// cameras of the same names afresh.
		for (const OBSSourceAutoRelease &source : sources)
			obs_source_remove(source);
		sources.clear();
	}

	std::vector<OBSSourceAutoRelease> sources;
};

// Every camera as addCameras made it, except the named ones, which show
// their own background.
std::map<std::string, VbgState> camerasWithReset(const std::set<std::string> &reset)
{
	// Has to be kept in step with addCameras.
	std::map<std::string, VbgState> out = {
		{"Cam A", {3, "VIRTUAL_BG_1438"}}, {"Cam B", {1, "VIRTUAL_BG_1438"}},
		{"Cam C", {3, "VIRTUAL_BG_99"}},   {"Cam D", {3, ""}},
		{"Cam E", {3, "virtual_bg_1438"}}, {"Cam F", {0, ""}},
		{"Kamera \xC3\xBC", {3, "MY_5"}},
	};
	// Falling back means type 1 and an empty id: Cam A goes from {3, "VIRTUAL_BG_1438"} to {1,
	// ""}.
	for (const std::string &name : reset)
		out[name] = {1, ""};
	return out;
}

TEST_F(VbgResetTest, SourcesShowingAListedBackgroundOrNamedFallBackToTheirOwn)
{
	// Only type 3 sources fall back, by a listed id or by the whole name. Cam B has the listed id
	// but type 1 and so stays, and an empty id in the list does not catch Cam D.
	const struct {
		const char *what;
		QStringList ids;
		QString name;
		std::set<std::string> reset;
	} cases[] = {
		{"a listed id", {"VIRTUAL_BG_1438"}, {}, {"Cam A"}},
		{"ids match exactly", {"VIRTUAL_BG_143", "VIRTUAL_BG_14380"}, {}, {}},
		{"a name, whatever its id", {}, "Cam C", {"Cam C"}},
		{"a name without a motion id", {}, "Cam D", {"Cam D"}},
		{"a name of a source on its own background", {}, "Cam B", {}},
		{"a name of a source without one", {}, "Cam F", {}},
		{"a name is matched whole", {}, "Cam", {}},
		{"a name is compared in UTF-8", {}, QStringLiteral("Kamera \u00FC"), {"Kamera \xC3\xBC"}},
		{"ids and a name", {"VIRTUAL_BG_99", "MY_5"}, "Cam A", {"Cam A", "Cam C", "Kamera \xC3\xBC"}},
		{"nothing asked", {}, {}, {}},
		{"an empty id is no motion", {QString()}, {}, {}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		addCameras();
		// The states are read right after, so the sources must be changed before the call returns.
		VTOVirtualBgManager::clearMotionOnSources(c.ids, c.name);
		EXPECT_EQ(states(), camerasWithReset(c.reset));
		removeSources();
	}
}

TEST_F(VbgResetTest, RemovedBackgroundsResetTheSourcesShowingThemNotSourcesOfThatName)
{
	// The single id and the list count together: "both given" resets Cam A through the list and
	// the Kamera source through the single id.
	const struct {
		const char *what;
		QString itemId;
		QStringList itemIds;
		std::set<std::string> reset;
	} cases[] = {
		{"one removed", "VIRTUAL_BG_1438", {}, {"Cam A"}},
		{"all removed", {}, {"MY_5", "VIRTUAL_BG_99"}, {"Cam C", "Kamera \xC3\xBC"}},
		{"both given", "MY_5", {"VIRTUAL_BG_1438"}, {"Cam A", "Kamera \xC3\xBC"}},
		{"a source's name is no background id", "Cam C", {}, {}},
		{"nothing removed", {}, {}, {}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		addCameras();
		VTOVirtualBgManager::motionResourcesRemoved(c.itemId, c.itemIds);
		EXPECT_EQ(states(), camerasWithReset(c.reset));
		removeSources();
	}
}

TEST_F(VbgResetTest, WithoutTheMainWindowNothingIsReset)
{
	addCameras();
	// The scene data is let go while the window still exists; the cameras live on through the
	// references in sources.
	window().ClearSceneData();
	main.reset();
	ASSERT_EQ(VTOBasic::instance(), nullptr);
	// Cam A matches by id and Cam C by name, so with a window both would have been reset.
	VTOVirtualBgManager::clearMotionOnSources({"VIRTUAL_BG_1438"}, "Cam C");
	VTOVirtualBgManager::motionResourcesRemoved("MY_5", {"VIRTUAL_BG_1438"});
	EXPECT_EQ(states(), camerasWithReset({}));
}

TEST_F(VbgResetTest, OnlyABackgroundTemplateSourceShowingTheItemCountsAsUsingIt)
{
	// An empty and another item's template source on both sides of the one
	// showing VIRTUAL_BG_7, whatever order libobs lists them in.
	addTemplate("tpl other 1", "VIRTUAL_BG_70");
	// VIRTUAL_BG_7 is the start of VIRTUAL_BG_70, so a comparison by prefix or substring would mix
	// the two up.
	addTemplate("tpl empty 1", "");
	addTemplate("tpl shows", "VIRTUAL_BG_7");
	addTemplate("tpl empty 2", "");
	addTemplate("tpl other 2", "VIRTUAL_BG_70");
	// A camera applying VIRTUAL_BG_8 as its own virtual background, and a
	// source of another kind carrying the template's setting.
	obs_source_t *camera = add("v4l2_input", "Cam", 3, "VIRTUAL_BG_8");
	{
		OBSDataAutoRelease settings = obs_data_create();
		// The camera now names the item in both its private and its ordinary settings and still
		// must not count, since the kind of source decides.
		obs_data_set_string(settings, "item_id", "VIRTUAL_BG_8");
		obs_source_update(camera, settings);
	}
	// The flags go in and come out: the camera flag returns as passed, and the source flag can be
	// raised but is never cleared. VIRTUAL_BG_9 with the source flag already true stays true
	// although nothing shows it.
	const struct {
		const char *what;
		QString itemId;
		bool vbIn, sourceIn;
		bool vbOut, sourceOut;
	} cases[] = {
		{"shown by a template source", "VIRTUAL_BG_7", false, false, false, true},
		{"another item", "VIRTUAL_BG_70", false, false, false, true},
		{"applied by a camera only", "VIRTUAL_BG_8", false, false, false, false},
		{"shown by none", "VIRTUAL_BG_9", false, false, false, false},
		{"a prefix", "VIRTUAL_BG_", false, false, false, false},
		{"the flag for cameras is left as passed", "VIRTUAL_BG_7", true, false, true, true},
		{"also when nothing shows it", "VIRTUAL_BG_9", true, false, true, false},
		{"a found source stays found", "VIRTUAL_BG_9", false, true, false, true},
		{"no item", {}, false, false, false, false},
		{"no item keeps the flags", {}, true, true, true, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		bool isVbUsed = c.vbIn, isSourceUsed = c.sourceIn;
		VTOVirtualBgManager::checkResourceUsed(c.itemId, isVbUsed, isSourceUsed);
		EXPECT_EQ(isVbUsed, c.vbOut);
		EXPECT_EQ(isSourceUsed, c.sourceOut);
	}
	EXPECT_EQ(vbgState(camera), (VbgState{3, "VIRTUAL_BG_8"})) << "only read";
}

// Sends through the global signal handler, not the source's own. Handlers run inside the signal
// call, so the data can be freed straight after it.
void vbgNotify(obs_source_t *source, int message, int code)
{
	calldata_t cd = {};
	calldata_set_ptr(&cd, "source", source);
	calldata_set_int(&cd, "message", message);
	calldata_set_int(&cd, "sub_code", code);
	signal_handler_signal(obs_get_signal_handler(), "source_notify", &cd);
	calldata_free(&cd);
}

TEST_F(VbgResetTest, ASourceThatCannotShowItsBackgroundFallsBackByNameATemplateSourceOnlySignals)
{
	QSignalSpy errors(&studio(), &VTOBasic::backgroundTemplateSourceError);
	// Given type 3 and an id like a camera, so it would visibly be reset if it were treated as
	// one.
	obs_source_t *tpl = add(k_reset_template_id, "Tpl", 3, "VIRTUAL_BG_1");
	obs_source_t *camera = add("v4l2_input", "Camera", 3, "VIRTUAL_BG_2");
	obs_source_t *other = add("v4l2_input", "Other camera", 3, "VIRTUAL_BG_2");
	vbgNotify(tpl, 7, 4);
	vbgNotify(other, 6, 0);
	vbgNotify(camera, 7, 1);
	// Waits because the reset need not have happened when the notification returns. The camera is
	// notified last, after the two sources that must stay unchanged.
	ASSERT_TRUE(vto::test::waitUntil([&] { return vbgState(camera) == VbgState{1, ""}; }, 5s));
	EXPECT_EQ(vbgState(other), (VbgState{3, "VIRTUAL_BG_2"})) << "same background, other message";
	EXPECT_EQ(vbgState(tpl), (VbgState{3, "VIRTUAL_BG_1"}));
	// The camera sent message 7 too, so a count of one shows that a camera's failure does not
	// raise the signal. Its arguments are the message and the sub code, in that order.
	ASSERT_EQ(errors.size(), 1) << "the template source only";
	EXPECT_EQ(errors[0][0].toInt(), 7);
	EXPECT_EQ(errors[0][1].toInt(), 4);
}

} // namespace
