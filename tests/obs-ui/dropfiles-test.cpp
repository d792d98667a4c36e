// Files, links and text dropped onto the main window from other programs,
// on real libobs with Debian's source modules.

#include "window-basic-main-dropfiles.hpp"
#include "window-basic-main.hpp"

#include "frontend-api/frontend-callbacks.hpp"
#include "log/action-log.hpp"
#include "scene/VTOSceneDataManager.h"
#include "undo-stack.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <obs-compat/obs-compat.h>

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace dropfiles_test {
namespace {

// Sends drag-enter and drop events to a real main window and checks which sources, settings,
// alerts and log entries come of them. EngineEnvironment starts libobs once for the whole run;
// DropTest then gives each test its own window, current scene and temporary folder. A test passes
// files, links or text through the drop helpers and reads the scene back with items and setting.
// An alert handler records each question and answers it from a field, so no dialog waits for a
// user. Source types registered by one test stay for the next, so the order of the tests matters.
constexpr const char *k_plugins = "/usr/lib/x86_64-linux-gnu/obs-plugins/";
constexpr const char *k_plugin_data = "/usr/share/obs/obs-plugins/";
// Given to resetVideo, and expected again as the size of a browser source whose link or page names
// none.
constexpr long long k_canvas_width = 1280;
constexpr long long k_canvas_height = 720;

// Set only after the engine, the video and all four modules came up; tests check it before they
// touch libobs.
bool g_ready = false;

// The && keeps obs_init_module away from a module that did not open. For "image-source" the binary
// is k_plugins + "image-source.so" and the data folder is k_plugin_data + "image-source".
bool load_module(const char *name)
{
	obs_module_t *module = nullptr;
	const std::string bin = std::string(k_plugins) + name + ".so";
	const std::string data = std::string(k_plugin_data) + name;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

// Stands in for the browser plug-in, which Debian does not ship.
void register_browser_source()
{
	// Nothing here takes the type back, so
	// WithoutABrowserSourceTypeLinksAndPagesAddNothingAndAskNothing has to run before the test
	// that calls this. Their order in the file gives that.
	obs_source_info info = {};
	info.id = "browser_source";
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = OBS_SOURCE_VIDEO;
	info.icon_type = OBS_ICON_TYPE_BROWSER;
	info.get_name = [](void *) { return "Browser"; };
	// libobs takes a null result for a failed creation, so every instance gets the address of one
	// static. It holds no state, which is why destroy has nothing to free.
	info.create = [](obs_data_t *, obs_source_t *) -> void * {
		static int instance;
		return &instance;
	};
	info.destroy = [](void *) {};
	// libobs refuses a video type without a size.
	info.get_width = [](void *) { return 16u; };
	info.get_height = [](void *) { return 16u; };
	obs_register_source(&info);
}

class EngineEnvironment : public testing::Environment {
public:
	void SetUp() override
	{
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		ASSERT_TRUE(vto::test::resetVideo(k_canvas_width, k_canvas_height));
		// These supply the types the tests expect, such as image_source, text_ft2_source and
		// ffmpeg_source, and the transitions the window creates.
		for (const char *name : {"image-source", "text-freetype2", "obs-ffmpeg", "obs-transitions"})
			ASSERT_TRUE(load_module(name)) << name;
		g_ready = true;
	}
	void TearDown() override
	{
		// SetUp may have stopped before libobs was running, and then there is no engine to shut
		// down.
		if (obs_initialized())
			vto::test::shutdownEngine();
		ReleaseRetiredFrontendCallbacks();
	}
};

// The initializer registers the environment before main runs. GoogleTest owns the object and
// deletes it, so nothing here may.
[[maybe_unused]] testing::Environment *const g_environment = testing::AddGlobalTestEnvironment(new EngineEnvironment);

// Holds the request by value, so a test can read it after the handler has returned.
struct SeenAlert {
	vto::alerts::AlertRequest request;
};

class DropTest : public testing::Test {
protected:
	// Builds the state a drop needs: transitions first, because the cut goes to output channel 0,
	// then a scene that is made current to receive the dropped items.
	void SetUp() override
	{
		ASSERT_TRUE(g_ready) << "libobs did not start";
		reset_action_logs_for_tests();
		folder = vto::test::makeTempDir("drops");
		window = std::make_unique<OBSBasic>();
		window->CreateDefaultTransitions();
		obs_set_output_source(0, window->DefaultCutTransition());
		scene = obs_scene_create("Main");
		window->SetScene(scene);
		window->SetCurrentScene(OBSSource(obs_scene_get_source(scene)), true);
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.push_back({request});
			return answer;
		});
	}
	// The handler captures this fixture, so it goes first. The window is destroyed before channel
	// 0 is emptied and the test's own scene reference is dropped last.
	void TearDown() override
	{
		vto::alerts::clearHandler();
		VTOSceneDataManager::instance()->clear();
		window.reset();
		obs_set_output_source(0, nullptr);
		scene = nullptr;
	}

	// The format is passed to save explicitly, so the file's content does not depend on its name.
	// A failed save is reported, but the path is still returned.
	QString writeImage(const QString &name, const char *format)
	{
		QImage image(8, 8, QImage::Format_RGB32);
		image.fill(Qt::red);
		const QString path = folder + "/" + name;
		EXPECT_TRUE(image.save(path, format)) << path.toStdString();
		return path;
	}

	// As a drag from another program: entered, then dropped (Qt delivers a
	// drop only to the widget that accepted the drag's entry).
	void drop(QMimeData *mime)
	{
		// Takes ownership of mime: callers must not use it after the call. sendEvent delivers
		// synchronously, so both events are done with the data when it is deleted.
		QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
		QApplication::sendEvent(window.get(), &enter);
		ASSERT_TRUE(enter.isAccepted());
		QDropEvent event(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
		QApplication::sendEvent(window.get(), &event);
		delete mime;
	}

	void dropFiles(const QStringList &paths)
	{
		auto *mime = new QMimeData;
		QList<QUrl> urls;
		for (const QString &path : paths)
			urls << QUrl::fromLocalFile(path);
		mime->setUrls(urls);
		drop(mime);
	}

	// Parses each link as it stands, so its scheme reaches the window unchanged; dropFiles makes
	// file URLs from paths instead.
	void dropLinks(const QStringList &links)
	{
		auto *mime = new QMimeData;
		QList<QUrl> urls;
		for (const QString &link : links)
			urls << QUrl(link);
		mime->setUrls(urls);
		drop(mime);
	}

	// The source member is a strong reference: a kept Item keeps its source alive even after the
	// scene has let it go.
	struct Item {
		std::string name;
		std::string type;
		OBSSource source;
	};

	// The current scene's items, bottom first.
	std::vector<Item> items()
	{
		std::vector<Item> list;
		// The callback is a C function pointer and cannot capture, so the list travels through the
		// data argument. Returning true carries the enumeration on to the next item. The
		// unversioned id lets tests compare with "text_ft2_source" whichever version of the type
		// was created.
		obs_scene_enum_items(
			scene,
			[](obs_scene_t *, obs_sceneitem_t *item, void *data) {
				obs_source_t *source = obs_sceneitem_get_source(item);
				static_cast<std::vector<Item> *>(data)->push_back(
					{obs_source_get_name(source), obs_source_get_unversioned_id(source), source});
				return true;
			},
			&list);
		return list;
	}

	// The getter adds a reference to the settings, which the auto-release type gives back. The
	// text is copied into the result before that happens, as the pointer belongs to the settings.
	static std::string setting(obs_source_t *source, const char *key)
	{
		OBSDataAutoRelease settings = obs_source_get_settings(source);
		return obs_data_get_string(settings, key);
	}
	static long long intSetting(obs_source_t *source, const char *key)
	{
		OBSDataAutoRelease settings = obs_source_get_settings(source);
		return obs_data_get_int(settings, key);
	}

	QString folder;
	std::unique_ptr<OBSBasic> window;
	OBSSceneAutoRelease scene;
	std::vector<SeenAlert> alerts;
	// What the handler returns for the next alert. It is Yes unless a test changes it, so a source
	// that fails to appear was not declined.
	int answer = QDialogButtonBox::Yes;
};

TEST_F(DropTest, ATextFileDroppedTwiceBecomesTwoTextSourcesReadingIt)
{
	// The upper-case extension checks that the type is found regardless of case.
	const QString path = folder + "/Notes.TXT";
	ASSERT_TRUE(vto::test::writeFile(path, "first line\n"));
	dropFiles({path});
	dropFiles({path});

	const auto list = items();
	ASSERT_EQ(list.size(), 2u);
	EXPECT_EQ(list[0].name, "Notes.TXT");
	// The first source still holds the plain name, so the second drop has to count on to "(2)".
	EXPECT_EQ(list[1].name, "Notes.TXT (2)");
	for (const Item &item : list) {
		EXPECT_EQ(item.type, "text_ft2_source");
		OBSDataAutoRelease settings = obs_source_get_settings(item.source);
		EXPECT_TRUE(obs_data_get_bool(settings, "from_file"));
		EXPECT_EQ(obs_data_get_string(settings, "text_file"), path.toStdString());
	}
	EXPECT_TRUE(alerts.empty());
}

TEST_F(DropTest, AnImageAndAVideoDroppedTogetherArriveInDropOrder)
{
	const QString image = writeImage("pic.png", "PNG");
	const QString video = folder + "/Clip.mp4";
	QProcess ffmpeg;
	// Generates 0.2 seconds of plain blue at 32x32, so the test needs no stored clip.
	ffmpeg.start("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "color=c=blue:s=32x32:d=0.2", "-y", video});
	ASSERT_TRUE(ffmpeg.waitForFinished(20000)) << "ffmpeg did not finish";
	ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();

	dropFiles({image, video, folder + "/ignored.xyz"});

	const auto list = items();
	ASSERT_EQ(list.size(), 2u) << "an unknown extension adds nothing";
	EXPECT_EQ(list[0].name, "pic.png");
	EXPECT_EQ(list[0].type, "image_source");
	EXPECT_EQ(setting(list[0].source, "file"), image.toStdString());
	EXPECT_EQ(list[1].name, "Clip.mp4");
	EXPECT_EQ(list[1].type, "ffmpeg_source");
	EXPECT_EQ(setting(list[1].source, "local_file"), video.toStdString());

	// The just-made sources' chosen files went to the action log.
	const auto pending = pending_action_logs_for_tests();
	// SetUp emptied the log, so the two entries come from this test, one for each source added.
	ASSERT_EQ(pending.size(), 2u);
	// An entry is a JSON array whose first object carries targetId. The expected value is just the
	// extension: ".png" for pic.png, not its path.
	const auto target = [](const QString &text) {
		return QJsonDocument::fromJson(text.toUtf8()).array().first().toObject().value("targetId").toString();
	};
	EXPECT_EQ(target(pending[0]), ".png");
	EXPECT_EQ(target(pending[1]), ".mp4");
}

TEST_F(DropTest, ASymbolicLinkToAJpegAddsTheTargetNamedAfterIt)
{
	const QString target = writeImage("Holiday.jpeg", "JPEG");
	// The link's own extension differs from its target's, so type and name can only come from
	// Holiday.jpeg. The dangling link has a fitting extension, yet must be left out because its
	// target does not exist.
	const QString link = folder + "/shortcut-to-photo.lnk";
	ASSERT_TRUE(QFile::link(target, link));
	ASSERT_TRUE(QFile::link(folder + "/gone.jpeg", folder + "/dangling.jpeg"));

	dropFiles({link, folder + "/dangling.jpeg"});

	const auto list = items();
	ASSERT_EQ(list.size(), 1u) << "a link to nothing adds nothing";
	EXPECT_EQ(list[0].name, "Holiday.jpeg");
	EXPECT_EQ(list[0].type, "image_source");
	EXPECT_EQ(setting(list[0].source, "file"), target.toStdString());
}

TEST_F(DropTest, PlainTextBecomesATextSourceNamedAfterItsType)
{
	auto *mime = new QMimeData;
	mime->setText("Hello there");
	drop(mime);

	const auto list = items();
	ASSERT_EQ(list.size(), 1u);
	EXPECT_EQ(list[0].type, "text_ft2_source");
	// Dropped text has no file name to use, so the type's display name is expected.
	EXPECT_EQ(list[0].name, obs_source_get_display_name(obs_source_get_id(list[0].source)));
	EXPECT_EQ(setting(list[0].source, "text"), "Hello there");
}

TEST_F(DropTest, UndoRemovesTheDropAndMakesItsSceneCurrentRedoRestoresIt)
{
	const QString image = writeImage("pic.png", "PNG");
	dropFiles({image});
	ASSERT_EQ(items().size(), 1u);
	// Copied as text instead of holding the source, since a reference kept here would keep the
	// source alive through the undo.
	const std::string uuid = obs_source_get_uuid(items()[0].source);

	// With another scene current, undo has to switch back to the scene of the drop, not merely
	// remove the item.
	OBSSceneAutoRelease other = obs_scene_create("Other");
	window->SetCurrentScene(OBSSource(obs_scene_get_source(other)), true);
	ASSERT_EQ(window->GetCurrentScene().Get(), other.Get());

	window->UndoStack().undo();
	// The removal may finish after undo has returned, hence the bounded wait. The redo below is
	// checked at once, so it must be complete on return.
	EXPECT_TRUE(vto::test::waitUntil([&] { return items().empty(); }, 3s)) << "the dropped item stays";
	EXPECT_EQ(window->GetCurrentScene().Get(), scene.Get());

	window->SetCurrentScene(OBSSource(obs_scene_get_source(other)), true);
	window->UndoStack().redo();
	EXPECT_EQ(window->GetCurrentScene().Get(), scene.Get());
	const auto list = items();
	ASSERT_EQ(list.size(), 1u);
	EXPECT_EQ(list[0].name, "pic.png");
	EXPECT_EQ(setting(list[0].source, "file"), image.toStdString());
	EXPECT_EQ(obs_source_get_uuid(list[0].source), uuid) << "the same source, from its saved form";

	window->UndoStack().undo();
	EXPECT_TRUE(vto::test::waitUntil([&] { return items().empty(); }, 3s)) << "the redone item stays";
}

TEST_F(DropTest, WithoutABrowserSourceTypeLinksAndPagesAddNothingAndAskNothing)
{
	const QString page = folder + "/page.html";
	ASSERT_TRUE(vto::test::writeFile(page, "<html></html>"));
	dropFiles({page});
	dropLinks({"https://example.test/overlay"});
	// The handler would have answered Yes, so the empty scene is not the result of a refusal.
	EXPECT_TRUE(alerts.empty());
	EXPECT_TRUE(items().empty());
}

TEST_F(DropTest, ALinkBecomesABrowserSourceOnlyAfterYes)
{
	register_browser_source();

	// The layer- parameters are expected to become name, size and CSS and to leave the URL, while
	// x=1 stays. In the CSS, "+" decodes to a space, %7B to "{", %3A to ":" and %7D to "}", which
	// gives "body {margin:0}".
	const QString link = "https://example.test/overlay?layer-name=Chat&layer-width=400&layer-height=600&"
			     "layer-css=body+%7Bmargin%3A0%7D&x=1";
	answer = QDialogButtonBox::No;
	dropLinks({link});
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_TRUE(items().empty()) << "No adds nothing";
	// Refers into alerts, which may reallocate when the next drop adds to it, so it is read only
	// before that drop.
	const auto &request = alerts[0].request;
	EXPECT_EQ(request.kind, "warning");
	EXPECT_EQ(request.buttons, int(QDialogButtonBox::Yes | QDialogButtonBox::No));
	EXPECT_EQ(request.buttonLabels.value(QDialogButtonBox::Yes), "Yes");
	EXPECT_EQ(request.buttonLabels.value(QDialogButtonBox::No), "No");

	answer = QDialogButtonBox::Yes;
	dropLinks({link, "ftp://example.test/file", "https://other.test/page"});
	// One question from the declined drop plus one for each of the two https links makes three;
	// the ftp link is skipped silently.
	EXPECT_EQ(alerts.size(), 3u) << "no question for a link that is not http(s)";
	const auto list = items();
	ASSERT_EQ(list.size(), 2u);
	EXPECT_EQ(list[0].name, "Chat");
	EXPECT_EQ(list[0].type, "browser_source");
	EXPECT_EQ(intSetting(list[0].source, "width"), 400);
	EXPECT_EQ(intSetting(list[0].source, "height"), 600);
	EXPECT_EQ(setting(list[0].source, "css"), "body {margin:0}");
	EXPECT_EQ(setting(list[0].source, "url"), "https://example.test/overlay?x=1");

	// Without layer- parameters the host serves as the name and the canvas gives the size,
	// 1280x720.
	EXPECT_EQ(list[1].name, "other.test");
	EXPECT_EQ(intSetting(list[1].source, "width"), k_canvas_width);
	EXPECT_EQ(intSetting(list[1].source, "height"), k_canvas_height);
	EXPECT_EQ(setting(list[1].source, "url"), "https://other.test/page");

	// A saved internet shortcut asks for its target.
	const QString shortcut = folder + "/site.url";
	ASSERT_TRUE(vto::test::writeFile(shortcut, "[InternetShortcut]\nURL=https://third.test/live\n"));
	EXPECT_EQ(read_internet_shortcut(shortcut), "https://third.test/live");
	dropFiles({shortcut});
	ASSERT_EQ(items().size(), 3u);
	EXPECT_EQ(items()[2].name, "third.test");

	// A local page takes the canvas size.
	const QString page = folder + "/page.html";
	ASSERT_TRUE(vto::test::writeFile(page, "<html></html>"));
	dropFiles({page});
	ASSERT_EQ(items().size(), 4u);
	const Item added = items()[3];
	EXPECT_EQ(added.name, "page.html");
	OBSDataAutoRelease settings = obs_source_get_settings(added.source);
	EXPECT_TRUE(obs_data_get_bool(settings, "is_local_file"));
	EXPECT_EQ(obs_data_get_string(settings, "local_file"), page.toStdString());
	EXPECT_EQ(obs_data_get_int(settings, "width"), k_canvas_width);
}

TEST_F(DropTest, ADragFromInsideTheStudioIsRefusedAtEnterAForeignOneAccepted)
{
	auto *foreignMime = new QMimeData;
	foreignMime->setText("outside");
	QDragEnterEvent foreign(QPoint(5, 5), Qt::CopyAction, foreignMime, Qt::LeftButton, Qt::NoModifier);
	// Cleared first, so that the acceptance checked below can only come from the window.
	foreign.setAccepted(false);
	QApplication::sendEvent(window.get(), &foreign);
	EXPECT_TRUE(foreign.isAccepted());
	EXPECT_EQ(foreign.dropAction(), Qt::CopyAction);
	delete foreignMime;

	// A drag this process started: the event names its source.
	window->show();
	QWidget sourceWidget;
	auto *drag = new QDrag(&sourceWidget);
	auto *mime = new QMimeData;
	mime->setText("row");
	// The drag takes ownership of mime, so unlike foreignMime it is not deleted here.
	drag->setMimeData(mime);
	// The starting values are the opposite of what is expected: if the event never arrives or the
	// window leaves it alone, the checks fail.
	bool seen = false;
	bool accepted = true;
	Qt::DropAction action = Qt::CopyAction;
	QObject *eventSource = nullptr;
	// exec blocks in its own event loop, so this timer fires while the drag is active, the only
	// time the event can name a source. The captured locals stay valid because exec has not
	// returned; cancel then ends it.
	QTimer::singleShot(0, [&] {
		QDragEnterEvent own(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
		eventSource = own.source();
		QApplication::sendEvent(window.get(), &own);
		seen = true;
		accepted = own.isAccepted();
		action = own.dropAction();
		QDrag::cancel();
	});
	// Bound: a drag that never saw the event ends anyway.
	QTimer::singleShot(5000, [] { QDrag::cancel(); });
	drag->exec(Qt::CopyAction);
	ASSERT_TRUE(seen);
	ASSERT_EQ(eventSource, &sourceWidget) << "the event did not come from this process's drag";
	EXPECT_FALSE(accepted);
	EXPECT_EQ(action, Qt::IgnoreAction);
	EXPECT_TRUE(items().empty());
}

TEST(UniqueSourceName, CountsOnFromTwo)
{
	ASSERT_TRUE(g_ready);
	EXPECT_EQ(unique_source_name("Clip.mp4"), "Clip.mp4");
	// The references must live as long as the names are to count as taken: "Clip.mp4" alone leads
	// to "(2)", and both together lead to "(3)".
	OBSSourceAutoRelease first = obs_source_create("image_source", "Clip.mp4", nullptr, nullptr);
	EXPECT_EQ(unique_source_name("Clip.mp4"), "Clip.mp4 (2)");
	OBSSourceAutoRelease second = obs_source_create("image_source", "Clip.mp4 (2)", nullptr, nullptr);
	EXPECT_EQ(unique_source_name("Clip.mp4"), "Clip.mp4 (3)");
	obs_source_remove(first);
	obs_source_remove(second);
}

} // namespace
} // namespace dropfiles_test
