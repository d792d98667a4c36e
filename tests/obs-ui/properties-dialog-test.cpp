// The source properties dialog as the main window opens it, over real
// engine sources with video on the shared X server.

#include "properties-fixture.hpp"

#include "locale.hpp"
#include "log/action-log.hpp"
#include "main/VTOBasicProperties.h"
#include "main/VTOPropertiesView.h"
#include "qt-display.hpp"
#include "window-basic-main.hpp"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <libobs-vto/property-kinds.h>
#include <libwidgetkit/VTOCheckBox.h>
#include <libwidgetkit/VTODialogButtonBox.h>

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QWindow>

#include <util/config-file.h>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

// Gives the fixture a public way to call OBSBasic's EndStartupDeferral, which SetUp does by hand
// once the callbacks are in place.
class TestWindow : public OBSBasic {
public:
	void endStartup() { EndStartupDeferral(); }
};

// The record that the observer fills. A negative event counts as a start, any other value is kept
// in ends in the order it came. The tests expect 1 as the first end after OK or Save and 0 after
// Discard.
struct EditSession {
	int starts = 0;
	std::vector<int> ends;
};

void record_session(obs_source_t *, int event, void *param)
{
	// param is the address of the fixture's session member, so the observer has to be taken off
	// before the fixture goes, which TearDown does. The source is ignored: events of all sources
	// land in the one record.
	auto *session = static_cast<EditSession *>(param);
	if (event < 0)
		++session->starts;
	else
		session->ends.push_back(event);
}

// Runs each test against a whole main window with a config file and an edit-session observer of
// its own. SetUp installs the config, the observer and the alert handler before the window exists,
// and TearDown destroys the window before it takes them away, so a dialog that closes late still
// finds all three.
class DialogTest : public PropertiesTest {
protected:
	bool withVideo() const override { return true; }

	void SetUp() override
	{
		PropertiesTest::SetUp();
		// A fatal assertion in the base SetUp returns from that function alone, so the failure has
		// to be looked up here before anything is built on top of it.
		if (HasFatalFailure())
			return;
		configPath = (vto::test::makeTempDir("config") + "/global.ini").toStdString();
		// CONFIG_OPEN_ALWAYS accepts that global.ini does not exist yet; CONFIG_OPEN_EXISTING
		// would fail here.
		ASSERT_EQ(config_open(&config, configPath.c_str(), CONFIG_OPEN_ALWAYS), CONFIG_SUCCESS);
		OBSBasicProperties::SetGlobalConfigForTests(config);
		vto_set_edit_session_observer(record_session, &session);
		// A dialog the test leaves with changes closes without asking.
		vto::alerts::setHandler(
			[](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::Discard); });
		// The typed pointer is kept beside main because main holds an OBSBasic, which offers no
		// endStartup(). main owns the window from the next line on, so this pointer must not be
		// deleted.
		auto *window = new TestWindow;
		main.reset(window);
		window->InitOBSCallbacks();
		window->endStartup();
	}

	void TearDown() override
	{
		// main is null here when SetUp stopped early or when a test destroyed the window itself,
		// as the last test of this fixture does.
		if (main) {
			main->ClearSceneData();
			main.reset();
		}
		vto_set_edit_session_observer(nullptr, nullptr);
		vto::alerts::clearHandler();
		// The dialog class drops its pointer before config_close frees the object behind it.
		OBSBasicProperties::SetGlobalConfigForTests(nullptr);
		if (config)
			config_close(config);
		PropertiesTest::TearDown();
	}

	OBSSourceAutoRelease colorSource(const char *name, uint32_t color = 0xFF0000FF, int width = 100,
					 int height = 100)
	{
		OBSDataAutoRelease settings = obs_data_create();
		// The colour is stored as 0xAABBGGRR, with red in the lowest byte. The default 0xFF0000FF
		// is therefore opaque red, and the 0xFF00FF00 other tests pass is opaque green.
		obs_data_set_int(settings, "color", color);
		obs_data_set_int(settings, "width", width);
		obs_data_set_int(settings, "height", height);
		return makeSource("color_source", name, settings);
	}

	VTOBasicProperties *open(obs_source_t *source)
	{
		// The second argument is 0 for an ordinary opening; the action log test passes 1 by
		// calling CreatePropertiesWindow itself. The cast gives null when there is no properties
		// window or it is of another class, which is why callers assert on the result first.
		main->CreatePropertiesWindow(source, 0);
		auto *dialog = qobject_cast<VTOBasicProperties *>(main->PropertiesWindow());
		drain();
		return dialog;
	}

	QFormLayout *form(VTOBasicProperties *dialog)
	{
		return qobject_cast<QFormLayout *>(dialog->View()->TopLayout());
	}

	bool closed()
	{
		// Waits until the main window has let go of its dialog. From then on the pointer that
		// open() returned must not be used: tests read the outcome from the source, the config,
		// the session or the undo action instead.
		return vto::test::waitUntil([&] { return main->PropertiesWindow() == nullptr; }, 5s);
	}

	// Looked up by object name, so renaming the action in the window's form has to be followed
	// here.
	QAction *undoAction() { return main->findChild<QAction *>(QStringLiteral("actionMainUndo")); }

	QPushButton *button(VTOBasicProperties *dialog, QDialogButtonBox::StandardButton which)
	{
		return dialog->ButtonBox()->button(which);
	}

	// Owns the window, and through it any dialog the test opened. TearDown resets it by hand,
	// since leaving it to the member's destructor would run after the config is closed.
	std::unique_ptr<OBSBasic> main;
	config_t *config = nullptr;
	std::string configPath;
	EditSession session;
};

