// The resource library against a local server: groups in document order,
// the states of the document and its items, item handles that share their
// custom attributes, recently used items, custom groups, callbacks from the
// library's threads, and zip and unzip.

#include <libassetkit/assetkit.h>

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <host-api/settings.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QScopeGuard>
#include <QThread>
#include <QThreadPool>

#include <zip.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace {

using namespace std::chrono_literals;
using vto::rsm::Group;
using vto::rsm::Item;

QByteArray zipOf(const QString &name, const QByteArray &content)
{
	const QString path = vto::test::makeTempDir("zip") + "/a.zip";
	int error = 0;
	zip_t *archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
	// The final 0 leaves the buffer with the caller, and libzip reads it only when the archive is
	// closed. The content must therefore live until zip_close, which a parameter of this function
	// does.
	zip_source_t *source = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
	zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
	// Closing is what writes the archive to disk, so the file can be read back only after this
	// call.
	zip_close(archive);
	return vto::test::readFile(path);
}

} // namespace

namespace assetkit_test {

// Category that gives each item a folder under root and records what the library reports. The two
// maps are guarded by the mutex; the pass results are atomics, so the test can poll them without a
// lock.
class TestCategory final : public vto::rsm::ICategory {
public:
	QString categoryId(vto::rsm::IResourceManager *) const override { return QStringLiteral("assetkit_test"); }
	// A limit of two is small enough for the third distinct item added to a list to push out the
	// oldest.
	int useMaxCount(vto::rsm::IResourceManager *) override { return 2; }
	QString getItemHomeDir(vto::rsm::IResourceManager *, const Item &item) override
	{
		return root + "/" + item.itemId;
	}
	bool itemManualDownload(vto::rsm::IResourceManager *, const Item &item) override
	{
		// True keeps the item out of the pass that download() starts; it stays NotReady until
		// downloadItem() asks for it.
		return item.itemId == "manual";
	}
	void getItemDownloadUrlAndHowSaves(vto::rsm::IResourceManager *, std::list<vto::rsm::UrlAndHowSave> &list,
					   const Item &item) override
	{
		// Decided per item from its address: "/z.zip" is unpacked after the download, "/m.png" is
		// kept as it came.
		const bool zipped = item.attrText("resourceUrl").endsWith(".zip");
		list.push_back(vto::rsm::UrlAndHowSave()
				       .setNames({"resourceUrl"})
				       .setFileName(vto::rsm::UrlAndHowSave::FromUniqueId)
				       .setNeedDecompress(zipped)
				       .setDecompress([](const vto::rsm::UrlAndHowSave &, const QString &file) {
					       return vto::rsm::unzip(file, QString(), true, nullptr);
				       }));
	}
	void itemDownloaded(vto::rsm::IResourceManager *, const Item &item, bool ok,
			    const std::list<vto::rsm::DownloadResult> &) override
	{
		// Read here, before the hop: inside the lambda the current thread is already the UI thread
		// and would say nothing about the caller.
		const bool onWorker = QThread::currentThread() != qApp->thread();
		// What a category does with the UI: hand it to the UI thread.
		QMetaObject::invokeMethod(
			qApp,
			[this, item, ok, onWorker] {
				QMutexLocker lock(&mutex);
				downloaded[item.itemId] = ok;
				// True only if both halves hold: the library called on another thread, and the
				// lambda then ran on the application's thread.
				reachedUi[item.itemId] = onWorker && QThread::currentThread() == qApp->thread();
			},
			Qt::QueuedConnection);
	}
	void allDownload(vto::rsm::IResourceManager *, bool ok) override
	{
		// Stored before the counter goes up. The test waits for allCalls and then reads allOk, so
		// the reverse order could show it the old value.
		allOk = ok;
		++allCalls;
	}

