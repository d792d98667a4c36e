// A user's text motion in the studio, against the local back end serving the
// content the build made: the source added through the add dialog, its page
// showing the served templates, one of them picked, and the picked look in
// the scene the preview draws and in a recording's frames.

#include "outputs-fixture.hpp"

#include "../plugins/plugin-modules.h"

#include "main/VTOBasicProperties.h"
#include "virtual-template/CategoryTextTemplate.h"
#include "virtual-template/TextMotionRemoteDataHandler.h"
#include "virtual-template/TextMotionTemplateDataHelper.h"
#include "window-basic-source-select.hpp"

#include <graphics/matrix4.h>
#include <harness/frames.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/settings.h>
#include <libassetkit/assetkit.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/private-data.h>
#include <velto-backend/backend.h>

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using namespace std::chrono_literals;

namespace outputs_test {
namespace {

// Resolves a config name under the test's temporary home, so "a/b.ini" becomes
// "<home>/.config/a/b.ini". The return value is snprintf's: the length the full path needs, even
// when the buffer was too small and the text was cut.
int config_in_home(char *buffer, size_t size, const char *name)
{
	const QByteArray base = (vto::test::tempHome() + QStringLiteral("/.config/")).toUtf8();
	return std::snprintf(buffer, size, "%s%s", base.constData(), name);
}

// The share of a part of a frame near a colour (channels within tolerance).
double share_near(const QImage &frame, const QRect &area, const QColor &colour, int tolerance)
{
	// One 32-bit format for rendered and decoded images alike, so the pixel reads below don't
	// depend on where the frame came from.
	const QImage rgb = frame.convertToFormat(QImage::Format_RGB32);
	// The area is clipped to the frame, and the share is taken of the clipped part. An area wholly
	// outside gives 0 instead of a division by zero.
	const QRect part = area.intersected(rgb.rect());
	if (part.isEmpty())
		return 0;
	long long hits = 0;
	// QRect's bottom() and right() are the last row and column inside the rectangle, hence <= in
	// both loops.
	for (int y = part.top(); y <= part.bottom(); ++y)
		for (int x = part.left(); x <= part.right(); ++x) {
			const QColor pixel(rgb.pixel(x, y));
			// The condition adds 1 or 0. With a tolerance of 16, a red of 100 accepts 84 to 116,
			// and the three channels must agree.
			hits += std::abs(pixel.red() - colour.red()) <= tolerance &&
				std::abs(pixel.green() - colour.green()) <= tolerance &&
				std::abs(pixel.blue() - colour.blue()) <= tolerance;
		}
	return double(hits) / (double(part.width()) * part.height());
}

// Joins the engine fixture to a local back end. SetUp points config, alerts and service settings
// at the test's own, and TearDown takes them back. The tests call fetchTemplates() first, then
// addTextMotion(), which also fills in item.
class TextMotionStudioTest : public OutputsEngineTest {
protected:
	// The canvas size has to match the 1280 x 720 the test renders the scene at, because the
	// item's area in canvas pixels is used on that image unscaled.
	uint32_t baseCx() const override { return 1280; }
	uint32_t baseCy() const override { return 720; }
	void registerTypesBeforeModules() override
	{
		vto_declare_global_signals();
		for (const char *name : {"velto-browser-source", "velto-text-template-source"})
			ASSERT_NE(vto::test::loadStudioModule(name), nullptr) << name;
	}

