// The chat rules on the real channel store and platform core: which tab a
// channel gets, each tab's address (record values encoded), which copy of
// our pages and of the login script is used, the placeholder and toast
// texts, and the font scale's steps and storage.

#include "chat-fixture.hpp"

#include "browser-test-app.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/youtube/VTOPlatformYoutube.h"
#include "channels/Chat/VTOChatHelper.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "obs-app.hpp"
#include "velto-login/VTOLoginDataHandler.h"

#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

#include <util/config-file.h>

using namespace channel_data;

namespace chat_test {
namespace {

// Adds the paths of the downloaded chat pages and their marker to the common fixture, and resets
// what these cases change outside the store.
class ChatHelperTest : public ChatTest {
protected:
	void TearDown() override
	{
		// The login handler is a singleton, so a service name set by one case would otherwise name
		// the cloud tab in the next.
		VTOLoginDataHandler::instance()->setZRB2BSignIn({}, {}, {}, {});
		if (config_t *config = VTOPlatformApi::globalConfig())
			config_remove_value(config, "VTOChatFontZoom", "scale");
		ChatTest::TearDown();
	}

	static QString downloadedChatFolder()
	{
		return vto_get_user_path("VeltoCast/resources/library/Library_Policy_PC/chat");
	}
	static QString verifiedMarker()
	{
		// The marker lies beside the Library_Policy_PC folder, not in it. Removing the chat folder
		// therefore leaves it in place, and cases have to delete it themselves.
		return vto_get_user_path("VeltoCast/resources/library/.library_Policy_PC.verified");
	}

