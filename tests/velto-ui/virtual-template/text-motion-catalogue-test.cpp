// The text-motion catalogue from a resource server on 127.0.0.1: which
// files an item fetches, when it is usable, the groups' tab order and the
// end of a download pass.

#include "text-motion-fixture.hpp"

#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QThread>

#include <thread>

namespace text_motion_test {
namespace {

void atCaseEndRemoveCustom()
{
	vto::test::atCaseEnd(
		[] { vto::rsm::getResourceManager()->removeCustomItems(CategoryTextTemplate::id(), "MINE", true); });
}

TEST_F(TextMotionTest, OnlyKoreanNamesTheKoreanFilesAndTheThumbnailIsFileZero)
{
	const struct {
		const char *locale;
		const char *language;
	} cases[] = {{"ko-KR", "ko"}, {"ko", "en"}, {"en-US", "en"}, {"de-DE", "en"}};
	// Ids no other case uses, new each round and each run: the library keeps
	// what it knew of an item for the whole process.
	static int next_id = 5000;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.locale);
		setLanguage(c.locale);
		// A new id each round, so that nothing is usable from before.
		const QString id = QStringLiteral("TEMPLATE_%1").arg(next_id++);
		serve({group("TITLE", {item(id)})});
		ASSERT_TRUE(download());
		EXPECT_EQ(passes.back(), std::make_pair(true, true));
		const vto::rsm::Item found = findItem(id);
		ASSERT_TRUE(found.isValid());
		const QString thumbnail = found.file(0);
		EXPECT_EQ(vto::test::readFile(thumbnail), QByteArray(c.language) + ":" + id.toUtf8());
		EXPECT_TRUE(requestedPaths().contains(QStringLiteral("/%1/%2.gif").arg(c.language, id)));
		EXPECT_TRUE(found.file(1).isEmpty()) << "no preview asked of an item without one";
		EXPECT_TRUE(CategoryTextTemplate::instance().checkItem(vto::rsm::getResourceManager(), found));
	}
}

TEST_F(TextMotionTest, AScreenSaverIsUsableOnceItsPreviewIsUnpacked)
{
	setLanguage("en-US");
	files["saver.zip"] = make_zip({{"saver_1.png", "picture one"}, {"sub/saver_2.png", "picture two"}});
	serve({group("SCREEN SAVER", {item("TEMPLATE_2001", "saver.zip")})});
	const QString pictures = CategoryTextTemplate::screenImageFolder();
	ASSERT_FALSE(QFileInfo::exists(pictures));

	ASSERT_TRUE(download());
	EXPECT_EQ(passes.back(), std::make_pair(true, true));
	EXPECT_EQ(vto::test::readFile(pictures + "/saver_1.png"), "picture one");
	EXPECT_EQ(vto::test::readFile(pictures + "/sub/saver_2.png"), "picture two");
	const vto::rsm::Item found = findItem("TEMPLATE_2001");
	EXPECT_EQ(found.state(), vto::rsm::Ready);
	EXPECT_TRUE(CategoryTextTemplate::instance().checkItem(vto::rsm::getResourceManager(), found));
	EXPECT_FALSE(QFileInfo::exists(found.file(1))) << "the package goes once unpacked";
}

TEST_F(TextMotionTest, AnUpperCaseZipIsNotUnpackedAndStillSucceeds)
{
	setLanguage("en-US");
	files["saver.ZIP"] = make_zip({{"saver_1.png", "picture one"}});
	serve({group("SCREEN SAVER", {item("TEMPLATE_2002", "saver.ZIP")})});

	ASSERT_TRUE(download());
	EXPECT_EQ(passes.back(), std::make_pair(true, true));
	EXPECT_FALSE(QFileInfo::exists(CategoryTextTemplate::screenImageFolder()));
	const vto::rsm::Item found = findItem("TEMPLATE_2002");
	EXPECT_EQ(vto::test::readFile(found.file(1)), files["saver.ZIP"]) << "kept as it came";
	EXPECT_FALSE(CategoryTextTemplate::instance().checkItem(vto::rsm::getResourceManager(), found))
		<< "a screen saver without its pictures is not usable";
}

