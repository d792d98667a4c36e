// The local back end's relay of a live with several channels: real nginx
// servers on 127.0.0.1 as the channels, ffmpeg as the studio's one stream,
// and the live's status messages as the back end's broker carries them.

#include <velto-backend/backend.h>
#include <velto-backend/email-accounts.h>

#include <harness/ffprobe.h>
#include <harness/frames.h>
#include <harness/mqtt-broker.h>
#include <harness/process.h>
#include <harness/rtmp-server.h>
#include <harness/test-env.h>
#include <libwebfetch/webfetch.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTcpSocket>

#include <memory>
#include <optional>

#include <signal.h>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace relay_test {
namespace {

// A test starts a live for a list of channels through signed HTTP requests, then has ffmpeg
// publish to an address built from the one the start returned. The outcome is read from three
// sides: the status messages the MQTT subscriber has gathered, the recordings and logs of the RTMP
// servers that act as channels, and the process, port and folders of the relay. The fixture's
// SetUp has to fill in the session and the subscriber before a request is posted. In the messages
// a channel goes by its simulcastSeq, which counts up from 201 in the order of the list given to
// startLive.
const QColor k_red(255, 0, 0);

struct Answer {
	// Stays -1 when no reply came within the wait, so a comparison with an expected HTTP status
	// fails.
	int status = -1;
	QJsonObject json;
};

bool process_alive(qint64 pid)
{
	// Signal 0 delivers nothing and just asks whether the pid exists. The test for pid > 0 has to
	// come first: kill() with 0 addresses the caller's own process group, and 0 is what value(0)
	// yields for an empty list of relay processes. An exited child that has not been reaped still
	// counts as alive here, so false means it was reaped too.
	return pid > 0 && ::kill(pid_t(pid), 0) == 0 && QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

bool port_refuses(int port)
{
	QTcpSocket socket;
	socket.connectToHost(QHostAddress::LocalHost, quint16(port));
	// A timeout counts as a refusal as well, since what is returned is whether no connection came
	// about within half a second.
	return !socket.waitForConnected(500);
}

QByteArray command_line(qint64 pid)
{
	// The kernel separates the arguments with NUL bytes here, so a search through the bytes finds
	// text within one argument but not across two.
	return vto::test::readFile(QStringLiteral("/proc/%1/cmdline").arg(pid));
}

class RelayTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		data = vto::test::makeTempDir("backend-data");
		// The tests later search this folder for channel keys and for relay folders left behind.
		ASSERT_TRUE(backend.useDataFolder(data));
		backend.setPasswordIterations(2);
		ASSERT_GT(backend.start(), 0);
		QString why;
		ASSERT_TRUE(backend.startLiveBroker(&why)) << why.toStdString();
		// A session the back end gave out, as the studio holds one.
		const vto::backend::AccountAnswer signedUp = backend.accounts().signUp({{"email", "relay@example.com"},
											{"password", "Relay#2024pw"},
											{"nickname", "Relay"},
											{"agreement", true}});
		ASSERT_EQ(signedUp.status, 200);
		// A Set-Cookie value has attributes after its first semicolon, while a Cookie header takes
		// the bare pair: "QUIB_SES=abc; Path=/" is kept as "QUIB_SES=abc".
		for (const QByteArray &cookie : signedUp.setCookies)
			if (cookie.startsWith("QUIB_SES="))
				session = cookie.left(cookie.indexOf(';'));
		ASSERT_FALSE(session.isEmpty());
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeServiceSettings(settings));
		// The broker's port, user and password are taken from the written file, so the subscriber
		// connects with just what a reader of that file would have. The trailing # in its topic
		// matches the status topics of all lives, whatever their number.
		const QSettings written(settings, QSettings::IniFormat);
		mqttPort = written.value("mqtt/port").toInt();
		ASSERT_TRUE(subscriber.start(mqttPort, written.value("mqtt/user").toString(),
					     written.value("mqtt/password").toString(), "velto/live/#"));
	}
	void TearDown() override
	{
		// A test that stopped at a failed ASSERT can leave its ffmpeg running, so each one is
		// killed and waited for before its QProcess is deleted.
		for (QProcess *publisher : publishers) {
			publisher->kill();
			publisher->waitForFinished(5000);
			delete publisher;
		}
		// The last test of this fixture has already stopped the back end itself, so stop() has to
		// bear a second call.
		backend.stop();
	}

	// A signed live request as the studio sends it.
	Answer post(const QString &path, const QJsonObject &body)
	{
		// The callback holds its own share of the answer. Were it to capture a local by reference,
		// a reply that came after the wait below had given up would write to a dead stack frame.
		auto answer = std::make_shared<std::optional<Answer>>();
		vto::http::Request request;
		request.method(vto::http::Request::Post)
			.url(QUrl(backend.baseUrl() + path))
			.body(body)
			.rawHeader("Cookie", session + "; QUIB_CHK=chk-1")
			.hmacKey(vto::backend::testGatewayKey())
			.workInMainThread()
			.timeout(15000)
			.result([answer](const vto::http::Reply &reply) {
				*answer = Answer{reply.statusCode(), QJsonDocument::fromJson(reply.data()).object()};
			});
		vto::http::request(request);
		// The wait is longer than the request's own 15 s timeout, which leaves a timed-out request
		// time to report through the callback first.
		vto::test::waitUntil([&] { return answer->has_value(); }, 20s);
		return answer->value_or(Answer{});
	}

	static QJsonObject channel(const QString &url, const QString &key)
	{
		return {{"platform", "CUSTOM"}, {"streamUrl", url}, {"streamKey", key}};
	}

	// The live's start: its number and the relay's address.
	std::pair<int, QString> startLive(const QJsonArray &channels)
	{
		const Answer start = post("/live/start", {{"livePlatformList", channels}, {"title", "Relay"}});
		// An ASSERT cannot be used in a function that returns a value. After a failed start the
		// caller goes on with whatever the reply held, which is 0 and an empty address if it had
		// neither field.
		EXPECT_EQ(start.status, 200);
		return {start.json.value("videoSeq").toInt(), start.json.value("publishUrl").toString()};
	}

	// The studio's one stream: red and a tone, for seconds.
	QProcess *publish(const QString &url, int seconds)
	{
		auto *ffmpeg = new QProcess;
		ffmpeg->setProcessChannelMode(QProcess::ForwardedErrorChannel);
		// With -re ffmpeg reads its inputs at their own speed, so a stream of n seconds takes
		// about n seconds of real time, and the tests' clocks and waits rely on that. At 30 frames
		// a second, -g 30 gives a key frame about each second, so a channel that joins midway soon
		// has a picture it can decode.
		ffmpeg->start("ffmpeg", {"-hide_banner",
					 "-loglevel",
					 "error",
					 "-re",
					 "-f",
					 "lavfi",
					 "-i",
					 "color=c=red:s=320x240:r=30",
					 "-f",
					 "lavfi",
					 "-i",
					 "sine=frequency=440",
					 "-t",
					 QString::number(seconds),
					 "-c:v",
					 "libx264",
					 "-preset",
					 "ultrafast",
					 "-g",
					 "30",
					 "-pix_fmt",
					 "yuv420p",
					 "-c:a",
					 "aac",
					 "-f",
					 "flv",
					 url});
		// Appended before the check of the start, so TearDown deletes the process even if ffmpeg
		// could not be started.
		publishers.append(ffmpeg);
		EXPECT_TRUE(ffmpeg->waitForStarted(5000));
		return ffmpeg;
	}
	static bool finished(QProcess *process, std::chrono::milliseconds bound)
	{
		// QProcess updates its state as Qt handles events, so this relies on waitUntil running the
		// event loop while it polls.
		return vto::test::waitUntil([&] { return process->state() == QProcess::NotRunning; }, bound);
	}

	// What the relay said of a channel, in order: "ON_BROADCAST" or the
	// reason it does not reach it.
	QStringList toldOf(int seq, int simulcastSeq) const
	{
		// The list is built afresh from all messages gathered so far, so it can be polled and
		// keeps its order. A channel that went on air and was then refused gives {"ON_BROADCAST",
		// "REFUSED"}. Messages of other lives are dropped by their topic, and one message may hold
		// entries for several channels.
		QStringList told;
		for (const auto &[topic, payload] : subscriber.messages()) {
			if (topic != QStringLiteral("velto/live/%1/priv/status").arg(seq))
				continue;
			const QJsonObject message = QJsonDocument::fromJson(payload).object();
			for (const QJsonValue &value : message.value("statusList").toArray()) {
				const QJsonObject entry = value.toObject();
				if (entry.value("simulcastSeq").toInt() != simulcastSeq)
					continue;
				// A failure to connect is told by its reason. Another status in a message that is
				// not a BROADCAST_STATUS gets a suffix, so it equals none of the words the tests
				// wait for, yet shows in the text of a failed check.
				if (message.value("statusType") == "BROADCAST_STATUS")
					told << entry.value("broadcastStatus").toString();
				else if (entry.value("broadcastStatus") == "CANNOT_CONNECT_TO_SERVER")
					told << entry.value("failReason").toString();
				else
					told << entry.value("broadcastStatus").toString() + " (ends the whole live)";
			}
		}
		return told;
	}
	bool waitTold(int seq, int simulcastSeq, const QString &what, std::chrono::milliseconds bound = 20s) const
	{
		// This looks through the whole history, so it is also true for a status that a later one
		// has replaced. Tests that care about the order look at the positions in toldOf instead.
		return vto::test::waitUntil([&] { return toldOf(seq, simulcastSeq).contains(what); }, bound);
	}

	// The stream a server recorded: h264 and aac, and red where it is decoded.
	static void expectRedStream(const vto::test::RtmpServer &server, const QString &key, double minSeconds)
	{
		const QString recording = server.recordingPath(key);
		const auto probe = vto::test::ffprobe(recording);
		// A failed ASSERT leaves this helper but not the test that called it, so the checks after
		// the call still run.
		ASSERT_TRUE(probe) << "nothing recorded for " << key.toStdString() << ": "
				   << vto::test::readFile(server.errorLog()).toStdString();
		ASSERT_NE(probe->firstOf("video"), nullptr);
		ASSERT_NE(probe->firstOf("audio"), nullptr);
		EXPECT_EQ(probe->firstOf("video")->codec, "h264");
		EXPECT_EQ(probe->firstOf("audio")->codec, "aac");
		EXPECT_EQ(probe->firstOf("video")->width, 320) << "copied, not scaled";
		// A lower bound alone: callers pass less than the published length, since a channel misses
		// what was sent before the relay had connected to it.
		EXPECT_GE(probe->duration, minSeconds) << key.toStdString();
		const QList<QImage> frames = vto::test::decodeFrames(recording, 15, 4);
		ASSERT_FALSE(frames.isEmpty());
		EXPECT_EQ(vto::test::firstMismatch(frames, {{QRect(0, 0, 320, 240), k_red}}, 24), "")
			<< key.toStdString();
	}

	QString data;
	vto::backend::Backend backend;
	// post() sends whatever this holds, so a test acts as another account by putting that
	// account's cookie here.
	QByteArray session;
	int mqttPort = 0;
	vto::test::MqttSubscriber subscriber;
	// Owns the processes: publish() adds them and TearDown deletes them, so a test must not delete
	// the pointer it was given.
	QList<QProcess *> publishers;
};

