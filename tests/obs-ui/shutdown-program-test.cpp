// The built program's close: what a new user's first close leaves behind,
// the outputs it stops, and the exit watchdog cutting a hung shutdown short.

#include "journal-records.hpp"

#include <harness/ffprobe.h>
#include <harness/process.h>
#include <harness/rtmp-server.h>
#include <harness/test-env.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOToplevelView.h>

#include <gtest/gtest.h>

#include <util/config-file.h>
#include <util/util.hpp>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QWidget>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

using vto::test::Record;

struct ProgramGuard {
	QProcess &process;
	~ProgramGuard()
	{
		if (process.state() != QProcess::NotRunning) {
			process.kill();
			process.waitForFinished(5000);
		}
	}
};

QString config_dir()
{
	return qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast";
}

QStringList log_files()
{
	QStringList files;
	for (const QFileInfo &info :
	     QDir(config_dir() + "/logs").entryInfoList({"*.log"}, QDir::Files, QDir::Time | QDir::Reversed))
		files << info.absoluteFilePath();
	return files;
}

// The records of every run so far, oldest run first.
std::vector<Record> all_records()
{
	std::vector<Record> records;
	for (const QString &file : log_files()) {
		std::vector<Record> more = vto::test::recordsOfFile(file);
		records.insert(records.end(), more.begin(), more.end());
	}
	return records;
}

bool logged(const std::vector<Record> &records, const std::string &prefix)
{
	for (const Record &record : records)
		if (record.value("message", "").rfind(prefix, 0) == 0)
			return true;
	return false;
}

const Record *find_prefix(const std::vector<Record> &records, const std::string &prefix)
{
	for (const Record &record : records)
		if (record.value("message", "").rfind(prefix, 0) == 0)
			return &record;
	return nullptr;
}

void start(QProcess &program, const QStringList &args = {},
	   const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
	   const QString &path = vto::test::programPath())
{
	// A returning user: the studio opens without asking for a sign-in.
	EXPECT_TRUE(vto::test::storeReturningUser());
	program.setProgram(path);
	program.setArguments(args);
	program.setProcessEnvironment(env);
	program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
	program.start();
}

// The records a run's log gains, read from where the last look ended:
// parsing the whole log on every poll took more CPU than the studio it
// waited for.
class LogFollower {
public:
	// The newest log once there are more than logs_before.
	explicit LogFollower(int logs_before = -1) : logsBefore(logs_before) {}
	// True once a record whose message starts with prefix was written.
	bool seen(const std::string &prefix)
	{
		read();
		return std::any_of(messages.begin(), messages.end(),
				   [&](const std::string &message) { return message.rfind(prefix, 0) == 0; });
	}

private:
	void read()
	{
		if (path.isEmpty()) {
			const QStringList files = log_files();
			if (logsBefore < 0 || files.size() <= logsBefore)
				return;
			path = files.last();
		}
		QFile file(path);
		if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
			return;
		const QByteArray more = file.readAll();
		// Only lines with their line end are records.
		const qsizetype end = more.lastIndexOf('\n');
		if (end < 0)
			return;
		offset += end + 1;
		for (const QByteArray &line : more.left(end).split('\n'))
			if (!line.isEmpty())
				messages.push_back(Record::parse(line.toStdString()).value("message", ""));
	}

	int logsBefore;
	QString path;
	qint64 offset = 0;
	std::vector<std::string> messages;
};

// Up, with the frame on screen (its show event lays out the side bar).
bool wait_until_shown(QProcess &program, int logs_before)
{
	LogFollower log(logs_before);
	return vto::test::waitUntil(
		[&] {
			if (program.state() == QProcess::NotRunning)
				return true;
			return log.seen("modules loaded: ") && log.seen("AdjustSideBarMenu");
		},
		90s);
}

