// The "scene_templates" category against a catalogue server on 127.0.0.1:
// the signals the browser listens to, where a package is unpacked, and
// packages that try to write outside their item.

#include "scene-template-fixture.hpp"

#include "scene-templates/SceneTemplateItem.h"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <zip.h>

#include <cstdio>

using namespace std::chrono_literals;

namespace {

// As link defaults to false, an entry written as {name, data} is an ordinary file.
struct CatalogueZipEntry {
	QByteArray name;
	QByteArray data;
	bool link = false; // a symbolic link whose target is data
};

// Takes a vector, since the order of the entries matters: a link has to come before the file that
// is written through it. Failures return a null array, which item() answers with a 404.
QByteArray catalogueZip(const std::vector<CatalogueZipEntry> &entries)
{
	QTemporaryDir dir;
	const QByteArray path = QFile::encodeName(dir.path() + "/p.zip");
	int error = 0;
	zip_t *archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
	if (!archive)
		return {};
	for (const CatalogueZipEntry &entry : entries) {
		// The archive refers to the entry's bytes without copying them, so the entries must live
		// until zip_close() has written them.
		zip_source_t *source =
			zip_source_buffer(archive, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
		const zip_int64_t index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_UTF_8);
		if (index < 0) {
			zip_source_free(source);
			zip_discard(archive);
			return {};
		}
		// On Unix the upper 16 bits of the external attributes hold the file mode. 0120777 is a
		// symbolic link with full permissions, so the value stored is 0xA1FF0000.
		if (entry.link)
			zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
							 zip_uint32_t(0120777) << 16);
	}
	if (zip_close(archive) != 0) {
		zip_discard(archive);
		return {};
	}
	return vto::test::readFile(dir.path() + "/p.zip");
}

QByteArray cataloguePng()
{
	QImage image(64, 36, QImage::Format_RGB32);
	image.fill(QColor(40, 120, 200));
	QByteArray bytes;
	QBuffer buffer(&bytes);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return bytes;
}

// Five small frames are enough, because the cases check where the video is found and do not play
// it.
QByteArray catalogueMp4()
{
	QTemporaryDir dir;
	const QString path = dir.path() + "/m.mp4";
	QProcess process;
	process.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
				 "testsrc=size=64x36:rate=10", "-frames:v", "5", "-pix_fmt", "yuv420p", path});
	process.waitForFinished(60000);
	return vto::test::readFile(path);
}

// Puts configuration paths under the test home, so downloads land in a folder that the cases can
// search.
int catalogueConfigInHome(char *buffer, size_t size, const char *name)
{
	const QByteArray base = QFile::encodeName(vto::test::tempHome() + QStringLiteral("/.config/"));
	return std::snprintf(buffer, size, "%s%s", base.constData(), name);
}

// A complete package whose files sit two folders down.
std::vector<CatalogueZipEntry> completePackage(const QByteArray &video)
{
	// One picture serves for all entries, since the cases look at paths and not at what the
	// pictures show.
	const QByteArray png = cataloguePng();
	return {{"scene_template_Neon_win/Neon/config.json", R"({"scenes":{"items":[{"name":"Intro"}]}})"},
		{"scene_template_Neon_win/Neon/MainSceneImage.png", png},
		{"scene_template_Neon_win/Neon/MainSceneThumbnail_1.png", png},
		{"scene_template_Neon_win/Neon/MainSceneThumbnail_2.png", png},
		{"scene_template_Neon_win/Neon/MainSceneVideo.mp4", video},
		{"scene_template_Neon_win/Neon/DetailSceneThumbnail_1.png", png}};
}

