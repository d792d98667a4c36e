// The picker and the background source of the current scene item, with our
// module and a main window: the clicked id, the settings written after a
// download, and the tip when the source cannot show the background.

#include "collection-fixture.hpp"
#include "plugin-modules.h"
#include "virtual-bg-fixture.hpp"

#include "locale.hpp"
#include "main/VTOBasic.h"
#include "virtual-template/CategoryVirtualTemplate.h"
#include "virtual-template/VTOImageListView.h"
#include "virtual-template/VTOMotionErrorLayer.h"
#include "virtual-template/VTOMotionFileManager.h"
#include "virtual-template/VTOMotionImageListView.h"
#include "virtual-template/VTOMyMotionListView.h"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/host-api.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/private-data.h>

#include <QDialogButtonBox>
#include <QSignalSpy>

#include <chrono>
#include <memory>

using namespace virtual_bg_test;

namespace {

using namespace std::chrono_literals;

class LinkWindow : public VTOBasic {
public:
	void endStartup() { EndStartupDeferral(); }
};

class PickerLinkTest : public obsui_test::CollectionTest {
protected:
	void SetUp() override
	{
		vto::test::app();
		vto_set_config_path(configInHome);
		vto_set_config_path_builder(configInHome);
		CategoryVirtualTemplate::registerOnce();
		vto::rsm::getResourceManager()->removeCustomItems(CategoryVirtualTemplate::id(), QStringLiteral("MY"),
								  false);
		CategoryVirtualTemplate::instance()->removeAllUsedItems();
		CollectionTest::SetUp();
		if (HasFatalFailure())
			return;
		ASSERT_NE(vto::test::loadStudioModule("velto-background-template-source"), nullptr);
		vto_declare_global_signals();
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.append(request.message);
			return int(QDialogButtonBox::Cancel);
		});
		auto *made = new LinkWindow;
		main.reset(made);
		made->InitOBSCallbacks();
		made->endStartup();
		scene = obs_scene_create("Main");
		window().SetCurrentScene(OBSSource(obs_scene_get_source(scene)), true);
		VTOMotionFileManager::instance();
	}
	void TearDown() override
	{
		pickers.clear();
		item = nullptr;
		background = nullptr;
		scene = nullptr;
		vto::alerts::setHandler([](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::No); });
		CollectionTest::TearDown();
		vto::alerts::clearHandler();
		vto::rsm::getResourceManager()->removeCustomItems(CategoryVirtualTemplate::id(), QStringLiteral("MY"),
								  false);
		CategoryVirtualTemplate::instance()->removeAllUsedItems();
		vto_set_config_path(nullptr);
		vto_set_config_path_builder(nullptr);
	}

	// A downloaded still background in the resource folder.
	MotionData downloaded(const QString &itemId)
	{
		MotionData md;
		md.itemId = itemId;
		md.title = itemId;
		md.type = 2;
		md.groupId = "FREE";
		const QString dir = vto_get_user_path("VeltoCast/resources/virtual_bg/" + itemId);
		md.resourcePath = md.staticImgPath = makePng(dir + "/background_static.png", 48, 27);
		md.thumbnailPath = makePng(dir + "/thumbnail.png", 48, 27);
		md.resourceState = md.staticImgState = md.thumbnailState = 1;
		md.foregroundState = md.foregroundStaticImgState = 4;
		return md;
	}

	// The background source as the current scene item, showing nothing yet.
	void addBackground()
	{
		background = obs_source_create("velto_background_template_source", "Background", nullptr, nullptr);
		ASSERT_TRUE(background);
		item = obs_scene_add(scene, background);
		obs_sceneitem_addref(item);
		obs_sceneitem_select(item, true);
		ASSERT_TRUE(vto::test::waitUntil([&] { return window().GetCurrentSceneItem() == item.Get(); }, 5s));
	}
	std::string clickedId()
	{
		OBSDataAutoRelease out = obs_data_create();
		obs_data_set_string(out, "method", "get_current_clicked_id");
		vto_source_get_private_data(background, out);
		return obs_data_get_string(out, "itemId");
	}
	std::string setting(const char *key)
	{
		OBSDataAutoRelease settings = obs_source_get_settings(background);
		return obs_data_get_string(settings, key);
	}
	VTOMotionImageListView *makePicker(int mode)
	{
		pickers.push_back(std::make_unique<VTOMotionImageListView>(nullptr, mode));
		return pickers.back().get();
	}

	OBSSceneAutoRelease scene;
	OBSSourceAutoRelease background;
	OBSSceneItemAutoRelease item;
	QStringList alerts;
	std::vector<std::unique_ptr<VTOMotionImageListView>> pickers;
};

