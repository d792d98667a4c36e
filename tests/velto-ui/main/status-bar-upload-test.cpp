// The output-quality upload as the local back end receives it, on a faster
// clock: its records and their timing, the latency log of active streams,
// the marker sweep, and nothing while the application exits.

#include "journal-records.hpp"
#include "main/status-bar-raw-output.hpp"

#include "main/VTOBasic.h"
#include "main/VTOBasicStatusBar.h"
#include "main/VTOBasicStatusPanel.h"
#include "main/VTOMainView.h"
#include "window-basic-main-outputs.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <host-api/analog.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/vertical-canvas.h>
#include <velto-backend/backend.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QStorageInfo>

#include <obs.hpp>

#include <algorithm>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace status_upload_test {
namespace {

constexpr int k_fast_interval_ms = 30;

// The record's members as the back end is promised them.
const QStringList k_record_keys{
	"userID",
	"quzoSession",
	"renderFPS",
	"streamBitrate",
	"recordBitrate",
	"unixTime",
	"cpuUsageVelto",
	"cpuUsageTotal",
	"memoryUsing",
	"availableStorage",
	"realRenderFPS",
	"dropRenderFrame",
	"dropEncodeFrame",
	"dropNetworkFrame",
	"dbrStreamBitrate",
	"realStreamBitrate",
	"realRecordBitrate",
	"bufferedVideoDurationMS",
	"recordedDataSizeMB",
	"gpuUsageVelto",
	"gpuUsageTotal",
	"streamOutputFPS",
	"recordOutputFPS",
	"encoderAvgTsMs",
	"interleaveAvgTsMs",
	"encodingEndTsMs",
	"rtmpSendAvgTsMs",
	"totalAvgTsMs",
	"streamNetworkMilliTime",
	"streamOutputFPS_v",
	"dropEncodeFrame_v",
	"dropNetworkFrame_v",
	"realStreamBitrate_v",
	"encoderAvgTsMs_v",
	"interleaveAvgTsMs_v",
	"encodingEndTsMs_v",
	"rtmpSendAvgTsMs_v",
	"totalAvgTsMs_v",
	"streamNetworkMilliTime_v",
};

struct Reports : vto_frontend_general_callbacks {
	void vto_send_analog(AnalogType type, const QVariantMap &fields) override { sent.push_back({type, fields}); }
	std::vector<std::pair<AnalogType, QVariantMap>> sent;
};

class StatusUploadTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		ASSERT_GT(backend.start(), 0);
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeServiceSettings(settings));
		vto::settings::useFile(settings);
		VTOBasicStatusBar::setUploadIntervalMs(k_fast_interval_ms);
		vto_frontend_set_general_callbacks_internal(&reports);
		frame = new VTOMainView;
		window = new VTOBasic(frame);
	}
	void TearDown() override
	{
		vto_set_app_exiting(false);
		delete frame.data();
		vto_frontend_clear_general_callbacks(&reports);
		VTOBasicStatusBar::setUploadIntervalMs(0);
		set_recording_folder_override({});
	}
	VTOBasicStatusBar *bar() const { return frame->bottomStatusBar(); }
	// The bar's own upload, without waiting for its timer.
	void upload() const { QMetaObject::invokeMethod(bar(), "UploadStatus", Qt::DirectConnection); }
	bool received(int count)
	{
		return vto::test::waitUntil([&] { return backend.outputQualityRecords().size() >= count; }, 10s);
	}
	// The bar keeps the timer but the case drives the uploads.
	void showWithoutTimer()
	{
		frame->show();
		ASSERT_NE(bar()->statusUploadTimer(), nullptr);
		bar()->statusUploadTimer()->stop();
	}

	vto::backend::Backend backend;
	Reports reports;
	QPointer<VTOMainView> frame;
	VTOBasic *window = nullptr;
};

