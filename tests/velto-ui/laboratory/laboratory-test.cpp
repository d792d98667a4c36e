// The laboratory's catalogue copies, its version rule, package downloads with
// their records, the start-up check, and what server data may name on disk.
#include "lab-fixture.hpp"

#include <harness/process.h>
#include <harness/test-env.h>
#include <host-api/cancel.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <velto-backend/backend.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QUrl>

#include <gmock/gmock.h>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using testing::UnorderedElementsAreArray;

namespace lab_test {
namespace {

// The digest in lower-case hex, the form in which a record's fileSha256 map holds it, so the two
// compare as plain strings.
QString sha256(const QByteArray &data)
{
	return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// The settings of a ZIPType entry. A case that needs another key, such as dllName, replaces the
// whole object.
QJsonObject zip_settings(const QString &url)
{
	return QJsonObject{{"downloadUrl", url}, {"timeoutMs", 24000}};
}

// The result is 1, 0 or -1 for the first text being newer, equal or older. Parts beyond the end of
// the shorter text are not looked at, so 0 does not mean that the two texts are the same.
TEST(LabVersion, ComparesNumberByNumberOverTheShorterText)
{
	struct Case {
		const char *a;
		const char *b;
		int expected;
	};
	const Case cases[] = {
		{"4.4.3", "4.4.2.618", 1}, {"4.4", "4.4.2.618", 0}, {"", "4.4.2.618", -1},
		{"4.x", "4.0", 0},         {"1.10", "1.9", 1},      {"3.0.0", "4.4.2.618", -1},
	};
	for (const Case &c : cases)
		EXPECT_EQ(VTOLaboratoryManage::compareVersion(c.a, c.b), c.expected) << c.a << " against " << c.b;
}

TEST_F(LabTest, TheInstallationCopySeedsAMissingUserCopy)
{
	// With a user copy already there, the reads below would say nothing about seeding. The copy
	// appears between this line and the comparison, brought about by the catalogue being asked
	// for.
	ASSERT_FALSE(QFileInfo::exists(root() + "/Laboratory.json"));
	EXPECT_EQ(lab()->getLabIdList(), QStringList{"1096"});
	EXPECT_EQ(lab()->getLabString("1096", "title"), "Remote Message");
	QFile shipped(":/Configs/resource/DefaultResources/laboratory/Laboratory.json");
	ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
	// Byte for byte: the user copy is the shipped file itself, not its JSON written out again.
	EXPECT_EQ(vto::test::readFile(root() + "/Laboratory.json"), shipped.readAll());
	// Only the read bits of group and others are tested here, not their write or execute bits.
	EXPECT_EQ(QFileInfo(root()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0)
		<< "the lab tree is the user's alone";
}

TEST_F(LabTest, TheUserCopyWinsAndAServerCopyTakesOverAtTheNextStart)
{
	useCatalogue({entry(7, "ZIPType", "1.0.0", zip_settings(url("/pkg/7.zip")))});
	EXPECT_EQ(lab()->getLabIdList(), QStringList{"7"});

	// The bytes are kept as served, because the stored copy is compared with them and not with the
	// parsed list.
	const QByteArray served =
		QJsonDocument(QJsonArray{entry(8, "ZIPType", "1.0.0", zip_settings(url("/pkg/8.zip")))}).toJson();
	serve("/lab/list", served);
	// The request runs on the event loop. The flag falling back to false marks its end whether it
	// succeeded or not, so the result has to be read from the file.
	lab()->requestLabJsonData();
	ASSERT_TRUE(vto::test::waitUntil([this] { return !lab()->isRequestingLabJson(); }, 10s));
	EXPECT_EQ(vto::test::readFile(root() + "/Laboratory.json"), served);
	EXPECT_EQ(lab()->getLabIdList(), QStringList{"7"}) << "this run keeps the catalogue it started with";

	// Stands in for the next start: the catalogue held in memory is dropped and the following
	// question reads the user copy again, now the one with lab 8.
	lab()->resetForTesting();
	EXPECT_EQ(lab()->getLabIdList(), QStringList{"8"});
}

TEST_F(LabTest, ACatalogueFromElsewhereLeavesTheUserCopyAsItWas)
{
	useCatalogue({entry(7, "ZIPType", "1.0.0", zip_settings(url("/pkg/7.zip")))});
	// The copy as it was before the first request. The cases share it, so one that wrongly
	// replaced the file would also fail the comparisons after it.
	const QByteArray before = vto::test::readFile(root() + "/Laboratory.json");
	const QByteArray other =
		QJsonDocument(QJsonArray{entry(8, "ZIPType", "1.0.0", zip_settings(url("/pkg/8.zip")))}).toJson();
	// A well-formed list, so where this address is refused the reason is its origin and not its
	// content.
	serve("/lab/list", other);
	serve("/lab/object", R"({"not":"a list"})");
	serve("/lab/broken", other, 500);
	// The configured host carries its port. "localhost" reaches the same server on the same port
	// but is another name, so those cases are refused by name and not for want of an answer.
	const QString thisHost = QStringLiteral("127.0.0.1:%1").arg(server.port());
	// The first address is on the configured host and passes; only the target of the redirect
	// leaves it. The host rule therefore has to hold for each hop and not just for the address in
	// the settings.
	server.route("/lab/moved", [this](const QHttpServerRequest &) {
		QHttpServerResponse response(QHttpServerResponse::StatusCode::Found);
		response.setHeader("Location",
				   QStringLiteral("http://localhost:%1/lab/list").arg(server.port()).toUtf8());
		return response;
	});

	struct Case {
		const char *what;
		QString host;
		QString catalogue;
	};
	// Each case breaks one condition. In the second the host agrees with the settings, so the host
	// rule alone would let it through. In the third the address would answer with a good list, but
	// there is no host to measure it against.
	const Case cases[] = {
		{"another host", thisHost, QStringLiteral("http://localhost:%1/lab/list").arg(server.port())},
		{"plain http off this machine", "10.1.2.3", "http://10.1.2.3/lab/list"},
		{"no lab host configured", "", url("/lab/list")},
		{"an answer that is no list", thisHost, url("/lab/object")},
		{"a failed answer", thisHost, url("/lab/broken")},
		{"a redirect to another host", thisHost, url("/lab/moved")},
	};
	for (const Case &c : cases) {
		writeSettings(c.host, c.catalogue);
		lab()->requestLabJsonData();
		ASSERT_TRUE(vto::test::waitUntil([this] { return !lab()->isRequestingLabJson(); }, 10s)) << c.what;
		EXPECT_EQ(vto::test::readFile(root() + "/Laboratory.json"), before) << c.what;
		// A refused or failed answer must not leave its partial file beside the user copy either.
		EXPECT_FALSE(QFileInfo::exists(root() + "/Laboratory.json.download")) << c.what;
	}
}

TEST_F(LabTest, TheLocalBackEndServesTheCatalogueAndPackagesOfItsSettings)
{
	vto::backend::Backend backend;
	ASSERT_GT(backend.start(), 0);
	ASSERT_TRUE(backend.signInAs("lab-user@example.org", k_lab_user_token));
	const QByteArray page = "<html>guide</html>";
	ASSERT_TRUE(backend.setLabPackage("remoteChat.zip", makeZip({{"remoteChat/guidePage.html", page}})));
	// The settings file is written after start(), since the back end's port is part of its
	// addresses and is known only then.
	ASSERT_TRUE(backend.writeServiceSettings(settingsPath));
	vto::settings::useFile(settingsPath);
	// The shipped catalogue also has the id 1096. With lab 7 in the user copy, finding 1096 later
	// can only come from the back end's answer.
	useCatalogue({entry(7, "ZIPType", "1.0.0", zip_settings(url("/pkg/7.zip")))});

	lab()->requestLabJsonData();
	ASSERT_TRUE(vto::test::waitUntil([this] { return !lab()->isRequestingLabJson(); }, 10s));
	const auto asked = backend.requestsTo(vto::backend::Backend::k_lab_catalogue_path);
	// Exactly one request is needed before asked[0] is read.
	ASSERT_EQ(asked.size(), 1);
	EXPECT_EQ(asked[0].headers.value("cookie"), QByteArray("QUIB_SES=") + k_lab_user_token)
		<< "the catalogue is the signed-in user's";
	EXPECT_TRUE(asked[0].signatureOk);
	lab()->resetForTesting();
	ASSERT_EQ(lab()->getLabIdList(), QStringList{"1096"}) << "the back end's catalogue took over";
	EXPECT_EQ(lab()->getLabString("1096", "title"), "Remote Message");
	EXPECT_EQ(lab()->getLabSettingString("1096", "downloadUrl"),
		  backend.baseUrl() + "/veltopc/laboratory/package/remoteChat.zip");

	lab()->initDownloadData();
	// The package address lies on the back end that the settings name, so it passes the same host
	// rule as the catalogue.
	const InstallOutcome outcome = install("1096");
	ASSERT_TRUE(outcome.called);
	EXPECT_TRUE(outcome.ok);
	// The entry remoteChat/guidePage.html ends up as 1096/guidePage.html: the package's single top
	// folder is dropped and the lab's id names the folder instead.
	EXPECT_EQ(vto::test::readFile(root() + "/1096/guidePage.html"), page);
}

// The catalogue a start reads was fetched in an earlier run, whose local
// back end had another port: the package comes from this run's.
TEST_F(LabTest, ACatalogueKeptFromTheBackEndsFormerAddressInstallsFromItsCurrentOne)
{
	// Both back ends work on this folder, so the second continues with the data of the first and
	// differs in its address.
	const QString data = vto::test::makeTempDir("backend-data");
	const QByteArray page = "<html>guide</html>";
	int formerPort = 0;
	{
		// Lives only within this block. Its end must release the port before another listener
		// takes it below.
		vto::backend::Backend earlier;
		ASSERT_TRUE(earlier.useDataFolder(data));
		// The port is stored inside the assertion; it is needed after this back end is gone.
		ASSERT_GT(formerPort = earlier.start(), 0);
		ASSERT_TRUE(earlier.signInAs("lab-user@example.org", k_lab_user_token));
		ASSERT_TRUE(earlier.writeServiceSettings(settingsPath));
		vto::settings::useFile(settingsPath);
		lab()->requestLabJsonData();
		ASSERT_TRUE(vto::test::waitUntil([this] { return !lab()->isRequestingLabJson(); }, 10s));
		// Makes sure that the saved catalogue really names the former port. Otherwise the address
		// found later would prove nothing.
		ASSERT_TRUE(
			vto::test::readFile(root() + "/Laboratory.json")
				.contains(QStringLiteral(":%1/veltopc/laboratory/package/").arg(formerPort).toUtf8()));
	}

	// Its port is someone else's now.
	QTcpServer other;
	// Holding the port keeps the new back end from being given the same one by chance, which would
	// make the old address work unchanged.
	ASSERT_TRUE(other.listen(QHostAddress::LocalHost, quint16(formerPort)));
	vto::backend::Backend now;
	ASSERT_TRUE(now.useDataFolder(data));
	ASSERT_GT(now.start(), 0);
	ASSERT_NE(QUrl(now.baseUrl()).port(), formerPort);
	ASSERT_TRUE(now.setLabPackage("remoteChat.zip", makeZip({{"remoteChat/guidePage.html", page}})));
	// A second settings file, so that nothing below reads the address of the former back end.
	settingsPath = vto::test::makeTempDir("settings-now") + "/service-settings.ini";
	ASSERT_TRUE(now.writeServiceSettings(settingsPath));
	vto::settings::useFile(settingsPath);
	// No catalogue is requested after this reset: what is read next is the file with the former
	// port.
	lab()->resetForTesting();
	ASSERT_EQ(lab()->getLabIdList(), QStringList{"1096"});
	// The file still says the former port, yet the setting comes back with the current one. The
	// address is thus adapted when the catalogue is read, not by a new download.
	EXPECT_EQ(lab()->getLabSettingString("1096", "downloadUrl"),
		  now.baseUrl() + "/veltopc/laboratory/package/remoteChat.zip");

	lab()->initDownloadData();
	const InstallOutcome outcome = install("1096");
	ASSERT_TRUE(outcome.called);
	EXPECT_TRUE(outcome.ok);
	EXPECT_EQ(vto::test::readFile(root() + "/1096/guidePage.html"), page);
	// The page content alone would not tell which server delivered it; the request seen by the new
	// back end does.
	EXPECT_FALSE(now.requestsTo("/veltopc/laboratory/package/remoteChat.zip").isEmpty());
}

TEST_F(LabTest, APackageInstallsWithItsRecordAndTheDigestsOfItsFiles)
{
	const QByteArray page = "<html>remote</html>";
	const QByteArray script = "console.log(1);";
	// The first entry is a directory of its own, marked by S_IFDIR in its mode. It must not turn
	// up among the recorded files.
	serve("/pkg/remoteChat.zip", makeZip({{"remoteChat/", {}, S_IFDIR | 0755},
					      {"remoteChat/index.html", page},
					      {"remoteChat/js/app.js", script}}));
	useCatalogue({entry(5, "ZIPType", "1.0.0", zip_settings(url("/pkg/remoteChat.zip")))});

	const InstallOutcome outcome = install("5");
	ASSERT_TRUE(outcome.called);
	EXPECT_TRUE(outcome.ok);
	EXPECT_EQ(outcome.error, 0);

	const QVariantMap record = lab()->downloadRecord("5");
	// The keys are checked on their own because QVariantMap gives an invalid value for a missing
	// one, and that reads as an empty string or false. A missing useState would pass the check
	// below.
	for (const char *key : {"id", "name", "version", "type", "zipFilePath", "unzipFolderPath", "dllFileNameList",
				"fileListPath", "useState"})
		EXPECT_TRUE(record.contains(key)) << key;
	EXPECT_EQ(record.value("id").toString(), "5");
	EXPECT_EQ(record.value("name").toString(), "Lab 5");
	EXPECT_EQ(record.value("version").toString(), "1.0.0");
	EXPECT_EQ(record.value("type").toString(), "ZIPType");
	EXPECT_EQ(record.value("zipFilePath").toString(), root() + "/5.zip");
	EXPECT_EQ(record.value("unzipFolderPath").toString(), root() + "/5");
	EXPECT_TRUE(record.value("dllFileNameList").toStringList().isEmpty());
	// Absolute paths without the package's top folder: remoteChat/js/app.js becomes 5/js/app.js
	// below the root. Directories are not listed.
	EXPECT_EQ(record.value("fileListPath").toStringList(),
		  (QStringList{root() + "/5/index.html", root() + "/5/js/app.js"}));
	// An install does not switch the lab on.
	EXPECT_FALSE(record.value("useState").toBool());
	// Keyed by the same absolute paths as fileListPath, so a file's digest is found directly from
	// its entry there.
	const QVariantMap digests = record.value("fileSha256").toMap();
	EXPECT_EQ(digests.value(root() + "/5/index.html").toString(), sha256(page));
	EXPECT_EQ(digests.value(root() + "/5/js/app.js").toString(), sha256(script));

	EXPECT_FALSE(QFileInfo::exists(root() + "/5.zip")) << "the package goes once unpacked";
	EXPECT_EQ(vto::test::readFile(root() + "/5/index.html"), page);
	EXPECT_TRUE(lab()->isLabValid("5"));

	// The record reaches downloadLab.json once the task has ended.
	ASSERT_TRUE(vto::test::waitUntil(
		[this] {
			// Read anew on each turn. A file that is missing or not yet complete parses to an
			// empty array, so the size check fails and the wait goes on instead of reading
			// saved[0].
			const QJsonArray saved =
				QJsonDocument::fromJson(vto::test::readFile(root() + "/downloadLab.json")).array();
			return saved.size() == 1 && saved[0].toObject().value("id").toString() == "5";
		},
		5s));
}

// Quitting while a package is unpacked: the main thread waits for the task
// with its loop ended, and the task's end must not need that loop.
TEST_F(LabTest, AnUnpackEndsWhileTheMainThreadWaitsForItWithoutItsLoop)
{
	// Large enough that the unpack and its digests outlast the step below.
	const QByteArray page(48 << 20, 'p');
	// The page is 48 << 20, or 50331648, bytes. Here index.html stands at the top of the package,
	// without a folder around it.
	serve("/pkg/big.zip", makeZip({{"index.html", page}}));
	useCatalogue({entry(8, "ZIPType", "1.0.0", zip_settings(url("/pkg/big.zip")))});
	// Shared with the callback, because an assertion that fails below leaves the test while the
	// answer may still be on its way. A local variable would then be gone when it is written to.
	auto outcome = std::make_shared<InstallOutcome>();
	VTOCancel cancel;
	QObject receiver;
	lab()->downloadLabZipFile(cancel, &receiver, "8", [outcome](bool ok, DownloadZipErrorType error) {
		outcome->called = true;
		outcome->ok = ok;
		outcome->error = error;
	});
	// The 8.unpack entry in the lab tree shows that the task is running. Waiting for it first
	// matters: without a started task, the call below would return at once and the test would pass
	// without trying anything.
	ASSERT_TRUE(vto::test::waitUntil([&] { return QFileInfo::exists(root() + "/8.unpack"); }, 20s))
		<< "the unpack never began";

	// As at exit: no event is handled from here until the wait is over.
	lab()->waitForUnzipTasks();
	// The task has ended, but its answer is only queued. Seeing it here would mean that the
	// callback ran on the worker thread or that the wait handled events.
	EXPECT_FALSE(outcome->called) << "the answer comes on the main thread's loop";

	// With the loop turning again, the answer and the record arrive.
	ASSERT_TRUE(vto::test::waitUntil([&] { return outcome->called; }, 10s));
	EXPECT_TRUE(outcome->ok);
	// The digest covers the whole 48 MiB, so the unpack ran to its end during the wait and was not
	// broken off by it.
	EXPECT_EQ(lab()->downloadRecord("8").value("fileSha256").toMap().value(root() + "/8/index.html").toString(),
		  sha256(page));
	EXPECT_TRUE(vto::test::waitUntil(
		[this] {
			const QJsonArray saved =
				QJsonDocument::fromJson(vto::test::readFile(root() + "/downloadLab.json")).array();
			return saved.size() == 1 && saved[0].toObject().value("id").toString() == "8";
		},
		5s));
}

TEST_F(LabTest, AFailedInstallReportsItsCauseAndKeepsNothing)
{
	// The folder that holds the lab root, one step above anything an install may write to.
	const QString outside = QFileInfo(root()).absolutePath();
	ASSERT_TRUE(vto::test::writeFile(outside + "/canary.txt", "alive"));
	serve("/pkg/notzip.zip", "this is no zip");
	// The bad entry comes second in these packages. A check of the first entry alone would accept
	// them, and index.html must not stay behind when the second is refused.
	serve("/pkg/up.zip", makeZip({{"pkg/index.html", "x"}, {"../x", "escaped"}}));
	serve("/pkg/abs.zip", makeZip({{"pkg/index.html", "x"}, {"/abs", "escaped"}}));
	// The link points to a file within its own package and is still refused: what counts is the
	// kind of entry, not its target.
	serve("/pkg/link.zip", makeZip({{"pkg/index.html", "x"}, {"pkg/link", "index.html", S_IFLNK | 0777}}));
	serve("/pkg/device.zip", makeZip({{"pkg/index.html", "x"}, {"pkg/dev", "", S_IFCHR | 0644}}));
	// Holds only a directory, so the archive is readable but nothing would be installed.
	serve("/pkg/empty.zip", makeZip({{"pkg/", {}, S_IFDIR | 0755}}));
	serve("/pkg/missing.zip", "gone", 404);

	struct Case {
		const char *what;
		QString downloadUrl;
		int error;
	};
	// A port with no listener, so the connection itself fails and not the answer.
	const int down = vto::test::freeLoopbackPort();
	// The errors part three situations: DownloadFailed when the configured host cannot be reached,
	// PackageNotServed when the package is missing there or its address is not on that host, and
	// UnzipFailed when the file arrived but cannot be used.
	const Case cases[] = {
		{"a lab host that is down", QStringLiteral("http://127.0.0.1:%1/pkg/x.zip").arg(down), DownloadFailed},
		{"a package on another port", "http://127.0.0.1:1/pkg/x.zip", PackageNotServed},
		{"a missing package", url("/pkg/missing.zip"), PackageNotServed},
		{"a package from another host", QStringLiteral("http://localhost:%1/pkg/up.zip").arg(server.port()),
		 PackageNotServed},
		{"no zip", url("/pkg/notzip.zip"), UnzipFailed},
		{"an entry leading up", url("/pkg/up.zip"), UnzipFailed},
		{"an absolute entry", url("/pkg/abs.zip"), UnzipFailed},
		{"a link", url("/pkg/link.zip"), UnzipFailed},
		{"a device", url("/pkg/device.zip"), UnzipFailed},
		{"a package without files", url("/pkg/empty.zip"), UnzipFailed},
	};
	for (const Case &c : cases) {
		const QUrl address(c.downloadUrl);
		// The lab host is where the package's address points, or the server.
		writeSettings(address.port() == down ? QStringLiteral("127.0.0.1:%1").arg(down)
						     : QStringLiteral("127.0.0.1:%1").arg(server.port()),
			      url("/lab/list"));
		// The cases share one id on purpose: a record, zip or folder left by one would show in the
		// checks of the next.
		useCatalogue({entry(31, "ZIPType", "1.0.0", zip_settings(c.downloadUrl))});
		const InstallOutcome outcome = install("31");
		ASSERT_TRUE(outcome.called) << c.what;
		EXPECT_FALSE(outcome.ok) << c.what;
		EXPECT_EQ(outcome.error, c.error) << c.what;
		EXPECT_TRUE(lab()->downloadRecord("31").isEmpty()) << c.what;
		EXPECT_FALSE(QFileInfo::exists(root() + "/31.zip")) << c.what;
		EXPECT_FALSE(QFileInfo::exists(root() + "/31")) << c.what;
		// "../x" leads out of the unpack folder, so it would appear in the lab root, or beside it
		// if taken from the root. "/abs" would appear at the top of the file system.
		EXPECT_FALSE(QFileInfo::exists(root() + "/x") || QFileInfo::exists(outside + "/x") ||
			     QFileInfo::exists("/abs"))
			<< c.what;
		EXPECT_EQ(vto::test::readFile(outside + "/canary.txt"), "alive") << c.what;
	}

	// An id that the catalogue does not have still gets its answer, so a caller waiting for the
	// callback is not left hanging.
	const InstallOutcome unknown = install("404");
	EXPECT_TRUE(unknown.called);
	EXPECT_EQ(unknown.error, InvalidLabId);
}

TEST_F(LabTest, StartUpDropsLabsGoneFromTheCatalogueAndRefreshesOutdatedDownloads)
{
	serve("/pkg/5.zip", makeZip({{"index.html", "new"}}));
	// Lab 9 has files, a zip and a record but is not in the catalogue below; lab 5 is in it with
	// another version.
	ASSERT_TRUE(vto::test::writeFile(root() + "/9/index.html", "old"));
	ASSERT_TRUE(vto::test::writeFile(root() + "/9.zip", "old"));
	ASSERT_TRUE(vto::test::writeFile(root() + "/5/index.html", "old"));
	// Lab 5 is recorded as "1.0" and the catalogue offers "1.0.0". compareVersion would call these
	// equal, since it stops at the end of the shorter text. Both labs are switched on, which lab 5
	// has to keep.
	const QJsonArray records{QJsonObject{{"id", "5"},
					     {"name", "Lab 5"},
					     {"version", "1.0"},
					     {"type", "ZIPType"},
					     {"zipFilePath", root() + "/5.zip"},
					     {"unzipFolderPath", root() + "/5"},
					     {"dllFileNameList", QJsonArray{}},
					     {"fileListPath", QJsonArray{root() + "/5/index.html"}},
					     {"useState", true}},
				 QJsonObject{{"id", "9"},
					     {"name", "Lab 9"},
					     {"version", "1.0.0"},
					     {"type", "ZIPType"},
					     {"zipFilePath", root() + "/9.zip"},
					     {"unzipFolderPath", root() + "/9"},
					     {"fileListPath", QJsonArray{root() + "/9/index.html"}},
					     {"useState", true}}};
	ASSERT_TRUE(vto::test::writeFile(root() + "/downloadLab.json", QJsonDocument(records).toJson()));
	useCatalogue({entry(5, "ZIPType", "1.0.0", zip_settings(url("/pkg/5.zip"))),
		      entry(6, "ZIPType", "1.0.0", {}, false)});

	// Removing lab 9 and recording lab 6 are done when the call returns, so they are checked
	// without a wait. The package of lab 5 arrives later through the event loop.
	lab()->checkLabZipUpdate();
	EXPECT_TRUE(lab()->downloadRecord("9").isEmpty());
	EXPECT_FALSE(QFileInfo::exists(root() + "/9"));
	EXPECT_FALSE(QFileInfo::exists(root() + "/9.zip"));
	// Compared as a QVariant because toBool() would also give false if lab 6 had no record.
	EXPECT_EQ(lab()->downloadRecord("6").value("useState"), QVariant(false)) << "a lab without installation";

	// "1.0" is not "1.0.0": the package is fetched again, keeping the
	// user's switch.
	ASSERT_TRUE(vto::test::waitUntil(
		[this] { return lab()->downloadRecord("5").value("version").toString() == "1.0.0"; }, 20s));
	EXPECT_EQ(vto::test::readFile(root() + "/5/index.html"), "new");
	// The new record replaces the old one, yet a fresh install records false: the switch has to be
	// carried over from the old record.
	EXPECT_TRUE(lab()->getLabUsedState("5"));
}

TEST_F(LabTest, NamesFromServerDataNeverReachOutsideTheLabTree)
{
	// Puts the application folder into the test's reach, so the program's own plug-ins can be
	// played by canaries.
	const QString app = vto::test::makeTempDir("app");
	vto_set_app_dir_override(app);
	// One canary for each place a bad name could lead to: the lab root itself, the program's
	// plug-ins and their data, and the folder beside the root.
	const QStringList canaries{root() + "/canary.txt", app + "/velto-plugins/64bit/x.so",
				   app + "/velto-plugins/64bit/obs-ffmpeg.so",
				   app + "/data/velto-plugins/obs-ffmpeg/locale.ini",
				   QFileInfo(root()).absolutePath() + "/velto-plugins/x.so"};
	for (const QString &canary : canaries)
		ASSERT_TRUE(vto::test::writeFile(canary, "alive"));

	// The base name of ".x.zip", up to its first dot, is empty. A folder named after the address
	// would therefore be the lab root itself, and deleting that lab would empty the tree.
	serve("/pkg/.x.zip", makeZip({{"index.html", "page"}}));
	QJsonObject plugin = entry(12, "DLLType", "1.0.0", zip_settings(url("/pkg/12.zip")));
	// insert() replaces the settings that the entry already has. The dllName climbs two folders up
	// and down into a plug-in folder.
	plugin.insert("settings",
		      QJsonObject{{"downloadUrl", url("/pkg/12.zip")}, {"dllName", "../../velto-plugins/x.so"}});
	useCatalogue({entry(11, "ZIPType", "1.0.0", zip_settings(url("/pkg/.x.zip"))), plugin});

	// Both paths are built from the id and take nothing from the address.
	EXPECT_EQ(lab()->getZipFilePath("11"), root() + "/11.zip");
	EXPECT_EQ(lab()->getUnzipFolderPath("11"), root() + "/11");
	// Called before the install, so the only thing it could remove by mistake is the rest of the
	// tree, with its canary.
	lab()->deleteLabFiles("11");
	EXPECT_TRUE(install("11").ok);
	EXPECT_EQ(vto::test::readFile(root() + "/11/index.html"), "page");

	// A name with a path in it yields no base name at all instead of being cut down to "x". The
	// two deletions that follow must then find nothing to remove.
	EXPECT_TRUE(lab()->getDllBaseName("12").isEmpty());
	lab()->deletePluginById("12");
	lab()->checkPluginLabCache();

	// The lab's copy bears the same name as one of the program's plug-ins. Only the folder tells
	// them apart, and the canaries of that name must survive.
	ASSERT_TRUE(vto::test::writeFile(lab()->getLabPluginDir() + "/obs-ffmpeg.so", "lab copy"));
	lab()->deletePluginByCacheRecord(
		QVariantMap{{"name", "obs-ffmpeg"}, {"dllFileNameList", QStringList{"obs-ffmpeg"}}});
	EXPECT_FALSE(QFileInfo::exists(lab()->getLabPluginDir() + "/obs-ffmpeg.so")) << "the lab's own copy goes";
	lab()->deletePluginByCacheRecord(QVariantMap{{"name", "../../../app"}});

	// A record may name any path; a link in the tree is removed, not followed.
	const QString elsewhere = vto::test::makeTempDir("elsewhere");
	ASSERT_TRUE(vto::test::writeFile(elsewhere + "/keep.txt", "alive"));
	ASSERT_TRUE(QFile::link(elsewhere, root() + "/link"));
	lab()->deleteFileOrFolder(root() + "/link");
	// Asks about the link itself; exists() would follow it and report on its target.
	EXPECT_FALSE(QFileInfo(root() + "/link").isSymLink());
	// Three paths to refuse: one outside the tree, one that starts with the root's text but leaves
	// it through "..", and the root itself, which may lose its content by entry but not as a
	// whole.
	lab()->deleteFileOrFolder(elsewhere);
	lab()->deleteFileOrFolder(root() + "/../velto-plugins");
	lab()->deleteFileOrFolder(root());

	for (const QString &canary : canaries)
		EXPECT_EQ(vto::test::readFile(canary), "alive") << canary.toStdString();
	EXPECT_EQ(vto::test::readFile(elsewhere + "/keep.txt"), "alive");
	EXPECT_TRUE(QFileInfo(root()).isDir());
	vto_set_app_dir_override(QString());
}

} // namespace
// A first run against the local back end: the catalogue the program ships
// names no lab host, so the one the host sends is taken at once, and the
// remote chat installs from the back end's own package, its files those of
// the package the build made, its detail page the one the studio ships.
TEST_F(LabTest, AFirstRunTakesTheHostsCatalogueAtOnceAndInstallsTheLocalBackEndsRemoteChat)
{
	vto::backend::Backend backend;
	// The content that the build laid out next to the program, so the package installed here is
	// the built one.
	backend.setContentRoot(vto::test::runDir() + "/data/velto-backend/content");
	ASSERT_GT(backend.start(), 0);
	ASSERT_TRUE(backend.signInAs("lab-user@example.org", k_lab_user_token));
	ASSERT_TRUE(backend.writeServiceSettings(settingsPath));
	vto::settings::useFile(settingsPath);
	ASSERT_FALSE(QFileInfo::exists(root() + "/Laboratory.json")) << "a first run";
	// Also starts the request for the host's catalogue, which the wait below sees through to its
	// end.
	lab()->initLaboratory();
	EXPECT_THAT(lab()->getLabSettingString("1096", "downloadUrl").toStdString(), testing::HasSubstr(".invalid/"))
		<< "the shipped catalogue, before the host answered";
	ASSERT_TRUE(vto::test::waitUntil([this] { return !lab()->isRequestingLabJson(); }, 10s));
	EXPECT_EQ(lab()->getLabIdList(), QStringList{"1096"});
	// Read without a reset in between. With a user copy present a run keeps the catalogue it
	// started with; here there was none, so the answer counts at once.
	EXPECT_EQ(lab()->getLabSettingString("1096", "downloadUrl"),
		  backend.baseUrl() + "/veltopc/laboratory/package/remoteChat.zip")
		<< "this run uses the host's catalogue";

	const InstallOutcome outcome = install("1096");
	ASSERT_TRUE(outcome.called);
	ASSERT_TRUE(outcome.ok) << outcome.error;
	// The installed files are held against the sources the package is built from, which also shows
	// a package that is out of date.
	const QString sources = vto::test::sourcePath("backend/content/lab/remoteChat");
	int files = 0;
	// Visits only the folder's top level, so the bare file name is enough to find the installed
	// counterpart.
	for (QDirIterator it(sources, QDir::Files); it.hasNext(); ++files) {
		const QString file = it.next();
		EXPECT_EQ(vto::test::readFile(root() + "/1096/" + QFileInfo(file).fileName()),
			  vto::test::readFile(file))
			<< file.toStdString();
	}
	// An empty or wrong source folder would let the loop pass without comparing anything.
	EXPECT_GE(files, 2);
	EXPECT_TRUE(QFileInfo(root() + "/1096/guidePage.html").isFile());
	EXPECT_TRUE(QFileInfo(root() + "/1096/index.html").isFile());
	EXPECT_TRUE(lab()->isLabValid("1096"));

	// The introduction page, from the host once fetched; the shipped copy until then.
	vto_set_app_dir_override(vto::test::runDir() + "/bin/64bit");
	// Registered at once, so the override is undone even if an assertion below ends the test
	// early.
	vto::test::atCaseEnd([] { vto_set_app_dir_override(QString()); });
	const QByteArray shippedPage =
		vto::test::readFile(vto::test::sourcePath("data/velto-studio/user/RemoteChatIntroductionPage.html"));
	// Two empty pages would compare equal.
	ASSERT_FALSE(shippedPage.isEmpty());
	EXPECT_EQ(vto::test::readFile(lab()->getAppDetailPagePath("1096")), shippedPage);
	// The fetched page arrives some time after the catalogue, hence the wait; the shipped one
	// above is there from the start.
	EXPECT_TRUE(vto::test::waitUntil(
		[&] { return vto::test::readFile(lab()->getDetailPagePath("1096")) == shippedPage; }, 10s));
}

// The back end's package damaged or gone: the install reports its cause and
// leaves nothing behind; the catalogue stays as it was.
TEST_F(LabTest, ADamagedOrMissingRemoteChatPackageFailsWithItsCauseAndLeavesNothing)
{
	const QString content = vto::test::runDir() + "/data/velto-backend/content";
	// The real package serves as raw material, so that the cut one is a true zip up to the cut.
	const QByteArray zip = vto::test::readFile(content + "/files/laboratory/remoteChat.zip");
	ASSERT_FALSE(zip.isEmpty());
	struct Case {
		const char *what;
		std::optional<QByteArray> package; // nullopt: not there
		int error;
	};
	// A zip keeps its directory at the end, so the first half of the file starts like a zip but
	// has no list of its entries. The missing package fails before there is anything to unpack,
	// hence its other error.
	const Case cases[] = {{"cut short", zip.left(zip.size() / 2), UnzipFailed},
			      {"not a zip", QByteArray("<html>error page</html>"), UnzipFailed},
			      {"missing", std::nullopt, PackageNotServed}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const QString damaged = vto::test::makeTempDir("damaged");
		// Made for the missing package too, so that only the file itself is absent.
		ASSERT_TRUE(QDir().mkpath(damaged + "/files/laboratory"));
		if (c.package) {
			ASSERT_TRUE(vto::test::writeFile(damaged + "/files/laboratory/remoteChat.zip", *c.package));
		}
		vto::backend::Backend backend;
		backend.setContentRoot(damaged);
		ASSERT_GT(backend.start(), 0);
		// Each case has its own back end and thus its own port; settings and catalogue must both
		// be written after start() to agree on it.
		ASSERT_TRUE(backend.writeServiceSettings(settingsPath));
		vto::settings::useFile(settingsPath);
		useCatalogue({entry(1096, "ZIPType", "1.0.0",
				    zip_settings(backend.baseUrl() + "/veltopc/laboratory/package/remoteChat.zip"))});
		const InstallOutcome outcome = install("1096");
		ASSERT_TRUE(outcome.called);
		EXPECT_FALSE(outcome.ok);
		EXPECT_EQ(outcome.error, c.error);
		EXPECT_FALSE(lab()->isLabValid("1096"));
		EXPECT_FALSE(QFileInfo::exists(root() + "/1096"));
		EXPECT_FALSE(QFileInfo::exists(root() + "/1096.zip"));
		// A failed install touches neither the catalogue nor its entry, so the lab can be tried
		// again.
		EXPECT_EQ(lab()->getLabIdList(), QStringList{"1096"});
	}
}

} // namespace lab_test
