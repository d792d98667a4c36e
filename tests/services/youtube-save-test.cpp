// Saving the YouTube dialog's record against the fake YouTube: the order of
// the requests in its journal (video, start options a second later, stream
// check, thumbnail upload, selection), which saves upload a picture, what a
// failed or URL-less upload ends with, the thumbnail cache's downloads and
// the viewer and like counts.

#include "fake-youtube.h"
#include "server-thread.h"

#include "journal-records.hpp"
#include "live-fixture.hpp"
#include "youtube-rest-fixture.hpp"

#include "VTOPlatformApi/youtube/VTOPlatformYoutube.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "common/VTOClock.h"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPixmap>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include <unistd.h>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::FakeYoutube;
using vto::services::Fault;
using vto::services::FormPart;
using vto::services::SeenRequest;
using vto::services::YoutubeChannel;

namespace youtube_save_test {
namespace {

const YoutubeChannel k_channel{"UCsave-tester", "ya29.save-access-token", "1//save-refresh-token"};
const QString k_upload_route = QStringLiteral("POST /upload/youtube/v3/thumbnails/set");

QImage solid(const QColor &color, const QSize &size = QSize(64, 36))
{
	QImage image(size, QImage::Format_RGB32);
	image.fill(color);
	return image;
}

QByteArray png_of(const QImage &image)
{
	QByteArray bytes;
	QBuffer buffer(&bytes);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return bytes;
}

// The PNG files in the process's temporary folder, where uploads are written.
QStringList temporary_pngs()
{
	return QDir(getTmpCacheDir()).entryList({QStringLiteral("*.png")}, QDir::Files);
}

QStringList temporary_thumbnails()
{
	return QDir(getTmpCacheDir()).entryList({QStringLiteral("thumbnail-*")}, QDir::Files);
}

QString alert_custom_name(const vto::alerts::AlertRequest &request)
{
	return request.properties.value(QStringLiteral("customErrName")).toString();
}

QString alert_request_name(const vto::alerts::AlertRequest &request)
{
	return request.properties.value(QStringLiteral("args")).toMap().value(QStringLiteral("requestPath")).toString();
}

class YoutubeSaveTest : public live_test::YoutubeRestTest {
protected:
	YoutubeSaveTest() : YoutubeRestTest(k_channel, true) {}

	void SetUp() override
	{
		YoutubeRestTest::SetUp();
		if (HasFatalFailure())
			return;
		// The second before the start options are written passes at once.
		vto::clock::setSpeedForTesting(100);
		network.setProxy(QNetworkProxy::NoProxy);
		// The temporary folder lives as long as the process: images an
		// earlier case downloaded into it are no pictures of this case's.
		QDir folder(getTmpCacheDir());
		for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden))
			ASSERT_TRUE(folder.remove(name)) << name.toStdString();
	}

	void TearDown() override
	{
		vto::http::unmonitor({});
		if (api)
			api->setLiveStatusForTesting(VTOPlatformApi::Normal);
		YoutubeRestTest::TearDown();
	}

	// A signed-in channel of the fake whose token is fresh: no refresh first.
	VTOPlatformYoutube *addYoutube(const QString &uuid)
	{
		QVariantMap record{{g_channelUUID, uuid},
				   {g_data_type, ChannelType},
				   {QStringLiteral("channel_name"), QStringLiteral("YouTube")},
				   {QStringLiteral("fix_platform_name"), QStringLiteral("YouTube")},
				   {g_channelStatus, Valid},
				   {g_channelUserStatus, Enabled},
				   {g_nickName, QStringLiteral("Nick")},
				   {g_channelToken, k_channel.accessToken},
				   {g_refreshToken, k_channel.refreshToken},
				   {g_createTime, QDateTime::currentDateTime()},
				   {g_expires_in, 3600}};
		// An added channel has every schedule list fetched again, a moment
		// later: that fetch is over before a case counts its requests.
		QSignalSpy refreshed(api, &VTOPlatformApi::allScheduleListUpdated);
		store->addChannelInfo(record, true);
		EXPECT_TRUE(settle());
		EXPECT_TRUE(vto::test::waitUntil([&] { return !refreshed.isEmpty(); }, 10s)) << "no schedule refresh";
		return qobject_cast<VTOPlatformYoutube *>(api->getExistedPlatformById(uuid));
	}

