// The scene templates the local back end serves from the built content
// folder, through the studio's own catalogue: the list, every package
// downloaded, checked and opened, each installing as a collection whose
// files are there; and packages that come damaged or not at all.

#include "scene-template-fixture.hpp"
#include "served-content.hpp"
#include "shipped-texts.hpp"

#include "common/VTOResourceFailureText.h"
#include "locale.hpp"
#include "scene-templates/SceneTemplateItem.h"
#include "scene-templates/VTOSceneTemplateMainScene.h"

#include <harness/ffprobe.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOComboBox.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QUrl>

#include <cstdio>

using namespace scenetemplate_test;
using namespace std::chrono_literals;

namespace {

// Path hook for the engine's config lookups: "basic/x" becomes the test home followed by
// "/.config/basic/x". As with snprintf, the result is the length the whole path needs without its
// terminator, so a value of size or more means the buffer holds a cut path.
int contentConfigInHome(char *buffer, size_t size, const char *name)
{
	// Held in a variable because constData() points into it and must stay valid through the
	// snprintf call.
	const QByteArray base = QFile::encodeName(vto::test::tempHome() + QStringLiteral("/.config/"));
	return std::snprintf(buffer, size, "%s%s", base.constData(), name);
}

// Each test starts with the shipped texts, a config path inside the test home, a content server of
// its own and a handler that records alerts where a dialog would wait for a click. A test changes
// what is served by calling serve() again, then fetches anew.
class SceneTemplateContent : public TemplateEngineTest {
protected:
	void SetUp() override
	{
		TemplateEngineTest::SetUp();
		// A fatal failure in the base SetUp returns from that function only, so it has to be asked
		// for here before the engine is used.
		if (HasFatalFailure())
			return;
		vto::test::app();
		// What the user reads: the shipped texts.
		ASSERT_FALSE(texts.isEmpty());
		QCoreApplication::installTranslator(&texts);
		vto_set_config_path(contentConfigInHome);
		vto_set_config_path_builder(contentConfigInHome);
		serve();
		// The handler captures this fixture, so TearDown has to clear it before the fixture goes.
		// Answering Ok lets the code that raised the alert go on at once.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request.message);
			return int(QDialogButtonBox::Ok);
		});
	}
	void TearDown() override
	{
		// Waiting comes first: a download still running needs the server and the config path that
		// the lines below take away.
		EXPECT_TRUE(vto::test::waitUntil([] { return !downloading(); }, 30s));
		manager().clearConversionState();
		// The application keeps only a pointer to the translator, which is a member of this
		// fixture.
		QCoreApplication::removeTranslator(&texts);
		vto::alerts::clearHandler();
		content.reset();
		vto_set_config_path(nullptr);
		vto_set_config_path_builder(nullptr);
	}

	// The change function is given the root of the content folder, where a test removes or
	// rewrites lists and packages.
	void serve(const std::function<void(const QString &root)> &change = {})
	{
		// Without this reset the old server would still be alive while the new one is built, since
		// make_unique runs before the assignment releases what the pointer held. Anything read
		// from content earlier, such as its server name, has to be read again afterwards.
		content.reset();
		content = std::make_unique<vto::test::ServedContent>(change);
		ASSERT_TRUE(content->ok());
	}
	static bool downloading()
	{
		vto::rsm::IResourceManager *resources = vto::rsm::getResourceManager();
		// The list counts as well as the packages: while it is on its way, the groups below do not
		// yet tell what will be fetched.
		if (resources->getJsonState(CategorySceneTemplate::id()) == vto::rsm::Downloading)
			return true;
		for (const vto::rsm::Group &group : resources->getGroups(CategorySceneTemplate::id()))
			for (const vto::rsm::Item &item : group.items)
				if (item.state() == vto::rsm::Downloading || item.state() == vto::rsm::NotReady)
					return true;
		return false;
	}
	// The catalogue fetched anew, every package ended.
	static bool fetch()
	{
		CategorySceneTemplate::instance().download();
		return vto::test::waitUntil(
			[] {
				// Only the list has to be Ready; single packages may have failed, and the tests
				// look at those themselves. If the list itself fails, this never holds and fetch()
				// returns false after its full minute.
				return vto::rsm::getResourceManager()->getJsonState(CategorySceneTemplate::id()) ==
					       vto::rsm::Ready &&
				       !downloading();
			},
			60s);
	}
	static vto::rsm::Item itemOf(const QString &itemId)
	{
		// The same id may stand in several groups; the first match is returned. An unknown id
		// gives a default-constructed Item.
		for (const vto::rsm::Group &group : CategorySceneTemplate::instance().getGroups())
			for (const vto::rsm::Item &item : group.items)
				if (item.itemId == itemId)
					return item;
		return {};
	}
	static QStringList idsOf(const QString &groupId)
	{
		QStringList ids;
		// The order of the list is kept, and tests that take the first id of a group depend on it.
		for (const vto::rsm::Item &item : CategorySceneTemplate::instance().getGroup(groupId).items)
			ids << item.itemId;
		return ids;
	}

	vto::test::ShippedTexts texts;
	std::unique_ptr<vto::test::ServedContent> content;
	// Messages in the order they were raised. Nothing empties this between steps of a test, so a
	// test that wants the next alert clears it first.
	std::vector<QString> alerts;
};