TEST_F(DialogTest, AColourSourcesDialogShowsItsRowsAndAnEditReachesTheSourceAndThePreview)
{
	OBSSourceAutoRelease source = colorSource("red", 0xFF0000FF, 100, 100);
	VTOBasicProperties *dialog = open(source);
	ASSERT_NE(dialog, nullptr);
	// The row is found by its label: the property's description is the text that fieldOf looks for
	// in the form, so the test holds in any locale.
	auto *width = qobject_cast<QSpinBox *>(
		fieldOf(form(dialog), QString::fromUtf8(obs_property_description(
					      obs_properties_get(dialog->View()->GetProperties(), "width")))));
	ASSERT_NE(width, nullptr);
	EXPECT_EQ(width->value(), 100);
	obs_property_t *colorProperty = obs_properties_get(dialog->View()->GetProperties(), "color");
	ASSERT_NE(colorProperty, nullptr);
	auto *colorLabel = dialog->View()->Container()->findChild<QLabel *>(QStringLiteral("baseColorLabel"));
	ASSERT_NE(colorLabel, nullptr);
	// The stored 0xFF0000FF has red in its low byte, while the label shows alpha first or no alpha
	// at all. Opaque red thus reads #ffff0000 for a property with alpha and #ff0000 for one
	// without.
	EXPECT_EQ(colorLabel->text(),
		  obs_property_get_type(colorProperty) == OBS_PROPERTY_COLOR_ALPHA ? "#ffff0000" : "#ff0000");

	dialog->resize(800, 800);
	dialog->raise();
	OBSQTDisplay *preview = dialog->Preview();
	// Both conditions count: a display can exist before the dialog has hooked its drawing to it,
	// and a grab taken then would not show the source.
	ASSERT_TRUE(vto::test::waitUntil([&] { return preview->GetDisplay() && dialog->DrawCallbacksActive(); }, 10s));

	// A square source fills the middle of the wide preview; once it is
	// four times as wide it reaches towards the preview's left edge.
	auto sample = [&](double fx) {
		// Other tests' windows share the X screen: keep ours on top.
		dialog->raise();
		// Reads the screen itself, since the preview is drawn into a native window by the graphics
		// thread and not by Qt. The point is in logical pixels and the grabbed image in device
		// pixels, so it is scaled: (100, 50) at a ratio of 2 is read at (200, 100).
		const QPoint at = preview->mapToGlobal(QPoint(int(preview->width() * fx), preview->height() / 2));
		const QImage grab = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
		return grab.pixelColor(at * grab.devicePixelRatio());
	};
	// Leaves some room around pure red instead of asking for 255, 0, 0 exactly.
	auto isRed = [](const QColor &c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
	ASSERT_TRUE(vto::test::waitUntil([&] { return isRed(sample(0.5)); }, 10s))
		<< "centre " << sample(0.5).name().toStdString();
	// Shows that the later match at 0.2 comes from the edit. In a preview of, say, 760 by 300, a
	// square fitted to the height covers x from 230 to 530, and 0.2 lies at 152, outside it. At
	// 400 by 100 the source fits the full width and covers that point.
	EXPECT_FALSE(isRed(sample(0.2)));
	width->setValue(400);
	// The source's own width is awaited before the pixels, so a failure tells whether the edit got
	// lost on the way to the source or on the way to the screen.
	ASSERT_TRUE(vto::test::waitUntil([&] { return obs_source_get_width(source) == 400; }, 5s));
	EXPECT_TRUE(vto::test::waitUntil([&] { return isRed(sample(0.2)); }, 5s))
		<< sample(0.2).name().toStdString() << " " << sample(0.3).name().toStdString() << " "
		<< sample(0.4).name().toStdString() << " preview " << preview->width() << "x" << preview->height();
}

// A page that fills its part of the window ends above a line, with room
// before the buttons: they stood right on its last row.
TEST_F(DialogTest, TheButtonsStandApartFromThePageBelowALine)
{
	OBSSourceAutoRelease source = colorSource("plain", 0xFF00FF00);
	VTOBasicProperties *dialog = open(source);
	ASSERT_NE(dialog, nullptr);
	dialog->resize(720, 710);
	dialog->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return dialog->isVisible(); }, 5s));
	drain();
	const auto *line = dialog->findChild<QWidget *>(QStringLiteral("bottomLineWidget"));
	ASSERT_NE(line, nullptr);
	EXPECT_EQ(line->height(), 1);
	EXPECT_TRUE(line->testAttribute(Qt::WA_StyledBackground)) << "a line the style sheet cannot draw";
	// Both the page and the button are mapped into the dialog's coordinates; their own positions
	// are relative to different parents and could not be compared.
	const QRect page(dialog->View()->mapTo(dialog, QPoint(0, 0)), dialog->View()->size());
	const QPushButton *ok = button(dialog, QDialogButtonBox::Ok);
	ASSERT_NE(ok, nullptr);
	const int buttonsTop = ok->mapTo(dialog, QPoint(0, 0)).y();
	// QRect::bottom() is the last row inside the rectangle, so 1 is added to get the first row
	// below it. A page of 600 rows from the top has bottom 599, ends at 600, and needs the buttons
	// at 612 or lower.
	EXPECT_GE(buttonsTop - (page.bottom() + 1), 12)
		<< "page ends at " << page.bottom() << ", buttons start at " << buttonsTop;
}

