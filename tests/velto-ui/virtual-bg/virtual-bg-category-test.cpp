// The "virtual_bg" category against a resource server on 127.0.0.1: which
// groups are fetched, where each item's archive is unpacked, what a failed
// item or group reports, and archives that try to write outside their item.

#include "shipped-texts.hpp"
#include "virtual-bg-fixture.hpp"
#include <harness/process.h>

#include "journal-records.hpp"
#include "locale.hpp"
#include "virtual-template/VTOImageListView.h"
#include "virtual-template/VTOMotionFileManager.h"
#include "virtual-template/VTOMotionImageListView.h"
#include "virtual-template/VTOVeltoListView.h"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/settings.h>

#include <QAbstractButton>
#include <QBuffer>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <zip.h>

using namespace virtual_bg_test;
using namespace std::chrono_literals;

namespace {

// The name is written to the archive unchecked, which lets a case ask for "../x" or an absolute
// path.
struct Entry {
	QByteArray name;
	QByteArray data;
	bool link = false; // a symbolic link whose target is data
};

// Writes the archive to a temporary file and returns its bytes. A failure gives a null array,
// which item() serves as a 404.
QByteArray makeZip(const std::vector<Entry> &entries)
{
	QTemporaryDir dir;
	const QByteArray path = (dir.path() + "/p.zip").toUtf8();
	int error = 0;
	zip_t *archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
	if (!archive)
		return {};
	for (const Entry &entry : entries) {
		// With a last argument of 0 libzip neither copies nor frees the data; it is read in
		// zip_close, so the entries must live until then.
		zip_source_t *source =
			zip_source_buffer(archive, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
		const zip_int64_t index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_UTF_8);
		// The archive owns the source only once zip_file_add succeeds. After a failure the source
		// is freed here, and the archive is discarded without being written.
		if (index < 0) {
			zip_source_free(source);
			zip_discard(archive);
			return {};
		}
		// The Unix mode belongs in the upper 16 bits of the attributes: 0120000 marks a symbolic
		// link and 0777 is its permissions.
		if (entry.link)
			zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
							 zip_uint32_t(0120777) << 16);
	}
	// A failed zip_close leaves the archive open, so it still has to be discarded.
	if (zip_close(archive) != 0) {
		zip_discard(archive);
		return {};
	}
	return vto::test::readFile(dir.path() + "/p.zip");
}

QByteArray png(int width, int height)
{
	QImage image(width, height, QImage::Format_RGB32);
	image.fill(QColor(40, 120, 200));
	QByteArray bytes;
	QBuffer buffer(&bytes);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return bytes;
}

// Five real frames of 64 x 36. The bytes are read before the temporary folder goes with dir.
QByteArray mp4()
{
	QTemporaryDir dir;
	const QString path = dir.path() + "/m.mp4";
	vto::test::runProcess("ffmpeg",
			      {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
			       "testsrc=size=64x36:rate=10", "-frames:v", "5", "-pix_fmt", "yuv420p", path},
			      std::chrono::seconds(60));
	return vto::test::readFile(path);
}

