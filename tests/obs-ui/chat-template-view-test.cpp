// The main window's sizing help for the studio's own sources, on the engine
// with stand-ins of those source types: the chat-template view whose size is
// the source's, the canvas message to text-motion sources and a new audio
// visualizer's default audio source.

#include "edit-actions-fixture.hpp"

#include "volume-control.hpp"
#include "window-projector.hpp"

#include <libobs-vto/private-data.h>
#include <libwidgetkit/VTODialogView.h>

#include <QSignalSpy>
#include <QTest>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace obsui_edit_test::chat_template {
namespace {

using namespace std::chrono_literals;

// What the stand-ins were handed, written on whichever thread calls them.
struct Received {
	std::mutex lock;
	// Chat-template sources: their stored size and every size written.
	std::map<obs_source_t *, std::pair<int, int>> sizes;
	std::vector<std::pair<int, int>> writes;
	// Text-motion sources: (source, text, kind) per message.
	std::vector<std::tuple<obs_source_t *, std::string, int>> params;
	// Audio visualizers: (method, default source) per private data.
	std::vector<std::pair<std::string, std::string>> visualizer;

	void clear()
	{
		std::lock_guard guard(lock);
		sizes.clear();
		writes.clear();
		params.clear();
		visualizer.clear();
	}
};

Received g_received;

struct StandIn {
	obs_source_t *source;
};

void *create_stand_in(obs_data_t *, obs_source_t *source)
{
	return new StandIn{source};
}

void destroy_stand_in(void *data)
{
	delete static_cast<StandIn *>(data);
}

obs_source_info stand_in_info(const char *id, uint32_t flags)
{
	obs_source_info info = {};
	info.id = id;
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = flags;
	info.get_name = [](void *) { return "stand-in"; };
	info.create = create_stand_in;
	info.destroy = destroy_stand_in;
	if (flags & OBS_SOURCE_VIDEO) {
		info.get_width = [](void *) -> uint32_t { return 64; };
		info.get_height = [](void *) -> uint32_t { return 64; };
		info.video_render = [](void *, gs_effect_t *) {};
	}
	return info;
}

void register_stand_in(const obs_source_info &info, const vto_source_info_ext &ext)
{
	register_vto_source_info(&info, &ext);
	if (!obs_source_get_display_name(info.id))
		obs_register_source(&info);
}

// The chat-template source keeps "width" and "height" in its private data.
void register_chat_template()
{
	static const obs_source_info info = stand_in_info("velto_chatv2_source", OBS_SOURCE_VIDEO);
	vto_source_info_ext ext = {};
	ext.set_private_data = [](void *data, obs_data_t *message) {
		obs_source_t *source = static_cast<StandIn *>(data)->source;
		const std::pair<int, int> size{int(obs_data_get_int(message, "width")),
					       int(obs_data_get_int(message, "height"))};
		std::lock_guard guard(g_received.lock);
		g_received.sizes[source] = size;
		g_received.writes.push_back(size);
	};
	ext.get_private_data = [](void *data, obs_data_t *out) {
		obs_source_t *source = static_cast<StandIn *>(data)->source;
		std::lock_guard guard(g_received.lock);
		const auto size = g_received.sizes[source];
		obs_data_set_int(out, "width", size.first);
		obs_data_set_int(out, "height", size.second);
		obs_data_set_int(out, "TemplateId", 1601);
	};
	register_stand_in(info, ext);
}

void register_text_motion()
{
	static const obs_source_info info = stand_in_info("velto_text_motion_source", OBS_SOURCE_VIDEO);
	vto_source_info_ext ext = {};
	ext.update_extern_params = [](void *data, calldata_t *params) {
		std::lock_guard guard(g_received.lock);
		g_received.params.emplace_back(static_cast<StandIn *>(data)->source, calldata_string(params, "cjson"),
					       int(calldata_int(params, "sub_code")));
	};
	register_stand_in(info, ext);
}

void register_audio_visualizer()
{
	static const obs_source_info info = stand_in_info("velto_audio_visualizer_source", OBS_SOURCE_VIDEO);
	vto_source_info_ext ext = {};
	ext.set_private_data = [](void *, obs_data_t *message) {
		std::lock_guard guard(g_received.lock);
		g_received.visualizer.emplace_back(obs_data_get_string(message, "method"),
						   obs_data_get_string(message, "default_audio_source"));
	};
	register_stand_in(info, ext);
}

// A source that plays silence, so that the mixer gives it a strip.
void register_silence()
{
	static const obs_source_info info = [] {
		obs_source_info i = stand_in_info("chat_view_test_silence", OBS_SOURCE_AUDIO);
		return i;
	}();
	if (!obs_source_get_display_name(info.id))
		obs_register_source(&info);
}

class ChatTemplateViewTest : public EditActionsTest {
protected:
	void SetUp() override
	{
		g_received.clear();
		EditActionsTest::SetUp();
		ASSERT_FALSE(HasFatalFailure());
		register_chat_template();
		register_text_motion();
		register_audio_visualizer();
		register_silence();
	}
	void TearDown() override
	{
		EditActionsTest::TearDown();
		g_received.clear();
	}

