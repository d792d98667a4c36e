// The template browser against a catalogue server on 127.0.0.1: the list
// page's loading, retry and alerts, tiles as packages arrive, a group
// switch while a refresh waits, the hover preview, the install strip, the
// detail page and the page switches of the dialog.

#include "scene-template-fixture.hpp"

#include "locale.hpp"
#include "scene-templates/SceneTemplateItem.h"
#include "scene-templates/VTOMediaRender.h"
#include "scene-templates/VTOSceneTemplateContainer.h"
#include "scene-templates/VTOSceneTemplateDetailScene.h"
#include "scene-templates/VTOSceneTemplateMainScene.h"
#include "scene-templates/VTOSceneTemplateMainSceneItem.h"
#include "scene-templates/VTOSceneTemplateMediaManage.h"
#include "scene-templates/VTOSceneTemplateWidgets.h"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/frontend-callbacks.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOComboBox.h>

#include <QBuffer>
#include <QCursor>
#include <QDialogButtonBox>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <zip.h>

#include <cstdio>

using namespace std::chrono_literals;

namespace {

// Packs the entries into a zip file in a temporary folder and returns its bytes. A libzip failure
// returns a null array, which item() would serve as a 404.
QByteArray browserZip(const QMap<QByteArray, QByteArray> &entries)
{
	QTemporaryDir dir;
	const QByteArray path = QFile::encodeName(dir.path() + "/p.zip");
	int error = 0;
	zip_t *archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
	if (!archive)
		return {};
	for (auto it = entries.begin(); it != entries.end(); ++it) {
		// The last argument, 0, leaves the buffer with the caller. libzip reads it when the
		// archive is closed, so the entries must stay alive and unchanged until zip_close().
		zip_source_t *source =
			zip_source_buffer(archive, it.value().constData(), zip_uint64_t(it.value().size()), 0);
		if (zip_file_add(archive, it.key().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
			// A successful add hands the source to the archive. After a failed one it still
			// belongs to this function and has to be freed here.
			zip_source_free(source);
			zip_discard(archive);
			return {};
		}
	}
	if (zip_close(archive) != 0) {
		// A failed zip_close() leaves the archive open, so it must still be discarded to release
		// it.
		zip_discard(archive);
		return {};
	}
	return vto::test::readFile(dir.path() + "/p.zip");
}

// Gives a 160x90 picture of one solid colour. PNG is lossless, so a test can tell which picture it
// sees from a single pixel.
QByteArray browserPng(const QColor &colour)
{
	QImage image(160, 90, QImage::Format_RGB32);
	image.fill(colour);
	QByteArray bytes;
	QBuffer buffer(&bytes);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return bytes;
}

// A bright test picture as an H.264 clip, made once per run.
const QByteArray &browserMp4()
{
	// The lambda runs at the first call, and later calls return the same bytes. It needs ffmpeg on
	// the PATH and waits up to 60 seconds; two seconds at 25 frames a second give 50 frames.
	static const QByteArray bytes = [] {
		QTemporaryDir dir;
		const QString path = dir.path() + "/m.mp4";
		QProcess process;
		process.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
					 "testsrc=size=320x180:rate=25", "-t", "2", "-pix_fmt", "yuv420p", path});
		process.waitForFinished(60000);
		return vto::test::readFile(path);
	}();
	return bytes;
}

// Maps a configuration name into the test home: "a/b" becomes "<temp home>/.config/a/b". Like
// snprintf, it returns the full length even when the buffer is too small, so a result of size or
// more means the path was cut.
int browserConfigInHome(char *buffer, size_t size, const char *name)
{
	const QByteArray base = QFile::encodeName(vto::test::tempHome() + QStringLiteral("/.config/"));
	return std::snprintf(buffer, size, "%s%s", base.constData(), name);
}

// The front end's calls the browser makes: the network state and installs.
class BrowserCallbacks : public vto_frontend_callbacks {
public:
	// The object registers itself for its own lifetime. The cases declare it before the page, so
	// it is destroyed after the page and the page's calls still find it.
	BrowserCallbacks() { vto_frontend_set_callbacks_internal(this); }
	~BrowserCallbacks() override { vto_frontend_set_callbacks_internal(nullptr); }
	bool vto_get_network_state() override { return online; }
	bool vto_install_scene_template(const SceneTemplateItem &item) override
	{
		// Records the id and reports success at once, so repeated installs show up as repeated
		// ids.
		installed << item.itemId();
		return true;
	}
	bool online = true;
	QStringList installed;
};