// A case describes its archives with item(), which adds their routes, publishes them with serve()
// and then runs downloadAll(). The list must be served before the download, and the settings file
// made in SetUp is what sends the category to this server.
class CategoryTest : public VirtualBgTest {
protected:
	void SetUp() override
	{
		VirtualBgTest::SetUp();
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		ASSERT_GT(server.start(), 0);
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(vto::test::writeFile(
			settings, QStringLiteral("[resources]\nlist_url=%1/list\n").arg(server.baseUrl()).toUtf8()));
		vto::settings::useFile(settings);
		VTOMotionFileManager::instance();
	}
	void TearDown() override
	{
		vto::settings::useFile({});
		VirtualBgTest::TearDown();
	}
	// An item whose archive and thumbnail the server gives; a null archive
	// answers 404.
	QJsonObject item(const QString &id, const char *type, const QByteArray &archive)
	{
		// The handler runs after item() has returned, so it holds its own copy of the archive. The
		// test is for null and not for empty: QByteArray() stands for a missing archive.
		server.route("/" + id + ".zip", [archive](const QHttpServerRequest &) {
			if (archive.isNull())
				return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
			return QHttpServerResponse("application/zip", archive);
		});
		// The thumbnail is served even when the archive is missing, so such an item fails by its
		// archive alone.
		const QByteArray thumbnail = png(320, 180);
		server.route("/" + id + "_thumb.png", [thumbnail](const QHttpServerRequest &) {
			return QHttpServerResponse("image/png", thumbnail);
		});
		return QJsonObject{{"itemId", id},
				   {"version", 1},
				   {"title", id},
				   {"type", type},
				   {"resourceUrl", server.baseUrl() + "/" + id + ".zip"},
				   {"thumbnailUrl", server.baseUrl() + "/" + id + "_thumb.png"}};
	}
	void serve(const QJsonArray &groups)
	{
		const QByteArray list =
			QJsonDocument(QJsonObject{{"categoryId", "virtual_bg"}, {"groups", groups}}).toJson();
		server.route("/list", [list](const QHttpServerRequest &) {
			return QHttpServerResponse("application/json", list);
		});
	}
	static QJsonObject group(const QString &id, const QJsonArray &items)
	{
		return QJsonObject{{"groupId", id}, {"items", items}};
	}
	// True means the end was signalled within 20 seconds, not that every item succeeded: a failed
	// item still lets the download end. The spy is set before the start so that no end is missed.
	bool downloadAll()
	{
		QSignalSpy all(category, &CategoryVirtualTemplate::allDownloadFinished);
		vto::rsm::getResourceManager()->download(CategoryVirtualTemplate::id());
		// The end may be told from a worker before the wait begins.
		return !all.isEmpty() || all.wait(20000);
	}
	// Paths in the order the server recorded them, over the whole case; mostly used to show that
	// something was not asked for.
	QStringList requested() const
	{
		QStringList paths;
		for (const auto &request : server.requests())
			paths.append(request.url.path());
		return paths;
	}

	vto::test::LocalHttpServer server;
};

TEST_F(CategoryTest, DownloadsOnlyVeltoAndFreeIntoEachItemsFolder)
{
	// The static item keeps its picture in a subfolder, "res", and is still expected to be
	// complete. "VB_BAD" has no archive, and "OTHER" is a group the category does not load
	// although its archive is there.
	serve({group("VELTO", {item("VB_M1", "motion",
				    makeZip({{"background_motion.mp4", mp4()},
					     {"background_static.png", png(64, 36)},
					     {"foreground_static.png", png(64, 36)}}))}),
	       group("FREE", {item("VB_S1", "static", makeZip({{"res/background_static.png", png(64, 36)}})),
			      item("VB_BAD", "static", QByteArray())}),
	       group("OTHER", {item("VB_O1", "static", makeZip({{"background_static.png", png(8, 8)}}))})});
	QSignalSpy items(category, &CategoryVirtualTemplate::resourceDownloadFinished);
	QSignalSpy groupsEnded(category, &CategoryVirtualTemplate::groupListFinishedSignal);
	ASSERT_TRUE(downloadAll());
	ASSERT_TRUE(vto::test::waitUntil([&] { return groupsEnded.size() >= 2; }, 10s));

	EXPECT_FALSE(requested().contains("/VB_O1.zip"));
	EXPECT_TRUE(requested().contains("/VB_M1.zip"));
	// Only "VB_M1" and "VB_S1" report here; the item that failed sends no
	// resourceDownloadFinished.
	ASSERT_EQ(items.size(), 2);
	QStringList ids;
	for (const QList<QVariant> &signal : items) {
		ids.append(signal.at(0).value<MotionData>().itemId);
		EXPECT_FALSE(signal.at(1).toBool());
	}
	// Downloads may end in either order, so the ids are sorted before the comparison.
	ids.sort();
	EXPECT_EQ(ids, (QStringList{"VB_M1", "VB_S1"}));

	const QList<MotionData> velto = category->getMotionList("VELTO");
	ASSERT_EQ(velto.size(), 1);
	const MotionData motion = velto.first();
	EXPECT_TRUE(motion.isComplete());
	EXPECT_EQ(motion.type, 1);
	// Canonical paths on both sides keep a linked temporary folder from spoiling the prefix test.
	// The slash at the end keeps a sibling such as "VB_M10" from passing as inside "VB_M1".
	const QString folder = QDir(motion.item.dir()).canonicalPath() + "/";
	for (const QString &path :
	     {motion.resourcePath, motion.staticImgPath, motion.foregroundStaticImgPath, motion.thumbnailPath})
		EXPECT_TRUE(QFileInfo(path).canonicalFilePath().startsWith(folder)) << path.toStdString();
	EXPECT_EQ(motion.foregroundState, 4);
	const MotionData still = category->getMotionData("VB_S1");
	EXPECT_TRUE(still.isComplete());
	// A static item has one picture, which serves as both the resource and the still image.
	EXPECT_EQ(still.resourcePath, still.staticImgPath);
	// Group ids are matched with their case.
	EXPECT_TRUE(category->getMotionList("velto").isEmpty());
	EXPECT_TRUE(category->getMotionList("OTHER").isEmpty());

	// The thumbnails reach the cache on the UI thread.
	ASSERT_TRUE(vto::test::waitUntil(
		[] {
			return VTOMotionFileManager::instance()->hasThumbnailPixmap("VB_M1") &&
			       VTOMotionFileManager::instance()->hasThumbnailPixmap("VB_S1");
		},
		10s));
	EXPECT_FALSE(VTOMotionFileManager::instance()->hasThumbnailPixmap("VB_BAD"));

	// The failed item only logs; its group still ends, as finished.
	EXPECT_GE(vto::test::indexOfMessage(vto::test::journalRecords(), "endDownloadItem virtual_bg VB_BAD failed"),
		  0);
	EXPECT_TRUE(category->isGroupDownloadFinished("FREE"));
	EXPECT_TRUE(category->isGroupDownloadFinished("VELTO"));
	EXPECT_EQ(groupsEnded.size(), 2);

	// Recent entries of downloaded items read as the user's.
	category->useItem("RECENT", motion.item);
	const QList<MotionData> recent = category->getMotionList("RECENT");
	ASSERT_EQ(recent.size(), 1);
	EXPECT_TRUE(recent.first().canDelete);
	EXPECT_EQ(recent.first().groupId, "RECENT");
	EXPECT_TRUE(CategoryVirtualTemplate::isSameMotion(recent.first(), motion));
	// The item id is unchanged, so this shows that a different resource path alone makes two
	// entries differ.
	MotionData moved = motion;
	moved.resourcePath += ".old";
	EXPECT_FALSE(CategoryVirtualTemplate::isSameMotion(moved, motion));
}