// The preview is a native window; a row Qt made native beside it costs X
// round trips each time the form is built, shown or deleted.
TEST_F(DialogTest, RowsBuiltBesideTheNativePreviewHaveNoWindowsOfTheirOwn)
{
	OBSSourceAutoRelease source = colorSource("plain", 0xFF00FF00, 64, 64);
	VTOBasicProperties *dialog = open(source);
	ASSERT_NE(dialog, nullptr);
	OBSQTDisplay *preview = dialog->Preview();
	ASSERT_TRUE(vto::test::waitUntil([&] { return preview->GetDisplay() != nullptr; }, 10s));
	// internalWinId() reports the window id without making one. winId() would turn the widget into
	// a native one by asking, and the checks on the rows below would then fail because of the test
	// itself.
	ASSERT_NE(preview->internalWinId(), 0u);

	// Rebuilt while the preview's window exists, as every edit that
	// changes the list does.
	QWidget *before = dialog->View()->Container();
	dialog->View()->ReloadProperties();
	drain();
	QWidget *container = dialog->View()->Container();
	// Makes sure the rows examined are newly built ones. If the reload had kept the old container,
	// the test would look at rows made before the preview had its window.
	ASSERT_NE(container, before);
	const QList<QWidget *> rows = container->findChildren<QWidget *>();
	ASSERT_FALSE(rows.isEmpty());
	for (QWidget *row : rows)
		EXPECT_EQ(row->internalWinId(), 0u)
			<< row->metaObject()->className() << " " << row->objectName().toStdString();
	EXPECT_EQ(container->internalWinId(), 0u);
	EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_DontCreateNativeWidgetSiblings))
		<< "the application's own rule comes back after the build";
}

// Counts the style changes each widget hears of.
class StyleChanges : public QObject {
public:
	// A filter on the application sees the events of all objects in the main thread before their
	// receivers do. It therefore has to be installed before the widgets of interest are
	// constructed, or their first style changes go uncounted.
	StyleChanges() { qApp->installEventFilter(this); }
	~StyleChanges() override { qApp->removeEventFilter(this); }
	// A widget that heard of no change gives 0, because value() falls back to a default int and
	// adds no entry. The key is a bare address that stays in the table after its widget is gone,
	// so ask about living widgets.
	int of(QObject *widget) const { return counts.value(widget); }

protected:
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		if (event->type() == QEvent::StyleChange)
			++counts[watched];
		// False passes the event on to its widget. Returning true would swallow the style change
		// and alter what is being measured.
		return false;
	}

private:
	QHash<QObject *, int> counts;
};

// The window's sheets are in place before its rows are made. A row hears of
// its style when it joins the form and when it is polished; every sheet set
// above rows already made styled each of them twice more, as costly as
// making them.
TEST_F(DialogTest, TheRowsMadeWithTheWindowAreStyledOnceAndWearItsSheet)
{
	setBuilder(
		[](void *) {
			// Three integer rows give the three spin boxes and the button row the one push button
			// that the test counts on below.
			obs_properties_t *props = obs_properties_create();
			for (const char *name : {"first", "second", "third"})
				obs_properties_add_int(props, name, name, 0, 100, 1);
			obs_properties_add_button(props, "press", "Press",
						  [](obs_properties_t *, obs_property_t *, void *) { return false; });
			return props;
		},
		nullptr);
	OBSSourceAutoRelease source = makeSource("vto_props_test_source", "styled");
	const StyleChanges changes;
	// Built directly and not through open(), which drains before it returns: the rows would then
	// be examined after the form's first turn and not as the constructor left them.
	auto dialog = std::make_unique<VTOBasicProperties>(nullptr, OBSSource(source.Get()));
	// The rows the constructor made, laid out before the first turn.
	dialog->show();
	QWidget *rows = dialog->View()->Container();
	ASSERT_NE(rows, nullptr);
	const QList<QSpinBox *> spins = rows->findChildren<QSpinBox *>();
	ASSERT_EQ(spins.size(), 3);
	// Two is the sum of the changes named above, one for joining the form and one for polishing. A
	// sheet set on an ancestor afterwards pushes the count over it.
	for (int i = 0; i < spins.size(); ++i)
		EXPECT_LE(changes.of(spins[i]), 2) << "row " << i;
	auto *press = rows->findChild<QPushButton *>();
	ASSERT_NE(press, nullptr);
	// The window's sheet gives its text buttons their height.
	EXPECT_GE(press->height(), 28);
	// The main window does not own this dialog, so the test destroys it, and does so while the
	// source and the event counter still exist.
	dialog.reset();
	drain();
}

TEST_F(DialogTest, TheTitleFollowsARenameAndRemovingTheSourceClosesTheDialog)
{
	OBSSourceAutoRelease source = colorSource("before");
	VTOBasicProperties *dialog = open(source);
	ASSERT_NE(dialog, nullptr);
	EXPECT_EQ(dialog->windowTitle(), lookup_text("Basic.PropertiesWindow").arg("before"));
	obs_source_set_name(source, "after");
	// The rename is made on the source and not in the dialog, so the title is awaited rather than
	// read at once.
	EXPECT_TRUE(vto::test::waitUntil(
		[&] { return dialog->windowTitle() == lookup_text("Basic.PropertiesWindow").arg("after"); }, 5s));
	obs_source_remove(source);
	EXPECT_TRUE(closed());
}

