// The fake YouTube answers a plain Qt client as the Data API and Google's
// token endpoint would: shapes of the resources the platform reads, the
// bearer per channel, the form decoding of the token request and the
// scripted faults.

#include "fake-youtube.h"

#include <harness/test-env.h>
#include <host-api/settings.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using vto::services::FakeYoutube;
using vto::services::Fault;
using vto::services::YoutubeChannel;

namespace {

// The outcome of one request, copied out of the reply so it can be read after the reply is
// deleted. status stays 0 when no HTTP status line arrived, as after a timeout or a refused
// connection, so a check of the status fails there as well.
struct Answer {
	bool finished = false;
	int status = 0;
	QByteArray body;
	// A body that is no JSON object gives an empty object, so chained lookups end in defaults and
	// the comparison fails instead of the test crashing. The const return type makes json()["key"]
	// pick the reading operator[]; the non-const one hands out a reference into the temporary
	// object and adds the missing key.
	const QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
	// Follows {"error": {"errors": [{"reason": "x"}]}} down to "x". A success body, or an error of
	// another shape, ends in an empty string, because first() on an empty array gives an undefined
	// value. The token endpoint puts a plain string under "error", so its tests read that key
	// directly.
	QString reason() const
	{
		return json()["error"].toObject()["errors"].toArray().first().toObject().value("reason").toString();
	}
};

// gtest builds a new fixture for each test, so each one has its own server, channels, scripted
// faults and request log. Tests may therefore compare the whole log or the whole list of
// broadcasts.
class FakeYoutubeTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		// Without this a proxy configured for the application or the system could take the
		// requests meant for the local server.
		network.setProxy(QNetworkProxy::NoProxy);
		// A fatal failure in SetUp keeps gtest from running the test body, so no test goes on
		// against a server that is not listening.
		ASSERT_TRUE(youtube.start());
		// Each entry is channel id, access token, refresh token. The second channel is there to
		// show that one channel's token does not reach what the other owns.
		youtube.addChannel({"UCfirst", "token-first", "refresh-first"});
		youtube.addChannel({"UCsecond", "token-second", "refresh-second"});
	}

	// The one way to the server for api() and token(). It blocks until the reply has finished or
	// ten seconds have passed, and returns an Answer in both cases; the caller finds a timeout in
	// finished.
	Answer send(const QByteArray &method, const QString &url, const QByteArray &body = {},
		    const QByteArray &bearer = "token-first",
		    const QByteArray &contentType = "application/json;charset=UTF-8")
	{
		QNetworkRequest request{QUrl(url)};
		// An empty bearer leaves the header out altogether instead of sending "Bearer " with
		// nothing after it. The test of a request without a token and the token requests both
		// depend on that.
		if (!bearer.isEmpty())
			request.setRawHeader("Authorization", "Bearer " + bearer);
		if (!body.isEmpty())
			request.setRawHeader("Content-Type", contentType);
		// sendCustomRequest takes any verb with a body, so GET, POST, PUT and DELETE share this
		// path. The reply belongs to the caller, and the unique_ptr deletes it once its status and
		// body have been copied.
		std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method, body));
		Answer answer;
		answer.finished = vto::test::waitUntil([&] { return reply->isFinished(); }, 10s);
		answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
		answer.body = reply->readAll();
		return answer;
	}
	// Calls a Data API route as the first channel unless told otherwise. An empty body object
	// means no body and no Content-Type, so "{}" itself cannot be sent this way; bind, transition,
	// GET and DELETE use that default.
	Answer api(const QByteArray &method, const QString &pathAndQuery, const QJsonObject &body = {},
		   const QByteArray &bearer = "token-first")
	{
		// pathAndQuery is appended as it stands: it brings its own leading slash, and its values
		// must already be encoded for a URL.
		return send(method, youtube.apiBaseUrl() + pathAndQuery,
			    body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact), bearer);
	}
	// Posts the form byte for byte, so encoding it is up to the caller, which lets a test send a
	// badly encoded one. The empty bearer matters: a bearer sent to this endpoint is recorded as a
	// violation.
	Answer token(const QByteArray &form)
	{
		return send("POST", youtube.tokenUrl(), form, {}, "application/x-www-form-urlencoded");
	}
	// A body the insert route accepts as it is. The refusal tests copy it and spoil one section,
	// and privacy goes in unchecked so that "Public" can be sent to be refused.
	static QJsonObject broadcastBody(const QString &privacy = "public")
	{
		return QJsonObject{
			{"snippet",
			 QJsonObject{{"title", "Evening show"}, {"scheduledStartTime", "2030-01-02T03:04:05Z"}}},
			{"status", QJsonObject{{"privacyStatus", privacy}, {"selfDeclaredMadeForKids", false}}},
			{"contentDetails",
			 QJsonObject{{"enableAutoStart", true},
				     {"enableAutoStop", true},
				     {"latencyPreference", "ultraLow"},
				     {"monitorStream", QJsonObject{{"enableMonitorStream", false}}}}}};
	}
	// A body the stream insert accepts with "rtmp"; another type is passed through unchecked, as
	// the refusal test does with "HLS".
	static QJsonObject streamBody(const QString &type = "rtmp")
	{
		return QJsonObject{
			{"snippet", QJsonObject{{"title", "{3f2c}"}}},
			{"cdn",
			 QJsonObject{{"frameRate", "variable"}, {"ingestionType", type}, {"resolution", "variable"}}},
			{"contentDetails", QJsonObject{{"isReusable", false}}}};
	}
	// Returns an empty string when the insert is refused or its answer is no JSON, so a caller
	// that builds on the id has to check it first.
	QString insertBroadcast(const QByteArray &bearer = "token-first")
	{
		return api("POST", "/liveBroadcasts?part=snippet,status,contentDetails", broadcastBody(), bearer)
			.json()
			.value("id")
			.toString();
	}

	QNetworkAccessManager network;
	FakeYoutube youtube;
};