	QJsonObject call(const QByteArray &method, const QString &pathAndQuery, const QJsonObject &body)
	{
		QNetworkRequest request{QUrl(youtube.apiBaseUrl() + pathAndQuery)};
		request.setRawHeader("Authorization", "Bearer " + k_channel.accessToken.toUtf8());
		request.setRawHeader("Content-Type", "application/json");
		std::unique_ptr<QNetworkReply> reply(
			network.sendCustomRequest(request, method, QJsonDocument(body).toJson(QJsonDocument::Compact)));
		EXPECT_TRUE(vto::test::waitUntil([&] { return reply->isFinished(); }, 10s));
		return QJsonDocument::fromJson(reply->readAll()).object();
	}

	// A scheduled broadcast on the fake with its stream bound, as the
	// schedule list gives it: auto start and stop on, no monitor stream.
	VTOYoutubeLiveinfoData scheduleOnYoutube(const QString &title)
	{
		const QJsonObject broadcast = call(
			"POST", "/liveBroadcasts?part=snippet,status,contentDetails",
			{{"snippet", QJsonObject{{"title", title}, {"scheduledStartTime", "2030-01-02T03:04:05Z"}}},
			 {"status", QJsonObject{{"privacyStatus", "public"}, {"selfDeclaredMadeForKids", false}}},
			 {"contentDetails",
			  QJsonObject{{"enableAutoStart", true},
				      {"enableAutoStop", true},
				      {"monitorStream", QJsonObject{{"enableMonitorStream", false}}}}}});
		const QJsonObject stream = call("POST", "/liveStreams?part=snippet,cdn,contentDetails,status",
						{{"snippet", QJsonObject{{"title", "{stream}"}}},
						 {"cdn", QJsonObject{{"frameRate", "variable"},
								     {"ingestionType", "rtmp"},
								     {"resolution", "variable"}}}});
		VTOYoutubeLiveinfoData data;
		data.id = broadcast.value("id").toString();
		data.boundStreamId = stream.value("id").toString();
		call("POST",
		     "/liveBroadcasts/bind?part=id,contentDetails&id=" + data.id + "&streamId=" + data.boundStreamId,
		     {});
		data.title = title;
		data.description = QStringLiteral("Scheduled");
		data.privacyStatus = QStringLiteral("public");
		data.categoryID = QStringLiteral("22");
		data.isNormalLive = false;
		data.isKidsChoiceMade = true;
		data.startData = {true, true, false};
		data.thumbnailUrl = broadcast["snippet"]["thumbnails"]["medium"]["url"].toString();
		return data;
	}

	// The outcome of one save, waited for.
	std::optional<bool> save(VTOPlatformYoutube *platform, const VTOYoutubeLiveinfoData &data, bool needUpdate)
	{
		auto result = std::make_shared<std::optional<bool>>();
		platform->saveSettings([result](bool ok) { *result = ok; }, needUpdate, data, platform);
		vto::test::waitUntil([result] { return result->has_value(); }, 10s);
		return *result;
	}

	QStringList routesFrom(qsizetype first) const { return youtube.routes().mid(first); }

	std::optional<SeenRequest> lastTo(const QString &route) const
	{
		const QList<SeenRequest> seen = youtube.requests();
		for (auto it = seen.crbegin(); it != seen.crend(); ++it)
			if (it->route == route)
				return *it;
		return std::nullopt;
	}

	QNetworkAccessManager network;
};

// ---- The order of one save ---------------------------------------------------------

