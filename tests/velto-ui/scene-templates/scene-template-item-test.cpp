// A catalogue item's package files: which file is which, found where the
// package keeps its config.json, and when an item is complete enough to
// offer.

#include "scene-template-fixture.hpp"

#include "scene-templates/SceneTemplateItem.h"

#include <harness/test-env.h>

#include <QDir>
#include <QJsonObject>

using namespace scenetemplate_test;

namespace {

// Builds an item by hand: homeDir is the folder searched for the package, and attrs supplies the
// title, size and version limit that the first test reads back through the getters.
SceneTemplateItem catalogueItem(const QString &home, const char *id)
{
	vto::rsm::Item item =
		vto::rsm::getResourceManager()->addCustomItem("scene_templates_item_test", "latest", id, {});
	item.homeDir = home;
	item.attrs = objectOf(R"({"properties":{"title":"Neon","width":1080,"height":1920,"versionLimit":">=2.1"}})");
	return SceneTemplateItem(item);
}

} // namespace

TEST(SceneTemplateItems, PackageFilesAreFoundWhereConfigJsonIs)
{
	const QString home = vto::test::makeTempDir("item");
	// The package lies two folders below home, so the lookup has to search downwards for
	// config.json.
	const QString t = home + "/scene_template_Neon_win/Neon";
	// Some names are near misses: mainsceneimage.png differs in case and DetailSceneThumbnail.png
	// has no number, and neither may be picked. MainSceneImage.big.png shows that further text
	// before the extension is accepted.
	for (const char *name : {"config.json", "MainSceneImage.big.png", "mainsceneimage.png", "MainSceneVideo.mp4",
				 "MainSceneThumbnail_1.png", "MainSceneThumbnail_2.jpg", "DetailSceneThumbnail_10.png",
				 "DetailSceneThumbnail_2.png", "DetailSceneThumbnail.png"})
		makeFile(t + "/" + name);
	makeFile(home + "/MainSceneImage.png"); // beside the template, not in it

	SceneTemplateItem item = catalogueItem(home, "SCENE_TEMPLATE_1");
	CategorySceneTemplate::findResource(item);
	const QString dir = QDir(t).absolutePath() + "/";
	EXPECT_EQ(item.configJsonPath(), dir + "config.json");
	EXPECT_EQ(item.mainSceneImagePath(), dir + "MainSceneImage.big.png");
	EXPECT_EQ(item.mainSceneVideoPath(), dir + "MainSceneVideo.mp4");
	EXPECT_EQ(item.mainSceneThumbnail1(), dir + "MainSceneThumbnail_1.png");
	EXPECT_EQ(item.mainSceneThumbnail2(), dir + "MainSceneThumbnail_2.jpg");
	// "_10" comes before "_2" because names compare character by character and "1" sorts before
	// "2".
	EXPECT_EQ(item.detailSceneThumbnails(),
		  (QStringList{dir + "DetailSceneThumbnail_10.png", dir + "DetailSceneThumbnail_2.png"}))
		<< "listing order, not numbers";
	EXPECT_TRUE(CategorySceneTemplate::isItemValid(item));
	EXPECT_EQ(item.title(), "Neon");
	EXPECT_EQ(item.width(), 1080);
	EXPECT_EQ(item.height(), 1920);
	EXPECT_EQ(item.versionLimit(), ">=2.1");

	// Resolved once: later lookups keep the paths, and a file gone since
	// makes the item invalid.
	ASSERT_TRUE(QFile::remove(dir + "MainSceneThumbnail_2.jpg"));
	// The second call does not search again, so the path of the removed file stays. isItemValid
	// still turns false, which shows that it looks at the disk and not just for a non-empty path.
	CategorySceneTemplate::findResource(item);
	EXPECT_EQ(item.mainSceneThumbnail2(), dir + "MainSceneThumbnail_2.jpg");
	EXPECT_FALSE(CategorySceneTemplate::isItemValid(item));
}

TEST(SceneTemplateItems, IncompletePackagesAreNotOffered)
{
	// Each case breaks one requirement and keeps the others, so a failure points at that one file.
	// None has a video or detail thumbnails; the message in what names the gap.
	const struct {
		const char *what;
		QStringList files;
	} cases[] = {
		{"no second thumbnail", {"config.json", "MainSceneImage.png", "MainSceneThumbnail_1.png"}},
		{"no config.json", {"MainSceneImage.png", "MainSceneThumbnail_1.png", "MainSceneThumbnail_2.png"}},
		{"an image of another case",
		 {"config.json", "mainsceneimage.png", "MainSceneThumbnail_1.png", "MainSceneThumbnail_2.png"}},
	};
	int n = 0;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const QString home = vto::test::makeTempDir("item");
		for (const QString &name : c.files)
			makeFile(home + "/pkg/" + name);
		// The counter gives each case its own id, SCENE_TEMPLATE_1 to SCENE_TEMPLATE_3. The
		// temporary byte array behind constData() lives until the call has returned.
		SceneTemplateItem item =
			catalogueItem(home, QString("SCENE_TEMPLATE_%1").arg(++n).toUtf8().constData());
		CategorySceneTemplate::findResource(item);
		EXPECT_FALSE(CategorySceneTemplate::isItemValid(item));
	}
	// A default item that never went through findResource must still answer its getters with empty
	// values and count as invalid.
	const SceneTemplateItem empty;
	EXPECT_TRUE(empty.configJsonPath().isEmpty());
	EXPECT_TRUE(empty.title().isEmpty());
	EXPECT_FALSE(CategorySceneTemplate::isItemValid(empty));
}
