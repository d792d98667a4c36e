// A user's way to a virtual background against the local back end: a
// background source's properties offer the backgrounds the back end serves;
// the one clicked is what the source shows and what goes out.

#include "content-studio.hpp"

#include "main/VTOBasicProperties.h"
#include "virtual-template/CategoryVirtualTemplate.h"
#include "virtual-template/VTOImageListView.h"
#include "virtual-template/VTOMotionImageListView.h"
#include "virtual-template/VTOMotionItemView.h"
#include "virtual-template/VTOVeltoListView.h"

#include <harness/frames.h>
#include <harness/test-env.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <obs-frontend-api.h>

using namespace content_test;
using namespace std::chrono_literals;

namespace {

class VirtualBgPathTest : public ContentStudioTest {
protected:
	void TearDown() override
	{
		delete dialog.data();
		item = nullptr;
		background = nullptr;
		ContentStudioTest::TearDown();
	}

	// The source's properties, as the add dialog opens them, and the tab of
	// a group in their picker.
	VTOMotionImageListView *openProperties()
	{
		window()->CreatePropertiesWindow(background, 0);
		dialog = qobject_cast<VTOBasicProperties *>(studio()->getPropertiesWindow());
		if (!dialog)
			return nullptr;
		vto::test::waitUntil([&] { return dialog->findChild<VTOMotionImageListView *>() != nullptr; }, 5s);
		return dialog->findChild<VTOMotionImageListView *>();
	}
	static int tabOf(VTOMotionImageListView *picker, const QString &groupId)
	{
		for (int id = 1; id + 1 < picker->tabCount(); ++id)
			if (picker->tabGroup()->button(id)->property("groupId").toString() == groupId)
				return id;
		return -1;
	}
	// A click on the tile of the item, on its group's tab.
	static bool choose(VTOMotionImageListView *picker, const QString &groupId, const QString &itemId)
	{
		const int tab = tabOf(picker, groupId);
		if (tab < 0)
			return false;
		picker->tabGroup()->button(tab)->click();
		VTOImageListView *grid = picker->categoryList(tab)->imageListView();
		if (!vto::test::waitUntil([&] { return grid->findItemView(itemId) != nullptr; }, 10s))
			return false;
		QTest::mouseClick(grid->findItemView(itemId), Qt::LeftButton);
		return true;
	}
	void accept()
	{
		auto *box = dialog->findChild<QDialogButtonBox *>("buttonBox");
		ASSERT_NE(box, nullptr);
		box->button(QDialogButtonBox::Ok)->click();
		ASSERT_TRUE(vto::test::waitUntil([&] { return dialog.isNull(); }, 5s));
	}
	std::string setting(const char *key) const
	{
		OBSDataAutoRelease settings = obs_source_get_settings(background);
		return obs_data_get_string(settings, key);
	}

	OBSSourceAutoRelease background;
	OBSSceneItemAutoRelease item;
	QPointer<VTOBasicProperties> dialog;
};

TEST_F(VirtualBgPathTest, ABackgroundClickedInItsSourcesPropertiesIsWhatGoesOut)
{
	// The backgrounds the studio fetched as it started.
	CategoryVirtualTemplate *category = CategoryVirtualTemplate::instance();
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			const QList<MotionData> all = category->getVeltoList() + category->getFreeList();
			return all.size() >= 7 && std::all_of(all.begin(), all.end(),
							      [](const MotionData &md) { return md.isComplete(); });
		},
		60s));
	const MotionData still = category->getFreeList().first();

	// A background source in the current scene, filling the canvas as the
	// transform menu's "fit to screen" makes it.
	OBSSourceAutoRelease scene = obs_frontend_get_current_scene();
	ASSERT_TRUE(scene);
	background = obs_source_create("velto_background_template_source", "Virtual Background", nullptr, nullptr);
	ASSERT_TRUE(background);
	item = obs_scene_add(obs_scene_from_source(scene), background);
	obs_sceneitem_addref(item);
	obs_sceneitem_select(item, true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return window()->GetCurrentSceneItem() == item.Get(); }, 5s));

	VTOMotionImageListView *picker = openProperties();
	ASSERT_NE(picker, nullptr);
	ASSERT_GE(tabOf(picker, "VELTO"), 1);
	ASSERT_GE(tabOf(picker, "FREE"), 1);
	EXPECT_EQ(picker->categoryList(tabOf(picker, "FREE"))->imageListView()->itemCount(),
		  category->getFreeList().size());
	ASSERT_TRUE(choose(picker, "FREE", still.itemId));
	EXPECT_EQ(setting("item_id"), still.itemId.toStdString());
	accept();
	ASSERT_TRUE(vto::test::waitUntil([&] { return obs_source_get_width(background) == 1920; }, 10s));
	studio()->on_actionFitToScreen_triggered();

	QString recording = record(20);
	ASSERT_FALSE(recording.isEmpty());
	QList<QImage> frames = vto::test::decodeFrames(recording, 10);
	ASSERT_GE(frames.size(), 2);
	EXPECT_LE(farthestCell(frames.last(), QImage(still.staticImgPath)), 16) << "the picture goes out";
}

} // namespace
