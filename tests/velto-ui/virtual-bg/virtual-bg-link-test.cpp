// The picker and the background source of the current scene item, with our
// module and a main window: the clicked id, the settings written after a
// download, and the tip when the source cannot show the background.

#include "collection-fixture.hpp"
#include "plugin-modules.h"
#include "virtual-bg-fixture.hpp"

#include "locale.hpp"
#include "main/VTOBasic.h"
#include "main/VTOBasicProperties.h"
#include "virtual-template/CategoryVirtualTemplate.h"
#include "virtual-template/VTOImageListView.h"
#include "virtual-template/VTOMotionErrorLayer.h"
#include "virtual-template/VTOMotionFileManager.h"
#include "virtual-template/VTOMotionImageListView.h"
#include "virtual-template/VTOMotionItemView.h"
#include "virtual-template/VTOMyMotionListView.h"
#include "virtual-template/VTOVeltoListView.h"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/private-data.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace virtual_bg_test;

namespace {

using namespace std::chrono_literals;

// Makes EndStartupDeferral() callable from the fixture, which runs it after InitOBSCallbacks() and
// before the first scene is set.
class LinkWindow : public VTOBasic {
public:
	void endStartup() { EndStartupDeferral(); }
};

// Holds one scene, one background source and its scene item, which the helpers share.
// addBackground() has to run before clickedId(), setting(), show(), drawnWidth() and
// openProperties(), since these all work on the background. Alerts are recorded and answered by a
// handler, so no case waits for a user.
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
		// A fatal failure in the base SetUp only returns from that function, so this one has to
		// check for it and stop by itself.
		if (HasFatalFailure())
			return;
		ASSERT_NE(vto::test::loadStudioModule("velto-background-template-source"), nullptr);
		vto_declare_global_signals();
		// Cancel is the default answer: a case that needs a question accepted installs its own
		// handler, which should also append to alerts if the case counts them.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.append(request.message);
			return int(QDialogButtonBox::Cancel);
		});
		// main takes ownership of the window, while made keeps the derived type through which
		// endStartup() is reached.
		auto *made = new LinkWindow;
		main.reset(made);
		made->InitOBSCallbacks();
		made->endStartup();
		scene = obs_scene_create("Main");
		// obs_scene_get_source() lends its pointer without a reference. OBSSource adds one of its
		// own, so the scene's reference stays with the scene member.
		window().SetCurrentScene(OBSSource(obs_scene_get_source(scene)), true);
		VTOMotionFileManager::instance();
	}
	void TearDown() override
	{
		// Widgets go before the item, source and scene, and all of them before the base class
		// teardown. The dialog may already have deleted itself after cancel(); the QPointer is
		// then null and the delete does nothing.
		pickers.clear();
		delete dialog.data();
		item = nullptr;
		background = nullptr;
		scene = nullptr;
		// The handler from SetUp or from the case captures this. The replacement captures nothing,
		// and answers No to whatever is asked while the base class tears down; it is cleared only
		// after that.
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
		// Builds the record and its files but, unlike mine(), inserts nothing into a list of the
		// manager. The folder lies below the resource folder, so the paths can later be stored
		// relative to the configuration folder.
		MotionData md;
		md.itemId = itemId;
		md.title = itemId;
		md.type = 2;
		md.groupId = "FREE";
		const QString dir = vto_get_user_path("VeltoCast/resources/virtual_bg/" + itemId);
		// For this still background the resource and the static image are one file. Its width of
		// 48 is what a case can look for in the drawn source.
		md.resourcePath = md.staticImgPath = makePng(dir + "/background_static.png", 48, 27);
		md.thumbnailPath = makePng(dir + "/thumbnail.png", 48, 27);
		md.resourceState = md.staticImgState = md.thumbnailState = 1;
		md.foregroundState = md.foregroundStaticImgState = 4;
		return md;
	}

	// The background source as the current scene item, showing nothing yet.
	void addBackground()
	{
		// The member takes over the reference that obs_source_create() returns.
		background = obs_source_create("velto_background_template_source", "Background", nullptr, nullptr);
		ASSERT_TRUE(background);
		item = obs_scene_add(scene, background);
		// obs_scene_add() returns a borrowed pointer, but the member releases on reset. Without
		// this extra reference the scene's own would be dropped.
		obs_sceneitem_addref(item);
		obs_sceneitem_select(item, true);
		// Waits until the window reports the new item as current, because the pickers address the
		// background of the current scene item. A failure here only leaves this helper, not the
		// calling case.
		ASSERT_TRUE(vto::test::waitUntil([&] { return window().GetCurrentSceneItem() == item.Get(); }, 5s));
	}
	std::string clickedId()
	{
		// One object carries both the request and the answer: "method" goes in, and "itemId" is
		// read back from it. A key nobody wrote reads as an empty string.
		OBSDataAutoRelease out = obs_data_create();
		obs_data_set_string(out, "method", "get_current_clicked_id");
		vto_source_get_private_data(background, out);
		return obs_data_get_string(out, "itemId");
	}
	std::string setting(const char *key)
	{
		// The text is copied into the returned std::string before the settings reference is
		// released, so callers may keep it across later updates.
		OBSDataAutoRelease settings = obs_source_get_settings(background);
		return obs_data_get_string(settings, key);
	}
	// A picture of the user's own, outside the resource folder.
	MotionData mine(const QString &itemId, int width, int height)
	{
		// The picture lies under Pictures while its thumbnail goes into the resource folder. Cases
		// should use the returned record, which is the one the manager gave back, and pick
		// different widths for pictures they want to tell apart.
		MotionData md;
		md.itemId = itemId;
		md.title = itemId + ".png";
		md.type = 2;
		md.groupId = "MY";
		md.canDelete = true;
		md.resourcePath = md.staticImgPath =
			makePng(vto::test::tempHome() + "/Pictures/" + itemId + ".png", width, height);
		md.thumbnailPath =
			makePng(vto_get_user_path("VeltoCast/resources/virtual_bg/" + itemId + ".png"), width, height);
		md.resourceState = md.staticImgState = md.thumbnailState = 1;
		md.foregroundState = md.foregroundStaticImgState = 4;
		return VTOMotionFileManager::instance()->insertMotionData(md, "myFileList");
	}
	void show(const MotionData &md)
	{
		// Writes the settings straight to the source without any picker, as the starting point of
		// a case. The paths are absolute, which goes with "velto_resource" being false.
		OBSDataAutoRelease shown = obs_data_create();
		obs_data_set_bool(shown, "velto_resource", false);
		obs_data_set_string(shown, "item_id", md.itemId.toUtf8().constData());
		obs_data_set_int(shown, "item_type", md.type);
		obs_data_set_string(shown, "file_path", md.resourcePath.toUtf8().constData());
		obs_data_set_string(shown, "image_file_path", md.staticImgPath.toUtf8().constData());
		obs_data_set_string(shown, "thumbnail_file_path", md.thumbnailPath.toUtf8().constData());
		obs_source_update(background, shown);
	}
	// The main window's properties dialog of the background, its picker built.
	VTOMotionImageListView *openProperties()
	{
		// Returns null if the dialog has another type or no picker appears within five seconds, so
		// callers assert on the result. The picker is a child of the dialog and dies with it:
		// neither it nor its grids may be used after cancel().
		window().CreatePropertiesWindow(background, 0);
		dialog = qobject_cast<VTOBasicProperties *>(static_cast<VTOBasic &>(window()).getPropertiesWindow());
		if (!dialog)
			return nullptr;
		vto::test::waitUntil([&] { return dialog->findChild<VTOMotionImageListView *>() != nullptr; }, 5s);
		return dialog->findChild<VTOMotionImageListView *>();
	}
	void cancel()
	{
		auto *box = dialog->findChild<QDialogButtonBox *>("buttonBox");
		ASSERT_NE(box, nullptr);
		box->button(QDialogButtonBox::Cancel)->click();
		// The QPointer turns null once the dialog is destroyed, so whatever Cancel writes back on
		// the way is in place when a case reads the settings next.
		ASSERT_TRUE(vto::test::waitUntil([&] { return dialog.isNull(); }, 5s));
	}
	// Used to tell which picture is drawn, for instance 40 for one and 64 for another; 0 stands
	// for no picture.
	uint32_t drawnWidth() { return obs_source_get_width(background); }
	VTOMotionImageListView *makePicker(int mode)
	{
		// The pickers have no Qt parent, so the vector alone owns them. The returned pointer stays
		// valid when the vector grows, because only the unique_ptr moves and not the widget.
		pickers.push_back(std::make_unique<VTOMotionImageListView>(nullptr, mode));
		return pickers.back().get();
	}

	// These three are released by assigning null in TearDown. Left to the destructor, they would
	// outlive the base class teardown.
	OBSSceneAutoRelease scene;
	OBSSourceAutoRelease background;
	OBSSceneItemAutoRelease item;
	QStringList alerts;
	QPointer<VTOBasicProperties> dialog;
	std::vector<std::unique_ptr<VTOMotionImageListView>> pickers;
};

