/*
 * Works out, for a chat tab, which channel it belongs to, which address it loads, which script it
 * starts with, how its button looks and which text stands in when there is no chat. Tabs are
 * indices into k_tabs: getChatIndex leads from a channel record to an index, and findTabChannel
 * leads back through the platform name. The font scale lives in the global configuration, where
 * currentScale reads it, nextScale picks a neighbour and sendScale stores it and tells the pages.
 * The methods here use no member but the list of steps, so their answers follow the current state
 * of the services they query.
 */
#include "VTOChatHelper.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/service-request.hpp"
#include "VTOPlatformApi/youtube/VTOPlatformYoutube.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "velto-login/VTOLoginDataHandler.h"

#include <host-api/frontend-events.h>
#include <host-api/host-api.h>
#include <host-api/net-url-values.h>
#include <host-api/source-names.h>
#include <libassetkit/assetkit.h>
#include <libbasekit/basekit.h>
#include <libbasekit/url-safety.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include <util/config-file.h>

#include <algorithm>

using namespace channel_data;

namespace {

const char k_module[] = "chatHelper";
const char k_chat_module[] = "VTOChat";
const QString k_category = QStringLiteral("library");
const QString k_library_item = QStringLiteral("library_Policy_PC");
const QString k_cloud_b2b = QStringLiteral("TORVU Cloud B2B");

struct TabRow {
	const char *display;
	const char *platform;
};

// Rows are read by tab index, so their order must match the Chat constants. display is the text
// for the tab; platform is what findTabChannel compares with a record's channel_name, and the two
// can differ, as in "Zibbo" and "ZIBBO". An empty platform, as for All, Rtmp and Other, means no
// channel is looked up.
const TabRow k_tabs[ChatTabCount] = {
	{"All", ""},
	{"Rtmp", ""},
	{"Twitch", "Twitch"},
	{"YouTube", "YouTube"},
	{"Facebook", "Facebook"},
	{"Zibbo", "ZIBBO"},
	{"TORVU TV", "TORVU TV"},
	{"K MOVA", "K MOVA"},
	{"afreecaTV", "afreecaTV"},
	{"Torvu Shopping", "Torvu Shopping LIVE"},
	{"", ""}, // the cloud-B2B service's own display name
	{"Other", ""},
};

// The B2B service the user signed in to names the tab, in this session or,
// after a restart, in the stored login; else the policy's name.
QString cloud_b2b_name()
{
	QString signedIn = VTOLoginDataHandler::instance()->getZRB2BServiceName();
	if (signedIn.isEmpty())
		signedIn = VTOLoginUserInfo::instance()->getZORPServiceName();
	return signedIn.isEmpty() ? getPlatformDisplayName(k_cloud_b2b) : signedIn;
}

QString encoded(const QString &value)
{
	return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// cleanPath takes out the "..", which isOwnChatPageUrl relies on when it compares folders as
// strings.
QString installed_data(const QString &relative)
{
	return QDir::cleanPath(vto_get_app_dir() + QStringLiteral("/../../data/velto-studio/") + relative);
}

QString downloaded_chat_folder()
{
	return QDir::cleanPath(vto_get_user_path(QStringLiteral("VeltoCast/resources/library/Library_Policy_PC/chat")));
}

// Two text sources: Qt's translations under an empty context, or lookup_text. The flag has to fit
// the source that holds the key, as translate() hands back the key itself when it finds nothing.
QString selected_text(bool translated, const char *key)
{
	return translated ? QCoreApplication::translate("", key) : lookup_text(key);
}

// Destinations without a chat: custom RTMP (R), the community service (G), Twitter (T).
struct NoChat {
	bool rtmp = false;
	bool community = false;
	bool twitter = false;
	bool other = false;
};

// Folds the active platforms into flags, so two RTMP destinations look the same as one. A service
// type besides 0, 6 and 9 sets other, which checkInvalidTip needs before it shows a toast.
NoChat active_kinds()
{
	NoChat kinds;
	for (const VTOPlatformBase *platform : VTOPlatformApi::instance()->getActivePlatforms()) {
		if (!platform)
			continue;
		switch (platform->getServiceType()) {
		case 0:
			kinds.rtmp = true;
			break;
		case 6:
			kinds.community = true;
			break;
		case 9:
			kinds.twitter = true;
			break;
		default:
			kinds.other = true;
		}
	}
	return kinds;
}

// The store's map is keyed by UUID; users see their channels by display order.
QList<QVariantMap> sorted_selected_channels()
{
	const QMap<QString, QVariantMap> selected = VTOChannelDataAPI::instance()->getCurrentSelectedChannels(NoType);
	QList<QVariantMap> records = selected.values();
	// A missing order reads as 0. The sort is stable, so records with equal order stay in the
	// map's UUID order and findTabChannel picks the same one on every call.
	std::stable_sort(records.begin(), records.end(), [](const QVariantMap &a, const QVariantMap &b) {
		return a.value(g_displayOrder, 0).toInt() < b.value(g_displayOrder, 0).toInt();
	});
	return records;
}

} // namespace

VTOChatHelper *VTOChatHelper::instance()
{
	static VTOChatHelper helper;
	return &helper;
}

// Must stay ascending and not empty: nextScale searches it with upper_bound and takes neighbours,
// and scaleBoundary treats the first and last entries as the limits.
VTOChatHelper::VTOChatHelper() : steps{75, 85, 100, 115, 125, 150, 175, 200, 250, 300, 400, 500} {}

int VTOChatHelper::getChatIndex(const QVariantMap &record) const
{
	if (record.isEmpty())
		return ChatOther;
	const QString name = record.value(QStringLiteral("fix_platform_name")).toString();
	// A record without a type is read as RTMP and so ends up in the Rtmp tab.
	const int type = record.value(g_data_type, int(RTMPType)).toInt();
	log_info(false, k_module, __FILE__, __LINE__, "platformName = %s", name.toUtf8().constData());
	// Has to come before the ChannelType test, which would otherwise send the RTMP types to Other.
	if (type >= RTMPType)
		return ChatRtmp;
	if (type != ChannelType)
		return ChatOther;
	// Matched exactly, case included. The B2B entry uses the policy's fixed name, whereas
	// findTabChannel looks for the signed-in service's own name in channel_name.
	static const QList<QPair<QString, int>> names = {
		{"Twitch", ChatTwitch},
		{"YouTube", ChatYouTube},
		{"TORVU TV", ChatTorvuTV},
		{"K MOVA", ChatKMova},
		{"Facebook", ChatFacebook},
		{"afreecaTV", ChatAfreecaTV},
		{"Torvu Shopping LIVE", ChatTorvuShopping},
		{k_cloud_b2b, ChatCloudB2B},
		{"ZIBBO", ChatZibbo},
	};
	for (const auto &[known, index] : names)
		if (known == name)
			return index;
	return ChatOther;
}

// Gives a null string for an index outside the table. With lower set, "TORVU TV" becomes
// "torvutv", the form used in object names and icon file names.
QString VTOChatHelper::getTabName(int index, bool lower) const
{
	if (index < 0 || index >= ChatTabCount)
		return {};
	QString name = index == ChatCloudB2B ? cloud_b2b_name() : QString::fromUtf8(k_tabs[index].display);
	if (lower) {
		name = name.toLower().remove(QLatin1Char(' '));
		// The name becomes an object name the style sheets select by, and
		// a service's own name may hold anything.
		name.remove(QRegularExpression(QStringLiteral("[^a-z0-9_-]")));
	}
	return name;
}

QString VTOChatHelper::getPlatformName(int index) const
{
	if (index < 0 || index >= ChatTabCount)
		return {};
	return index == ChatCloudB2B ? cloud_b2b_name() : QString::fromUtf8(k_tabs[index].platform);
}

// Takes any int, since the range is tested first. Rtmp and Other have a row in k_tabs but no page
// to load.
bool VTOChatHelper::hasChatPage(int index)
{
	return index >= 0 && index < ChatTabCount && index != ChatRtmp && index != ChatOther;
}

// YouTube is left out although getChatUrl can fall back to a local page for it, so callers that
// must tell the two apart look at the URL, as getStartupScript does.
bool VTOChatHelper::isLocalChatPage(int index)
{
	switch (index) {
	case ChatAll:
	case ChatFacebook:
	case ChatTorvuTV:
	case ChatKMova:
	case ChatAfreecaTV:
	case ChatTorvuShopping:
	case ChatCloudB2B:
		return true;
	default:
		return false;
	}
}

// What remains after the local list is Twitch, YouTube and Zibbo.
bool VTOChatHelper::isRemoteChatPage(int index)
{
	return hasChatPage(index) && !isLocalChatPage(index);
}

// Null when no YouTube channel is selected, when its platform object does not exist, or when that
// object is of another class.
VTOPlatformYoutube *VTOChatHelper::youtubeOfTab() const
{
	const QVariantMap record = findTabChannel(ChatYouTube);
	if (record.isEmpty())
		return nullptr;
	return qobject_cast<VTOPlatformYoutube *>(
		VTOPlatformApi::instance()->getExistedPlatformById(record.value(g_channelUUID).toString()));
}

// With several channels of one platform the first in display order wins. An empty map means no
// match, or an index such as All that has no platform name.
QVariantMap VTOChatHelper::findTabChannel(int index) const
{
	const QString platform = getPlatformName(index);
	if (platform.isEmpty())
		return {};
	for (const QVariantMap &record : sorted_selected_channels())
		if (record.value(g_data_type, int(RTMPType)).toInt() == ChannelType &&
		    record.value(QStringLiteral("channel_name")).toString() == platform)
			return record;
	return {};
}

// Returns a file URL without a query; callers append "?lang=" and the rest as text.
QString VTOChatHelper::localPageUrl(const QString &fileName)
{
	const QString downloaded = downloaded_chat_folder() + QLatin1Char('/') + fileName;
	QString path = installed_data(QStringLiteral("chat/") + fileName);
	if (QFileInfo::exists(downloaded)) {
		// The page gets the bridge to the studio: only a copy whose download
		// matched the list's digest may stand in for the installed one.
		if (vto::rsm::isItemVerified(k_category, k_library_item))
			path = downloaded;
		else
			log_warn(false, k_module, __FILE__, __LINE__,
				 "downloaded chat page %s not verified by a digest; the installed one is used",
				 fileName.toUtf8().constData());
	}
	return QUrl::fromLocalFile(path).toString();
}

// The folder must be equal, not just a prefix, so a file in a subfolder does not count.
// toLocalFile leaves out the query, so "all.html?lang=en" is judged by its path alone, and
// cleanPath resolves any ".." before the comparison.
bool VTOChatHelper::isOwnChatPageUrl(const QString &url)
{
	const QUrl parsed(url);
	if (!parsed.isLocalFile())
		return false;
	const QString folder = QFileInfo(QDir::cleanPath(parsed.toLocalFile())).absolutePath();
	return folder == installed_data(QStringLiteral("chat")) || folder == downloaded_chat_folder();
}

// An empty string means there is nothing to load: the index has no page, or a user name, channel
// id, host or pattern it needs is missing. The local pages other than YouTube's need nothing from
// record.
std::string VTOChatHelper::getChatUrl(int index, const QVariantMap &record) const
{
	const QString lang = encoded(vto_get_current_language_short_str());
	// platform goes into the query as it is; the callers pass fixed words that need no encoding.
	const auto page = [&lang](const char *file, const QString &platform = {}) {
		QString url = localPageUrl(QString::fromLatin1(file)) + QStringLiteral("?lang=") + lang;
		if (!platform.isEmpty())
			url += QStringLiteral("&platform=") + platform;
		return url;
	};
	QString url;
	switch (index) {
	case ChatAll:
		url = page("all.html");
		break;
	case ChatTwitch: {
		const QString user = record.value(g_userName).toString();
		const QString pattern = g_vtoTwitchChatUrl();
		// The name is percent-encoded before it is put in, so a "/" or "&" in it stays part of the
		// name.
		if (!record.isEmpty() && !user.isEmpty() && !pattern.isEmpty())
			url = pattern.arg(encoded(user));
		break;
	}
	case ChatYouTube: {
		if (record.isEmpty())
			break;
		// The broadcast of the tab's own channel, not of the first YouTube one.
		const VTOPlatformYoutube *youtube = qobject_cast<VTOPlatformYoutube *>(
			VTOPlatformApi::instance()->getExistedPlatformById(record.value(g_channelUUID).toString()));
		const QString id = youtube ? youtube->getSelectID() : QString();
		const QString pattern = g_vtoYoutubeChatRemoteUrl();
		// Without a selected broadcast the tab shows the local page. Its address starts with
		// "file", so getStartupScript adds no login script to it.
		if (id.isEmpty() || pattern.isEmpty())
			url = localPageUrl(QStringLiteral("youtube.html")) + QStringLiteral("?disableScale=1&lang=") +
			      lang;
		else
			url = pattern.arg(encoded(id));
		break;
	}
	case ChatFacebook:
		url = page("mqtt.html", QStringLiteral("FACEBOOK"));
		break;
	case ChatZibbo: {
		const QString id = record.value(g_subChannelId).toString();
		const QString host = g_vtoZibboApiHost();
		// Both values go in with one arg() call, which fills the markers in a single pass; chained
		// calls could take a "%2" inside the first value for a marker.
		if (!id.isEmpty() && !host.isEmpty())
			url = QStringLiteral("%1/live/%2/chat").arg(host, encoded(id));
		break;
	}
	case ChatTorvuTV:
		url = page("torvu.html", QStringLiteral("TORVUTV"));
		break;
	case ChatKMova:
		url = page("torvu.html", QStringLiteral("KMOVA"));
		break;
	case ChatAfreecaTV:
		url = page("mqtt.html", QStringLiteral("AFREECATV"));
		break;
	case ChatTorvuShopping:
		url = page("shopping.html");
		break;
	case ChatCloudB2B:
		// For a service named "My Shop" and language "en" the query reads
		// "?lang=en&platform=ZORP&sub_name=My%20Shop".
		url = page("zorp.html", QStringLiteral("ZORP")) + QStringLiteral("&sub_name=") +
		      encoded(cloud_b2b_name());
		// The service's API on the local back end sends no chat: the page
		// says so instead of staying blank.
		if (const QUrl base(vto::service::backendApiBase());
		    base.isValid() && vto_is_loopback_host(base.host()))
			url += QStringLiteral("&backend=local");
		break;
	default:
		break;
	}
	return url.toStdString();
}

// Returns an empty string when neither copy of the script can be read, which leaves the page
// without a login button.
QString VTOChatHelper::youtubeLoginScript(const QString &pageUrl)
{
	const QString downloaded = vto::rsm::getItemPath(k_category, k_library_item,
							 QStringLiteral("Library_Policy_PC/youtube_add_login_btn.js"));
	QByteArray data;
	// It runs in the signed-in YouTube page: the downloaded copy only when
	// its download matched the list's digest.
	if (QFileInfo::exists(downloaded) && vto::rsm::isItemVerified(k_category, k_library_item)) {
		QFile file(downloaded);
		if (file.open(QIODevice::ReadOnly))
			data = file.readAll();
	}
	// Covers every way the first copy can fail: absent, not verified, unreadable or empty.
	if (data.isEmpty()) {
		QFile file(installed_data(QStringLiteral("webpage/youtube_add_login_btn.js")));
		if (file.open(QIODevice::ReadOnly))
			data = file.readAll();
	}
	QString script = QString::fromUtf8(data);
	if (script.isEmpty())
		return {};
	script.replace(QStringLiteral("%%LOGIN_BTN%%"), QCoreApplication::translate("", "login.login_cap"));
	// Encoded twice so that one decoding on the way still leaves an encoded address: ":" becomes
	// "%3A" and then "%253A".
	const QByteArray twice = QUrl::toPercentEncoding(QString::fromLatin1(QUrl::toPercentEncoding(pageUrl)));
	script.replace(QStringLiteral("<-redirect-url->"), QString::fromLatin1(twice));
	return script;
}

// Local pages are told that the studio is ready. A YouTube page gets the login script if it came
// from the web; for the rest the result is empty and there is nothing to run.
QString VTOChatHelper::getStartupScript(int index, const QString &url) const
{
	if (isLocalChatPage(index))
		return QStringLiteral("sendToVelto('{\"type\":\"onReady\", \"data\": {}}')");
	if (index == ChatYouTube && url.startsWith(QLatin1String("http")))
		return youtubeLoginScript(url);
	return {};
}

QString VTOChatHelper::getTabIconPath(const QString &lowerName, const QString &displayName, int state) const
{
	// Indexed by the distance from ChatOffNormal: four off states, then three on states, which
	// have no "disable". The state constants must stay consecutive in this order. Distance 5 gives
	// "on" and "over", so for "twitch" the file is btn-tab-twitch-on-over.svg.
	static const char *const words[] = {"normal", "over", "click", "disable", "normal", "over", "click"};
	if (state < ChatOffNormal || state > ChatOnClick)
		return {};
	const char *onOff = state >= ChatOnNormal ? "on" : "off";
	const char *word = words[state - ChatOffNormal];
	const QString builtIn =
		QStringLiteral(":/resource/images/chat/btn-tab-%1-%2-%3.svg").arg(lowerName, onOff, word);
	// The built-in path is passed along as the fallback; an empty answer leads to the default
	// icon, which depends on the state but not on the service.
	QString path = getPlatformChatIcon(displayName, state, builtIn);
	if (path.isEmpty())
		path = QStringLiteral(":/resource/images/chat/btn-tab-default-%1-%2.svg").arg(onOff, word);
	// A backslash is an escape character in a style sheet, so a Windows path has to use forward
	// slashes inside url().
	return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// Builds the rules for one tab button, chosen by its status property: "select", "onlyOne" or
// "normal". Qt does not restyle a widget when a property changes, so after setting status the
// button has to be polished again.
QString VTOChatHelper::getTabStyleSheet(const QString &objectName, const QString &lowerName,
					const QString &displayName) const
{
	const auto icon = [&](int state) { return getTabIconPath(lowerName, displayName, state); };
	const QString plain = QStringLiteral("VTOChatDialog #%1 {image:url(\"%2\");}");
	const QString status = QStringLiteral("VTOChatDialog #%1[status=%2] {image:url(\"%3\");}");
	const QString hover = QStringLiteral("VTOChatDialog #%1[status=%2]:hover {image:url(\"%3\");}");
	const QString pressed = QStringLiteral("VTOChatDialog #%1[status=%2]:pressed {image:url(\"%3\");}");
	// The base rule, which also serves a "normal" button that is neither hovered nor pressed, as
	// no status rule covers that case.
	QString sheet = plain.arg(objectName, icon(ChatOffNormal));
	sheet +=
		QStringLiteral("VTOChatDialog #%1:disabled {image:url(\"%2\");}").arg(objectName, icon(ChatOffDisable));
	sheet += status.arg(objectName, QStringLiteral("select"), icon(ChatOnNormal));
	// A lone tab has nothing to switch to, so it keeps the same icon when hovered or pressed.
	sheet += status.arg(objectName, QStringLiteral("onlyOne"), icon(ChatOnNormal));
	sheet += hover.arg(objectName, QStringLiteral("onlyOne"), icon(ChatOnNormal));
	sheet += pressed.arg(objectName, QStringLiteral("onlyOne"), icon(ChatOnNormal));
	// Hover comes before pressed on purpose: a pressed button is usually hovered too, both rules
	// weigh the same, and the later one wins.
	sheet += hover.arg(objectName, QStringLiteral("select"), icon(ChatOnHover));
	sheet += pressed.arg(objectName, QStringLiteral("select"), icon(ChatOnClick));
	sheet += hover.arg(objectName, QStringLiteral("normal"), icon(ChatOffHover));
	sheet += pressed.arg(objectName, QStringLiteral("normal"), icon(ChatOffClick));
	return sheet;
}

// The pair is tested before the single kinds, since either single test would also match it. RTMP
// comes last, so its text appears when neither of the other two is active. With none of the three
// the result is empty.
QString VTOChatHelper::getRtmpPlaceholderText() const
{
	if (VTOChannelDataAPI::instance()->getCurrentSelectedChannels(NoType).isEmpty())
		return selected_text(true, "chat.rtmp.placehoder.nochannel");
	const NoChat k = active_kinds();
	if (k.community && k.twitter)
		return selected_text(false, "Chat.Gavo.And.Twitter.Not.Supported");
	if (k.community)
		return selected_text(false, "Chat.Gavo.Not.Supported");
	if (k.twitter)
		return selected_text(false, "Chat.Twitter.Not.Supported");
	if (k.rtmp)
		return selected_text(true, "chat.rtmp.placehoder.onlyrtmp");
	return {};
}

// Unlike the placeholder, this names RTMP together with the others: RTMP plus Twitter gives
// "Chat.Twitter.And.RTMP.Not.Supported". The result is empty when none of the three kinds is
// active.
QString VTOChatHelper::getInvalidTipText() const
{
	if (VTOChannelDataAPI::instance()->getCurrentSelectedChannels(NoType).isEmpty())
		return selected_text(true, "chat.rtmp.placehoder.nochannel");
	const NoChat k = active_kinds();
	const char *key = nullptr;
	if (k.rtmp)
		key = k.community && k.twitter ? "Chat.Gavo.Twitter.And.RTMP.Not.Supported"
		      : k.community            ? "Chat.Gavo.And.RTMP.Not.Supported"
		      : k.twitter              ? "Chat.Twitter.And.RTMP.Not.Supported"
					       : "Chat.Toast.RTMP.Not.Supported";
	else if (k.community || k.twitter)
		key = k.community && k.twitter ? "Chat.Gavo.And.Twitter.Not.Supported"
		      : k.community            ? "Chat.Gavo.Not.Supported"
					       : "Chat.Twitter.Not.Supported";
	return key ? lookup_text(key) : QString();
}

// True when a relay live is running, at least one destination is of another kind, and there is a
// text to show. With chatless destinations alone it returns false. text is left untouched by the
// first two returns and overwritten after them.
bool VTOChatHelper::checkInvalidTip(QString &text) const
{
	if (!VTOPlatformApi::instance()->isRelayLive())
		return false;
	if (!active_kinds().other)
		return false;
	text = getInvalidTipText();
	return !text.isEmpty();
}

void VTOChatHelper::reportTabShown(int index) const
{
	if (!isLocalChatPage(index))
		return;
	const QString platform = getPlatformName(index);
	// All has no platform name, so it is let through by its index; for other tabs an empty name
	// means nothing is sent.
	if (!platform.isEmpty() || index == ChatAll)
		VTOPlatformApi::instance()->sendWebShowTab(platform, index == ChatAll);
}

// Returns a percentage, 100 when there is no configuration or the user has not set a scale.
int VTOChatHelper::currentScale() const
{
	config_t *config = VTOPlatformApi::globalConfig();
	if (!config || !config_has_user_value(config, "VTOChatFontZoom", "scale"))
		return 100;
	const int stored = int(config_get_int(config, "VTOChatFontZoom", "scale"));
	// An older configuration kept the factor (2 for 200 %).
	return stored > 0 && stored <= 5 ? stored * 100 : stored;
}

// From 100 it gives 115 up and 85 down, and at either end the value stays. For 110, which is no
// step, up gives 115 and down keeps 110. A value above the last step goes to 500 on the way up.
int VTOChatHelper::nextScale(bool increase) const
{
	const int scale = currentScale();
	const auto found = std::find(steps.begin(), steps.end(), scale);
	if (found != steps.end()) {
		if (increase)
			return found + 1 == steps.end() ? scale : *(found + 1);
		return found == steps.begin() ? scale : *(found - 1);
	}
	if (!increase)
		return scale;
	// An edited value between the steps goes to the next step above.
	const auto above = std::upper_bound(steps.begin(), steps.end(), scale);
	return above == steps.end() ? steps.back() : *above;
}

// 1 stands for the largest step, 2 for the smallest and 0 for the rest, values between the steps
// included. showScale depends on these numbers to pick the button it disables.
int VTOChatHelper::scaleBoundary(int scale) const
{
	if (scale == steps.back())
		return 1;
	if (scale == steps.front())
		return 2;
	return 0;
}

// Takes a percentage or an old factor up to 5; both are stored as a percentage, the form nextScale
// looks up. Pages get a factor instead, so 150 is stored as 150 and sent as 1.5.
void VTOChatHelper::sendScale(int scale)
{
	if (scale <= 5)
		scale *= 100;
	const QJsonObject event{{"type", "scale"}, {"data", QJsonObject{{"scaleSize", double(scale) / 100.0}}}};
	// Without a configuration the scale still reaches the pages but is not kept, so currentScale
	// goes on returning 100.
	if (config_t *config = VTOPlatformApi::globalConfig()) {
		config_set_int(config, "VTOChatFontZoom", "scale", scale);
		config_save_safe(config, "tmp", nullptr);
	}
	vto_frontend_call_dispatch_js_event_cb(QStringLiteral("velto_events"),
					       QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Indented)));
	log_info(false, k_chat_module, __FILE__, __LINE__, "VTOChat send font scale size: %d", scale);
}