	QString root;
	QMutex mutex;
	std::map<QString, bool> downloaded;
	std::map<QString, bool> reachedUi;
	std::atomic<int> allCalls{0};
	std::atomic<bool> allOk{false};
};

class ResourceLibraryTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		// The server starts before the settings are written because its base URL goes into
		// list_url.
		ASSERT_GT(server.start(), 0);
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(vto::test::writeFile(
			settings, QStringLiteral("[resources]\nlist_url=%1/list\n").arg(server.baseUrl()).toUtf8()));
		vto::settings::useFile(settings);
		category.root = vto::test::makeTempDir("items");
	}
	void TearDown() override
	{
		// The category is a member of the fixture and dies with it. It is unregistered first, then
		// pool work that may still use it gets up to five seconds to finish.
		vto::rsm::getResourceManager()->unregisterCategory(&category);
		QThreadPool::globalInstance()->waitForDone(5000);
		vto::settings::useFile({});
	}

	vto::test::LocalHttpServer server;
	TestCategory category;
};

} // namespace assetkit_test

using assetkit_test::ResourceLibraryTest;

// One long sequence in which later steps rely on the states reached earlier: "zipped" ends Ready,
// "broken" ends Failed, and "manual" becomes Ready only after its own request.
TEST_F(ResourceLibraryTest, GroupsItemsAndTheirStates)
{
	const QString base = server.baseUrl();
	// The group named "second" comes first on purpose, so a library that sorted groups by ID would
	// fail the order checks.
	const QJsonObject document{
		{"groups",
		 QJsonArray{QJsonObject{{"groupId", "second"},
					{"items", QJsonArray{QJsonObject{{"itemId", "zipped"},
									 {"resourceUrl", base + "/z.zip"},
									 {"meta", QJsonObject{{"title", "Zed"}}}},
							     QJsonObject{{"itemId", "broken"},
									 {"resourceUrl", base + "/missing.png"}}}}},
			    QJsonObject{{"groupId", "first"},
					{"items", QJsonArray{QJsonObject{{"itemId", "manual"},
									 {"resourceUrl", base + "/m.png"}}}}}}}};
	const QByteArray list = QJsonDocument(document).toJson();
	server.route("/list",
		     [list](const QHttpServerRequest &) { return QHttpServerResponse("application/json", list); });
	const QByteArray zip = zipOf("inner/readme.txt", "zipped");
	server.route("/z.zip",
		     [zip](const QHttpServerRequest &) { return QHttpServerResponse("application/zip", zip); });
	server.route("/m.png", [](const QHttpServerRequest &) { return QHttpServerResponse("image/png", "PNG"); });
	server.route("/missing.png", [](const QHttpServerRequest &) {
		return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
	});

	vto::rsm::IResourceManager *manager = vto::rsm::getResourceManager();
	manager->registerCategory(&category);
	const QString id = "assetkit_test";
	EXPECT_EQ(manager->getJsonState(id), vto::rsm::NotReady);
	std::atomic<int> early{0};
	// Asked before any document exists. The callback is kept until the groups are known and then
	// gets both, which sets early to 2.
	manager->getGroups(id, [&early](const QList<Group> &groups) { early = int(groups.size()); });
	manager->download(id);
	// Checked without a wait, so the state has to change before download() returns.
	EXPECT_EQ(manager->getJsonState(id), vto::rsm::Downloading);
	// The pass ends although "manual" has not been fetched; its state is still NotReady further
	// down.
	ASSERT_TRUE(vto::test::waitUntil([&] { return category.allCalls > 0; }, 10s));
	EXPECT_EQ(manager->getJsonState(id), vto::rsm::Ready);
	EXPECT_EQ(early, 2) << "a callback asked for before the document came";
	EXPECT_FALSE(category.allOk) << "one item failed";

	const QList<Group> groups = manager->getGroups(id);
	ASSERT_EQ(groups.size(), 2);
	EXPECT_EQ(groups[0].groupId, "second") << "document order";
	EXPECT_EQ(groups[1].groupId, "first");
	ASSERT_EQ(groups[0].items.size(), 2);
	// These handles are kept through the whole test. They follow later changes, such as the
	// download of "manual" and the attribute set through another copy.
	const Item zipped = groups[0].items[0];
	const Item broken = groups[0].items[1];
	const Item manual = groups[1].items[0];
	EXPECT_EQ(zipped.state(), vto::rsm::Ready);
	EXPECT_EQ(broken.state(), vto::rsm::Failed);
	// One failed item makes the group Failed, even though "zipped" beside it is Ready.
	EXPECT_EQ(manager->getGroupState(id, "second"), vto::rsm::Failed);
	// A slash in the name steps into a nested object. A missing step gives an undefined value
	// rather than an error.
	EXPECT_EQ(zipped.attr("meta/title"), "Zed");
	EXPECT_TRUE(zipped.attr("meta/none").isUndefined());
	EXPECT_EQ(zipped.groups, QStringList{"second"});
	EXPECT_EQ(vto::test::readFile(zipped.dir() + "/inner/readme.txt"), "zipped");
	// The saved archive takes its name from the item ID and its suffix from the address: "zipped"
	// and "/z.zip" give "zipped.zip". The item has one file, so index 1 is past the end and gives
	// an empty path.
	EXPECT_EQ(QFileInfo(zipped.file(0)).fileName(), "zipped.zip");
	EXPECT_TRUE(zipped.file(1).isEmpty());

	// A manual item: 0, then 1 while it comes, then 2.
	EXPECT_EQ(manual.state(), vto::rsm::NotReady);
	// The group's only item has not been fetched, so the group is NotReady as well; it turns Ready
	// together with the item below.
	EXPECT_EQ(manager->getGroupState(id, "first"), vto::rsm::NotReady);
	manager->downloadItem(id, manual);
	EXPECT_EQ(manual.state(), vto::rsm::Downloading);
	ASSERT_TRUE(vto::test::waitUntil([&] { return manual.state() == vto::rsm::Ready; }, 10s));
	EXPECT_EQ(vto::test::readFile(manual.file(0)), "PNG");
	EXPECT_EQ(manager->getGroupState(id, "first"), vto::rsm::Ready);

	// The map is filled by lambdas queued to the UI thread, so it can lag behind the item states
	// and needs a wait of its own. Three entries mean that each of the three items was reported.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			QMutexLocker lock(&category.mutex);
			return category.reachedUi.size() == 3;
		},
		10s));
	{
		QMutexLocker lock(&category.mutex);
		// "manual" is in the map too, so itemDownloaded is called for a single requested item as
		// well as for those of a pass.
		EXPECT_EQ(category.downloaded,
			  (std::map<QString, bool>{{"zipped", true}, {"broken", false}, {"manual", true}}));
		for (const auto &[item, reached] : category.reachedUi)
			EXPECT_TRUE(reached) << item.toStdString() << ": called on a worker, handed to the UI thread";
	}

	// Copies share their custom attributes.
	Item copy = manager->getGroups(id)[0].items[0];
	copy.setCustomAttr("favourite", true);
	EXPECT_EQ(zipped.customAttr("favourite"), true);
	EXPECT_EQ(manager->getGroups(id)[0].items[0].customAttr("favourite"), true);

	// Recently used: newest first, at most useMaxCount.
	manager->addUsedItem(id, "recent", zipped);
	manager->addUsedItem(id, "recent", broken);
	manager->addUsedItem(id, "recent", manual);
	manager->addUsedItem(id, "recent", broken);
	QStringList used;
	for (const Item &item : manager->getUsedItems(id, "recent"))
		used.append(item.itemId);
	EXPECT_EQ(used, (QStringList{"broken", "manual"}));
	// A list name that was never used gives an empty list.
	EXPECT_TRUE(manager->getUsedItems(id, "other").isEmpty());

	// The category's own operations on its lists and groups.
	const auto ids = [&](const QString &list) {
		QStringList out;
		for (const Item &item : category.getUsedItems(list))
			out.append(item.itemId);
		return out;
	};
	category.useItem("mine", zipped);
	category.useItem("mine", broken);
	// The list holds broken, zipped at this point. With the last argument true, an item already
	// listed keeps its position; the same call without it, further down, moves "zipped" to the
	// front.
	category.useItem("mine", zipped, true);
	EXPECT_EQ(ids("mine"), (QStringList{"broken", "zipped"})) << "kept in its place";
	category.useItem("mine", zipped);
	EXPECT_EQ(ids("mine"), (QStringList{"zipped", "broken"}));
	// True removes only the items that are not Ready, so the failed "broken" goes and "zipped"
	// stays. The call without it empties the list.
	category.removeAllUsedItems("mine", true);
	EXPECT_EQ(ids("mine"), QStringList{"zipped"}) << "only the ready one stays";
	category.removeAllUsedItems("mine");
	EXPECT_TRUE(ids("mine").isEmpty());
	EXPECT_EQ(ids("recent"), (QStringList{"broken", "manual"})) << "other lists untouched";
	EXPECT_EQ(category.getGroups().size(), groups.size());
	// value(0) gives a default item if the group is empty, so a wrong result fails the check
	// instead of reading past the end.
	EXPECT_EQ(category.getGroup("first").items.value(0).itemId, "manual");
	EXPECT_FALSE(category.getGroup("none").isValid());

	// The category and its ready flag; an unknown one.
	{
		vto::rsm::ICategory *found = nullptr;
		bool ready = false;
		// The document is already there, so the callback runs before getCategory() returns; the
		// checks follow without a wait.
		manager->getCategory(id, [&](vto::rsm::ICategory *c, bool r) {
			found = c;
			ready = r;
		});
		EXPECT_EQ(found, &category);
		EXPECT_TRUE(ready);
		// Both variables still hold the values from the first call. Seeing them become null and
		// false proves that the callback also runs for an unknown ID.
		manager->getCategory("nobody", [&](vto::rsm::ICategory *c, bool r) {
			found = c;
			ready = r;
		});
		EXPECT_EQ(found, nullptr);
		EXPECT_FALSE(ready);
	}

	// A user's own items, after the document's groups; removed with their files.
	const Item mine = manager->addCustomItem(id, "mine", "u1", QJsonObject{{"canDelete", true}});
	// Nothing was downloaded for this item, so its folder is made by hand; otherwise the later
	// check that it is gone would prove nothing.
	ASSERT_TRUE(QDir().mkpath(mine.dir()));
	EXPECT_EQ(mine.customAttr("canDelete"), true);
	QList<Group> withCustom = manager->getGroups(id);
	ASSERT_EQ(withCustom.size(), 3);
	// Index 2 comes after the document's "second" and "first", where custom groups are appended.
	EXPECT_TRUE(withCustom[2].isCustom);
	EXPECT_EQ(withCustom[2].items.size(), 1);
	std::atomic<bool> got{false};
	manager->getGroup(id, "mine", [&got](const Group &group) { got = group.isValid() && group.isCustom; });
	EXPECT_TRUE(got);
	// True also deletes the items' folders. The group itself stays in the list, now empty.
	manager->removeCustomItems(id, "mine", true);
	EXPECT_TRUE(manager->getGroups(id)[2].items.isEmpty());
	EXPECT_FALSE(QFileInfo::exists(mine.dir()));
}

