/*
 * Readies each TORVU TV case and undoes it afterwards. SetUp starts the fake service, writes its
 * settings to a temporary file, opens the case's cookie file and installs hooks for translation,
 * alerts and login cookies. Platforms are then built from the shared source record, and sign-in
 * passes that same record on. TearDown unhooks everything, because the alert handler and the
 * cookie cache refer to members of the fixture.
 */
#include "torvutv-fixture.hpp"

#include "journal-records.hpp"
#include "shipped-texts.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "config-paths.hpp"
#include "main/config-files.hpp"
#include "main/service-cookies.hpp"

#include <harness/test-env.h>
#include <host-api/settings.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QDir>
#include <QFile>

#include <chrono>
#include <map>
#include <string>

using namespace std::chrono_literals;

namespace {

// The host's alert texts as they ship.
const vto::test::ShippedTexts &shipped_texts()
{
	static const vto::test::ShippedTexts texts;
	return texts;
}

const char *shipped_text(const char *key)
{
	// The caller gets a bare pointer, so the UTF-8 bytes must outlive the call. Map nodes don't
	// move, so adding other keys leaves earlier pointers valid.
	static std::map<std::string, QByteArray> kept;
	// An unknown key returns null and leaves no entry in the map.
	if (!shipped_texts().texts.contains(QLatin1String(key)))
		return nullptr;
	QByteArray &text = kept[key];
	text = shipped_texts().texts.value(QLatin1String(key)).toUtf8();
	return text.constData();
}

} // namespace

void TorvuTVTestAccess::getJson(VTOPlatformTorvuTV *platform, const QUrl &url, VTOPlatformTorvuTV::ApiId apiId,
				bool notifyExpired, bool showAlert, bool useDefaultErrName,
				const VTOPlatformTorvuTV::JsonCallback &onOk,
				const VTOPlatformTorvuTV::FailCallback &onFail, QObject *receiver)
{
	platform->getJson(vto::http::Url(url), "Torvu TV test request", onOk, onFail, receiver, apiId, {},
			  notifyExpired, showAlert, useDefaultErrName, false, QString());
}

namespace torvutv_test {

QString accountCookieText(const vto::services::FakeTorvuTV &fake)
{
	// "a=1; b=2" becomes "a=1" and "b=2" on two lines, with no trailing newline.
	return fake.cookieHeader().split(QStringLiteral("; ")).join(QLatin1Char('\n'));
}

void TorvuTVTest::SetUp()
{
	vto::test::app();
	vto_set_translate_cb(shipped_text);
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
	ASSERT_TRUE(fake.start());
	const QString settingsPath = vto::test::makeTempDir("settings") + "/service-settings.ini";
	QFile file(settingsPath);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	file.write(fake.settingsText());
	// QFile buffers its writes, so the file is closed before the settings are read from it.
	file.close();
	vto::settings::useFile(settingsPath);
	ASSERT_TRUE(open_private_config_file(cookies, "VeltoCast/Cache/cookies.ini"));
	set_login_cookie_cache(cookies);
	vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
		alerts << request;
		return 0x00000400; // OK
	});
	source = {{QStringLiteral("cookie"), accountCookieText(fake)},
		  {QStringLiteral("channel_name"), QStringLiteral("TORVU TV")},
		  {channel_data::g_channelUUID, QStringLiteral("tv-source-uuid")},
		  {channel_data::g_nickName, QStringLiteral("Mina TV")},
		  {channel_data::g_subChannelId, QStringLiteral("ch-1001")}};
}

void TorvuTVTest::TearDown()
{
	VTOPlatformApi::instance()->setPlatformFactory({});
	// The UUID is read from the platform itself, so this runs while the list still holds the
	// pointers.
	for (VTOPlatformTorvuTV *platform : platforms)
		VTOPlatformApi::instance()->onRemoveChannel(platform->getChannelUUID(), {});
	platforms.clear();
	// The emblems and thumbnails the case downloaded into the process's cache.
	const QDir cache(getTmpCacheDir());
	for (const QString &name : cache.entryList({QStringLiteral("torvutv-*")}, QDir::Files))
		QFile::remove(cache.filePath(name));
	vto::alerts::clearHandler();
	vto_set_translate_cb(nullptr);
	set_login_cookie_cache(nullptr);
	vto::settings::useFile({});
	fake.stop();
}

VTOPlatformTorvuTV *TorvuTVTest::makePlatform(const QVariantMap &extra)
{
	QVariantMap record = source;
	// Numbered from the platforms made so far: tv-uuid-1, then tv-uuid-2. This replaces the source
	// record's own UUID.
	record[channel_data::g_channelUUID] = QStringLiteral("tv-uuid-%1").arg(platforms.size() + 1);
	record[channel_data::g_data_type] = int(channel_data::ChannelType);
	record[QStringLiteral("fix_platform_name")] = QStringLiteral("TORVU TV");
	// Applied last, so a case can override any field, even the UUID; the lookup below therefore
	// reads it back from the record.
	for (auto it = extra.cbegin(); it != extra.cend(); ++it)
		record[it.key()] = it.value();
	auto *platform = qobject_cast<VTOPlatformTorvuTV *>(VTOPlatformApi::instance()->getPlatformById(
		record.value(channel_data::g_channelUUID).toString(), record));
	// ASSERT needs a void function, so a failure is only recorded here and the caller receives
	// null.
	EXPECT_NE(platform, nullptr);
	if (platform)
		platforms << platform;
	return platform;
}

QList<QVariantMap> TorvuTVTest::signIn(VTOPlatformTorvuTV *platform, bool clearLiveInfo)
{
	// Shared with the callback, so an answer arriving after the wait has timed out still has a
	// list to go to.
	auto answers = std::make_shared<QList<QList<QVariantMap>>>();
	platform->getAuth(
		QStringLiteral("TORVU TV"), source,
		[answers](const QList<QVariantMap> &records) { answers->append(records); }, clearLiveInfo);
	EXPECT_TRUE(vto::test::waitUntil([answers] { return !answers->isEmpty(); }, 15s));
	return answers->isEmpty() ? QList<QVariantMap>() : answers->first();
}

QString TorvuTVTest::cookiesPath() const
{
	char path[512];
	get_config_path(path, sizeof(path), "VeltoCast/Cache/cookies.ini");
	return QString::fromUtf8(path);
}

QString TorvuTVTest::savedValue(const char *key) const
{
	// Read back from the file, not from the open configuration.
	ConfigFile reread;
	// A file that can't be opened and a missing key both give a null string.
	if (reread.Open(cookiesPath().toUtf8().constData(), CONFIG_OPEN_EXISTING) != CONFIG_SUCCESS)
		return {};
	const char *value = config_get_string(reread, "TorvuTVToken", key);
	return value ? QString::fromUtf8(value) : QString();
}

void TorvuTVTest::saveToken(const QString &accessToken)
{
	config_set_string(cookies, "TorvuTVToken", "access_token", accessToken.toUtf8().constData());
	config_set_string(cookies, "TorvuTVToken", "refresh_token", "saved-refresh");
	config_set_string(cookies, "TorvuTVToken", "token_type", "bearer");
	config_set_int(cookies, "TorvuTVToken", "expires_in", 7200);
	// Without the save, savedValue, which reopens the file, would not see these values.
	ASSERT_EQ(config_save(cookies), CONFIG_SUCCESS);
}

} // namespace torvutv_test