// What a button's callback saw after asking its source to publish a new
// property list from inside the click.
struct ReloadProbe {
	// source and view are borrowed pointers that keep nothing alive. The test fills them once the
	// dialog is open and clears the whole probe at its end, so no later test finds pointers into a
	// dialog that is gone.
	obs_source_t *source = nullptr;
	OBSPropertiesView *view = nullptr;
	int clicks = 0;
	bool listKept = false;
	std::string nameAfter;
};
// Global because the button's callback is passed as a plain C function pointer, and a lambda can
// become one only if it captures nothing.
ReloadProbe g_reloadProbe;

TEST_F(DialogTest, ASourceThatUpdatesItsPropertiesInAButtonsCallbackIsReloadedAfterTheCallback)
{
	g_reloadProbe = {};
	setBuilder(
		[](void *) {
			obs_properties_t *props = obs_properties_create();
			obs_properties_add_int(props, "int", "Int", 0, 100, 1);
			obs_properties_add_button(props, "publish", "Publish",
						  [](obs_properties_t *top, obs_property_t *p, void *) {
							  ReloadProbe &probe = g_reloadProbe;
							  ++probe.clicks;
							  // The dialog hears "update_properties" on this thread, at once.
							  obs_source_update_properties(probe.source);
							  // top is the list this click was made on. If the view had rebuilt
							  // its list during the signal, GetProperties() would give another
							  // pointer, and reading the name of p on the next line would touch a
							  // property already freed.
							  probe.listKept = probe.view->GetProperties() == top;
							  probe.nameAfter = obs_property_name(p);
							  // False tells the view that the list did not change. Returning true
							  // would ask for a refresh by itself, and the test could not tell
							  // that one from the refresh the source asked for.
							  return false;
						  });
			return props;
		},
		nullptr);
	OBSSourceAutoRelease source = makeSource("vto_props_test_source", "publisher");
	VTOBasicProperties *dialog = open(source);
	ASSERT_NE(dialog, nullptr);
	g_reloadProbe.source = source;
	g_reloadProbe.view = dialog->View();
	QPushButton *publish = nullptr;
	for (QPushButton *b : dialog->View()->Container()->findChildren<QPushButton *>())
		if (b->text() == "Publish")
			publish = b;
	ASSERT_NE(publish, nullptr);
	// Connected after open(), so refreshes from building the dialog are not counted. click() runs
	// the callback before it returns, which lets the test check for 0 straight after it and for
	// the queued reload later.
	int refreshes = 0;
	QObject::connect(dialog->View(), &OBSPropertiesView::PropertiesRefreshed, dialog, [&] { ++refreshes; });

	publish->click();
	EXPECT_EQ(g_reloadProbe.clicks, 1);
	EXPECT_TRUE(g_reloadProbe.listKept) << "the list the callback runs on was freed under it";
	EXPECT_EQ(g_reloadProbe.nameAfter, "publish");
	EXPECT_EQ(refreshes, 0) << "not while the callback runs";

	// The reload asked for comes once the handler is over.
	ASSERT_TRUE(vto::test::waitUntil([&] { return refreshes >= 1; }, 5s));
	EXPECT_NE(fieldOf(form(dialog), "Int"), nullptr);
	g_reloadProbe = {};
}

TEST_F(DialogTest, AFreeTypeTextSourcesDialogLimitsItsWidthAndShowsItsRows)
{
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "text", "Hello");
	OBSSourceAutoRelease source = makeSource("text_ft2_source_v2", "text", settings);
	ASSERT_NE(source.Get(), nullptr);
	VTOBasicProperties *dialog = open(source);
	ASSERT_NE(dialog, nullptr);
	QWidget *container = dialog->View()->Container();
	ASSERT_NE(container, nullptr);
	// QWIDGETSIZE_MAX is Qt's value for a widget without a limit, so anything below it shows that
	// a maximum was set.
	EXPECT_LT(container->maximumWidth(), QWIDGETSIZE_MAX);
	EXPECT_GT(form(dialog)->rowCount(), 2);
	EXPECT_FALSE(container->findChildren<VTOCheckBox *>().isEmpty());
}

TEST_F(DialogTest, FitAndCentre)
{
	struct Case {
		uint32_t sourceCX, sourceCY, cx, cy;
		int x, y, width, height;
	};
	// The smaller of the two scales wins: 100 x 100 in 400 x 200 takes 2, not 4, and the spare 200
	// pixels split into 100 on either side. The last row pins the rounding. 720 x 853 / 1280 is
	// 479.8 and becomes 479, and the top is 480 / 2 - 479 / 2 in whole numbers, 240 - 239 = 1,
	// where halving the difference would give 0.
	const Case cases[] = {
		{1920, 1080, 1920, 1080, 0, 0, 1920, 1080}, // same shape
		{100, 100, 400, 200, 100, 0, 200, 200},     // taller source: bars left and right
		{400, 100, 200, 200, 0, 75, 200, 50},       // wider source: bars above and below
		{0, 0, 50, 40, 5, 0, 40, 40},               // an empty source counts as 1 x 1
		{1280, 720, 853, 480, 0, 1, 853, 479},      // 853 / 480 is a little narrower than 16:9
	};
	for (const Case &c : cases) {
		const auto p = OBSBasicProperties::FitAndCenter(c.sourceCX, c.sourceCY, c.cx, c.cy);
		EXPECT_EQ(p.x, c.x) << c.sourceCX << "x" << c.sourceCY << " in " << c.cx << "x" << c.cy;
		EXPECT_EQ(p.y, c.y);
		EXPECT_EQ(p.width, c.width);
		EXPECT_EQ(p.height, c.height);
	}
}