// The records from the start of the shutdown on, with their times: what a
// failed close was doing.
std::string shutdown_story(const std::vector<Record> &records)
{
	std::string story;
	bool shutting = false;
	for (const Record &record : records) {
		const std::string message = record.value("message", "");
		shutting = shutting || message.find("==== Shutting down") != std::string::npos;
		if (shutting)
			story += "\n" + record.value("time", "") + " " + message;
	}
	return story.empty() ? "no shutdown was logged" : story;
}

// For runs that check the close alone: a small, slow canvas keeps the
// software renderer from taking cores while the studio runs.
bool write_small_video_profile()
{
	return vto::test::writeFile(config_dir() + "/basic/profiles/Untitled/basic.ini",
				    "[General]\nName=Untitled\n"
				    "[Video]\nBaseCX=320\nBaseCY=180\nOutputCX=320\nOutputCY=180\n"
				    "BaseCXV=180\nBaseCYV=320\nOutputCXV=180\nOutputCYV=320\n"
				    "FPSType=2\nFPSNum=10\nFPSDen=1\n");
}

// The frame's place as a close saves it, at the frame's least size: the
// software renderer draws the preview each frame, so a smaller frame costs
// less while a case that checks the close waits.
QByteArray small_frame_geometry()
{
	vto::test::app();
	QWidget frame;
	frame.setGeometry(0, 0, 975, 633);
	return vto::ui::toplevelView_saveGeometry(&frame).toBase64();
}

void terminate(QProcess &program)
{
	::kill(static_cast<pid_t>(program.processId()), SIGTERM);
}

TEST(ShutdownProgram, ANewUsersCloseSavesTheDefaultSceneAndTheWindowFlagsForTheNextRun)
{
	{
		QProcess program;
		ProgramGuard guard{program};
		start(program);
		ASSERT_TRUE(program.waitForStarted(10000));
		ASSERT_TRUE(wait_until_shown(program, 0)) << "not shown within the bound";
		ASSERT_EQ(program.state(), QProcess::Running) << "ended early with " << program.exitCode();
		ASSERT_TRUE(logged(all_records(), "No scene file found, creating default scene"));

		terminate(program);
		ASSERT_TRUE(program.waitForFinished(30000)) << "still running after SIGTERM";
		EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
		EXPECT_EQ(program.exitCode(), 0);
		EXPECT_TRUE(logged(all_records(), "channel store ended"))
			<< "the channel store's threads were not ended";
	}

	const QByteArray saved = vto::test::readFile(config_dir() + "/basic/scenes/Untitled.json");
	ASSERT_FALSE(saved.isEmpty()) << "the close left no collection file";
	const QJsonObject collection = QJsonDocument::fromJson(saved).object();
	const QString current = collection["current_scene"].toString();
	ASSERT_FALSE(current.isEmpty());
	bool sceneSaved = false;
	for (const QJsonValue &source : collection["sources"].toArray())
		sceneSaved = sceneSaved || (source["id"].toString() == "scene" && source["name"].toString() == current);
	EXPECT_TRUE(sceneSaved) << saved.toStdString();

	ConfigFile global;
	ASSERT_EQ(global.Open(qPrintable(config_dir() + "/global.ini"), CONFIG_OPEN_EXISTING), CONFIG_SUCCESS);
	// 30.2.3, packed as major x 2^24 + minor x 2^16 + patch.
	EXPECT_EQ(config_get_int(global, "General", "LastVersion"), 503447555);
	for (const char *key : {"DockState", "DocksLocked", "SideDocks", "PreviewEnabled"})
		EXPECT_TRUE(config_has_user_value(global, "BasicWindow", key)) << key;
	EXPECT_TRUE(config_get_bool(global, "BasicWindow", "PreviewEnabled"));

	// The next run reads what the close wrote.
	QProcess again;
	ProgramGuard guard{again};
	start(again);
	ASSERT_TRUE(again.waitForStarted(10000));
	ASSERT_TRUE(wait_until_shown(again, 1)) << "not shown within the bound";
	const std::vector<Record> second = vto::test::recordsOfFile(log_files().last());
	EXPECT_FALSE(logged(second, "No scene file found")) << "the saved collection was not found";
	EXPECT_TRUE(logged(second, "- scene '" + current.toStdString() + "':"));
	terminate(again);
	ASSERT_TRUE(again.waitForFinished(30000));
	EXPECT_EQ(again.exitCode(), 0);
}