// Walks one broadcast through its requests in order: insert it, insert a stream, bind the two,
// update the video, list both, update the broadcast. Later steps use the ids of earlier ones, so
// the steps whose answers are needed check their status with ASSERT.
TEST_F(FakeYoutubeTest, NewBroadcastChainAnswersInTheApiShapes)
{
	const Answer inserted = api("POST", "/liveBroadcasts?part=snippet,status,contentDetails", broadcastBody());
	ASSERT_TRUE(inserted.finished);
	ASSERT_EQ(inserted.status, 200) << inserted.body.toStdString();
	const QJsonObject broadcast = inserted.json();
	const QString id = broadcast.value("id").toString();
	EXPECT_FALSE(id.isEmpty());
	EXPECT_EQ(broadcast.value("kind").toString(), "youtube#liveBroadcast");
	EXPECT_EQ(broadcast["snippet"]["title"].toString(), "Evening show");
	EXPECT_EQ(broadcast["snippet"]["scheduledStartTime"].toString(), "2030-01-02T03:04:05Z");
	EXPECT_TRUE(broadcast["snippet"]["thumbnails"]["medium"]["url"].toString().startsWith(youtube.baseUrl()));
	EXPECT_EQ(broadcast["status"]["privacyStatus"].toString(), "public");
	// Still "created" because no stream is bound; the bind further down moves it to "ready".
	EXPECT_EQ(broadcast["status"]["lifeCycleStatus"].toString(), "created");
	EXPECT_EQ(broadcast["contentDetails"]["latencyPreference"].toString(), "ultraLow");
	EXPECT_TRUE(broadcast["contentDetails"]["enableAutoStart"].toBool());
	EXPECT_FALSE(broadcast["contentDetails"]["monitorStream"]["enableMonitorStream"].toBool());

	const Answer streamed = api("POST", "/liveStreams?part=snippet,cdn,contentDetails,status", streamBody());
	ASSERT_EQ(streamed.status, 200) << streamed.body.toStdString();
	const QJsonObject stream = streamed.json();
	const QString streamId = stream.value("id").toString();
	const QJsonObject ingestion = stream["cdn"]["ingestionInfo"].toObject();
	EXPECT_FALSE(ingestion.value("streamName").toString().isEmpty());
	EXPECT_TRUE(ingestion.value("ingestionAddress").toString().startsWith("rtmp://127.0.0.1:"));
	EXPECT_TRUE(ingestion.value("rtmpsIngestionAddress").toString().startsWith("rtmps://127.0.0.1:"));
	EXPECT_EQ(stream["cdn"]["ingestionType"].toString(), "rtmp");
	EXPECT_EQ(stream["status"]["streamStatus"].toString(), "ready");
	EXPECT_FALSE(stream["contentDetails"]["isReusable"].toBool());

	// Bind takes both ids from the query and has no body. Its part list leaves out snippet, which
	// the check for a missing snippet below relies on.
	const Answer bound =
		api("POST", "/liveBroadcasts/bind?id=" + id + "&part=id,contentDetails,status&streamId=" + streamId);
	ASSERT_EQ(bound.status, 200) << bound.body.toStdString();
	EXPECT_EQ(bound.json()["contentDetails"]["boundStreamId"].toString(), streamId);
	EXPECT_EQ(bound.json()["status"]["lifeCycleStatus"].toString(), "ready");
	EXPECT_FALSE(bound.json().contains("snippet")) << "only the parts asked for";

	// The broadcast was inserted as "public" and without a description. Sending "unlisted" and a
	// description through /videos gives both a value that can only be read back from the broadcast
	// if the two routes share one resource.
	const QJsonObject videoBody{
		{"id", id},
		{"snippet", QJsonObject{{"title", "Evening show"}, {"description", "Made here"}, {"categoryId", "22"}}},
		{"status",
		 QJsonObject{{"privacyStatus", "unlisted"}, {"selfDeclaredMadeForKids", false}, {"embeddable", true}}}};
	const Answer video = api("PUT", "/videos?part=snippet,status", videoBody);
	ASSERT_EQ(video.status, 200) << video.body.toStdString();
	EXPECT_EQ(video.json()["snippet"]["categoryId"].toString(), "22");
	EXPECT_TRUE(video.json()["status"]["embeddable"].toBool());
	EXPECT_EQ(youtube.broadcast(id)["status"]["privacyStatus"].toString(), "unlisted")
		<< "the broadcast is the same video";

	const Answer listed = api("GET", "/liveBroadcasts?part=contentDetails,snippet,status&id=" + id);
	ASSERT_EQ(listed.status, 200);
	const QJsonArray items = listed.json()["items"].toArray();
	ASSERT_EQ(items.size(), 1);
	EXPECT_EQ(items[0]["snippet"]["description"].toString(), "Made here");
	const Answer streams = api("GET", "/liveStreams?part=status&id=" + streamId + "&maxResults=50");
	ASSERT_EQ(streams.json()["items"].toArray().size(), 1);
	EXPECT_FALSE(streams.json()["items"][0].toObject().contains("cdn"));

	// Names only some of the contentDetails fields. enableAutoStop was inserted as true and is not
	// repeated here, so finding it true afterwards shows that the update merges and does not
	// replace the section.
	const QJsonObject update{
		{"id", id},
		{"contentDetails", QJsonObject{{"latencyPreference", "low"},
					       {"monitorStream", QJsonObject{{"enableMonitorStream", true}}}}},
		{"status", QJsonObject{{"privacyStatus", "private"}}}};
	const Answer updated = api("PUT", "/liveBroadcasts?part=contentDetails,status", update);
	ASSERT_EQ(updated.status, 200) << updated.body.toStdString();
	EXPECT_EQ(updated.json()["contentDetails"]["latencyPreference"].toString(), "low");
	EXPECT_TRUE(updated.json()["contentDetails"]["enableAutoStop"].toBool())
		<< "what the update leaves alone stays";

	// The log is compared whole and in order, so a request added anywhere above must be added here
	// too. Direct calls such as youtube.broadcast() do not appear, since they are not HTTP
	// requests.
	EXPECT_EQ(youtube.routes(),
		  (QStringList{"POST /liveBroadcasts", "POST /liveStreams", "POST /liveBroadcasts/bind", "PUT /videos",
			       "GET /liveBroadcasts", "GET /liveStreams", "PUT /liveBroadcasts"}));
	// The request carried only "token-first"; the fake worked out the channel from it.
	EXPECT_EQ(youtube.requests().first().channelId, "UCfirst");
	EXPECT_TRUE(youtube.violations().isEmpty()) << youtube.violations().join("; ").toStdString();
}