namespace assetkit_test {

// Each item one plain file in a folder of its own under root.
class PlainCategory : public vto::rsm::ICategory {
public:
	QString getItemHomeDir(vto::rsm::IResourceManager *, const Item &item) override
	{
		return root + "/" + item.itemId;
	}
	void getItemDownloadUrlAndHowSaves(vto::rsm::IResourceManager *, std::list<vto::rsm::UrlAndHowSave> &list,
					   const Item &) override
	{
		// No unpacking is set, so the downloaded file is the end result.
		list.push_back(vto::rsm::UrlAndHowSave()
				       .setNames({"resourceUrl"})
				       .setFileName(vto::rsm::UrlAndHowSave::FromUniqueId));
	}

	QString root;
};

// Asks for the category again the moment it hears of its item, as a retry
// after a failure notice does.
class AskingAgainCategory final : public PlainCategory {
public:
	QString categoryId(vto::rsm::IResourceManager *) const override { return QStringLiteral("assetkit_again"); }
	void itemDownloaded(vto::rsm::IResourceManager *manager, const Item &, bool,
			    const std::list<vto::rsm::DownloadResult> &) override
	{
		// Only the first notice asks again. The notice of the second pass finds the counter at 1;
		// without this test each pass would start another one. The request is made inside the
		// notice, before the first pass has reported its end.
		if (heard++ == 0)
			manager->download(categoryId(manager));
	}
	void allDownload(vto::rsm::IResourceManager *, bool) override { ++passes; }

