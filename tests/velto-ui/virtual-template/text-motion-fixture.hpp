#pragma once
// A fresh user folder whose resource list address is a server on
// 127.0.0.1, the text-motion category registered, and every download pass
// counted as the open properties window would see it.

#include "journal-records.hpp"

#include "virtual-template/CategoryTextTemplate.h"
#include "virtual-template/TextMotionRemoteDataHandler.h"

#include <harness/http-server.h>
#include <harness/test-env.h>

#include <host-api/alert-sink.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libassetkit/assetkit.h>
#include <libbasekit/basekit.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zip.h>

#include <memory>
#include <utility>
#include <vector>

namespace text_motion_test {

using namespace std::chrono_literals;

inline int config_in_home(char *buffer, size_t size, const char *name)
{
	const QByteArray base = (vto::test::tempHome() + QStringLiteral("/.config/")).toUtf8();
	return std::snprintf(buffer, size, "%s%s", base.constData(), name);
}

inline QByteArray make_zip(const std::vector<std::pair<QByteArray, QByteArray>> &entries)
{
	QTemporaryDir dir;
	const QByteArray path = (dir.path() + "/p.zip").toUtf8();
	int error = 0;
	zip_t *archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
	if (!archive)
		return {};
	for (const auto &[name, data] : entries) {
		zip_source_t *source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
		if (zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
			zip_source_free(source);
			zip_discard(archive);
			return {};
		}
	}
	if (zip_close(archive) != 0) {
		zip_discard(archive);
		return {};
	}
	return vto::test::readFile(dir.path() + "/p.zip");
}

class TextMotionTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		propertiesWindow = std::make_unique<QWidget>();
		vto_set_config_path(config_in_home);
		vto_set_config_path_builder(config_in_home);
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		ASSERT_GT(server.start(), 0);
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(vto::test::writeFile(
			settings, QStringLiteral("[resources]\nlist_url=%1/list\n").arg(server.baseUrl()).toUtf8()));
		vto::settings::useFile(settings);
		CategoryTextTemplate::registerOnce();
		handler = TextMotionRemoteDataHandler::instance();
		TextMotionRemoteDataHandler::setPropertiesWindowProbe(
			[this] { return window ? propertiesWindow.get() : nullptr; });
		connection = QObject::connect(handler, &TextMotionRemoteDataHandler::loadedTextmotionRes, handler,
					      [this](bool success, bool update) {
						      passes.push_back({success, update});
					      });
	}
	void TearDown() override
	{
		QObject::disconnect(connection);
		TextMotionRemoteDataHandler::setPropertiesWindowProbe({});
		vto::alerts::clearHandler();
		vto::settings::useFile({});
		vto_set_config_path(nullptr);
		vto_set_config_path_builder(nullptr);
	}

	static QJsonObject media(const QString &thumbnailEn, const QString &thumbnailKo, const QString &previewEn = {},
				 const QString &previewKo = {})
	{
		auto entry = [](const QString &url) {
			return QJsonObject{{"size", QJsonValue::Null},
					   {"url", url.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(url)}};
		};
		return QJsonObject{{"thumbnail", QJsonObject{{"en", entry(thumbnailEn)}, {"ko", entry(thumbnailKo)}}},
				   {"preview", QJsonObject{{"en", entry(previewEn)}, {"ko", entry(previewKo)}}}};
	}
	// An item whose thumbnails the server gives as "<language>:<id>"; its
	// preview, when named, is files[preview] in either language.
	QJsonObject item(const QString &id, const QString &preview = {})
	{
		const QString base = server.baseUrl();
		for (const QString language : {QStringLiteral("en"), QStringLiteral("ko")}) {
			const QByteArray body = (language + ":" + id).toUtf8();
			server.route("/" + language + "/" + id + ".gif", [body](const QHttpServerRequest &) {
				return QHttpServerResponse("image/gif", body);
			});
			if (!preview.isEmpty())
				server.route(
					"/" + language + "/" + preview, [this, preview](const QHttpServerRequest &) {
						return QHttpServerResponse("application/zip", files.value(preview));
					});
		}
		return QJsonObject{
			{"itemId", id},
			{"version", 1},
			{"properties", QJsonObject{{"mediaProperties",
						    media(base + "/en/" + id + ".gif", base + "/ko/" + id + ".gif",
							  preview.isEmpty() ? QString() : base + "/en/" + preview,
							  preview.isEmpty() ? QString() : base + "/ko/" + preview)}}}};
	}
	void serve(const QJsonArray &groups)
	{
		const QByteArray list = QJsonDocument(QJsonObject{{"categoryId", "textTemplatePC"}, {"groups", groups}})
						.toJson(QJsonDocument::Compact);
		server.route("/list", [list](const QHttpServerRequest &) {
			return QHttpServerResponse("application/json", list);
		});
	}
	static void setLanguage(const QString &locale)
	{
		ASSERT_TRUE(vto::test::writeFile(vto_config_path("VeltoCast/global.ini"),
						 ("[General]\nLanguage=" + locale + "\n").toUtf8()));
	}
	static QJsonObject group(const QString &id, const QJsonArray &items)
	{
		return QJsonObject{{"groupId", id}, {"items", items}};
	}
	// One pass of the category, ended as the open window sees it.
	bool download()
	{
		const size_t before = passes.size();
		vto::rsm::getResourceManager()->download(CategoryTextTemplate::id());
		return vto::test::waitUntil([&] { return passes.size() > before; }, 10s);
	}
	static vto::rsm::Item findItem(const QString &itemId)
	{
		for (const vto::rsm::Group &g : vto::rsm::getResourceManager()->getGroups(CategoryTextTemplate::id()))
			for (const vto::rsm::Item &i : g.items)
				if (i.itemId == itemId)
					return i;
		return {};
	}
	QStringList requestedPaths() const
	{
		QStringList paths;
		for (const auto &request : server.requests())
			paths.append(request.url.path());
		return paths;
	}

	vto::test::LocalHttpServer server;
	TextMotionRemoteDataHandler *handler = nullptr;
	QMetaObject::Connection connection;
	std::vector<std::pair<bool, bool>> passes;
	QMap<QString, QByteArray> files;
	std::unique_ptr<QWidget> propertiesWindow;
	bool window = true;
};

} // namespace text_motion_test