	VTOChatHelper *helper = VTOChatHelper::instance();
};

// Two YouTube channels, the second alone selected: its tab shows the chat
// of the second's broadcast, not of the first YouTube channel's.
TEST_F(ChatHelperTest, TheYoutubeTabShowsTheChatOfItsOwnChannelsBroadcast)
{
	const QString first = addChannel("YouTube");
	const QString second = addChannel("YouTube");
	// Both channels are added as selected, so the first has to be switched off for the second to
	// own the tab.
	setSelected(first, false);
	auto *firstPlatform =
		qobject_cast<VTOPlatformYoutube *>(api->getPlatformById(first, store->getChannelInfo(first)));
	auto *secondPlatform =
		qobject_cast<VTOPlatformYoutube *>(api->getPlatformById(second, store->getChannelInfo(second)));
	ASSERT_TRUE(firstPlatform && secondPlatform);
	// The platform core's general lookup still answers the first channel's platform, although that
	// one is deselected. Building the address from this lookup would give the wrong broadcast,
	// which is why the helper has youtubeOfTab().
	ASSERT_EQ(api->getPlatformYoutube(), firstPlatform);
	VTOYoutubeLiveinfoData firstLive;
	firstLive.id = "first-broadcast";
	// The two ids differ, so the address at the end shows which platform it was built from: the id
	// takes the place of %1 in youtube_chat_url.
	firstPlatform->setSelectData(firstLive);
	VTOYoutubeLiveinfoData secondLive;
	secondLive.id = "second-broadcast";
	secondPlatform->setSelectData(secondLive);

	const QVariantMap tab = helper->findTabChannel(ChatYouTube);
	EXPECT_EQ(tab.value(g_channelUUID).toString(), second);
	EXPECT_EQ(helper->youtubeOfTab(), secondPlatform);
	EXPECT_EQ(helper->getChatUrl(ChatYouTube, tab), "https://chat.youtube.example/live_chat?v=second-broadcast");
}

// The data type is looked at before the name. Only type 1 goes by service name; types 3 and 5 give
// the RTMP tab whatever the name is, and 0 and 2 give ChatOther.
TEST_F(ChatHelperTest, ChannelRecordsMapToTabsByDataTypeAndExactServiceName)
{
	struct Case {
		QVariantMap record;
		int index;
	};
	const auto service = [](const char *name) {
		return QVariantMap{{g_data_type, 1}, {"fix_platform_name", name}};
	};
	// Names are compared with case, so "youtube" is no YouTube channel. An empty record gives
	// ChatOther, yet a record that has a name and lacks the data type counts as RTMP.
	const Case cases[] = {
		{{}, ChatOther},
		{service("Twitch"), ChatTwitch},
		{service("YouTube"), ChatYouTube},
		{service("youtube"), ChatOther},
		{service("Facebook"), ChatFacebook},
		{service("ZIBBO"), ChatZibbo},
		{service("TORVU TV"), ChatTorvuTV},
		{service("K MOVA"), ChatKMova},
		{service("afreecaTV"), ChatAfreecaTV},
		{service("Torvu Shopping LIVE"), ChatTorvuShopping},
		{service("TORVU Cloud B2B"), ChatCloudB2B},
		{service("Somewhere Else"), ChatOther},
		{{{"fix_platform_name", "YouTube"}}, ChatRtmp},
		{{{g_data_type, 3}, {"fix_platform_name", "YouTube"}}, ChatRtmp},
		{{{g_data_type, 5}, {"fix_platform_name", "Twitch"}}, ChatRtmp},
		{{{g_data_type, 0}, {"fix_platform_name", "Twitch"}}, ChatOther},
		{{{g_data_type, 2}, {"fix_platform_name", "Twitch"}}, ChatOther},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(QJsonDocument::fromVariant(c.record).toJson(QJsonDocument::Compact).toStdString());
		EXPECT_EQ(helper->getChatIndex(c.record), c.index);
	}
	// The position in the array is the tab index passed to getTabName(), so the order must match
	// the tab constants. The cloud tab is not in the list, as its name comes from the login.
	const char *objectNames[] = {"allbtn",   "rtmpbtn",    "twitchbtn", "youtubebtn",   "facebookbtn",
				     "zibbobtn", "torvutvbtn", "kmovabtn",  "afreecatvbtn", "torvushoppingbtn"};
	for (int i = 0; i < int(std::size(objectNames)); ++i)
		EXPECT_EQ(helper->getTabName(i, true) + "btn", objectNames[i]);
}

// Values from a record can hold characters that have a meaning in an address. The cases put them
// into a query value and into a path segment and check that they stay one value.
TEST_F(ChatHelperTest, RecordValuesGoIntoAddressesEncodedAndMissingOnesLeaveThemEmpty)
{
	// The name holds an ampersand and a space: unencoded, the ampersand would end the value at "A"
	// and begin another query item.
	VTOLoginDataHandler::instance()->setZRB2BSignIn("b2b-1", "A&B C", {}, {});
	// One query value of the local page: what the page reads back.
	const auto query = [](const std::string &url, const char *key) {
		return QUrlQuery(QUrl(QString::fromStdString(url))).queryItemValue(key, QUrl::FullyDecoded);
	};
	const std::string b2b = helper->getChatUrl(ChatCloudB2B, {});
	EXPECT_EQ(query(b2b, "sub_name"), "A&B C");
	EXPECT_EQ(query(b2b, "platform"), "ZORP");
	// A raw ampersand in the name would make a fourth item.
	EXPECT_EQ(QUrlQuery(QUrl(QString::fromStdString(b2b))).queryItems().size(), 3) << b2b;

	// The space becomes %20, the ampersand %26 and each slash %2F, while the dots stay. The name
	// thus remains a single path segment and ".." cannot climb to another path.
	const QVariantMap twitch{{g_data_type, 1}, {g_userName, "ann b&c/../x"}};
	EXPECT_EQ(helper->getChatUrl(ChatTwitch, twitch),
		  "https://chat.twitch.example/popout/ann%20b%26c%2F..%2Fx/chat");
	EXPECT_EQ(helper->getChatUrl(ChatTwitch, {{g_data_type, 1}}), "") << "no user name";
	// The question mark and the equals sign are encoded too, so the id can neither leave its
	// segment nor begin a query.
	EXPECT_EQ(helper->getChatUrl(ChatZibbo, {{g_subChannelId, "7/../admin?x=1"}}),
		  "https://api.zibbo.example/live/7%2F..%2Fadmin%3Fx%3D1/chat");
	// This service's address is built from the sub-channel id; a user name does not stand in for
	// it.
	EXPECT_EQ(helper->getChatUrl(ChatZibbo, {{g_userName, "someone"}}), "") << "no sub-channel id";
	EXPECT_EQ(helper->getChatUrl(ChatRtmp, twitch), "");
	EXPECT_EQ(helper->getChatUrl(ChatOther, twitch), "");

	// No YouTube platform: the local YouTube page, which keeps its own scale.
	const std::string youtube = helper->getChatUrl(ChatYouTube, {{g_data_type, 1}});
	EXPECT_TRUE(QUrl(QString::fromStdString(youtube)).isLocalFile()) << youtube;
	EXPECT_EQ(query(youtube, "disableScale"), "1");
	// An empty record gives no address at all, while the record above, with just a data type,
	// falls back to the local page.
	EXPECT_EQ(helper->getChatUrl(ChatYouTube, {}), "");

	// Two files serve two services each: mqtt.html Facebook and afreecaTV, torvu.html TORVU TV and
	// K MOVA. The platform value in the query is what tells them apart.
	const struct {
		int index;
		const char *file;
		const char *platform;
	} pages[] = {{ChatAll, "all.html", ""},
		     {ChatFacebook, "mqtt.html", "FACEBOOK"},
		     {ChatTorvuTV, "torvu.html", "TORVUTV"},
		     {ChatKMova, "torvu.html", "KMOVA"},
		     {ChatAfreecaTV, "mqtt.html", "AFREECATV"},
		     {ChatTorvuShopping, "shopping.html", ""}};
	for (const auto &page : pages) {
		SCOPED_TRACE(page.file);
		const QUrl url(QString::fromStdString(helper->getChatUrl(page.index, {})));
		EXPECT_EQ(url.fileName(), page.file);
		EXPECT_TRUE(QFile::exists(url.toLocalFile())) << "the installed page ships";
		// queryItemValue() answers an empty string for a missing item as well, so "" covers pages
		// that are given no platform.
		EXPECT_EQ(QUrlQuery(url).queryItemValue("platform"), page.platform);
		EXPECT_FALSE(QUrlQuery(url).queryItemValue("lang").isEmpty());
		EXPECT_TRUE(VTOChatHelper::isOwnChatPageUrl(url.toString()));
	}
	EXPECT_FALSE(VTOChatHelper::isOwnChatPageUrl("https://chat.twitch.example/popout/a/chat"));
	// The file name alone does not make a page ours: all.html in the temporary folder is refused
	// because of where it lies.
	EXPECT_FALSE(VTOChatHelper::isOwnChatPageUrl(QUrl::fromLocalFile(QDir::tempPath() + "/all.html").toString()));
}

// Only the local back end, which sends no chat for its cloud B2B service,
// has the service's page say so: by the back end's host, not its name.
TEST_F(ChatHelperTest, TheCloudPageIsToldOnlyOnTheLocalBackEndThatItsChatIsNotServed)
{
	VTOLoginDataHandler::instance()->setZRB2BSignIn("b2b-1", "Acme", {}, {});
	// Loopback is accepted as an IPv4 address, as localhost and as a bracketed IPv6 address, with
	// any of the ports used. "127.0.0.1.example" only begins like the address and is another host,
	// so comparing a prefix would be wrong. An empty base is not local either.
	const struct {
		const char *base;
		const char *backend;
	} cases[] = {{"http://127.0.0.1:8123", "local"}, {"http://localhost:9", "local"},  {"http://[::1]:80", "local"},
		     {"https://api.velto.example", ""},  {"http://127.0.0.1.example", ""}, {"", ""}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.base);
		browser_test::useServiceSettings(QByteArray("[backend]\napi_base=") + c.base + "\n");
		const QUrl url(QString::fromStdString(helper->getChatUrl(ChatCloudB2B, {})));
		EXPECT_EQ(url.fileName(), "zorp.html");
		// For the hosts that are not local an empty value is expected, which a missing item gives
		// too.
		EXPECT_EQ(QUrlQuery(url).queryItemValue("backend"), c.backend);
		EXPECT_EQ(QUrlQuery(url).queryItemValue("sub_name"), "Acme");
		// The other pages of ours are fed by the studio, not told about it.
		EXPECT_FALSE(QUrlQuery(QUrl(QString::fromStdString(helper->getChatUrl(ChatFacebook, {}))))
				     .hasQueryItem("backend"));
	}
}

// A start after a cloud B2B sign-in knows the service only from the stored
// login: its tab and page still carry the service's own name (its icons are
// made under it), not the platform's.
TEST_F(ChatHelperTest, AfterARestartTheCloudTabTakesTheServiceNameOfTheStoredLogin)
{
	VTOLoginUserInfo *user = VTOLoginUserInfo::instance();
	// Only the stored login is filled, and no sign-in is made in this session, as after a restart.
	user->setUserInfo(QJsonObject{{"ZORP_service_name", "Acme Cloud"}});
	const auto query = [](const std::string &url, const char *key) {
		return QUrlQuery(QUrl(QString::fromStdString(url))).queryItemValue(key, QUrl::FullyDecoded);
	};
	EXPECT_EQ(helper->getTabName(ChatCloudB2B), "Acme Cloud");
	// With true the name comes back in its internal form, in lower case and without the space, so
	// "Acme Cloud" becomes "acmecloud".
	EXPECT_EQ(helper->getTabName(ChatCloudB2B, true), "acmecloud");
	EXPECT_EQ(query(helper->getChatUrl(ChatCloudB2B, {}), "sub_name"), "Acme Cloud");
	// This session's own sign-in names it first.
	VTOLoginDataHandler::instance()->setZRB2BSignIn("b2b-2", "Other Cloud", {}, {});
	// Both sources are set now, and the session's sign-in wins over the stored login.
	EXPECT_EQ(helper->getTabName(ChatCloudB2B), "Other Cloud");
	// TearDown() does not reset the stored login, so it is cleared here before another case reads
	// it.
	user->clear();
}

// The downloaded page is in place throughout, and only the marker changes. The same call then
// gives two different answers, so the choice has to be made anew each time and must not be kept
// from the first call.
TEST_F(ChatHelperTest, ADownloadedPageIsUsedOnlyWhenItsDownloadWasVerified)
{
	const QString folder = downloadedChatFolder();
	ASSERT_TRUE(QDir().mkpath(folder));
	ASSERT_TRUE(vto::test::writeFile(folder + "/all.html", "<html>downloaded</html>"));
	// A marker left by an earlier run would make the unverified half of the case fail.
	QFile::remove(verifiedMarker());
	EXPECT_NE(QUrl(VTOChatHelper::localPageUrl("all.html")).toLocalFile(), QDir::cleanPath(folder + "/all.html"))
		<< "unverified: the installed page";
	ASSERT_TRUE(vto::test::writeFile(verifiedMarker(), "sha256"));
	EXPECT_EQ(QUrl(VTOChatHelper::localPageUrl("all.html")).toLocalFile(), QDir::cleanPath(folder + "/all.html"));
	QFile::remove(verifiedMarker());
	QDir(folder).removeRecursively();
}

TEST_F(ChatHelperTest, TheLoginScriptNamesTheButtonAndCarriesThePageTwiceEncoded)
{
	// The page address holds an ampersand and a space, so a missing round of encoding shows in the
	// result.
	const QString page = "https://chat.youtube.example/live_chat?v=b1&x=y z";
	const QString script = helper->getStartupScript(ChatYouTube, page);
	ASSERT_FALSE(script.isEmpty());
	EXPECT_FALSE(script.contains("%%LOGIN_BTN%%"));
	// The text is looked for together with its quotes, as the script takes it as a string.
	EXPECT_TRUE(script.contains("\"" + texts.texts.value("login.login_cap") + "\""));
	EXPECT_FALSE(script.contains("<-redirect-url->"));
	// The second round encodes the percent signs of the first: a space becomes %20 and then %2520.
	// After one decoding the page address is still encoded and can stand as a value inside another
	// address.
	const QByteArray once = QUrl::toPercentEncoding(page);
	EXPECT_TRUE(script.contains(QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(once)))));

	// A downloaded script stands in only once its download was verified.
	const QString downloaded =
		vto_get_user_path("VeltoCast/resources/library/Library_Policy_PC/youtube_add_login_btn.js");
	ASSERT_TRUE(QDir().mkpath(QFileInfo(downloaded).absolutePath()));
	// The downloaded script carries the same button token, and the word fromDownload tells it from
	// the installed one.
	ASSERT_TRUE(vto::test::writeFile(downloaded, "window.fromDownload = '%%LOGIN_BTN%%';"));
	QFile::remove(verifiedMarker());
	EXPECT_FALSE(helper->getStartupScript(ChatYouTube, page).contains("fromDownload"));
	ASSERT_TRUE(vto::test::writeFile(verifiedMarker(), "sha256"));
	EXPECT_TRUE(helper->getStartupScript(ChatYouTube, page).contains("fromDownload"));
	QFile::remove(verifiedMarker());
	// Removed so that later cases get the installed script again.
	QFile::remove(downloaded);

	// The tab alone does not decide: on the local YouTube page there is no login button to add, so
	// the script is empty. Twitch gets none either, while the All page has a script of its own.
	EXPECT_EQ(helper->getStartupScript(ChatYouTube, "file:///youtube.html"), "");
	EXPECT_EQ(helper->getStartupScript(ChatTwitch, "https://chat.twitch.example/"), "");
	EXPECT_TRUE(helper->getStartupScript(ChatAll, "file:///all.html").contains("onReady"));
}