TEST_F(StatusUploadTest, RecordsGoOutOnTheClockFromTheFirstShowAndOnlyOneTimerRuns)
{
	EXPECT_EQ(bar()->statusUploadTimer(), nullptr) << "nothing before the first show";
	const qint64 before = QDateTime::currentMSecsSinceEpoch();
	frame->show();
	ASSERT_TRUE(received(4));
	const qint64 after = QDateTime::currentMSecsSinceEpoch();
	QTimer *timer = bar()->statusUploadTimer();
	ASSERT_NE(timer, nullptr);
	EXPECT_EQ(timer->interval(), k_fast_interval_ms);

	const QList<vto::backend::ReceivedRequest> sent =
		backend.requestsTo(vto::backend::Backend::k_output_quality_path);
	ASSERT_GE(sent.size(), 3);
	EXPECT_TRUE(sent[0].signatureOk);
	EXPECT_EQ(sent[0].method, "POST");
	// Each tick's upload goes on its own: under load one may overtake the one
	// before, so the records are put in the order of their clocks.
	QList<QJsonObject> records = backend.outputQualityRecords().mid(0, 4);
	std::sort(records.begin(), records.end(), [](const QJsonObject &a, const QJsonObject &b) {
		return a.value("unixTime").toInteger() < b.value("unixTime").toInteger();
	});
	for (const QJsonObject &record : records) {
		QStringList keys = record.keys();
		keys.sort();
		QStringList expected = k_record_keys;
		expected.sort();
		EXPECT_EQ(keys, expected);
		for (const auto &[a, b] :
		     {std::pair{"dbrStreamBitrate", "streamBitrate"}, std::pair{"realStreamBitrate", "streamBitrate"},
		      std::pair{"realRecordBitrate", "recordBitrate"}})
			EXPECT_EQ(record.value(a), record.value(b)) << a;
		EXPECT_EQ(record.value("bufferedVideoDurationMS").toInt(-1), 0);
		const qint64 at = record.value("unixTime").toInteger();
		EXPECT_GE(at, before);
		EXPECT_LE(at, after);
	}
	// A late tick may come close to the next one, but never two a tick.
	EXPECT_GE(records[3].value("unixTime").toInteger() - records[0].value("unixTime").toInteger(),
		  3 * k_fast_interval_ms / 2);

	frame->hide();
	frame->show();
	EXPECT_EQ(bar()->statusUploadTimer(), timer) << "a second show starts no second timer";
	int started = 0;
	for (const auto &record : vto::test::journalRecords())
		started += record.value("message", "").rfind("Status upload timer: id=", 0) == 0;
	EXPECT_EQ(started, 1);
}