	// Atomic because the library changes them from its own threads while the test polls them.
	std::atomic<int> heard{0};
	std::atomic<int> passes{0};
};

} // namespace assetkit_test

TEST_F(ResourceLibraryTest, ARequestMadeOnHearingOfAnItemStartsAnotherPass)
{
	std::atomic<int> lists{0};
	const QByteArray list =
		QJsonDocument(
			QJsonObject{{"items", QJsonArray{QJsonObject{{"itemId", "one"},
								     {"resourceUrl", server.baseUrl() + "/one.png"}}}}})
			.toJson();
	server.route("/list", [list, &lists](const QHttpServerRequest &) {
		++lists;
		return QHttpServerResponse("application/json", list);
	});
	server.route("/one.png", [](const QHttpServerRequest &) { return QHttpServerResponse("image/png", "PNG"); });

	assetkit_test::AskingAgainCategory again;
	again.root = vto::test::makeTempDir("again");
	vto::rsm::IResourceManager *manager = vto::rsm::getResourceManager();
	manager->registerCategory(&again);
	manager->download("assetkit_again");
	EXPECT_TRUE(vto::test::waitUntil([&] { return again.passes == 2; }, 10s))
		<< "the second request was taken for the first pass: " << again.passes << " pass(es)";
	// Each pass fetches the document again, and the second one reports the item again although its
	// file is already on disk.
	EXPECT_EQ(lists, 2);
	EXPECT_EQ(again.heard, 2);
	// The fixture's TearDown knows only its own category, so this local one is unregistered here,
	// and pool work is awaited before it goes out of scope.
	manager->unregisterCategory(&again);
	QThreadPool::globalInstance()->waitForDone(5000);
}