// Placeholder and toast are both chosen from the active destinations without a chat, but not in
// the same way: the placeholder names RTMP only when no other such destination is active, while
// the toast adds it to the others.
TEST_F(ChatHelperTest, DestinationsWithoutChatNameThePlaceholderAndTheToast)
{
	EXPECT_EQ(helper->getRtmpPlaceholderText(), texts.texts.value("chat.rtmp.placehoder.nochannel"));
	// From here on the store has a channel, so the text for no channel no longer applies and the
	// active list decides.
	addChannel("Custom RTMP", 3);
	// Type 6 selects the texts with Gavo in their keys and type 9 those with Twitter.
	TypedPlatform rtmp(0), youtube(2), community(6), twitter(9);
	struct Case {
		VTOPlatformList active;
		const char *placeholder;
		const char *toast;
		bool shown;
	};
	// With RTMP, type 6 and YouTube active the placeholder is the Gavo text, but the toast is the
	// one for Gavo and RTMP. The place in the list does not matter: RTMP stands first there and
	// last in the key. YouTube alone gives two empty texts.
	const Case cases[] = {
		{{&rtmp}, "chat.rtmp.placehoder.onlyrtmp", "Chat.Toast.RTMP.Not.Supported", false},
		{{&rtmp, &youtube}, "chat.rtmp.placehoder.onlyrtmp", "Chat.Toast.RTMP.Not.Supported", true},
		{{&rtmp, &community, &youtube}, "Chat.Gavo.Not.Supported", "Chat.Gavo.And.RTMP.Not.Supported", true},
		{{&twitter, &youtube}, "Chat.Twitter.Not.Supported", "Chat.Twitter.Not.Supported", true},
		{{&community, &twitter, &rtmp, &youtube},
		 "Chat.Gavo.And.Twitter.Not.Supported",
		 "Chat.Gavo.Twitter.And.RTMP.Not.Supported",
		 true},
		{{&youtube}, nullptr, nullptr, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.toast ? c.toast : "none");
		api->setActivePlatformsForTesting(c.active, {});
		// A null key means that no text is expected; QString compares null and empty as equal.
		const auto shipped = [this](const char *key) { return key ? texts.texts.value(key) : QString(); };
		EXPECT_EQ(helper->getRtmpPlaceholderText(), shipped(c.placeholder));
		EXPECT_EQ(helper->getInvalidTipText(), shipped(c.toast));
		QString text;
		EXPECT_FALSE(helper->checkInvalidTip(text)) << "not going live";
	}
}