// What YouTube's own site changes while a live runs: the health it reports
// for a stream, the life cycle of a broadcast, a broadcast gone; and a
// stream deleted by its owner.
TEST_F(FakeYoutubeTest, ScriptedHealthLifeCycleAndDeletedStreamsShowInTheAnswers)
{
	// Puts a broadcast into the fake without a request. It comes with a stream already bound and
	// in the state "ready", so the insert and bind steps are not needed here.
	const QString id = youtube.addBroadcast("UCfirst");
	const QString streamId = youtube.broadcast(id)["contentDetails"]["boundStreamId"].toString();
	ASSERT_FALSE(streamId.isEmpty());
	// Each call sends one GET and so uses up one scripted health value; an extra call would shift
	// the expectations that follow.
	const auto health = [&] {
		const Answer answer = api("GET", "/liveStreams?part=status&id=" + streamId);
		return answer.json()["items"][0]["status"]["healthStatus"]["status"].toString();
	};
	EXPECT_EQ(health(), "noData");
	// Two values for three reads: the first gives "good", the second "bad", and the third finds
	// the script at its end and gives "bad" again.
	youtube.scriptHealth(streamId, {"good", "bad"});
	EXPECT_EQ(health(), "good");
	EXPECT_EQ(health(), "bad");
	EXPECT_EQ(health(), "bad") << "the last one stays";
	youtube.setStreamStatus(streamId, "active");
	EXPECT_EQ(api("GET", "/liveStreams?part=status&id=" + streamId).json()["items"][0]["status"]["streamStatus"],
		  QJsonValue("active"));

	const auto lifeCycle = [&] {
		const Answer answer = api("GET", "/liveBroadcasts?part=status&id=" + id);
		const QJsonArray items = answer.json()["items"].toArray();
		return items.isEmpty() ? QString("<none>") : items[0]["status"]["lifeCycleStatus"].toString();
	};
	EXPECT_EQ(lifeCycle(), "ready");
	// These states are set directly and skip the transition route, which has rules of its own
	// about order and refuses, for one, "complete" before "live".
	for (const char *state : {"liveStarting", "revoked", "complete"}) {
		youtube.setLifeCycle(id, state);
		EXPECT_EQ(lifeCycle(), state);
	}

	// The foreign token goes first, while the stream still exists, so its 404 is about ownership.
	// The 204 that follows then also shows that the refused request deleted nothing.
	EXPECT_EQ(api("DELETE", "/liveStreams?id=" + streamId, {}, "token-second").status, 404)
		<< "not the other channel's";
	const Answer deleted = api("DELETE", "/liveStreams?id=" + streamId);
	EXPECT_EQ(deleted.status, 204) << deleted.body.toStdString();
	EXPECT_TRUE(deleted.body.isEmpty());
	EXPECT_TRUE(youtube.stream(streamId).isEmpty());
	EXPECT_FALSE(youtube.streamIds().contains(streamId));
	// Deleting twice is an error, not a quiet success: the id is unknown by now.
	EXPECT_EQ(api("DELETE", "/liveStreams?id=" + streamId).status, 404);

	youtube.removeBroadcast(id);
	EXPECT_EQ(lifeCycle(), "<none>") << "an empty list, as for a broadcast deleted on YouTube";
}