struct HoldCase {
	const char *name;
	bool released;
};

class ShutdownHold : public testing::TestWithParam<HoldCase> {};

// A step that hangs after the watchdog was armed: the process ends with the
// time-out's status, which the daemon does not take for a clean exit.
TEST_P(ShutdownHold, TheWatchdogEndsAHungShutdownOnlyWhenItHangs)
{
	const QString release = vto::test::makeTempDir("hold") + "/release";
	if (GetParam().released) {
		ASSERT_TRUE(vto::test::writeFile(release, "go"));
	}
	ASSERT_TRUE(write_small_video_profile());
	// The studio built with a shutdown step that waits for the release file.
	QProcess program;
	ProgramGuard guard{program};
	start(program, {release}, QProcessEnvironment::systemEnvironment(),
	      vto::test::buildPath(OBSUI_HELD_SHUTDOWN_PROGRAM));
	ASSERT_TRUE(program.waitForStarted(10000));
	ASSERT_TRUE(wait_until_shown(program, 0));
	ASSERT_EQ(program.state(), QProcess::Running);
	EXPECT_NE(vto_get_temp_sharememory(shared_values::k_daemon_sm_key), "over");

	QElapsedTimer clock;
	clock.start();
	terminate(program);
	if (!GetParam().released) {
		LogFollower log(0);
		ASSERT_TRUE(vto::test::waitUntil(
			[&] { return program.state() == QProcess::NotRunning || log.seen("the shutdown waits for"); },
			30s));
		// Left by the accepted close for the daemon, read by another process.
		EXPECT_EQ(vto_get_temp_sharememory(shared_values::k_daemon_sm_key), "over");
	}
	ASSERT_TRUE(program.waitForFinished(60000)) << "still running";
	const std::vector<Record> records = all_records();
	const Record *timeout = find_prefix(records, "VELTO exit timeout");
	if (GetParam().released) {
		EXPECT_EQ(program.exitCode(), 0);
		EXPECT_EQ(timeout, nullptr);
		EXPECT_EQ(vto_get_temp_sharememory(shared_values::k_daemon_sm_key), "over");
		return;
	}
	EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
	EXPECT_EQ(program.exitCode(), 101);
	EXPECT_GE(clock.elapsed(), 10000) << "the watchdog fired early";
	ASSERT_NE(timeout, nullptr);
	EXPECT_EQ((*timeout)["module"], "main/main-frame");
	EXPECT_EQ((*timeout)["fields"]["exitTimeout"], "4353");
}

INSTANTIATE_TEST_SUITE_P(Steps, ShutdownHold,
			 testing::Values(HoldCase{"held_until_the_end", false}, HoldCase{"released_at_once", true}),
			 [](const testing::TestParamInfo<HoldCase> &info) { return std::string(info.param.name); });

// What users run holds its close for nobody: no variable of its
// environment makes the studio wait in its shutdown.
TEST(ShutdownProgram, TheStudioHasNoHoldInItsShutdown)
{
	QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
	env.insert("VELTOCAST_TEST_HOLD_EXIT", vto::test::makeTempDir("hold") + "/never-made");
	ASSERT_TRUE(write_small_video_profile());
	QProcess program;
	ProgramGuard guard{program};
	start(program, {}, env);
	ASSERT_TRUE(program.waitForStarted(10000));
	ASSERT_TRUE(wait_until_shown(program, 0));
	terminate(program);
	ASSERT_TRUE(program.waitForFinished(60000)) << "still running";
	EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
	EXPECT_EQ(program.exitCode(), 0);
	const std::vector<Record> records = all_records();
	EXPECT_FALSE(logged(records, "the shutdown waits for"));
	EXPECT_EQ(find_prefix(records, "VELTO exit timeout"), nullptr);
}