namespace assetkit_test {

// Takes its time over item "a", as a category that hands an item to the UI
// and waits for it would.
class SlowListenerCategory final : public PlainCategory {
public:
	QString categoryId(vto::rsm::IResourceManager *) const override { return QStringLiteral("assetkit_slow"); }
	void itemDownloaded(vto::rsm::IResourceManager *, const Item &item, bool,
			    const std::list<vto::rsm::DownloadResult> &) override
	{
		// The sleep comes before the lock. Held during the sleep, the mutex would block the notice
		// for "b" and the test's polling, and the overlap would be lost.
		if (item.itemId == "a")
			std::this_thread::sleep_for(400ms);
		QMutexLocker lock(&mutex);
		events.append("heard " + item.itemId);
	}
	void allDownload(vto::rsm::IResourceManager *, bool ok) override
	{
		QMutexLocker lock(&mutex);
		events.append(ok ? "all ok" : "all failed");
	}
	// Returns a copy made under the lock, so the caller can read it while further events arrive.
	QStringList seen()
	{
		QMutexLocker lock(&mutex);
		return events;
	}

	QMutex mutex;
	QStringList events;
};

} // namespace assetkit_test

TEST_F(ResourceLibraryTest, APassEndsOnlyOnceTheCategoryHeardOfEachOfItsItems)
{
	const QString base = server.baseUrl();
	const QByteArray list =
		QJsonDocument(QJsonObject{{"items",
					   QJsonArray{QJsonObject{{"itemId", "a"}, {"resourceUrl", base + "/a.png"}},
						      QJsonObject{{"itemId", "b"}, {"resourceUrl", base + "/b.png"}}}}})
			.toJson();
	server.route("/list",
		     [list](const QHttpServerRequest &) { return QHttpServerResponse("application/json", list); });
	server.route("/a.png", [](const QHttpServerRequest &) { return QHttpServerResponse("image/png", "PNG"); });
	// "b" ends while the category is still hearing of "a".
	server.route("/b.png", [](const QHttpServerRequest &) {
		// Roughly, "a" is heard of at once and noted after 400 ms, while "b" arrives at 150 ms. A
		// pass that counted finished downloads instead of finished notices could then write "all
		// ok" before "heard a".
		std::this_thread::sleep_for(150ms);
		return QHttpServerResponse("image/png", "PNG");
	});

	// Both items' ends need a thread each, also on a machine of one core.
	QThreadPool *pool = QThreadPool::globalInstance();
	const int threads = pool->maxThreadCount();
	// Raises a small pool and leaves a larger one alone: 1 becomes 4, 8 stays 8.
	pool->setMaxThreadCount(std::max(threads, 4));
	// A guard, so the pool's size is also restored when an ASSERT leaves the test early.
	const auto restore = qScopeGuard([pool, threads] { pool->setMaxThreadCount(threads); });

	assetkit_test::SlowListenerCategory slow;
	slow.root = vto::test::makeTempDir("slow");
	vto::rsm::IResourceManager *manager = vto::rsm::getResourceManager();
	manager->registerCategory(&slow);
	manager->download("assetkit_slow");
	// Three events make up the full run: one notice for each item and one for the end of the pass.
	ASSERT_TRUE(vto::test::waitUntil([&] { return slow.seen().size() == 3; }, 10s))
		<< slow.seen().join(", ").toStdString();
	const QStringList events = slow.seen();
	// Only the last place is fixed; "a" and "b" may be noted in either order.
	EXPECT_EQ(events.last(), "all ok") << events.join(", ").toStdString();
	EXPECT_TRUE(events.contains("heard a") && events.contains("heard b")) << events.join(", ").toStdString();
	manager->unregisterCategory(&slow);
	QThreadPool::globalInstance()->waitForDone(5000);
}

