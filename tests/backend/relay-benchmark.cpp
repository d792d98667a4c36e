// Not a test, run by hand: the local back end's relay of one live to N
// channels against ffmpeg copying the same stream to the same channels
// ("-c copy", one process a channel, as a relay without nginx would run it).
// Both take a 1080p30 stream an ffmpeg publishes from a file at its own
// pace; every channel is an nginx on 127.0.0.1 with a reader that notes
// when each packet arrives. Printed side by side, a line a figure:
//   NAME: RELAY FLOOR RATIO
// CPU seconds per minute of the relay (all its nginx) and of the copies
// (all the ffmpeg processes), divided by the channels, and the delay each
// adds to a publish straight to a channel (the median over the packets of
// arrival minus timestamp, less the same of the direct path).
//
//   backend-relay-benchmark [--seconds N] [--channels 1,2,4]

#include <velto-backend/backend.h>
#include <velto-backend/email-accounts.h>

#include <harness/rtmp-server.h>
#include <harness/test-env.h>
#include <libwebfetch/webfetch.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

double cpu_seconds(qint64 pid)
{
	const QByteArray stat = vto::test::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
	const qsizetype close = stat.lastIndexOf(')');
	const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
	if (fields.size() < 13)
		return 0.0;
	// utime and stime, fields 14 and 15 of the line.
	return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

// A reader of a channel that notes, for every packet, when it came
// against its timestamp, on the benchmark's clock.
class Reader {
public:
	Reader(const QString &url, const QElapsedTimer &clock) : clock(clock)
	{
		process.setProcessChannelMode(QProcess::SeparateChannels);
		QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] { read(); });
		// Line by line, as the packets come.
		process.start("stdbuf", {"-oL", "ffprobe", "-v", "error", "-fflags", "nobuffer", "-select_streams", "v",
					 "-show_entries", "packet=pts_time", "-of", "csv=p=0", url});
	}
	~Reader()
	{
		process.kill();
		process.waitForFinished(3000);
	}
	// Arrival minus timestamp, in milliseconds.
	std::vector<double> lags() const { return seen; }

private:
	void read()
	{
		const double now = double(clock.nsecsElapsed()) / 1e6;
		buffer += process.readAllStandardOutput();
		qsizetype end;
		while ((end = buffer.indexOf('\n')) >= 0) {
			bool ok = false;
			const double pts = buffer.left(end).trimmed().toDouble(&ok);
			buffer.remove(0, end + 1);
			if (ok)
				seen.push_back(now - pts * 1000.0);
		}
	}

	const QElapsedTimer &clock;
	QProcess process;
	QByteArray buffer;
	std::vector<double> seen;
};

// Lets the event loop run for a while: the readers and the back end live on it.
void pause(std::chrono::milliseconds length)
{
	QEventLoop loop;
	QTimer::singleShot(length, &loop, &QEventLoop::quit);
	loop.exec();
}

double median(std::vector<double> values)
{
	if (values.empty())
		return 0.0;
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

struct Figures {
	double cpuPerMinute = 0.0; // for the channels together
	double lagMs = 0.0;        // median over the channels' packets, from the publisher's start
	int packets = 0;
};

// The stream published from the file to `to`, with readers on the
// channels; the CPU of the processes `load` names while it runs.
Figures run(const QString &file, const QString &to, const std::vector<QString> &channels, int seconds,
	    const std::function<std::vector<qint64>()> &load)
{
	QElapsedTimer clock;
	clock.start();
	std::vector<std::unique_ptr<Reader>> readers;
	for (const QString &channel : channels)
		readers.push_back(std::make_unique<Reader>(channel, clock));
	// The readers wait for the stream's first packets.
	pause(500ms);
	QProcess publisher;
	const double startMs = double(clock.nsecsElapsed()) / 1e6;
	publisher.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-re", "-i", file, "-t",
				   QString::number(seconds), "-c", "copy", "-f", "flv", to});
	publisher.waitForStarted(5000);
	// Measured over the stream's middle: no start or end.
	pause(2s);
	std::vector<qint64> pids = load();
	double before = 0.0;
	for (qint64 pid : pids)
		before += cpu_seconds(pid);
	QElapsedTimer measured;
	measured.start();
	pause(std::chrono::seconds(std::max(1, seconds - 4)));
	double after = 0.0;
	for (qint64 pid : pids)
		after += cpu_seconds(pid);
	const double minutes = double(measured.elapsed()) / 60000.0;
	vto::test::waitUntil([&] { return publisher.state() == QProcess::NotRunning; },
			     std::chrono::seconds(seconds + 20));
	Figures figures;
	figures.cpuPerMinute = minutes > 0 ? (after - before) / minutes : 0.0;
	std::vector<double> all;
	for (const auto &reader : readers) {
		const std::vector<double> lags = reader->lags();
		all.insert(all.end(), lags.begin(), lags.end());
	}
	figures.packets = int(all.size());
	figures.lagMs = median(all) - startMs;
	return figures;
}