// Keeps a record of the signals the category sends. The two lists grow over a whole case, so a
// second download in the same case adds to what the first one left.
class SceneTemplateCatalogue : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		vto_set_config_path(catalogueConfigInHome);
		vto_set_config_path_builder(catalogueConfigInHome);
		// The server must be running before the settings are written, because they contain its
		// base URL.
		ASSERT_GT(server.start(), 0);
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(vto::test::writeFile(
			settings, QStringLiteral("[resources]\nlist_url=%1/list\n").arg(server.baseUrl()).toUtf8()));
		vto::settings::useFile(settings);
	}
	void TearDown() override
	{
		vto::settings::useFile({});
		vto_set_config_path(nullptr);
		vto_set_config_path_builder(nullptr);
	}
	// An item whose package the server gives; a null package answers 404.
	QJsonObject item(const QString &id, const QByteArray &package)
	{
		// The package is captured by value, so the route can answer long after the caller's array
		// is gone.
		server.route("/" + id + ".zip", [package](const QHttpServerRequest &) {
			if (package.isNull())
				return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
			return QHttpServerResponse("application/zip", package);
		});
		return QJsonObject{
			{"itemId", id},
			{"version", 1},
			{"title", "scene_template_" + id + "_win"},
			{"resourceUrl", server.baseUrl() + "/" + id + ".zip"},
			{"properties", QJsonObject{{"title", "T " + id}, {"width", 1920}, {"height", 1080}}}};
	}
	void serve(const QJsonArray &groups)
	{
		const QByteArray list =
			QJsonDocument(QJsonObject{{"categoryId", "scene_templates"}, {"groups", groups}}).toJson();
		server.route("/list", [list](const QHttpServerRequest &) {
			return QHttpServerResponse("application/json", list);
		});
	}
	static QJsonObject group(const QString &id, const QJsonArray &items)
	{
		return QJsonObject{{"groupId", id}, {"items", items}};
	}
	// Downloads the document and waits until items more of them ended, as
	// the browser hears of it: on the UI thread.
	void downloadAndWait(int items)
	{
		CategorySceneTemplate &category = CategorySceneTemplate::instance();
		// The connections hang on this local object and end with it when the function returns.
		// Without it, a second call would record each signal twice.
		QObject context;
		QObject::connect(&category, &CategorySceneTemplate::onItemDownloaded, &context,
				 [this](const SceneTemplateItem &value) { downloaded << value; });
		QObject::connect(&category, &CategorySceneTemplate::onGroupDownloadFailed, &context,
				 [this](const QString &groupId) { failedGroups << groupId; });
		// Outcomes already recorded are not counted again. With two downloads and one failure
		// behind it, a call for two more waits until there are five.
		const qsizetype before = downloaded.size() + failedGroups.size();
		// The spy is set up before the download starts, so it cannot miss the signal.
		QSignalSpy json(&category, &CategorySceneTemplate::onJsonDownloaded);
		category.download();
		ASSERT_TRUE(json.wait(20000));
		ASSERT_TRUE(vto::test::waitUntil(
			[&] { return downloaded.size() + failedGroups.size() >= before + items; }, 30s));
	}
	// Sorted, because packages may finish in any order.
	QStringList downloadedIds() const
	{
		QStringList ids;
		for (const SceneTemplateItem &value : downloaded)
			ids << value.itemId();
		ids.sort();
		return ids;
	}

	vto::test::LocalHttpServer server;
	QList<SceneTemplateItem> downloaded;
	QStringList failedGroups;
};

} // namespace

TEST_F(SceneTemplateCatalogue, DownloadedPackagesAreResolvedAndFailuresReachTheirGroups)
{
	CategorySceneTemplate &category = CategorySceneTemplate::instance();
	serve({group("latest",
		     {item("ST_OK", catalogueZip(completePackage(catalogueMp4()))), item("ST_GONE", QByteArray())}),
	       group("popular", {item("ST_HALF", catalogueZip({{"t/config.json", "{}"},
							       {"t/MainSceneImage.png", cataloguePng()},
							       {"t/MainSceneThumbnail_1.png", cataloguePng()}}))})});
	// Three outcomes: ST_OK and ST_HALF arrive, and ST_GONE fails with a 404.
	downloadAndWait(3);

	// The half package downloads but is not complete: the browser skips it.
	EXPECT_EQ(downloadedIds(), (QStringList{"ST_HALF", "ST_OK"}));
	EXPECT_EQ(failedGroups, QStringList{"latest"});
	SceneTemplateItem ok;
	for (const SceneTemplateItem &value : downloaded)
		if (value.itemId() == "ST_OK")
			ok = value;

	// If ST_OK never arrived, ok is still a default item, and the case stops here instead of
	// checking empty paths.
	ASSERT_TRUE(CategorySceneTemplate::isItemValid(ok));
	const QString folder = QDir(CategorySceneTemplate::packageDir(ok.dir())).absolutePath();
	// The files sit two folders below the package folder, so the paths must come from a search and
	// not from a fixed layout.
	EXPECT_EQ(ok.configJsonPath(), folder + "/scene_template_Neon_win/Neon/config.json");
	EXPECT_EQ(ok.mainSceneVideoPath(), folder + "/scene_template_Neon_win/Neon/MainSceneVideo.mp4");
	EXPECT_EQ(ok.detailSceneThumbnails().size(), 1);
	EXPECT_EQ(ok.title(), "T ST_OK");
	EXPECT_FALSE(QFileInfo::exists(ok.dir() + "/ST_OK.zip")) << "the package is dropped once unpacked";

	const vto::rsm::Group latest = category.getGroup("latest");
	ASSERT_TRUE(latest.isValid());
	for (const vto::rsm::Item &entry : latest.items)
		EXPECT_EQ(entry.state(), entry.itemId == "ST_OK" ? vto::rsm::Ready : vto::rsm::Failed);
	// ST_HALF has no second thumbnail, so it is not accepted as complete although its download
	// succeeded. That is why it is fetched again below.
	EXPECT_FALSE(category.checkItem(nullptr, category.getGroup("popular").items.value(0)));

	// The next opening finds the complete package in place and fetches only
	// the other two again.
	const qsizetype requests = server.requests().size();
	// The two outcomes are ST_GONE failing again and ST_HALF arriving again. The requests are then
	// read from the earlier count on, so the first round's fetch of ST_OK does not show.
	downloadAndWait(2);
	QStringList fetched;
	for (const auto &request : server.requests().mid(requests))
		fetched << request.url.path();
	EXPECT_FALSE(fetched.contains("/ST_OK.zip")) << fetched.join(' ').toStdString();
}

