// The policy item downloaded from a resource server on 127.0.0.1: unpacked,
// read again, announced to the listeners, refused when unsafe.

#include "policy-fixture.hpp"

#include "VTOPlatformApi/twitch/VTOLiveInfoTwitch.h"

#include <harness/http-server.h>
#include <velto-backend/backend.h>

#include <host-api/settings.h>
#include <libassetkit/assetkit.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <zip.h>

namespace policy_test {
namespace {

using namespace std::chrono_literals;

// One archive member. With link set, data is the link's target path rather than file content,
// since a zip stores a symbolic link as an entry whose body is the target.
struct ZipEntry {
	QByteArray name;
	QByteArray data;
	bool link = false;
};

// Builds the archive with libzip in a temporary folder and returns its bytes. A failed open, add
// or close gives an empty array instead of a test failure, so the caller has to notice it.
QByteArray make_zip(const std::vector<ZipEntry> &entries)
{
	QTemporaryDir dir;
	const QByteArray path = (dir.path() + "/p.zip").toUtf8();
	int error = 0;
	zip_t *archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
	if (!archive)
		return {};
	for (const ZipEntry &entry : entries) {
		// The source only points at the entry's bytes, and the final 0 tells libzip not to free
		// them. They are read as late as zip_close, so the entries must stay alive and unchanged
		// until then.
		zip_source_t *source =
			zip_source_buffer(archive, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
		const zip_int64_t index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_UTF_8);
		if (index < 0) {
			// zip_file_add takes the source over only when it succeeds, so after a failure it
			// still has to be freed here.
			zip_source_free(source);
			zip_discard(archive);
			return {};
		}
		// The Unix mode lives in the upper 16 bits of the external attributes: S_IFLNK | 0777 is
		// 0xA1FF, stored as 0xA1FF0000. Without it the entry would be a plain file that holds the
		// target text.
		if (entry.link)
			zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
							 zip_uint32_t(S_IFLNK | 0777) << 16);
	}
	// The archive is written to disk here. A failed close leaves the handle open, so it still has
	// to be discarded.
	if (zip_close(archive) != 0) {
		zip_discard(archive);
		return {};
	}
	return vto::test::readFile(dir.path() + "/p.zip");
}

// The least a publish policy needs in these tests: a version and a Discord link. The versions
// passed, 5 and 6, are above the built-in copy's 3, so an unpacked file wins the choice between
// the two.
QByteArray publish(int version, const char *discord)
{
	return json({{"version", version}, {"discord", QJsonObject{{"url", discord}}}});
}

// Puts a local resource server behind the policy fixture and records how each download ended. A
// test sets the server's content with serve(), runs download(), then looks at outcomes, at the
// manager's members and at the folder library() names.
class PolicyDownloadTest : public PolicyTest {
protected:
	void SetUp() override
	{
		PolicyTest::SetUp();
		// The server has to be up before the settings file is written, because list_url is built
		// from its address.
		ASSERT_GT(server.start(), 0);
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(vto::test::writeFile(
			settings, QStringLiteral("[resources]\nlist_url=%1/list\n").arg(server.baseUrl()).toUtf8()));
		vto::settings::useFile(settings);
		// The connection is kept because the manager outlives the fixture: a lambda left connected
		// would write to the members of a test that has ended.
		connection =
			QObject::connect(manager, &VTOSyncServerManager::libraryNeedUpdate, manager, [this](bool ok) {
				outcomes.push_back(ok);
				// Read from memory: the member is already filled, so this shows
				// whether the manager's own slot ran first.
				discordSeen.push_back(Peer::discord(manager));
			});
	}
	void TearDown() override
	{
		QObject::disconnect(connection);
		vto::settings::useFile({});
		PolicyTest::TearDown();
	}