// Reads the steps in both directions from a stored value, then follows one scale out to the config
// and to the page.
TEST_F(ChatHelperTest, TheScaleMovesByItsStepsAndIsStoredAndSentAsAFactor)
{
	config_t *config = VTOPlatformApi::globalConfig();
	ASSERT_TRUE(config);
	// Nothing is stored yet, so this is the default.
	EXPECT_EQ(helper->currentScale(), 100);
	struct Case {
		int stored;
		int down;
		int up;
		// 2 marks the lowest step, 1 the highest and 0 everything else.
		int boundary;
	};
	// At 75 and 500 the scale stays where it is in the direction that has no further step. 110 is
	// not a step: down leaves it, up goes to 115. A stored 2 moves as 200 would, to 175 or 250,
	// though scaleBoundary() is given the raw 2.
	const Case cases[] = {{75, 75, 85, 2},    {85, 75, 100, 0},   {100, 85, 115, 0},  {400, 300, 500, 0},
			      {500, 400, 500, 1}, {110, 110, 115, 0}, {900, 900, 500, 0}, {2, 175, 250, 0}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.stored);
		config_set_int(config, "VTOChatFontZoom", "scale", c.stored);
		EXPECT_EQ(helper->nextScale(false), c.down);
		EXPECT_EQ(helper->nextScale(true), c.up);
		EXPECT_EQ(helper->scaleBoundary(c.stored), c.boundary);
	}

	// Events recorded so far are dropped, so that the count below covers this one call.
	pageEvents.clear();
	// A stored factor of 2 is read as 200. Sending it writes 200 back to the config, so the
	// percentage replaces the factor there, while the page is given 200 / 100 = 2.0.
	config_set_int(config, "VTOChatFontZoom", "scale", 2);
	helper->sendScale(helper->currentScale());
	EXPECT_EQ(config_get_int(config, "VTOChatFontZoom", "scale"), 200);
	ASSERT_EQ(pageEvents.size(), 1u);
	EXPECT_EQ(pageEvents[0].first, "velto_events");
	const QJsonObject event = QJsonDocument::fromJson(pageEvents[0].second.toUtf8()).object();
	EXPECT_EQ(event.value("type").toString(), "scale");
	EXPECT_DOUBLE_EQ(event.value("data").toObject().value("scaleSize").toDouble(), 2.0);
	// 85 / 100 reaches the page as 0.85. This second event is appended, so it is read from the end
	// of the list.
	helper->sendScale(85);
	EXPECT_DOUBLE_EQ(QJsonDocument::fromJson(pageEvents.back().second.toUtf8())
				 .object()
				 .value("data")
				 .toObject()
				 .value("scaleSize")
				 .toDouble(),
			 0.85);
}

} // namespace
} // namespace chat_test