// The list routes page as YouTube does, filter by state and channel, and
// refuse what it refuses.
TEST_F(FakeYoutubeTest, ListsPageByStateAndCategoriesComeByRegion)
{
	// Seven broadcasts titled "0" to "6", with their ids kept in the order of adding. The pages
	// must later give exactly this list, which checks order, gaps and repeats at once.
	QStringList upcoming;
	for (int i = 0; i < 7; ++i)
		upcoming << youtube.addBroadcast("UCfirst", {{"snippet", QJsonObject{{"title", QString::number(i)}}}});
	// This one and the second channel's broadcast below are decoys: the upcoming list must still
	// count 7, not 8 or 9.
	const QString live = youtube.addBroadcast("UCfirst", {{"status", QJsonObject{{"lifeCycleStatus", "live"}}}});
	youtube.addBroadcast("UCsecond");

	QStringList seen;
	QString token;
	QList<int> pageSizes;
	// With 7 items at 3 a page the sizes are 3, 3 and 1. The last page has no nextPageToken, which
	// reads as an empty string and ends the loop; the limit of five pages ends it when a token
	// keeps coming back.
	do {
		const Answer page = api("GET", "/liveBroadcasts?part=id,snippet&broadcastStatus=upcoming&maxResults=3" +
						       (token.isEmpty() ? QString() : "&pageToken=" + token));
		ASSERT_EQ(page.status, 200) << page.body.toStdString();
		// The total counts everything the filter matches, so it is 7 on each page, the last one
		// with its single item included.
		EXPECT_EQ(page.json()["pageInfo"]["totalResults"].toInt(), 7);
		EXPECT_EQ(page.json()["pageInfo"]["resultsPerPage"].toInt(), 3);
		const QJsonArray items = page.json()["items"].toArray();
		pageSizes << int(items.size());
		for (const QJsonValue &item : items)
			seen << item["id"].toString();
		token = page.json()["nextPageToken"].toString();
	} while (!token.isEmpty() && pageSizes.size() < 5);
	EXPECT_EQ(pageSizes, (QList<int>{3, 3, 1}));
	EXPECT_EQ(seen, upcoming);

	const Answer active = api("GET", "/liveBroadcasts?part=id&broadcastStatus=active");
	ASSERT_EQ(active.json()["items"].toArray().size(), 1);
	EXPECT_EQ(active.json()["items"][0]["id"].toString(), live);
	// Without maxResults YouTube gives five.
	EXPECT_EQ(api("GET", "/liveBroadcasts?part=id&broadcastStatus=all").json()["items"].toArray().size(), 5);

	const Answer categories = api("GET", "/videoCategories?part=snippet&regionCode=US&hl=en-US");
	ASSERT_EQ(categories.status, 200) << categories.body.toStdString();
	EXPECT_EQ(categories.json()["kind"].toString(), "youtube#videoCategoryListResponse");
	const QJsonArray items = categories.json()["items"].toArray();
	ASSERT_FALSE(items.isEmpty());
	EXPECT_EQ(items[0]["id"].toString(), "1");
	EXPECT_EQ(items[0]["snippet"]["title"].toString(), "Film & Animation");
	EXPECT_TRUE(items[0]["snippet"]["assignable"].toBool());
	const Answer one = api("GET", "/videoCategories?part=snippet&id=18");
	ASSERT_EQ(one.json()["items"].toArray().size(), 1);
	// The default of true makes a missing "assignable" fail the check; with the usual default of
	// false it would pass unnoticed.
	EXPECT_FALSE(one.json()["items"][0]["snippet"]["assignable"].toBool(true));

	struct Refused {
		const char *pathAndQuery;
		int status;
		const char *reason;
	};
	// Rows for the lists' query rules. The two missingRequiredParameter rows belong together: a
	// category request needs either a region or an id, and giving both is refused with the same
	// reason as giving neither.
	const Refused refused[] = {
		{"/liveBroadcasts?part=id&broadcastStatus=upcoming&pageToken=bogus", 400, "invalidPageToken"},
		{"/liveBroadcasts?part=id&broadcastStatus=upcoming&id=x", 400, "incompatibleParameters"},
		{"/liveBroadcasts?part=id&broadcastStatus=soon", 400, "invalidValue"},
		{"/videoCategories?part=snippet", 400, "missingRequiredParameter"},
		{"/videoCategories?part=snippet&regionCode=US&id=1", 400, "missingRequiredParameter"},
		{"/videoCategories?part=snippet&regionCode=usa", 400, "invalidRegionCode"},
	};
	for (const Refused &r : refused) {
		SCOPED_TRACE(r.pathAndQuery);
		const Answer answer = api("GET", r.pathAndQuery);
		EXPECT_EQ(answer.status, r.status);
		EXPECT_EQ(answer.reason(), r.reason);
	}
}

