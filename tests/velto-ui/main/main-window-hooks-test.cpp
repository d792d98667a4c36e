// The small hooks through which other parts reach the main window: the
// cloud-B2B entry and its window, the dock lists, the recordings folder, the
// status bar's encoding text and the wake-up by a second instance.

#include "startup-fixture.hpp"

#include "journal-records.hpp"

#include "folder-opener.hpp"
#include "frontend-api/VTOLoginUserInfo.h"
#include "main/VTOBasic.h"
#include "main/VTOBasicStatusBar.h"
#include "main/VTOMainView.h"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <util/config-file.h>

#include <QAbstractButton>
#include <QJsonObject>

#include <string>

namespace main_window_hooks_test {
namespace {

// The lists and the profile a started window would have.
class HookWindow : public VTOBasic {
public:
	using VTOBasic::VTOBasic;
	QStringList &dockNames() { return zrb2bBrowserDockNames; }
	QStringList &dockUrls() { return zrb2bBrowserDockUrls; }
	bool openProfile(const QString &path)
	{
		return profileConfig.Open(path.toUtf8().constData(), CONFIG_OPEN_ALWAYS) == CONFIG_SUCCESS;
	}
	config_t *profile() { return profileConfig; }
};

class MainWindowHooksTest : public startup_test::StartupTest {
protected:
	void SetUp() override
	{
		StartupTest::SetUp();
		initApp();
		frame = new VTOMainView;
		window = new HookWindow(frame);
	}
	void TearDown() override
	{
		VTOLoginUserInfo::instance()->clear();
		delete frame.data();
		StartupTest::TearDown();
	}
	void signInToCloud(const QString &service)
	{
		VTOLoginUserInfo::instance()->setUserInfo(
			QJsonObject{{"token", "session-token"}, {"ZORP_service_name", service}});
	}

