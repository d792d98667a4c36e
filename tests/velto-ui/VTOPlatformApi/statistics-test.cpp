// The live and recording records as a local back end receives them, with
// the selected channels' names and fields, and the feature-use records by
// type.

#include "journal-records.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/velto/VTOPlatformVelto.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <host-api/settings.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/ChannelDefines.h>
#include <velto-backend/backend.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace channel_data;

namespace statistics_test {
namespace {

// Every channel is made Valid, so the user status alone decides whether it counts as selected. An
// empty id or nick is stored as an empty string, and the records are expected to carry it as such.
QVariantMap channel(const QString &uuid, const QString &name, int dataType, int userStatus, int output,
		    const QString &id, const QString &nick)
{
	return {{g_channelUUID, uuid},
		{g_data_type, dataType},
		{QStringLiteral("channel_name"), name},
		{g_channelStatus, Valid},
		{g_channelUserStatus, userStatus},
		{g_channelDualOutput, output},
		{g_subChannelId, id},
		{g_nickName, nick}};
}

// SetUp() builds in order: engine and video, journal, back end, settings, then channels. The
// server must be running before its settings are written, and the settings must be in use before a
// report is sent. Each test has a Backend of its own, so its request counts start at zero.
class StatisticsTest : public testing::Test {
protected:
	void SetUp() override
	{
		// A report an earlier case of the process sent may still be on its
		// way to a server that case stopped: the counts below are this case's.
		vto::test::app();
		ASSERT_TRUE(VTOPlatformVelto::instance()->waitForPendingAnalogs(20000))
			<< "an earlier report never ended";
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		// TearDown() runs even when SetUp() stops early, so this notes that there is an engine to
		// shut down.
		started = true;
		// This size is what the records are expected to report as the resolution "1280x720".
		ASSERT_TRUE(vto::test::resetVideo(1280, 720));
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		ASSERT_GT(backend.start(), 0);
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeServiceSettings(settings));
		// Not through the environment: the engine's threads read it.
		vto::settings::useFile(settings);

		// The store keeps its records by UUID: this is also their order.
		store = VTOChannelDataAPI::instance();
		// Three channels are enabled and the fourth is not, so the fourth must appear in no
		// record. The first two share a name but differ in type: the RTMP one is reported as
		// "Twitch (C)".
		store->addChannelInfo(
			channel("{1}", "Twitch", ChannelType, Enabled, HorizontalOutput, "tw-1", "Streamer"), false);
		store->addChannelInfo(channel("{2}", "Twitch", RTMPType, Enabled, VerticalOutput, "", ""), false);
		store->addChannelInfo(channel("{3}", "Custom RTMP", RTMPType, Enabled, HorizontalOutput, "", ""),
				      false);
		store->addChannelInfo(channel("{4}", "YouTube", ChannelType, Disabled, HorizontalOutput, "yt", "Off"),
				      false);
		// The store may choose outputs of its own for new channels.
		for (const auto &[uuid, output] :
		     {std::pair{"{1}", HorizontalOutput}, std::pair{"{2}", VerticalOutput},
		      std::pair{"{3}", HorizontalOutput}, std::pair{"{4}", HorizontalOutput}})
			store->setChannelInfoValue<int>(uuid, g_channelDualOutput, output);
	}
	void TearDown() override
	{
		// The reader is static and would otherwise stay in place for the tests that follow.
		VTOPlatformApi::setStreamInfoReaderForTesting({});
		if (store)
			store->clearAll();
		// Dual output is turned off while the engine is still running, so the next case starts
		// with a single output.
		vto_set_dual_output_on(false);
		if (started)
			vto::test::shutdownEngine();
	}

	// The record the back end received last under the path.
	std::optional<QJsonObject> sent(const QString &path, int count)
	{
		// The count is the total for this path since the back end started, not the number of new
		// records: a second report needs 2, or the first one would be returned again. Gives
		// nothing if it has not come within 10 s.
		if (!vto::test::waitUntil([&] { return backend.requestsTo(path).size() >= count; }, 10s))
			return std::nullopt;
		return backend.requestsTo(path).last().json;
	}