	void SetUp() override
	{
		// Both path hooks are set before the base SetUp, so config paths it asks for already
		// resolve inside the temporary home.
		vto_set_config_path(config_in_home);
		vto_set_config_path_builder(config_in_home);
		// Alerts are recorded and answered with Cancel instead of waiting for a user. The handler
		// captures this, so TearDown has to clear it.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request.message);
			return int(QDialogButtonBox::Cancel);
		});
		OutputsEngineTest::SetUp();
		// A failed ASSERT in the base SetUp returns only from that function, so the failure is
		// checked here before window and scene are used.
		if (HasFatalFailure())
			return;
		// It serves from the application's event loop.
		backend.setContentRoot(vto::test::runDir() + "/data/velto-backend/content");
		ASSERT_GT(backend.start(), 0);
		// The back end writes the settings once it has started, and the studio's settings are then
		// read from that file.
		const QString settings = vto::test::makeTempDir("backend-settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeServiceSettings(settings));
		vto::settings::useFile(settings);
		// The window hears of new sources as the studio's does.
		window->InitOBSCallbacks();
		// New sources go into the colour scene, which stays what goes out.
		window->CreateDefaultTransitions();
		window->SetCurrentScene(OBSSource(obs_scene_get_source(scene)), true);
		obs_set_output_source(0, obs_scene_get_source(scene));
		TextMotionRemoteDataHandler::setPropertiesWindowProbe([this] { return window->PropertiesWindow(); });
	}
	void TearDown() override
	{
		// The properties window goes while its probe and the scene data still exist.
		if (window && window->PropertiesWindow())
			delete window->PropertiesWindow();
		TextMotionRemoteDataHandler::setPropertiesWindowProbe({});
		// The helper is a singleton, so its button groups outlive the test. Buttons without a
		// parent have no owner to delete them and are deleted here; the others go with their
		// parents. buttons() returns a copy of the list, so deleting while looping is fine.
		TextMotionTemplateDataHelper &helper = TextMotionTemplateDataHelper::instance();
		for (const QString &name : helper.getTemplateGroupNames())
			if (QButtonGroup *group = helper.getButtonGroup(name))
				for (QAbstractButton *button : group->buttons())
					if (!button->parent())
						delete button;
		if (window)
			window->ClearSceneData();
		OutputsEngineTest::TearDown();
		// Cleared after the base TearDown, so an alert raised during it still lands in the list.
		vto::alerts::clearHandler();
		vto::settings::useFile({});
		vto_set_config_path(nullptr);
		vto_set_config_path_builder(nullptr);
	}

	// As the studio's start does: the category registered and fetched.
	void fetchTemplates()
	{
		CategoryTextTemplate::registerOnce();
		vto::rsm::IResourceManager *manager = vto::rsm::getResourceManager();
		manager->download(CategoryTextTemplate::id());
		ASSERT_TRUE(vto::test::waitUntil(
			[&] {
				// The minimum of two groups matters: with an empty list the loops below would find
				// nothing unready and the wait would end before anything was fetched.
				const QList<vto::rsm::Group> groups = manager->getGroups(CategoryTextTemplate::id());
				if (groups.size() < 2)
					return false;
				for (const vto::rsm::Group &group : groups)
					for (const vto::rsm::Item &item : group.items)
						if (item.state() != vto::rsm::Ready)
							return false;
				return true;
			},
			20s));
	}

	// What the user does: + of the sources, the text motion, OK in the name dialog.
	OBSSource addTextMotion()
	{
		// The name dialog is modal and holds up AddSource(), so the click has to come from a timer
		// running in the dialog's own event loop.
		QTimer poll;
		poll.setInterval(10);
		QObject::connect(&poll, &QTimer::timeout, [&] {
			auto *select = qobject_cast<OBSBasicSourceSelect *>(QApplication::activeModalWidget());
			if (!select || !select->isVisible())
				return;
			// Stopped before the click, so no later tick can press OK again.
			poll.stop();
			select->buttonBox->button(QDialogButtonBox::Ok)->click();
		});
		poll.start();
		window->AddSource("velto_text_motion_source");
		poll.stop();
		obs_sceneitem_t *top = nullptr;
		obs_scene_enum_items(
			scene,
			[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
				*static_cast<obs_sceneitem_t **>(param) = item;
				// Returning true continues the enumeration, which runs from the bottom up; the
				// last item written is the topmost.
				return true;
			},
			&top);
		if (!top || strcmp(obs_source_get_id(obs_sceneitem_get_source(top)), "velto_text_motion_source") != 0)
			return nullptr;
		// A plain pointer without a reference of its own, good while the scene keeps the item. The
		// returned source does hold a reference.
		item = top;
		return OBSSource(obs_sceneitem_get_source(top));
	}

	int count(const QString &event) const
	{
		return int(std::count_if(window->events.begin(), window->events.end(),
					 [&](const TestWindow::Event &e) { return e.name == event; }));
	}

