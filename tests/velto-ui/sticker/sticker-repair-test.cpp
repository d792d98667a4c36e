// Reaction-sticker sources of a loaded collection whose videos were
// deleted, with real libobs and the studio's sticker module: one download
// per sticker, and every source of it gets the new paths; a failed download
// leaves its sources as they were.

#include "giphy/giphy-test-support.hpp"
#include "plugin-modules.h"
#include "sticker-test-support.hpp"
#include "sticker/CategoryVeltoSticker.h"
#include "sticker/VTOStickerDataHandler.h"

#include <harness/engine.h>
#include <harness/http-server.h>
#include <harness/test-env.h>
#include <host-api/settings.h>

#include <obs.hpp>

#include <QFileInfo>
#include <QJsonObject>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// The private settings keep their place in the source: obs_source_get_private_settings hands out a
// counted reference to the same object, so what is written through priv stays after priv is
// released. The three file paths name nothing on disk, as after a deletion.
OBSSourceAutoRelease make_reaction_source(const char *name, const QString &itemId)
{
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_bool(settings, "loop", true);
	OBSSourceAutoRelease source = obs_source_create("velto_sticker_reaction", name, settings, nullptr);
	OBSDataAutoRelease priv = obs_source_get_private_settings(source);
	for (const char *key : {"landscapeVideo", "portraitVideo"})
		obs_data_set_string(priv, key, "/nowhere/gone.mp4");
	obs_data_set_string(priv, "landscapeImage", "/nowhere/gone.png");
	// The id and the category are what lead from a source back to its catalogue item, so "Touch"
	// must stay the group id that serveStickerCatalogue writes.
	obs_data_set_string(priv, "resourceId", itemId.toUtf8().constData());
	obs_data_set_string(priv, "category", "Touch");
	return source;
}

// The text belongs to the data object, so it is copied into the std::string before priv gives its
// reference back. libobs returns "" for a key that is not set, so an expected "" also holds for a
// missing key.
std::string private_string(obs_source_t *source, const char *key)
{
	OBSDataAutoRelease priv = obs_source_get_private_settings(source);
	return obs_data_get_string(priv, key);
}

TEST(StickerRepair, SourcesWithDeletedVideosGetThemBackFromOneDownload)
{
	vto::test::app();
	ASSERT_TRUE(vto::test::startEngineOnX11());
	ASSERT_NE(vto::test::loadStudioModule("velto-sticker-source"), nullptr);
	const QString user = vto::test::useCaseUserFolder();
	vto::test::LocalHttpServer server;
	ASSERT_GT(server.start(), 0);
	const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
	ASSERT_TRUE(vto::test::writeFile(
		settings, QStringLiteral("[resources]\nlist_url=%1/list\n").arg(server.baseUrl()).toUtf8()));
	// The list address has to be in place before the download below asks for it. At the case's end
	// the pool's tasks get up to five seconds to finish before the settings file is taken away
	// from under them.
	vto::settings::useFile(settings);
	vto::test::atCaseEnd([] {
		QThreadPool::globalInstance()->waitForDone(5000);
		vto::settings::useFile({});
	});

	// One landscape entry and no portrait one, which is why both video keys are expected to hold
	// the same file further down.
	ASSERT_TRUE(vto::test::serveStickerPackage(
		server, "wave", {QJsonObject{{"resourceDirectory", "land"}, {"fps", 10}, {"orientation", "LANDSCAPE"}}},
		{"land"}));
	const auto item = [&](const QString &id, const QString &package) {
		return QJsonObject{
			{"itemId", id}, {"version", 2}, {"resourceUrl", server.baseUrl() + "/pkg/" + package + ".zip"}};
	};
	// "gone" has no archive on the server.
	vto::test::serveStickerCatalogue(server, {item("w1", "wave"), item("broken", "gone")});
	CategoryVeltoSticker::registerOnce();
	CategoryVeltoSticker &category = CategoryVeltoSticker::instance();
	// The spy stands before the download starts, so an early finish is counted too.
	QSignalSpy loaded(&category, &CategoryVeltoSticker::finishLoadJson);
	vto::rsm::getResourceManager()->download(CategoryVeltoSticker::id());
	ASSERT_TRUE(vto::test::waitUntil([&] { return loaded.count() > 0; }, 10s));

	OBSSourceAutoRelease first = make_reaction_source("wave 1", "w1");
	OBSSourceAutoRelease second = make_reaction_source("wave 2", "w1");
	OBSSourceAutoRelease broken = make_reaction_source("broken", "broken");
	ASSERT_TRUE(first && second && broken);

	QSignalSpy downloaded(&category, &CategoryVeltoSticker::finishDownloadItem);
	// Three sources name two items, so two download ends are awaited: one for "w1", one for
	// "broken". The path of the second source is part of the condition because the end of a
	// download alone does not show that its sources were rewritten.
	EXPECT_TRUE(VTOStickerDataHandler::CheckStickerSource());
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			return downloaded.count() >= 2 &&
			       private_string(second, "landscapeVideo") != "/nowhere/gone.mp4";
		},
		30s));

	const vto::rsm::Item w1 = category.getGroup("Touch").items.value(0);
	ASSERT_EQ(w1.itemId, "w1");
	// The archive holds the folder "wave" at its top, and the video takes its name from the
	// resourceDirectory "land".
	const std::string video = (QFileInfo(w1.file(0)).absolutePath() + "/wave/land.mp4").toStdString();
	for (obs_source_t *source : {first.Get(), second.Get()}) {
		SCOPED_TRACE(obs_source_get_name(source));
		EXPECT_EQ(private_string(source, "landscapeVideo"), video);
		EXPECT_EQ(private_string(source, "portraitVideo"), video);
		// The old image path is emptied, not left pointing at the deleted file.
		EXPECT_EQ(private_string(source, "landscapeImage"), "");
	}
	EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(video)));
	// Each comparison adds 0 or 1. Two sources share "w1", so a download per source would give 2
	// here.
	int packageRequests = 0;
	for (const vto::test::RecordedRequest &r : server.requests())
		packageRequests += r.url.path() == "/pkg/wave.zip";
	EXPECT_EQ(packageRequests, 1);
	EXPECT_EQ(private_string(broken, "landscapeVideo"), "/nowhere/gone.mp4");
	EXPECT_EQ(private_string(broken, "landscapeImage"), "/nowhere/gone.png");

	for (obs_source_t *source : {first.Get(), second.Get(), broken.Get()})
		obs_source_remove(source);
}

} // namespace