// Each case gets its own server and alert list, but the category and the resource manager are
// process-wide. Their state passes from case to case, so TearDown has to let downloads finish and
// undo the global settings.
class SceneTemplateBrowser : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		vto_set_config_path(browserConfigInHome);
		vto_set_config_path_builder(browserConfigInHome);
		// The server starts first because its base URL is written into the settings file below.
		// The "/list" path there must match the route that serve() sets.
		ASSERT_GT(server.start(), 0);
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(vto::test::writeFile(
			settings, QStringLiteral("[resources]\nlist_url=%1/list\n").arg(server.baseUrl()).toUtf8()));
		vto::settings::useFile(settings);
		// Answers each alert with Ok at once, so no case blocks on a dialog. The handler captures
		// this, so it must be cleared before the fixture is gone.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request);
			return int(QDialogButtonBox::Ok);
		});
		// Shortens the media manager's waits. The cases take their own pauses from scaledMs() so
		// that both follow the same factor.
		VTOSceneTemplateMediaManage::setClockScale(0.05);
	}
	void TearDown() override
	{
		// The browser fetches the document at each opening: one still coming
		// when the case ends would answer the next case's request in its
		// place (the manager lets a running download answer both).
		EXPECT_TRUE(vto::test::waitUntil(
			[] {
				vto::rsm::IResourceManager *manager = vto::rsm::getResourceManager();
				if (manager->getJsonState(CategorySceneTemplate::id()) == vto::rsm::Downloading)
					return false;
				// The document alone is not enough, as the packages of its groups are downloaded
				// separately. A failed group counts as ended.
				for (const vto::rsm::Group &group : manager->getGroups(CategorySceneTemplate::id()))
					if (manager->getGroupState(CategorySceneTemplate::id(), group.groupId) ==
					    vto::rsm::Downloading)
						return false;
				return true;
			},
			20s))
			<< "the scene templates' document or packages were still downloading";
		// The resets follow the wait, so downloads that are still running finish with this case's
		// settings and alert handler. The server is a member and lives on until after TearDown.
		VTOSceneTemplateMediaManage::setClockScale(1.0);
		vto::alerts::clearHandler();
		vto::settings::useFile({});
		vto_set_config_path(nullptr);
		vto_set_config_path_builder(nullptr);
	}
	// An item whose package the server gives (a null package answers 404).
	QJsonObject item(const QString &id, const QByteArray &package, bool video = false)
	{
		// The route keeps its own copy of the package, since it answers after this call has
		// returned. Null and empty differ here: QByteArray() gives a 404, while an empty but
		// non-null array would be sent as a package.
		server.route("/" + id + ".zip", [package](const QHttpServerRequest &) {
			if (package.isNull())
				return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
			return QHttpServerResponse("application/zip", package);
		});
		(void)video;
		return QJsonObject{
			{"itemId", id},
			{"version", 1},
			{"resourceUrl", server.baseUrl() + "/" + id + ".zip"},
			{"properties",
			 QJsonObject{{"title", "Show " + id}, {"width", 1920}, {"height", 1080}, {"scenesNumber", 2}}}};
	}
	// Builds a complete package in one folder, "t", with the video as an option. The main picture
	// has a colour of its own, so a thumbnail shown in its place would be noticed. Detail picture
	// 0 belongs to the template and picture 1 to its first scene.
	static QByteArray package(bool video)
	{
		QMap<QByteArray, QByteArray> files{
			{"t/config.json", R"({"scenes":{"items":[{"name":"Intro"},{"name":"Talk"}]}})"},
			{"t/MainSceneImage.png", browserPng(QColor(200, 60, 60))},
			{"t/MainSceneThumbnail_1.png", browserPng(QColor(60, 200, 60))},
			{"t/MainSceneThumbnail_2.png", browserPng(QColor(60, 60, 200))},
			{"t/DetailSceneThumbnail_0.png", browserPng(QColor(90, 90, 90))},
			{"t/DetailSceneThumbnail_1.png", browserPng(QColor(120, 120, 120))}};
		if (video)
			files.insert("t/MainSceneVideo.mp4", browserMp4());
		return browserZip(files);
	}
	// Takes raw bytes so that a case can also serve something that is no catalogue. The retry case
	// sets the route a second time to change the answer between two downloads.
	void serve(const QByteArray &list)
	{
		server.route("/list", [list](const QHttpServerRequest &) {
			return QHttpServerResponse("application/json", list);
		});
	}
	void serveGroups(const QJsonArray &groups)
	{
		serve(QJsonDocument(QJsonObject{{"categoryId", "scene_templates"}, {"groups", groups}}).toJson());
	}
	static QJsonObject group(const QString &id, const QJsonArray &items)
	{
		return QJsonObject{{"groupId", id}, {"items", items}};
	}
	// Lists the ids in tile order. isVisibleTo() asks whether a tile would show with the page, so
	// the result does not depend on the page being on screen, and reused tiles that are hidden are
	// left out.
	static QStringList shownIds(VTOSceneTemplateMainScene &page)
	{
		QStringList ids;
		for (VTOSceneTemplateMainSceneItem *tile : page.tiles())
			if (tile->isVisibleTo(&page))
				ids << tile->item().itemId();
		return ids;
	}
	// Returns true for a failed document as well as for a ready one, so callers check the outcome
	// themselves. False means that neither came within 20 seconds.
	static bool waitDocument()
	{
		return vto::test::waitUntil(
			[] {
				const int state =
					vto::rsm::getResourceManager()->getJsonState(CategorySceneTemplate::id());
				return state == vto::rsm::Ready || state == vto::rsm::Failed;
			},
			20s);
	}
	// Until the item of this case's document has ended its download.
	static bool waitItem(const QString &itemId)
	{
		return vto::test::waitUntil(
			[itemId] {
				// The groups are asked for again at each poll, because the document may still be
				// on its way. Until it names the item, the answer is false and the wait goes on.
				for (const vto::rsm::Group &group : CategorySceneTemplate::instance().getGroups())
					for (const vto::rsm::Item &item : group.items)
						if (item.itemId == itemId)
							return item.state() == vto::rsm::Ready ||
							       item.state() == vto::rsm::Failed;
				return false;
			},
			30s);
	}

	vto::test::LocalHttpServer server;
	// Alerts in the order they were raised. Cases compare its size before and after a step to see
	// whether that step raised one.
	std::vector<vto::alerts::AlertRequest> alerts;
};

} // namespace