	vto::backend::Backend backend;
	std::vector<QString> alerts;
	obs_sceneitem_t *item = nullptr;
};

TEST_F(TextMotionStudioTest, APickedServedTemplateIsWhatThePreviewAndARecordingShow)
{
	ASSERT_NO_FATAL_FAILURE(fetchTemplates());
	// Expectations come from the same list the back end serves, so a change of content moves both
	// sides together.
	const QJsonObject list =
		QJsonDocument::fromJson(vto::test::readFile(vto::test::runDir() + "/data/velto-backend/content/lists/"
										  "textTemplatePC.json"))
			.object();
	const QJsonArray lowerThirds = list.value("groups").toArray().at(0).toObject().value("items").toArray();
	ASSERT_GE(lowerThirds.size(), 2);
	// The second lower third: not the one a new source starts with.
	const QJsonObject picked = lowerThirds.at(1).toObject();
	// The number after the last underscore, so "x_12" gives 12; the tiles carry it in their "ID"
	// property.
	const int pickedId = picked.value("itemId").toString().section('_', -1).toInt();
	const QJsonObject colors = picked.value("properties").toObject().value("colorProperties").toObject();
	const QColor box =
		QColor::fromString(colors.value("BackgroudColor").toObject().value("defaultColorRGBCode").toString());
	ASSERT_TRUE(colors.value("BackgroudColor").toObject().value("isCheck").toBool());

	const OBSSource source = addTextMotion();
	ASSERT_NE(source, nullptr);
	EXPECT_EQ(obs_source_get_width(source), 1280u) << "the default template's box";
	EXPECT_EQ(obs_source_get_height(source), 210u);
	auto *dialog = qobject_cast<VTOBasicProperties *>(window->PropertiesWindow());
	ASSERT_NE(dialog, nullptr) << "a new source opens its properties";

	// Its page shows a tile per template of the first tab.
	QAbstractButton *tile = nullptr;
	// The tile is looked up afresh on each poll, since the page may still be building. The count
	// must also match, so a half-filled page is not clicked.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			const QList<TextMotionTemplateButton *> tiles =
				dialog->findChildren<TextMotionTemplateButton *>();
			tile = nullptr;
			for (TextMotionTemplateButton *each : tiles)
				if (each->property("ID").toInt() == pickedId && each->isVisible())
					tile = each;
			return tiles.size() == lowerThirds.size() && tile;
		},
		20s));
	EXPECT_TRUE(alerts.empty());
	tile->click();
	auto *buttons = dialog->findChild<QDialogButtonBox *>("buttonBox");
	ASSERT_NE(buttons, nullptr);
	buttons->button(QDialogButtonBox::Ok)->click();
	const QPointer<VTOBasicProperties> closing(dialog);
	// Closing may delete the dialog or only hide it; the QPointer covers both.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !closing || !closing->isVisible(); }, 10s));
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	EXPECT_EQ(obs_data_get_string(settings, "templateName"), picked.value("title").toString().toStdString());
	EXPECT_EQ(obs_source_get_width(source), 720u);
	EXPECT_EQ(obs_source_get_height(source), 210u);

	// Where the item is on the canvas, once the scene has taken its new size.
	QRect area;
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			matrix4 box_transform;
			obs_sceneitem_get_box_transform(item, &box_transform);
			// For an unrotated item the matrix diagonal holds the drawn width and height, and t
			// the top-left corner.
			area = QRect(int(box_transform.t.x), int(box_transform.t.y), int(box_transform.x.x),
				     int(box_transform.y.y));
			return area.size() == QSize(720, 210);
		},
		5s))
		<< area.width() << "x" << area.height();

	// The scene the preview draws shows the template's box.
	double shown = 0;
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			shown = share_near(vto::test::renderSource(obs_scene_get_source(scene), 1280, 720), area, box,
					   16);
			// More than 8% of 720 x 210 pixels, which is over 12,096 of them.
			return shown > 0.08;
		},
		20s))
		<< "the box covers " << shown << " of the item";

	// And so does the recording.
	window->ResetOutputs();
	// Counted beforehand, so only an event from this start ends the wait.
	const int started = count("RecordingStart");
	window->StartRecording();
	ASSERT_TRUE(vto::test::waitUntil([&] { return count("RecordingStart") > started; }, 10s));
	ASSERT_TRUE(waitForMoreEngineFrames(uint64_t(framesPerSecond()) * 3));
	const int stopped = count("RecordingStop");
	window->StopRecording();
	ASSERT_TRUE(vto::test::waitUntil([&] { return count("RecordingStop") > stopped; }, 15s));
	// The stop event alone is not enough; the file is read only once the output is inactive too.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !window->OutputHandler()->RecordingActive(); }, 5s));
	const QStringList files = QDir(recordFolder).entryList(QDir::Files);
	ASSERT_EQ(files.size(), 1);
	const QList<QImage> frames = vto::test::decodeFrames(recordFolder + "/" + files.first(), 10);
	ASSERT_GE(frames.size(), 3);
	double best = 0;
	// One good frame is enough. The tolerance is 28 here against 16 for the preview, as video
	// encoding shifts colours.
	for (const QImage &frame : frames)
		best = std::max(best, share_near(frame, area, box, 28));
	EXPECT_GT(best, 0.08) << "the box in the recording's frames";
}

} // namespace
} // namespace outputs_test
