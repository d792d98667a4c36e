// The global configuration store: the built-in document, the built-in lists
// where the document is silent, the cloud-B2B service put first, the gateway
// from the service settings and the callback addresses.

#include "journal-records.hpp"

#include "frontend-api/RUZOriravAPI.h"
#include "frontend-api/VTOGpopData.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "velto-login/VTOLoginDataHandler.h"

#include <harness/test-env.h>
#include <host-api/frontend-callbacks.h>
#include <host-api/gpop-connection.h>
#include <host-api/settings.h>
#include <velto-backend/backend.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace gpop_test {
namespace {

// The lists as the built-in document carries them.
const QStringList k_document_channels = {"Twitch", "YouTube",   "Facebook", "Torvu Shopping LIVE",
					 "ZIBBO",  "TORVU TV",  "GAVO",     "afreecaTV",
					 "Kick",   "Instagram", "Trovo",    "Custom RTMP"};
// Order counts, as the lists are compared whole. The last entry is the one that k_builtin_logins
// lacks, which lets a test tell the two sources apart.
const QStringList k_document_logins = {"Facebook", "Google", "Twitch", "TORVU", "LINE", "TORVU Cloud B2B"};
const QStringList k_document_guide = {
	"Twitch",          "Youtube",   "Facebook", "Torvu Shopping LIVE",  "Zibbo", "TORVU TV",  "GAVO",
	"TORVU AudioLive", "afreecaTV", "kakaoTV",  "TORVU Cloud Platform", "Kick",  "Instagram", "Trovo"};
// The built-in lists for a document without them.
const QStringList k_builtin_channels = {"Twitch",   "YouTube", "Facebook",  "Torvu Shopping LIVE", "ZIBBO",
					"TORVU TV", "GAVO",    "afreecaTV", "Custom RTMP"};
// The same as k_document_guide without its last three entries. "Youtube" and "Zibbo" are spelled
// differently here than in the channel lists, and the comparison is case-sensitive.
const QStringList k_builtin_guide = {
	"Twitch",          "Youtube",   "Facebook", "Torvu Shopping LIVE", "Zibbo", "TORVU TV", "GAVO",
	"TORVU AudioLive", "afreecaTV", "kakaoTV",  "TORVU Cloud Platform"};
const QStringList k_builtin_logins = {"Facebook", "Google", "Twitch", "TORVU", "LINE"};
// Kept in alphabetical order because it is compared as a whole with keys(); a new name has to go
// in its sorted place.
const QStringList k_social = {"facebook", "google", "line", "torvu", "twitch", "twitter"};

QByteArray json(const QJsonObject &object)
{
	return QJsonDocument(object).toJson();
}

// Switches the settings in the middle of a test: the next read comes from the new file.
// ASSERT_TRUE needs a function returning void, and a failed write ends this helper but not the
// test that called it.
void use_settings(const QByteArray &text)
{
	const QString path = vto::test::makeTempDir("settings") + "/service-settings.ini";
	ASSERT_TRUE(vto::test::writeFile(path, text));
	vto::settings::useFile(path);
}

// An empty name stores an empty object, which stands for a user without a cloud service; the
// table-driven cases use that to undo the sign-in of the row before.
void sign_in_cloud_service(const QString &name)
{
	VTOLoginUserInfo::instance()->setUserInfo(name.isEmpty() ? QJsonObject{}
								 : QJsonObject{{"ZORP_service_name", name}});
}

class GpopTest : public testing::Test {
protected:
	// Resets the user and the settings, but not the configuration store, which is one object for
	// the process. A test that depends on a certain document has to load it itself.
	void SetUp() override
	{
		vto::test::app();
		VTOLoginUserInfo::instance()->clear();
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		use_settings("[backend]\nbase_url=http://127.0.0.1:7001\n");
	}