TEST_F(YoutubeSaveTest, RehearsedScheduleSavesVideoThenStartOptionsThenStreamThenPictureThenSelection)
{
	api->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
	VTOPlatformYoutube *platform = addYoutube(QStringLiteral("yt-order"));
	ASSERT_NE(platform, nullptr);
	platform->setIsRehearsal(true);
	VTOYoutubeLiveinfoData listed = scheduleOnYoutube(QStringLiteral("Evening show"));
	listed.pixmap = QPixmap::fromImage(solid(Qt::red));
	platform->setScheduleListForTesting({listed});
	platform->setSelectData(listed);

	VTOYoutubeLiveinfoData edited = listed;
	edited.title = QStringLiteral("Evening show, edited");
	const QImage chosen = solid(QColor(20, 40, 200), QSize(128, 72));
	edited.pixmap = QPixmap::fromImage(chosen);
	std::vector<std::pair<bool, QString>> received;
	QStringList routesAtSelection;
	QObject::connect(platform, &VTOPlatformYoutube::receiveVideoId, platform, [&](bool isNew, const QString &id) {
		received.emplace_back(isNew, id);
		routesAtSelection = youtube.routes();
	});
	const qsizetype first = youtube.requests().size();

	ASSERT_EQ(save(platform, edited, true), std::optional<bool>(true)) << platform->getErrorText().toStdString();
	EXPECT_TRUE(shownAlerts.empty());

	EXPECT_EQ(routesFrom(first),
		  (QStringList{"PUT /videos", "PUT /liveBroadcasts", "GET /liveStreams", k_upload_route}));
	const std::optional<SeenRequest> video = lastTo("PUT /videos");
	ASSERT_TRUE(video);
	EXPECT_EQ(video->json["snippet"]["title"].toString(), "Evening show, edited");
	// Rehearsal: YouTube must neither start nor stop on its own, and shows the monitor stream.
	const std::optional<SeenRequest> update = lastTo("PUT /liveBroadcasts");
	ASSERT_TRUE(update);
	const QJsonObject details = update->json["contentDetails"].toObject();
	EXPECT_EQ(details["enableAutoStart"], QJsonValue(false));
	EXPECT_EQ(details["enableAutoStop"], QJsonValue(false));
	EXPECT_EQ(details["monitorStream"]["enableMonitorStream"], QJsonValue(true));
	EXPECT_EQ(details["monitorStream"]["broadcastStreamDelayMs"], QJsonValue(0));
	EXPECT_GE(vto::test::indexOfMessage(
			  vto::test::journalRecords(),
			  "VTOPlatformYoutube::saveTheScheduleSetting singleShot to request live update"),
		  0);

	const std::optional<SeenRequest> upload = lastTo(k_upload_route);
	ASSERT_TRUE(upload);
	EXPECT_EQ(upload->status, 200);
	EXPECT_EQ(upload->param("videoId"), listed.id);
	ASSERT_EQ(upload->parts.size(), 1);
	const FormPart &part = upload->parts.first();
	EXPECT_EQ(part.name, "name");
	EXPECT_TRUE(part.fileName.endsWith(".png")) << part.fileName.toStdString();
	EXPECT_EQ(part.contentType, "image/png");
	EXPECT_EQ(QImage::fromData(part.data, "PNG").convertToFormat(QImage::Format_RGB32), chosen);
	EXPECT_EQ(youtube.thumbnail(listed.id), part.data);

	// The selection came last, after the upload.
	ASSERT_EQ(received.size(), 1u);
	EXPECT_EQ(received[0], std::make_pair(false, listed.id));
	EXPECT_EQ(routesAtSelection.mid(first).size(), 4);
	EXPECT_EQ(platform->getSelectID(), listed.id);
	EXPECT_EQ(platform->getSelectData().title, "Evening show, edited");
	EXPECT_EQ(QString::fromStdString(platform->streamKey),
		  youtube.stream(listed.boundStreamId)["cdn"]["ingestionInfo"]["streamName"].toString());
	EXPECT_EQ(platform->getCachedThumbnail(listed.id).toImage().convertToFormat(QImage::Format_RGB32), chosen);

	// The picture was written for the upload alone, in a folder of the user's own.
	EXPECT_TRUE(temporary_pngs().isEmpty()) << temporary_pngs().join(", ").toStdString();
	const QFileInfo folder(getTmpCacheDir());
	EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
					  QFile::WriteOther | QFile::ExeOther),
		  QFile::Permissions());
	EXPECT_EQ(folder.ownerId(), uint(geteuid()));
}