// The chat sources are drawn at their own width, centred and standing on the
// display's bottom edge (the chat template's lowest 20 pixels below it).
TEST_F(DialogTest, ChatPreviewsStandOnTheBottomEdge)
{
	// ratio takes part in the size. In these rows the first chat source and template 3 of the
	// second are drawn at half their size times ratio: 730 x 1000 becomes 365 x 500 at 1.0 and
	// stays 730 x 1000 at 2.0. Template 14 is drawn at full size at 1.0.
	struct Case {
		const char *id;
		int64_t chatTemplate;
		uint32_t sourceCX, sourceCY, cx, cy;
		double ratio;
		int x, y, width, height;
	};
	// A negative y means the top is cut off. The first chat source ends on the edge: 600 - 500 =
	// 100. The second hangs 20 pixels times ratio below it: template 3 gives 600 - 640 + 20 = -20
	// at 1.0 and 600 - 1280 + 40 = -640 at 2.0. The last row shows that another kind of source
	// gets the plain fit of the test above.
	const Case cases[] = {
		{"velto_chat_source", 0, 730, 1000, 800, 600, 1.0, 218, 100, 365, 500},
		{"velto_chat_source", 0, 730, 1000, 800, 600, 2.0, 35, -400, 730, 1000},
		{"velto_chatv2_source", 14, 720, 1280, 800, 600, 1.0, 40, -660, 720, 1280},
		{"velto_chatv2_source", 3, 720, 1280, 800, 600, 1.0, 220, -20, 360, 640},
		{"velto_chatv2_source", 3, 720, 1280, 800, 600, 2.0, 40, -640, 720, 1280},
		{"color_source", 0, 100, 100, 400, 200, 1.0, 100, 0, 200, 200},
	};
	for (const Case &c : cases) {
		const auto p = OBSBasicProperties::PreviewPlacement(c.id, c.chatTemplate, c.sourceCX, c.sourceCY, c.cx,
								    c.cy, c.ratio);
		EXPECT_EQ(p.x, c.x) << c.id << " " << c.chatTemplate << " at " << c.ratio;
		EXPECT_EQ(p.y, c.y) << c.id << " " << c.chatTemplate << " at " << c.ratio;
		EXPECT_EQ(p.width, c.width) << c.id << " " << c.chatTemplate << " at " << c.ratio;
		EXPECT_EQ(p.height, c.height) << c.id << " " << c.chatTemplate << " at " << c.ratio;
	}
}

TEST_F(DialogTest, OkWithoutEditsAddsNoUndoEntryAndEndsTheSessionCommitted)
{
	OBSSourceAutoRelease source = colorSource("unchanged");
	VTOBasicProperties *dialog = open(source);
	ASSERT_NE(dialog, nullptr);
	ASSERT_TRUE(vto::test::waitUntil([&] { return session.starts == 2; }, 2s));
	button(dialog, QDialogButtonBox::Ok)->click();
	ASSERT_TRUE(closed());
	EXPECT_FALSE(undoAction()->isEnabled());
	ASSERT_FALSE(session.ends.empty());
	// The first end is the one compared, here and in the tests below, so ends reported later do
	// not matter.
	EXPECT_EQ(session.ends.front(), 1);
}

TEST_F(DialogTest, OkAfterEditsAddsOneEntryWhoseUndoRestoresAndMakesTheSceneCurrentAgain)
{
	OBSSourceAutoRelease first = makeSource("scene", "first");
	OBSSourceAutoRelease second = makeSource("scene", "second");
	// The edit is made while the first scene is current, and the second is made current before the
	// undo. The undo therefore has to switch scenes to pass the check below.
	main->SetCurrentScene(first.Get(), true);
	drain();
	OBSSourceAutoRelease source = colorSource("edited");
	VTOBasicProperties *dialog = open(source);
	ASSERT_NE(dialog, nullptr);
	// Rows share this object name and findChild returns one match, which is the width row in a
	// colour source's form. A new integer row placed before it would make these tests edit another
	// setting.
	auto *width = dialog->View()->Container()->findChild<QSpinBox *>(QStringLiteral("spinBox"));
	ASSERT_NE(width, nullptr);
	// Two edits in one dialog, to show that they make a single entry: one undo goes back to 100
	// and not to 123, and one redo goes on to 124.
	width->setValue(123);
	width->setValue(124);
	button(dialog, QDialogButtonBox::Ok)->click();
	ASSERT_TRUE(closed());
	ASSERT_TRUE(undoAction()->isEnabled());
	ASSERT_FALSE(session.ends.empty());
	EXPECT_EQ(session.ends.front(), 1);

	main->SetCurrentScene(second.Get(), true);
	drain();
	main->UndoStack().undo();
	drain();
	OBSDataAutoRelease undone = obs_source_get_settings(source);
	EXPECT_EQ(obs_data_get_int(undone, "width"), 100);
	EXPECT_FALSE(obs_data_has_user_value(undone, "undo_uuid")) << "the marker is no setting";
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			OBSSceneAutoRelease scene = main->GetCurrentScene();
			return obs_scene_get_source(scene) == first.Get();
		},
		2s));
	// After a single undo nothing is left to take back, which proves that OK added no second
	// entry.
	EXPECT_FALSE(undoAction()->isEnabled()) << "exactly one entry";
	main->UndoStack().redo();
	drain();
	OBSDataAutoRelease redone = obs_source_get_settings(source);
	EXPECT_EQ(obs_data_get_int(redone, "width"), 124);
}

