#pragma once
// The free-music catalogue served from 127.0.0.1: a document the category
// loads, and songs made by ffmpeg that the preview fetches. The server has a
// thread of its own: the engine's media thread reads a song while the test's
// thread may be waiting on the engine.

#include "music/CategoryMusic.h"

#include "server-thread.h"

#include <harness/http-server.h>
#include <harness/process.h>
#include <harness/test-env.h>
#include <host-api/settings.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

#include <atomic>
#include <chrono>
#include <memory>

#include <gtest/gtest.h>

namespace bgm_library_test {

using namespace std::chrono_literals;

// One cut of a song: its address and length; an empty url leaves the cut out.
struct Cut {
	QString url;
	int seconds = 0;
};

class Catalogue {
public:
	// Starts the server and points the resource list at it.
	bool start()
	{
		if (!server.start())
			return false;
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		if (!vto::test::writeFile(
			    settings, QStringLiteral("[resources]\nlist_url=%1/list\n").arg(server.baseUrl()).toUtf8()))
			return false;
		vto::settings::useFile(settings);
		CategoryMusic::registerOnce();
		return true;
	}
	~Catalogue() { vto::settings::useFile({}); }

	QString base() const { return server.baseUrl(); }

	// cuts: 15 s, 30 s, 60 s and the whole song, in that order.
	static QJsonObject song(const QString &id, const QString &title, const Cut (&cuts)[4], bool recommended = false,
				const QString &producer = QStringLiteral("Studio"))
	{
		static const char *keys[] = {"duration15SecondsMusicInfo", "duration30SecondsMusicInfo",
					     "duration60SecondsMusicInfo", "durationFullMusicInfo"};
		QJsonObject properties;
		for (int i = 0; i < 4; ++i)
			properties.insert(keys[i], QJsonObject{{"url", cuts[i].url}, {"duration", cuts[i].seconds}});
		QJsonObject entry{{"itemId", id}, {"title", title}, {"producer", producer}, {"properties", properties}};
		if (recommended)
			entry.insert("recommendFlag", true);
		return entry;
	}
	static QJsonObject group(const QString &id, const QJsonArray &items)
	{
		return QJsonObject{{"groupId", id}, {"items", items}};
	}

	// Serves the document and loads it; true once the category has loaded it.
	bool load(const QJsonArray &groups)
	{
		const QByteArray document = QJsonDocument(QJsonObject{{"groups", groups}}).toJson();
		route("/list", [document](const QHttpServerRequest &) {
			return QHttpServerResponse("application/json", document);
		});
		auto loaded = std::make_shared<std::atomic<bool>>(false);
		CategoryMusic::instance().download();
		// Answered once the category has seen the document, "HOT" included.
		vto::rsm::getResourceManager()->getGroups(CategoryMusic::id(),
							  [loaded](const QList<vto::rsm::Group> &) { *loaded = true; });
		return vto::test::waitUntil([&] { return loaded->load(); }, 10s) &&
		       vto::rsm::getResourceManager()->getJsonState(CategoryMusic::id()) == vto::rsm::Ready;
	}

	// An mp3 of `seconds` made by ffmpeg; its path, empty on failure.
	static QString makeSong(double seconds)
	{
		const QString file = vto::test::makeTempDir("songs") + "/song.mp3";
		const auto made = vto::test::runProcess("ffmpeg",
							{"-v", "error", "-y", "-f", "lavfi", "-i",
							 QString("sine=frequency=440:duration=%1").arg(seconds), "-c:a",
							 "libmp3lame", file},
							30s);
		return made.exitCode == 0 ? file : QString();
	}

	// An mp3 of `seconds` at that path of the server; its address.
	QString serveSong(const QString &path, double seconds = 1.0)
	{
		const QString file = makeSong(seconds);
		if (file.isEmpty())
			return {};
		const QByteArray bytes = vto::test::readFile(file);
		route(path, [bytes](const QHttpServerRequest &) { return QHttpServerResponse("audio/mpeg", bytes); });
		return server.baseUrl() + path;
	}

	QStringList requestedPaths() const
	{
		QMutexLocker lock(&requestsMutex);
		return requested;
	}

private:
	// Answers the path and remembers that it was asked for.
	void route(const QString &path, vto::test::LocalHttpServer::Handler handler)
	{
		server.route(path, [this, path, handler](const QHttpServerRequest &request) {
			{
				QMutexLocker lock(&requestsMutex);
				requested.append(path);
			}
			return handler(request);
		});
	}

	vto::services::ServerThread server;
	mutable QMutex requestsMutex;
	QStringList requested;
};

// The groups the category lists now, by id.
inline QStringList groupIds()
{
	QStringList ids;
	for (const vto::rsm::Group &group : CategoryMusic::instance().getGroups())
		ids.append(group.groupId);
	return ids;
}

inline QStringList titlesOf(const QString &groupId)
{
	QStringList titles;
	for (const vto::rsm::Item &item : CategoryMusic::instance().getGroup(groupId).items)
		titles.append(item.attrText("title"));
	return titles;
}

} // namespace bgm_library_test