// Which saves upload the picture, and what each sends.
TEST_F(YoutubeSaveTest, OnlyAChangedPictureOrANewBroadcastWhilePreparingIsUploaded)
{
	struct Row {
		const char *name;
		int status;
		bool scheduled;
		bool changedPicture;
		bool needUpdate;
		QStringList routes;
	};
	const Row rows[] = {
		{"schedule, same picture",
		 VTOPlatformApi::PrepareLive,
		 true,
		 false,
		 true,
		 {"PUT /videos", "GET /liveStreams"}},
		{"new broadcast, same picture",
		 VTOPlatformApi::PrepareLive,
		 false,
		 false,
		 true,
		 {"POST /liveBroadcasts", "POST /liveStreams", "POST /liveBroadcasts/bind", "PUT /videos",
		  k_upload_route}},
		{"live, nothing to update", VTOPlatformApi::Living, false, false, false, {}},
		{"live, new picture", VTOPlatformApi::Living, false, true, false, {k_upload_route}},
		{"live schedule, new picture",
		 VTOPlatformApi::Living,
		 true,
		 true,
		 true,
		 {"PUT /videos", k_upload_route}},
	};
	int index = 0;
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		api->setLiveStatusForTesting(VTOPlatformApi::Normal);
		VTOPlatformYoutube *platform = addYoutube(QStringLiteral("yt-which-%1").arg(index++));
		ASSERT_NE(platform, nullptr);
		const QPixmap kept = QPixmap::fromImage(solid(Qt::darkGreen));
		VTOYoutubeLiveinfoData data;
		if (row.scheduled) {
			data = scheduleOnYoutube(QStringLiteral("Scheduled %1").arg(index));
			data.pixmap = kept;
			platform->setScheduleListForTesting({data});
		} else {
			if (row.status == VTOPlatformApi::Living) {
				// Live: the new broadcast inserted while preparing.
				data = scheduleOnYoutube(QStringLiteral("New live %1").arg(index));
				data.isNormalLive = true;
			} else {
				data.title = QStringLiteral("New live %1").arg(index);
				data.privacyStatus = QStringLiteral("Public");
				data.categoryID = QStringLiteral("22");
			}
			data.pixmap = kept;
			platform->getTempNormalData() = data;
		}
		platform->setSelectData(data);
		VTOYoutubeLiveinfoData edited = data;
		if (row.changedPicture)
			edited.pixmap = QPixmap::fromImage(solid(Qt::yellow));
		api->setLiveStatusForTesting(row.status);
		const qsizetype first = youtube.requests().size();

		EXPECT_EQ(save(platform, edited, row.needUpdate), std::optional<bool>(true))
			<< platform->getErrorText().toStdString();
		EXPECT_EQ(routesFrom(first), row.routes);
		EXPECT_TRUE(shownAlerts.empty());
		if (row.routes.contains(k_upload_route)) {
			const std::optional<SeenRequest> upload = lastTo(k_upload_route);
			ASSERT_TRUE(upload);
			EXPECT_EQ(upload->param("videoId"), platform->getSelectID());
			ASSERT_EQ(upload->parts.size(), 1);
			EXPECT_EQ(QImage::fromData(upload->parts.first().data).convertToFormat(QImage::Format_RGB32),
				  edited.pixmap.toImage().convertToFormat(QImage::Format_RGB32));
		}
		EXPECT_TRUE(temporary_pngs().isEmpty());
	}
}