TEST_F(FakeYoutubeTest, RefusesWhatTheApiRefuses)
{
	// A valid broadcast with a bound stream comes first, so that the bind and transition rows fail
	// for the reason they name. The stream is never made active, which is what refuses the change
	// to "live".
	const QString id = insertBroadcast();
	ASSERT_FALSE(id.isEmpty());
	const QString streamId = api("POST", "/liveStreams?part=snippet,cdn,contentDetails,status", streamBody())
					 .json()
					 .value("id")
					 .toString();
	ASSERT_EQ(api("POST", "/liveBroadcasts/bind?part=id&id=" + id + "&streamId=" + streamId).status, 200);
	QJsonObject noTitle = broadcastBody();
	// Assigning the section replaces it whole: the title goes while the start time stays. noStart
	// below does the reverse, so each body lacks one required field.
	noTitle["snippet"] = QJsonObject{{"scheduledStartTime", "2030-01-02T03:04:05Z"}};
	QJsonObject noStart = broadcastBody();
	noStart["snippet"] = QJsonObject{{"title", "x"}};
	QJsonObject badLatency = broadcastBody();
	badLatency["contentDetails"] = QJsonObject{{"latencyPreference", "fast"}};
	// The category "99" is the fault here. videoCapital goes back to "22", which is accepted, so
	// that its capital letter is all that is left to refuse.
	const QJsonObject video{{"id", id},
				{"snippet", QJsonObject{{"title", "t"}, {"categoryId", "99"}}},
				{"status", QJsonObject{{"privacyStatus", "public"}}}};
	QJsonObject videoNoCategory = video;
	videoNoCategory["snippet"] = QJsonObject{{"title", "t"}};
	QJsonObject videoCapital = video;
	videoCapital["snippet"] = QJsonObject{{"title", "t"}, {"categoryId", "22"}};
	videoCapital["status"] = QJsonObject{{"privacyStatus", "Private"}};
	QJsonObject hlsLike = streamBody("HLS");

	struct Case {
		const char *what;
		QByteArray method;
		QString path;
		QJsonObject body;
		int status;
		QString reason;
	};
	// Each row is meant to be refused and to change nothing, so the rows do not depend on their
	// order. An empty body object sends no body at all.
	const Case cases[] = {
		{"privacy in capitals", "POST", "/liveBroadcasts?part=snippet,status,contentDetails",
		 broadcastBody("Public"), 400, "invalidPrivacyStatus"},
		{"no title", "POST", "/liveBroadcasts?part=snippet,status,contentDetails", noTitle, 400,
		 "titleRequired"},
		{"no start time", "POST", "/liveBroadcasts?part=snippet,status,contentDetails", noStart, 400,
		 "scheduledStartTimeRequired"},
		{"unknown latency", "POST", "/liveBroadcasts?part=snippet,status,contentDetails", badLatency, 400,
		 "invalidLatencyPreferenceOptions"},
		{"no part", "POST", "/liveBroadcasts", broadcastBody(), 400, "required"},
		{"ingestion type in capitals", "POST", "/liveStreams?part=snippet,cdn", hlsLike, 400,
		 "invalidIngestionType"},
		{"unknown category", "PUT", "/videos?part=snippet,status", video, 400, "invalidCategoryId"},
		{"no category", "PUT", "/videos?part=snippet,status", videoNoCategory, 400, "invalidCategoryId"},
		{"video privacy in capitals", "PUT", "/videos?part=snippet,status", videoCapital, 400,
		 "invalidPrivacyStatus"},
		{"bind to an unknown stream",
		 "POST",
		 "/liveBroadcasts/bind?part=id&id=" + id + "&streamId=nope",
		 {},
		 404,
		 "liveStreamNotFound"},
		{"bind an unknown broadcast",
		 "POST",
		 "/liveBroadcasts/bind?part=id&id=nope&streamId=" + streamId,
		 {},
		 404,
		 "liveBroadcastNotFound"},
		{"live before the stream is active",
		 "POST",
		 "/liveBroadcasts/transition?part=status&broadcastStatus=live&id=" + id,
		 {},
		 403,
		 "errorStreamInactive"},
		{"complete before live",
		 "POST",
		 "/liveBroadcasts/transition?part=status&broadcastStatus=complete&id=" + id,
		 {},
		 403,
		 "invalidTransition"},
	};
	for (const Case &c : cases) {
		const Answer answer = api(c.method, c.path, c.body);
		ASSERT_TRUE(answer.finished) << c.what;
		EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body.toStdString();
		EXPECT_EQ(answer.reason(), c.reason) << c.what;
		// The error body repeats the HTTP status as a number, so the two must agree.
		EXPECT_EQ(answer.json()["error"]["code"].toInt(), c.status) << c.what;
	}
	// Five rows tried to insert a broadcast; only the one made at the start of the test may be
	// there.
	EXPECT_EQ(youtube.broadcastIds(), QStringList{id}) << "nothing refused was kept";
}