TEST_F(CategoryTest, ArchivesThatReachOutsideTheirItemWriteNothing)
{
	// The folder exists beforehand, so a write that escapes would succeed and be seen, not fail
	// for want of a folder.
	const QString outside = vto::test::tempHome() + "/outside";
	QDir().mkpath(outside);
	struct Row {
		const char *id;
		std::vector<Entry> entries;
	};
	// Three ways out: a parent path, an absolute path and a link to the outside folder under a
	// name the item may use. Each archive also has a good picture, so an empty resourcePath below
	// shows that the whole archive is refused and not just the bad entry.
	const std::vector<Row> rows = {
		{"VB_DOTS", {{"background_static.png", png(8, 8)}, {"../x", "escaped"}}},
		{"VB_ABS", {{"background_static.png", png(8, 8)}, {(outside + "/abs").toUtf8(), "escaped"}}},
		{"VB_LINK", {{"background_static.png", png(8, 8)}, {"thumbnail.png", outside.toUtf8(), true}}},
	};
	QJsonArray items;
	for (const Row &row : rows)
		items.append(item(row.id, "static", makeZip(row.entries)));
	serve({group("FREE", items)});
	ASSERT_TRUE(downloadAll());
	for (const Row &row : rows) {
		const MotionData md = category->getMotionData(row.id);
		EXPECT_FALSE(md.isComplete()) << row.id;
		// Nothing of the archive was unpacked.
		EXPECT_TRUE(md.resourcePath.isEmpty()) << row.id;
		EXPECT_EQ(md.item.state(), vto::rsm::Failed) << row.id;
	}
	EXPECT_TRUE(QDir(outside).isEmpty());
	// "../x" unpacked into the item's folder would land beside that folder, so its parent is where
	// to look.
	const QString parent = QFileInfo(category->getMotionData("VB_DOTS").item.dir()).absolutePath();
	EXPECT_FALSE(QFile::exists(parent + "/x"));
}