// A failed upload alerts; one answered without a thumbnail does not. Both
// end the save false, leave the selection alone and delete the picture.
TEST_F(YoutubeSaveTest, AFailedOrUrlLessUploadEndsTheSaveFalse)
{
	struct Row {
		const char *name;
		Fault fault;
		bool alert;
	};
	const Row rows[] = {
		{"no thumbnail in the answer", Fault{.body = R"({"kind":"youtube#thumbnailSetResponse","items":[]})"},
		 false},
		{"failed", Fault{.status = 500}, true},
	};
	int index = 0;
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		api->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
		VTOPlatformYoutube *platform = addYoutube(QStringLiteral("yt-fail-%1").arg(index++));
		ASSERT_NE(platform, nullptr);
		VTOYoutubeLiveinfoData listed = scheduleOnYoutube(QStringLiteral("Show %1").arg(index));
		platform->setScheduleListForTesting({listed});
		VTOYoutubeLiveinfoData edited = listed;
		edited.pixmap = QPixmap::fromImage(solid(Qt::magenta));
		youtube.fail(k_upload_route, row.fault);
		int received = 0;
		QObject::connect(platform, &VTOPlatformYoutube::receiveVideoId, platform, [&] { ++received; });
		shownAlerts.clear();

		EXPECT_EQ(save(platform, edited, false), std::optional<bool>(false));
		ASSERT_TRUE(lastTo(k_upload_route));
		EXPECT_EQ(received, 0);
		EXPECT_TRUE(platform->getSelectID().isEmpty());
		EXPECT_TRUE(temporary_pngs().isEmpty()) << temporary_pngs().join(", ").toStdString();
		if (!row.alert) {
			EXPECT_TRUE(shownAlerts.empty());
			continue;
		}
		ASSERT_EQ(shownAlerts.size(), 1u);
		const QString expected = VTOErrorHandler::instance()
						 ->getAlertStringByCustomErrName(VTOErrCustomKey_UploadImageFailed,
										 QStringLiteral("YouTube"))
						 .alertMsg;
		EXPECT_EQ(shownAlerts[0].message, expected);
		const QString named = alert_custom_name(shownAlerts[0]);
		EXPECT_TRUE(named.isEmpty() || named == VTOErrCustomKey_UploadImageFailed) << named.toStdString();
		EXPECT_EQ(alert_request_name(shownAlerts[0]), "YouTube Post /upload/youtube/v3/thumbnails/set");
	}
}

// ---- The thumbnail cache -----------------------------------------------------------

class ThumbnailCacheTest : public YoutubeSaveTest {
protected:
	void SetUp() override
	{
		YoutubeSaveTest::SetUp();
		if (HasFatalFailure())
			return;
		ASSERT_TRUE(pictures.start());
		// On the network thread, once a download's file is saved and before
		// its reply is handled here.
		vto::http::monitor({}, [this](const vto::http::Request &request, const vto::http::Reply &) {
			if (request.url().port() != pictures.port())
				return;
			std::lock_guard lock(finishedMutex);
			++finished;
			finishedChanged.notify_all();
		});
		edited = std::make_unique<VTOYoutubeLiveinfoData>();
		platform = addYoutube(QStringLiteral("yt-cache"));
		ASSERT_NE(platform, nullptr);
		edited->id = QStringLiteral("bc-cache");
		edited->title = QStringLiteral("Cached");
		edited->isNormalLive = false;
		platform->setScheduleListForTesting({*edited});
		platform->setSelectData(*edited);
	}

	// Serves the pictures in turn, the last one again after that.
	void serve(const QString &path, const QList<QByteArray> &answers)
	{
		auto answered = std::make_shared<int>(0);
		pictures.route(path, [this, answers, answered](const QHttpServerRequest &) {
			++served;
			const QByteArray &bytes = answers[std::min<qsizetype>((*answered)++, answers.size() - 1)];
			return QHttpServerResponse("image/png", bytes);
		});
	}
	QString url(const QString &path) const { return pictures.baseUrl() + path; }
	// Every download finished, was handled and its file is gone.
	bool downloadsDone(int count)
	{
		return vto::test::waitUntil(
			[&] {
				std::lock_guard lock(finishedMutex);
				return finished >= count && temporary_thumbnails().isEmpty();
			},
			10s);
	}
	// Holds this thread, and the replies' handling with it, until count
	// downloads have saved their files.
	bool savedWithoutHandling(int count)
	{
		std::unique_lock lock(finishedMutex);
		return finishedChanged.wait_for(lock, 10s, [&] { return finished >= count; });
	}
	static QString digest(const QByteArray &bytes)
	{
		return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
	}
	QImage editedImage() const
	{
		return platform->getTempSelectData().pixmap.toImage().convertToFormat(QImage::Format_RGB32);
	}
	QImage cachedImage() const
	{
		return platform->getCachedThumbnail(edited->id).toImage().convertToFormat(QImage::Format_RGB32);
	}

	// Answers from a thread of its own, so that it serves while this one waits.
	vto::services::ServerThread pictures;
	std::atomic<int> served{0};
	std::mutex finishedMutex;
	std::condition_variable finishedChanged;
	int finished = 0;
	VTOPlatformYoutube *platform = nullptr;
	// Made in SetUp: a picture needs the application first.
	std::unique_ptr<VTOYoutubeLiveinfoData> edited;
};