TEST_F(FakeYoutubeTest, EachChannelOnlyWithItsOwnBearer)
{
	const QString first = insertBroadcast("token-first");
	ASSERT_FALSE(first.isEmpty());

	// The empty entry sends no Authorization header, the other one a token no channel has. Both
	// get the same answer.
	for (const QByteArray &bearer : {QByteArray(), QByteArray("not-a-token")}) {
		const Answer refused =
			api("POST", "/liveBroadcasts?part=snippet,status,contentDetails", broadcastBody(), bearer);
		EXPECT_EQ(refused.status, 401) << bearer.toStdString();
		EXPECT_EQ(refused.reason(), "authError");
	}
	// The other channel's token sees none of the first channel's broadcasts.
	const Answer listed = api("GET", "/liveBroadcasts?part=id&id=" + first, {}, "token-second");
	// A list filtered by an id the caller does not own succeeds with no items. The transition
	// below names the same broadcast as its target and gets a 404 instead.
	EXPECT_EQ(listed.status, 200);
	EXPECT_TRUE(listed.json()["items"].toArray().isEmpty());
	const Answer moved = api("POST", "/liveBroadcasts/transition?part=id&broadcastStatus=testing&id=" + first, {},
				 "token-second");
	EXPECT_EQ(moved.status, 404);
	const QString second = insertBroadcast("token-second");
	// last() is the insert just above; a request put between the two would make this look at the
	// wrong entry.
	EXPECT_EQ(youtube.requests().last().channelId, "UCsecond");
	EXPECT_EQ(youtube.broadcast(second)["snippet"]["channelId"].toString(), "UCsecond");

	// An API key other than the configured one is refused even with a good bearer.
	youtube.setApiKey("api-key-1");
	EXPECT_EQ(api("GET", "/liveBroadcasts?part=id&id=" + first + "&key=api-key-1").status, 200);
	const Answer wrongKey = api("GET", "/liveBroadcasts?part=id&id=" + first + "&key=other");
	EXPECT_EQ(wrongKey.status, 400);
	EXPECT_EQ(wrongKey.reason(), "keyInvalid");
}

TEST_F(FakeYoutubeTest, TokenFormIsDecodedAndItsTokenAuthorises)
{
	// A refresh token with the characters a form must encode.
	youtube.addChannel({"UCthird", {}, "1//0g+a&b=c d"});
	// Fixes the token the next refresh hands out, so it can be compared. The channel was added
	// without an access token, so the refresh is how it gets one.
	youtube.setNextAccessToken("UCthird", "ya29.new+/=token");
	const QByteArray secret = QByteArray(youtube.clientSecret()).toPercentEncoding();
	const QByteArray id = youtube.clientId().toUtf8().toPercentEncoding();
	// The refresh token 1//0g+a&b=c d written as a form value: "/" becomes %2F, "+" %2B, "&" %26,
	// "=" %3D, and the blank becomes "+".
	const QByteArray good = "refresh_token=1%2F%2F0g%2Ba%26b%3Dc+d&client_id=" + id + "&client_secret=" + secret +
				"&grant_type=refresh_token";
	const Answer refreshed = token(good);
	ASSERT_EQ(refreshed.status, 200) << refreshed.body.toStdString();
	EXPECT_EQ(refreshed.json().value("access_token").toString(), "ya29.new+/=token");
	EXPECT_EQ(refreshed.json().value("expires_in").toInt(), 3600);
	EXPECT_EQ(refreshed.json().value("token_type").toString(), "Bearer");
	EXPECT_EQ(api("POST", "/liveBroadcasts?part=snippet,status,contentDetails", broadcastBody(), "ya29.new+/=token")
			  .status,
		  200);
	EXPECT_EQ(youtube.requests().last().channelId, "UCthird");

	// A negative lifetime leaves expires_in out of the answer. Sending the same form again also
	// shows that a refresh token can be used more than once and that the token set above served
	// one refresh only.
	youtube.setTokenExpiresIn(-1);
	const Answer noLifetime = token(good);
	ASSERT_EQ(noLifetime.status, 200);
	EXPECT_FALSE(noLifetime.json().contains("expires_in"));
	EXPECT_NE(noLifetime.json().value("access_token").toString(), "ya29.new+/=token") << "a fresh token each time";

	struct Case {
		const char *what;
		QByteArray form;
		int status;
		QString error;
	};
	// Bad client credentials answer 401, the other rows 400. "wrong secret" and "no client" carry
	// a refresh token that is known, so it is the client that is refused there.
	const Case cases[] = {
		// Raw, "+" is read as a blank and "&" ends the value.
		{"raw refresh token",
		 "refresh_token=1//0g+a&b=c d&client_id=" + id + "&client_secret=" + secret +
			 "&grant_type=refresh_token",
		 400, "invalid_grant"},
		{"wrong secret",
		 "refresh_token=refresh-first&client_id=" + id + "&client_secret=x&grant_type=refresh_token", 401,
		 "invalid_client"},
		{"no client", "refresh_token=refresh-first&grant_type=refresh_token", 401, "invalid_client"},
		{"other grant", "client_id=" + id + "&client_secret=" + secret + "&grant_type=client_credentials", 400,
		 "unsupported_grant_type"},
		{"code it never gave",
		 "code=abc&client_id=" + id + "&client_secret=" + secret + "&grant_type=authorization_code", 400,
		 "invalid_grant"},
		{"unknown refresh token",
		 "refresh_token=gone&client_id=" + id + "&client_secret=" + secret + "&grant_type=refresh_token", 400,
		 "invalid_grant"},
	};
	for (const Case &c : cases) {
		const Answer answer = token(c.form);
		EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body.toStdString();
		// Here "error" is the plain string OAuth uses, not the nested object of the Data API, so
		// reason() would find nothing.
		EXPECT_EQ(answer.json().value("error").toString(), c.error) << c.what;
	}
	// The bytes are the form accepted twice above; send() labels them as JSON by default, so the
	// content type alone earns the 400.
	const Answer json = send("POST", youtube.tokenUrl(), good, {});
	EXPECT_EQ(json.status, 400) << "a token request is a form";
	// A wrong secret or a malformed form is refused but is no violation; those are kept for
	// secrets sent to a place they do not belong.
	EXPECT_TRUE(youtube.violations().isEmpty()) << youtube.violations().join("; ").toStdString();
}