TEST_F(SceneTemplateBrowser, AFirstOpeningShowsLoadingThenTheTilesAsPackagesArrive)
{
	// Two items against one: switching from "latest" to "popular" must leave a tile over, which
	// the checks on reuse and hiding below depend on.
	serveGroups({group("latest", {item("SB_A", package(false)), item("SB_B", package(false))}),
		     group("popular", {item("SB_C", package(false))})});
	// The download starts before the page exists, so the page has to find it running when built
	// and show the loading view without having heard a signal.
	CategorySceneTemplate::instance().download();
	VTOSceneTemplateMainScene page;
	page.resize(900, 600);
	page.show();
	ASSERT_TRUE(page.loadingView()) << "the document is on its way";
	// The overlay follows the list area through a resize of the page.
	const QSize before = page.listArea()->size();
	page.resize(700, 520);
	ASSERT_TRUE(vto::test::waitUntil([&] { return page.listArea()->size() != before; }, 5s));
	EXPECT_EQ(page.loadingView()->geometry(), QRect(QPoint(0, 0), page.listArea()->size()));
	page.resize(900, 600);

	ASSERT_TRUE(vto::test::waitUntil([&] { return shownIds(page).size() == 2; }, 30s));
	EXPECT_EQ(page.comboBox()->count(), 2);
	EXPECT_EQ(page.comboBox()->currentData().toString(), "latest");
	EXPECT_EQ(shownIds(page), (QStringList{"SB_A", "SB_B"}));
	EXPECT_FALSE(page.loadingView());
	// The centre of a solid picture keeps its colour through scaling, so this pixel tells the main
	// picture (200, 60, 60) from the green and blue thumbnails.
	const QImage top = page.tiles().at(0)->topImageView()->imageLabel()->pixmap().toImage();
	ASSERT_FALSE(top.isNull()) << "the main picture is shown";
	EXPECT_EQ(QColor(top.pixel(top.width() / 2, top.height() / 2)), QColor(200, 60, 60));
	EXPECT_TRUE(alerts.empty());

	// A switch while a refresh of the old group waits shows the new group
	// alone: no callback is lost, no tile of the old one stays.
	page.refreshItems("latest");
	// The box lists the groups in document order, so index 1 is "popular".
	page.comboBox()->setCurrentIndex(1);
	ASSERT_TRUE(vto::test::waitUntil([&] { return shownIds(page) == QStringList{"SB_C"}; }, 5s))
		<< shownIds(page).join(' ').toStdString();
	// The wait above stops at the first match. These further 20 ms give a late refresh of the old
	// group the chance to bring its tiles back, which the next check would catch.
	QTest::qWait(20);
	EXPECT_EQ(shownIds(page), QStringList{"SB_C"});
	EXPECT_EQ(page.tiles().size(), 2) << "tiles are reused by position";

	// A refresh of a shorter list than the one shown hides the rest.
	page.comboBox()->setCurrentIndex(0);
	ASSERT_TRUE(vto::test::waitUntil([&] { return shownIds(page).size() == 2; }, 5s));
	// With its signals blocked, the box moves to "popular" without the page hearing of it. The two
	// tiles of "latest" are still shown, so refreshItems() alone has to bring them down to one.
	const QSignalBlocker blocker(page.comboBox());
	page.comboBox()->setCurrentIndex(1);
	page.refreshItems("popular");
	ASSERT_TRUE(vto::test::waitUntil([&] { return shownIds(page) == QStringList{"SB_C"}; }, 5s))
		<< shownIds(page).join(' ').toStdString();
}