// Two downloads in a row, of one address or of two: the later fills the
// cache and calls back, the earlier is dropped; neither leaves its file.
TEST_F(ThumbnailCacheTest, OfTwoDownloadsOnlyTheLaterFillsTheCacheAndBothFilesGo)
{
	struct Row {
		const char *name;
		QString first, second;
		QImage earlier, later;
	};
	const Row rows[] = {{"one address", "/two.png", "/two.png", solid(Qt::red), solid(Qt::blue)},
			    {"two addresses", "/green.png", "/yellow.png", solid(Qt::green), solid(Qt::yellow)}};
	int done = 0;
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		const QByteArray earlierPng = png_of(row.earlier), laterPng = png_of(row.later);
		if (row.first == row.second) {
			serve(row.first, {earlierPng, laterPng});
		} else {
			serve(row.first, {earlierPng});
			serve(row.second, {laterPng});
		}
		platform->setScheduleListForTesting({*edited});
		int firstCalls = 0, secondCalls = 0;
		platform->downloadThumImage([&] { ++firstCalls; }, url(row.first), platform, false);
		platform->downloadThumImage([&] { ++secondCalls; }, url(row.second), platform, false);
		done += 2;
		// Both files saved before either reply is handled: the earlier one's
		// deletion must not reach the later one's picture.
		ASSERT_TRUE(savedWithoutHandling(done));
		ASSERT_TRUE(downloadsDone(done)) << temporary_thumbnails().join(", ").toStdString();
		ASSERT_TRUE(vto::test::waitUntil([&] { return secondCalls == 1; }, 5s));
		EXPECT_EQ(firstCalls, 0);
		EXPECT_EQ(cachedImage(), row.later);
		EXPECT_EQ(editedImage(), row.later);
		EXPECT_TRUE(platform->getThumbnailDigestsForTesting(edited->id).endsWith(", " + digest(laterPng)));
		EXPECT_FALSE(platform->getThumbnailDigestsForTesting(edited->id).contains(digest(earlierPng)));
	}
}

// A picture already seen for the broadcast (YouTube's copy of an upload)
// never replaces the cached one; a record without a picture takes the cached.
TEST_F(ThumbnailCacheTest, ADigestAlreadySeenKeepsTheCachedPicture)
{
	const QImage uploaded = solid(Qt::darkCyan), youtubeCopy = solid(Qt::cyan), other = solid(Qt::gray);
	serve("/copy.png", {png_of(youtubeCopy)});
	serve("/other.png", {png_of(other)});
	// The upload of a save: the cache takes the picture sent, then YouTube's
	// copy is only marked as seen.
	*edited = scheduleOnYoutube(QStringLiteral("Cached"));
	platform->setScheduleListForTesting({*edited});
	platform->setSelectData(*edited);
	platform->setTrySaveDataForTesting(*edited);
	std::optional<bool> uploadedOk;
	platform->requestUploadImage(
		QPixmap::fromImage(uploaded), [&](bool ok) { uploadedOk = ok; }, platform);
	ASSERT_TRUE(vto::test::waitUntil([&] { return uploadedOk.has_value(); }, 10s));
	ASSERT_TRUE(*uploadedOk);
	bool called = false;
	platform->downloadThumImage([&] { called = true; }, url("/copy.png"), platform, true);
	ASSERT_TRUE(downloadsDone(1));
	ASSERT_TRUE(vto::test::waitUntil([&] { return called; }, 5s));
	EXPECT_EQ(cachedImage(), uploaded);
	EXPECT_TRUE(platform->getTempSelectData().pixmap.isNull()) << "a digest alone gives the record nothing";

	// The dialog downloads the broadcast's thumbnail again: YouTube's copy.
	called = false;
	platform->downloadThumImage([&] { called = true; }, url("/copy.png"), platform, false);
	ASSERT_TRUE(downloadsDone(2));
	ASSERT_TRUE(vto::test::waitUntil([&] { return called; }, 5s));
	EXPECT_EQ(cachedImage(), uploaded);
	EXPECT_EQ(editedImage(), uploaded);

	// A picture not seen before replaces it.
	called = false;
	platform->downloadThumImage([&] { called = true; }, url("/other.png"), platform, false);
	ASSERT_TRUE(downloadsDone(3));
	ASSERT_TRUE(vto::test::waitUntil([&] { return called; }, 5s));
	EXPECT_EQ(cachedImage(), other);
	EXPECT_EQ(editedImage(), other);
	EXPECT_EQ(platform->getThumbnailDigestsForTesting(edited->id),
		  ", " + digest(png_of(youtubeCopy)) + ", " + digest(png_of(other)));

	// The dialog opening again on a list read afresh shows the cached picture.
	platform->setScheduleListForTesting({*edited});
	platform->setSelectData(*edited);
	ASSERT_TRUE(platform->getTempSelectData().pixmap.isNull());
	platform->initTempData();
	EXPECT_EQ(editedImage(), other);
	EXPECT_EQ(platform->getSelectData().pixmap.toImage().convertToFormat(QImage::Format_RGB32), other);
}