TEST_F(PickerLinkTest, AChoiceTellsTheSourceItsIdAndADownloadRewritesOnlyTheClickedOne)
{
	addBackground();
	VTOMotionImageListView *picker = makePicker(1);
	const MotionData chosen = downloaded("vb-a");
	// In a picker outside a property page the click hands over the id alone. The settings stay
	// empty until updateTemplateSource() runs for that same id, which the steps below check one by
	// one.
	picker->clickItem(chosen, false);
	EXPECT_EQ(clickedId(), "vb-a");
	EXPECT_TRUE(alerts.isEmpty());

	// A download this picker did not ask for writes nothing.
	ASSERT_FALSE(picker->downloadRequested());
	// The item passed is the clicked one, so a mismatch of ids cannot be why nothing is written:
	// what differs is that this picker requested no download.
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
	// 48 is the width of the PNG made by downloaded(), so the relative path was resolved to the
	// real file and not merely stored.
	EXPECT_TRUE(vto::test::waitUntil([&] { return obs_source_get_width(background) == 48u; }, 5s));
}

TEST_F(PickerLinkTest, AnUnusableDownloadedItemAsksBeforeItDownloadsAgain)
{
	addBackground();
	VTOMotionImageListView *picker = makePicker(1);
	MotionData broken = downloaded("vb-c");
	// The states still have the values of a usable item; the empty path alone is what makes the
	// picker raise the alert.
	broken.resourcePath.clear();
	// Connected before the click, so that a signal sent during clickItem() would be counted.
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
	// Both pickers choose the same item, which leaves the mode, 1 against 0, as the difference
	// that decides who clears its choice and tips.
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
	// The tip keeps 10 pixels to the picker's edges: 600 - 2 * 10 = 580 wide, and 340 + 50 + 10 =
	// 400 for the height. This is why the picker was resized first. The position is mapped because
	// the tip's geometry is in screen coordinates.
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
	// The lambda runs at once and turns a downloaded item into one of the user's own, so that the
	// result can be const. The local name hides the fixture's mine() for the rest of the case.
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
	// The id alone is enough for the source to count as showing the item; no path is set.
	obs_source_update(background, shown);
	VTOMotionImageListView *picker = makePicker(1);
	QSignalSpy deleted(picker, &VTOMotionImageListView::deleteCurrentResource);
	picker->myList()->imageListView()->deleteFileButtonClicked(mine);
	// Comparing the whole list also proves that there was exactly one question.
	EXPECT_EQ(alerts, QStringList{lookup_text("virtual.resource.file.using.delete.tip")});
	// Cancel is no Yes: nothing was deleted.
	EXPECT_EQ(deleted.count(), 0);
	EXPECT_EQ(CategoryVirtualTemplate::instance()->getItems("MY").size(), 1);
}