TEST_F(SceneTemplateBrowser, AFailedDocumentOffersRetryWhichNeedsTheNetwork)
{
	BrowserCallbacks callbacks;
	// The document has failed before the page is built, so the retry view must come from the state
	// the page finds, not from a signal.
	serve("not a catalogue");
	CategorySceneTemplate::instance().download();
	ASSERT_TRUE(waitDocument());
	VTOSceneTemplateMainScene page;
	page.resize(900, 600);
	page.show();
	ASSERT_TRUE(page.retryView());
	EXPECT_TRUE(page.retryView()->isVisible());
	// The button is found by its object name, so renaming it in the page breaks this case.
	auto *retry = page.retryView()->findChild<QPushButton *>("buttonRetry");
	ASSERT_TRUE(retry);

	callbacks.online = false;
	retry->click();
	// click() runs its slots before it returns and the handler answers at once, so the alert can
	// be checked without waiting.
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].kind, "warning");
	EXPECT_EQ(alerts[0].message, lookup_text("login.check.note.network"));
	EXPECT_TRUE(page.retryView()->isVisible());

	// Online again, the retry loads the catalogue.
	serveGroups({group("latest", {item("SB_R", package(false))})});
	// Both the new list and the network state must be in place before the click, because the retry
	// checks the network at that moment.
	callbacks.online = true;
	retry->click();
	// No events have been processed since the click, so the page must have changed views within
	// the click itself.
	EXPECT_TRUE(page.loadingView());
	EXPECT_FALSE(page.retryView()->isVisible());
	ASSERT_TRUE(vto::test::waitUntil([&] { return shownIds(page) == QStringList{"SB_R"}; }, 30s));
	EXPECT_EQ(alerts.size(), 1u);
}