// What the closed dialog writes to the action log: a chosen colour after OK,
// nothing after Cancel, and the colour as it stands for a just-added source.
TEST_F(DialogTest, AcceptedColourChoicesReachTheActionLog)
{
	// Gives the targetId of the first object in each pending log text, in the order of the list.
	// Reading does not empty the list, so entries add up over the test. A text of another shape
	// gives an empty string and shows up in the comparison.
	const auto targets = [] {
		std::vector<QString> list;
		for (const QString &text : pending_action_logs_for_tests())
			list.push_back(QJsonDocument::fromJson(text.toUtf8())
					       .array()
					       .first()
					       .toObject()
					       .value("targetId")
					       .toString());
		return list;
	};
	OBSSourceAutoRelease source = colorSource("logged", 0xFF0000FF);
	// Changes the source directly, as no colour picker is involved. The object holds the colour
	// alone, and obs_source_update leaves the settings it does not name as they are.
	const auto setColour = [&](uint32_t colour) {
		OBSDataAutoRelease change = obs_data_create();
		obs_data_set_int(change, "color", colour);
		obs_source_update(source, change);
	};

	VTOBasicProperties *dialog = open(source);
	ASSERT_NE(dialog, nullptr);
	setColour(0xFF00FF00);
	button(dialog, QDialogButtonBox::Cancel)->click();
	ASSERT_TRUE(closed());
	EXPECT_TRUE(targets().empty());

	// The Cancel before has put the red back, so setting the same green counts as a change again.
	dialog = open(source);
	ASSERT_NE(dialog, nullptr);
	setColour(0xFF00FF00);
	button(dialog, QDialogButtonBox::Ok)->click();
	ASSERT_TRUE(closed());
	EXPECT_EQ(targets(), std::vector<QString>({"ABGR#FF00FF00"}));

	// Opened without open() because the second argument has to be 1, the value for a source just
	// added. Nothing is edited this time, so the second entry repeats the green that the source
	// already has.
	main->CreatePropertiesWindow(source, 1);
	dialog = qobject_cast<VTOBasicProperties *>(main->PropertiesWindow());
	ASSERT_NE(dialog, nullptr);
	drain();
	button(dialog, QDialogButtonBox::Ok)->click();
	ASSERT_TRUE(closed());
	EXPECT_EQ(targets(), std::vector<QString>({"ABGR#FF00FF00", "ABGR#FF00FF00"})) << "forced without a change";
}

TEST_F(DialogTest, CancelRestoresTheSnapshot)
{
	OBSSourceAutoRelease source = colorSource("cancelled");
	VTOBasicProperties *dialog = open(source);
	ASSERT_NE(dialog, nullptr);
	auto *width = dialog->View()->Container()->findChild<QSpinBox *>(QStringLiteral("spinBox"));
	ASSERT_NE(width, nullptr);
	width->setValue(55);
	// Cancel is pressed once the source really has the new width; otherwise a dialog that restored
	// nothing could pass.
	ASSERT_TRUE(vto::test::waitUntil([&] { return obs_source_get_width(source) == 55; }, 2s));
	button(dialog, QDialogButtonBox::Cancel)->click();
	ASSERT_TRUE(closed());
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	EXPECT_EQ(obs_data_get_int(settings, "width"), 100);
	// The settings are checked at once, while the size is awaited, because the source works it out
	// when it handles the update.
	EXPECT_TRUE(vto::test::waitUntil([&] { return obs_source_get_width(source) == 100; }, 2s));
	EXPECT_FALSE(undoAction()->isEnabled());
}

TEST_F(DialogTest, CancelWithTheDeferUpdateFlagRestoresWithoutUpdatingTheSource)
{
	setBuilder(
		[](void *) {
			obs_properties_t *props = obs_properties_create();
			obs_properties_add_int(props, "int", "Int", 0, 100, 1);
			return props;
		},
		nullptr);
	OBSDataAutoRelease initial = obs_data_create();
	obs_data_set_int(initial, "int", 4);
	OBSSourceAutoRelease source = makeSource("vto_props_defer_source", "deferred", initial);
	// Taken after the source was made, so updates during its creation are left out of the
	// comparison.
	const int updatesBefore = updateCount();
	VTOBasicProperties *dialog = open(source);
	ASSERT_NE(dialog, nullptr);
	// The test rests on this. Without the flag the edit below would update the source at once and
	// the count at the end could not stay the same.
	ASSERT_TRUE(dialog->View()->DeferUpdate());
	auto *spin = dialog->View()->Container()->findChild<QSpinBox *>(QStringLiteral("spinBox"));
	ASSERT_NE(spin, nullptr);
	spin->setValue(9);
	button(dialog, QDialogButtonBox::Cancel)->click();
	ASSERT_TRUE(closed());
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	EXPECT_EQ(obs_data_get_int(settings, "int"), 4);
	EXPECT_EQ(updateCount(), updatesBefore);
}

