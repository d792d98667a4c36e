// The camera sources' rows: guide texts, the mobile camera's help, name and
// state lines, a camera's virtual-background state, and the picker of the
// background-template page through a stand-in picker the test hands out.

#include "properties-view-fixture.hpp"

#include "main/VTOPropertiesExtraUI.h"
#include "shipped-texts.hpp"

#include <host-api/frontend-callbacks.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/group-kinds.h>
#include <libobs-vto/property-kinds.h>
#include <libwidgetkit/VTOLineEdit.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <cstdio>
#include <string>

namespace obsui_test {
namespace {

// Speaks what the page relies on: the picker's five signals.
class StandInPicker : public QWidget {
	Q_OBJECT
public:
	using QWidget::QWidget;
signals:
	// The class is local to this test, so the page can reach these signals only by their names and
	// parameter types; changing a signature here would cut the connection.
	void filterButtonClicked();
	void checkState(bool motionDisabled);
	void currentResourceChanged(QString itemId, int type, QString resourcePath, QString staticImgPath,
				    QString thumbnailPath, bool veltoResource, QString foregroundPath,
				    QString foregroundStaticImgPath);
	void deleteCurrentResource(QString itemId);
	void removeAllMyResource(QStringList itemIds);
};

// Stands in for the studio's callback table: it records what the page asks for and hands out a
// picker, or null when answerNull is set.
struct PickerTable : vto_frontend_callbacks {
	bool answerNull = false;
	int created = 0;
	QString itemId;
	bool checked = false;
	bool enabled = false;
	// The widget belongs to the parent passed in, so the pointer is guarded and turns null when
	// the page is deleted.
	QPointer<StandInPicker> picker;
	int pickerWindows = 0;
	void vto_show_virtual_background() override { ++pickerWindows; }
	QWidget *vto_create_virtual_background_resource_widget(QWidget *parent, std::function<void(QWidget *)> init,
							       bool, const QString &id, bool checked_,
							       bool enabled_) override
	{
		// Counted before the null check, so a refused request counts as well.
		++created;
		itemId = id;
		checked = checked_;
		enabled = enabled_;
		if (answerNull)
			return nullptr;
		picker = new StandInPicker(parent);
		// The page's init function sees the picker before the pointer is returned, as the page may
		// set it up there.
		if (init)
			init(picker);
		return picker;
	}
};

// What the click callback saw and what it is to answer. The callback is registered with a null
// parameter, so this state is shared through mobile_clicks() and reset in SetUp.
struct MobileClicks {
	int count = 0;
	bool answer = false;
};

MobileClicks &mobile_clicks()
{
	static MobileClicks clicks;
	return clicks;
}

bool record_mobile_click(obs_property_t *, obs_source_t *, int, void *)
{
	// The return value tells the view whether to rebuild; the tests set it in advance through
	// answer.
	++mobile_clicks().count;
	return mobile_clicks().answer;
}

struct MobileNameSetup {
	const char *value;
	bool enabled;
};
// mobile_page() takes no arguments, so a test sets this before viewOf() builds the page; a later
// change would show only after another build.
MobileNameSetup g_mobile_name{"", false};

obs_properties_t *mobile_page()
{
	obs_properties_t *props = obs_properties_create();
	// The description is empty on purpose: the row then has to fall back to the button text set on
	// the next line.
	obs_property_t *guide = vto_properties_add_kind(props, "guide", "", VTO_PROPERTY_GUIDE_LABEL);
	vto_property_set_mobile_name(props, guide, "", "Connect a phone", true);
	vto_properties_add_kind(props, "help", "How to connect", VTO_PROPERTY_MOBILE_HELP);
	obs_property_t *name = vto_properties_add_kind(props, "phone", "Phone", VTO_PROPERTY_MOBILE_NAME);
	vto_property_set_mobile_name(props, name, g_mobile_name.value, "Connect", g_mobile_name.enabled);
	vto_property_set_placeholder(props, name, "No phone yet");
	// The name property is registered as a group with a click callback, so pressing its button
	// reaches record_mobile_click.
	vto_property_group_set_clicked(props, name, record_mobile_click, nullptr);
	obs_property_t *state = vto_properties_add_kind(props, "state", "State", VTO_PROPERTY_MOBILE_STATE);
	vto_property_set_mobile_state(props, state, "Connected",
				      ":/viewer-count/resource/images/icon-source-viewercount-normal.svg");
	return props;
}

obs_properties_t *lens_page()
{
	obs_properties_t *props = obs_properties_create();
	vto_properties_add_kind(props, "guide", "main.property.velto.lens.open", VTO_PROPERTY_GUIDE_LABEL);
	// Here the property's name is itself a text key, and the row's title is taken from it, while
	// the description becomes the guide text.
	vto_properties_add_kind(props, "main.property.velto.lens.audio", "Say something", VTO_PROPERTY_GUIDE_LABEL);
	return props;
}

obs_properties_t *camera_state_page()
{
	obs_properties_t *props = obs_properties_create();
	// The property name is also the key under which the state is read from the source's private
	// settings.
	vto_properties_add_kind(props, "vb_state", "Virtual background", VTO_PROPERTY_CAMERA_VIRTUAL_BACKGROUND_STATE);
	return props;
}

obs_properties_t *background_page()
{
	obs_properties_t *props = obs_properties_create();
	vto_properties_add_kind(props, "resource", "Background", VTO_PROPERTY_VIRTUAL_BACKGROUND_RESOURCE);
	return props;
}

class CameraRowsTest : public obsui_test::ViewTest {
protected:
	void SetUp() override
	{
		obsui_test::ViewTest::SetUp();
		// These globals outlive a test, so each one starts with no clicks, an answer of false and
		// an empty, disabled name.
		mobile_clicks() = {};
		g_mobile_name = {"", false};
		vto_frontend_set_callbacks_internal(&table);
	}
	void TearDown() override
	{
		// The view goes first, while the table is still registered, since the table is a member
		// and the page may call it as long as it exists.
		view.reset();
		vto_frontend_set_callbacks_internal(nullptr);
		obsui_test::ViewTest::TearDown();
	}
	template<typename T> T *one(const char *name)
	{
		// Gives null for no match and also for several, so a row built twice fails the test just
		// as a missing one does.
		const auto found = view->findChildren<T *>(QString::fromLatin1(name));
		return found.size() == 1 ? found.first() : nullptr;
	}
	// The fixed spacer rows' sizes around the row whose field is widget.
	std::pair<QSize, QSize> spacersAround(QWidget *widget)
	{
		// Finds the row whose field is the widget and returns the spacer sizes before and after
		// it. A neighbour that is missing or is no spacer gives an invalid QSize, and so does a
		// widget not found in the form.
		const std::vector<FormRow> rows = formRows(form());
		for (size_t i = 0; i < rows.size(); ++i) {
			if (rows[i].field != widget)
				continue;
			auto size = [&](size_t j) {
				return j < rows.size() && rows[j].spacer ? rows[j].spacer->sizeHint() : QSize();
			};
			// The first row has no predecessor; the check on i keeps i - 1 from wrapping round to
			// a huge index. For i + 1 the bounds test inside size() is enough.
			return {i ? size(i - 1) : QSize(), size(i + 1)};
		}
		return {};
	}
	PickerTable table;
};

TEST_F(CameraRowsTest, AnEmptyGuideShowsTheButtonTextAndTheMobileLinesTheirParts)
{
	viewOf(mobile_page, "velto_mobile");
	auto *guide = one<QLabel>("veltoMobileLabelGuide");
	ASSERT_NE(guide, nullptr);
	// The guide property has no description, so this text can only come from its button text.
	EXPECT_EQ(guide->text(), "Connect a phone");
	EXPECT_TRUE(guide->wordWrap());

	auto *help = one<QLabel>("veltoMobileLabelHelp");
	ASSERT_NE(help, nullptr);
	EXPECT_EQ(help->text(), "How to connect");
	auto *helpButton = one<QPushButton>("veltoMobileButtonHelp");
	ASSERT_NE(helpButton, nullptr);
	EXPECT_EQ(helpButton->parent(), help->parentWidget()) << "shown beside its text";

	auto *status = one<QLabel>("veltoMobileLabelStatus");
	ASSERT_NE(status, nullptr);
	EXPECT_EQ(status->text(), "Connected");
	// The row holds two labels, the icon and then the text, so the first one must carry the
	// picture. Its size is compared in device-independent pixels, which keeps the check valid on a
	// scaled screen.
	const QList<QLabel *> stateLabels = status->parentWidget()->findChildren<QLabel *>();
	ASSERT_EQ(stateLabels.size(), 2);
	EXPECT_EQ(stateLabels.first()->pixmap().deviceIndependentSize().toSize(), QSize(18, 18))
		<< "the state icon comes first";
	// The title belongs to the container widget that holds icon and text, not to the text label
	// itself.
	EXPECT_EQ(fieldOf(form(), "State"), status->parentWidget());
}

TEST_F(CameraRowsTest, TheMobileNameRowGreysAMissingNameAndKeepsAShownNamesButtonUsable)
{
	struct Case {
		const char *value;
		bool accessorEnabled;
		QString shown;
		const char *colour;
		bool buttonEnabled;
	};
	// With no name, the placeholder shows in grey and the button follows the accessor's flag:
	// false gives a disabled button, true an enabled one. With "Galaxy" the text is white and the
	// button stays enabled even though the flag is false.
	for (const Case &c :
	     {Case{"", false, "No phone yet", "#666666", false}, Case{"", true, "No phone yet", "#666666", true},
	      Case{"Galaxy", false, "Galaxy", "white", true}}) {
		SCOPED_TRACE(c.value);
		// Must be set before viewOf(), because the page function reads it while building.
		g_mobile_name = {c.value, c.accessorEnabled};
		viewOf(mobile_page, "velto_mobile");
		auto *edit = one<VTOLineEdit>("lineedit");
		ASSERT_NE(edit, nullptr);
		EXPECT_EQ(edit->text(), c.shown);
		// The line edit only displays the name; it is disabled in all three cases, even with a
		// name shown.
		EXPECT_FALSE(edit->isEnabled());
		EXPECT_TRUE(edit->styleSheet().contains(QLatin1String(c.colour)));
		// The row's layout holds the edit at 0 and the button at 1; a widget put between them
		// would make this cast fail.
		auto *button = qobject_cast<QPushButton *>(edit->parentWidget()->layout()->itemAt(1)->widget());
		ASSERT_NE(button, nullptr);
		EXPECT_EQ(button->text(), "Connect");
		EXPECT_EQ(button->size(), QSize(128, 40));
		EXPECT_EQ(button->isEnabled(), c.buttonEnabled);
		EXPECT_EQ(fieldOf(form(), "Phone"), edit->parentWidget());
	}
}

TEST_F(CameraRowsTest, TheNameButtonCommitsAndAnAnswerOfTrueQueuesOneRebuild)
{
	g_mobile_name = {"Galaxy", true};
	for (bool answer : {false, true}) {
		SCOPED_TRACE(answer);
		mobile_clicks() = {};
		// Set after the reset on the line above, which would otherwise turn it back to false.
		mobile_clicks().answer = answer;
		viewOf(mobile_page, "velto_mobile");
		int refreshes = 0;
		// Connected after the page was built, so the count holds only the rebuilds that follow the
		// click.
		QObject::connect(view.get(), &VTOPropertiesView::PropertiesRefreshed, view.get(), [&] { ++refreshes; });
		auto *edit = one<VTOLineEdit>("lineedit");
		ASSERT_NE(edit, nullptr);
		qobject_cast<QPushButton *>(edit->parentWidget()->layout()->itemAt(1)->widget())->click();
		EXPECT_EQ(mobile_clicks().count, 1);
		// The click commits the settings whatever the callback answers; only the rebuild depends
		// on the answer.
		EXPECT_EQ(changes, 1);
		EXPECT_EQ(refreshes, 0) << "never rebuilt inside the click";
		drain();
		// The rebuild is queued because rebuilding at once would delete the button while its own
		// click is still being handled. Draining the queue runs it: one refresh for true, none for
		// false.
		EXPECT_EQ(refreshes, answer ? 1 : 0);
	}
}

TEST_F(CameraRowsTest, LensGuidesSpanTheFieldAndTheAudioGuideGetsATitleAndASpacerBefore)
{
	viewOf(lens_page, "velto_lens");
	auto *guide = one<QLabel>("veltoLensLabelGuide");
	ASSERT_NE(guide, nullptr);
	// No text lookup in this program: the key is what it gives.
	EXPECT_EQ(guide->text(), "main.property.velto.lens.open");
	// The label must expand, or a long guide text would be squeezed into its size hint.
	EXPECT_EQ(guide->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
	EXPECT_EQ(spacersAround(guide).second, QSize(10, 15)) << "after the row";

	auto *audio = one<QLabel>("veltoLensAudioLabel");
	ASSERT_NE(audio, nullptr);
	EXPECT_EQ(audio->text(), "Say something");
	EXPECT_EQ(spacersAround(audio).first, QSize(10, 15)) << "before the row";
	// The audio guide has a title label in the form's label column, found here through its field.
	auto *title = qobject_cast<QLabel *>(form()->labelForField(audio));
	ASSERT_NE(title, nullptr);
	EXPECT_EQ(title->text(), "main.property.velto.lens.audio");
	EXPECT_EQ(title->objectName(), "formLabel");
}

TEST_F(CameraRowsTest, TheCameraStateFollowsTheSourcesPrivateSettingsWithoutARebuild)
{
	PropertyLog log;
	vto::test::ShippedTexts texts;
	// The translator is installed before the page is built, because the row looks up its texts
	// while building.
	QCoreApplication::installTranslator(&texts);
	viewOf(camera_state_page);
	auto *state = one<QLabel>("cameraVirtualBackgroundState");
	ASSERT_NE(state, nullptr);
	EXPECT_EQ(state->text(), "Not in use");
	EXPECT_EQ(fieldOf(form(), "Virtual background"), state->parentWidget());

	// The state lives in the source's private settings, not in the settings the view edits, so a
	// change there needs a notice to reach the label.
	OBSDataAutoRelease privateSettings = obs_source_get_private_settings(source);
	obs_data_set_int(privateSettings, "vb_state", 1);
	view->PropertyUpdateNotify(QStringLiteral("vb_state"));
	EXPECT_EQ(state->text(), "In use");
	// The value changes back, but the notice names another property. The label keeps its old text,
	// which shows that it is reread only on its own property's notice.
	obs_data_set_int(privateSettings, "vb_state", 0);
	view->PropertyUpdateNotify(QStringLiteral("other"));
	EXPECT_EQ(state->text(), "In use") << "another property's notice";

	auto *button = state->parentWidget()->findChild<CameraVirtualBackgroundStateButton *>();
	ASSERT_NE(button, nullptr);
	EXPECT_EQ(button->findChild<QLabel *>(QStringLiteral("text"))->text(), "Virtual background");
	// Emits the signal directly, with no mouse event, and must reach the callback table exactly
	// once.
	emit button->clicked();
	EXPECT_EQ(table.pickerWindows, 1) << "the button opens the studio's picker";
	QCoreApplication::removeTranslator(&texts);
}

class BackgroundPickerTest : public CameraRowsTest {
protected:
	// Stores a complete choice, so that each cleared key can be told from one that was never set.
	// The path and thumbnail texts are only placeholders for non-empty values.
	void open(const char *itemId, const char *thumbnail = "thumb.png")
	{
		OBSDataAutoRelease initial = obs_data_create();
		obs_data_set_bool(initial, "velto_resource", true);
		obs_data_set_string(initial, "item_id", itemId);
		obs_data_set_int(initial, "item_type", 1);
		obs_data_set_bool(initial, "motion_enabled", true);
		for (const char *key : {"file_path", "image_file_path"})
			obs_data_set_string(initial, key, "x.mp4");
		obs_data_set_string(initial, "thumbnail_file_path", thumbnail);
		viewOf(background_page, "velto_background_template_source", initial);
		// Some tests call this in a loop; without the reset, reloads from an earlier case would be
		// added to the next.
		reloads = 0;
		QObject::connect(view.get(), &OBSPropertiesView::reloadOldSettings, view.get(), [this] { ++reloads; });
	}
	// True when the five choice keys are at their empty values and the thumbnail's emptiness
	// equals the argument. So cleared(true) wants the thumbnail gone, and cleared(false) wants it
	// kept. A page with an empty item_id still counts as not cleared, because open() set
	// velto_resource, the type and the paths.
	bool cleared(bool thumbnail)
	{
		obs_data_t *s = settings();
		bool all = !obs_data_get_bool(s, "velto_resource") && !*obs_data_get_string(s, "item_id") &&
			   obs_data_get_int(s, "item_type") == 0 && !*obs_data_get_string(s, "file_path") &&
			   !*obs_data_get_string(s, "image_file_path");
		return all && (*obs_data_get_string(s, "thumbnail_file_path") == '\0') == thumbnail;
	}
	int reloads = 0;
};

TEST_F(BackgroundPickerTest, ThePickerFillsThePageAndAChoiceStoresItsPaths)
{
	open("bg-1");
	ASSERT_TRUE(table.picker);
	EXPECT_EQ(table.itemId, "bg-1");
	// The picker's flag means "motion disabled", the reverse of the stored motion_enabled: true in
	// the settings is passed on as false.
	EXPECT_FALSE(table.checked) << "motion plays";
	EXPECT_TRUE(table.enabled) << "a system resource of type 1";
	auto *box = qobject_cast<QVBoxLayout *>(view->TopLayout());
	ASSERT_NE(box, nullptr);
	ASSERT_GE(box->indexOf(table.picker.data()), 0);
	// A stretch of 1 lets the picker take the free height of the page.
	EXPECT_EQ(box->stretch(box->indexOf(table.picker.data())), 1);

	emit table.picker->checkState(true);
	EXPECT_FALSE(obs_data_get_bool(settings(), "motion_enabled"));
	EXPECT_EQ(changes, 1);

	// A fixed configuration root makes the shortening of paths predictable, without touching the
	// real folder.
	vto_set_config_path_builder([](char *buffer, size_t size, const char *name) {
		return snprintf(buffer, size, "/vto-config-root/%s", name);
	});
	const QString root = QStringLiteral("/vto-config-root");
	for (bool system : {true, false}) {
		SCOPED_TRACE(system);
		// For a system resource, /vto-config-root/backgrounds/sea.mp4 is stored as
		// backgrounds/sea.mp4; for the user's own file the same path is stored whole. The path is
		// passed as both resource and thumbnail, so both keys are checked.
		const QString under = root + QStringLiteral("/backgrounds/sea.mp4");
		emit table.picker->currentResourceChanged("bg-2", 2, under, "/elsewhere/sea.png", under, system,
							  "/fg.mp4", "/fg.png");
		EXPECT_EQ(obs_data_get_string(settings(), "item_id"), std::string("bg-2"));
		EXPECT_EQ(obs_data_get_int(settings(), "item_type"), 2);
		EXPECT_EQ(obs_data_get_bool(settings(), "velto_resource"), system);
		const std::string stored = system ? "backgrounds/sea.mp4" : under.toStdString();
		EXPECT_EQ(obs_data_get_string(settings(), "file_path"), stored);
		EXPECT_EQ(obs_data_get_string(settings(), "thumbnail_file_path"), stored);
		EXPECT_EQ(obs_data_get_string(settings(), "image_file_path"), std::string("/elsewhere/sea.png"))
			<< "a path outside the configuration folder stays whole";
	}
	vto_set_config_path_builder(nullptr);
	// One commit from the motion switch and one from each of the two choices: the many keys of a
	// choice are written together and committed once.
	EXPECT_EQ(changes, 3);
}

TEST_F(BackgroundPickerTest, DeletingAnItemClearsTheChoiceOnlyWhenItIsTheChosenOne)
{
	// Deleting the chosen item clears, reloads and commits. Deleting another item does none of
	// these. With nothing chosen, the dialog is still told to reload, but there is no change to
	// commit.
	struct Case {
		const char *stored;
		const char *deleted;
		bool clears;
		int reloads;
		int commits;
	};
	// Another item's deletion changes nothing and tells the dialog nothing.
	for (const Case &c :
	     {Case{"bg-1", "bg-2", false, 0, 0}, Case{"bg-1", "bg-1", true, 1, 1}, Case{"", "bg-1", false, 1, 0}}) {
		SCOPED_TRACE(std::string(c.stored) + " " + c.deleted);
		open(c.stored);
		ASSERT_TRUE(table.picker);
		emit table.picker->deleteCurrentResource(c.deleted);
		// Here the thumbnail has to go as well, unlike when all own items are removed.
		EXPECT_EQ(cleared(true), c.clears);
		EXPECT_EQ(reloads, c.reloads);
		EXPECT_EQ(changes, c.commits);
		if (!c.clears) {
			EXPECT_EQ(obs_data_get_string(settings(), "item_id"), std::string(c.stored));
		}
	}
}

TEST_F(BackgroundPickerTest, DeletingAllOwnItemsKeepsTheThumbnail)
{
	struct Case {
		const char *stored;
		QStringList deleted;
		bool clears;
		int reloads;
		int commits;
	};
	// The ids are compared with case: the list entry "BG-1" does not match the stored "bg-1", so
	// nothing is cleared or reported.
	for (const Case &c : {Case{"bg-1", {"bg-0", "bg-1"}, true, 1, 1}, Case{"bg-1", {"BG-1"}, false, 0, 0},
			      Case{"", {"bg-1"}, false, 1, 0}}) {
		SCOPED_TRACE(c.deleted.join(QLatin1Char(',')).toStdString());
		open(c.stored);
		ASSERT_TRUE(table.picker);
		emit table.picker->removeAllMyResource(c.deleted);
		// In the clearing case, cleared(false) holds because the thumbnail is still "thumb.png"
		// while the other keys are empty.
		EXPECT_EQ(cleared(false), c.clears);
		EXPECT_EQ(obs_data_get_string(settings(), "thumbnail_file_path"), std::string("thumb.png"));
		EXPECT_EQ(reloads, c.reloads);
		EXPECT_EQ(changes, c.commits);
	}
}

TEST_F(BackgroundPickerTest, WithoutAPickerOrOnAFormPageNothingIsAdded)
{
	PropertyLog log;
	table.answerNull = true;
	open("bg-1");
	// At least one request shows that the page did ask; the number of builds is left open.
	EXPECT_GE(table.created, 1);
	EXPECT_EQ(view->TopLayout()->count(), 0);
	EXPECT_GE(log.count("virtual-background picker unavailable"), 1);

	table.answerNull = false;
	table.created = 0;
	// The same property on a source with another id: the page kind, not the property alone,
	// decides whether a picker is requested.
	viewOf(background_page, "vto_props_test_source");
	EXPECT_EQ(table.created, 0) << "a form page asks for no picker";
	EXPECT_EQ(view->Container()->findChildren<StandInPicker *>().size(), 0);
}

} // namespace
} // namespace obsui_test

#include "properties-camera-rows-test.moc"