// Every file a converted collection names, by the key that names it.
QStringList namedFiles(const QJsonObject &collection)
{
	// A source with file "/a.png" and one slide "/b.png" gives both paths, in that order. A file
	// named twice is listed twice.
	QStringList files;
	for (const QJsonValue &value : collection.value("sources").toArray()) {
		const QJsonObject settings = value.toObject().value("settings").toObject();
		for (const char *key : {"file", "local_file"})
			if (settings.contains(key))
				files << settings.value(key).toString();
		// A source without slides yields an empty array here, so the loop does not run.
		for (const QJsonValue &slide : settings.value("files").toArray())
			files << slide.toObject().value("value").toString();
	}
	return files;
}

TEST_F(SceneTemplateContent, EveryTemplateDownloadsChecksOpensAndInstallsWithItsFiles)
{
	ASSERT_TRUE(fetch());
	const QStringList groups = [] {
		QStringList ids;
		for (const vto::rsm::Group &group : CategorySceneTemplate::instance().getGroups())
			ids << group.groupId;
		return ids;
	}();
	EXPECT_EQ(groups, (QStringList{"latest", "popular"}));
	for (const QString &group : groups)
		EXPECT_FALSE(lookup_text(group.toUtf8().constData()).contains('.')) << "a group name the combo shows";
	const QStringList latest = idsOf("latest");
	// Four is the least that can meet the two counts at the end: one portrait template and three
	// others.
	ASSERT_GE(latest.size(), 4);
	// Sorted copies are compared because the groups offer the templates in different orders; the
	// order of latest itself stays as served.
	QStringList sorted = latest, popular = idsOf("popular");
	sorted.sort();
	popular.sort();
	EXPECT_EQ(popular, sorted) << "both groups offer the same templates";

	int portrait = 0;
	for (const QString &itemId : latest) {
		// Adds the template's id to every failure reported in this round of the loop.
		SCOPED_TRACE(itemId.toStdString());
		const vto::rsm::Item item = itemOf(itemId);
		ASSERT_EQ(item.state(), vto::rsm::Ready);
		EXPECT_TRUE(vto::rsm::isItemVerified(CategorySceneTemplate::id(), itemId)) << "its sha256 was checked";
		SceneTemplateItem value(item);
		// The picture, clip and config paths below are read only after this lookup has run on the
		// value.
		CategorySceneTemplate::findResource(value);
		ASSERT_TRUE(CategorySceneTemplate::isItemValid(value));
		const int width = value.width(), height = value.height();
		ASSERT_GT(width, 0);
		ASSERT_GT(height, 0);
		// The comparison adds 1 or 0: 1080x1920 counts as portrait, while 1920x1080 and a square
		// one do not.
		portrait += height > width;
		EXPECT_FALSE(value.title().isEmpty());

		// The pictures the browser shows open, at the sizes of its views.
		const QImage top(value.mainSceneImagePath());
		EXPECT_EQ(top.size(), QSize(480, 270));
		for (const QString &path : {value.mainSceneThumbnail1(), value.mainSceneThumbnail2()})
			EXPECT_EQ(QImage(path).size(), QSize(230, 130)) << path.toStdString();
		// The scene names taken from the package are the measure for the rest: with three scenes
		// the catalogue must say 3, the browser needs four detail pictures, and the installed
		// collection must order three scenes.
		const QStringList scenes = VTONodeManager::getScenesNames(value);
		EXPECT_GE(scenes.size(), 2);
		EXPECT_LE(scenes.size(), 4);
		EXPECT_EQ(item.attr("properties/scenesNumber").toInt(), scenes.size());
		const QStringList details = value.detailSceneThumbnails();
		ASSERT_EQ(details.size(), scenes.size() + 1) << "the whole template, then each scene";
		for (const QString &path : details)
			EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
		// The probe result is optional and the stream a pointer, so both are asserted before they
		// are read; a clip that cannot be probed ends the test with a message and no crash.
		const auto clip = vto::test::ffprobe(value.mainSceneVideoPath());
		ASSERT_TRUE(clip.has_value());
		ASSERT_NE(clip->firstOf("video"), nullptr);
		EXPECT_EQ(clip->firstOf("video")->codec, "h264");
		EXPECT_GT(clip->duration, 2.0);

		// It installs, and every file its collection names is there and opens.
		QString output;
		// Zero means success, and output then holds the path of the collection file that is read
		// next.
		ASSERT_EQ(manager().installTemplate(value.title(), QFileInfo(value.configJsonPath()).absolutePath(),
						    output),
			  0);
		// Text that is no JSON object parses to an empty one, so a broken collection shows up as
		// failed comparisons below.
		const QJsonObject collection = QJsonDocument::fromJson(vto::test::readFile(output)).object();
		EXPECT_EQ(collection.value("scene_order").toArray().size(), scenes.size());
		// On an empty array at(0) gives an undefined value, whose id compares unequal, so a
		// collection without transitions fails here in an orderly way.
		EXPECT_EQ(collection.value("transitions").toArray().at(0).toObject().value("id"), "fade_transition");
		const QStringList files = namedFiles(collection);
		// Guards the loop below, which would pass without checking a thing if the list were empty.
		EXPECT_FALSE(files.isEmpty());
		for (const QString &file : files) {
			SCOPED_TRACE(file.toStdString());
			ASSERT_TRUE(QFileInfo(file).isFile());
			if (file.endsWith(".mp4")) {
				const auto probed = vto::test::ffprobe(file);
				ASSERT_TRUE(probed.has_value());
				EXPECT_EQ(probed->firstOf("video")->codec, "h264");
			} else {
				// Pictures go through the engine's own image source, since that is what will load
				// them in the collection. Its width stays 0 when the file cannot be decoded, even
				// though the source itself is created.
				OBSDataAutoRelease settings = obs_data_create();
				obs_data_set_string(settings, "file", file.toUtf8().constData());
				OBSSourceAutoRelease image =
					obs_source_create_private("image_source", "opened", settings);
				ASSERT_TRUE(image);
				EXPECT_GT(obs_source_get_width(image), 0u) << "the engine reads the picture";
			}
		}
	}
	EXPECT_GE(portrait, 1);
	EXPECT_GE(latest.size() - portrait, 3);
}