	bool started = false;
	// A member, so it goes only after TearDown() has shut the engine down.
	vto::backend::Backend backend;
	VTOChannelDataAPI *store = nullptr;
};

// One report to send and what to look for in it. Keys named in neither list are not checked, so a
// case states only what it is about.
struct Expected {
	const char *name;
	bool live;
	bool dual;
	QString protocol, codec; // what the stream reports
	bool ok;
	QString reason;
	int code;
	// What the record must hold; a null value: the key must be absent.
	QJsonObject has;
	QStringList absent;
};

TEST_F(StatisticsTest, LiveAndRecordingRecordsAsTheirCasesSay)
{
	// The arrays are compared whole, so order and keys count: the channels stand in UUID order,
	// and without dual output an "output" key would already fail the case.
	const QJsonArray horizontalIds{
		QJsonObject{{"platform", "Twitch"}, {"channelId", "tw-1"}, {"channelName", "Streamer"}},
		QJsonObject{{"platform", "Twitch (C)"}, {"channelId", ""}, {"channelName", ""}},
		QJsonObject{{"platform", "Custom RTMP"}, {"channelId", ""}, {"channelName", ""}}};
	const QJsonArray dualIds{
		QJsonObject{{"platform", "Twitch"},
			    {"channelId", "tw-1"},
			    {"channelName", "Streamer"},
			    {"output", "Horizontal"}},
		QJsonObject{{"platform", "Twitch (C)"}, {"channelId", ""}, {"channelName", ""}, {"output", "Vertical"}},
		QJsonObject{
			{"platform", "Custom RTMP"}, {"channelId", ""}, {"channelName", ""}, {"output", "Horizontal"}}};
	const QString names = "Twitch;Twitch (C);Custom RTMP";
	// The protocol depends on both values the stream reports: HEVC turns RTMPS into ERTMP but
	// leaves SRT alone, and H.264 leaves RTMP as it is. An empty protocol drops the codec too,
	// even though "h264" was given. A recording carries neither, whatever the reader returns.
	const Expected cases[] = {
		{"HEVC over RTMPS is enhanced RTMP",
		 true,
		 false,
		 "RTMPS",
		 "hevc",
		 true,
		 {},
		 0,
		 {{"protocol", "ERTMP"},
		  {"videoCodec", "hevc"},
		  {"liveControlType", "Velto"},
		  {"isDualOutput", false},
		  {"platform", names},
		  {"channelIds", horizontalIds},
		  {"resolution", "1280x720"},
		  {"fps", 30},
		  {"live", true},
		  {"isSuccess", true},
		  {"liveDirect", true}},
		 {"failReason", "failCode"}},
		{"HEVC over SRT stays SRT", true, false, "SRT", "hevc", true, {}, 0, {{"protocol", "SRT"}}, {}},
		{"H.264 over RTMP stays RTMP", true, false, "RTMP", "h264", true, {}, 0, {{"protocol", "RTMP"}}, {}},
		{"a failure without reason or code",
		 true,
		 false,
		 "RTMP",
		 "h264",
		 false,
		 {},
		 0,
		 {{"isSuccess", false}},
		 {"failReason", "failCode"}},
		{"a failure with both",
		 true,
		 false,
		 "RTMP",
		 "h264",
		 false,
		 "TimeoutTryAgain",
		 9001,
		 {{"isSuccess", false}, {"failReason", "TimeoutTryAgain"}, {"failCode", 9001}},
		 {}},
		{"an unknown stream leaves protocol and codec out",
		 true,
		 false,
		 "",
		 "h264",
		 true,
		 {},
		 0,
		 {{"liveControlType", "Velto"}},
		 {"protocol", "videoCodec"}},
		{"dual output names each channel's output",
		 true,
		 true,
		 "RTMP",
		 "h264",
		 true,
		 {},
		 0,
		 {{"isDualOutput", true}, {"channelIds", dualIds}},
		 {}},
		{"a recording",
		 false,
		 false,
		 "RTMPS",
		 "hevc",
		 true,
		 {},
		 0,
		 {{"live", false}, {"platform", names}, {"channelIds", horizontalIds}, {"resolution", "1280x720"}},
		 {"protocol", "videoCodec", "liveControlType", "liveDirect", "failReason", "failCode"}},
	};
	// Runs on through all cases, because the back end keeps every record it received on the path.
	int count = 0;
	for (const Expected &c : cases) {
		SCOPED_TRACE(c.name);
		// The vertical canvas is 720 by 1280 in the dual case. The others pass zeros, which also
		// ends the dual output a case before them turned on.
		ASSERT_TRUE(vto_set_dual_output_on(c.dual, c.dual ? 720 : 0, c.dual ? 1280 : 0));
		// The case is captured by copy: the reader stays set until TearDown(), when the table of
		// cases no longer exists.
		VTOPlatformApi::setStreamInfoReaderForTesting([c] {
			return VTOPlatformApi::StreamInfo{c.protocol, c.codec};
		});
		if (c.live)
			VTOPlatformApi::instance()->sendLiveAnalog(c.ok, c.reason, c.code);
		else
			VTOPlatformApi::instance()->sendRecordAnalog(c.ok, c.reason, c.code);
		// Live and recording reports go to the same path, so one count serves both.
		const std::optional<QJsonObject> record = sent("/veltopc/liverecord", ++count);
		ASSERT_TRUE(record.has_value());
		for (auto it = c.has.constBegin(); it != c.has.constEnd(); ++it)
			EXPECT_EQ(record->value(it.key()), it.value()) << it.key().toStdString();
		for (const QString &key : c.absent)
			EXPECT_FALSE(record->contains(key)) << key.toStdString();
		// The counts themselves are left open, but the keys must be there: a missing key reads as
		// undefined, which is not a number.
		EXPECT_TRUE(record->value("sceneCount").isDouble());
		EXPECT_TRUE(record->value("sourceCount").isDouble());
	}
}

TEST_F(StatisticsTest, ALiveLogsEachChannelsStreamInformation)
{
	// The reader reports a full stream from the start, so the missing log lines of the recording
	// are due to its being a recording and not to an unknown stream.
	VTOPlatformApi::setStreamInfoReaderForTesting([] { return VTOPlatformApi::StreamInfo{"RTMP", "h264"}; });
	VTOPlatformApi::instance()->sendRecordAnalog(true, {}, 0);
	// The journal is read only after the record has arrived, so the report has been through its
	// sending by then.
	ASSERT_TRUE(sent("/veltopc/liverecord", 1).has_value());
	int before = 0;
	for (const auto &record : vto::test::journalRecords())
		before += record.value("message", "").rfind("Live stream info:", 0) == 0;
	EXPECT_EQ(before, 0) << "a recording has no stream";

	VTOPlatformApi::instance()->sendLiveAnalog(true, {}, 0);
	// The recording before was the first record on this path, so the live one is the second.
	ASSERT_TRUE(sent("/veltopc/liverecord", 2).has_value());
	std::vector<std::string> platforms;
	for (const auto &record : vto::test::journalRecords()) {
		if (record.value("message", "").rfind("Live stream info:", 0) == 0)
			platforms.push_back(record["fields"].value("livePlatform", ""));
	}
	// One line for each enabled channel, in the order of the store; the disabled one gets none.
	EXPECT_EQ(platforms, (std::vector<std::string>{"Twitch", "Twitch (C)", "Custom RTMP"}));
}

TEST_F(StatisticsTest, FeatureUsesGoToTheirTypesPathAndOtherTypesSendNothing)
{
	VTOPlatformVelto *velto = VTOPlatformVelto::instance();
	// Types 0 and 11 have no path of their own. Waiting with a limit of 0 asks for the state at
	// once, so a report sent for either would show as pending.
	VTOPlatformApi::instance()->sendActionStatistics(0, {{"x", 1}});
	VTOPlatformApi::instance()->sendActionStatistics(11, {{"x", 1}});
	EXPECT_TRUE(velto->waitForPendingAnalogs(0)) << "nothing was sent";

	const struct {
		int type;
		const char *path;
	} cases[] = {{1, "/veltopc/effect/virtualbg"}, {4, "/veltopc/source"}, {10, "/veltopc/errorcode"}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.type);
		VTOPlatformApi::instance()->sendActionStatistics(c.type, {{"sourceType", "Image"}, {"n", c.type}});
		// Each path is used by one case only, so the first record on it is the one just sent.
		const std::optional<QJsonObject> record = sent(c.path, 1);
		ASSERT_TRUE(record.has_value());
		EXPECT_EQ(record->value("sourceType"), "Image");
		EXPECT_EQ(record->value("n"), c.type);
	}
	EXPECT_TRUE(velto->waitForPendingAnalogs(5000));
	// Counted over all paths: the three cases account for every request, so types 0 and 11 did not
	// reach some other path either.
	EXPECT_EQ(backend.requests().size(), 3);
}