TEST_F(PickerLinkTest, ADownloadThisPickerStartedAndThatFailedIsReportedOnce)
{
	addBackground();
	// Ok accepts the question that the fixture's handler would refuse with Cancel, so this time
	// the download is requested.
	vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
		alerts.append(request.message);
		return int(QDialogButtonBox::Ok);
	});
	VTOMotionImageListView *picker = makePicker(1);
	// Chooses nothing itself; it shows that the request is remembered per picker and not for all
	// of them.
	VTOMotionImageListView *bystander = makePicker(1);
	MotionData broken = downloaded("vb-f");
	broken.resourcePath.clear();
	picker->clickItem(broken, false);
	ASSERT_EQ(alerts.size(), 1);
	EXPECT_TRUE(picker->downloadRequested());
	EXPECT_FALSE(bystander->downloadRequested());
	// Drops the question asked before the download, so the count at the end covers only what is
	// reported afterwards.
	alerts.clear();
	// The category's signal is emitted by hand with false, which stands for a run in which some
	// download failed.
	emit CategoryVirtualTemplate::instance()->allDownloadFinished(false);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !picker->downloadRequested(); }, 20s));
	// Lets queued events run after the flag has dropped, so that a second report arriving late
	// would still be counted.
	QCoreApplication::processEvents();
	EXPECT_EQ(alerts.count(lookup_text("virtual.resource.part.download.failed")), 1);
}