// A template whose package comes damaged or not at all is told with its
// cause, and what the user had of it stays: the pictures an installed
// collection of it shows live in its package folder.
TEST_F(SceneTemplateContent, ADamagedOrMissingPackageIsToldByItsCauseAndKeepsWhatWasThere)
{
	ASSERT_TRUE(fetch());
	const QStringList latest = idsOf("latest");
	const QStringList popular = idsOf("popular");
	ASSERT_GE(latest.size(), 4);
	// The first of "latest" is missing, the first of "popular" damaged.
	const QString missing = latest.first();
	const QString damaged = popular.first();
	// One id cannot play both parts, so the two groups must begin with different templates.
	ASSERT_NE(missing, damaged);
	// Keeps the paths of the first download; after the second one it is asked again whether that
	// copy is still whole.
	SceneTemplateItem had(itemOf(damaged));
	CategorySceneTemplate::findResource(had);
	const QString folder = QFileInfo(had.configJsonPath()).absolutePath();
	const QByteArray config = vto::test::readFile(had.configJsonPath());
	ASSERT_FALSE(config.isEmpty());
	const QStringList kept = QDir(folder).entryList(QDir::Files);
	// With the folder gone beforehand, any folder found after the second fetch must have been made
	// by the failed download.
	QDir(CategorySceneTemplate::packageDir(itemOf(missing).dir())).removeRecursively();

	// A new catalogue: every template of a new version, one of them not
	// there, one damaged.
	serve([&](const QString &root) {
		const QString zips = root + "/files/scene-templates/";
		QFile::remove(zips + missing + ".zip");
		QByteArray bytes = vto::test::readFile(zips + damaged + ".zip");
		// The XOR with a value other than zero changes each of the 64 bytes and leaves the file's
		// length alone, so the damage cannot be noticed by size. The second bound keeps the loop
		// inside a package shorter than 2112 bytes.
		for (int i = 2048; i < 2048 + 64 && i < bytes.size(); ++i)
			bytes[i] = char(bytes[i] ^ 0x5a);
		vto::test::writeFile(zips + damaged + ".zip", bytes);
	});
	// True although two packages fail, because fetch() asks only that each has ended.
	ASSERT_TRUE(fetch());

	const vto::rsm::Item gone = itemOf(missing), broken = itemOf(damaged);
	EXPECT_EQ(gone.state(), vto::rsm::Failed);
	EXPECT_EQ(gone.lastFailure().failure, vto::rsm::Failure::NotServed);
	EXPECT_EQ(gone.lastFailure().statusCode, 404);
	EXPECT_EQ(broken.state(), vto::rsm::Failed);
	EXPECT_EQ(broken.lastFailure().failure, vto::rsm::Failure::Damaged);
	EXPECT_FALSE(QFileInfo(CategorySceneTemplate::packageDir(gone.dir())).exists()) << "nothing half made";
	EXPECT_EQ(vto::test::readFile(folder + "/config.json"), config);
	EXPECT_EQ(QDir(folder).entryList(QDir::Files), kept) << "the files it had are all there";
	EXPECT_TRUE(CategorySceneTemplate::isItemValid(had)) << "its older copy is still whole";
	for (const QString &itemId : latest)
		if (itemId != missing && itemId != damaged) {
			EXPECT_EQ(itemOf(itemId).state(), vto::rsm::Ready) << itemId.toStdString();
		}

	// The browser names the cause of each group's first failure: the
	// server that does not serve it, or the damage; the network only for a
	// server that does not answer.
	const QString server = content->server();
	VTOSceneTemplateMainScene page;
	page.resize(900, 600);
	page.show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return page.comboBox()->count() == 2; }, 10s));
	ASSERT_EQ(page.comboBox()->currentData().toString(), "latest");
	// Each group's failure is told as the user turns to it.
	struct Case {
		QString group;
		const char *cause;
	} cases[] = {{"popular", "damaged"}, {"latest", "(error 404)"}};
	// The order of the cases matters: the page opens on "latest", and a combo box signals only a
	// change of index, so the test turns to "popular" first and then back.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.group.toStdString());
		// Drops what was raised earlier, so that front() is the alert of this turn.
		alerts.clear();
		page.comboBox()->setCurrentIndex(page.comboBox()->findData(c.group));
		ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.empty(); }, 5s));
		const QString &message = alerts.front();
		EXPECT_TRUE(message.startsWith("Some templates of this group could not be downloaded."))
			<< message.toStdString();
		EXPECT_TRUE(message.contains(server)) << message.toStdString();
		EXPECT_TRUE(message.contains(c.cause)) << message.toStdString();
		EXPECT_FALSE(message.contains("network")) << message.toStdString();
	}
}