// A package entry leading out of the pictures' folder refuses the whole
// package; the pass fails, and the user's Quit ends it.
TEST_F(TextMotionTest, APreviewWithATraversalEntryWritesNothingAndThePassFails)
{
	setLanguage("en-US");
	files["evil.zip"] = make_zip({{"saver_1.png", "picture"}, {"../x", "escaped"}, {"../../y", "escaped"}});
	serve({group("SCREEN SAVER", {item("TEMPLATE_2003", "evil.zip")})});
	std::vector<QString> alerts;
	vto::alerts::setHandler(vto::alerts::Handler([&](const vto::alerts::AlertRequest &request) {
		alerts.push_back(request.message);
		return int(QDialogButtonBox::Cancel);
	}));

	ASSERT_TRUE(download());
	EXPECT_EQ(passes.back(), std::make_pair(true, false));
	EXPECT_EQ(alerts.size(), 1u);
	const QString pictures = CategoryTextTemplate::screenImageFolder();
	EXPECT_FALSE(QFileInfo::exists(pictures + "/saver_1.png"));
	QStringList written;
	for (QDirIterator it(vto::test::tempHome(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
	     it.hasNext();) {
		const QString name = QFileInfo(it.next()).fileName();
		if (name == "x" || name == "y")
			written.append(it.filePath());
	}
	EXPECT_TRUE(written.isEmpty()) << written.join(", ").toStdString();
	EXPECT_EQ(findItem("TEMPLATE_2003").state(), vto::rsm::Failed);
}

TEST_F(TextMotionTest, TheGroupsAreWrittenOnTheUiThreadAndAShrunkenListKeepsItsLastKey)
{
	setLanguage("en-US");
	serve({group("TITLE", {item("TEMPLATE_1600")}), group("SCREEN SAVER", {}), group("SOCIAL", {}),
	       group("CAPTION", {}), group("STICKER", {item("TEMPLATE_3000")})});
	ASSERT_TRUE(download());
	const QMap<int, QString> five{{0, "title"}, {1, "screen saver"}, {2, "social"}, {3, "caption"}, {4, "sticker"}};
	EXPECT_EQ(handler->templateGroups(), five);

	// The library loads its document on a worker thread: the groups change
	// only once the UI thread has run the posted update.
	serve({group("TITLE", {item("TEMPLATE_1600")}), group("SOCIAL", {}), group("CAPTION", {}),
	       group("STICKER", {item("TEMPLATE_3000")})});
	ASSERT_TRUE(download());
	const QMap<int, QString> four{{0, "title"}, {1, "social"}, {2, "caption"}, {3, "sticker"}, {4, "sticker"}};
	EXPECT_EQ(handler->templateGroups(), four) << "key 4 is left as it was";

	// A group of the user's own comes after the document's, at once; a load
	// reported on a worker thread updates the tabs only on the UI thread.
	vto::rsm::getResourceManager()->addCustomItem(CategoryTextTemplate::id(), "MINE", "TEMPLATE_9", {});
	atCaseEndRemoveCustom();
	std::thread loader(
		[] { CategoryTextTemplate::instance().jsonLoaded(vto::rsm::getResourceManager(), true, {}); });
	loader.join();
	EXPECT_EQ(handler->templateGroups(), four) << "nothing written off the UI thread";
	EXPECT_TRUE(vto::test::waitUntil([&] { return handler->templateGroups().value(4) == "mine"; }, 5s));
	EXPECT_EQ(handler->thread(), QThread::currentThread());
}

TEST_F(TextMotionTest, AFailedPassAsksAndRetryStartsAnotherWhileQuitEndsIt)
{
	setLanguage("en-US");
	serve({group("TITLE", {QJsonObject{{"itemId", "TEMPLATE_1700"}, {"version", 1}}}),
	       group("SOCIAL", {item("TEMPLATE_1701")})});
	int asked = 0;
	vto::alerts::setHandler(vto::alerts::Handler([&](const vto::alerts::AlertRequest &request) {
		EXPECT_EQ(request.buttonLabels.value(QDialogButtonBox::Ok), "Retry");
		// Retry once, then the server has the file and the next pass succeeds.
		if (++asked == 1) {
			serve({group("SOCIAL", {item("TEMPLATE_1701")})});
			return int(QDialogButtonBox::Ok);
		}
		return int(QDialogButtonBox::Cancel);
	}));

	ASSERT_TRUE(download());
	EXPECT_EQ(asked, 1);
	EXPECT_EQ(passes, (std::vector<std::pair<bool, bool>>{{true, true}})) << "retry emits nothing itself";
	EXPECT_GE(vto::test::indexOfMessage(vto::test::journalRecords(), "textmotion: User select retry download."), 0);
}

TEST_F(TextMotionTest, APassWithoutAPropertiesWindowShowsNothingAndSignalsNothing)
{
	setLanguage("en-US");
	window = false;
	serve({group("TITLE", {QJsonObject{{"itemId", "TEMPLATE_1800"}, {"version", 1}}})});
	int asked = 0;
	vto::alerts::setHandler(vto::alerts::Handler(
		[&](const vto::alerts::AlertRequest &) { return ++asked, int(QDialogButtonBox::Ok); }));
	vto::rsm::getResourceManager()->download(CategoryTextTemplate::id());
	EXPECT_TRUE(vto::test::waitUntil(
		[] {
			return vto::test::indexOfMessage(vto::test::journalRecords(), "allDownload textTemplatePC") >=
			       0;
		},
		10s));
	QCoreApplication::processEvents();
	QCoreApplication::processEvents();
	EXPECT_EQ(asked, 0);
	EXPECT_TRUE(passes.empty());
}

// Each pass's alert names its own failure, whatever an earlier pass left:
// one no window heard, or one whose end was still on its way to the UI
// thread when the next pass failed. The library's calls are made as it
// makes them, from a thread of its own, so that their order is the case's.
TEST_F(TextMotionTest, EachFailedPassIsToldItsOwnCause)
{
	const auto failedPass = [](const QString &itemId, const vto::rsm::DownloadResult &result) {
		std::thread library([&] {
			vto::rsm::Item item;
			item.itemId = itemId;
			CategoryTextTemplate &category = CategoryTextTemplate::instance();
			category.itemDownloaded(vto::rsm::getResourceManager(), item, false, {result});
			category.allDownload(vto::rsm::getResourceManager(), false);
		});
		library.join();
	};
	vto::rsm::DownloadResult noAddress;
	noAddress.error = "no address";
	vto::rsm::DownloadResult damaged;
	damaged.url = server.baseUrl() + "/en/saver.zip";
	damaged.statusCode = 200;
	damaged.error = "digest mismatch";

	const struct {
		const char *name;
		// The first pass's end reaches the UI thread before the second pass.
		bool firstEndsAlone;
		bool windowForFirst;
		std::vector<QString> told;
	} cases[] = {
		{"the earlier pass ended with no window open", true, false, {"textmotion.download.failed.damaged"}},
		{"the earlier pass's end still on its way",
		 false,
		 true,
		 {"textmotion.download.failed.no.address", "textmotion.download.failed.damaged"}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<QString> told;
		vto::alerts::setHandler(vto::alerts::Handler([&](const vto::alerts::AlertRequest &request) {
			// The host the text names is left out: the key tells the cause.
			told.push_back(request.message.section(' ', 0, 0));
			return int(QDialogButtonBox::Cancel);
		}));
		passes.clear();
		window = c.windowForFirst;
		failedPass("TEMPLATE_2100", noAddress);
		if (c.firstEndsAlone)
			QCoreApplication::sendPostedEvents(handler);
		window = true;
		failedPass("TEMPLATE_2101", damaged);
		ASSERT_TRUE(vto::test::waitUntil([&] { return passes.size() == c.told.size(); }, 5s));
		EXPECT_EQ(told, c.told);
		vto::alerts::clearHandler();
	}
}

TEST_F(TextMotionTest, InitAnswersOnTheUiThreadAndFalseStartsADownload)
{
	setLanguage("en-US");
	server.route("/list", [](const QHttpServerRequest &) {
		return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
	});
	vto::rsm::getResourceManager()->download(CategoryTextTemplate::id());
	ASSERT_TRUE(vto::test::waitUntil(
		[] {
			return vto::rsm::getResourceManager()->getJsonState(CategoryTextTemplate::id()) ==
			       vto::rsm::Failed;
		},
		10s));
	const qsizetype listed = requestedPaths().count("/list");

	std::vector<std::pair<bool, QThread *>> answers;
	EXPECT_TRUE(handler->initTMData([&](bool ok) { answers.push_back({ok, QThread::currentThread()}); }));
	EXPECT_TRUE(answers.empty()) << "the answer comes later, never on the caller's stack";
	ASSERT_TRUE(vto::test::waitUntil([&] { return !answers.empty(); }, 5s));
	EXPECT_EQ(answers.front(), std::make_pair(false, QThread::currentThread()));
	EXPECT_TRUE(vto::test::waitUntil([&] { return requestedPaths().count("/list") > listed; }, 5s))
		<< "not ready starts the category's download";
	// That download fails too; it ends before the next one starts.
	ASSERT_TRUE(vto::test::waitUntil(
		[] {
			return vto::rsm::getResourceManager()->getJsonState(CategoryTextTemplate::id()) ==
			       vto::rsm::Failed;
		},
		10s));

	serve({group("TITLE", {item("TEMPLATE_1900")})});
	ASSERT_TRUE(download());
	answers.clear();
	handler->initTMData([&](bool ok) { answers.push_back({ok, QThread::currentThread()}); });
	ASSERT_TRUE(vto::test::waitUntil([&] { return !answers.empty(); }, 5s));
	EXPECT_EQ(answers.front(), std::make_pair(true, QThread::currentThread()));
}

} // namespace
} // namespace text_motion_test