TEST_F(SceneTemplateBrowser, AFailedCurrentGroupIsReportedAndShowsRetry)
{
	serveGroups(
		{group("latest", {item("SB_GONE", QByteArray())}), group("popular", {item("SB_P", package(false))})});
	// Here the page exists before the download starts, so it learns of the failure through the
	// category's signal.
	VTOSceneTemplateMainScene page;
	page.resize(900, 600);
	page.show();
	CategorySceneTemplate::instance().download();
	ASSERT_TRUE(waitItem("SB_GONE"));
	// The item's state and the page's alert are separate steps: the state can be Failed before the
	// signal has reached the page, so each gets its own wait.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.empty(); }, 10s));
	EXPECT_EQ(alerts[0].message, lookup_text("SceneTemplate.Alert.Download.Failed"));
	EXPECT_EQ(alerts[0].title, lookup_text("Alert.Title"));
	ASSERT_TRUE(vto::test::waitUntil([&] { return page.retryView() && page.retryView()->isVisible(); }, 5s));

	// Choosing the failed group again reports it again; a good group does not.
	ASSERT_TRUE(waitItem("SB_P"));
	// The count is taken afresh, so the checks below measure what each switch adds and not how
	// many alerts came before.
	const size_t before = alerts.size();
	page.comboBox()->setCurrentIndex(1);
	EXPECT_EQ(alerts.size(), before);
	ASSERT_TRUE(vto::test::waitUntil([&] { return shownIds(page) == QStringList{"SB_P"}; }, 5s));
	page.comboBox()->setCurrentIndex(0);
	EXPECT_EQ(alerts.size(), before + 1);
}

// Each failed item of a group reports the group; those that arrive while
// its alert is open (the alert waits for the user) add no second alert.
TEST_F(SceneTemplateBrowser, FailuresArrivingWhileTheAlertIsOpenRaiseNoSecondOne)
{
	serveGroups({group("latest", {item("SB_GONE", QByteArray())})});
	VTOSceneTemplateMainScene page;
	page.resize(900, 600);
	page.show();
	CategorySceneTemplate::instance().download();
	ASSERT_TRUE(waitItem("SB_GONE"));
	ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.empty(); }, 10s));
	const size_t before = alerts.size();
	// Emitting from inside the handler stands for failures that arrive while the alert is open. If
	// the page raised an alert for each, the handler would be entered again and would emit five
	// more every time.
	vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
		alerts.push_back(request);
		for (int i = 0; i < 5; ++i)
			emit CategorySceneTemplate::instance().onGroupDownloadFailed("latest");
		return int(QDialogButtonBox::Ok);
	});
	emit CategorySceneTemplate::instance().onGroupDownloadFailed("latest");
	// Six failures were signalled, one outside and five inside the handler, and they add one
	// alert.
	EXPECT_EQ(alerts.size(), before + 1);
	emit CategorySceneTemplate::instance().onGroupDownloadFailed("latest");
	EXPECT_EQ(alerts.size(), before + 2) << "a failure after the alert closed is told again";
}