// Only a server that does not answer is a matter of the network, and the
// message names it.
TEST_F(SceneTemplateContent, APackageWhoseServerDoesNotAnswerIsTheNetworksAndNamesIt)
{
	ASSERT_TRUE(fetch());
	const QString itemId = idsOf("latest").first();
	// Lives to the end of the test, as its port is needed again for the expected message.
	vto::test::RefusingPort refusing;
	ASSERT_GT(refusing.port(), 0);
	serve([&](const QString &root) {
		const QString list = root + "/lists/scene_templates.json";
		QByteArray text = vto::test::readFile(list);
		// The list still holds its {{base}} placeholder at this point. All occurrences are
		// replaced, so the template points to the refusing port in both groups while the others
		// keep coming from the content server.
		text.replace("{{base}}/content/scene-templates/" + itemId.toUtf8() + ".zip",
			     refusing.url().toUtf8() + "/" + itemId.toUtf8() + ".zip");
		vto::test::writeFile(list, text);
	});
	ASSERT_TRUE(fetch());
	EXPECT_EQ(itemOf(itemId).lastFailure().failure, vto::rsm::Failure::NoAnswer);

	VTOSceneTemplateMainScene page;
	page.resize(900, 600);
	page.show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return page.comboBox()->count() == 2; }, 10s));
	page.comboBox()->setCurrentIndex(page.comboBox()->findData("popular"));
	// The alerts are not cleared here: both groups offer the same template, so whichever group
	// raised the first alert, its cause is the refusing port.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.empty(); }, 10s));
	const QString &message = alerts.front();
	EXPECT_TRUE(message.contains(QStringLiteral("127.0.0.1:%1 did not answer").arg(refusing.port())))
		<< message.toStdString();
	EXPECT_TRUE(message.contains("network")) << message.toStdString();
}

