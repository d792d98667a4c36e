#include "outputs-fixture.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>

#include <libobs-vto/vertical-canvas.h>

#include <QDir>
#include <QGuiApplication>

#include <thread>

namespace outputs_test {
namespace {

constexpr const char *kPluginBin = "/usr/lib/x86_64-linux-gnu/obs-plugins/";
constexpr const char *kPluginData = "/usr/share/obs/obs-plugins/";

bool loadModule(const std::string &name)
{
	obs_module_t *module = nullptr;
	const std::string bin = kPluginBin + name + ".so";
	const std::string data = kPluginData + name;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

} // namespace

EndWatch &EndWatch::on(obs_output_t *output)
{
	static EndWatch watch;
	watch.deactivated = false;
	watch.releasedBeforeEnd = false;
	watch.weak = obs_output_get_weak_output(output);
	signal_handler_connect(
		obs_output_get_signal_handler(output), "deactivate",
		[](void *data, calldata_t *) {
			auto *w = static_cast<EndWatch *>(data);
			const auto expired = [w] {
				return obs_weak_object_expired(reinterpret_cast<obs_weak_object_t *>(w->weak));
			};
			const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
			while (!expired() && std::chrono::steady_clock::now() < until)
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			w->releasedBeforeEnd = expired();
			w->deactivated = true;
		},
		&watch);
	return watch;
}

void EndWatch::finish()
{
	obs_weak_output_release(weak);
	weak = nullptr;
}

TestWindow::TestWindow(config_t *profile_, QString folder_, QWidget *parent)
	: VTOBasic(parent), profile(profile_), folder(std::move(folder_))
{
	connect(this, &OBSBasic::OutputEventReceived, this, [this](const QString &name, const QVariantList &args) {
		events.push_back({name, args, QThread::currentThread() == thread()});
	});
}

int TestWindow::ProfileFilePath(char *path, size_t size, const char *file) const
{
	const QByteArray full = (folder + "/" + file).toUtf8();
	return std::snprintf(path, size, "%s", full.constData());
}

QStringList TestWindow::eventNames() const
{
	QStringList names;
	for (const Event &event : events)
		names << event.name;
	return names;
}

bool TestWindow::has(const QString &name) const
{
	return last(name) != nullptr;
}

const TestWindow::Event *TestWindow::last(const QString &name) const
{
	for (auto it = events.rbegin(); it != events.rend(); ++it)
		if (it->name == name)
			return &*it;
	return nullptr;
}

void OutputsEngineTest::SetUp()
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
	ovi.base_width = ovi.output_width = baseCx();
	ovi.base_height = ovi.output_height = baseCy();
	ovi.output_format = VIDEO_FORMAT_NV12;
	ovi.colorspace = VIDEO_CS_709;
	ovi.range = VIDEO_RANGE_PARTIAL;
	ovi.gpu_conversion = true;
	ovi.scale_type = OBS_SCALE_BICUBIC;
	ASSERT_EQ(obs_reset_video(&ovi), OBS_VIDEO_SUCCESS);
	obs_audio_info oai = {48000, SPEAKERS_STEREO};
	ASSERT_TRUE(obs_reset_audio(&oai));

	registerTypesBeforeModules();
	for (const char *name : {"image-source", "obs-ffmpeg", "obs-x264", "obs-outputs", "rtmp-services"})
		ASSERT_TRUE(loadModule(name)) << name;
	obs_post_load_modules();