// The background's property page embeds the picker itself: the stored
// background is marked, a choice reaches the source at once, and Cancel
// brings back what was shown before.
TEST_F(PickerLinkTest, ThePropertyPageMarksTheStoredBackgroundAndCancelRestoresIt)
{
	addBackground();
	// The widths 40 and 64 differ so that the drawn width reveals which of the two the source
	// shows.
	const MotionData a = mine("own-a", 40, 30);
	const MotionData b = mine("own-b", 64, 36);
	show(a);
	ASSERT_TRUE(vto::test::waitUntil([&] { return drawnWidth() == 40u; }, 5s));

	VTOMotionImageListView *picker = openProperties();
	ASSERT_NE(picker, nullptr);
	EXPECT_EQ(picker->mode(), 1);
	// Tabs count from 0 and the user's own list is the last one, so with four tabs index 3 is
	// expected.
	EXPECT_EQ(picker->currentTab(), picker->tabCount() - 1) << "the user's own list holds it";
	VTOImageListView *grid = picker->myList()->imageListView();
	EXPECT_EQ(grid->selectedId(), "own-a");
	ASSERT_NE(grid->findItemView("own-a"), nullptr);
	EXPECT_TRUE(grid->findItemView("own-a")->isSelected());
	EXPECT_FALSE(grid->findItemView("own-b")->isSelected());

	grid->movieViewClicked(grid->findItemView("own-b"));
	// Read without waiting: on the property page a click has to reach the settings before
	// movieViewClicked() returns. Just the drawing may lag behind.
	EXPECT_EQ(setting("item_id"), "own-b");
	EXPECT_EQ(QString::fromStdString(setting("file_path")), b.resourcePath);
	EXPECT_EQ(clickedId(), "own-b");
	EXPECT_TRUE(vto::test::waitUntil([&] { return drawnWidth() == 64u; }, 5s));

	cancel();
	// Only settings and drawing are checked from here on, since the picker and its grid went away
	// with the dialog.
	EXPECT_EQ(setting("item_id"), "own-a");
	EXPECT_EQ(QString::fromStdString(setting("file_path")), a.resourcePath);
	EXPECT_EQ(QString::fromStdString(setting("image_file_path")), a.staticImgPath);
	EXPECT_TRUE(vto::test::waitUntil([&] { return drawnWidth() == 40u; }, 5s));
	EXPECT_TRUE(alerts.isEmpty());
}