TEST_F(FakeYoutubeTest, CollectsSecretsSentWhereTheyDoNotBelong)
{
	const QByteArray secret = youtube.clientSecret();
	api("GET", "/liveBroadcasts?part=id&mine=true&key=" + QString::fromUtf8(secret));
	// token() sends no bearer, so this calls send() directly to add one to an otherwise valid
	// form.
	send("POST", youtube.tokenUrl(),
	     "refresh_token=refresh-first&client_id=" + youtube.clientId().toUtf8() + "&client_secret=" + secret +
		     "&grant_type=refresh_token",
	     "token-first", "application/x-www-form-urlencoded");
	const QStringList violations = youtube.violations();
	// ASSERT because the entries are indexed next. They come in the order of the requests, and the
	// secret in the form body adds no third one, since that is its proper place.
	ASSERT_EQ(violations.size(), 2) << violations.join("; ").toStdString();
	EXPECT_TRUE(violations[0].contains("client secret in the URL")) << violations[0].toStdString();
	EXPECT_TRUE(violations[1].contains("bearer sent to the token endpoint")) << violations[1].toStdString();
}

TEST_F(FakeYoutubeTest, ScriptedFaultsHitTheirRouteAndThenPass)
{
	// A fault is keyed by verb and path, without the query. Fields not named keep their defaults,
	// under which a fault takes one request; times = 2 makes this one take two.
	youtube.fail("POST /liveStreams", Fault{.status = 503, .reason = "backendError", .times = 2});
	youtube.fail("POST /liveBroadcasts", Fault{.notJson = true});
	youtube.fail("PUT /videos", Fault{.status = 200, .body = R"({"id":"made-up"})"});
	youtube.fail("POST /token", Fault{.status = 500, .body = "oops"});

	// The fault replaces the handling of the request, not just its answer: the body is valid, yet
	// no broadcast exists afterwards.
	const Answer notJson = api("POST", "/liveBroadcasts?part=snippet,status,contentDetails", broadcastBody());
	EXPECT_EQ(notJson.status, 200);
	EXPECT_TRUE(QJsonDocument::fromJson(notJson.body).isNull()) << notJson.body.toStdString();
	EXPECT_TRUE(youtube.broadcastIds().isEmpty());
	const QString id = insertBroadcast();
	EXPECT_FALSE(id.isEmpty()) << "the fault took one request";

	for (int i = 0; i < 2; ++i) {
		const Answer failed = api("POST", "/liveStreams?part=snippet,cdn,contentDetails,status", streamBody());
		EXPECT_EQ(failed.status, 503);
		EXPECT_EQ(failed.reason(), "backendError");
	}
	EXPECT_EQ(api("POST", "/liveStreams?part=snippet,cdn,contentDetails,status", streamBody()).status, 200);

	// The answer is the scripted body as it was given, not the updated video.
	const Answer custom = api("PUT", "/videos?part=snippet", QJsonObject{{"id", id}});
	EXPECT_EQ(custom.status, 200);
	EXPECT_EQ(custom.json().value("id").toString(), "made-up");
	// This form names no client, which would normally be refused with 401. The 500 shows that a
	// scripted fault answers before the form is checked.
	const Answer tokenFailed = token("grant_type=refresh_token");
	EXPECT_EQ(tokenFailed.status, 500);
	EXPECT_EQ(tokenFailed.body, "oops");

	// A delay alone answers as usual, later.
	youtube.fail("GET /liveBroadcasts", Fault{.delayMs = 300});
	// Started before the request, so the time covers the whole round trip. Only the lower bound is
	// checked, because a busy machine may add any amount on top.
	QElapsedTimer timer;
	timer.start();
	const Answer slow = api("GET", "/liveBroadcasts?part=id&id=" + id);
	EXPECT_GE(timer.elapsed(), 300);
	EXPECT_EQ(slow.status, 200);
	EXPECT_EQ(slow.json()["items"].toArray().size(), 1);
	const QList<vto::services::SeenRequest> seen = youtube.requests();
	// Faulted requests are logged with the status they were given. Entry 0 is the answer that was
	// not JSON, 1 the insert that worked, 2 the first of the two 503s.
	EXPECT_EQ(seen[0].status, 200);
	EXPECT_EQ(seen[2].status, 503);
}