namespace assetkit_test {

// Fills a custom group from each document it hears of, slowly, and says
// when it has begun.
class CustomGroupCategory final : public PlainCategory {
public:
	QString categoryId(vto::rsm::IResourceManager *) const override { return QStringLiteral("assetkit_custom"); }
	// With no item to fetch, only the document and what the category makes of it matter here.
	bool itemNeedDownload(vto::rsm::IResourceManager *, const Item &) override { return false; }
	void jsonLoaded(vto::rsm::IResourceManager *manager, bool ok, const QList<Group> &groups) override
	{
		// Raised before the sleep, so the test has about 200 ms in which the category is known to
		// be still reading.
		loading = true;
		std::this_thread::sleep_for(200ms);
		// Removed only after the sleep. In the second round the old group therefore still exists
		// during the wait, and an answer given too early would show it.
		manager->removeCustomGroup(categoryId(manager), "PICKS");
		for (const Group &group : groups) {
			for (const Item &item : group.items) {
				if (ok && item.attrText("pick") == "yes")
					addCustomItem("PICKS", item);
			}
		}
	}
	std::atomic<bool> loading{false};
};

} // namespace assetkit_test

TEST_F(ResourceLibraryTest, ACallerAskingWhileTheCategoryReadsTheDocumentHearsOnceItHasRead)
{
	const auto document = [](const QString &pick) {
		return QJsonDocument(
			       QJsonObject{
				       {"groups",
					QJsonArray{QJsonObject{
						{"groupId", "ALL"},
						{"items", QJsonArray{QJsonObject{{"itemId", "a"}, {"pick", pick}}}}}}}})
			.toJson();
	};
	// Guards the served document, which the test replaces between rounds while the server's
	// handler may read it.
	QMutex served;
	QByteArray list = document("yes");
	server.route("/list", [&](const QHttpServerRequest &) {
		QMutexLocker lock(&served);
		return QHttpServerResponse("application/json", list);
	});
	assetkit_test::CustomGroupCategory custom;
	custom.root = vto::test::makeTempDir("custom");
	vto::rsm::IResourceManager *manager = vto::rsm::getResourceManager();
	manager->registerCategory(&custom);
	// Declared after the category, so it runs before the category is destroyed, also when an
	// ASSERT returns early.
	const auto unregister = qScopeGuard([&] {
		manager->unregisterCategory(&custom);
		QThreadPool::globalInstance()->waitForDone(5000);
	});
	const auto groupIds = [](const QList<Group> &groups) {
		QStringList ids;
		for (const Group &group : groups)
			ids.append(group.groupId);
		return ids;
	};

	// The first document picks its item; the second picks nothing.
	for (const QString &pick : {QStringLiteral("yes"), QStringLiteral("no")}) {
		{
			QMutexLocker lock(&served);
			list = document(pick);
		}
		// Must be cleared before the download. Left true from the first round, it would end the
		// wait below before the second document had been read.
		custom.loading = false;
		manager->download("assetkit_custom");
		// Asked while the document is Ready but the category still reads it.
		ASSERT_TRUE(vto::test::waitUntil([&] { return custom.loading.load(); }, 10s));
		// Ready only means that the document has arrived; jsonLoaded may still be running, so
		// getGroups must hold its answer back.
		EXPECT_EQ(manager->getJsonState("assetkit_custom"), vto::rsm::Ready);
		std::atomic<bool> answered{false};
		QStringList heard;
		manager->getGroups("assetkit_custom", [&](const QList<Group> &groups) {
			heard = groupIds(groups);
			// Set after the list is stored, so once the test sees it, heard is complete and can be
			// read without a lock.
			answered = true;
		});
		ASSERT_TRUE(vto::test::waitUntil([&] { return answered.load(); }, 10s));
		// An early answer would fail in both rounds: in the first "PICKS" would be missing, in the
		// second it would still be there.
		EXPECT_EQ(heard, pick == "yes" ? (QStringList{"ALL", "PICKS"}) : (QStringList{"ALL"}))
			<< pick.toStdString();
	}
}