// The old background deleted in the picker while the page is open, chosen
// or not at that moment, alone or with all of the user's own: Cancel leaves
// the source showing none.
TEST_F(PickerLinkTest, CancelRestoresNoBackgroundThatWasDeletedMeanwhile)
{
	// Answers Yes where the alert offers it and Ok otherwise, so both a question and a plain
	// notice are accepted.
	vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
		alerts.append(request.message);
		return int((request.buttons & QDialogButtonBox::Yes) ? QDialogButtonBox::Yes : QDialogButtonBox::Ok);
	});
	addBackground();
	// otherChosenFirst moves the source to own-b before the deletion, so that own-a is just the
	// background kept for Cancel. all deletes through the button for the whole list instead of the
	// one for a single item.
	struct Case {
		const char *name;
		bool otherChosenFirst;
		bool all;
	};
	for (const Case &c : {Case{"the chosen one", false, false}, Case{"after another was chosen", true, false},
			      Case{"all, another chosen", true, true}}) {
		SCOPED_TRACE(c.name);
		// Made anew in each round, because the round before deleted own-a.
		const MotionData a = mine("own-a", 40, 30);
		mine("own-b", 64, 36);
		show(a);
		ASSERT_TRUE(vto::test::waitUntil([&] { return drawnWidth() == 40u; }, 5s));
		VTOMotionImageListView *picker = openProperties();
		ASSERT_NE(picker, nullptr);
		VTOImageListView *grid = picker->myList()->imageListView();
		if (c.otherChosenFirst) {
			grid->movieViewClicked(grid->findItemView("own-b"));
			ASSERT_EQ(setting("item_id"), "own-b");
		}
		// Cleared right before the deletion, so the size of 1 below means one alert per deletion,
		// also when the whole list goes.
		alerts.clear();
		if (c.all)
			grid->deleteAllButtonClicked();
		else
			grid->deleteFileButtonClicked(grid->findItemView("own-a")->motionData());
		ASSERT_EQ(alerts.size(), 1);
		EXPECT_EQ(grid->findItemView("own-a"), nullptr);

		// The user's click on Cancel comes through the event loop.
		QCoreApplication::processEvents();
		cancel();
		OBSDataAutoRelease restored = obs_source_get_settings(background);
		EXPECT_EQ(std::string(obs_data_get_string(restored, "item_id")), "");
		EXPECT_FALSE(obs_data_get_bool(restored, "velto_resource"));
		EXPECT_EQ(obs_data_get_int(restored, "item_type"), 0);
		for (const char *key : {"file_path", "image_file_path", "thumbnail_file_path"})
			EXPECT_EQ(std::string(obs_data_get_string(restored, key)), "") << key;
		// Empty settings are not enough: the width has to drop to 0, so the old picture is no
		// longer drawn either.
		EXPECT_TRUE(vto::test::waitUntil([&] { return drawnWidth() == 0u; }, 5s));
		// The first two rounds delete own-a alone and leave own-b in the list. Emptying it here
		// lets the next round start with just the two items it makes.
		vto::rsm::getResourceManager()->removeCustomItems(CategoryVirtualTemplate::id(), QStringLiteral("MY"),
								  false);
	}
}