// The studio waits for its reports at exit; one the network thread let go
// when it stopped must not keep it waiting.
TEST_F(StatisticsTest, AReportDroppedWhenTheNetworkStopsIsAwaitedNoLonger)
{
	// The connection is made without any code here accepting it, and since nobody reads from it
	// the report stays unanswered.
	QTcpServer silent; // takes the report and never answers
	ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
	const QString settings = vto::test::makeTempDir("silent") + "/service-settings.ini";
	ASSERT_TRUE(backend.writeServiceSettings(settings));
	{
		// In a block of its own, so that QSettings has written the changed value to the file
		// before useFile() names it.
		QSettings file(settings, QSettings::IniFormat);
		file.setValue(vto::settings::k_backend_analytics_url,
			      QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
	}
	vto::settings::useFile(settings);
	VTOPlatformApi::instance()->sendActionStatistics(4, {{"sourceType", "Image"}});
	// The report must really be on its way before the network stops; stopped earlier, this would
	// test a report that never left.
	ASSERT_TRUE(vto::test::waitUntil([&] { return silent.hasPendingConnections(); }, 10s));
	// The counterpart to the last wait: it shows that the report was still awaited just before the
	// shutdown.
	EXPECT_FALSE(VTOPlatformVelto::instance()->waitForPendingAnalogs(0));
	vto::http::shutdown();
	EXPECT_TRUE(VTOPlatformVelto::instance()->waitForPendingAnalogs(5000));
	// Only the analytics address was turned to the silent server, and nothing else may have
	// reached the back end in the meantime.
	EXPECT_TRUE(backend.requests().isEmpty());
}

// Nor one still out when the application ends: its end throws away the
// calls queued to the main thread, the report's among them.
TEST(StatisticsAppEnd, AReportOutWhenTheApplicationEndsIsAwaitedNoLonger)
{
	// This test uses no fixture and no engine, because it ends the application itself and starts
	// it again.
	vto::test::app();
	// Held by pointer so that it can be destroyed in the middle of the test, while the application
	// it depends on still exists.
	auto silent = std::make_unique<QTcpServer>(); // takes the report and never answers
	ASSERT_TRUE(silent->listen(QHostAddress::LocalHost));
	const QString settings = vto::test::makeTempDir("silent") + "/service-settings.ini";
	{
		QSettings file(settings, QSettings::IniFormat);
		file.setValue(vto::settings::k_backend_base_url, QStringLiteral("http://127.0.0.1:9"));
		file.setValue(vto::settings::k_backend_analytics_url,
			      QStringLiteral("http://127.0.0.1:%1").arg(silent->serverPort()));
	}
	vto::settings::useFile(settings);
	VTOPlatformVelto *velto = VTOPlatformVelto::instance();
	// A report left over from an earlier test would make the checks on pending reports below speak
	// of the wrong one.
	ASSERT_TRUE(velto->waitForPendingAnalogs(10000)) << "an earlier report never ended";
	velto->sendAnalog(QStringLiteral("/veltopc/source"), R"({"sourceType":"Image"})", false);
	ASSERT_TRUE(vto::test::waitUntil([&] { return silent->hasPendingConnections(); }, 10s));
	EXPECT_FALSE(velto->waitForPendingAnalogs(0));

	// The server goes before the application, as its socket needs the application's event
	// handling. Nothing is awaited between here and releaseApp(), so the report is still out when
	// the application ends.
	silent.reset();
	vto::test::releaseApp();
	// Starts an application again, for the check below and for the tests that run after this one.
	vto::test::app();
	vto::settings::useFile(QString());
	// Asked with a limit of 0: the report must already be written off, as its queued call was
	// thrown away and no later event could settle it. The instance is fetched anew instead of
	// using the pointer from before the end.
	EXPECT_TRUE(VTOPlatformVelto::instance()->waitForPendingAnalogs(0));
}

} // namespace
} // namespace statistics_test
