// The selected-source screenshot on a studio window whose sources list has
// items: the item selected in the list, or from the vertical preview's menu
// only its vertical twin when that twin is selected.

#include "item-menu-fixture.hpp"
#include "journal-records.hpp"

#include <harness/test-env.h>

#include <QColor>
#include <QDir>
#include <QImage>

using namespace std::chrono_literals;

namespace item_menu_test {
namespace {

// Calls ScreenshotSelectedSource() twice in each case, first when no eligible item is selected and
// then when one is, and judges each call by the files it leaves in a fresh folder. SetUp starts
// the journal and makes that folder the simple-mode recording folder, so both the refusal message
// and the PNG can be read back. shotFiles() waits for a running shot to end before it lists the
// folder, so a shot taken by mistake would still be seen in the refused half.
class SelectedSourceShotTest : public ItemMenuTest {
protected:
	void SetUp() override
	{
		ItemMenuTest::SetUp();
		// A fatal assertion in the base SetUp returns only from that function, so the rest must
		// not go on with a half-built window.
		if (HasFatalFailure())
			return;
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("shot-logs")));
		folder = vto::test::makeTempDir("shots");
		config_set_string(window->ProfileConfig(), "Output", "Mode", "Simple");
		config_set_string(window->ProfileConfig(), "SimpleOutput", "FilePath", folder.toUtf8().constData());
	}

	// The shot the request started, if any, has ended; the files it left.
	QStringList shotFiles()
	{
		EXPECT_TRUE(vto::test::waitUntil([this] { return !window->ScreenshotInProgress(); }, 15s));
		QStringList paths;
		for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files))
			paths << info.absoluteFilePath();
		return paths;
	}

	static bool logged(const std::string &message)
	{
		return vto::test::indexOfMessage(vto::test::journalRecords(), message) >= 0;
	}

	QString folder;
};

constexpr const char *k_noSelection = "Could not take a source screenshot: no source selected";

TEST_F(SelectedSourceShotTest, TheSelectedItemsSourceIsShotAtItsSize)
{
	obs_sceneitem_t *other = addItem("color_source", "other");
	obs_sceneitem_t *chosen = addItem("color_source", "chosen");
	OBSDataAutoRelease green = obs_data_create();
	// libobs stores colours as ABGR: 0xFF00FF00 has alpha and green at 0xFF, blue and red at 0,
	// which reads back below as QColor(0, 255, 0).
	obs_data_set_int(green, "color", 0xFF00FF00);
	obs_data_set_int(green, "width", 40);
	obs_data_set_int(green, "height", 30);
	obs_source_update(obs_sceneitem_get_source(chosen), green);
	ASSERT_NE(other, nullptr);
	// libobs applies a video source's update on its next tick.
	ASSERT_TRUE(
		vto::test::waitUntil([&] { return obs_source_get_width(obs_sceneitem_get_source(chosen)) == 40; }, 5s));

	// The refused request comes first, so the single file counted later can only belong to the
	// second one.
	window->ScreenshotSelectedSource();
	EXPECT_TRUE(shotFiles().isEmpty());
	EXPECT_TRUE(logged(k_noSelection));

	select({chosen});
	window->ScreenshotSelectedSource();
	const QStringList files = shotFiles();
	ASSERT_EQ(files.size(), 1);
	const QImage image(files.first(), "PNG");
	EXPECT_EQ(image.size(), QSize(40, 30));
	EXPECT_EQ(image.pixelColor(20, 15), QColor(0, 255, 0));
}

TEST_F(SelectedSourceShotTest, FromTheVerticalPreviewOnlyASelectedTwinIsShot)
{
	obs_sceneitem_t *item = addItem("color_source", "paired");
	select({item});
	ASSERT_TRUE(dualOutput());
	OBSSceneItem twin = VTOSceneitemMapManager::instance()->getMappedSceneItem(item);
	ASSERT_TRUE(twin);

	QAction fromVerticalPreview;
	// The property sits on the action, so the request has to arrive through its signal to carry
	// the mark.
	fromVerticalPreview.setProperty("isVerticalPreview", true);
	QObject::connect(&fromVerticalPreview, &QAction::triggered, window, &OBSBasic::ScreenshotSelectedSource);

	// The horizontal item stays selected while its twin is not; a lookup that ignored the property
	// would take a shot here.
	obs_sceneitem_select(twin, false);
	fromVerticalPreview.trigger();
	EXPECT_TRUE(shotFiles().isEmpty()) << "the horizontal selection is not the vertical preview's";
	EXPECT_TRUE(logged(k_noSelection));

	obs_sceneitem_select(twin, true);
	fromVerticalPreview.trigger();
	const QStringList files = shotFiles();
	ASSERT_EQ(files.size(), 1);
	EXPECT_EQ(QImage(files.first(), "PNG").size(), QSize(64, 64));
}

} // namespace
} // namespace item_menu_test