TEST_F(SceneTemplateBrowser, RestingOnATilePlaysItsPreviewAndTheStripInstallsOnce)
{
	BrowserCallbacks callbacks;
	// One tile has a video and the other has none, so the same hover can be checked both ways.
	serveGroups({group("latest", {item("SB_V", package(true)), item("SB_N", package(false))})});
	CategorySceneTemplate::instance().download();
	VTOSceneTemplateMainScene page;
	page.resize(900, 600);
	page.show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
	ASSERT_TRUE(vto::test::waitUntil([&] { return shownIds(page).size() == 2; }, 30s));
	VTOSceneTemplateMainSceneItem *video = page.tiles().at(0);
	VTOSceneTemplateMainSceneItem *still = page.tiles().at(1);
	ASSERT_EQ(video->item().itemId(), "SB_V");

	// Passing over for less than the wait plays nothing.
	QCursor::setPos(video->mapToGlobal(video->rect().center()));
	// The cursor is moved and the check is called directly, so the case does not wait for the
	// window system to deliver enter and leave events.
	video->checkEnter();
	QCursor::setPos(page.mapToGlobal(QPoint(2, 2)));
	video->checkLeave();
	// Three times the hover wait is long enough for a preview that was not cancelled to have
	// started.
	QTest::qWait(VTOSceneTemplateMediaManage::scaledMs(300) * 3);
	EXPECT_FALSE(video->videoView()->isVisibleTo(video));
	EXPECT_FALSE(video->videoView()->mediaPlayer());

	// Resting plays the preview, with the install strip in place of the text.
	QCursor::setPos(video->mapToGlobal(video->rect().center()));
	video->checkEnter();
	ASSERT_TRUE(vto::test::waitUntil([&] { return video->videoView()->isVisibleTo(video); }, 5s));
	EXPECT_TRUE(video->installView()->isVisibleTo(video));
	EXPECT_FALSE(video->introView()->isVisibleTo(video));
	ASSERT_TRUE(video->videoView()->mediaPlayer());
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			// Reads back what was really drawn. A black frame has a grey value of 0, so more than
			// 40 means that a picture reached the view and not just that a player exists.
			const QImage frame = video->videoView()->grabFramebuffer();
			const QRgb centre = frame.pixel(frame.width() / 2, frame.height() / 3);
			return qGray(centre) > 40;
		},
		15s))
		<< "the preview never drew a picture";

	// The strip installs its template; a click right after it ended does not.
	video->installView()->installButton()->click();
	// The callback has already returned by now, so this click meets a button that is no longer
	// loading but must still ignore it. The list therefore holds SB_V once.
	video->installView()->installButton()->click();
	EXPECT_EQ(callbacks.installed, QStringList{"SB_V"});
	EXPECT_FALSE(video->installView()->installButton()->isLoading());
	// Waits out the pause after an install, with 10 ms to spare, so that the next click counts
	// again.
	QTest::qWait(VTOSceneTemplateMediaManage::scaledMs(1000) + 10);
	video->installView()->installButton()->click();
	EXPECT_EQ(callbacks.installed, (QStringList{"SB_V", "SB_V"}));

	// Leaving stops it; a tile without a video keeps its text strip.
	QCursor::setPos(page.mapToGlobal(QPoint(2, 2)));
	video->checkLeave();
	EXPECT_FALSE(video->videoView()->isVisibleTo(video));
	// The player must be gone and not merely hidden, or the clip could play on unseen.
	EXPECT_FALSE(video->videoView()->mediaPlayer());
	QCursor::setPos(still->mapToGlobal(still->rect().center()));
	still->checkEnter();
	QTest::qWait(VTOSceneTemplateMediaManage::scaledMs(300) * 3);
	EXPECT_TRUE(still->introView()->isVisibleTo(still));
	EXPECT_FALSE(still->installView()->isVisibleTo(still));
	QCursor::setPos(page.mapToGlobal(QPoint(2, 2)));
	still->checkLeave();
}

TEST_F(SceneTemplateBrowser, TheDetailPageShowsThePicturesWithTheirSceneNames)
{
	serveGroups({group("latest", {item("SB_D", package(false))})});
	CategorySceneTemplate::instance().download();
	ASSERT_TRUE(waitItem("SB_D"));
	VTOSceneTemplateContainer dialog(DialogInfo{1145, 762, 5, 0});
	dialog.show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return shownIds(*dialog.mainScene()) == QStringList{"SB_D"}; }, 30s));
	const SceneTemplateItem item = dialog.mainScene()->tiles().at(0)->item();
	// The names come from config.json inside the unpacked package, not from the catalogue.
	EXPECT_EQ(VTONodeManager::getScenesNames(item), (QStringList{"Intro", "Talk"}));

	dialog.mainScene()->tiles().at(0)->installView()->detailButton()->click();
	VTOSceneTemplateDetailScene *detail = dialog.detailScene();
	EXPECT_TRUE(detail->isVisible());
	EXPECT_FALSE(dialog.mainScene()->isVisible());
	// The numbers are the width and height the catalogue gives for the item, placed into the
	// translated text.
	EXPECT_EQ(detail->resolutionLabel()->text(),
		  lookup_text("SceneTemplate.Detail.Scene.Resolution").arg("1920 x 1080"));
	EXPECT_FALSE(detail->tipButton()->isVisibleTo(detail)) << "a landscape template needs no hint";
	const QStringList thumbnails = item.detailSceneThumbnails();
	ASSERT_EQ(thumbnails.size(), 2);
	// The first picture stands for the template, the next for its first scene.
	EXPECT_EQ(detail->mainImageView()->imagePath(), thumbnails.at(0));
	EXPECT_TRUE(detail->shownSceneName().isEmpty());
	// Scene names trail the pictures by one: picture 0 has no name, and picture 1 shows the first
	// name, "Intro".
	detail->selectThumbnail(thumbnails.at(1), 1);
	EXPECT_EQ(detail->mainImageView()->imagePath(), thumbnails.at(1));
	EXPECT_EQ(detail->shownSceneName(), "Intro");
	EXPECT_EQ(detail->currentImageThumbnail()->imagePath(), thumbnails.at(1));

	detail->returnButton()->setProperty("status", "normal");
	QTest::mouseRelease(detail->returnButton(), Qt::LeftButton);
	EXPECT_TRUE(dialog.mainScene()->isVisible());
	EXPECT_FALSE(detail->isVisible());
	EXPECT_EQ(detail->resourceLayout()->count(), 0) << "no thumbnail of the closed template stays";

	// Opening again starts on the list even when closed on the detail page.
	dialog.mainScene()->tiles().at(0)->installView()->detailButton()->click();
	// The dialog is hidden while the detail page is open, so show() has to switch back to the list
	// by itself.
	dialog.hide();
	dialog.show();
	EXPECT_TRUE(dialog.mainScene()->isVisible());
	EXPECT_FALSE(detail->isVisible());
}

