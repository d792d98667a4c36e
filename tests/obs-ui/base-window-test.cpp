// The base main window in a program that links the base library alone: the
// application starts the engine and an OBSBasic window, the window's own
// start-up runs, and the window closes and saves.

#include "log/engine-log-handlers.hpp"
#include "obs-app-engine.hpp"
#include "obs-app.hpp"
#include "window-basic-main.hpp"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <libbasekit/basekit.h>
#include <libjournal/journal-testing.h>
#include <libjournal/journal.h>

#include <gtest/gtest.h>

#include <util/base.h>
#include <util/config-file.h>

#include <QDialogButtonBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QWindow>

#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The base asks the layer above whether it may close; with nothing live a
// studio says yes.
class BaseWindow : public OBSBasic {
public:
	using OBSBasic::OBSBasic;
	bool ConfirmExit(QCloseEvent *) override { return true; }
};

class BaseWindowTest : public testing::Test {
protected:
	void SetUp() override
	{
		static int argc = 1;
		static char name[] = "obsui-base-window-test";
		static char *argv[] = {name, nullptr};

		vto_set_app_dir_override(vto::test::runDir() + "/bin/64bit");
		vto_log_reset_for_testing();
		ASSERT_TRUE(vto_log_set_directory(vto::test::makeTempDir("logs").toUtf8().constData()));
		base_set_log_handler(obs_log_handler, nullptr);
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request.message.toStdString());
			return int(QDialogButtonBox::Ok);
		});
		set_main_window_factory([](QWidget *parent) { return new BaseWindow(parent); });
		vto::test::releaseApp();
		app = std::make_unique<OBSApp>(argc, argv, nullptr);
	}
	void TearDown() override
	{
		set_main_window_factory({});
		delete top.data();
		app.reset();
		vto::alerts::clearHandler();
		base_set_log_handler(nullptr, nullptr);
		vto_set_app_dir_override(QString());
	}

	std::unique_ptr<OBSApp> app;
	QPointer<QWidget> top;
	std::vector<std::string> alerts;
};

TEST_F(BaseWindowTest, StartsShowsItsCollectionAndClosesSavingIt)
{
	app->AppInit();
	ASSERT_TRUE(app->OBSInit());
	QPointer<OBSBasic> window = app->GetMainWindow();
	ASSERT_NE(window.data(), nullptr);
	EXPECT_NE(dynamic_cast<BaseWindow *>(window.data()), nullptr);
	EXPECT_STREQ(window->metaObject()->className(), "OBSBasic");
	top = window->window();
	ASSERT_NE(top.data(), nullptr);
	// At its least size: the software renderer draws the preview each frame.
	top->resize(top->minimumSize());
	top->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return top->windowHandle() && top->windowHandle()->isExposed(); }, 10s));
	EXPECT_TRUE(window->isVisible());

	// The window's own start-up: the profile, video and audio after it, the
	// engine's modules, the stream service and a collection with a scene.
	config_t *profile = window->ProfileConfig();
	ASSERT_NE(profile, nullptr);
	obs_video_info ovi = {};
	ASSERT_TRUE(obs_get_video_info(&ovi));
	EXPECT_EQ(ovi.base_width, config_get_uint(profile, "Video", "BaseCX"));
	EXPECT_EQ(ovi.base_height, config_get_uint(profile, "Video", "BaseCY"));
	obs_audio_info ai = {};
	EXPECT_TRUE(obs_get_audio_info(&ai));
	const std::vector<std::string> &loaded = window->ModuleLoadResult().loaded;
	for (const char *module : {"obs-ffmpeg", "obs-x264", "rtmp-services", "image-source"})
		EXPECT_NE(std::find(loaded.begin(), loaded.end(), module), loaded.end()) << module;
	ASSERT_NE(window->GetService(), nullptr);
	EXPECT_STREQ(obs_service_get_type(window->GetService()), "rtmp_common");
	OBSSceneAutoRelease scene = window->GetCurrentScene();
	ASSERT_NE(scene.Get(), nullptr);
	const std::string sceneName = obs_source_get_name(obs_scene_get_source(scene));
	scene = nullptr;
	EXPECT_FALSE(window->IsSaveDeferred());
	EXPECT_TRUE(alerts.empty()) << alerts.front();

	// The close ends in the window's deletion, with the collection written.
	const std::string collection = window->CollectionFilePath();
	ASSERT_FALSE(collection.empty());
	QFile::remove(QString::fromStdString(collection));
	EXPECT_TRUE(top->close());
	EXPECT_TRUE(vto::test::waitUntil([&] { return window.isNull() && top.isNull(); }, 20s));
	QFile file(QString::fromStdString(collection));
	ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << collection;
	const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
	EXPECT_EQ(saved.value("current_scene").toString().toStdString(), sceneName);
	bool listed = false;
	for (const QJsonValue &source : saved.value("sources").toArray())
		listed = listed || source.toObject().value("name").toString().toStdString() == sceneName;
	EXPECT_TRUE(listed) << "the scene is among the saved sources";
	EXPECT_TRUE(alerts.empty()) << alerts.front();
}

} // namespace