	// The list names one policy item whose zip the server holds.
	void serve(const QByteArray &zip, const QString &sha256 = {})
	{
		QJsonObject item{
			{"itemId", "LIBRARY_1225"}, {"version", 4}, {"resourceUrl", server.baseUrl() + "/policy.zip"}};
		// Without a digest the key is left out altogether, which is a different case from a digest
		// that does not match.
		if (!sha256.isEmpty())
			item.insert("sha256", sha256);
		const QByteArray list = json({{"items", QJsonArray{item}}});
		// Both handlers capture their bytes by value, since they run during a later download, when
		// the locals of serve() are gone.
		server.route("/list", [list](const QHttpServerRequest &) {
			return QHttpServerResponse("application/json", list);
		});
		server.route("/policy.zip", [zip](const QHttpServerRequest &) {
			// Empty bytes stand for a zip the server does not have: the list still names it, so
			// the list request succeeds and the file request gets a 404.
			if (zip.isEmpty())
				return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
			return QHttpServerResponse("application/zip", zip);
		});
	}
	// Waits for one outcome more than there was before the call, so an earlier download in the
	// same test cannot end the wait. True means that an outcome arrived within ten seconds, not
	// that the download succeeded; that is in outcomes.back().
	bool download()
	{
		const size_t before = outcomes.size();
		vto::rsm::getResourceManager()->downloadAll();
		return vto::test::waitUntil([&] { return outcomes.size() > before; }, 10s);
	}
	static QString library() { return VTOSyncServerManager::libraryPolicyFolder(); }

