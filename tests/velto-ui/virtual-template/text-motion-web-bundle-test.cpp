// The text-motion web bundle: the module's copy and the policy library's,
// the newer of them kept whatever the order they come in, and a library
// package only once its digest (when listed) matched.

#include "text-motion-fixture.hpp"

#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "virtual-template/TextMotionWebBundle.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace text_motion_test {
namespace {

using text_motion_web::CopyResult;

// A null version leaves version.txt out, while an empty but non-null one writes an empty file; the
// tests use the two as different cases. An ASSERT that fails in here ends only this helper, so the
// caller runs on with the failure recorded.
void writeBundle(const QString &folder, const QByteArray &page, const QByteArray &version)
{
	ASSERT_TRUE(vto::test::writeFile(folder + "/index.html", page));
	if (!version.isNull()) {
		ASSERT_TRUE(vto::test::writeFile(folder + "/version.txt", version));
	}
}

TEST_F(TextMotionTest, TheNewerBundleStaysWhicheverComesFirst)
{
	// Each row gives the version of the copy that comes first, then that of the second, and
	// whether the second takes over. The "ten above nine" row rules out comparing as text, where
	// "1.9.0" would sort above "1.10.0". A null version and one that can't be read as numbers both
	// lose to a real one.
	const struct {
		const char *name;
		QByteArray first;
		QByteArray second;
		bool secondWins;
	} cases[] = {
		{"newer second", "1.0.0", "1.2.0", true},
		{"older second", "1.2.0", "1.0.0", false},
		{"equal", "1.0.0", "1.0.0", false},
		{"ten above nine", "1.9.0", "1.10.0", true},
		{"none after a version", "1.0.0", QByteArray(), false},
		{"garbage after a version", "1.0.0", "new!", false},
		{"a version after none", QByteArray(), "0.0.1", true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// A new root for each row, since a web folder kept from the row before would already hold
		// a version and the first copy would no longer meet an empty folder.
		const QString root = vto::test::makeTempDir("bundles");
		writeBundle(root + "/a", "first", c.first);
		writeBundle(root + "/b", "second", c.second);
		const QString web = root + "/web";
		EXPECT_EQ(text_motion_web::copyIfNewer(root + "/a", web), CopyResult::Copied)
			<< "an empty folder takes any";
		// This picture is in neither bundle, only in the target, so it is still there at the end
		// only if a copy leaves files it doesn't know alone. It has to be written between the two
		// copies to show that.
		ASSERT_TRUE(vto::test::writeFile(web + "/static/screen_img/s.png", "picture"));
		// Equal versions count as KeptNewer: a tie goes to what is already in the folder.
		EXPECT_EQ(text_motion_web::copyIfNewer(root + "/b", web),
			  c.secondWins ? CopyResult::Copied : CopyResult::KeptNewer);
		EXPECT_EQ(vto::test::readFile(web + "/index.html"), c.secondWins ? "second" : "first");
		EXPECT_EQ(vto::test::readFile(web + "/static/screen_img/s.png"), "picture")
			<< "unpacked pictures outlive a new bundle";
		// The whole list of names is compared, so a leftover folder beside the three fails the row
		// whatever it is called.
		EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{"a", "b", "web"}))
			<< "no staging folder left";
	}
	const QString root = vto::test::makeTempDir("bundles");
	// A source that doesn't exist gives Failed, and the target must not be made on the way, or an
	// empty web folder would be left behind.
	EXPECT_EQ(text_motion_web::copyIfNewer(root + "/missing", root + "/web"), CopyResult::Failed);
	EXPECT_FALSE(QFileInfo::exists(root + "/web"));
}