	// A chat-template item whose source stores the size, selected in the list.
	obs_source_t *selectChatTemplate(const char *name, int width, int height)
	{
		OBSSourceAutoRelease source = obs_source_create("velto_chatv2_source", name, nullptr, nullptr);
		{
			std::lock_guard guard(g_received.lock);
			g_received.sizes[source.Get()] = {width, height};
		}
		obs_sceneitem_t *item = obs_scene_add(scene, source);
		selectRows({item});
		return source.Get();
	}
	std::pair<int, int> storedSize(obs_source_t *source)
	{
		std::lock_guard guard(g_received.lock);
		return g_received.sizes[source];
	}
	size_t writes()
	{
		std::lock_guard guard(g_received.lock);
		return g_received.writes.size();
	}
	// The view's shown size, once its resize notifications have been handled.
	VTODialogView *shownView()
	{
		VTODialogView *view = window().ChatTemplateView();
		if (!view || !QTest::qWaitForWindowExposed(view, 5000))
			return nullptr;
		QCoreApplication::processEvents();
		return view;
	}
	// A resize as the window system reports a user's drag.
	bool dragTo(VTODialogView *view, QSize size, size_t writesBefore)
	{
		view->resize(size);
		return vto::test::waitUntil([&] { return writes() > writesBefore; }, 5s);
	}
};

TEST_F(ChatTemplateViewTest, TheViewOpensAtTheSourceSizeAndADragResizesTheSource)
{
	obs_source_t *chat = selectChatTemplate("Chat", 400, 300);
	QSignalSpy sizes(&window(), &OBSBasic::updateChatV2PropertBrowserSize);

	window().OnResizeCTClicked();
	VTODialogView *view = shownView();
	ASSERT_TRUE(view);
	EXPECT_EQ(view->size(), QSize(400, 336));
	EXPECT_EQ(view->content()->styleSheet(), "background-color: #000000");
	QPointer<OBSProjector> projector = view->findChild<OBSProjector *>();
	ASSERT_TRUE(projector);
	EXPECT_EQ(projector->GetProjectorType(), ProjectorType::ChatTemplate);
	EXPECT_EQ(projector->GetSource().Get(), chat);
	// Opening is the program's own size: nothing goes back to the source.
	EXPECT_EQ(writes(), 0u);
	EXPECT_EQ(sizes.count(), 0);

	ASSERT_TRUE(dragTo(view, QSize(500, 436), 0));
	EXPECT_EQ(storedSize(chat), std::make_pair(500, 400));
	ASSERT_EQ(sizes.count(), 1);
	EXPECT_EQ(sizes.takeFirst().at(0).toSize(), QSize(500, 400));

	// The button again: the same window, already at the stored size.
	window().OnResizeCTClicked();
	EXPECT_EQ(window().ChatTemplateView(), view);
	EXPECT_EQ(view->size(), QSize(500, 436));
	// Each request shows a projector of its own in place of the last one.
	EXPECT_FALSE(projector);
	EXPECT_EQ(view->findChildren<OBSProjector *>().size(), 1);
	QCoreApplication::processEvents();
	EXPECT_EQ(writes(), 1u);
}

TEST_F(ChatTemplateViewTest, AStoredSizeOutsideTheLimitsOpensWithinThemAndWritesNothing)
{
	struct Case {
		int width, height;
		QSize window;
	};
	const Case cases[] = {
		{2000, 1200, QSize(1024, 804)},
		{20, 10, QSize(150, 106)},
		{1024, 768, QSize(1024, 804)},
	};
	int n = 0;
	for (const Case &k : cases) {
		const std::string name = "Chat " + std::to_string(++n);
		selectChatTemplate(name.c_str(), k.width, k.height);
		window().OnResizeCTClicked();
		VTODialogView *view = shownView();
		ASSERT_TRUE(view);
		EXPECT_EQ(view->size(), k.window) << k.width << "x" << k.height;
		EXPECT_EQ(writes(), 0u) << k.width << "x" << k.height;
	}
}

TEST_F(ChatTemplateViewTest, TheSourceAskingForItsSizeResizesTheViewAndTheNextDragStillCounts)
{
	obs_source_t *chat = selectChatTemplate("Chat", 400, 300);
	// Not open yet: nothing to resize, nothing made.
	window().resizeCTView();
	EXPECT_FALSE(window().ChatTemplateView());

	window().OnResizeCTClicked();
	VTODialogView *view = shownView();
	ASSERT_TRUE(view);
	{
		std::lock_guard guard(g_received.lock);
		g_received.sizes[chat] = {640, 360};
	}
	window().resizeCTView();
	QCoreApplication::processEvents();
	EXPECT_EQ(view->size(), QSize(640, 396));
	EXPECT_EQ(writes(), 0u);

	// The user's first drag after the program's resize is stored.
	ASSERT_TRUE(dragTo(view, QSize(700, 500), 0));
	EXPECT_EQ(storedSize(chat), std::make_pair(700, 464));

	// A closed view is left alone.
	view->close();
	window().resizeCTView();
	EXPECT_EQ(view->size(), QSize(700, 500));
}

TEST_F(ChatTemplateViewTest, OtherSourcesOpenNoView)
{
	obs_sceneitem_t *plain = add("Plain", 0, 0);
	selectRows({plain});
	window().OnResizeCTClicked();
	EXPECT_FALSE(window().ChatTemplateView());
}

// Each text-motion source hears of the canvas its items lie on: the
// vertical one only when it lies on that canvas alone, so that a layout of
// both previews leaves no source with the other canvas's size.
TEST_F(ChatTemplateViewTest, ALayoutChangeTellsEachTextMotionSourceItsCanvas)
{
	OBSSourceAutoRelease wide = obs_source_create("velto_text_motion_source", "Wide", nullptr, nullptr);
	OBSSourceAutoRelease tall = obs_source_create("velto_text_motion_source", "Tall", nullptr, nullptr);
	OBSSourceAutoRelease both = obs_source_create("velto_text_motion_source", "Both", nullptr, nullptr);
	OBSSourceAutoRelease loose = obs_source_create("velto_text_motion_source", "Loose", nullptr, nullptr);
	OBSSourceAutoRelease nested = obs_source_create("velto_text_motion_source", "Nested", nullptr, nullptr);
	OBSSourceAutoRelease other = obs_source_create("velto_chatv2_source", "Chat", nullptr, nullptr);
	ASSERT_TRUE(vto_set_dual_output_on(true, 1080, 1920));
	obs_scene_add(scene, wide);
	obs_sceneitem_t *bothItem = obs_scene_add(scene, both);
	ASSERT_TRUE(vto_vertical_scene_add(scene, both, bothItem));
	ASSERT_TRUE(vto_vertical_scene_add(scene, tall));
	// In a group of the vertical canvas only.
	obs_sceneitem_t *pair[] = {vto_vertical_scene_add(scene, nested)};
	ASSERT_TRUE(pair[0]);
	ASSERT_TRUE(obs_scene_insert_group(scene, "Group", pair, 1));

	auto received = [] {
		std::lock_guard guard(g_received.lock);
		std::map<std::string, std::vector<std::string>> got;
		for (const auto &[source, json, kind] : g_received.params) {
			EXPECT_EQ(kind, 3);
			got[obs_source_get_name(source)].push_back(json);
		}
		g_received.params.clear();
		return got;
	};
	const std::string horizontal = R"({"width":1280,"height":720, "vertical":false})";
	const std::string vertical = R"({"width":1080,"height":1920, "vertical":true})";
	using Messages = std::map<std::string, std::vector<std::string>>;

	window().CreateVerticalDisplay();
	ASSERT_TRUE(window().VerticalDisplay());
	received();
	window().UpdatePreviewLayout(1280, 720);
	window().UpdateVerticalPreviewLayout(1080, 1920);
	EXPECT_EQ(received(), (Messages{{"Wide", {horizontal}},
					{"Both", {horizontal}},
					{"Loose", {horizontal}},
					{"Tall", {vertical}},
					{"Nested", {vertical}}}));

	// With one canvas every source is on it.
	ASSERT_TRUE(vto_set_dual_output_on(false));
	received();
	window().UpdatePreviewLayout(1280, 720);
	EXPECT_EQ(received(), (Messages{{"Wide", {horizontal}},
					{"Both", {horizontal}},
					{"Loose", {horizontal}},
					{"Tall", {horizontal}},
					{"Nested", {horizontal}}}));
}

TEST_F(ChatTemplateViewTest, ANewAudioVisualizerGetsTheFirstMixerSource)
{
	OBSSourceAutoRelease visualizer =
		obs_source_create("velto_audio_visualizer_source", "Visualizer", nullptr, nullptr);
	auto received = [] {
		std::lock_guard guard(g_received.lock);
		auto got = g_received.visualizer;
		g_received.visualizer.clear();
		return got;
	};
	const std::pair<std::string, std::string> none{"set_default_audio_source", ""};

	// An empty mixer gives an empty name; without bit 0 nothing is sent.
	ASSERT_TRUE(window().VolumeControls().empty());
	window().SetAudioVisualizerDefaultSource(visualizer, 1);
	EXPECT_EQ(received(), (std::vector{none}));
	window().SetAudioVisualizerDefaultSource(visualizer, 2);
	EXPECT_TRUE(received().empty());

	OBSSourceAutoRelease mic = obs_source_create("chat_view_test_silence", "Mic", nullptr, nullptr);
	obs_scene_add(scene, mic);
	obs_set_output_source(0, obs_scene_get_source(scene));
	// The mixer gives it a strip once libobs has activated it.
	ASSERT_TRUE(vto::test::waitUntil([&] { return window().VolumeControls().size() == 1; }, 5s));
	window().SetAudioVisualizerDefaultSource(visualizer, 1);
	EXPECT_EQ(received(), (std::vector<std::pair<std::string, std::string>>{{"set_default_audio_source", "Mic"}}));

	// With two strips, the one the mixer shows first, whichever the order puts there.
	OBSSourceAutoRelease desk = obs_source_create("chat_view_test_silence", "Desk", nullptr, nullptr);
	obs_scene_add(scene, desk);
	ASSERT_TRUE(vto::test::waitUntil([&] { return window().VolumeControls().size() == 2; }, 5s));
	const std::string shownFirst = obs_source_get_name(window().VolumeControls().front()->GetSource());
	window().SetAudioVisualizerDefaultSource(visualizer, 1);
	EXPECT_EQ(received(),
		  (std::vector<std::pair<std::string, std::string>>{{"set_default_audio_source", shownFirst}}));

	// Other kinds of source are left alone.
	window().SetAudioVisualizerDefaultSource(mic, 1);
	EXPECT_TRUE(received().empty());
}

} // namespace
} // namespace obsui_edit_test::chat_template