TEST_F(ThumbnailCacheTest, NothingIsDownloadedWithoutAnAddressOrAnEditedBroadcast)
{
	serve("/red.png", {png_of(solid(Qt::red))});
	bool called = false;
	platform->downloadThumImage([&] { called = true; }, QString(), platform, false);
	platform->setScheduleListForTesting({});
	VTOYoutubeLiveinfoData fresh;
	platform->setSelectData(fresh);
	ASSERT_TRUE(platform->getTempSelectData().id.isEmpty());
	platform->downloadThumImage([&] { called = true; }, url("/red.png"), platform, false);
	QCoreApplication::processEvents();
	EXPECT_FALSE(called);
	EXPECT_EQ(served.load(), 0);
}

// ---- Viewer and like counts ----------------------------------------------------------

TEST_F(YoutubeSaveTest, StatisticsWriteTheCountsToTheChannelRecordExceptInRehearsal)
{
	const QString uuid = QStringLiteral("yt-stats");
	VTOPlatformYoutube *platform = addYoutube(uuid);
	ASSERT_NE(platform, nullptr);
	VTOYoutubeLiveinfoData live = scheduleOnYoutube(QStringLiteral("Counted"));
	platform->setSelectData(live);
	const auto polls = [&] { return youtube.routes().count("GET /videos"); };

	// In rehearsal nothing is asked: the first request the fake sees is the
	// poll after the rehearsal ends.
	platform->setIsRehearsal(true);
	platform->requestStatisticsInfoForTesting();
	platform->setIsRehearsal(false);

	struct Row {
		const char *name;
		QString viewers, likes; // the fake's; empty: left out
		bool known;             // false: a video YouTube does not know (no items)
	};
	const Row rows[] = {
		{"both counts", "1234", "56", true},
		{"counts missing", "", "", true},
		{"no items", "", "", false},
	};
	int expectedPolls = 0;
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		store->setChannelInfoValue(uuid, g_viewers, QStringLiteral("old"));
		store->setChannelInfoValue(uuid, g_likes, QStringLiteral("old"));
		if (row.known) {
			platform->setSelectData(live);
			youtube.setVideoCounts(live.id, row.viewers, row.likes);
		} else {
			VTOYoutubeLiveinfoData gone = live;
			gone.id = QStringLiteral("not-on-youtube");
			platform->setSelectData(gone);
		}
		platform->requestStatisticsInfoForTesting();
		++expectedPolls;
		ASSERT_TRUE(vto::test::waitUntil(
			[&] { return store->getChannelInfoValue<QString>(uuid, g_likes, {}) != "old"; }, 10s));
		EXPECT_EQ(polls(), expectedPolls) << "a rehearsal poll was sent";
		EXPECT_EQ(store->getChannelInfoValue<QString>(uuid, g_viewers, QStringLiteral("unset")), row.viewers);
		EXPECT_EQ(store->getChannelInfoValue<QString>(uuid, g_likes, QStringLiteral("unset")), row.likes);
		const std::optional<SeenRequest> poll = lastTo("GET /videos");
		ASSERT_TRUE(poll);
		EXPECT_EQ(poll->param("id"), platform->getSelectID());
	}
}

} // namespace
} // namespace youtube_save_test