// A thumbnail goes to the upload host as a multipart part "name" with the
// video's id in the query; the video's counts answer in its parts.
TEST_F(FakeYoutubeTest, ThumbnailUploadTakesOnePictureOfTheCallersVideoAndCountsAnswerWithTheVideo)
{
	const QString id = insertBroadcast();
	ASSERT_FALSE(id.isEmpty());
	// The eight-byte PNG signature and 32 filler bytes. It is no picture a decoder could open, but
	// the fake accepts it further down.
	const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(32, '\x02');
	// send() takes one flat body, so the multipart upload has its own version of it. query is
	// either empty or starts with "?".
	const auto upload = [&](const QString &query, const QByteArray &partName, const QByteArray &bytes,
				const QByteArray &bearer) {
		auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
		QHttpPart part;
		part.setHeader(QNetworkRequest::ContentDispositionHeader,
			       "form-data; name=\"" + partName + "\"; filename=\"{a1}.png\"");
		part.setHeader(QNetworkRequest::ContentTypeHeader, "image/png");
		part.setBody(bytes);
		multipart->append(part);
		QNetworkRequest request{QUrl(youtube.baseUrl() + "/upload/youtube/v3/thumbnails/set" + query)};
		request.setRawHeader("Authorization", "Bearer " + bearer);
		std::unique_ptr<QNetworkReply> reply(network.post(request, multipart));
		// post() does not take ownership of the multipart, which must live until the reply has
		// finished. As a child of the reply it is deleted along with it.
		multipart->setParent(reply.get());
		Answer answer;
		answer.finished = vto::test::waitUntil([&] { return reply->isFinished(); }, 10s);
		answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
		answer.body = reply->readAll();
		return answer;
	};
	struct Refused {
		const char *name;
		QString query;
		QByteArray partName, bytes, bearer;
		int status;
		const char *reason;
	};
	// Each row gets one thing wrong. Another channel's video answers 404, as if it did not exist.
	// The last row still declares image/png while its bytes begin like a GIF, so the refusal rests
	// on the content and not on the header.
	const Refused refused[] = {
		{"no video", "", "name", png, "token-first", 400, "required"},
		{"another channel's video", "?videoId=" + id, "name", png, "token-second", 404, "videoNotFound"},
		{"no part name", "?videoId=" + id, "file", png, "token-first", 400, "mediaBodyRequired"},
		{"not a picture", "?videoId=" + id, "name", "GIF89a", "token-first", 400, "invalidImage"},
	};
	for (const Refused &r : refused) {
		SCOPED_TRACE(r.name);
		const Answer answer = upload(r.query, r.partName, r.bytes, r.bearer);
		ASSERT_TRUE(answer.finished);
		EXPECT_EQ(answer.status, r.status) << answer.body.toStdString();
		EXPECT_EQ(answer.reason(), r.reason);
	}
	// Checked before the valid upload, since afterwards a picture kept from a refused one could no
	// longer be told apart.
	EXPECT_TRUE(youtube.thumbnail(id).isEmpty());

	const Answer set = upload("?videoId=" + id, "name", png, "token-first");
	ASSERT_EQ(set.status, 200) << set.body.toStdString();
	EXPECT_EQ(set.json().value("kind").toString(), "youtube#thumbnailSetResponse");
	EXPECT_TRUE(set.json()["items"][0]["medium"]["url"].toString().startsWith(youtube.baseUrl() + "/vi/" + id));
	EXPECT_EQ(youtube.thumbnail(id), png);
	// Taken before the GET below, which becomes the new last request.
	const vto::services::SeenRequest seen = youtube.requests().last();
	EXPECT_EQ(seen.route, "POST /upload/youtube/v3/thumbnails/set");
	ASSERT_EQ(seen.parts.size(), 1);
	EXPECT_EQ(seen.parts[0].name, "name");
	EXPECT_EQ(seen.parts[0].fileName, "{a1}.png");
	EXPECT_EQ(seen.parts[0].contentType, "image/png");
	EXPECT_EQ(seen.parts[0].data, png);

	youtube.setVideoCounts(id, "17", "3");
	// The %20 puts a blank after the comma in the part list; both parts must be recognised all the
	// same.
	const Answer counted = api("GET", "/videos?part=statistics,%20liveStreamingDetails&id=" + id);
	ASSERT_EQ(counted.status, 200) << counted.body.toStdString();
	const QJsonObject video = counted.json()["items"][0].toObject();
	EXPECT_EQ(video["liveStreamingDetails"]["concurrentViewers"].toString(), "17");
	EXPECT_EQ(video["statistics"]["likeCount"].toString(), "3");
	EXPECT_FALSE(video.contains("snippet"));
}

TEST_F(FakeYoutubeTest, ItsSettingsPointTheStudioHere)
{
	// "+" and "/" are there to show that the key comes through being written to the settings file
	// and read back unchanged.
	youtube.setApiKey("api+key/1");
	const QString path = vto::test::makeTempDir("settings") + "/service-settings.ini";
	// The file starts with a group of another service, so that appending can be told from
	// overwriting: its value is read again at the end.
	ASSERT_TRUE(vto::test::writeFile(path, "[backend]\nbase_url=http://127.0.0.1:1\n"));
	ASSERT_TRUE(youtube.writeSettings(path, true));
	// From here the settings come from this file. The checks below are EXPECT and not ASSERT, so a
	// failing one does not return before the last line puts the settings back.
	vto::settings::useFile(path);
	EXPECT_EQ(vto::settings::youtubeApiHost(), youtube.apiBaseUrl());
	EXPECT_EQ(vto::settings::youtubeGoogleApiHost(), youtube.baseUrl());
	EXPECT_EQ(vto::settings::youtubeTokenUrl(), youtube.tokenUrl());
	EXPECT_EQ(vto::settings::youtubeClientId(), youtube.clientId());
	EXPECT_EQ(vto::settings::youtubeClientSecret(), youtube.clientSecret());
	EXPECT_EQ(vto::settings::youtubeApiKey(), "api+key/1");
	EXPECT_EQ(vto::settings::backendBaseUrl(), "http://127.0.0.1:1") << "what the file held stays";
	// The chosen file is not part of the fixture, so it would stay in use for tests that run later
	// in the same process.
	vto::settings::useFile({});
}

} // namespace
