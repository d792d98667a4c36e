// The shared ingest: nginx tells it which key publishes, and a fake's
// stream with that key turns active, its broadcast starts and ends with it.

#include "fake-youtube.h"
#include "ingest.h"

#include <harness/ffprobe.h>
#include <harness/process.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>

#include <chrono>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using vto::services::FakeYoutube;
using vto::services::Ingest;

namespace {

// Blocks until the reply finishes or ten seconds pass, and looks at neither the HTTP status nor
// the network error. A body that is not a JSON object gives an empty object, so a failed call
// shows up as an empty id or address in the checks that follow.
const QJsonObject post(QNetworkAccessManager &network, const QString &url, const QJsonObject &body)
{
	QNetworkRequest request{QUrl(url)};
	request.setRawHeader("Authorization", "Bearer token-a");
	request.setRawHeader("Content-Type", "application/json");
	std::unique_ptr<QNetworkReply> reply(network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
	vto::test::waitUntil([&] { return reply->isFinished(); }, 10s);
	return QJsonDocument::fromJson(reply->readAll()).object();
}

// Sends a generated 160x90 picture as H.264 in FLV. With -re ffmpeg reads its input at its natural
// speed, so a length of "1" keeps the stream up for about one second instead of sending it in a
// burst.
vto::test::ProcessResult publish(const QString &url, const QString &seconds)
{
	return vto::test::runProcess("ffmpeg",
				     {"-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
				      "testsrc=size=160x90:rate=15", "-t", seconds, "-c:v", "libx264", "-preset",
				      "ultrafast", "-f", "flv", url},
				     30s);
}

TEST(ServicesIngest, PublishCallsReachTheFakeAndMoveItsStreamAndBroadcast)
{
	vto::test::app();
	Ingest *ingest = Ingest::shared();
	ASSERT_TRUE(ingest) << "nginx-rtmp did not start";
	// The ingest is shared by the whole program, so keys from other tests may still be listed. The
	// exact comparison of published keys further down needs an empty start.
	ingest->clearPublished();
	FakeYoutube youtube;
	ASSERT_TRUE(youtube.start());
	youtube.setIngest(ingest);
	// The access token has to match the Authorization header that post() sends.
	youtube.addChannel({"UCa", "token-a", "refresh-a"});
	QNetworkAccessManager network;
	// Keeps the requests away from any proxy set up on the machine, as the fake runs locally.
	network.setProxy(QNetworkProxy::NoProxy);

	const QJsonObject stream =
		post(network, youtube.apiBaseUrl() + "/liveStreams?part=snippet,cdn,contentDetails,status",
		     {{"snippet", QJsonObject{{"title", "s"}}},
		      {"cdn",
		       QJsonObject{{"frameRate", "variable"}, {"ingestionType", "rtmp"}, {"resolution", "variable"}}}});
	const QString streamId = stream.value("id").toString();
	const QJsonObject ingestion = stream["cdn"]["ingestionInfo"].toObject();
	ASSERT_EQ(ingestion.value("ingestionAddress").toString(), ingest->url("live"));
	const QString key = ingestion.value("streamName").toString();
	// The two auto flags matter: the test itself never asks for a change of the broadcast's state,
	// so only the stream's start and end can move it on.
	const QString broadcastId =
		post(network, youtube.apiBaseUrl() + "/liveBroadcasts?part=snippet,status,contentDetails",
		     {{"snippet", QJsonObject{{"title", "b"}, {"scheduledStartTime", "2030-01-01T00:00:00Z"}}},
		      {"status", QJsonObject{{"privacyStatus", "private"}}},
		      {"contentDetails", QJsonObject{{"enableAutoStart", true}, {"enableAutoStop", true}}}})
			.value("id")
			.toString();
	// The answer is dropped; the "ready" check below shows whether the binding worked.
	post(network,
	     youtube.apiBaseUrl() + "/liveBroadcasts/bind?part=status&id=" + broadcastId + "&streamId=" + streamId, {});
	ASSERT_EQ(youtube.broadcast(broadcastId)["status"]["lifeCycleStatus"].toString(), "ready");

	// A key the fake does not know is let through and noted by the ingest only.
	const vto::test::ProcessResult stranger = publish(ingest->url("live") + "/stranger-key", "0.3");
	ASSERT_EQ(stranger.exitCode, 0) << stranger.err.toStdString();
	const vto::test::ProcessResult published =
		publish(ingestion.value("ingestionAddress").toString() + "/" + key, "1");
	ASSERT_EQ(published.exitCode, 0) << published.err.toStdString();

	// Waits because the publish call arrives on another thread. Comparing the whole list also
	// proves that the stranger's key was not taken up by the fake.
	EXPECT_TRUE(vto::test::waitUntil([&] { return youtube.publishedKeys() == QStringList{key}; }, 5s))
		<< youtube.publishedKeys().join(",").toStdString();
	// The order is fixed, since the second ffmpeg is started only after the first has exited.
	EXPECT_EQ(ingest->published(), (QStringList{"stranger-key", key}));
	// The end of publishing comes as its own call once the connection closed.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return youtube.stream(streamId)["status"]["streamStatus"].toString() == "inactive"; }, 5s));
	// Checked without waiting, so the broadcast must already be complete by the time its stream
	// reads inactive.
	EXPECT_EQ(youtube.broadcast(broadcastId)["status"]["lifeCycleStatus"].toString(), "complete")
		<< "auto start took it live, auto stop ended it";

	const std::optional<vto::test::ProbeResult> probe =
		vto::test::ffprobe(ingest->server().recordingPath(key, "live"));
	ASSERT_TRUE(probe);
	const vto::test::ProbedStream *video = probe->firstOf("video");
	ASSERT_TRUE(video);
	// 160 is the width of the test picture from publish(), which ties the recording to what was
	// sent.
	EXPECT_EQ(video->width, 160);
}

} // namespace
