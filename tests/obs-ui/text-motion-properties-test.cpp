// A text-motion source's properties window on the engine: the loading
// overlay while the catalogue is not ready, and the end of a download pass.

#include "properties-fixture.hpp"

#include "../plugins/plugin-modules.h"

#include "VTOBasicProperties.h"
#include "virtual-template/TextMotionRemoteDataHandler.h"
#include "window-basic-main.hpp"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSet>

#include <util/config-file.h>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

class TextMotionWindow : public OBSBasic {
public:
	void endStartup() { EndStartupDeferral(); }
};

class TextMotionPropertiesTest : public PropertiesTest {
protected:
	bool withVideo() const override { return true; }

	void SetUp() override
	{
		PropertiesTest::SetUp();
		if (HasFatalFailure())
			return;
		ASSERT_NE(vto::test::loadStudioModule("velto-text-template-source"), nullptr);
		configPath = (vto::test::makeTempDir("config") + "/global.ini").toStdString();
		ASSERT_EQ(config_open(&config, configPath.c_str(), CONFIG_OPEN_ALWAYS), CONFIG_SUCCESS);
		OBSBasicProperties::SetGlobalConfigForTests(config);
		vto::alerts::setHandler(
			[](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::Discard); });
		auto *window = new TextMotionWindow;
		main.reset(window);
		window->InitOBSCallbacks();
		window->endStartup();
	}
	void TearDown() override
	{
		if (main) {
			main->ClearSceneData();
			main.reset();
		}
		vto::alerts::clearHandler();
		OBSBasicProperties::SetGlobalConfigForTests(nullptr);
		if (config)
			config_close(config);
		PropertiesTest::TearDown();
	}

	std::unique_ptr<OBSBasic> main;
	config_t *config = nullptr;
	std::string configPath;
};

TEST_F(TextMotionPropertiesTest, TheOverlayShowsUntilTheCatalogueIsLoaded)
{
	OBSSourceAutoRelease source = makeSource("velto_text_motion_source", "motion");
	ASSERT_NE(source, nullptr);
	main->CreatePropertiesWindow(source, 0);
	auto *dialog = qobject_cast<VTOBasicProperties *>(main->PropertiesWindow());
	ASSERT_NE(dialog, nullptr);
	// No catalogue in this process: the window waits behind its overlay,
	// over the whole content, its spinner stepping through its frames.
	auto overlay = [&] { return dialog->findChild<QWidget *>("loadingBG"); };
	ASSERT_TRUE(vto::test::waitUntil([&] { return overlay() != nullptr; }, 5s));
	EXPECT_TRUE(overlay()->isVisible());
	EXPECT_EQ(overlay()->parentWidget(), dialog->content());
	EXPECT_EQ(overlay()->geometry(), dialog->content()->rect());
	auto *spinner = overlay()->findChild<QPushButton *>("loadingBtn");
	ASSERT_NE(spinner, nullptr);
	EXPECT_TRUE(spinner->isVisible());
	QSet<int> frames;
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			frames.insert(spinner->property("status").toInt());
			return frames.size() >= 3;
		},
		5s))
		<< "the spinner stands still";
	auto *tips = overlay()->findChild<QLabel *>("loadingTipsLabel");
	ASSERT_NE(tips, nullptr);
	EXPECT_EQ(tips->text(), QString()) << "the camera's list text is the camera's only";

	emit TextMotionRemoteDataHandler::instance()->loadedTextmotionRes(true, false);
	EXPECT_TRUE(vto::test::waitUntil([&] { return overlay() == nullptr; }, 5s)) << "quit removes it";
	QMetaObject::invokeMethod(dialog, "reject");
	drain();
}

} // namespace
} // namespace obsui_test