// The archive's directory says "big.bin" holds 600 MiB (above the 512 MiB an
// entry may have); its data is a few bytes.
QByteArray claimsAHugeEntry()
{
	QByteArray archive = makeZip({{"background_static.png", png(8, 8)}, {"big.bin", "small"}});
	const QByteArray name = "big.bin";
	// Walks the central directory, whose records begin with PK 01 02. In each record the
	// uncompressed size is at offset 24 and the name at offset 46. The local header in front of
	// the data keeps the true size.
	for (qsizetype at = archive.indexOf("PK\x01\x02"); at >= 0; at = archive.indexOf("PK\x01\x02", at + 4)) {
		if (archive.mid(at + 46, name.size()) != name)
			continue;
		// 600 << 20 is 629145600, or 0x25800000, written low byte first as 00 00 80 25.
		const quint32 size = 600u << 20;
		for (int i = 0; i < 4; ++i)
			archive[at + 24 + i] = char((size >> (8 * i)) & 0xff);
	}
	return archive;
}

TEST_F(CategoryTest, AnEntryAboveTheSizeBoundIsRefused)
{
	serve({group("FREE", {item("VB_BIG", "static", claimsAHugeEntry())})});
	ASSERT_TRUE(downloadAll());
	const MotionData md = category->getMotionData("VB_BIG");
	EXPECT_FALSE(md.isComplete());
	EXPECT_FALSE(QFile::exists(md.item.dir() + "/big.bin"));
	// The picture comes before the large entry in the archive, so its absence shows that nothing
	// is unpacked before the sizes are checked.
	EXPECT_FALSE(QFile::exists(md.item.dir() + "/background_static.png"));
}

TEST_F(CategoryTest, RecentEntriesOfTheDocumentComeBackOnceItHasLoaded)
{
	// The store names a downloaded item before the library lists it.
	ASSERT_TRUE(vto::test::writeFile(CategoryVirtualTemplate::userListsPath(),
					 R"({"my":[],"recent":[{"itemId":"VB_R1"},{"itemId":"VB_GONE"}]})"));
	category->restoreUserLists();
	// Neither id can be resolved yet, so the list is empty although the store names two.
	EXPECT_TRUE(category->getRecentList().isEmpty());
	// A change in between keeps what is not resolved yet.
	MotionData own;
	own.itemId = "own1";
	own.canDelete = true;
	// Inserting an item of the user's writes the store again. The unresolved ids must go into that
	// write too, or they would be lost before the library has loaded.
	VTOMotionFileManager::instance()->insertMotionData(own, "myFileList");
	EXPECT_TRUE(vto::test::readFile(CategoryVirtualTemplate::userListsPath()).contains("VB_R1"));

	serve({group("FREE", {item("VB_R1", "static", makeZip({{"background_static.png", png(8, 8)}}))})});
	ASSERT_TRUE(downloadAll());
	// Only "VB_R1" is in the served document, so one of the two stored ids turns into an entry.
	const QList<MotionData> recent = category->getRecentList();
	ASSERT_EQ(recent.size(), 1);
	EXPECT_EQ(recent.first().itemId, "VB_R1");
	EXPECT_EQ(recent.first().groupId, "RECENT");
	// An entry no list knows is kept for a later document.
	EXPECT_TRUE(vto::test::readFile(CategoryVirtualTemplate::userListsPath()).contains("VB_GONE"));
}