TEST(SceneTemplateMedia, PathsAreVideosOrPicturesByTheirLastSuffix)
{
	// The rows fix the edges: upper case is accepted, "shot.backup.png" counts by its last suffix,
	// and .mov, .webm and .jpeg are neither kind. A trailing slash or an empty path is neither as
	// well.
	const struct {
		const char *path;
		bool video;
		bool image;
	} cases[] = {
		{"/t/clip.MP4", true, false},       {"/t/clip.mov", false, false},
		{"/t/clip.webm", false, false},     {"/t/shot.jpeg", false, false},
		{"/t/shot.JPG", false, true},       {"/t/shot.backup.png", false, true},
		{"/t/pictures.png/", false, false}, {"", false, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.path);
		EXPECT_EQ(VTOSceneTemplateMediaManage::isVideo(c.path), c.video);
		EXPECT_EQ(VTOSceneTemplateMediaManage::isImage(c.path), c.image);
	}
}

TEST(SceneTemplateWidgets, TheBadgeIsSizedOnceAndTheInstallButtonSpinsOnce)
{
	vto::test::app();
	VTOSceneTemplateBorderLabel label;
	QPixmap square(108, 108), banner(572, 128);
	square.fill(Qt::yellow);
	banner.fill(Qt::yellow);
	// A 108 pixel square gives a badge of 27, a quarter of its size.
	label.setAIBadge(square, false);
	EXPECT_EQ(label.badgeLabel()->styleSheet(),
		  "background:transparent; min-width:27;max-width:27; min-height:27;max-height:27");
	label.setAIBadge(banner, true);
	EXPECT_EQ(label.badgeLabel()->pixmap().width(), 108) << "a later badge does not replace the first";
	// An empty picture still takes effect after the first badge: it hides the label, whereas the
	// banner before it was ignored.
	label.setAIBadge(QPixmap(), true);
	EXPECT_TRUE(label.badgeLabel()->isHidden());
	EXPECT_EQ(label.layout()->contentsMargins(), QMargins(20, 23, 20, 20));
	label.setSceneName("");
	EXPECT_TRUE(label.nameLabel()->isHidden());

	VTOSceneInstallButton button;
	button.startInstall();
	VTOLoadingView *spinner = button.spinner();
	EXPECT_TRUE(spinner);
	// The text serves as a marker. If the second start ran its setup again, it would replace
	// "mark" or the spinner.
	button.label()->setText("mark");
	button.startInstall();
	EXPECT_EQ(button.spinner(), spinner);
	EXPECT_EQ(button.label()->text(), "mark");
	button.finishInstall();
	EXPECT_FALSE(button.spinner());
	EXPECT_FALSE(button.isLoading());
	EXPECT_EQ(button.label()->text(), lookup_text("SceneTemplate.Install.Button"));
}