	vto::test::LocalHttpServer server;
	QMetaObject::Connection connection;
	std::vector<bool> outcomes;
	// discordSeen[i] is the link the manager held in memory when outcomes[i] was announced.
	QStringList discordSeen;
};

TEST_F(PolicyDownloadTest, AZipFromTheServerIsUnpackedReadAgainAndItsTextMotionCopied)
{
	// This call fills the member with the built-in link. With the member already filled, the new
	// link seen later can only come from the reload after the download, not from a getter that
	// found it empty.
	const QString link = manager->getDiscordUrl();
	ASSERT_EQ(link, "https://discord.gg/veltocast");
	serve(make_zip({{"Library_Policy_PC/Policy_Publish.json", publish(5, "https://discord.example/new")},
			{"Library_Policy_PC/textmotion/web/index.html", "<html>motion</html>"}}));

	ASSERT_TRUE(download());
	EXPECT_EQ(outcomes, std::vector<bool>{true});
	EXPECT_EQ(discordSeen, QStringList{"https://discord.example/new"}) << "the manager re-read before we ran";
	EXPECT_EQ(manager->getDiscordUrl(), "https://discord.example/new");
	EXPECT_EQ(vto::test::readFile(library() + "/Policy_Publish.json"), publish(5, "https://discord.example/new"));
	EXPECT_FALSE(QFileInfo::exists(vto::rsm::getAppDataPath("library") + "/library_Policy_PC.zip"))
		<< "the zip goes once unpacked";

	const QString motion = vto::rsm::getAppDataPath("textTemplatePC/web/index.html");
	// The text motion copy is waited for, so the test does not depend on it being finished by the
	// time the signal arrives.
	EXPECT_TRUE(vto::test::waitUntil([&] { return QFileInfo::exists(motion); }, 5s));
	EXPECT_EQ(vto::test::readFile(motion), "<html>motion</html>");
	// Hidden entries are listed too, so a working folder with a leading dot would also fail the
	// check.
	const QStringList leftovers = QDir(vto::rsm::getAppDataPath("library"))
					      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
	EXPECT_EQ(leftovers, QStringList{"Library_Policy_PC"}) << "no staging or old folders left";
}

TEST_F(PolicyDownloadTest, AFailedDownloadOnlyWarnsAndChangesNothing)
{
	// Both members are filled before the reloads are counted, because a getter that finds its
	// member empty reads the files again and would raise the count by itself.
	const QString link = manager->getDiscordUrl();
	const QVariantMap services = manager->getStreamService();
	const size_t settled = reloads();
	serve({});

	ASSERT_TRUE(download());
	EXPECT_EQ(outcomes, std::vector<bool>{false});
	EXPECT_EQ(count("sync server status: library request fail, maybe use qrc json"), 1u);
	EXPECT_EQ(reloads(), settled);
	// Compared through the peer, since a getter could refill a member that the failed download had
	// emptied and so hide the change.
	EXPECT_EQ(Peer::discord(manager), link);
	EXPECT_EQ(Peer::streamService(manager), services);
}

TEST_F(PolicyDownloadTest, AnUnsafeZipIsRefusedAndThePreviousCopyKept)
{
	// A good download comes first, so that each refusal has an earlier copy and an earlier link to
	// preserve.
	serve(make_zip({{"Library_Policy_PC/Policy_Publish.json", publish(5, "https://discord.example/old")}}));
	ASSERT_TRUE(download());
	ASSERT_EQ(outcomes.back(), true);
	const QByteArray previous = vto::test::readFile(library() + "/Policy_Publish.json");
	const QString above = QDir::cleanPath(vto::rsm::getAppDataPath("library") + "/..");

	// Each zip also holds a valid policy with version 6 and another link, so a partial unpacking
	// would show on disk or in memory. In the first two cases that policy comes before the bad
	// entry, which means the entries already gone through must not take effect either.
	const struct {
		const char *what;
		std::vector<ZipEntry> entries;
		QString mustNotExist;
	} cases[] = {
		{"a traversal entry",
		 {{"Library_Policy_PC/Policy_Publish.json", publish(6, "https://evil")}, {"../escaped.txt", "x"}},
		 above + "/escaped.txt"},
		{"an absolute path",
		 {{"Library_Policy_PC/Policy_Publish.json", publish(6, "https://evil")},
		  {(vto::test::tempHome() + "/absolute.txt").toUtf8(), "x"}},
		 vto::test::tempHome() + "/absolute.txt"},
		{"a link leading out",
		 {{"Library_Policy_PC/out", "../../../../..", true},
		  {"Library_Policy_PC/Policy_Publish.json", publish(6, "https://evil")}},
		 library() + "/out"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const QByteArray zip = make_zip(c.entries);
		// An empty zip would be served as a 404, and the case would then pass for the wrong
		// reason.
		ASSERT_FALSE(zip.isEmpty());
		serve(zip);
		ASSERT_TRUE(download());
		EXPECT_EQ(outcomes.back(), false);
		EXPECT_EQ(vto::test::readFile(library() + "/Policy_Publish.json"), previous);
		// exists() follows links and answers false for one whose target is missing, so the link
		// itself is asked about as well.
		EXPECT_FALSE(QFileInfo::exists(c.mustNotExist) || QFileInfo(c.mustNotExist).isSymLink());
		EXPECT_EQ(Peer::discord(manager), "https://discord.example/old");
	}
}

TEST_F(PolicyDownloadTest, ADigestInTheListMustMatchTheZip)
{
	const QByteArray zip = make_zip({{"Library_Policy_PC/Policy_Publish.json", publish(5, "https://d/ok")}});
	const QString good = QString::fromLatin1(QCryptographicHash::hash(zip, QCryptographicHash::Sha256).toHex());
	// 64 hex digits is the length of a SHA-256, so a check of the length alone could not explain
	// the refusal.
	serve(zip, QString(64, QLatin1Char('0')));
	ASSERT_TRUE(download());
	EXPECT_EQ(outcomes.back(), false);
	EXPECT_FALSE(QFileInfo::exists(library() + "/Policy_Publish.json"));

	// toHex() gives lower case; the upper-case form shows that the case of the digits in the list
	// does not matter.
	serve(zip, good.toUpper());
	ASSERT_TRUE(download());
	EXPECT_EQ(outcomes.back(), true);
	EXPECT_EQ(Peer::discord(manager), "https://d/ok");
}

// The Twitch editor's page script runs in the user's signed-in Twitch page:
// a downloaded copy stands in for the built-in one only while the last
// download of the policy carried a digest that matched.
TEST_F(PolicyDownloadTest, TheTwitchPageScriptIsTheDownloadedOneOnlyAfterADigestMatched)
{
	const QByteArray downloaded = "window.downloadedTwitchScript = 1;";
	const QString builtin = VTOLiveInfoTwitch::loadScript();
	ASSERT_TRUE(builtin.contains("edit-stream-info-buttons")) << "the built-in script while nothing is downloaded";
	const QByteArray plain = make_zip({{"Library_Policy_PC/twitch.js", downloaded}});
	const QByteArray other = make_zip({{"Library_Policy_PC/twitch.js", downloaded + " // again"}});
	const QString plainDigest =
		QString::fromLatin1(QCryptographicHash::hash(plain, QCryptographicHash::Sha256).toHex());
	// The steps run in order on one folder, each starting from what the last one left. twitch.js
	// is on disk after every step, so its presence cannot decide which script is loaded. The last
	// step withdraws what the third granted: a newer copy without a digest brings the built-in
	// script back.
	const struct {
		const char *name;
		QByteArray zip;
		QString sha256;
		QString expected;
	} steps[] = {
		{"no digest in the list", plain, {}, builtin},
		{"a wrong digest keeps what was there", plain, QString(64, QLatin1Char('1')), builtin},
		{"a matching digest", plain, plainDigest, QString::fromUtf8(downloaded)},
		{"a later download without a digest", other, {}, builtin},
	};
	for (const auto &step : steps) {
		SCOPED_TRACE(step.name);
		serve(step.zip, step.sha256);
		ASSERT_TRUE(download());
		EXPECT_TRUE(QFileInfo::exists(library() + "/twitch.js"));
		EXPECT_EQ(VTOLiveInfoTwitch::loadScript().toStdString(), step.expected.toStdString());
	}
	EXPECT_GE(vto::test::indexOfMessage(vto::test::journalRecords(), "use local js file"), 0);
}

} // namespace
// The local back end's own library package, as the build made it: listed
// under the item the studio asks for, checked by its digest, unpacked where
// the readers look, with the licences of what the studio is built on and the
// error table it ships. A damaged copy later is refused and the unpacked
// one stays.
TEST_F(PolicyDownloadTest, TheLocalBackEndsPackageBringsTheLicencesAndTheShippedErrorTable)
{
	const QString content = vto::test::runDir() + "/data/velto-backend/content";
	ASSERT_TRUE(QFileInfo(content + "/lists/library.json").isFile()) << "the build makes the content";
	vto::backend::Backend backend;
	backend.setContentRoot(content);
	ASSERT_GT(backend.start(), 0);
	const QString settings = vto::test::makeTempDir("backend") + "/service-settings.ini";
	ASSERT_TRUE(backend.writeServiceSettings(settings));
	// Replaces the settings made in SetUp(), so the downloads of this test go to the back end and
	// not to the fixture's own server.
	vto::settings::useFile(settings);

	ASSERT_TRUE(download());
	EXPECT_EQ(outcomes, std::vector<bool>{true});
	EXPECT_TRUE(vto::rsm::isItemVerified("library", "library_Policy_PC")) << "the list's digest matched";

	// The licence page the dialog shows: the newest up to the program's version.
	const QString licence = manager->getOpenSourceLicense();
	EXPECT_EQ(licence, library() + "/license/win/License 4.4.2.html");
	const QString page = QString::fromUtf8(vto::test::readFile(licence));
	for (const char *name : {"Qt 6", "libobs", "FFmpeg", "x264", "GPL-2", "LGPL-2.1"})
		EXPECT_TRUE(page.contains(QString::fromLatin1(name))) << name;
	// Taken from Debian's own copyright file, not written anew.
	const QString qtCopyright = QString::fromUtf8(vto::test::readFile("/usr/share/doc/libqt6core6/copyright"));
	ASSERT_FALSE(qtCopyright.isEmpty());
	EXPECT_TRUE(page.contains(qtCopyright.section('\n', 0, 1).toHtmlEscaped()));

	QFile shipped(":/Configs/resource/DefaultResources/errorCode.json");
	ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
	EXPECT_EQ(vto::test::readFile(library() + "/errorCode.json"), shipped.readAll());
	// Every file the other content folders put in the package's parts.
	const QString parts = vto::test::sourcePath("backend/content/library/parts");
	// Goes from the source parts to the unpacked copy: each source file must be there byte for
	// byte, while the package may hold further files.
	for (QDirIterator it(parts, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
		const QString file = it.next();
		const QString relative = QDir(parts).relativeFilePath(file);
		EXPECT_EQ(vto::test::readFile(library() + "/" + relative), vto::test::readFile(file))
			<< relative.toStdString();
	}

	// The same list, its package damaged on the way.
	const QString damaged = vto::test::makeTempDir("damaged");
	ASSERT_TRUE(QDir().mkpath(damaged + "/lists") && QDir().mkpath(damaged + "/files/library"));
	// The list is copied unchanged, so its digest still describes the whole zip and cannot match
	// the half that is served.
	ASSERT_TRUE(QFile::copy(content + "/lists/library.json", damaged + "/lists/library.json"));
	const QByteArray zip = vto::test::readFile(content + "/files/library/library_Policy_PC.zip");
	ASSERT_TRUE(vto::test::writeFile(damaged + "/files/library/library_Policy_PC.zip", zip.left(zip.size() / 2)));
	backend.setContentRoot(damaged);
	const QByteArray before = vto::test::readFile(licence);
	ASSERT_TRUE(download());
	EXPECT_EQ(outcomes, (std::vector<bool>{true, false}));
	EXPECT_EQ(vto::test::readFile(licence), before) << "the unpacked package stays";
	EXPECT_EQ(manager->getOpenSourceLicense(), licence);
	// The mark belongs to the unpacked copy, so a refused download leaves it in place. A download
	// accepted without a digest is different: it replaces the copy, and the Twitch test shows the
	// script's standing lost.
	EXPECT_TRUE(vto::rsm::isItemVerified("library", "library_Policy_PC"));
}

} // namespace policy_test