	folder = vto::test::makeTempDir("profile");
	recordFolder = vto::test::makeTempDir("recordings");
	ASSERT_EQ(profile.Open((folder + "/basic.ini").toUtf8().constData(), CONFIG_OPEN_ALWAYS), CONFIG_SUCCESS);
	writeProfileDefaults();
	if (withMainFrame())
		frame = std::make_unique<VTOMainView>();
	window = std::make_unique<TestWindow>(profile, folder, frame.get());
	showColorScene();
}

void OutputsEngineTest::TearDown()
{
	if (!started)
		return;
	if (window && window->OutputHandler()) {
		window->OutputHandler()->StopStreaming(true, 2);
		if (BasicOutputHandler *h = window->OutputHandler()->horizontalHandler()) {
			h->StopRecording(true);
			h->StopReplayBuffer(true);
		}
		// libobs ends an output's stop on its own thread, after the stop
		// signal; releasing the output before then frees what it still uses.
		VTOOutputHandler *outputs = window->OutputHandler();
		vto::test::waitUntil([outputs] { return !outputs->Active(); }, std::chrono::seconds(10));
	}
	window.reset();
	frame.reset();
	vto_set_dual_output_on(false);
	obs_set_output_source(0, nullptr);
	scene = nullptr;
	vto::test::shutdownEngine();
}

void OutputsEngineTest::writeProfileDefaults()
{
	set("Output", "Mode", "Simple");
	set("Output", "FilenameFormatting", "rec %CCYY-%MM-%DD %hh-%mm-%ss");
	set("SimpleOutput", "FilePath", recordFolder.toUtf8().constData());
	set("SimpleOutput", "StreamEncoder", "x264");
	set("SimpleOutput", "RecEncoder", "x264");
	set("SimpleOutput", "StreamAudioEncoder", "aac");
	set("SimpleOutput", "RecAudioEncoder", "aac");
	set("SimpleOutput", "VBitrate", 1000);
	set("SimpleOutput", "ABitrate", 128);
	set("SimpleOutput", "Preset", "ultrafast");
	set("SimpleOutput", "RecQuality", "Small");
	set("SimpleOutput", "RecFormat2", "mkv");
	set("SimpleOutput", "RecTracks", 1);
	set("SimpleOutput", "UseAdvanced", 1);
	set("SimpleOutput", "x264Settings", "keyint=30");
	set("Video", "OutputCX", baseCx());
	set("Video", "OutputCY", baseCy());
	set("Audio", "SampleRate", 48000);
}

void OutputsEngineTest::set(const char *section, const char *key, const char *value)
{
	config_set_string(profile, section, key, value);
}

void OutputsEngineTest::set(const char *section, const char *key, int64_t value)
{
	config_set_int(profile, section, key, value);
}

void OutputsEngineTest::showColorScene()
{
	scene = obs_scene_create("outputs test");
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_int(settings, "color", 0xFF3060C0);
	obs_data_set_int(settings, "width", baseCx());
	obs_data_set_int(settings, "height", baseCy());
	OBSSourceAutoRelease color = obs_source_create("color_source", "color", settings, nullptr);
	obs_scene_add(scene, color);
	obs_set_output_source(0, obs_scene_get_source(scene));
}

OBSServiceAutoRelease OutputsEngineTest::customService(const QString &server, const QString &key)
{
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "server", server.toUtf8().constData());
	obs_data_set_string(settings, "key", key.toUtf8().constData());
	return obs_service_create("rtmp_custom", "test_service", settings, nullptr);
}

bool OutputsEngineTest::waitFor(const QString &event, std::chrono::milliseconds timeout)
{
	return vto::test::waitUntil([&] { return window->has(event); }, timeout);
}

bool OutputsEngineTest::waitForMoreEngineFrames(uint64_t count)
{
	const uint64_t until = video_output_get_total_frames(obs_get_video()) + count;
	return vto::test::waitUntil([until] { return video_output_get_total_frames(obs_get_video()) >= until; },
				    std::chrono::seconds(10));
}

bool OutputsEngineTest::waitForOutputFrames(obs_output_t *output, int count)
{
	return vto::test::waitUntil([output, count] { return obs_output_get_total_frames(output) >= count; },
				    std::chrono::seconds(20));
}

int OutputsEngineTest::framesPerSecond()
{
	const video_output_info *info = video_output_get_info(obs_get_video());
	return info && info->fps_den ? static_cast<int>((info->fps_num + info->fps_den - 1) / info->fps_den) : 30;
}

} // namespace outputs_test
