// Recording benchmark: the CPU cost of the studio's simple-mode recording of
// a 1080p30 scene against obsui_outputs_benchmark_minimal, which drives
// libobs directly with the same scene and encoder settings. Both run at the
// same time, so they share the machine's state. Run by hand:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/tests/bin/obsui_outputs_benchmark_studio [seconds] [rounds]
// Prints both CPU times per round and the ratio studio / minimal.

#include "outputs-benchmark-common.hpp"

#include "main/VTOBasic.h"
#include "main/VTOOutputHandler.h"

#include <util/config-file.h>

#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
#include <vector>

namespace {

// Gives the outputs a profile and a folder without the program's own profile handling. The config
// pointer is borrowed, so the profile must outlive the window.
class BenchWindow : public VTOBasic {
public:
	BenchWindow(config_t *profile, QString folder) : profile(profile), folder(std::move(folder)) {}
	config_t *ProfileConfig() const override { return profile; }
	int ProfileFilePath(char *path, size_t size, const char *file) const override
	{
		// Returns the length the full path needs, which is size or more when the path was cut
		// short.
		return std::snprintf(path, size, "%s/%s", folder.toUtf8().constData(), file);
	}

private:
	config_t *profile;
	QString folder;
};

} // namespace

int main(int argc, char **argv)
{
	QApplication app(argc, argv);
	const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
	const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
	const QString folder = QDir::tempPath() + "/vto-bench-studio";
	QDir().mkpath(folder + "/config");
	QDir().mkpath(folder + "/rec");
	if (!outputs_bench::start_engine((folder + "/config").toStdString())) {
		std::fprintf(stderr, "engine did not start\n");
		return 1;
	}

	ConfigFile profile;
	profile.Open((folder + "/basic.ini").toUtf8().constData(), CONFIG_OPEN_ALWAYS);
	// Simple mode with "Small" quality and x264 is what the minimal program copies by hand. If
	// only one side changes, the ratio no longer compares equal work.
	config_set_string(profile, "Output", "Mode", "Simple");
	config_set_string(profile, "SimpleOutput", "FilePath", (folder + "/rec").toUtf8().constData());
	config_set_string(profile, "SimpleOutput", "RecQuality", "Small");
	config_set_string(profile, "SimpleOutput", "RecEncoder", "x264");
	config_set_string(profile, "SimpleOutput", "StreamEncoder", "x264");
	config_set_string(profile, "SimpleOutput", "RecFormat2", "mkv");
	config_set_int(profile, "SimpleOutput", "RecTracks", 1);
	config_set_int(profile, "SimpleOutput", "ABitrate", 160);
	config_set_int(profile, "SimpleOutput", "VBitrate", 2500);
	config_set_string(profile, "Output", "FilenameFormatting", "bench %CCYY-%MM-%DD %hh-%mm-%ss");
	// Matches the output size start_engine() gives the engine.
	config_set_int(profile, "Video", "OutputCX", outputs_bench::kCx);
	config_set_int(profile, "Video", "OutputCY", outputs_bench::kCy);

	std::vector<double> ratios;
	{
		// Destroyed in reverse order: the window with its outputs goes before the scene, and both
		// go before the engine shuts down and the profile closes.
		outputs_bench::BenchScene scene;
		BenchWindow window(profile, folder);
		window.ResetOutputs();
		BasicOutputHandler *handler = window.OutputHandler()->horizontalHandler();

		// The minimal program has to sit in the same folder as this one.
		const QString minimal = QCoreApplication::applicationDirPath() + "/obsui_outputs_benchmark_minimal";
		for (int round = 0; round < rounds; round++) {
			QProcess other;
			// Returns without waiting for the program to finish, so both recordings run side by
			// side.
			other.start(minimal, {QString::number(seconds)});
			if (!handler->StartRecording()) {
				std::fprintf(stderr, "recording did not start\n");
				return 1;
			}
			// The same one-second warm-up as in the minimal program. cpu_seconds() counts this
			// process only, so the child's work does not enter the studio figure.
			outputs_bench::run_events_for(1000);
			const double cpu0 = outputs_bench::cpu_seconds();
			QElapsedTimer timer;
			timer.start();
			outputs_bench::run_events_for(seconds * 1000);
			const double cpu = outputs_bench::cpu_seconds() - cpu0;
			const double wall = timer.elapsed() / 1000.0;
			handler->StopRecording(false);
			// Allows 30 seconds beyond the measured time for start-up and shutdown, so 10 measured
			// seconds wait at most 40. Qt events of this thread are not handled meanwhile.
			other.waitForFinished((seconds + 30) * 1000);
			// Lets the stopped recording finish before the next round starts one on the same
			// handler.
			outputs_bench::run_events_for(1500);

			double otherCpu = 0, otherWall = 0;
			// The engine logs to the same stream; the figures are the last line.
			const QByteArray out = other.readAllStandardOutput();
			// Cuts off the log before the last "cpu=". When there is none, lastIndexOf() gives -1,
			// max() makes it 0, and the scan below fails on the whole text.
			const QByteArray line = out.mid(std::max<qsizetype>(0, out.lastIndexOf("cpu=")));
			// Both numbers must be read, and a zero CPU time is refused because it is the divisor
			// below.
			if (std::sscanf(line.constData(), "cpu=%lf wall=%lf", &otherCpu, &otherWall) != 2 ||
			    otherCpu <= 0) {
				std::fprintf(stderr, "minimal program gave no figures: %s\n",
					     other.readAllStandardError().constData());
				return 1;
			}
			ratios.push_back(cpu / otherCpu);
			std::printf(
				"round %d: studio cpu %.3f s over %.3f s, minimal cpu %.3f s over %.3f s, ratio %.3f\n",
				round + 1, cpu, wall, otherCpu, otherWall, ratios.back());
			// Shows each round as it ends, even when the output is piped and so buffered.
			std::fflush(stdout);
		}
	}
	// Sorting puts the median at size / 2: index 1 of three rounds, or the upper of the two middle
	// values for an even count. One disturbed round then does not shift the result as it would a
	// mean.
	std::sort(ratios.begin(), ratios.end());
	std::printf("median ratio studio / minimal: %.3f\n", ratios[ratios.size() / 2]);
	obs_shutdown();
	return 0;
}