	QPointer<VTOMainView> frame;
	HookWindow *window = nullptr;
};

TEST_F(MainWindowHooksTest, WithoutACloudServiceNameThereIsNoEntryAndNoWindow)
{
	signInToCloud(QString());
	config_set_bool(app->GlobalConfig(), "Zrb2bBrowserSettingsConfig", "showMode", true);
	window->initZrb2bBrowserSettingsVisible();
	ASSERT_NE(frame->sideBarButton(15), nullptr);
	EXPECT_TRUE(frame->sideBarButton(15)->isHidden());
	EXPECT_EQ(window->browserSettingsWindow(), nullptr);
}

TEST_F(MainWindowHooksTest, ACloudUserGetsTheEntryWithItsNameAndOneWindowShownAsItWasLeft)
{
	signInToCloud("Acme Cloud");
	config_set_bool(app->GlobalConfig(), "Zrb2bBrowserSettingsConfig", "showMode", false);
	window->initZrb2bBrowserSettingsVisible();
	EXPECT_FALSE(frame->sideBarButton(15)->isHidden());
	EXPECT_EQ(frame->sideBarButton(15)->toolTip(), "Acme Cloud browser settings");
	QWidget *made = window->browserSettingsWindow();
	ASSERT_NE(made, nullptr);
	EXPECT_TRUE(made->isHidden()) << "closed when the program last ran";

	window->createZrb2bBrowserSettings();
	EXPECT_EQ(window->browserSettingsWindow(), made) << "one window for two calls";

	config_set_bool(app->GlobalConfig(), "Zrb2bBrowserSettingsConfig", "showMode", true);
	window->initZrb2bBrowserSettingsVisible();
	EXPECT_EQ(window->browserSettingsWindow(), made);
	EXPECT_TRUE(made->isVisible()) << "open when the program last ran";
}

TEST_F(MainWindowHooksTest, DockNamesAndAddressesChangeOnlyForAnIndexInsideTheList)
{
	window->dockNames() = {"Chat", "Notes"};
	window->dockUrls() = {"https://a.test/chat", "https://a.test/notes"};
	const QStringList namesBefore = window->getZrb2bBrowserDockNames();
	for (const int index : {-1, 2}) {
		SCOPED_TRACE(index);
		window->setZrb2bBrowserDockName(index, "Other");
		window->setZrb2bBrowserDockUrl(index, "https://a.test/other");
		EXPECT_EQ(window->dockNames(), (QStringList{"Chat", "Notes"}));
		EXPECT_EQ(window->dockUrls(), (QStringList{"https://a.test/chat", "https://a.test/notes"}));
	}
	window->setZrb2bBrowserDockName(1, "Orders");
	window->setZrb2bBrowserDockUrl(0, "https://a.test/live");
	EXPECT_EQ(window->dockNames(), (QStringList{"Chat", "Orders"}));
	EXPECT_EQ(window->dockUrls(), (QStringList{"https://a.test/live", "https://a.test/notes"}));
	EXPECT_EQ(namesBefore, (QStringList{"Chat", "Notes"})) << "a copy handed out keeps its entries";
}

TEST_F(MainWindowHooksTest, TheRecordingsFolderFollowsTheExactOutputModeAndRecordingType)
{
	ASSERT_TRUE(window->openProfile(vto::test::makeTempDir("profile") + "/basic.ini"));
	config_t *profile = window->profile();
	config_set_string(profile, "SimpleOutput", "FilePath", "/rec/simple");
	config_set_string(profile, "AdvOut", "RecFilePath", "/rec/standard");
	config_set_string(profile, "AdvOut", "FFFilePath", "/rec/ffmpeg");
	QStringList shown;
	vto::setFolderOpener([&](const QString &path) {
		shown.append(path);
		return true;
	});
	const struct {
		const char *mode;
		const char *recType;
		const char *folder;
	} cases[] = {
		{"Simple", "Standard", "/rec/simple"},     {"advanced", "Standard", "/rec/simple"},
		{"Advanced", "Standard", "/rec/standard"}, {"Advanced", "FFmpeg", "/rec/ffmpeg"},
		{"Advanced", "standard", "/rec/ffmpeg"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.mode) + "/" + c.recType);
		config_set_string(profile, "Output", "Mode", c.mode);
		config_set_string(profile, "AdvOut", "RecType", c.recType);
		shown.clear();
		window->on_actionShowVideosFolder_triggered();
		EXPECT_EQ(shown, QStringList{c.folder});
	}
	vto::setFolderOpener({});
}

TEST_F(MainWindowHooksTest, TheStatusBarShowsTheOutputSizeAndWholeFramesPerSecond)
{
	ASSERT_TRUE(window->openProfile(vto::test::makeTempDir("profile") + "/basic.ini"));
	config_t *profile = window->profile();
	VTOBasicStatusBar *bar = frame->bottomStatusBar();
	ASSERT_NE(bar, nullptr);
	config_set_uint(profile, "Video", "OutputCX", 1280);
	config_set_uint(profile, "Video", "OutputCY", 720);
	config_set_uint(profile, "Video", "FPSType", 2);
	const struct {
		int num;
		int den;
		const char *text;
	} cases[] = {{60, 1, "60fps"}, {24000, 1001, "23fps"}, {30000, 1001, "29fps"}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		config_set_uint(profile, "Video", "FPSNum", c.num);
		config_set_uint(profile, "Video", "FPSDen", c.den);
		window->showEncodingInStatusBar();
		EXPECT_EQ(bar->encodingText(), c.text);
		EXPECT_EQ(bar->encodingResolutionText(), "1280x720");
	}
}

TEST_F(MainWindowHooksTest, AWakeUpDuringAForcedUpdateDownloadOnlyLogsThatItCame)
{
	const auto wakeup_lines = [] {
		int count = 0;
		for (const auto &record : vto::test::journalRecords()) {
			const std::string message = record.value("message", "");
			count += message == "singleton instance wakeup" ||
				 message == "application is starting, don't wakeup" || message == "wakeup main window";
		}
		return count;
	};
	window->setDownloadingUpdateForTesting(true);
	window->singletonWakeup();
	EXPECT_EQ(wakeup_lines(), 1);

	// Without the download it goes on (and stops here: no studio application runs).
	window->setDownloadingUpdateForTesting(false);
	window->singletonWakeup();
	EXPECT_EQ(wakeup_lines(), 3);
	EXPECT_FALSE(
		vto::test::findMessage(vto::test::journalRecords(), "application is starting, don't wakeup").is_null());
}

} // namespace
} // namespace main_window_hooks_test