TEST_F(SceneTemplateCatalogue, PackagesThatReachOutsideTheirItemWriteNothing)
{
	// Three ways out: a parent path, an absolute path, and a link that a later entry is written
	// through. Each package starts with a harmless config.json, so the checks also show that the
	// whole package is refused and not just the one entry.
	const struct {
		const char *id;
		std::vector<CatalogueZipEntry> entries;
	} cases[] = {
		{"ST_DOTS", {{"config.json", "{}"}, {"../x", "out"}}},
		{"ST_ABS", {{"config.json", "{}"}, {"/tmp/abs-x", "out"}}},
		{"ST_LINK", {{"config.json", "{}"}, {"l", "../../..", true}, {"l/x", "out"}}},
	};
	QJsonArray items;
	for (const auto &c : cases)
		items.append(item(c.id, catalogueZip(c.entries)));
	serve({group("latest", items)});
	CategorySceneTemplate &category = CategorySceneTemplate::instance();
	downloadAndWait(3);

	EXPECT_TRUE(downloaded.isEmpty());
	// The group is reported once for each failed item, so "latest" appears three times.
	EXPECT_EQ(failedGroups.size(), 3);
	for (const vto::rsm::Item &entry : category.getGroup("latest").items) {
		SCOPED_TRACE(entry.itemId.toStdString());
		EXPECT_EQ(entry.state(), vto::rsm::Failed);
		EXPECT_FALSE(QFileInfo::exists(CategorySceneTemplate::packageDir(entry.dir())));
		EXPECT_FALSE(QFileInfo::exists(entry.dir() + "/../x"));
	}
	EXPECT_FALSE(QFileInfo::exists("/tmp/abs-x"));
	// Searches the whole test home, because the link and the parent path could have put the file
	// in different folders.
	QDirIterator files(vto::test::tempHome(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
	while (files.hasNext())
		EXPECT_NE(QFileInfo(files.next()).fileName(), "x") << files.filePath().toStdString();
}

TEST_F(SceneTemplateCatalogue, APackageReplacesItsOlderCopyWhole)
{
	const QString home = vto::test::makeTempDir("package");
	const QString zipFile = home + "/ST_1.zip";
	ASSERT_TRUE(vto::test::writeFile(zipFile, catalogueZip({{"new/config.json", "{}"}})));
	// Plants an older copy in the target folder before unpacking, so that files left over from it
	// would be found.
	scenetemplate_test::makeFile(CategorySceneTemplate::packageDir(home) + "/old/config.json");
	ASSERT_TRUE(CategorySceneTemplate::unpackPackage(zipFile));
	const QString package = CategorySceneTemplate::packageDir(home);
	EXPECT_TRUE(QFileInfo::exists(package + "/new/config.json"));
	EXPECT_FALSE(QFileInfo::exists(package + "/old")) << "an older package's files never mix in";

	// A broken download keeps the copy that worked.
	ASSERT_TRUE(vto::test::writeFile(zipFile, "not a zip"));
	QString error;
	EXPECT_FALSE(CategorySceneTemplate::unpackPackage(zipFile, &error));
	EXPECT_FALSE(error.isEmpty());
	EXPECT_TRUE(QFileInfo::exists(package + "/new/config.json"));
	// No half-made ".new" folder may stay beside the package after the failure.
	EXPECT_FALSE(QFileInfo::exists(package + ".new"));
}

TEST_F(SceneTemplateCatalogue, ASecondOpeningDuringADownloadFetchesThePackageOnce)
{
	serve({group("latest", {item("ST_TWICE", catalogueZip(completePackage(catalogueMp4())))})});
	CategorySceneTemplate &category = CategorySceneTemplate::instance();
	// This first download is not waited for, so the call inside downloadAndWait() comes while it
	// is still running.
	category.download();
	downloadAndWait(1);
	ASSERT_EQ(downloadedIds(), QStringList{"ST_TWICE"});
	// Each comparison adds 1 or 0, so the sum is the number of times the package was requested.
	int fetched = 0;
	for (const auto &request : server.requests())
		fetched += request.url.path() == "/ST_TWICE.zip";
	EXPECT_EQ(fetched, 1);
	EXPECT_TRUE(CategorySceneTemplate::isItemValid(downloaded.first()));
}