TEST(OutputQualityRecord, FiguresAreTruncatedAndLatenciesSentInWholeMilliseconds)
{
	VTOBasicStatusData data;
	data.configuredFps = 29.97;
	data.activeFps = 29.99;
	data.streamKbps = 2499.9;
	data.recordKbps = 8000.5;
	data.cpuUsageVelto = 3.9;
	data.cpuUsageTotal = 41.2;
	data.memoryMegabytes = 5'000'000'000.7; // beyond 32 bits
	data.freeDiskMegabytes = 123456.9;
	data.recordMegabytes = 4'294'967'296ull;
	data.renderLaggedFrames = 7;
	data.encodeSkippedFrames = 8;
	data.streamDroppedFrames = 9;
	data.streamSendTimeMs = 12.25;
	data.streamLatency = {1'999'999, 2'000'000, 3'500'000, 999'999, 10'000'000};
	data.streamLatencyV = {4'000'001, 0, 0, 0, 1'999'999};
	data.streamKbpsV = 1500.8;
	data.streamSendTimeMsV = 0.5;

	const QJsonObject record = output_quality_record(data, "hashed-user", "session-1", 1'700'000'000'123);
	const struct {
		const char *key;
		double value;
	} table[] = {
		{"renderFPS", 29},
		{"realRenderFPS", 29},
		{"streamBitrate", 2499},
		{"dbrStreamBitrate", 2499},
		{"recordBitrate", 8000},
		{"realRecordBitrate", 8000},
		{"cpuUsageVelto", 3},
		{"cpuUsageTotal", 41},
		{"memoryUsing", 5'000'000'000},
		{"availableStorage", 123456},
		{"recordedDataSizeMB", 4'294'967'296.0},
		{"dropRenderFrame", 7},
		{"dropEncodeFrame", 8},
		{"dropNetworkFrame", 9},
		{"encoderAvgTsMs", 1},
		{"interleaveAvgTsMs", 2},
		{"encodingEndTsMs", 3},
		{"rtmpSendAvgTsMs", 0},
		{"totalAvgTsMs", 10},
		{"streamNetworkMilliTime", 12.25},
		{"encoderAvgTsMs_v", 4},
		{"totalAvgTsMs_v", 1},
		{"realStreamBitrate_v", 1500},
		{"streamNetworkMilliTime_v", 0.5},
		{"unixTime", 1'700'000'000'123.0},
	};
	for (const auto &c : table)
		EXPECT_EQ(record.value(c.key).toDouble(), c.value) << c.key;
	EXPECT_EQ(record.value("userID").toString(), "hashed-user");
	EXPECT_EQ(record.value("quzoSession").toString(), "session-1");
}

TEST_F(StatusUploadTest, TheSweepReportsAndRemovesExecutableMarkersOnly)
{
	const QString folder = VTOBasicStatusBar::markerFolder();
	for (const char *name : {"cam.exe.txt", "notes.txt", "tool.EXE.txt"})
		ASSERT_TRUE(vto::test::writeFile(folder + "/" + name, {}));
	showWithoutTimer();
	upload();
	EXPECT_FALSE(QFile::exists(folder + "/cam.exe.txt"));
	EXPECT_TRUE(QFile::exists(folder + "/notes.txt"));
	EXPECT_TRUE(QFile::exists(folder + "/tool.EXE.txt")) << "the match is case-sensitive";
	ASSERT_EQ(reports.sent.size(), 1u);
	EXPECT_EQ(int(reports.sent[0].first), 7);
	EXPECT_EQ(reports.sent[0].second, (QVariantMap{{"targetProcessName", "cam.exe"}}));
	upload();
	EXPECT_EQ(reports.sent.size(), 1u) << "a removed marker is reported once";
}

TEST_F(StatusUploadTest, AnExitingApplicationSendsAndSweepsNothing)
{
	const QString marker = VTOBasicStatusBar::markerFolder() + "/cam.exe.txt";
	ASSERT_TRUE(vto::test::writeFile(marker, {}));
	showWithoutTimer();
	vto_set_app_exiting(true);
	upload();
	EXPECT_TRUE(QFile::exists(marker));
	EXPECT_TRUE(reports.sent.empty());
	const auto warned = vto::test::findMessage(vto::test::journalRecords(),
						   "Invalid invoking in VTOBasicStatusBar::UploadStatus");
	ASSERT_FALSE(warned.is_null());
	EXPECT_EQ(warned["module"], "main/main-menu");

	// A later upload arrives alone: the one before was never sent.
	vto_set_app_exiting(false);
	upload();
	ASSERT_TRUE(received(1));
	EXPECT_EQ(backend.requestsTo(vto::backend::Backend::k_output_quality_path).size(), 1);
}

// Fault: the total was the program's own share.
TEST_F(StatusUploadTest, TheTotalIsTheWholeMachineBesideABusyProcess)
{
	showWithoutTimer();
	QProcess busy;
	busy.start("/bin/sh", {"-c", "while :; do :; done"});
	ASSERT_TRUE(busy.waitForStarted(5000));
	const double one_cpu = 100.0 / std::max(1u, std::thread::hardware_concurrency());
	bar()->UpdateCPUUsage();
	const bool busyEnough = vto::test::waitUntil(
		[&] {
			bar()->UpdateCPUUsage();
			return bar()->statusData().cpuUsageTotal >= std::max(2.0, one_cpu * 0.6);
		},
		5s);
	upload();
	busy.kill();
	busy.waitForFinished(5000);
	ASSERT_TRUE(busyEnough) << bar()->statusData().cpuUsageTotal;
	ASSERT_TRUE(received(1));
	const QJsonObject record = backend.outputQualityRecords().first();
	EXPECT_GT(record.value("cpuUsageTotal").toInt(), record.value("cpuUsageVelto").toInt())
		<< "total " << record.value("cpuUsageTotal").toInt() << ", own "
		<< record.value("cpuUsageVelto").toInt();
}

// Fault: the free space was measured only while the panel was shown.
TEST_F(StatusUploadTest, TheFreeSpaceIsSentWithThePanelNeverShown)
{
	const QString folder = vto::test::makeTempDir("records");
	set_recording_folder_override(folder.toStdString());
	showWithoutTimer();
	bar()->UpdateCPUUsage();
	upload();
	ASSERT_TRUE(received(1));
	EXPECT_EQ(window->getStatusPanel(), nullptr);
	const double expected = double(QStorageInfo(folder).bytesAvailable()) / (1024.0 * 1024.0);
	const double sent = double(backend.outputQualityRecords().first().value("availableStorage").toInteger());
	EXPECT_GT(sent, 0.0);
	EXPECT_NEAR(sent, expected, expected * 0.01 + 64.0);
}

class StatusUploadLatencyTest : public StatusUploadTest {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		engine = true;
		ASSERT_TRUE(vto::test::resetVideo(320, 180));
		vto::test::registerRawTestOutput();
		StatusUploadTest::SetUp();
	}
	void TearDown() override
	{
		for (OBSOutputAutoRelease *output : {&horizontal, &vertical}) {
			horizontal_output_set().Remove(*output);
			vertical_output_set().Remove(*output);
			vto::test::stopRawTestOutput(*output);
		}
		if (engine) {
			StatusUploadTest::TearDown();
			vto_set_dual_output_on(false);
			vto::test::shutdownEngine();
		}
	}
	obs_output_t *startOutput(OBSOutputAutoRelease &holder, OutputSet &set, const char *name)
	{
		if (!vto::test::startRawTestOutput(holder, name))
			return nullptr;
		set.Publish(OutputSlot::Stream, holder);
		return holder;
	}
	static int latencyLogs(const char *prefix)
	{
		int count = 0;
		for (const auto &record : vto::test::journalRecords()) {
			const std::string message = record.value("message", "");
			if (message.find(prefix) != std::string::npos && record.value("module", "") == "main/output")
				++count;
		}
		return count;
	}

	bool engine = false;
	OBSOutputAutoRelease horizontal;
	OBSOutputAutoRelease vertical;
};

TEST_F(StatusUploadLatencyTest, EveryTenthUploadLogsTheActiveStreamsLatencies)
{
	const struct {
		const char *name;
		bool dual;
		int vertical;
	} table[] = {{"horizontal only", false, 0}, {"dual output", true, 1}};
	ASSERT_NE(startOutput(horizontal, horizontal_output_set(), "upload horizontal"), nullptr);
	showWithoutTimer();
	int horizontalSeen = 0;
	int verticalSeen = 0;
	for (const auto &c : table) {
		SCOPED_TRACE(c.name);
		if (c.dual) {
			ASSERT_TRUE(vto_set_dual_output_on(true, 180, 320));
			ASSERT_NE(startOutput(vertical, vertical_output_set(), "upload vertical"), nullptr);
		}
		for (int i = 0; i < 9; ++i)
			upload();
		EXPECT_EQ(latencyLogs("-statistics_send_log -> rtmp_total_latency_ms: 0\n"), horizontalSeen);
		upload();
		EXPECT_EQ(latencyLogs("-statistics_send_log -> rtmp_total_latency_ms: 0\n"), ++horizontalSeen);
		verticalSeen += c.vertical;
		EXPECT_EQ(latencyLogs("-statistics_send_log_vertical -> rtmp_total_latency_ms: 0\n"), verticalSeen);
	}
	vto::test::Record logged;
	for (const auto &record : vto::test::journalRecords())
		if (logged.is_null() &&
		    record.value("message", "").find("-statistics_send_log -> ") != std::string::npos)
			logged = record;
	ASSERT_FALSE(logged.is_null());
	EXPECT_EQ(logged["fields"]["totalAvgTsMs"], "0");
	EXPECT_EQ(logged["fields"]["rtmpQueueAvgTsMs"], "0");
	EXPECT_NE(std::string(logged["message"]).find("streamNetworkMilliTime: 0.000000ms"), std::string::npos);
	ASSERT_TRUE(received(20));
}

} // namespace
} // namespace status_upload_test
