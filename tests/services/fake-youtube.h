#pragma once
// A fake of YouTube's Data API v3 and Google's token endpoint for the
// studio's tests, on 127.0.0.1 in the test's process.
//
// It answers the routes the YouTube platform uses with resources of the
// API's shapes, keeps broadcasts, streams, their bindings and transitions
// per channel, checks each request's bearer token against its channels
// (401 otherwise), and can be scripted to fail any route. New streams name
// the shared ingest (nginx-rtmp) as their address; its publish calls mark
// them active. What a correct client must never send (the client secret
// outside the token form, a bearer to the token endpoint) is collected as
// violations.
//
// Routes, by the text after the API base ("<base>/youtube/v3"):
//   GET|POST|PUT /liveBroadcasts, POST /liveBroadcasts/bind,
//   POST /liveBroadcasts/transition, GET|POST|DELETE /liveStreams,
//   GET|PUT /videos, GET /channels (part=snippet&mine=true); POST
//   /upload/youtube/v3/thumbnails/set at the upload host (the server's
//   root); POST /token at the token URL (grants refresh_token and
//   authorization_code with PKCE); GET /o/oauth2/v2/auth, Google's authorize
//   page, which a browser follows to its redirect; GET /pictures/avatar.png.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <memory>

namespace vto::services {

class Ingest;

struct YoutubeChannel {
	QString id;           // the YouTube channel id ("UC...")
	QString accessToken;  // the bearer it is asked with
	QString refreshToken; // what the token form must carry
	QString title;        // its snippet's title (channels?mine=true)
};

// What Google's authorize page does when the studio's browser follows it.
enum class GoogleSignIn {
	Consent,     // the user allows: a redirect with a code and the state
	Deny,        // the user refuses: error=access_denied with the state
	ForgedState, // a redirect with a code but another state
	NoAnswer,    // the page stays open (the user closed the browser)
};

// A scripted answer for the next requests of one route.
struct Fault {
	int status = 0;       // an error of the API's shape with this status
	QString reason;       // its errors[0].reason ("backendError" when empty)
	QByteArray body;      // sent as is (with the status, 200 when 0) instead
	bool notJson = false; // a 200 whose body is not JSON
	int delayMs = 0;      // waits first (answering nothing else); alone, then answers as usual
	int times = 1;        // requests it takes; -1: all of them
};

// One part of a multipart/form-data body.
struct FormPart {
	QString name;     // of its Content-Disposition
	QString fileName; // empty when it names none
	QByteArray contentType;
	QByteArray data;
};

struct SeenRequest {
	QString route;     // "POST /liveBroadcasts", "POST /token"
	QString channelId; // whose bearer it carried; empty when none matched
	QUrlQuery query;
	QMap<QString, QByteArray> headers; // lower-case names
	QByteArray body;
	QJsonObject json;      // the body when it is a JSON object
	QList<FormPart> parts; // the body's parts when it is multipart/form-data
	int status = 0;        // what the fake answered
	QString param(const QString &name) const { return query.queryItemValue(name, QUrl::FullyDecoded); }
};

class FakeYoutube {
public:
	FakeYoutube();
	~FakeYoutube();

	bool start();
	void stop();
	QString baseUrl() const;    // "http://127.0.0.1:<port>"
	QString apiBaseUrl() const; // the Data API base, without a trailing slash
	QString tokenUrl() const;
	QString authorizeUrl() const;
	// The channel's picture, as channels?mine=true names it.
	QString pictureUrl(const QString &channelId) const;
	static QSize pictureSize();
	static QRgb pictureColour();

	// The OAuth client the token form must name (test values by default).
	void setClient(const QString &id, const QByteArray &secret);
	QString clientId() const;
	QByteArray clientSecret() const;
	// When set, requests may carry it as "key"; any other "key" is refused.
	void setApiKey(const QString &key);
	void addChannel(const YoutubeChannel &channel);
	// The access token the next refresh of that channel hands out (else one
	// made up); refreshed tokens join the channel's valid ones.
	void setNextAccessToken(const QString &channelId, const QString &token);
	// "expires_in" of token answers; negative leaves it out.
	void setTokenExpiresIn(int seconds);
	// Who signs in at the authorize page, and how.
	void setSignIn(const QString &channelId, GoogleSignIn behaviour);
	// The code_challenge of each authorize request that issued a code, in order.
	QStringList challengesSeen() const;
	// New streams ingest there; null: addresses of a server that is not there.
	void setIngest(Ingest *ingest);

	// route: "POST /liveBroadcasts", "POST /token", ...; faults of a route
	// apply in the order given.
	void fail(const QString &route, const Fault &fault);

	QList<SeenRequest> requests() const;
	// The routes asked, in order; "POST /token" included.
	QStringList routes() const;
	QStringList violations() const;

	// ---- seeds of the list routes (GET /videoCategories is one too) ----
	// A scheduled broadcast of the channel ("ready", public, starting in a
	// day, bound to a stream of its own) with fields merged over it; a null
	// value removes a key. Its video comes with it. Returns its id.
	QString addBroadcast(const QString &channelId, const QJsonObject &fields = {});
	// Changes as YouTube's own site would make them (null removes a key).
	void patchBroadcast(const QString &id, const QJsonObject &fields);
	void patchVideo(const QString &id, const QJsonObject &fields);
	// The broadcast's life cycle as YouTube's site moves it ("liveStarting",
	// "complete", "revoked").
	void setLifeCycle(const QString &id, const QString &state);
	// The stream's "streamStatus" as YouTube sees it ("ready", "active");
	// the ingest's next publish call sets it again.
	void setStreamStatus(const QString &streamId, const QString &status);
	// The health statuses the stream's next listings report, one a listing;
	// the last one stays.
	void scriptHealth(const QString &streamId, const QStringList &statuses);
	// Deleted on YouTube: the broadcast and its video.
	void removeBroadcast(const QString &id);
	// The videoCategories items of every region; YouTube's US list by default.
	void setCategories(const QJsonArray &items);

	// Resources as the fake holds them (all parts); empty when unknown.
	const QJsonObject broadcast(const QString &id) const;
	const QJsonObject stream(const QString &id) const;
	const QJsonObject video(const QString &id) const;
	QStringList broadcastIds() const;
	QStringList streamIds() const;
	// The stream keys of this fake's streams that started publishing.
	QStringList publishedKeys() const;

	// ---- Thumbnails and statistics ----
	// The picture last set as the video's thumbnail; empty when none was.
	QByteArray thumbnail(const QString &videoId) const;
	// The counts the video's statistics and live details answer with
	// (YouTube's texts); an empty text leaves that count out.
	void setVideoCounts(const QString &videoId, const QString &concurrentViewers, const QString &likeCount);

	// The [youtube] settings group pointing every YouTube address here,
	// with the client's values.
	QByteArray settingsText() const;
	// Writes settingsText into path, after what the file holds when append.
	bool writeSettings(const QString &path, bool append = false) const;

private:
	struct Impl;
	std::unique_ptr<Impl> d;
};

} // namespace vto::services