TEST_F(DialogTest, RestoreDefaultsAnsweredNoChangesNothing)
{
	OBSSourceAutoRelease source = colorSource("kept", 0xFF00FF00, 77, 66);
	VTOBasicProperties *dialog = open(source);
	ASSERT_NE(dialog, nullptr);
	int asked = 0;
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &) {
		++asked;
		return int(QDialogButtonBox::No);
	});
	// Compared again after the answer: the same container means that the form was not rebuilt
	// either.
	QWidget *before = dialog->View()->Container();
	button(dialog, QDialogButtonBox::RestoreDefaults)->click();
	EXPECT_EQ(asked, 1);
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	EXPECT_EQ(obs_data_get_int(settings, "width"), 77);
	EXPECT_EQ(obs_data_get_int(settings, "color"), 0xFF00FF00);
	EXPECT_EQ(dialog->View()->Container(), before);
	EXPECT_EQ(main->PropertiesWindow(), dialog);
}

// The studio's own sources keep state outside their settings: Restore
// Defaults tells them through their private data, and only when agreed.
TEST_F(DialogTest, RestoreDefaultsTellsTheStudiosSourcesThroughTheirPrivateData)
{
	OBSSourceAutoRelease source = makeSource("velto_timer_source", "timer");
	VTOBasicProperties *dialog = open(source);
	ASSERT_NE(dialog, nullptr);
	(void)takePrivateMethod();
	// The handler refers to this variable, so assigning to it changes the reply without installing
	// another handler. The value taken just before is dropped, so that a call recorded while the
	// dialog opened is not mistaken for this click's.
	int answer = int(QDialogButtonBox::No);
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &) { return answer; });
	button(dialog, QDialogButtonBox::RestoreDefaults)->click();
	EXPECT_EQ(takePrivateMethod(), "") << "answered No";
	answer = int(QDialogButtonBox::Yes);
	button(dialog, QDialogButtonBox::RestoreDefaults)->click();
	EXPECT_EQ(takePrivateMethod(), "default_properties");
	EXPECT_EQ(main->PropertiesWindow(), dialog) << "the dialog stays open";
}

TEST_F(DialogTest, AClosewithChangesAsksSaveDiscardOrCancel)
{
	// What a close does for one answer. The -1 of the first row stands for no end at all: while
	// the dialog stays open, the test checks that ends is empty instead of comparing a value.
	struct Case {
		QDialogButtonBox::StandardButton answer;
		bool staysOpen;
		int width;
		int committed;
	};
	const Case cases[] = {
		{QDialogButtonBox::Cancel, true, 61, -1},
		{QDialogButtonBox::Discard, false, 100, 0},
		{QDialogButtonBox::Save, false, 61, 1},
	};
	for (const Case &c : cases) {
		OBSSourceAutoRelease source = colorSource("asked");
		VTOBasicProperties *dialog = open(source);
		ASSERT_NE(dialog, nullptr);
		auto *width = dialog->View()->Container()->findChild<QSpinBox *>(QStringLiteral("spinBox"));
		width->setValue(61);
		drain();
		int offered = 0;
		vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
			offered = request.buttons;
			return int(c.answer);
		});
		// Cleared right before the close, so that front() below is an end that this close reported
		// and not one from opening or editing.
		session.ends.clear();
		dialog->close();
		EXPECT_EQ(offered, int(QDialogButtonBox::Save | QDialogButtonBox::Discard | QDialogButtonBox::Cancel));
		if (c.staysOpen) {
			drain();
			EXPECT_EQ(main->PropertiesWindow(), dialog);
			EXPECT_TRUE(dialog->isVisible());
			EXPECT_TRUE(session.ends.empty());
			// The refused dialog is still open with its change. It is closed again with Discard,
			// since the next round opens a dialog of its own.
			vto::alerts::setHandler(
				[](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::Discard); });
			dialog->close();
		}
		ASSERT_TRUE(closed());
		OBSDataAutoRelease settings = obs_source_get_settings(source);
		if (!c.staysOpen) {
			EXPECT_EQ(obs_data_get_int(settings, "width"), c.width) << c.answer;
			ASSERT_FALSE(session.ends.empty());
			EXPECT_EQ(session.ends.front(), c.committed) << c.answer;
		}
		// The handler refers to offered and c, which end with this round, so it is removed before
		// they do.
		vto::alerts::clearHandler();
		obs_source_remove(source);
	}
}

TEST_F(DialogTest, AStoredSizeAbove400IsUsedAndTheSizeIsWrittenAtClose)
{
	struct Case {
		int cx, cy;
		bool used;
	};
	// Both sides have to be above 400. 401 x 401 just passes, while 400 x 800 fails on its width
	// alone, and the dialog must then come up in some other size.
	for (const Case c : {Case{401, 401, true}, Case{400, 800, false}}) {
		config_set_int(config, "PropertiesWindow", "cx", c.cx);
		config_set_int(config, "PropertiesWindow", "cy", c.cy);
		OBSSourceAutoRelease source = colorSource("sized");
		VTOBasicProperties *dialog = open(source);
		ASSERT_NE(dialog, nullptr);
		// The form cannot be made lower than its own minimum.
		const QSize wanted(c.cx, std::max(c.cy, dialog->minimumSizeHint().height()));
		EXPECT_EQ(dialog->size() == wanted, c.used)
			<< c.cx << "x" << c.cy << " gave " << dialog->width() << "x" << dialog->height();
		// Differs from both stored sizes, so the values read back can only have been written by
		// the close.
		dialog->resize(640, 610);
		button(dialog, QDialogButtonBox::Ok)->click();
		ASSERT_TRUE(closed());
		EXPECT_EQ(config_get_int(config, "PropertiesWindow", "cx"), 640);
		EXPECT_EQ(config_get_int(config, "PropertiesWindow", "cy"), 610);
	}
}