// With no list from the back end there are no templates, none of another
// product's: the page says the back end has none. A first run's state: no
// list was ever loaded in the process.
TEST_F(SceneTemplateContent, WithNoListFromTheBackEndThePageSaysItHasNone)
{
	serve([](const QString &root) { QFile::remove(root + "/lists/scene_templates.json"); });
	CategorySceneTemplate::instance().download();
	// fetch() would not do here, as it waits for a list that is Ready and would use up its whole
	// minute.
	ASSERT_TRUE(vto::test::waitUntil(
		[] {
			return vto::rsm::getResourceManager()->getJsonState(CategorySceneTemplate::id()) ==
			       vto::rsm::Failed;
		},
		20s));
	EXPECT_TRUE(CategorySceneTemplate::instance().getGroups().isEmpty()) << "a list came from elsewhere";

	VTOSceneTemplateMainScene page;
	page.resize(900, 600);
	page.show();
	QLabel *reason = nullptr;
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			// Looked up anew at each poll, and visible only once the page itself is shown. When
			// the wait succeeds, reason is known to be set.
			reason = page.findChild<QLabel *>("labelRetryReason");
			return reason && reason->isVisible();
		},
		10s));
	EXPECT_EQ(page.comboBox()->count(), 0);
	EXPECT_EQ(reason->text(),
		  "The resource server " + content->server() + " has none to offer (it answered with error 404).");
}

// The list a category comes with, used because no resource server is set:
// the message says so and what to set, before why its items did not come.
class BuiltInOnlyCategory : public vto::rsm::ICategory {
public:
	QString categoryId(vto::rsm::IResourceManager *) const override
	{
		return QStringLiteral("content_test_builtin");
	}
	QString defaultJsonPath(vto::rsm::IResourceManager *) override { return list; }
	// Has to be set before the category is registered and downloaded, since it is the path handed
	// out as the default list.
	QString list;
};

TEST_F(SceneTemplateContent, AListOfItsOwnIsToldWithTheSettingThatNamesAServer)
{
	vto::test::RefusingPort refusing;
	ASSERT_GT(refusing.port(), 0);
	BuiltInOnlyCategory category;
	category.list = vto::test::makeTempDir("builtin") + "/list.json";
	ASSERT_TRUE(vto::test::writeFile(
		category.list,
		QStringLiteral(R"({"groups":[{"groupId":"g","items":[{"itemId":"B_1","resourceUrl":"%1/B_1.zip"}]}]})")
			.arg(refusing.url())
			.toUtf8()));
	const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
	// An empty list_url is the case under test: no server is named, so the category's own list is
	// used.
	ASSERT_TRUE(vto::test::writeFile(settings, "[resources]\nlist_url=\n"));
	vto::settings::useFile(settings);
	vto::rsm::IResourceManager *resources = vto::rsm::getResourceManager();
	// The manager is given a pointer to a local object, hence the matching unregister call at the
	// end of the test.
	resources->registerCategory(&category);
	resources->download(category.categoryId(resources));
	// Evaluated at each poll, as the groups stay empty until the list is loaded; until then it
	// gives a default Item, which the wait rules out with isValid().
	const auto item = [&] {
		const QList<vto::rsm::Group> groups = category.getGroups();
		return groups.isEmpty() || groups.first().items.isEmpty() ? vto::rsm::Item()
									  : groups.first().items.first();
	};
	ASSERT_TRUE(vto::test::waitUntil([&] { return item().isValid() && item().state() == vto::rsm::Failed; }, 20s));
	// Tells this case from a server that was asked and had no list.
	EXPECT_FALSE(resources->getListAnswer(category.categoryId(resources)).asked);
	const QString text = vto_resource_failure_text(category.categoryId(resources), {item()});
	EXPECT_TRUE(text.contains("No resource server is set ([resources] list_url in service-settings.ini)"))
		<< text.toStdString();
	EXPECT_TRUE(text.contains(QStringLiteral("127.0.0.1:%1 did not answer").arg(refusing.port())))
		<< text.toStdString();
	resources->unregisterCategory(&category);
}

} // namespace