// A downloaded background as the page finds it: stored with paths relative
// to the configuration folder, marked on its group's tab, kept for Cancel
// when another background is deleted, and restored by it.
TEST_F(PickerLinkTest, ADownloadedBackgroundIsMarkedOnItsTabAndRestoredByCancel)
{
	vto::test::LocalHttpServer server;
	ASSERT_GT(server.start(), 0);
	const QString settingsFile = vto::test::makeTempDir("settings") + "/service-settings.ini";
	ASSERT_TRUE(vto::test::writeFile(
		settingsFile, QStringLiteral("[resources]\nlist_url=%1/list\n").arg(server.baseUrl()).toUtf8()));
	vto::settings::useFile(settingsFile);
	// Registered here instead of written at the end, because a failed ASSERT returns from the case
	// early and would leave the settings file in use for later cases.
	vto::test::atCaseEnd([] { vto::settings::useFile({}); });
	const QString packed = vto::test::makeTempDir("packed");
	makePng(packed + "/item/background_static.png", 64, 36);
	QString error;
	ASSERT_TRUE(vto::rsm::zip(packed + "/item", packed + "/VB_D1.zip", &error)) << error.toStdString();
	const QByteArray archive = vto::test::readFile(packed + "/VB_D1.zip");
	const QByteArray thumbnail = vto::test::readFile(makePng(packed + "/thumb.png", 64, 36));
	// The handlers capture their bytes by value, so an answer does not depend on the locals of
	// this case.
	server.route("/VB_D1.zip",
		     [archive](const QHttpServerRequest &) { return QHttpServerResponse("application/zip", archive); });
	server.route("/VB_D1_thumb.png",
		     [thumbnail](const QHttpServerRequest &) { return QHttpServerResponse("image/png", thumbnail); });
	const QJsonObject entry{{"itemId", "VB_D1"},
				{"version", 1},
				{"title", "VB_D1"},
				{"type", "static"},
				{"resourceUrl", server.baseUrl() + "/VB_D1.zip"},
				{"thumbnailUrl", server.baseUrl() + "/VB_D1_thumb.png"}};
	const QByteArray list =
		QJsonDocument(QJsonObject{{"categoryId", "virtual_bg"},
					  {"groups",
					   QJsonArray{QJsonObject{{"groupId", "FREE"}, {"items", QJsonArray{entry}}}}}})
			.toJson();
	server.route("/list",
		     [list](const QHttpServerRequest &) { return QHttpServerResponse("application/json", list); });
	// The spy exists before the download starts. wait() runs the event loop and returns false
	// after 20 seconds without the signal, which ends the case.
	QSignalSpy all(CategoryVirtualTemplate::instance(), &CategoryVirtualTemplate::allDownloadFinished);
	vto::rsm::getResourceManager()->download(CategoryVirtualTemplate::id());
	ASSERT_TRUE(all.wait(20000));
	const MotionData downloadedItem = CategoryVirtualTemplate::instance()->getMotionData("VB_D1");
	ASSERT_TRUE(downloadedItem.isComplete());

	addBackground();
	{
		// As a finished download writes it into the source showing it.
		OBSDataAutoRelease shown = obs_data_create();
		obs_data_set_bool(shown, "velto_resource", true);
		obs_data_set_string(shown, "item_id", "VB_D1");
		obs_data_set_int(shown, "item_type", 2);
		// Gives the path in the form used for library resources, relative to the configuration
		// folder. The returned bytes live until the end of the statement that uses them, long
		// enough for obs_data_set_string() to copy the text.
		auto stored = [](const QString &path) {
			return VTOMotionImageListView::templateFilePath(true, path).toUtf8();
		};
		obs_data_set_string(shown, "file_path", stored(downloadedItem.resourcePath).constData());
		obs_data_set_string(shown, "image_file_path", stored(downloadedItem.staticImgPath).constData());
		obs_data_set_string(shown, "thumbnail_file_path", stored(downloadedItem.thumbnailPath).constData());
		obs_source_update(background, shown);
	}
	// Kept to compare after Cancel, which has to bring back this very string and not an absolute
	// path to the same file.
	const std::string relative = setting("file_path");
	ASSERT_TRUE(QDir::isRelativePath(QString::fromStdString(relative))) << relative;
	ASSERT_TRUE(vto::test::waitUntil([&] { return drawnWidth() == 64u; }, 5s));
	mine("own-c", 40, 30);
	const MotionData other = mine("own-d", 48, 27);

	vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
		alerts.append(request.message);
		return int(QDialogButtonBox::Yes);
	});
	VTOMotionImageListView *picker = openProperties();
	ASSERT_NE(picker, nullptr);
	int freeTab = -1;
	// Looks for the tab by its group, not by a fixed position. The first and the last tab are left
	// out: with four tabs, ids 1 and 2 are tried. If none matches, freeTab stays -1 and the
	// assertion below stops the case before it is used as an index.
	for (int id = 1; id + 1 < picker->tabCount(); ++id)
		if (picker->tabGroup()->button(id)->property("groupId").toString() == "FREE")
			freeTab = id;
	ASSERT_GE(freeTab, 1);
	EXPECT_EQ(picker->currentTab(), freeTab);
	ASSERT_NE(picker->categoryList(freeTab), nullptr);
	EXPECT_EQ(picker->categoryList(freeTab)->imageListView()->selectedId(), "VB_D1");

	VTOImageListView *mineGrid = picker->myList()->imageListView();
	mineGrid->movieViewClicked(mineGrid->findItemView("own-c"));
	ASSERT_EQ(setting("item_id"), "own-c");
	// own-d is neither the chosen background nor the stored one, so deleting it must not make
	// Cancel forget VB_D1.
	mineGrid->deleteFileButtonClicked(other);
	EXPECT_EQ(mineGrid->findItemView("own-d"), nullptr);
	QCoreApplication::processEvents();
	cancel();
	EXPECT_EQ(setting("item_id"), "VB_D1");
	EXPECT_EQ(setting("file_path"), relative);
	OBSDataAutoRelease restored = obs_source_get_settings(background);
	EXPECT_TRUE(obs_data_get_bool(restored, "velto_resource"));
	// 64 is the width of the picture packed into the archive, against 40 for own-c, so the
	// downloaded file is drawn again.
	EXPECT_TRUE(vto::test::waitUntil([&] { return drawnWidth() == 64u; }, 5s));
	server.stop();
}