void print(const char *name, double relay, double floor, const char *unit)
{
	std::printf("%s: %.3f %.3f %.2f%s\n", name, relay, floor, floor > 0 ? relay / floor : 0.0, unit);
	std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
	QTemporaryDir home;
	qputenv("HOME", home.path().toUtf8());
	qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
	QCoreApplication app(argc, argv);
	const QStringList args = app.arguments();
	int seconds = 30;
	QList<int> counts{1, 2, 4};
	if (const qsizetype at = args.indexOf("--seconds"); at > 0 && at + 1 < args.size())
		seconds = std::max(8, args[at + 1].toInt());
	if (const qsizetype at = args.indexOf("--channels"); at > 0 && at + 1 < args.size()) {
		counts.clear();
		for (const QString &n : args[at + 1].split(','))
			if (n.toInt() > 0)
				counts << n.toInt();
	}

	// The studio's stream as a file, encoded once: what is measured is copying.
	const QString file = home.path() + "/live.flv";
	QProcess encode;
	encode.start("ffmpeg", {"-hide_banner",
				"-loglevel",
				"error",
				"-f",
				"lavfi",
				"-i",
				"testsrc2=size=1920x1080:rate=30",
				"-f",
				"lavfi",
				"-i",
				"sine=frequency=440",
				"-t",
				QString::number(seconds + 5),
				"-c:v",
				"libx264",
				"-preset",
				"veryfast",
				"-b:v",
				"6000k",
				"-g",
				"60",
				"-pix_fmt",
				"yuv420p",
				"-c:a",
				"aac",
				"-b:a",
				"160k",
				"-f",
				"flv",
				file});
	if (!encode.waitForFinished(600000) || encode.exitCode() != 0) {
		std::fprintf(stderr, "backend-relay-benchmark: ffmpeg could not make the stream\n");
		return 1;
	}

	vto::backend::Backend backend;
	if (!backend.useDataFolder(home.path() + "/backend") || backend.start() <= 0) {
		std::fprintf(stderr, "backend-relay-benchmark: the back end did not start\n");
		return 1;
	}
	backend.setPasswordIterations(2);
	const vto::backend::AccountAnswer account = backend.accounts().signUp({{"email", "bench@example.com"},
									       {"password", "Bench#2024pw"},
									       {"nickname", "Bench"},
									       {"agreement", true}});
	QByteArray session;
	for (const QByteArray &cookie : account.setCookies)
		if (cookie.startsWith("QUIB_SES="))
			session = cookie.left(cookie.indexOf(';'));

	std::printf("stream: 1920x1080 30 fps, 6000 kb/s h264 + aac, %d s a run\n", seconds);
	for (const int n : counts) {
		std::vector<std::unique_ptr<vto::test::RtmpServer>> servers;
		for (int i = 0; i < n; ++i) {
			servers.push_back(std::make_unique<vto::test::RtmpServer>());
			if (!servers.back()->start())
				return 1;
		}
		const auto channelUrl = [&](int i, const QString &key) { return servers[i]->url("live") + "/" + key; };

		// Straight to one channel: the delay of no relay at all.
		std::vector<QString> direct{channelUrl(0, "direct")};
		const Figures plain = run(file, direct.front(), direct, seconds, [] { return std::vector<qint64>{}; });

		// Through the back end's relay.
		QJsonArray list;
		std::vector<QString> relayed;
		for (int i = 0; i < n; ++i) {
			list.append(QJsonObject{{"platform", "CUSTOM"},
						{"streamUrl", servers[i]->url("live")},
						{"streamKey", QStringLiteral("relayed-%1").arg(i)}});
			relayed.push_back(channelUrl(i, QStringLiteral("relayed-%1").arg(i)));
		}
		std::optional<QJsonObject> started;
		vto::http::Request start;
		start.method(vto::http::Request::Post)
			.url(QUrl(backend.baseUrl() + "/live/start"))
			.body(QJsonObject{{"livePlatformList", list}})
			.rawHeader("Cookie", session + "; QUIB_CHK=bench")
			.hmacKey(vto::backend::testGatewayKey())
			.workInMainThread()
			.timeout(15000)
			.result([&](const vto::http::Reply &reply) {
				started = QJsonDocument::fromJson(reply.data()).object();
			});
		vto::http::request(start);
		vto::test::waitUntil([&] { return started.has_value(); }, 20s);
		const QString publish = started ? started->value("publishUrl").toString() : QString();
		if (publish.isEmpty()) {
			std::fprintf(stderr, "backend-relay-benchmark: the relay did not start\n");
			return 1;
		}
		const Figures relay = run(file, publish, relayed, seconds, [&] {
			const QList<qint64> ids = backend.relayProcessIds();
			return std::vector<qint64>(ids.begin(), ids.end());
		});

		// ffmpeg copying the same stream from an nginx to each channel.
		vto::test::RtmpServer source;
		if (!source.start())
			return 1;
		std::vector<std::unique_ptr<QProcess>> copies;
		std::vector<QString> copied;
		for (int i = 0; i < n; ++i) {
			auto copy = std::make_unique<QProcess>();
			copy->start("ffmpeg",
				    {"-hide_banner", "-loglevel", "error", "-i", source.url("live") + "/source", "-c",
				     "copy", "-f", "flv", channelUrl(i, QStringLiteral("copied-%1").arg(i))});
			copied.push_back(channelUrl(i, QStringLiteral("copied-%1").arg(i)));
			copies.push_back(std::move(copy));
		}
		const Figures floor = run(file, source.url("live") + "/source", copied, seconds, [&] {
			std::vector<qint64> pids;
			for (const auto &copy : copies)
				pids.push_back(copy->processId());
			return pids;
		});
		for (const auto &copy : copies) {
			copy->kill();
			copy->waitForFinished(3000);
		}
		backend.stop();
		backend.start();

		std::printf("channels: %d (packets read: direct %d, relay %d, copies %d)\n", n, plain.packets,
			    relay.packets, floor.packets);
		print("cpu seconds per minute per channel", relay.cpuPerMinute / n, floor.cpuPerMinute / n, "");
		print("delay added (ms)", relay.lagMs - plain.lagMs, floor.lagMs - plain.lagMs, "");
	}
	return 0;
}