TEST_F(TextMotionTest, AFreshFolderGetsTheModulesCopyThenTheLibrarysWhenNewer)
{
	// The module's own bundle is read from where it was installed, and its page is the yardstick
	// for the rows below. The contents are checked first so that an empty read can't pass as a
	// match later.
	const QString shipped = text_motion_web::pluginWebFolder();
	ASSERT_TRUE(QFileInfo(shipped + "/index.html").isFile()) << shipped.toStdString();
	const QByteArray shippedPage = vto::test::readFile(shipped + "/index.html");
	ASSERT_TRUE(shippedPage.contains("textmotion.js"));
	ASSERT_TRUE(vto::test::readFile(shipped + "/textmotion.js").contains("subContent"))
		<< "our page draws both texts";
	serve({group("TITLE", {item("TEMPLATE_1600")})});
	ASSERT_TRUE(download());

	const struct {
		const char *name;
		QByteArray version; // of the library's copy; null: there is none
		bool libraryWins;
	} cases[] = {
		{"no library copy", QByteArray(), false},
		{"a newer library copy", "9.0.0", true},
		{"an older library copy", "0.1.0", false},
		{"a library copy without a version", "", false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// Both folders go before each row. Otherwise the 9.0.0 page from the second row would
		// still lie in the web folder and win again in the third, where the module's copy has to
		// beat 0.1.0.
		QDir(text_motion_web::webFolder()).removeRecursively();
		QDir(text_motion_web::libraryWebFolder()).removeRecursively();
		// The first row's null version makes no library folder at all. The last row's "" is not
		// null, so it makes a folder with a page and an empty version.txt, which must lose to the
		// module's copy.
		if (!c.version.isNull())
			writeBundle(text_motion_web::libraryWebFolder(), "<html>library</html>", c.version);
		bool answered = false;
		// Only the fact that an answer came is used, not its value; the page in the web folder is
		// read after it, when the choice between the two copies has been made.
		handler->initTMData([&](bool) { answered = true; });
		ASSERT_TRUE(vto::test::waitUntil([&] { return answered; }, 5s));
		EXPECT_EQ(vto::test::readFile(text_motion_web::webFolder() + "/index.html"),
			  c.libraryWins ? QByteArray("<html>library</html>") : shippedPage);
	}

	// A later document download brings the module's copy again: the newer
	// library copy stays.
	QDir(text_motion_web::webFolder()).removeRecursively();
	writeBundle(text_motion_web::webFolder(), "<html>library</html>", "9.0.0");
	ASSERT_TRUE(download());
	EXPECT_EQ(vto::test::readFile(text_motion_web::webFolder() + "/index.html"), "<html>library</html>");
}

// Drives the policy library's download from list to web folder. servePolicy puts a list and a
// package on the local server, downloadPolicy starts the round and waits for the manager's signal,
// which lands in outcomes, and copies counts in the journal how often a bundle went on to the
// text-motion folder.
class PolicyBundleTest : public TextMotionTest {
protected:
	void SetUp() override
	{
		TextMotionTest::SetUp();
		policy = VTOSyncServerManager::instance();
		policy->resetForTesting();
		// The context object is the manager and not the fixture, so the connection doesn't end by
		// itself when the fixture goes. The lambda holds this, which is why TearDown has to
		// disconnect it.
		policyConnection = QObject::connect(policy, &VTOSyncServerManager::libraryNeedUpdate, policy,
						    [this](bool ok) { outcomes.push_back(ok); });
	}
	void TearDown() override
	{
		QObject::disconnect(policyConnection);
		policy->resetForTesting();
		TextMotionTest::TearDown();
	}
	// The list of either category, by its "category" parameter.
	void servePolicy(const QByteArray &zip, const QString &sha256)
	{
		// The item and version are the same for each package served; only the bytes and the digest
		// differ between rounds. With an empty sha256 the key is left out, which stands for a list
		// that names no digest.
		QJsonObject entry{
			{"itemId", "LIBRARY_1225"}, {"version", 4}, {"resourceUrl", server.baseUrl() + "/policy.zip"}};
		if (!sha256.isEmpty())
			entry.insert("sha256", sha256);
		const QByteArray list = QJsonDocument(QJsonObject{{"items", QJsonArray{entry}}}).toJson();
		// The handler doesn't look at the request, so whichever category is asked for gets this
		// one-entry list. The list and the package are captured by value because the handlers run
		// after this function has returned.
		server.route("/list", [list](const QHttpServerRequest &) {
			return QHttpServerResponse("application/json", list);
		});
		server.route("/policy.zip",
			     [zip](const QHttpServerRequest &) { return QHttpServerResponse("application/zip", zip); });
	}
	bool downloadPolicy()
	{
		// The count is taken before the download starts, so an outcome from an earlier round can't
		// end the wait. True means only that an outcome arrived; whether it was good is in
		// outcomes.back().
		const size_t before = outcomes.size();
		vto::rsm::getResourceManager()->download("library");
		return vto::test::waitUntil([&] { return outcomes.size() > before; }, 10s);
	}
	static int copies()
	{
		// The message is matched whole, its two spaces before "success" included, so a change to
		// the log text makes this count stay at zero.
		int n = 0;
		for (const vto::test::Record &record : vto::test::journalRecords())
			n += record.value("message", "") ==
			     "copytextmotion res from library to textmotion dir  success";
		return n;
	}

	VTOSyncServerManager *policy = nullptr;
	QMetaObject::Connection policyConnection;
	std::vector<bool> outcomes;
};

TEST_F(PolicyBundleTest, ALibraryBundleReplacesTheShippedOneOnlyWhenItsDigestMatchedAndItIsNewer)
{
	// The shipped bundle is put in place first, so there is a page that the refused package must
	// leave as it is.
	ASSERT_TRUE(copyTextmotionWeb());
	const QByteArray shippedPage = vto::test::readFile(text_motion_web::webFolder() + "/index.html");
	ASSERT_FALSE(shippedPage.isEmpty());
	const QByteArray newer = make_zip({{"Library_Policy_PC/textmotion/web/index.html", "<html>newer</html>"},
					   {"Library_Policy_PC/textmotion/web/version.txt", "5.0.0"}});
	const QString digest = QString::fromLatin1(QCryptographicHash::hash(newer, QCryptographicHash::Sha256).toHex());

	servePolicy(newer, QString(64, QLatin1Char('0')));
	ASSERT_TRUE(downloadPolicy());
	EXPECT_EQ(outcomes.back(), false);
	EXPECT_EQ(vto::test::readFile(text_motion_web::webFolder() + "/index.html"), shippedPage);
	EXPECT_FALSE(QFileInfo::exists(text_motion_web::libraryWebFolder())) << "an unmatched package is not unpacked";

	// The outcome alone doesn't say that the copy into the web folder is over, so the test also
	// waits for one more journal record than there was here.
	const int before = copies();
	servePolicy(newer, digest);
	ASSERT_TRUE(downloadPolicy());
	EXPECT_EQ(outcomes.back(), true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return copies() > before; }, 5s));
	EXPECT_EQ(vto::test::readFile(text_motion_web::webFolder() + "/index.html"), "<html>newer</html>");

	// An older package after it, digest and all, changes nothing.
	const QByteArray older = make_zip({{"Library_Policy_PC/textmotion/web/index.html", "<html>older</html>"},
					   {"Library_Policy_PC/textmotion/web/version.txt", "2.0.0"}});
	servePolicy(older, QString::fromLatin1(QCryptographicHash::hash(older, QCryptographicHash::Sha256).toHex()));
	ASSERT_TRUE(downloadPolicy());
	// The outcome is true though the page doesn't change: it tells about the package, not about
	// which bundle won. The wait for a second record matters here, because an unchanged page would
	// prove nothing if the comparison had not run yet.
	EXPECT_EQ(outcomes.back(), true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return copies() > before + 1; }, 5s));
	EXPECT_EQ(vto::test::readFile(text_motion_web::webFolder() + "/index.html"), "<html>newer</html>");
}

} // namespace
} // namespace text_motion_test