TEST(AssetkitZip, ZipThenUnzipGivesTheFolderBack)
{
	vto::test::app();
	const QString folder = vto::test::makeTempDir("tree");
	ASSERT_TRUE(vto::test::writeFile(folder + "/config.json", "{}"));
	ASSERT_TRUE(vto::test::writeFile(folder + "/media/a.png", "A"));
	// An empty folder has no file whose path could bring it back, so it must be stored as an entry
	// of its own.
	ASSERT_TRUE(QDir(folder).mkpath("empty"));
	// QFileInfo::exists follows links, so the target has to exist. A dangling link would count as
	// absent even if it had been unpacked.
	ASSERT_TRUE(QFile::link("/etc/passwd", folder + "/link"));
	const QString zip = vto::test::makeTempDir("out") + "/t.overlay";
	QString error;
	ASSERT_TRUE(vto::rsm::zip(folder, zip, &error)) << error.toStdString();
	const QString back = vto::test::makeTempDir("back");
	ASSERT_TRUE(vto::rsm::unzip(zip, back, true, &error)) << error.toStdString();
	EXPECT_EQ(vto::test::readFile(back + "/config.json"), "{}");
	EXPECT_EQ(vto::test::readFile(back + "/media/a.png"), "A");
	EXPECT_TRUE(QFileInfo(back + "/empty").isDir());
	EXPECT_FALSE(QFileInfo::exists(back + "/link")) << "links are left out";

	// The target lies inside the folder being packed, where the archive would become part of its
	// own content, so the call is refused and fills the error text.
	EXPECT_FALSE(vto::rsm::zip(folder, folder + "/self.zip", &error));
	EXPECT_FALSE(error.isEmpty());
	EXPECT_FALSE(vto::rsm::zip(folder + "/none", zip, &error));
	EXPECT_EQ(vto::test::readFile(back + "/media/a.png"), "A");
}
