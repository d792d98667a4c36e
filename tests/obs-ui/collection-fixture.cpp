#include "collection-fixture.hpp"

#include "qt-display.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>

#include <QGuiApplication>

#include <algorithm>
#include <fstream>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

const std::string k_plugin_bin = "/usr/lib/x86_64-linux-gnu/obs-plugins/";
const std::string k_plugin_data = "/usr/share/obs/obs-plugins/";

bool loadModule(const std::string &name)
{
	obs_module_t *module = nullptr;
	const std::string bin = k_plugin_bin + name + ".so";
	const std::string data = k_plugin_data + name;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

class TestWindow : public OBSBasic {
public:
	void endStartup() { EndStartupDeferral(); }
	// Cases may make windows of their own type: these reach any window
	// through the base, with no cast to this type.
	static void connectPreview(OBSBasic &window) { (window.*(&TestWindow::ConnectPreviewDisplay))(); }
	static void addPreviewDrawCallback(OBSBasic &window) { (window.*(&TestWindow::AddPreviewDrawCallback))(); }
};

} // namespace

void CollectionTest::SetUp()
{
	vto::test::app();
	ASSERT_TRUE(vto::test::selectX11EnginePlatform()) << "needs the X server";
	const std::string config = vto::test::makeTempDir("obs_config").toStdString();
	ASSERT_TRUE(obs_startup("en-US", config.c_str(), nullptr));
	started = true;

	obs_video_info ovi = {};
	ovi.graphics_module = "libobs-opengl";
	ovi.fps_num = 30;
	ovi.fps_den = 1;
	ovi.base_width = ovi.output_width = canvasCx;
	ovi.base_height = ovi.output_height = canvasCy;
	ovi.output_format = VIDEO_FORMAT_NV12;
	ovi.colorspace = VIDEO_CS_709;
	ovi.range = VIDEO_RANGE_PARTIAL;
	ovi.gpu_conversion = true;
	ovi.scale_type = OBS_SCALE_BICUBIC;
	ASSERT_EQ(obs_reset_video(&ovi), OBS_VIDEO_SUCCESS);
	obs_audio_info oai = {48000, SPEAKERS_STEREO};
	ASSERT_TRUE(obs_reset_audio(&oai));
	for (const char *name : {"image-source", "obs-filters", "obs-transitions"})
		ASSERT_TRUE(loadModule(name)) << name;
	obs_post_load_modules();

	dir = vto::test::makeTempDir("collections");
	auto *window = new TestWindow;
	main.reset(window);
	window->InitOBSCallbacks();
	window->endStartup();
}

void CollectionTest::TearDown()
{
	if (main) {
		main->ClearSceneData();
		main.reset();
	}
	if (started) {
		obs_set_output_source(0, nullptr);
		vto::test::shutdownEngine();
	}
}

obs_display_t *CollectionTest::showPreview()
{
	OBSBasic *window = main.get();
	window->resize(800, 600);
	window->show();
	TestWindow::connectPreview(*window);
	auto *preview = window->findChild<OBSQTDisplay *>(QStringLiteral("preview"));
	const bool drawn =
		preview &&
		vto::test::waitUntil([&] { return preview->GetDisplay() && window->PreviewFramesDrawn() > 0; }, 10s);
	return drawn ? preview->GetDisplay() : nullptr;
}

void CollectionTest::drawPreviewAgain()
{
	TestWindow::addPreviewDrawCallback(*main);
}

std::string CollectionTest::path(const char *name) const
{
	return (dir + "/" + name).toStdString();
}

OBSSourceAutoRelease CollectionTest::colorSource(const char *name, uint32_t color)
{
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_int(settings, "color", color);
	obs_data_set_int(settings, "width", 64);
	obs_data_set_int(settings, "height", 48);
	return obs_source_create("color_source", name, settings, nullptr);
}

nlohmann::json readJson(const std::string &file)
{
	std::ifstream in(file);
	return nlohmann::json::parse(in, nullptr, false);
}

nlohmann::json normalisedCollection(const std::string &file)
{
	nlohmann::json doc = readJson(file);
	for (const char *key : {"sources", "groups"}) {
		if (!doc.contains(key))
			continue;
		auto &array = doc[key];
		// libobs keeps an item's hotkeys where the item was made, even after
		// it joined a group; a key without bindings carries nothing.
		for (auto &source : array) {
			if (!source.contains("hotkeys"))
				continue;
			nlohmann::json kept = nlohmann::json::object();
			for (auto &[name, bindings] : source["hotkeys"].items())
				if (!bindings.empty())
					kept[name] = bindings;
			source["hotkeys"] = kept;
		}
		std::sort(array.begin(), array.end(),
			  [](const auto &a, const auto &b) { return a.value("name", "") < b.value("name", ""); });
	}
	// A vertical item's hotkey ids are this run's numbers, never read back;
	// its bindings beside them are.
	if (doc.contains("verticalSceneitemsInfo"))
		for (auto &record : doc["verticalSceneitemsInfo"])
			if (record.contains("info"))
				for (const char *key : {"hotkey_id_0", "hotkey_id_1"})
					record["info"].erase(key);
	return doc;
}

std::string sceneNameOf(obs_source_t *source)
{
	const char *name = source ? obs_source_get_name(source) : nullptr;
	return name ? name : "";
}

} // namespace obsui_test