TEST_F(PickerLinkTest, AChoiceTellsTheSourceItsIdAndADownloadRewritesOnlyTheClickedOne)
{
	addBackground();
	VTOMotionImageListView *picker = makePicker(1);
	const MotionData chosen = downloaded("vb-a");
	picker->clickItem(chosen, false);
	EXPECT_EQ(clickedId(), "vb-a");
	EXPECT_TRUE(alerts.isEmpty());

	// A download this picker did not ask for writes nothing.
	ASSERT_FALSE(picker->downloadRequested());
	picker->onResourceDownloadFinished(chosen, false);
	EXPECT_EQ(setting("item_id"), "");
	// Another item finished: the source stays as it is.
	downloaded("vb-b").updateTemplateSource();
	EXPECT_EQ(setting("item_id"), "");
	// The clicked one: its settings, paths relative to the configuration
	// folder, and our source draws it from there.
	chosen.updateTemplateSource();
	EXPECT_EQ(setting("item_id"), "vb-a");
	EXPECT_EQ(setting("file_path"), "VeltoCast/resources/virtual_bg/vb-a/background_static.png");
	EXPECT_EQ(setting("image_file_path"), "VeltoCast/resources/virtual_bg/vb-a/background_static.png");
	EXPECT_EQ(setting("thumbnail_file_path"), "VeltoCast/resources/virtual_bg/vb-a/thumbnail.png");
	OBSDataAutoRelease settings = obs_source_get_settings(background);
	EXPECT_TRUE(obs_data_get_bool(settings, "velto_resource"));
	EXPECT_EQ(obs_data_get_int(settings, "item_type"), 2);
	EXPECT_TRUE(vto::test::waitUntil([&] { return obs_source_get_width(background) == 48u; }, 5s));
}

TEST_F(PickerLinkTest, AnUnusableDownloadedItemAsksBeforeItDownloadsAgain)
{
	addBackground();
	VTOMotionImageListView *picker = makePicker(1);
	MotionData broken = downloaded("vb-c");
	broken.resourcePath.clear();
	QSignalSpy chosen(picker, &VTOMotionImageListView::currentResourceChanged);
	picker->clickItem(broken, false);
	ASSERT_EQ(alerts.size(), 1);
	EXPECT_EQ(alerts.at(0), QString::fromUtf8(vto_translate("Resource.DownloadFailed")));
	// Quit: nothing downloads; the choice is still made, but not applied.
	EXPECT_FALSE(picker->downloadRequested());
	EXPECT_EQ(picker->currentChoice().itemId, "vb-c");
	EXPECT_EQ(chosen.count(), 0);
	EXPECT_EQ(clickedId(), "vb-c");
}

TEST_F(PickerLinkTest, ASourceThatCannotShowTheChoiceClearsItAndTipsOnlyInPropertyMode)
{
	addBackground();
	VTOMotionImageListView *property = makePicker(1);
	VTOMotionImageListView *camera = makePicker(0);
	property->resize(600, 400);
	property->show();
	const MotionData chosen = downloaded("vb-d");
	property->clickItem(chosen, false);
	camera->clickItem(chosen, false);
	OBSDataAutoRelease shown = obs_data_create();
	obs_data_set_string(shown, "item_id", "vb-d");
	obs_data_set_bool(shown, "velto_resource", true);
	obs_data_set_int(shown, "item_type", 2);
	// A path out of the resource folder: the source refuses it with 7.
	obs_data_set_string(shown, "file_path", "../../x.png");
	obs_data_set_string(shown, "image_file_path", "../../x.png");
	obs_source_update(background, shown);

	ASSERT_TRUE(vto::test::waitUntil([&] { return property->errorLayer() && property->errorLayer()->isVisible(); },
					 5s));
	VTOMotionErrorLayer *tip = property->errorLayer();
	EXPECT_EQ(tip->geometry(), QRect(property->mapToGlobal(QPoint(10, 340)), QSize(580, 50)));
	EXPECT_TRUE(property->currentChoice().itemId.isEmpty());
	// The sources that showed the item are cleared.
	EXPECT_EQ(setting("item_id"), "");
	EXPECT_EQ(camera->errorLayer(), nullptr);
	EXPECT_EQ(camera->currentChoice().itemId, "vb-d");
}

TEST_F(PickerLinkTest, DeletingAnItemASourceShowsAsksWithTheInUseText)
{
	addBackground();
	const MotionData mine = VTOMotionFileManager::instance()->insertMotionData(
		[&] {
			MotionData md = downloaded("vb-u");
			md.groupId = "MY";
			md.canDelete = true;
			return md;
		}(),
		"myFileList");
	OBSDataAutoRelease shown = obs_data_create();
	obs_data_set_string(shown, "item_id", "vb-u");
	obs_source_update(background, shown);
	VTOMotionImageListView *picker = makePicker(1);
	QSignalSpy deleted(picker, &VTOMotionImageListView::deleteCurrentResource);
	picker->myList()->imageListView()->deleteFileButtonClicked(mine);
	EXPECT_EQ(alerts, QStringList{lookup_text("virtual.resource.file.using.delete.tip")});
	// Cancel is no Yes: nothing was deleted.
	EXPECT_EQ(deleted.count(), 0);
	EXPECT_EQ(CategoryVirtualTemplate::instance()->getItems("MY").size(), 1);
}

TEST_F(PickerLinkTest, ADownloadThisPickerStartedAndThatFailedIsReportedOnce)
{
	addBackground();
	vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
		alerts.append(request.message);
		return int(QDialogButtonBox::Ok);
	});
	VTOMotionImageListView *picker = makePicker(1);
	VTOMotionImageListView *bystander = makePicker(1);
	MotionData broken = downloaded("vb-f");
	broken.resourcePath.clear();
	picker->clickItem(broken, false);
	ASSERT_EQ(alerts.size(), 1);
	EXPECT_TRUE(picker->downloadRequested());
	EXPECT_FALSE(bystander->downloadRequested());
	alerts.clear();
	emit CategoryVirtualTemplate::instance()->allDownloadFinished(false);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !picker->downloadRequested(); }, 20s));
	QCoreApplication::processEvents();
	EXPECT_EQ(alerts.count(lookup_text("virtual.resource.part.download.failed")), 1);
}

} // namespace
