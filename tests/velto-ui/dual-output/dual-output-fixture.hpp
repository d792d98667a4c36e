#pragma once
// A main window inside its frame, with a profile of its own in a temporary
// folder, on the engine under X with the encoder and output modules; host
// events 26 and 27 and the alerts are recorded.

#include "frame-app.hpp"

#include "frontend-api/RUZOriravAPI.h"
#include "main/VTOBasic.h"
#include "main/VTOMainView.h"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/window-config.h>
#include <libobs-vto/vertical-canvas.h>

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QTest>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace dual_output_test {

using namespace std::chrono_literals;

inline constexpr uint32_t k_cx = 320;
inline constexpr uint32_t k_cy = 180;
inline constexpr int k_dual = WindowConfigEnum::DualOutputConfig;

class DualWindow : public VTOBasic {
public:
	DualWindow(const QString &folder, QWidget *parent) : VTOBasic(parent), folder(folder)
	{
		profileConfig.Open((folder + "/basic.ini").toUtf8().constData(), CONFIG_OPEN_ALWAYS);
	}
	int ProfileFilePath(char *path, size_t size, const char *file) const override
	{
		return std::snprintf(path, size, "%s", (folder + "/" + file).toUtf8().constData());
	}
	void setReloading(bool on) { switchingDualOutputOff = on; }
	void endStartup() { EndStartupDeferral(); }
	using OBSBasic::ConnectPreviewDisplay;

private:
	QString folder;
};

class DualOutputTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(frame_test::freshAppWithTexts());
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		started = true;
		ASSERT_TRUE(vto::test::resetVideo(k_cx, k_cy));
		obs_audio_info oai = {48000, SPEAKERS_STEREO};
		ASSERT_TRUE(obs_reset_audio(&oai));
		for (const char *name : {"obs-ffmpeg", "obs-x264", "obs-outputs", "rtmp-services", "image-source"}) {
			obs_module_t *module = nullptr;
			const std::string bin = std::string("/usr/lib/x86_64-linux-gnu/obs-plugins/") + name + ".so";
			const std::string data = std::string("/usr/share/obs/obs-plugins/") + name;
			ASSERT_TRUE(obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS &&
				    obs_init_module(module))
				<< name;
		}
		obs_post_load_modules();
		folder = vto::test::makeTempDir("profile");
		frame = std::make_unique<VTOMainView>();
		window = std::make_unique<DualWindow>(folder, frame.get());
		frame_test::frameApp().setMainWindow(window.get());
		config_t *profile = window->ProfileConfig();
		config_set_string(profile, "Output", "Mode", "Simple");
		config_set_string(profile, "SimpleOutput", "FilePath", folder.toUtf8().constData());
		for (const char *key : {"StreamEncoder", "RecEncoder"})
			config_set_string(profile, "SimpleOutput", key, "x264");
		for (const char *key : {"StreamAudioEncoder", "RecAudioEncoder"})
			config_set_string(profile, "SimpleOutput", key, "aac");
		config_set_int(profile, "SimpleOutput", "VBitrate", 1000);
		config_set_int(profile, "SimpleOutput", "ABitrate", 128);
		config_set_string(profile, "SimpleOutput", "Preset", "ultrafast");
		config_set_string(profile, "SimpleOutput", "RecQuality", "Small");
		config_set_string(profile, "SimpleOutput", "RecFormat2", "mkv");
		config_set_int(profile, "SimpleOutput", "RecTracks", 1);
		config_set_int(profile, "Audio", "SampleRate", 48000);
		for (const char *key : {"BaseCX", "OutputCX"})
			config_set_uint(profile, "Video", key, k_cx);
		for (const char *key : {"BaseCY", "OutputCY", "BaseCXV", "OutputCXV"})
			config_set_uint(profile, "Video", key, k_cy);
		for (const char *key : {"BaseCYV", "OutputCYV"})
			config_set_uint(profile, "Video", key, k_cx);
		config_set_uint(profile, "Video", "FPSCommon", 30);
		config_set_bool(profile, "Stream1", "EnableMultitrackVideo", true);
		config_save(profile);
		window->ResetOutputs();
		// As the studio's start does: the previews draw the canvas's backdrop
		// with them, and without them an empty vertical canvas shows the
		// display's own background.
		window->InitPrimitives();
		window->endStartup();
		window->Api()->vto_frontend_add_event_callback(&DualOutputTest::onHostEvent, this);
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts << request;
			return vto::alerts::AlertAnswer{answer, false, -1};
		});
	}
	void TearDown() override
	{
		vto::alerts::clearHandler();
		if (window && window->Api())
			window->Api()->vto_frontend_remove_event_callback(&DualOutputTest::onHostEvent, this);
		scene = nullptr;
		if (started)
			frame_test::frameApp().setMainWindow(nullptr);
		window.reset();
		frame.reset();
		frame_test::drainQueuedCalls();
		vto_set_dual_output_on(false);
		if (started)
			vto::test::shutdownEngine();
	}
	static void onHostEvent(int event, const QVariantList &, void *data)
	{
		auto *self = static_cast<DualOutputTest *>(data);
		if (event == 26 || event == 27)
			self->heard.push_back(event);
	}

	// Shown in its frame with a current scene, both canvases drawn.
	void showWithScene()
	{
		frame->resize(1000, 700);
		frame->show();
		window->show();
		ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
		window->ConnectPreviewDisplay();
		scene = obs_scene_create("Main");
		window->SetCurrentScene(obs_scene_get_source(scene), true);
	}
	bool showModeOnDisk()
	{
		ConfigFile file = frame_test::readGlobalConfigFile();
		return file && config_get_bool(file, vto_feature_id_key(k_dual).toUtf8().constData(), "showMode");
	}
	bool hasShowModeOnDisk()
	{
		ConfigFile file = frame_test::readGlobalConfigFile();
		return file && config_has_user_value(file, vto_feature_id_key(k_dual).toUtf8().constData(), "showMode");
	}
	QAction *studioAction() { return window->findChild<QAction *>(QStringLiteral("actionStudioMode")); }

	QString folder;
	std::unique_ptr<VTOMainView> frame;
	std::unique_ptr<DualWindow> window;
	OBSSceneAutoRelease scene;
	std::vector<int> heard;
	QList<vto::alerts::AlertRequest> alerts;
	int answer = QDialogButtonBox::Ok;
	bool started = false;
};

} // namespace dual_output_test