// Cameras whose own virtual background applies one of the user's pictures
// (private "background_select_type" 3, "ui_motion_id") fall back to their
// own background when the picker deletes it, alone or with all the others.
TEST_F(PickerLinkTest, DeletingTheUsersBackgroundsResetsTheCamerasShowingThem)
{
	vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
		alerts.append(request.message);
		return int((request.buttons & QDialogButtonBox::Yes) ? QDialogButtonBox::Yes : QDialogButtonBox::Ok);
	});
	const MotionData a = mine("own-a", 40, 30);
	mine("own-b", 64, 36);
	// Owns the cameras until the case ends; the lambda below returns borrowed pointers, which stay
	// good as long as the vector holds the references.
	std::vector<OBSSourceAutoRelease> cameras;
	const auto camera = [&](const char *name, const char *motion) {
		cameras.emplace_back(obs_source_create("v4l2_input", name, nullptr, nullptr));
		OBSDataAutoRelease priv = obs_source_get_private_settings(cameras.back());
		obs_data_set_int(priv, "background_select_type", 3);
		obs_data_set_string(priv, "ui_motion_id", motion);
		return cameras.back().Get();
	};
	// Returns both values as a pair so that one comparison covers them. obs_data_get_int() yields
	// a long long, hence the 1LL and 3LL in the expectations.
	const auto state = [](obs_source_t *source) {
		OBSDataAutoRelease priv = obs_source_get_private_settings(source);
		return std::make_pair(obs_data_get_int(priv, "background_select_type"),
				      std::string(obs_data_get_string(priv, "ui_motion_id")));
	};
	obs_source_t *showsA = camera("Cam a", "own-a");
	obs_source_t *showsB = camera("Cam b", "own-b");
	// Carries the same type as the other two but an id that is not in the user's list, so it has
	// to come through both deletions unchanged.
	obs_source_t *downloadedOne = camera("Cam d", "VIRTUAL_BG_1");
	VTOMotionImageListView *picker = makePicker(0);
	VTOImageListView *grid = picker->myList()->imageListView();

	grid->deleteFileButtonClicked(a);
	ASSERT_EQ(alerts.size(), 1);
	// A reset camera has type 1 and an empty id. The camera with own-b is checked as well, to show
	// that a single deletion touches only those that use the deleted picture.
	EXPECT_EQ(state(showsA), std::make_pair(1LL, std::string()));
	EXPECT_EQ(state(showsB), std::make_pair(3LL, std::string("own-b")));

	grid->deleteAllButtonClicked();
	// The alerts were not cleared in between: one from the single deletion and one from this call
	// make 2.
	ASSERT_EQ(alerts.size(), 2);
	EXPECT_EQ(state(showsB), std::make_pair(1LL, std::string()));
	EXPECT_EQ(state(downloadedOne), std::make_pair(3LL, std::string("VIRTUAL_BG_1"))) << "not the user's";
	EXPECT_TRUE(CategoryVirtualTemplate::instance()->getItems("MY").isEmpty());
}

} // namespace
