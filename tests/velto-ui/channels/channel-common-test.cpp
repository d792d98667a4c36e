// The shared channel functions: names, new records, versions, the RTMP
// servers of Debian's service list and the policy image paths.

#include "channel-store-fixture.hpp"
#include "debian-rtmp-services.hpp"

#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"

#include <obs.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace channel_test {
namespace {

// The tests on servers need the engine's streaming service module loaded. The plain ChannelNames
// tests do without this fixture and its store.
class ChannelCommonTest : public ChannelStoreTest {
protected:
	void SetUp() override
	{
		ChannelStoreTest::SetUp();
		if (HasFatalFailure())
			return;
		// Opening only loads the module and fills the pointer; its services are registered by the
		// init call, which must not run on a module that failed to open.
		obs_module_t *module = nullptr;
		ASSERT_EQ(obs_open_module(&module, "/usr/lib/x86_64-linux-gnu/obs-plugins/rtmp-services.so",
					  "/usr/share/obs/obs-plugins/rtmp-services"),
			  MODULE_SUCCESS);
		ASSERT_TRUE(obs_init_module(module));
	}
};

TEST(ChannelNames, StandardNamesIgnoreBlanksAndCase)
{
	// The flag matters just for names that match nothing: "Nowhere TV" is kept with true and
	// becomes "Custom RTMP" with false, while "YOUTUBE" is recognised even with false.
	const struct {
		const char *given;
		bool keepUnknown;
		const char *expected;
	} cases[] = {
		{"you tube", true, "YouTube"},      {"YOUTUBE", false, "YouTube"},
		{"t witch", true, "Twitch"},        {"Custom rtmp", true, "Custom RTMP"},
		{"Nowhere TV", true, "Nowhere TV"}, {"Nowhere TV", false, "Custom RTMP"},
	};
	for (const auto &c : cases)
		EXPECT_EQ(getStandardPlatformName(c.given, c.keepUnknown), c.expected) << c.given;
	// A known platform is found inside a longer name, and the whole name gives way to its
	// translation. Comparing with vto_translate keeps the test independent of the language loaded.
	// A name without a match is returned unchanged.
	EXPECT_EQ(translatePlatformName("My youtube channel"), QString(vto_translate("Channels.youtube")));
	EXPECT_EQ(translatePlatformName("Nowhere TV"), "Nowhere TV");
	// Hyphen, blank, exclamation mark and case are all ignored in this comparison.
	EXPECT_TRUE(isSamePlatformName("Torvu-Shopping LIVE", "torvu shopping live!"));
	// The order of the built-in global configuration: Twitch first, afreecaTV near the end.
	EXPECT_TRUE(isPlatformOrderLess("Nowhere TV", "Twitch"));
	// Both directions are asked, so a comparison that always says yes would fail.
	EXPECT_TRUE(isPlatformOrderLess("Twitch", "afreecaTV"));
	EXPECT_FALSE(isPlatformOrderLess("afreecaTV", "Twitch"));
}

TEST(ChannelNames, VersionsCompareAsNumbers)
{
	const struct {
		const char *a;
		const char *b;
		bool less;
	} cases[] = {
		{"1.10.0", "1.9.5", false},        {"1.9.5", "1.10.0", true}, {"4.4.2", "4.4.2.618", true},
		{"4.4.2.618", "4.4.2.618", false}, {"2", "10", true},
	};
	for (const auto &c : cases)
		EXPECT_EQ(isVersionLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST_F(ChannelCommonTest, NewRecordsCarryTheirDefaults)
{
	// Types 3 and 4 store "CUSTOM" whatever name is given, even "srt one". A service stores the
	// given name, or its platform's name when that is empty. A name of its own also costs Twitch
	// its place: order 0 becomes -1.
	const struct {
		const char *platform;
		int type;
		const char *channelName;
		const char *fixName;
		const char *storedName;
		int order;
	} cases[] = {
		{"Select", 3, "", "Custom RTMP", "CUSTOM", -1},
		{"Twitch", 1, "", "Twitch", "Twitch", 0},
		{"Twitch", 1, "Mine", "Twitch", "Mine", -1},
		{"Custom SRT", 4, "srt one", "Custom SRT", "CUSTOM", -1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.platform);
		const QVariantMap r = createDefaultChannelInfo(c.platform, c.type, c.channelName);
		// Malformed text parses to the null id, which prints differently, so surviving the round
		// trip shows a well-formed id with its braces.
		EXPECT_TRUE(QUuid::fromString(r.value(g_channelUUID).toString()).toString() ==
			    r.value(g_channelUUID).toString());
		EXPECT_EQ(r.value("fix_platform_name").toString(), c.fixName);
		EXPECT_EQ(r.value("channel_name").toString(), c.storedName);
		EXPECT_EQ(r.value(g_channelStatus).toInt(), 6);
		EXPECT_EQ(r.value(g_channelUserStatus).toInt(), 0);
		EXPECT_EQ(r.value(g_displayOrder).toInt(), c.order);
		EXPECT_EQ(r.value(g_channelDualOutput).toInt(), 0);
		// Asks for the key and not its value: the address kinds must carry a user id entry from
		// the start and the service channels must not.
		EXPECT_EQ(r.contains(g_rtmpUserID), c.type >= 3);
		if (c.type >= 3) {
			EXPECT_TRUE(r.value(g_password).toString().isEmpty());
		}
	}
	EXPECT_NE(createUUID(), createUUID());
}

TEST_F(ChannelCommonTest, ServersComeFromDebiansServiceList)
{
	const RtmpServerList twitch = debianServers("Twitch");
	ASSERT_FALSE(twitch.empty()) << "Debian's list has Twitch";
	const RtmpServerList engine = getRtmpServiceServers("Twitch");
	// The engine may put its automatic entry first.
	const size_t skip = engine.size() > twitch.size() && engine.front().second == "auto" ? 1 : 0;
	// Must be fatal: std::equal below reads as many engine entries as Debian's list has and checks
	// no end.
	ASSERT_EQ(engine.size() - skip, twitch.size());
	EXPECT_TRUE(std::equal(twitch.begin(), twitch.end(), engine.begin() + static_cast<long>(skip)));

	const RtmpServerList shown = getTwitchServerList();
	EXPECT_FALSE(twitchServersFromIngests.load());
	ASSERT_EQ(shown.size(), engine.size());
	// For display the automatic entry gets a translated label and an empty address in place of the
	// word "auto".
	if (skip) {
		EXPECT_EQ(shown.front(),
			  (std::pair<QString, QString>{vto_translate("setting.output.server.auto"), {}}));
	}
	EXPECT_TRUE(getRtmpServiceServers("No Such Service").empty());

	const RtmpServerList youtube = debianServers("YouTube - RTMPS");
	ASSERT_FALSE(youtube.empty());
	// A stream key behind a known server address does not hide the platform, and a server of
	// "YouTube - RTMPS" gives the plain "YouTube". The same address in capitals matches nothing
	// and falls back to "Custom RTMP", as an unlisted one does.
	const struct {
		QString url;
		const char *platform;
	} cases[] = {
		{twitch.back().second + "/key", "Twitch"},
		{youtube.front().second, "YouTube"},
		{"rtmp://127.0.0.1/live", "Custom RTMP"},
		{twitch.back().second.toUpper(), "Custom RTMP"},
	};
	for (const auto &c : cases)
		EXPECT_EQ(getPlatformNameOfRtmpUrl(c.url), c.platform) << c.url.toStdString();
}

TEST_F(ChannelCommonTest, PolicyImagesMustLieInsideTheirFolder)
{
	const QString policy = vto_get_user_path("VeltoCast/resources/library/Library_Policy_PC");
	ASSERT_TRUE(QDir().mkpath(policy + "/icons"));
	QImage image(4, 4, QImage::Format_ARGB32);
	image.fill(Qt::blue);
	ASSERT_TRUE(image.save(policy + "/tag.png"));
	ASSERT_TRUE(image.save(policy + "/icons/chat.png"));
	// A real image one level above the folder, so that "../x.png" is refused for where it lies and
	// not because the file is missing.
	ASSERT_TRUE(image.save(QFileInfo(policy).dir().filePath("x.png")));
	// The link itself lies inside the folder while its target does not, so looking at the name
	// alone would let it through.
	ASSERT_TRUE(QFile::link("/etc/passwd", policy + "/passwd.png"));

	// "icons/../tag.png" ends at a file that is allowed under its plain name, yet it is refused
	// because of the step upwards. The empty name must not yield the folder itself.
	const struct {
		const char *name;
		bool found;
	} cases[] = {
		{"tag.png", true},           {"icons/chat.png", true}, {"../x.png", false},    {"/etc/passwd", false},
		{"icons/../tag.png", false}, {"passwd.png", false},    {"missing.png", false}, {"", false},
	};
	for (const auto &c : cases) {
		const QString path = getDynamicImagePath(c.name);
		EXPECT_EQ(!path.isEmpty(), c.found) << c.name << " -> " << path.toStdString();
		if (c.found) {
			// Both sides are made canonical, since the user folder may itself be reached through a
			// link.
			EXPECT_TRUE(
				QFileInfo(path).canonicalFilePath().startsWith(QFileInfo(policy).canonicalFilePath()));
		}
	}
}

TEST_F(ChannelCommonTest, CacheFoldersAreMadeUnderTheUserFolder)
{
	const QString dir = getChannelCacheDir();
	EXPECT_TRUE(QFileInfo(dir).isDir());
	EXPECT_EQ(QDir(dir).canonicalPath(), QDir(vto_get_user_path("VeltoCast/Cache")).canonicalPath());
	EXPECT_EQ(getChannelCacheFilePath(), dir + "/" + g_channelCacheFile);
	EXPECT_TRUE(QFileInfo(getTmpCacheDir()).isDir());
	// A second call returns the same folder instead of making a new one.
	EXPECT_EQ(getTmpCacheDir(), getTmpCacheDir());
}

} // namespace
} // namespace channel_test

namespace channel_test {
namespace {

TEST_F(ChannelStoreTest, RecordsWithTheStoresValuesTravelInAStream)
{
	VTOErrorHandler::RetData error;
	error.resultCode = 10000;
	// fromValue keeps each enum's own type inside the variant. Streaming such a value relies on
	// the stream operators registered for that type, which plain ints would not put to the test.
	const QVariantMap written{{g_channelStatus, QVariant::fromValue(Valid)},
				  {g_channelDualOutput, QVariant::fromValue(VerticalOutput)},
				  {"live", QVariant::fromValue(LiveBroadcasting)},
				  {"record", QVariant::fromValue(RecordStarted)},
				  {"command", QVariant::fromValue(channel_transactions_keys::RefreshAll)},
				  {g_errorRetdata, QVariant::fromValue(error)}};
	QByteArray bytes;
	{
		// The inner scope ends the writing stream before its bytes are read back.
		QDataStream out(&bytes, QIODevice::WriteOnly);
		out << written;
		ASSERT_EQ(out.status(), QDataStream::Ok);
	}
	QVariantMap read;
	QDataStream in(bytes);
	in >> read;
	ASSERT_EQ(in.status(), QDataStream::Ok);
	EXPECT_EQ(read.value(g_channelStatus).value<ChannelStatus>(), Valid);
	EXPECT_EQ(read.value(g_channelDualOutput).value<ChannelDualOutput>(), VerticalOutput);
	EXPECT_EQ(read.value("live").value<LiveState>(), LiveBroadcasting);
	EXPECT_EQ(read.value("record").value<RecordState>(), RecordStarted);
	EXPECT_EQ(read.value("command").value<channel_transactions_keys::CMDTypeValue>(),
		  channel_transactions_keys::RefreshAll);
	EXPECT_EQ(read.value(g_errorRetdata).value<VTOErrorHandler::RetData>().resultCode, 10000);
	// The store's typed reads see the enum values as ints.
	EXPECT_EQ(VTOChannelDataAPI::readValue<int>(read, g_channelStatus, 0), 7);
}

} // namespace
} // namespace channel_test