TEST_F(RelayTest, EveryChannelGetsTheCopiedStreamAndTheLivesEndTakesTheRelayDown)
{
	// Both rounds use the same back end, so the second one also finds out whether the first left a
	// relay behind: the count of 1 checked below would then be 2.
	for (const int count : {2, 3}) {
		SCOPED_TRACE(count);
		std::vector<std::unique_ptr<vto::test::RtmpServer>> servers;
		QJsonArray channels;
		for (int i = 0; i < count; ++i) {
			servers.push_back(std::make_unique<vto::test::RtmpServer>());
			ASSERT_TRUE(servers.back()->start()) << servers.back()->errorLog().toStdString();
			channels.append(channel(servers.back()->url("live"), QStringLiteral("channel-key-%1").arg(i)));
		}
		const auto [seq, address] = startLive(channels);
		ASSERT_TRUE(address.startsWith(QStringLiteral("rtmp://127.0.0.1:"))) << address.toStdString();
		ASSERT_EQ(backend.relayCount(), 1);
		// Taken while the live runs, because the process is to be looked up after its relay has
		// gone from the back end's list.
		const qint64 nginx = backend.relayProcessIds().value(0);

		QProcess *studio = publish(address, 6);
		for (int i = 0; i < count; ++i)
			EXPECT_TRUE(waitTold(seq, 201 + i, "ON_BROADCAST"))
				<< toldOf(seq, 201 + i).join(", ").toStdString();
		ASSERT_TRUE(finished(studio, 30s));
		EXPECT_EQ(studio->exitCode(), 0);
		const Answer end = post(QStringLiteral("/live/%1/end").arg(seq), {{"reason", "ended by the user"}});
		EXPECT_EQ(end.status, 200);
		EXPECT_EQ(backend.relayCount(), 0);
		EXPECT_TRUE(vto::test::waitUntil([&] { return !process_alive(nginx); }, 5s));
		EXPECT_TRUE(port_refuses(QUrl(address).port()));
		// Six seconds were published and four are asked for, which leaves two for the relay to
		// reach each channel.
		for (int i = 0; i < count; ++i)
			expectRedStream(*servers[i], QStringLiteral("channel-key-%1").arg(i), 4.0);
	}
	EXPECT_TRUE(QDir(data + "/relay").entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
		<< "no relay folder outlives its live";
}

TEST_F(RelayTest, AServerDownAtTheStartGetsTheLiveOnceUpAndAKilledOneLeavesTheOtherWhole)
{
	vto::test::RtmpServer early;
	vto::test::RtmpServer late;
	ASSERT_TRUE(early.start());
	// Reserving gives the server a port, and so an address to put in the live, while nothing
	// listens there yet. The relay's first attempts are therefore refused.
	ASSERT_GT(late.reservePort(), 0);
	const auto [seq, address] =
		startLive({channel(early.url("live"), "early-key"), channel(late.url("live"), "late-key")});
	// Started right before the publisher, so its time is close to the position in the stream. The
	// steps at 5 and 10 seconds and the share worked out at the end rest on this.
	QElapsedTimer clock;
	clock.start();
	QProcess *studio = publish(address, 16);

	EXPECT_TRUE(waitTold(seq, 201, "ON_BROADCAST"));
	EXPECT_TRUE(waitTold(seq, 202, "REFUSED")) << toldOf(seq, 202).join(", ").toStdString();
	ASSERT_TRUE(vto::test::waitUntil([&] { return clock.elapsed() >= 5000; }, 10s));
	ASSERT_TRUE(late.start());
	const qint64 lateUp = clock.elapsed();
	EXPECT_TRUE(waitTold(seq, 202, "ON_BROADCAST")) << toldOf(seq, 202).join(", ").toStdString();

	// The early one vanishes mid-live: the late one goes on.
	ASSERT_TRUE(vto::test::waitUntil([&] { return clock.elapsed() >= 10000; }, 10s));
	early.stop();
	// The first entry is the ON_BROADCAST awaited above, so a second one means that the relay has
	// noticed the loss.
	EXPECT_TRUE(vto::test::waitUntil([&] { return toldOf(seq, 201).size() >= 2; }, 20s));
	EXPECT_NE(toldOf(seq, 201).value(1), "ON_BROADCAST") << toldOf(seq, 201).join(", ").toStdString();
	ASSERT_TRUE(finished(studio, 40s));
	post(QStringLiteral("/live/%1/end").arg(seq), {{"reason", "ended by the user"}});

	// The early one from the first second, the late one from when it came up to the end.
	expectRedStream(early, "early-key", 8.0);
	// What was left of the 16 s when the late server came up. If that was at 5200 ms, the share is
	// 10.8 s and at least 7.8 s must be recorded; the 3 s between them allow for the relay's next
	// attempt to connect.
	const double lateShare = (16000.0 - double(lateUp)) / 1000.0;
	expectRedStream(late, "late-key", lateShare - 3.0);
	EXPECT_EQ(toldOf(seq, 201).first(), "ON_BROADCAST");
}

TEST_F(RelayTest, AStreamUnderAnotherKeyIsRefusedAndNothingIsRelayed)
{
	vto::test::RtmpServer server;
	ASSERT_TRUE(server.start());
	const auto [seq, address] =
		startLive({channel(server.url("live"), "a-key"), channel(server.url("live"), "b-key")});
	// Keeps everything up to and including the last slash and replaces the last part, which is the
	// key, so port and path still lead to the relay.
	const QString wrong = address.left(address.lastIndexOf('/') + 1) + "guessed-key";
	QProcess *intruder = publish(wrong, 2);
	ASSERT_TRUE(finished(intruder, 30s));
	EXPECT_NE(intruder->exitCode(), 0) << "the relay took a stream under a key it did not make";
	EXPECT_FALSE(QFileInfo::exists(server.recordingPath("a-key")));
	EXPECT_TRUE(toldOf(seq, 201).isEmpty());
}

TEST_F(RelayTest, NoKeyIsInAnArgumentOrLeftInAFileAndTheFoldersAreOwnerOnly)
{
	vto::test::RtmpServer server;
	ASSERT_TRUE(server.start());
	const auto [seq, address] = startLive({channel(server.url("live"), "argument-check-key-1"),
					       channel(server.url("live"), "argument-check-key-2")});
	QProcess *studio = publish(address, 4);
	// Waiting until a channel is on the air means that the relay has its keys in use when the
	// arguments and files are searched.
	EXPECT_TRUE(waitTold(seq, 201, "ON_BROADCAST"));
	const QByteArray relayKey = address.section('/', -1).toUtf8();
	// An empty key would be found in any byte array, and each search below would then fail for the
	// wrong reason.
	ASSERT_FALSE(relayKey.isEmpty());
	const qint64 nginx = backend.relayProcessIds().value(0);
	ASSERT_TRUE(process_alive(nginx));
	for (const QByteArray &secret :
	     {QByteArray("argument-check-key-1"), QByteArray("argument-check-key-2"), relayKey})
		EXPECT_FALSE(command_line(nginx).contains(secret)) << command_line(nginx).toStdString();
	// Nor in anything the back end keeps on disk while the live runs.
	QDirIterator files(data, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
	// The walk takes in hidden files and subfolders, so it covers all that the back end stores
	// under its data folder, not just the relay's part.
	while (files.hasNext()) {
		const QString file = files.next();
		const QByteArray bytes = vto::test::readFile(file);
		for (const QByteArray &secret :
		     {QByteArray("argument-check-key-1"), QByteArray("argument-check-key-2"), relayKey})
			EXPECT_FALSE(bytes.contains(secret)) << file.toStdString();
	}
	QDirIterator folders(data + "/relay", QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
	while (folders.hasNext()) {
		const QString folder = folders.next();
		struct stat st {};
		ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
		// The mask keeps the set-id and sticky bits along with the permissions, so the mode must
		// be exactly 0700. Folders named tmp are left out of this check.
		if (QFileInfo(folder).fileName() != "tmp")
			EXPECT_EQ(st.st_mode & 07777, 0700) << folder.toStdString();
	}
	ASSERT_TRUE(finished(studio, 30s));
}

TEST_F(RelayTest, ChannelsTheRelayCannotReachAreToldAndTheOthersGoOn)
{
	vto::test::RtmpServer server;
	ASSERT_TRUE(server.start());
	// One channel for each outcome, numbered 201 to 203 in this order: a scheme that is not RTMP,
	// a host name that cannot resolve because .invalid is reserved for that, and a server that is
	// up.
	const auto [seq, address] = startLive({channel("srt://127.0.0.1:9000?streamid=x", "srt-key"),
					       channel("rtmp://no-such-host.invalid/live", "nowhere-key"),
					       channel(server.url("live"), "reached-key")});
	QProcess *studio = publish(address, 5);
	EXPECT_TRUE(waitTold(seq, 201, "NOT_RELAYABLE")) << toldOf(seq, 201).join(", ").toStdString();
	EXPECT_TRUE(waitTold(seq, 202, "NOT_FOUND")) << toldOf(seq, 202).join(", ").toStdString();
	EXPECT_TRUE(waitTold(seq, 203, "ON_BROADCAST"));
	ASSERT_TRUE(finished(studio, 30s));
	expectRedStream(server, "reached-key", 3.0);
}

TEST_F(RelayTest, ASingleStopTakesOneChannelOutAndTheOtherGoesOn)
{
	vto::test::RtmpServer kept;
	vto::test::RtmpServer taken;
	ASSERT_TRUE(kept.start());
	ASSERT_TRUE(taken.start());
	const auto [seq, address] =
		startLive({channel(kept.url("live"), "kept-key"), channel(taken.url("live"), "taken-key")});
	QProcess *studio = publish(address, 12);
	// The channel must be on the air before it is stopped, or there would be no recording to
	// measure below.
	ASSERT_TRUE(waitTold(seq, 202, "ON_BROADCAST"));
	const Answer stop = post(QStringLiteral("/live/%1/simulcast").arg(seq),
				 {{"simulcastSeq", 202}, {"livePlatform", "CUSTOM"}});
	EXPECT_EQ(stop.status, 200);
	ASSERT_TRUE(finished(studio, 30s));
	// Its stream ended then and never came back while the live went on.
	const auto takenProbe = vto::test::ffprobe(taken.recordingPath("taken-key"));
	ASSERT_TRUE(takenProbe);
	// The stop is posted as soon as the channel is on the air, so its recording must be clearly
	// shorter than the 12 s published.
	EXPECT_LT(takenProbe->duration, 9.0);
	const QByteArray log = vto::test::readFile(taken.errorLog());
	// The server logs a line for each publish under this key, so a relay that connected again
	// after the stop would make the count 2.
	EXPECT_EQ(log.count("publish: name='taken-key'"), 1) << log.toStdString();
	expectRedStream(kept, "kept-key", 10.0);
}

TEST_F(RelayTest, AnotherAccountCanNeitherEndNorChangeTheLiveAndTheRelayGoesOn)
{
	vto::test::RtmpServer server;
	ASSERT_TRUE(server.start());
	const auto [seq, address] =
		startLive({channel(server.url("live"), "own-key-1"), channel(server.url("live"), "own-key-2")});
	QProcess *studio = publish(address, 8);
	ASSERT_TRUE(waitTold(seq, 201, "ON_BROADCAST"));
	ASSERT_TRUE(waitTold(seq, 202, "ON_BROADCAST"));
	const qint64 nginx = backend.relayProcessIds().value(0);
	// Kept because post() reads the session from the fixture. It is put back before the owner's
	// requests further down.
	const QByteArray own = session;

	const vto::backend::AccountAnswer other = backend.accounts().signUp({{"email", "other@example.com"},
									     {"password", "Other#2024pw"},
									     {"nickname", "Other"},
									     {"agreement", true}});
	ASSERT_EQ(other.status, 200);
	// Takes the first cookie of the answer for the session cookie, and the next check stops the
	// test if it is another one.
	session = other.setCookies.value(0).left(other.setCookies.value(0).indexOf(';'));
	ASSERT_TRUE(session.startsWith("QUIB_SES=")) << session.toStdString();
	const struct {
		QString path;
		QJsonObject body;
	} anothers[] = {
		{QStringLiteral("/live/%1/simulcast").arg(seq), {{"simulcastSeq", 202}, {"livePlatform", "CUSTOM"}}},
		{QStringLiteral("/live/%1/token").arg(seq), {{"simulcastSeq", 201}, {"accessToken", "yt-1"}}},
		{QStringLiteral("/live/%1/end").arg(seq), {{"reason", "ended by the user"}}},
	};
	for (const auto &[path, body] : anothers) {
		const Answer refused = post(path, body);
		// The answer is 404 with "no such live", so it does not tell the other account that the
		// number is in use.
		EXPECT_EQ(refused.status, 404) << path.toStdString();
		EXPECT_EQ(refused.json.value("message").toString(), "no such live") << path.toStdString();
	}
	EXPECT_EQ(backend.relayCount(), 1);
	EXPECT_TRUE(process_alive(nginx));

	// Its direct lives are its own too.
	const Answer direct = post("/live/direct/v2/start", {{"livePlatform", channel(server.url("live"), "k")}});
	ASSERT_EQ(direct.status, 200);
	const int theirs = direct.json.value("videoSeq").toInt();
	// The roles are now swapped: the first account tries the direct live that the second one has
	// just started.
	session = own;
	EXPECT_EQ(post(QStringLiteral("/live/direct/v2/%1/heartbeat").arg(theirs), {}).status, 404);
	EXPECT_EQ(post(QStringLiteral("/live/direct/v2/%1/end").arg(theirs), {}).status, 404);

	// Both channels get the whole stream, and the live is its owner's to end.
	ASSERT_TRUE(finished(studio, 30s));
	// Exactly one entry in the whole live: the channel went on the air once and did not drop,
	// although the other account had asked for this very channel to be stopped.
	EXPECT_EQ(toldOf(seq, 202), QStringList{"ON_BROADCAST"});
	expectRedStream(server, "own-key-1", 6.0);
	expectRedStream(server, "own-key-2", 6.0);
	EXPECT_EQ(post(QStringLiteral("/live/%1/end").arg(seq), {{"reason", "ended by the user"}}).status, 200);
	EXPECT_EQ(backend.relayCount(), 0);
}

TEST_F(RelayTest, TheRelayEndsSoonAfterItsStreamStopsAndWithTheBackEnd)
{
	vto::test::RtmpServer server;
	ASSERT_TRUE(server.start());
	const auto [seq, address] =
		startLive({channel(server.url("live"), "x-key"), channel(server.url("live"), "y-key")});
	QProcess *studio = publish(address, 3);
	ASSERT_TRUE(finished(studio, 30s));
	// The studio is gone without ending its live (a crash): the relay goes within a few seconds.
	const qint64 nginx = backend.relayProcessIds().value(0);
	// Nobody has posted an end for this live, so the count can fall to 0 only because the relay
	// noticed that its stream was gone.
	EXPECT_TRUE(vto::test::waitUntil([&] { return backend.relayCount() == 0; }, 10s));
	EXPECT_FALSE(process_alive(nginx));

	const auto [second, again] =
		startLive({channel(server.url("live"), "x-key"), channel(server.url("live"), "y-key")});
	EXPECT_NE(second, seq);
	EXPECT_NE(again, address) << "a key is made for each live";
	const qint64 next = backend.relayProcessIds().value(0);
	ASSERT_TRUE(process_alive(next));
	// This live has no publisher and was not ended. The checks that follow do not wait, so stop()
	// must have the relay's process gone and its port closed by the time it returns.
	backend.stop();
	EXPECT_FALSE(process_alive(next));
	EXPECT_TRUE(port_refuses(QUrl(again).port()));
}

} // namespace
} // namespace relay_test
