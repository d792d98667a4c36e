// The built program started with --startrecording: once the collection with a
// coloured source is loaded it records, and the file it leaves is readable.

#include <harness/ffprobe.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

using namespace std::chrono_literals;

namespace {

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

QString config_home()
{
	return qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/basic";
}

// The muxer buffers a small, still picture for a long time before the file
// grows, so the file's appearance is what says the recording began.
bool recording_file(const QString &folder, QString *name)
{
	const QFileInfoList files = QDir(folder).entryInfoList({"*.mkv"}, QDir::Files);
	if (files.isEmpty())
		return false;
	*name = files.first().absoluteFilePath();
	return true;
}

TEST(RecordingProgram, StartRecordingSwitchRecordsTheLoadedCollection)
{
	const QString records = vto::test::makeTempDir("program-records");
	const QByteArray profile =
		"[Output]\nMode=Simple\n"
		"[SimpleOutput]\nFilePath=" +
		records.toUtf8() +
		"\nRecFormat2=mkv\nRecQuality=Small\nRecEncoder=x264\nRecAudioEncoder=aac\n"
		"StreamEncoder=x264\nPreset=ultrafast\n"
		"[Video]\nBaseCX=320\nBaseCY=180\nOutputCX=320\nOutputCY=180\nFPSType=1\nFPSInt=30\n";
	ASSERT_TRUE(vto::test::writeFile(config_home() + "/profiles/Untitled/basic.ini", profile));
	const char *collection = R"({
	  "name": "Untitled", "current_scene": "Stage", "current_program_scene": "Stage",
	  "scene_order": [{"name": "Stage"}],
	  "sources": [
	    {"id": "color_source", "versioned_id": "color_source_v3", "name": "Lamp",
	     "settings": {"color": 4281348351, "width": 320, "height": 180}},
	    {"id": "scene", "name": "Stage",
	     "settings": {"items": [{"name": "Lamp", "id": 1, "visible": true}], "id_counter": 1}}
	  ]
	})";
	ASSERT_TRUE(vto::test::writeFile(config_home() + "/scenes/Untitled.json", collection));

	QProcess program;
	ProgramGuard guard{program};
	// A returning user: the studio opens without asking for a sign-in.
	EXPECT_TRUE(vto::test::storeReturningUser());
	program.setProgram(vto::test::programPath());
	program.setArguments({"--startrecording"});
	program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
	program.start();
	ASSERT_TRUE(program.waitForStarted(10000));

	QString file;
	const bool began = vto::test::waitUntil(
		[&] { return program.state() == QProcess::NotRunning || recording_file(records, &file); }, 110s);
	ASSERT_EQ(program.state(), QProcess::Running) << "ended early with " << program.exitCode();
	ASSERT_TRUE(began) << "no recording began in " << records.toStdString();
	vto::test::waitUntil([] { return false; }, 3s);

	::kill(static_cast<pid_t>(program.processId()), SIGTERM);
	ASSERT_TRUE(program.waitForFinished(30000)) << "still running after SIGTERM";

	auto probe = vto::test::ffprobe(file);
	ASSERT_TRUE(probe) << file.toStdString();
	const auto *video = probe->firstOf("video");
	ASSERT_NE(video, nullptr);
	EXPECT_EQ(video->codec, "h264");
	EXPECT_EQ(video->width, 320);
	EXPECT_EQ(video->height, 180);
	EXPECT_GT(probe->duration, 1.0);
}

} // namespace