// A group's page: its grid once the group is complete, the loading overlay
// while it is still coming, then the tip with Retry; a Retry that meets no
// server ends in one network alert.
TEST_F(CategoryTest, AGroupPageShowsItsGridItsOverlayOrItsRetryTip)
{
	serve({group("FREE", {item("VB_F1", "static", makeZip({{"background_static.png", png(64, 36)}}))}),
	       group("SPRING", {item("VB_P1", "static", makeZip({{"background_static.png", png(64, 36)}}))})});
	QSignalSpy groupsEnded(category, &CategoryVirtualTemplate::groupListFinishedSignal);
	ASSERT_TRUE(downloadAll());
	ASSERT_TRUE(vto::test::waitUntil([&] { return category->isGroupDownloadFinished("FREE"); }, 10s));
	QStringList alerts;
	// Answers in place of a dialog, so nothing waits for a click. It refers to the local list,
	// which is why the handler is cleared before the case ends.
	vto::alerts::setHandler([&alerts](const vto::alerts::AlertRequest &request) {
		alerts.append(request.message);
		return int(QDialogButtonBox::Ok);
	});

	VTOVeltoListView complete("FREE");
	EXPECT_EQ(complete.loadingOverlay(), nullptr);
	EXPECT_EQ(complete.imageListView()->itemCount(), 1);
	// The page is never shown, so isVisible would be false for all its children; isVisibleTo tells
	// what would be seen if it were.
	EXPECT_TRUE(complete.imageListView()->isVisibleTo(&complete));
	EXPECT_FALSE(complete.emptyWidget()->isVisibleTo(&complete));

	// The category loads no "SPRING": still coming, as far as its page knows.
	ASSERT_FALSE(category->isGroupDownloadFinished("SPRING"));
	VTOVeltoListView coming("SPRING");
	EXPECT_NE(coming.loadingOverlay(), nullptr);
	EXPECT_TRUE(coming.emptyWidget()->isVisibleTo(&coming));
	// Sent by hand, as at the end of any group. "SPRING" is still not finished, so the page
	// changes from the overlay to the tip, and without a retry no alert is raised.
	emit category->groupListFinishedSignal();
	EXPECT_EQ(coming.loadingOverlay(), nullptr);
	EXPECT_TRUE(coming.emptyWidget()->isVisibleTo(&coming));
	EXPECT_FALSE(coming.imageListView()->isVisibleTo(&coming));
	EXPECT_TRUE(alerts.isEmpty());

	// The server gone, the retry finds no list there: the page and the alert
	// say that, naming the server, and not the user's network alone.
	const QString address = QStringLiteral("127.0.0.1:%1").arg(QUrl(server.baseUrl()).port());
	server.stop();
	// What the user reads; it leaves the application with this case.
	vto::test::ShippedTexts texts;
	QCoreApplication::installTranslator(&texts);
	// A refused connection can end quickly, so the spy is in place before the retry.
	QSignalSpy all(category, &CategoryVirtualTemplate::allDownloadFinished);
	coming.retry();
	EXPECT_NE(coming.loadingOverlay(), nullptr);
	ASSERT_TRUE(!all.isEmpty() || all.wait(20000));
	// The signal's first argument is false when the list could not be loaded.
	EXPECT_FALSE(all.at(0).at(0).toBool());
	// Every group's end makes every page look again; the alert comes once.
	emit category->groupListFinishedSignal();
	emit category->groupListFinishedSignal();
	ASSERT_EQ(alerts.size(), 1);
	EXPECT_TRUE(alerts[0].startsWith("The backgrounds could not be loaded. ")) << alerts[0].toStdString();
	EXPECT_TRUE(alerts[0].contains("The resource server " + address + " did not answer"))
		<< alerts[0].toStdString();
	EXPECT_TRUE(coming.tipLabel()->text().contains(address)) << coming.tipLabel()->text().toStdString();
	EXPECT_EQ(coming.loadingOverlay(), nullptr);
	vto::alerts::clearHandler();
}

// The category loads and downloads "VELTO" and "FREE" only, so a document's
// further group reaches neither the library's groups nor the picker's tabs.
TEST_F(CategoryTest, AGroupBeyondVeltoAndFreeGetsNoTab)
{
	serve({group("VELTO", {item("VB_M2", "static", makeZip({{"background_static.png", png(64, 36)}}))}),
	       group("FREE", {item("VB_F2", "static", makeZip({{"background_static.png", png(64, 36)}}))}),
	       group("SPRING", {item("VB_P2", "static", makeZip({{"background_static.png", png(64, 36)}}))})});
	ASSERT_TRUE(downloadAll());
	QStringList listed;
	for (const vto::rsm::Group &group : category->getGroups())
		if (group.isValid() && !group.isCustom)
			listed.append(group.groupId);
	EXPECT_EQ(listed, (QStringList{"VELTO", "FREE"}));
	EXPECT_FALSE(requested().contains("/VB_P2.zip"));
	EXPECT_TRUE(category->getItems("SPRING").isEmpty());

	// Built after the download, so its tabs reflect the groups already loaded. The button ids run
	// from 0 without gaps, and the names are collected in that order.
	VTOMotionImageListView picker(nullptr, 1);
	QStringList tabs;
	for (int id = 0; id < picker.tabCount(); ++id) {
		QAbstractButton *tab = picker.tabGroup()->button(id);
		ASSERT_NE(tab, nullptr) << id;
		tabs.append(tab->objectName());
	}
	EXPECT_EQ(tabs, (QStringList{"btn_recent", "btn_velto", "btn_free", "btn_my"}));
}

} // namespace