TEST_F(DialogTest, ATransitionPlaysAToBThenBToAAndAnEditResetsItToA)
{
	OBSSourceAutoRelease transition = obs_source_create_private("swipe_transition", "Swipe", nullptr);
	ASSERT_NE(transition.Get(), nullptr);
	VTOBasicProperties *dialog = open(transition);
	ASSERT_NE(dialog, nullptr);
	// The dialog plays a clone with sources of its own, so the test watches the clone and not the
	// transition it opened.
	obs_source_t *clone = dialog->TransitionClone();
	ASSERT_NE(clone, nullptr);
	auto *play = dialog->findChild<QPushButton *>(QStringLiteral("previewTransitionButton"));
	ASSERT_NE(play, nullptr);
	OBSSourceAutoRelease a = obs_transition_get_source(clone, OBS_TRANSITION_SOURCE_A);
	ASSERT_NE(a.Get(), nullptr);
	EXPECT_STREQ(obs_source_get_name(a), "sourceA");

	auto endsAt = [&](const char *name) {
		return vto::test::waitUntil(
			[&] {
				// Both conditions are needed. While a transition runs, libobs already reports its
				// target as the active source, so the name alone would match right after the
				// click; a time of 1.0 means that it has run to its end.
				OBSSourceAutoRelease active = obs_transition_get_active_source(clone);
				return active && strcmp(obs_source_get_name(active), name) == 0 &&
				       obs_transition_get_time(clone) >= 1.0f;
			},
			5s);
	};
	play->click();
	{
		OBSSourceAutoRelease from = obs_transition_get_source(clone, OBS_TRANSITION_SOURCE_A);
		EXPECT_STREQ(obs_source_get_name(from), "sourceA");
	}
	EXPECT_TRUE(endsAt("sourceB"));
	// False after a play from A to B, so the next one goes back. The third click starts from A
	// again and sets it to false at once, which makes sure that the true after the edit below is
	// the work of the edit.
	EXPECT_FALSE(dialog->TransitionDirection());
	play->click();
	EXPECT_TRUE(endsAt("sourceA"));
	play->click();
	EXPECT_FALSE(dialog->TransitionDirection());

	auto *check = dialog->View()->Container()->findChild<VTOCheckBox *>();
	ASSERT_NE(check, nullptr);
	check->click();
	EXPECT_TRUE(dialog->TransitionDirection());
	OBSSourceAutoRelease shown = obs_transition_get_active_source(clone);
	ASSERT_NE(shown.Get(), nullptr);
	EXPECT_STREQ(obs_source_get_name(shown), "sourceA");
}

// The button comes with the form's first turn; the rows made with the
// window, kept then, bring none of their own.
TEST_F(DialogTest, ATransitionsWindowHasOnePreviewButtonUnderItsRows)
{
	OBSSourceAutoRelease transition = obs_source_create_private("swipe_transition", "Swipe", nullptr);
	ASSERT_NE(transition.Get(), nullptr);
	VTOBasicProperties *dialog = open(transition);
	ASSERT_NE(dialog, nullptr);
	const QList<QPushButton *> buttons =
		dialog->findChildren<QPushButton *>(QStringLiteral("previewTransitionButton"));
	ASSERT_EQ(buttons.size(), 1);
	EXPECT_TRUE(dialog->View()->Container()->isAncestorOf(buttons.front()));
	// A rebuild replaces the rows; the new button has to take the old one's place and not join it.
	dialog->View()->ReloadProperties();
	drain();
	EXPECT_EQ(dialog->findChildren<QPushButton *>(QStringLiteral("previewTransitionButton")).size(), 1);
}

TEST_F(DialogTest, ADialogDestroyedWhileItsPreviewDrawsRemovesTheCallbacksBeforeTheRelease)
{
	// A main window that shuts down takes the dialog with it; the dialog may
	// get no accepted close first (its close refused, or deleted outright).
	for (const bool refuseClose : {false, true}) {
		OBSSourceAutoRelease source = colorSource("drawn");
		VTOBasicProperties *dialog = open(source);
		ASSERT_NE(dialog, nullptr);
		ASSERT_TRUE(vto::test::waitUntil(
			[&] { return dialog->Preview()->GetDisplay() && dialog->DrawCallbacksActive(); }, 10s));
		// These counters belong to the class and run on across dialogs, so the test compares them
		// with their values from before and not with 0.
		const int releasedBefore = OBSBasicProperties::SourcesReleasedWhileDrawing();
		const int lateBefore = OBSBasicProperties::DrawCallsAfterRemoval();
		if (refuseClose) {
			auto *width = dialog->View()->Container()->findChild<QSpinBox *>(QStringLiteral("spinBox"));
			// The unsaved change makes the close ask, and the handler's Cancel refuses it. The
			// window's destruction then has to take down a dialog that was not closed.
			width->setValue(33);
			vto::alerts::setHandler(
				[](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::Cancel); });
			main->ClearSceneData();
			main.reset();
		} else {
			delete dialog;
		}
		EXPECT_EQ(OBSBasicProperties::SourcesReleasedWhileDrawing(), releasedBefore) << refuseClose;
		// Lets five more frames be drawn, so a callback still registered after the dialog's end
		// would be called and counted.
		const uint32_t frames = obs_get_total_frames();
		ASSERT_TRUE(vto::test::waitUntil([&] { return obs_get_total_frames() >= frames + 5; }, 5s));
		EXPECT_EQ(OBSBasicProperties::DrawCallsAfterRemoval(), lateBefore) << refuseClose;
	}
}

} // namespace
} // namespace obsui_test