	VTOGpopData *gpop = VTOGpopData::instance();
};

TEST_F(GpopTest, BeforeAnyDocumentTheBuiltInListsAnswer)
{
	// Needs a store that no one has given a document yet, so this case has to run before those in
	// the same process that call initGpopData.
	EXPECT_EQ(gpop->getChannelList(), k_builtin_channels);
	EXPECT_EQ(gpop->getResolutionGuidePlatforms(), k_builtin_guide);
	EXPECT_EQ(gpop->getLoginPlatforms(), k_builtin_logins);
	EXPECT_TRUE(gpop->getSnsCallbackUrls().isEmpty());
}

TEST_F(GpopTest, EmptyBytesLoadTheBuiltInDocument)
{
	gpop->initGpopData(QByteArray());

	EXPECT_EQ(gpop->getChannelList(), k_document_channels);
	EXPECT_EQ(gpop->getLoginPlatforms(), k_document_logins);
	EXPECT_EQ(gpop->getResolutionGuidePlatforms(), k_document_guide);
	const VTOGpopData::Common common = gpop->getCommon();
	// These values come from the built-in document, not from the machine: "win64" is expected on
	// whatever platform the test runs.
	EXPECT_EQ(common.stage, "real");
	EXPECT_EQ(common.regionCode, "");
	EXPECT_EQ(common.deviceType, "win64");
	EXPECT_EQ(gpop->getSnsCallbackUrls().keys(), k_social);
	EXPECT_EQ(gpop->getUIBlockingTimeS(), 10);

	const auto records = vto::test::journalRecords();
	const int empty = vto::test::indexOfMessage(records, "gpop data is empty, need  to read local qrc file .");
	const int start = vto::test::indexOfMessage(records, "start init gpop data.");
	// The notice about the empty bytes has to be found, and found before the start of the load,
	// since the fallback is chosen first and parsed afterwards.
	ASSERT_GE(empty, 0);
	EXPECT_GT(start, empty);
	EXPECT_EQ(records[start]["module"], "VTOGpopData");
	EXPECT_GE(vto::test::indexOfMessage(records, "gpop data version = 6"), 0);
}

TEST_F(GpopTest, BrokenOrSilentDocumentsGiveTheBuiltInLists)
{
	// Three ways to have no lists: text that does not parse, a document without
	// supportedPlatforms, and one where supportedPlatforms is a string instead of an object.
	const QByteArray documents[] = {
		"{ not json",
		json({{"optional", QJsonObject{{"common", QJsonObject{{"deviceType", "linux64"}}}}}}),
		// A section that is no object counts as missing.
		json({{"optional", QJsonObject{{"supportedPlatforms", "Twitch"}}}}),
	};
	for (const QByteArray &document : documents) {
		gpop->initGpopData(document);
		EXPECT_EQ(gpop->getChannelList(), k_builtin_channels) << document.constData();
		EXPECT_EQ(gpop->getResolutionGuidePlatforms(), k_builtin_guide) << document.constData();
		EXPECT_EQ(gpop->getLoginPlatforms(), k_builtin_logins) << document.constData();
	}
}

TEST_F(GpopTest, TheCloudServiceIsPutFirstOnceAndExactlyAsSpelled)
{
	const QByteArray withChannels = json(
		{{"optional",
		  QJsonObject{{"supportedPlatforms", QJsonObject{{"channel", QJsonArray{"Twitch", "Acme Live"}}}}}}});
	const QByteArray withoutLists = json({{"optional", QJsonObject{{"common", QJsonObject{}}}}});
	// The last two rows show when the built-in list steps in. Without lists and without a cloud
	// user it answers; with a cloud user the answer is that one name alone, so the built-in
	// channels are not added behind it.
	const struct {
		const char *name;
		QByteArray document;
		QString service;
		QStringList expected;
	} cases[] = {
		{"no cloud user", withChannels, "", {"Twitch", "Acme Live"}},
		{"new name first", withChannels, "Zorp Cloud", {"Zorp Cloud", "Twitch", "Acme Live"}},
		{"already listed", withChannels, "Acme Live", {"Twitch", "Acme Live"}},
		{"other case is another name", withChannels, "acme live", {"acme live", "Twitch", "Acme Live"}},
		{"no lists, no cloud user", withoutLists, "", k_builtin_channels},
		{"no lists, a cloud user", withoutLists, "Zorp Cloud", {"Zorp Cloud"}},
	};
	for (const auto &c : cases) {
		gpop->initGpopData(c.document);
		// Signing in after the document is loaded shows that the name is added when the list is
		// asked for, not when the document is read.
		sign_in_cloud_service(c.service);
		EXPECT_EQ(gpop->getChannelList(), c.expected) << c.name;
		// The second question catches a name inserted into the stored list itself, which could
		// then turn up twice or stay after the user has gone.
		EXPECT_EQ(gpop->getChannelList(), c.expected) << c.name << ", asked again";
	}
}

TEST_F(GpopTest, AListHandedOutStaysAsItWasWhenAskedAgain)
{
	gpop->initGpopData(json(
		{{"optional", QJsonObject{{"supportedPlatforms", QJsonObject{{"channel", QJsonArray{"Twitch"}}}}}}}));
	sign_in_cloud_service("Zorp Cloud");
	// Held across the sign-out below: the list already handed out must keep "Zorp Cloud", while
	// the next one must be back to the document's single entry.
	const QStringList first = gpop->getChannelList();
	sign_in_cloud_service("");
	const QStringList second = gpop->getChannelList();

	EXPECT_EQ(first, QStringList({"Zorp Cloud", "Twitch"}));
	EXPECT_EQ(second, QStringList({"Twitch"}));
	EXPECT_GE(vto::test::indexOfMessage(vto::test::journalRecords(), "current select service name = Zorp Cloud"),
		  0);
}

TEST_F(GpopTest, TheConnectionIsTheConfiguredGatewayAndFollowsTheDevSwitch)
{
	// The document names a gateway of its own, and no row below expects it: the service settings
	// alone decide the address.
	gpop->initGpopData(json({{"connection", QJsonObject{{"apis", QJsonObject{{"url", "http://doc.example"},
										 {"ssl", "https://doc.example"}}}}}}));
	// The first row also has a trailing slash, which the answer drops, and a [dev] address, which
	// stays unused while dev_server is not set. With the switch on but no [dev] address, the
	// ordinary base_url answers.
	const struct {
		const char *name;
		QByteArray settings;
		QString apiBase;
	} cases[] = {
		{"production",
		 "[backend]\nbase_url=http://127.0.0.1:7001/\n[dev]\nbackend/base_url=http://127.0.0.1:7002\n",
		 "http://127.0.0.1:7001"},
		{"dev server",
		 "[backend]\nbase_url=http://127.0.0.1:7001\ndev_server=true\n"
		 "[dev]\nbackend/base_url=http://127.0.0.1:7002\n",
		 "http://127.0.0.1:7002"},
		{"dev server without its own", "[backend]\nbase_url=http://127.0.0.1:7001\ndev_server=true\n",
		 "http://127.0.0.1:7001"},
		{"nothing configured", "", ""},
	};
	for (const auto &c : cases) {
		use_settings(c.settings);
		const Connection connection = gpop->getConnection();
		EXPECT_EQ(connection.apiBase, c.apiBase) << c.name;
		// These two stay empty in every row, so a configured base address must not leak into them.
		EXPECT_EQ(connection.webBase, "") << c.name;
		EXPECT_EQ(connection.mqttHost, "") << c.name;
	}

	// Plug-ins and the live session ask the host library, which asks the
	// studio's table once there is one.
	use_settings("[backend]\nbase_url=http://127.0.0.1:7001\ndev_server=true\n"
		     "[dev]\nbackend/base_url=http://127.0.0.1:7002\n");
	// The same settings give two answers. Without a table the host library ignores the dev switch
	// and answers port 7001; through the studio's table it follows the switch to port 7002.
	EXPECT_EQ(vto_get_gpop_connection().apiBase, "http://127.0.0.1:7001") << "no table: the settings alone";
	RUZOriravAPI table(nullptr);
	vto_frontend_set_callbacks_internal(&table);
	EXPECT_EQ(vto_get_gpop_connection().apiBase, "http://127.0.0.1:7002");
	// The host library holds a pointer to the local table, so it has to be taken back before the
	// table goes out of scope.
	vto_frontend_set_callbacks_internal(nullptr);
}

TEST_F(GpopTest, WithoutCallbackAddressesTheMapIsEmptyAndTheDefaultsAnswer)
{
	// The two servers differ in their path as well as their port: velto-auth-api in production,
	// auth-api on the dev server.
	const struct {
		const char *name;
		QByteArray settings;
		const char *prefix;
	} cases[] = {
		{"production", "[backend]\nbase_url=http://127.0.0.1:7001\n",
		 "http://127.0.0.1:7001/velto_pc/velto-auth-api/auth/sns/"},
		{"dev server",
		 "[backend]\nbase_url=http://127.0.0.1:7001\ndev_server=true\n[dev]\nbackend/base_url=http://"
		 "127.0.0.1:7002\n",
		 "http://127.0.0.1:7002/velto_pc/auth-api/auth/sns/"},
	};
	for (const auto &c : cases) {
		use_settings(c.settings);
		// The document says stage "dev" in both rows, yet the production row expects production
		// addresses: the settings switch chooses the server, not the stage.
		gpop->initGpopData(json({{"optional", QJsonObject{{"common", QJsonObject{{"stage", "dev"}}}}}}));

		EXPECT_TRUE(gpop->getSnsCallbackUrls().isEmpty()) << c.name;
		const vto_sns_callback_urls defaults = gpop->getDefaultSnsCallbackUrls();
		ASSERT_EQ(defaults.keys(), k_social) << c.name;
		for (const QString &name : k_social) {
			EXPECT_EQ(defaults.value(name).name, name);
			// For "google" the expected address is the row's prefix followed by "google/callback".
			EXPECT_EQ(defaults.value(name).url, c.prefix + name + "/callback") << c.name;
		}
	}
}

TEST_F(GpopTest, TheDocumentsCallbackAddressesAndCommonRecordAreRead)
{
	gpop->initGpopData(json(
		{{"optional",
		  QJsonObject{
			  {"common", QJsonObject{{"stage", "beta"}, {"regionCode", "KR"}, {"deviceType", "linux64"}}},
			  {"snsCallbackUrls", QJsonObject{{"twitch", "https://127.0.0.1/tw"}, {"google", ""}}}}}}));

	const vto_sns_callback_urls urls = gpop->getSnsCallbackUrls();
	// An entry with an empty address stays in the map, so a caller has to look at the url and not
	// just at whether the key exists.
	EXPECT_EQ(urls.keys(), QStringList({"google", "twitch"}));
	EXPECT_EQ(urls.value("twitch").url, "https://127.0.0.1/tw");
	EXPECT_EQ(urls.value("google").url, "") << "the caller then takes the default";
	const VTOGpopData::Common common = gpop->getCommon();
	EXPECT_EQ(common.stage, "beta");
	EXPECT_EQ(common.regionCode, "KR");
	EXPECT_EQ(common.deviceType, "linux64");

	// A later document replaces everything; what it lacks is gone.
	gpop->initGpopData(json({{"buildDate", 1}}));
	// The empty stage checked next, where the built-in document has "real", shows that a valid
	// document lacking a section is not filled up from the built-in one.
	EXPECT_TRUE(gpop->getSnsCallbackUrls().isEmpty());
	EXPECT_EQ(gpop->getCommon().stage, "");
}

TEST_F(GpopTest, TheAppInitStepHandsOverWhatItGot)
{
	// No back end: the built-in document.
	use_settings("");
	bool done = false;
	// The answer may come later, so the test serves events until the callback sets done, for at
	// most 10 seconds.
	VTOLoginDataHandler::instance()->getAppInitDataFromRemote([&] { done = true; });
	ASSERT_TRUE(vto::test::waitUntil([&] { return done; }, 10s));
	EXPECT_EQ(gpop->getChannelList(), k_document_channels);

	// The back end's global configuration.
	vto::backend::Backend backend;
	ASSERT_GT(backend.start(), 0);
	const QString settings = vto::test::makeTempDir("backend") + "/service-settings.ini";
	ASSERT_TRUE(backend.writeServiceSettings(settings));
	vto::settings::useFile(settings);
	backend.setGpopData(QJsonObject{
		{"optional",
		 QJsonObject{{"supportedPlatforms", QJsonObject{{"channel", QJsonArray{"Kick", "Twitch"}}}}}}});
	// Reset before the second request; otherwise the wait would pass at once on the first answer
	// and the list would be read too early.
	done = false;
	VTOLoginDataHandler::instance()->getAppInitDataFromRemote([&] { done = true; });
	ASSERT_TRUE(vto::test::waitUntil([&] { return done; }, 10s));
	ASSERT_EQ(backend.requestsTo(vto::backend::Backend::gpopPath()).size(), 1);
	EXPECT_EQ(gpop->getChannelList(), QStringList({"Kick", "Twitch"}));
	// The back end's document has no logins, so the built-in five answer. Six would mean that the
	// document loaded in the first half still showed through.
	EXPECT_EQ(gpop->getLoginPlatforms(), k_builtin_logins);
}

} // namespace
} // namespace gpop_test