qint64 record_ms(const Record &record)
{
	return QDateTime::fromString(QString::fromStdString(record.value("time", "")), Qt::ISODateWithMs)
		.toMSecsSinceEpoch();
}

TEST(ShutdownProgram, ClosingWhileRecordingAndStreamingStopsBothAndKeepsTheWholeRecording)
{
	vto::test::RtmpServer server;
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();

	const QString records = vto::test::makeTempDir("records");
	const QString profile = config_dir() + "/basic/profiles/Untitled";
	const QByteArray service =
		QStringLiteral(R"({"type":"rtmp_custom","settings":{"server":"%1","key":"closing-key"}})")
			.arg(server.url())
			.toUtf8();
	ASSERT_TRUE(vto::test::writeFile(profile + "/service.json", service));
	ASSERT_TRUE(vto::test::writeFile(
		profile + "/basic.ini",
		"[General]\nName=Untitled\n[Output]\nMode=Simple\n[SimpleOutput]\nFilePath=" + records.toUtf8() +
			"\nRecFormat2=mkv\nRecQuality=Small\nRecEncoder=x264\n"
			"RecAudioEncoder=aac\nStreamEncoder=x264\nPreset=ultrafast\nVBitrate=500\n"
			"[Video]\nBaseCX=320\nBaseCY=180\nOutputCX=320\nOutputCY=180\n"
			"FPSType=1\nFPSInt=30\n"));
	ASSERT_TRUE(vto::test::writeFile(
		config_dir() + "/global.ini",
		"[General]\nConfirmOnExit=false\n[BasicWindow]\ngeometry=" + small_frame_geometry() + "\n"));

	QProcess program;
	ProgramGuard guard{program};
	start(program, {"--startstreaming", "--startrecording", "--multi"});
	ASSERT_TRUE(program.waitForStarted(10000));

	const QString streamed = server.recordingPath("closing-key");
	QString recording;
	qint64 recordingSeen = 0;
	// The muxer writes the file in large blocks (its size stayed 0 for some
	// 45 s at this quality), so the recording's age is waited for instead:
	// long enough for the length check below to tell a cut-off file.
	constexpr qint64 k_recorded_ms = 5000;
	const bool running = vto::test::waitUntil(
		[&] {
			if (program.state() == QProcess::NotRunning)
				return true;
			if (recording.isEmpty()) {
				const QFileInfoList files = QDir(records).entryInfoList({"*.mkv"}, QDir::Files);
				if (!files.isEmpty()) {
					recording = files.first().absoluteFilePath();
					recordingSeen = QDateTime::currentMSecsSinceEpoch();
				}
			}
			return !recording.isEmpty() &&
			       QDateTime::currentMSecsSinceEpoch() - recordingSeen >= k_recorded_ms &&
			       QFileInfo(streamed).size() > 20000;
		},
		120s);
	ASSERT_EQ(program.state(), QProcess::Running) << "ended early with " << program.exitCode();
	ASSERT_TRUE(running) << "not recording and streaming within the bound";

	const qint64 closed = QDateTime::currentMSecsSinceEpoch();
	terminate(program);
	ASSERT_TRUE(program.waitForFinished(40000)) << "still running after SIGTERM";
	EXPECT_EQ(program.exitCode(), 0);

	const std::vector<Record> log = all_records();
	const Record *asked = find_prefix(log, "ensureStopOutput : ");
	const Record *done = find_prefix(log, "ensureStopOutput .end: ");
	ASSERT_NE(asked, nullptr);
	ASSERT_NE(done, nullptr);
	// replay buffer, recording, live status, virtual camera
	EXPECT_EQ((*asked)["message"], "ensureStopOutput : 0 1 0 0");
	EXPECT_EQ((*done)["message"], "ensureStopOutput .end: 0 0 0") << "an output still ran";
	EXPECT_LT(record_ms(*done) - record_ms(*asked), 15000);
	EXPECT_TRUE(logged(log, "obs exit event causes stopping the push stream"));

	auto probe = vto::test::ffprobe(recording);
	ASSERT_TRUE(probe) << recording.toStdString();
	ASSERT_NE(probe->firstOf("video"), nullptr);
	EXPECT_NE(probe->firstOf("audio"), nullptr);
	// Everything up to the close, not a cut-off file.
	EXPECT_GE(probe->duration, (closed - recordingSeen) / 1000.0 - 1.0);
	auto stream = vto::test::ffprobe(streamed);
	ASSERT_TRUE(stream);
	EXPECT_NE(stream->firstOf("video"), nullptr);
}

// A collection whose nested scene holds a great many sources keeps libobs' destroy
// thread busy after the window has gone; the engine must not shut down under
// it, or both free the same scenes.
TEST(ShutdownProgram, ALargeNestedCollectionIsTakenApartBeforeTheEngineShutsDown)
{
	ASSERT_TRUE(write_small_video_profile());
	{
		QProcess first;
		ProgramGuard guard{first};
		start(first);
		ASSERT_TRUE(first.waitForStarted(10000));
		ASSERT_TRUE(wait_until_shown(first, 0)) << "not shown within the bound";
		terminate(first);
		ASSERT_TRUE(first.waitForFinished(30000));
		ASSERT_EQ(first.exitCode(), 0);
	}

	{
		ConfigFile global;
		ASSERT_EQ(global.Open(qPrintable(config_dir() + "/global.ini"), CONFIG_OPEN_EXISTING), CONFIG_SUCCESS);
		config_set_string(global, "BasicWindow", "geometry", small_frame_geometry().constData());
		ASSERT_EQ(global.Save(), CONFIG_SUCCESS);
	}

	const QString file = config_dir() + "/basic/scenes/Untitled.json";
	QJsonObject collection = QJsonDocument::fromJson(vto::test::readFile(file)).object();
	ASSERT_FALSE(collection.isEmpty());
	// One nested scene holding many sources: the list shows two scenes, while
	// the nested scene's destruction releases every source on libobs' thread.
	QJsonArray sources;
	QJsonArray innerItems;
	constexpr int nested = 1500;
	for (int i = 0; i < nested; ++i) {
		const QString colour = QStringLiteral("Colour %1").arg(i);
		sources.append(QJsonObject{{"id", "color_source"}, {"name", colour}, {"settings", QJsonObject{}}});
		innerItems.append(QJsonObject{{"name", colour}, {"id", i + 1}});
	}
	sources.append(
		QJsonObject{{"id", "scene"}, {"name", "Inner"}, {"settings", QJsonObject{{"items", innerItems}}}});
	sources.append(QJsonObject{
		{"id", "scene"},
		{"name", "Main"},
		{"settings", QJsonObject{{"items", QJsonArray{QJsonObject{{"name", "Inner"}, {"id", 1}}}}}}});
	const QJsonArray order{QJsonObject{{"name", "Main"}}, QJsonObject{{"name", "Inner"}}};
	collection["sources"] = sources;
	collection["scene_order"] = order;
	collection["current_scene"] = "Main";
	collection["current_program_scene"] = "Main";
	ASSERT_TRUE(vto::test::writeFile(file, QJsonDocument(collection).toJson(QJsonDocument::Compact)));

	QProcess program;
	ProgramGuard guard{program};
	start(program);
	ASSERT_TRUE(program.waitForStarted(10000));
	ASSERT_TRUE(wait_until_shown(program, 1)) << "not shown within the bound";
	ASSERT_EQ(program.state(), QProcess::Running) << "ended early with " << program.exitCode();
	terminate(program);
	ASSERT_TRUE(program.waitForFinished(60000)) << "still running after SIGTERM";
	const std::vector<Record> records = vto::test::recordsOfFile(log_files().last());
	EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
	EXPECT_EQ(program.exitCode(), 0) << shutdown_story(records);
	EXPECT_TRUE(logged(records, "- scene 'Main':")) << "the nested collection was not loaded";
	EXPECT_FALSE(logged(records, "Double destroy")) << "a source was freed twice";
}

} // namespace
