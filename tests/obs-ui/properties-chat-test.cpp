// The chat-template page's six option rows on a source that publishes them:
// what a change keeps and drops, the changed-theme mark and its save button,
// and the font picker.

#include "properties-view-fixture.hpp"

#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "locale.hpp"
#include "main/VTOFontSelectionWindow.h"
#include "main/VTOTextAlignButton.h"
#include "properties-view.hpp"
#include "virtual-template/VTOChatTemplateDataHelper.h"

#include <harness/test-env.h>
#include <host-api/frontend-callbacks.h>
#include <host-api/host-api.h>
#include <libjournal/journal.h>
#include <libobs-vto/property-kinds.h>
#include <libwidgetkit/VTOColorDialogView.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <map>

namespace obsui_test {
namespace {

// The value type of a key, which decides the libobs getter or setter that chat_settings() and
// value_text() use for it.
enum class T { Bool, Int, String };
struct Key {
	const char *name;
	T type;
};
// One settings object of the page: its name is both the property's name and the key of the nested
// object, and kind selects the row that edits it.
struct ChatObject {
	const char *property;
	int kind;
	std::vector<Key> keys; // every key the row keeps, shown or carried
};

// The six objects and their keys as the page documents them.
const std::vector<ChatObject> k_objects = {
	{"Chat.Display",
	 VTO_PROPERTY_CHAT_DISPLAY,
	 {{"isEnablePlatformType", T::Bool},
	  {"isEnablePlatformIcon", T::Bool},
	  {"isEnableLevelIcon", T::Bool},
	  {"isCheckLevelIcon", T::Bool},
	  {"isCheckPlatformIcon", T::Bool},
	  {"isEnableIdIcon", T::Bool},
	  {"isCheckIdIcon", T::Bool},
	  {"isEnablePlatformIconDisplay", T::Bool},
	  {"isEnableChatDisplay", T::Bool},
	  {"selectPlatformList", T::String}}},
	{"Chat.Options",
	 VTO_PROPERTY_CHAT_LINE,
	 {{"isEnableChatWrap", T::Bool},
	  {"isCheckChatWrap", T::Bool},
	  {"isCheckLeftChatAlign", T::Bool},
	  {"isEnableChatAlign", T::Bool},
	  {"isEnableChatSort", T::Bool},
	  {"isCheckChatDisapperEffect", T::Bool},
	  {"isEnableChatDisapperEffect", T::Bool},
	  {"isEnableChatBoxSize", T::Bool},
	  {"isEnableChatOption", T::Bool}}},
	{"Chat.Motion",
	 VTO_PROPERTY_CHAT_MOTION,
	 {{"isCheckChatMotion", T::Bool}, {"isEnableChatMotion", T::Bool}, {"chatMotionStyle", T::Int}}},
	{"Chat.Font",
	 VTO_PROPERTY_CHAT_FONT,
	 {{"chatFontFamily", T::String},
	  {"chatFontStyle", T::String},
	  {"isEnableChatCommonFont", T::Bool},
	  {"chatFontSize", T::Int},
	  {"isEnableChatFontSize", T::Bool},
	  {"chatFontOutlineSize", T::Int},
	  {"chatFontOutlineColor", T::Int},
	  {"isEnableChatFontOutlineColor", T::Bool},
	  {"isEnableChatFontOutlineSize", T::Bool},
	  {"isEnableChatFont", T::Bool}}},
	{"Chat.Text.Color",
	 VTO_PROPERTY_CHAT_TEXT_COLOR,
	 {{"isCheckNickTextSingleColor", T::Bool},
	  {"nickTextDefaultColor", T::Int},
	  {"isEnableSingleNickTextColor", T::Bool},
	  {"isEnableRadomNickTextColor", T::Bool},
	  {"mgrNickTextColor", T::Int},
	  {"isEnableMgrNickTextColor", T::Bool},
	  {"subcribeTextColor", T::Int},
	  {"isEnableSubcribeTextColor", T::Bool},
	  {"messageTextColor", T::Int},
	  {"isEnableMessageTextColor", T::Bool},
	  {"isEnableChatTextColor", T::Bool}}},
	{"Chat.Bk.Color",
	 VTO_PROPERTY_CHAT_BACKGROUND_COLOR,
	 {{"chatSingleBkColor", T::Int},
	  {"chatSingleBkAlpha", T::Int},
	  {"chatSingleColorStyle", T::Int},
	  {"isCheckChatSingleBkColor", T::Bool},
	  {"isEnableChatSingleBkColor", T::Bool},
	  {"chatTotalBkColor", T::Int},
	  {"chatTotalBkAlpha", T::Int},
	  {"isCheckChatTotalBkColor", T::Bool},
	  {"isEnableChatTotalBkColor", T::Bool},
	  {"chatWindowAlpha", T::Int},
	  {"isEnableChatBackgroundColor", T::Bool}}},
};

obs_properties_t *six_rows()
{
	// Each property's name doubles as its description. The rows come in the order of k_objects.
	obs_properties_t *props = obs_properties_create();
	for (const ChatObject &object : k_objects)
		vto_properties_add_kind(props, object.property, object.property, object.kind);
	return props;
}

// Every key set to a value no default has: the flags true, numbers and
// texts distinct; and one key no row knows.
OBSDataAutoRelease chat_settings()
{
	OBSDataAutoRelease settings = obs_data_create();
	// The counter runs on across all objects, so the integers stay distinct. The colours become 6
	// for the outline, 7 to 10 for the nick, manager, subscriber and message texts, and 11 and 14
	// for the backgrounds. selectButtonOf() finds a row by its colour, so equal values would make
	// it pick the wrong button.
	int n = 3;
	for (const ChatObject &object : k_objects) {
		OBSDataAutoRelease nested = obs_data_create();
		for (const Key &key : object.keys) {
			switch (key.type) {
			case T::Bool:
				obs_data_set_bool(nested, key.name, true);
				break;
			case T::Int:
				obs_data_set_int(nested, key.name, n++);
				break;
			case T::String:
				obs_data_set_string(nested, key.name, (std::string("text ") + key.name).c_str());
				break;
			}
		}
		// A key outside the row's list; it shows whether a row wrote its object anew from its own
		// keys or left it alone.
		obs_data_set_string(nested, "stray", "not a key of the row");
		obs_data_set_obj(settings, object.property, nested);
	}
	// obs_data_get_obj returns a reference to the nested object itself, not a copy, so the writes
	// below change the settings in place. They replace counter values that the controls could not
	// show, such as a motion style of 3.
	OBSDataAutoRelease motion = obs_data_get_obj(settings, "Chat.Motion");
	obs_data_set_int(motion, "chatMotionStyle", 1);
	OBSDataAutoRelease bk = obs_data_get_obj(settings, "Chat.Bk.Color");
	// A style of -1 selects the plain single colour; 0 and 1 would select one of the two style
	// tiles instead.
	obs_data_set_int(bk, "chatSingleColorStyle", -1);
	obs_data_set_int(bk, "chatWindowAlpha", 40);
	OBSDataAutoRelease text = obs_data_get_obj(settings, "Chat.Text.Color");
	// Off, so that the nick colour starts as random and a click on the single-colour button is a
	// real change.
	obs_data_set_bool(text, "isCheckNickTextSingleColor", false);
	OBSDataAutoRelease font = obs_data_get_obj(settings, "Chat.Font");
	obs_data_set_int(font, "chatFontSize", 20);
	// Tab 1 is one on which the save button is shown.
	obs_data_set_int(settings, "Tab", 1);
	obs_data_set_int(settings, "chatWidth", 330);
	obs_data_set_int(settings, "chatHeight", 610);
	return settings;
}

// Turns a value of any of the three types into text, so that keys of mixed types can be compared
// in one loop and a failure prints readably.
std::string value_text(obs_data_t *object, const Key &key)
{
	switch (key.type) {
	case T::Bool:
		return obs_data_get_bool(object, key.name) ? "true" : "false";
	case T::Int:
		return std::to_string(obs_data_get_int(object, key.name));
	case T::String:
		return obs_data_get_string(object, key.name);
	}
	return {};
}

class ChatRowsTest : public obsui_test::ViewTest {
protected:
	void SetUp() override
	{
		obsui_test::ViewTest::SetUp();
		OBSDataAutoRelease initial = chat_settings();
		chatView(initial);
	}
	// The page as the properties window shows it: with its Filters row,
	// beside which the save button sits.
	void chatView(obs_data_t *initial, ListFn rows = six_rows)
	{
		// The old view goes first: it still points to the old source and list, both replaced in
		// the lines that follow.
		view.reset();
		list = std::move(rows);
		// The builder keeps the address of the list member, so the list must stay in place as long
		// as a page can be rebuilt.
		setBuilder(callList, &list);
		source = makeSource("velto_chatv2_source", "view", initial);
		OBSDataAutoRelease current = obs_source_get_settings(source);
		view.reset(new VTOPropertiesView(
			current.Get(), reinterpret_cast<obs_object_t *>(source.Get()),
			[](void *o) { return obs_source_properties(static_cast<obs_source_t *>(o)); }, nullptr,
			[](void *o, obs_data_t *data) { obs_source_update(static_cast<obs_source_t *>(o), data); }, 0,
			-1, true));
		// Lets queued work of the first build finish, so that tests start from a settled page.
		drain();
	}
	void TearDown() override
	{
		// The answer function may capture a test's locals, so it must not outlive the test.
		VTOColorDialogView::setAnswerForTests(nullptr);
		obsui_test::ViewTest::TearDown();
	}
	// Finds a control by object name and, with an index of 0 or more, by its "index" property,
	// since several rows share names such as "spinBox". A miss is recorded as a failure and
	// returns null, so callers that go on need their own check.
	template<typename W> W *control(const char *name, int index = -1)
	{
		for (W *widget : view->findChildren<W *>(QString::fromLatin1(name)))
			if (index < 0 || widget->property("index").toInt() == index)
				return widget;
		ADD_FAILURE() << "no " << name << " " << index;
		return nullptr;
	}
	// Gives null without a failure, because a missing group is an expected result when the single
	// background is a colour.
	QButtonGroup *group(const char *name) { return view->findChild<QButtonGroup *>(QString::fromLatin1(name)); }
	// The select button beside the swatch that shows colour.
	QPushButton *selectButtonOf(long long colour)
	{
		// The swatch shows its colour as text without alpha, so 0xFF302010 is looked up as
		// #102030: red sits in the lowest byte.
		const QString text = ColorFromSetting(uint32_t(colour)).name(QColor::HexRgb);
		for (QHBoxLayout *box : view->findChildren<QHBoxLayout *>()) {
			// Only a layout of exactly two items, a label named "colorLabel" and a button, counts
			// as a colour row; other horizontal layouts are skipped.
			if (box->count() != 2)
				continue;
			auto *swatch = qobject_cast<QLabel *>(box->itemAt(0)->widget());
			auto *button = qobject_cast<QPushButton *>(box->itemAt(1)->widget());
			if (swatch && button && swatch->objectName() == "colorLabel" && swatch->text() == text)
				return button;
		}
		ADD_FAILURE() << "no swatch shows " << text.toStdString();
		return nullptr;
	}
	QPushButton *saveButton() { return view->findChild<QPushButton *>("CtChatSaveButton"); }
	// Returns the nested object as it is stored now. After a change the tests call this again,
	// because a row may have stored a new object in place of the one fetched before.
	OBSDataAutoRelease object(const char *name) { return obs_data_get_obj(settings(), name); }
	// The page again from the usual settings as change leaves them.
	void rebuildWith(const std::function<void(obs_data_t *)> &change)
	{
		// Changes the settings before the source exists, so the page reads them in its first build
		// and no change handler runs.
		OBSDataAutoRelease initial = chat_settings();
		change(initial);
		chatView(initial);
	}
	// Writes through the nested reference into the given settings. The overload is chosen by the
	// value's type, and a plain int would be ambiguous between bool and long long, so callers pass
	// a long long for numbers.
	static void setIn(obs_data_t *settings, const char *objectName, const char *key, bool value)
	{
		OBSDataAutoRelease nested = obs_data_get_obj(settings, objectName);
		obs_data_set_bool(nested, key, value);
	}
	static void setIn(obs_data_t *settings, const char *objectName, const char *key, long long value)
	{
		OBSDataAutoRelease nested = obs_data_get_obj(settings, objectName);
		obs_data_set_int(nested, key, value);
	}
};

TEST_F(ChatRowsTest, AChangeRewritesOnlyItsKeyDropsStrangersAndMarksTheTheme)
{
	struct Change {
		const char *property;
		const char *key;
		std::function<void()> act;
		std::string expected;
	};
	// One change for each row, each to a value the page does not already have; setting an equal
	// value would emit no signal. For instance, the font size goes from 20 to 41 and the window
	// alpha from 40 to 77.
	const std::vector<Change> changes = {
		{"Chat.Display", "isCheckIdIcon", [this] { control<QCheckBox>("idIconCheck")->click(); }, "false"},
		{"Chat.Options", "isCheckChatWrap", [this] { control<QCheckBox>("CTOptionCheckWarp")->click(); },
		 "false"},
		{"Chat.Motion", "chatMotionStyle", [this] { group("CTMotionGroup")->button(2)->click(); }, "2"},
		{"Chat.Font", "chatFontSize", [this] { control<QSpinBox>("spinBox", 1)->setValue(41); }, "41"},
		{"Chat.Text.Color", "isCheckNickTextSingleColor",
		 [this] { group("commonNickGroup")->button(1)->click(); }, "true"},
		{"Chat.Bk.Color", "chatWindowAlpha", [this] { control<QSpinBox>("spinBox", 7)->setValue(77); }, "77"},
	};
	for (const Change &change : changes) {
		SCOPED_TRACE(change.property);
		// A new page for each change, so the mark and the save button start clear and no earlier
		// change has dropped a stray key.
		OBSDataAutoRelease initial = chat_settings();
		chatView(initial);
		ASSERT_TRUE(saveButton());
		EXPECT_FALSE(saveButton()->isEnabled());
		change.act();
		// Refers to the key list inside the global table, so the reference stays valid after the
		// search.
		const auto &keys = std::find_if(k_objects.begin(), k_objects.end(), [&](const ChatObject &o) {
					   return std::string(o.property) == change.property;
				   })->keys;
		OBSDataAutoRelease before = obs_data_get_obj(initial, change.property);
		OBSDataAutoRelease after = object(change.property);
		// The changed key must have its new value and each other key its old one, including those
		// that have no control and are only carried along.
		for (const Key &key : keys) {
			if (std::string(key.name) == change.key)
				EXPECT_EQ(value_text(after, key), change.expected) << key.name;
			else
				EXPECT_EQ(value_text(after, key), value_text(before, key)) << key.name;
		}
		// The row writes back just the keys it knows, so the extra key disappears from the object
		// it rewrote.
		EXPECT_FALSE(obs_data_has_user_value(after, "stray"));
		EXPECT_TRUE(obs_data_get_bool(settings(), "ctParamChanged"));
		EXPECT_TRUE(saveButton()->isEnabled());
		// Other objects are not rewritten by this change.
		OBSDataAutoRelease display =
			object(std::string(change.property) == "Chat.Display" ? "Chat.Font" : "Chat.Display");
		// The object looked at is Chat.Display, or Chat.Font when Chat.Display is the one changed.
		// Its stray key must survive.
		EXPECT_TRUE(obs_data_has_user_value(display, "stray"));

		view->RefreshProperties();
		drain();
		ASSERT_TRUE(saveButton());
		// The rebuilt button takes its state from ctParamChanged in the settings, not from the
		// widget that was deleted.
		EXPECT_TRUE(saveButton()->isEnabled()) << "the mark outlives a rebuild";
	}
}

TEST_F(ChatRowsTest, ACancelledColourDialogKeepsTheColourAndStillMarksTheTheme)
{
	int asked = 0;
	VTOColorDialogView::setAnswerForTests([&](const QColor &, QWidget *, const QString &, auto) {
		++asked;
		// An invalid colour is how the dialog reports a cancel.
		return QColor();
	});
	OBSDataAutoRelease before = object("Chat.Text.Color");
	// The value finds the row here and later shows that the stored colour did not move.
	const long long colour = obs_data_get_int(before, "mgrNickTextColor");
	QPushButton *select = selectButtonOf(colour);
	ASSERT_TRUE(select);
	select->click();
	EXPECT_EQ(asked, 1);
	OBSDataAutoRelease after = object("Chat.Text.Color");
	EXPECT_EQ(obs_data_get_int(after, "mgrNickTextColor"), colour);
	// The mark is set by opening the dialog from the row, even though no colour was chosen.
	EXPECT_TRUE(obs_data_get_bool(settings(), "ctParamChanged"));

	// A colour chosen lands opaque in libobs' packing.
	VTOColorDialogView::setAnswerForTests(
		[](const QColor &, QWidget *, const QString &, auto) { return QColor(0x11, 0x22, 0x33, 0x40); });
	OBSDataAutoRelease text = object("Chat.Text.Color");
	QPushButton *message = selectButtonOf(obs_data_get_int(text, "messageTextColor"));
	ASSERT_TRUE(message);
	message->click();
	OBSDataAutoRelease picked = object("Chat.Text.Color");
	// Red 0x11, green 0x22 and blue 0x33 are packed with red lowest, giving 0x332211. The alpha of
	// 0x40 that was picked is replaced by 0xFF.
	EXPECT_EQ(obs_data_get_int(picked, "messageTextColor"), 0xFF332211);
}

TEST_F(ChatRowsTest, ARebuildAskedForDuringTheColourDialogWaitsForTheColour)
{
	OBSDataAutoRelease before = object("Chat.Text.Color");
	const long long colour = obs_data_get_int(before, "messageTextColor");
	VTOColorDialogView::setAnswerForTests([this](const QColor &, QWidget *, const QString &, auto) {
		// Asks for a rebuild while the row's click handler is still inside the dialog. Rebuilding
		// at once would delete the row that is waiting for the colour.
		view->RefreshProperties();
		return QColor(0x10, 0x20, 0x30);
	});
	QPushButton *select = selectButtonOf(colour);
	ASSERT_TRUE(select);
	select->click();
	drain();
	OBSDataAutoRelease after = object("Chat.Text.Color");
	// The colour was stored although a rebuild was pending: red 0x10 and blue 0x30 swap places in
	// the packed value.
	EXPECT_EQ(obs_data_get_int(after, "messageTextColor"), 0xFF302010);
	EXPECT_TRUE(selectButtonOf(0xFF302010)) << "the page built after the dialog shows the new colour";
}

TEST_F(ChatRowsTest, EachHeaderIsATmLabelTwentyPixelsBelowTheRowAbove)
{
	const std::vector<FormRow> rows = formRows(form());
	int headers = 0;
	for (size_t i = 0; i < rows.size(); ++i) {
		auto *label = qobject_cast<QLabel *>(rows[i].field);
		if (!label || label->objectName() != "tmLabel")
			continue;
		++headers;
		// A header needs a row above it to hold its spacer; the check also keeps i - 1 in range.
		ASSERT_GT(i, 0u);
		EXPECT_EQ(spacerHeight(rows[i - 1]), 20) << label->text().toStdString();
		EXPECT_TRUE(rows[i].spanning) << "alone on its line";
	}
	// One header for each of the six rows. Without this count, the loop would pass on a page with
	// no headers at all.
	EXPECT_EQ(headers, 6);
}

TEST_F(ChatRowsTest, MotionStylesFollowTheMotionBox)
{
	QButtonGroup *styles = group("CTMotionGroup");
	auto *box = control<QCheckBox>("CTMotionCheckbox");
	ASSERT_TRUE(styles && box);
	EXPECT_EQ(styles->checkedId(), 1);
	box->click();
	// Unchecking the box leaves no style chosen, and the style buttons are disabled as well.
	EXPECT_EQ(styles->checkedId(), -1);
	EXPECT_FALSE(styles->button(0)->isEnabled());
	OBSDataAutoRelease off = object("Chat.Motion");
	EXPECT_FALSE(obs_data_get_bool(off, "isCheckChatMotion"));
	EXPECT_EQ(obs_data_get_int(off, "chatMotionStyle"), 1) << "the style stays stored";
	box->click();
	// The choice comes back from the stored style, which is why it must not be overwritten while
	// the box is off.
	EXPECT_EQ(styles->checkedId(), 1);
	EXPECT_TRUE(styles->button(0)->isEnabled());
}

TEST_F(ChatRowsTest, AChosenFamilyStoresTheStyleTheFamilyOffers)
{
	auto *family = control<QComboBox>("tmFontBox");
	ASSERT_TRUE(family);
	drain(); // the system's families arrive queued
	// The first three families are given one fixed style each. The last is unknown to the font
	// database, so its style is stored empty.
	const struct {
		QString family;
		QString style;
	} cases[] = {{"PelumGothic", "ExtraBold"},
		     {"PelumMyeongjo", "ExtraBold"},
		     {"S-Core Dream", "5 Medium"},
		     {"No Such Family 42", ""}};
	for (const auto &c : cases) {
		family->setCurrentText(c.family);
		// If the box does not offer the family, setting the text may have no effect; adding the
		// entry first lets the test run on a machine without these fonts.
		if (family->currentText() != c.family) {
			family->addItem(c.family);
			family->setCurrentText(c.family);
		}
		OBSDataAutoRelease font = object("Chat.Font");
		EXPECT_EQ(QString::fromUtf8(obs_data_get_string(font, "chatFontFamily")), c.family);
		EXPECT_EQ(QString::fromUtf8(obs_data_get_string(font, "chatFontStyle")), c.style)
			<< c.family.toStdString();
	}
}

// Each theme font's tile puts a family the machine has into the family box,
// and so into the stored font; none is left doing nothing.
TEST_F(ChatRowsTest, EveryThemeFontTileAppliesAnInstalledFamily)
{
	// The helper supplies the theme fonts through the callback table. It is declared before the
	// table, so it outlives it.
	VTOChatTemplateDataHelper store;
	struct Table : vto_frontend_callbacks {
		ITextMotionTemplateHelper *helper = nullptr;
		ITextMotionTemplateHelper *vto_get_chat_template_helper_instance() override { return helper; }
	} table;
	table.helper = &store;
	vto_frontend_set_callbacks_internal(&table);
	// SetUp built the page before the helper was registered, so it is built again to get the font
	// tiles.
	rebuildWith([](obs_data_t *) {});
	drain(); // the system's families arrive queued
	auto *window = view->findChild<FontSelectionWindow *>();
	auto *family = control<QComboBox>("tmFontBox");
	ASSERT_TRUE(window && family);
	// The expected number of tiles is read from the same shipped resource, so the test need not
	// change when a font is added there.
	const QJsonArray themeFonts =
		QJsonDocument::fromJson(vto::test::readFile(":/Configs/resource/DefaultResources/chatv2source.json"))
			.object()
			.value("default_font_list")
			.toArray();
	const QList<QAbstractButton *> tiles = window->buttonGroup()->buttons();
	EXPECT_EQ(tiles.size(), themeFonts.size());
	const QStringList installed = QFontDatabase::families();
	// Each tile carries its Qt family name as a property. Clicking it must change the family box,
	// and through the box the stored font.
	for (QAbstractButton *tile : tiles) {
		const QString wanted = tile->property("qtFamily").toString();
		EXPECT_TRUE(installed.contains(wanted)) << wanted.toStdString() << " is not installed";
		tile->click();
		EXPECT_EQ(family->currentText(), wanted);
		OBSDataAutoRelease font = object("Chat.Font");
		EXPECT_EQ(QString::fromUtf8(obs_data_get_string(font, "chatFontFamily")), wanted);
	}
	// The page is destroyed before the callbacks are cleared, and before the local table and
	// helper go out of scope.
	view.reset();
	vto_frontend_set_callbacks_internal(nullptr);
}

TEST_F(ChatRowsTest, TheSaveButtonStoresAMyThemeAndClearsTheMark)
{
	VTOChatTemplateDataHelper store;
	struct Table : vto_frontend_callbacks {
		ITextMotionTemplateHelper *helper = nullptr;
		ITextMotionTemplateHelper *vto_get_chat_template_helper_instance() override { return helper; }
	} table;
	table.helper = &store;
	vto_frontend_set_callbacks_internal(&table);
	control<QCheckBox>("idIconCheck")->click();
	ASSERT_TRUE(saveButton()->isEnabled());
	// A built-in theme is selected, on which the saved one is based.
	obs_data_set_int(settings(), "Chat.Template.List", 1001);

	// The name dialog is cancelled: nothing saved, the button stays usable.
	vto::alerts::setHandler(vto::alerts::Handler([](const vto::alerts::AlertRequest &) { return 0; }));
	// The click below blocks in the dialog's own event loop, so the dialog can only be closed from
	// inside it. The timer fires there every 2 ms and rejects the dialog once it is the active
	// modal widget.
	QTimer cancel;
	cancel.setInterval(2);
	QObject::connect(&cancel, &QTimer::timeout, [&] {
		if (QWidget *modal = QApplication::activeModalWidget())
			if (auto *dialog = qobject_cast<QDialog *>(modal))
				dialog->reject();
	});
	cancel.start();
	saveButton()->click();
	cancel.stop();
	// No theme was stored, and the button stays enabled for another attempt.
	EXPECT_TRUE(store.getCustomTemplates().isEmpty());
	EXPECT_TRUE(saveButton()->isEnabled());
	EXPECT_FALSE(obs_data_get_bool(settings(), "ctParamChanged"));

	QTimer accept;
	accept.setInterval(2);
	QObject::connect(&accept, &QTimer::timeout, [&] {
		// The cast accepts a null widget, so ticks before the dialog opens do nothing.
		if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
			dialog->accept();
	});
	accept.start();
	saveButton()->click();
	accept.stop();
	// Cleared before the local table ends; the store is then read directly.
	vto_frontend_set_callbacks_internal(nullptr);
	ASSERT_EQ(store.getCustomTemplates().size(), 1);
	const QJsonObject saved = store.getCustomTemplates().first().toObject();
	EXPECT_EQ(saved.value("itemId").toInt(), 2101) << "a block above the built-in themes";
	// The box unchecked at the start must be saved as false. The default of true makes a missing
	// key fail too, since an absent object along the path would otherwise read as false.
	EXPECT_FALSE(saved.value("properties")
			     .toObject()
			     .value("chat_display_properties")
			     .toObject()
			     .value("platform_icon_display")
			     .toObject()
			     .value("id_icon")
			     .toObject()
			     .value("is_check")
			     .toBool(true));
	// After a successful save, both the button and the stored mark are clear.
	EXPECT_FALSE(saveButton()->isEnabled());
	EXPECT_FALSE(obs_data_get_bool(settings(), "ctParamChanged"));
}

TEST_F(ChatRowsTest, TheDisplayRowFollowsItsEnableFlags)
{
	// The platform box is enabled when both the icon-display and the whole-row flag are true,
	// whatever its own flag says: the first case has its own flag false and is still enabled.
	// Turning off either of the other two disables it, together with the ID box and the level
	// icons.
	const struct {
		bool platformIcon, iconDisplay, display;
		bool platformBoxEnabled, idBoxEnabled;
	} cases[] = {
		// The group flag comes last and decides over the box's own.
		{false, true, true, true, true},
		{true, true, true, true, true},
		{true, false, true, false, false},
		{true, true, false, false, false},
	};
	for (const auto &c : cases) {
		rebuildWith([&](obs_data_t *s) {
			setIn(s, "Chat.Display", "isEnablePlatformIcon", c.platformIcon);
			setIn(s, "Chat.Display", "isEnablePlatformIconDisplay", c.iconDisplay);
			setIn(s, "Chat.Display", "isEnableChatDisplay", c.display);
		});
		SCOPED_TRACE(testing::Message() << c.platformIcon << c.iconDisplay << c.display);
		EXPECT_EQ(control<QCheckBox>("platformIconCheck")->isEnabled(), c.platformBoxEnabled);
		EXPECT_EQ(control<QCheckBox>("idIconCheck")->isEnabled(), c.idBoxEnabled);
		EXPECT_EQ(view->findChild<QWidget *>("levelIconWidget")->isEnabled(), c.idBoxEnabled);
	}
}

TEST_F(ChatRowsTest, RightAlignmentIsStoredAsFalseAndLeftAsTrue)
{
	// The stored flag means "left", so false must check button 1, the right one.
	rebuildWith([](obs_data_t *s) { setIn(s, "Chat.Options", "isCheckLeftChatAlign", false); });
	QButtonGroup *align = group("CTChatAlignGroup");
	ASSERT_TRUE(align);
	EXPECT_EQ(align->checkedId(), 1);
	align->button(0)->click();
	OBSDataAutoRelease left = object("Chat.Options");
	EXPECT_TRUE(obs_data_get_bool(left, "isCheckLeftChatAlign"));
	align->button(1)->click();
	OBSDataAutoRelease right = object("Chat.Options");
	EXPECT_FALSE(obs_data_get_bool(right, "isCheckLeftChatAlign"));

	// The box size lands at the top level; the object is stored unchanged.
	control<QSpinBox>("widthSpinBox")->setValue(640);
	// The width is stored beside the nested objects, not inside Chat.Options, as the last check
	// confirms.
	EXPECT_EQ(obs_data_get_int(settings(), "chatWidth"), 640);
	OBSDataAutoRelease options = object("Chat.Options");
	EXPECT_FALSE(obs_data_has_user_value(options, "chatWidth"));
}

TEST_F(ChatRowsTest, TheNickColourSwatchFollowsTheSingleColourChoice)
{
	OBSDataAutoRelease text = object("Chat.Text.Color");
	// The button is found once by its colour; the pointer stays valid because the clicks below
	// change the row without rebuilding it.
	QPushButton *select = selectButtonOf(obs_data_get_int(text, "nickTextDefaultColor"));
	ASSERT_TRUE(select);
	EXPECT_FALSE(select->isEnabled()) << "random colours: no swatch";
	QButtonGroup *nick = group("commonNickGroup");
	nick->button(1)->click();
	// Choosing the single colour enables the swatch's button at once, and going back to random
	// disables it.
	EXPECT_TRUE(select->isEnabled());
	OBSDataAutoRelease single = object("Chat.Text.Color");
	EXPECT_TRUE(obs_data_get_bool(single, "isCheckNickTextSingleColor"));
	nick->button(0)->click();
	EXPECT_FALSE(select->isEnabled());
}

TEST_F(ChatRowsTest, TheSingleBackgroundIsAColourOrOneOfTwoStyles)
{
	// Style -1 shows a colour with its alpha box and no tiles. Other values show the tiles: 0 and
	// 1 check their own, while 4 matches none and leaves the group unchecked.
	const struct {
		long long style;
		bool colour;
		int checked;
	} cases[] = {{-1, true, -1}, {0, false, 0}, {1, false, 1}, {4, false, -1}};
	for (const auto &c : cases) {
		rebuildWith([&](obs_data_t *s) { setIn(s, "Chat.Bk.Color", "chatSingleColorStyle", c.style); });
		SCOPED_TRACE(c.style);
		QButtonGroup *styles = group("singleBkGroup");
		EXPECT_EQ(styles == nullptr, c.colour);
		// The alpha box of the single background is the spin box with index 5. It is searched for
		// by hand because control() would record a failure when it is rightly missing.
		bool singleSpin = false;
		for (QSpinBox *spin : view->findChildren<QSpinBox *>("spinBox"))
			singleSpin |= spin->property("index").toInt() == 5;
		EXPECT_EQ(singleSpin, c.colour);
		if (styles) {
			EXPECT_EQ(styles->checkedId(), c.checked);
		}
	}
	// The last case left the page with its tiles shown and none checked, so this click is a real
	// choice.
	group("singleBkGroup")->button(1)->click();
	OBSDataAutoRelease bk = object("Chat.Bk.Color");
	EXPECT_EQ(obs_data_get_int(bk, "chatSingleColorStyle"), 1);
}

TEST_F(ChatRowsTest, TheInitialTotalBackgroundLockGoesWithTheFirstChange)
{
	rebuildWith([](obs_data_t *s) { setIn(s, "Chat.Bk.Color", "is-bk-init-color-on", true); });
	// While this flag is stored, the total-background box is locked even though its own enable
	// flag is true.
	EXPECT_FALSE(control<QCheckBox>("checkBox", 1)->isEnabled());
	control<QSpinBox>("spinBox", 7)->setValue(12);
	OBSDataAutoRelease bk = object("Chat.Bk.Color");
	// The flag is not among the row's keys, so the first rewrite of the object drops it like any
	// other stranger.
	EXPECT_FALSE(obs_data_has_user_value(bk, "is-bk-init-color-on"));
	// The lock is read while the page is built, so the box opens only after a rebuild.
	view->RefreshProperties();
	drain();
	EXPECT_TRUE(control<QCheckBox>("checkBox", 1)->isEnabled());

	// Unchecking it disables its colour and stores false.
	auto *total = control<QCheckBox>("checkBox", 1);
	total->click();
	OBSDataAutoRelease after = object("Chat.Bk.Color");
	// The total colour itself stays stored and is used on the next line to find its button, which
	// must now be disabled.
	EXPECT_FALSE(obs_data_get_bool(after, "isCheckChatTotalBkColor"));
	QPushButton *select = selectButtonOf(obs_data_get_int(after, "chatTotalBkColor"));
	ASSERT_TRUE(select);
	EXPECT_FALSE(select->isEnabled());
}

TEST_F(ChatRowsTest, AThemeEndingInThreeUnlocksTheOutlineSizeOnItsOwnFlag)
{
	// For a theme number ending in 3, the outline size follows its own flag: 1003 is locked with
	// false and open with true, and so is the saved theme 2103. Theme 1002 does not end in 3, so
	// its false flag is ignored and the size stays enabled.
	const struct {
		long long theme;
		bool sizeFlag;
		bool sliderEnabled;
	} cases[] = {{1003, false, false}, {1003, true, true}, {1002, false, true}, {2103, true, true}};
	for (const auto &c : cases) {
		rebuildWith([&](obs_data_t *s) {
			obs_data_set_int(s, "Chat.Template.List", c.theme);
			// Kept true in all cases, so that the colour button shows whether the two flags are
			// read separately.
			setIn(s, "Chat.Font", "isEnableChatFontOutlineColor", true);
			setIn(s, "Chat.Font", "isEnableChatFontOutlineSize", c.sizeFlag);
		});
		SCOPED_TRACE(c.theme);
		EXPECT_EQ(control<QSpinBox>("spinBox", 0)->isEnabled(), c.sliderEnabled);
		OBSDataAutoRelease font = object("Chat.Font");
		QPushButton *select = selectButtonOf(obs_data_get_int(font, "chatFontOutlineColor"));
		ASSERT_TRUE(select);
		EXPECT_TRUE(select->isEnabled()) << "the colour follows its own flag";
	}
}

obs_properties_t *style_and_size()
{
	obs_properties_t *props = obs_properties_create();
	obs_property_t *style = vto_properties_add_kind(props, "chatStyle", "Style", VTO_PROPERTY_CHAT_TEMPLATE_LIST);
	// The long description is the text the style row shows below its tiles.
	obs_property_set_long_description(style, "Pick a look");
	obs_property_t *size = vto_properties_add_kind(props, "chatSize", "Size", VTO_PROPERTY_CHAT_FONT_SIZE);
	// Smallest value 10, largest 40, step 2; both the spin box and the slider must take it over.
	vto_property_set_int_range(props, size, 10, 40, 2);
	return props;
}

TEST_F(ChatRowsTest, TheStyleTilesStoreANewChoiceOnceAndTheSizeKeepsItsRange)
{
	OBSDataAutoRelease initial = obs_data_create();
	obs_data_set_int(initial, "chatStyle", 3);
	obs_data_set_int(initial, "chatSize", 20);
	chatView(initial, style_and_size);
	auto *tiles = view->findChild<QWidget *>("chatTemplateList");
	ASSERT_TRUE(tiles);
	QList<QPushButton *> styles = tiles->findChildren<QPushButton *>("chatTemplateList_template");
	ASSERT_EQ(styles.size(), 4);
	// Stored styles count from 1 and the tiles from 0, so a stored 3 checks the third tile.
	EXPECT_TRUE(styles.at(2)->isChecked());
	EXPECT_TRUE(view->findChild<QLabel *>("chatTemplateList_descLabel")) << "not streaming";

	PropertyLog log;
	// Taken before the click, so the wait below sees only the update that the click causes.
	const int before = updateCount();
	styles.at(1)->click();
	EXPECT_EQ(obs_data_get_int(settings(), "chatStyle"), 2);
	// The setting is written at once, but the source's update may come later, so it is waited for
	// before the second click is measured.
	ASSERT_TRUE(vto::test::waitUntil([&] { return updateCount() > before; }, std::chrono::seconds(5)));
	const int afterFirst = updateCount();
	styles.at(1)->click();
	drain();
	EXPECT_EQ(updateCount(), afterFirst) << "the chosen tile again changes nothing";
	// A single log line for two clicks on the same tile: the second one is dropped before it is
	// recorded.
	EXPECT_EQ(log.count("property-window: chat theme button 2"), 1);

	auto *spin = view->findChild<QWidget *>("chatFontSize")->findChild<QSpinBox *>("spinBox");
	auto *slider = view->findChild<QWidget *>("chatFontSize")->findChild<QSlider *>("slider");
	ASSERT_TRUE(spin && slider);
	EXPECT_EQ(spin->minimum(), 10);
	EXPECT_EQ(spin->maximum(), 40);
	EXPECT_EQ(spin->singleStep(), 2);
	EXPECT_EQ(slider->pageStep(), 2);
	// 90 lies above the range, so the spin box limits it to 40 and that is what gets stored.
	spin->setValue(90);
	EXPECT_EQ(obs_data_get_int(settings(), "chatSize"), 40);
	// The slider writes the same setting as the spin box, so either can be used.
	slider->setValue(14);
	EXPECT_EQ(obs_data_get_int(settings(), "chatSize"), 14);
}

TEST_F(ChatRowsTest, TheShownPlatformsAreStoredByNameWithTheCloudPrefix)
{
	// A downloaded policy naming a cloud-platform service beside the built-in ones.
	vto_set_config_path([](char *buffer, size_t size, const char *name) {
		// Sends all configuration paths to the test's temporary home. The byte array is a named
		// variable because snprintf reads its characters in the next statement.
		const QByteArray base = (vto::test::tempHome() + QStringLiteral("/.config/")).toUtf8();
		return std::snprintf(buffer, size, "%s%s", base.constData(), name);
	});
	VTOSyncServerManager *manager = VTOSyncServerManager::instance();
	QJsonObject publish;
	int version = 0;
	// Starts from the shipped policy, so the channels already known, such as Twitch, remain beside
	// the added one.
	ASSERT_TRUE(manager->readDefaultPolicyFile(QStringLiteral("Policy_Publish.json"), publish, version));
	QJsonObject section = publish.value("supportedPlatforms").toObject();
	QJsonObject channels = section.value("channel").toObject();
	// A service of the channel list that the policy gives to a cloud platform.
	channels.insert("GAVO", QJsonObject{{"platform", "TORVU Cloud B2B"}});
	section.insert("channel", channels);
	publish.insert("supportedPlatforms", section);
	// A higher version makes the file on disk count as newer than the built-in policy.
	publish.insert("version", version + 1);
	const QString folder = VTOSyncServerManager::libraryPolicyFolder();
	// Checked before anything is written, because the clean-up below deletes this folder with all
	// its contents.
	ASSERT_TRUE(folder.startsWith(vto::test::tempHome())) << folder.toStdString();
	ASSERT_TRUE(QDir().mkpath(folder));
	ASSERT_TRUE(vto::test::writeFile(folder + "/Policy_Publish.json", QJsonDocument(publish).toJson()));
	// Drops what the manager has already read, so that the update on the next line loads the file
	// just written.
	manager->resetForTesting();
	manager->updateJsonObjectData();
	// Registered with the harness instead of written at the end, so that it also runs when an
	// assertion ends the test early.
	vto::test::atCaseEnd([] {
		QDir(VTOSyncServerManager::libraryPolicyFolder()).removeRecursively();
		VTOSyncServerManager::instance()->resetForTesting();
		vto_set_config_path(nullptr);
	});

	rebuildWith([](obs_data_t *s) {
		OBSDataAutoRelease display = obs_data_get_obj(s, "Chat.Display");
		// The list is joined with semicolons, and the service of the cloud platform appears under
		// its prefixed name.
		obs_data_set_string(display, "selectPlatformList", "Twitch;ZORP_GAVO");
	});
	std::map<QString, QCheckBox *> boxes;
	for (QCheckBox *box : view->findChildren<QCheckBox *>("CTChatPlatformCheck"))
		boxes[box->property("platformName").toString()] = box;
	QStringList found;
	for (const auto &entry : boxes)
		found << entry.first;
	// Checked before the map is indexed, since operator[] would insert a null box for a missing
	// name.
	ASSERT_TRUE(boxes.count("Twitch") && boxes.count("ZORP_GAVO")) << found.join(",").toStdString();
	EXPECT_TRUE(boxes["Twitch"]->isChecked());
	EXPECT_TRUE(boxes["ZORP_GAVO"]->isChecked());
	for (const auto &[name, box] : boxes)
		if (name != "Twitch" && name != "ZORP_GAVO") {
			EXPECT_FALSE(box->isChecked()) << name.toStdString();
		}
	boxes["Twitch"]->click();
	OBSDataAutoRelease display = object("Chat.Display");
	// Only the unchecked name goes, and no separator is left at the front.
	EXPECT_STREQ(obs_data_get_string(display, "selectPlatformList"), "ZORP_GAVO");
	boxes["ZORP_GAVO"]->click();
	OBSDataAutoRelease none = object("Chat.Display");
	// With nothing selected the key holds an empty text, not the previous list.
	EXPECT_STREQ(obs_data_get_string(none, "selectPlatformList"), "");
}

TEST_F(ChatRowsTest, SlidersRecordTheirStepsAsTheirHandlersWriteThem)
{
	PropertyLog log;
	auto *fontSlider = control<QSlider>("slider", 1);
	auto *windowSlider = control<QSlider>("slider", 7);
	ASSERT_TRUE(fontSlider && windowSlider);
	// The size starts at 20, so each of the three steps is a real change; setting an equal value
	// would emit nothing and the count would be too low.
	for (int value : {30, 31, 32})
		fontSlider->setValue(value);
	OBSDataAutoRelease font = object("Chat.Font");
	EXPECT_EQ(obs_data_get_int(font, "chatFontSize"), 32);
	EXPECT_EQ(log.count("property window:chatFontSize "), 3) << "once a value, through the spin box";
	for (int value : {10, 11, 12})
		windowSlider->setValue(value);
	OBSDataAutoRelease bk = object("Chat.Bk.Color");
	EXPECT_EQ(obs_data_get_int(bk, "chatWindowAlpha"), 12);
	// Three values, each recorded twice: once by the slider's handler and once by that of the spin
	// box it moves.
	EXPECT_EQ(log.count("property window:chatWindowAlpha"), 6) << "the slider and its spin box";
}

TEST_F(ChatRowsTest, WhileStreamingTheStyleRowShowsNoDescription)
{
	struct Streaming : vto_frontend_callbacks {
		bool obs_frontend_streaming_active() override { return true; }
	} table;
	vto_frontend_set_callbacks_internal(&table);
	OBSDataAutoRelease initial = obs_data_create();
	chatView(initial, style_and_size);
	// The streaming state matters only while the page is built, so the table can be withdrawn
	// before the checks.
	vto_frontend_set_callbacks_internal(nullptr);
	EXPECT_TRUE(view->findChild<QLabel *>("chatTemplateList_nameLabel"));
	EXPECT_FALSE(view->findChild<QLabel *>("chatTemplateList_descLabel"));
	// The tiles themselves are still there while streaming; only the description is left out.
	const QList<QPushButton *> tiles =
		view->findChild<QWidget *>("chatTemplateList")->findChildren<QPushButton *>();
	EXPECT_EQ(tiles.size(), 4);
	for (QPushButton *tile : tiles)
		EXPECT_FALSE(tile->isChecked()) << "a stored style of 0 chooses no tile";
}

TEST_F(ChatRowsTest, TheSaveButtonShowsOnTheOptionsTabAndTakesTheMarkFromTheSettings)
{
	// The tab decides whether the button is shown: hidden on 0, shown on 1 and 2. The stored mark
	// alone decides whether it is enabled, even on the tab where it is hidden.
	const struct {
		long long tab;
		bool changed;
		bool shown, enabled;
	} cases[] = {{0, true, false, true}, {1, false, true, false}, {2, true, true, true}};
	for (const auto &c : cases) {
		rebuildWith([&](obs_data_t *s) {
			obs_data_set_int(s, "Tab", c.tab);
			obs_data_set_bool(s, "ctParamChanged", c.changed);
		});
		SCOPED_TRACE(c.tab);
		ASSERT_TRUE(saveButton());
		// isHidden() reports the button's own state. isVisible() would be false in all cases,
		// because the view is never shown.
		EXPECT_EQ(!saveButton()->isHidden(), c.shown);
		EXPECT_EQ(saveButton()->isEnabled(), c.enabled);
	}
}

TEST(ChatFontStyles, TheThemeFontsOfferTheirOneStyleAndOthersTheirOwnQuietly)
{
	vto::test::app();
	QComboBox box;
	// An old entry that must be gone after the first fill, so the box is replaced and not appended
	// to.
	box.addItem("stale");
	int emitted = 0;
	// Counts text changes. Refilling must emit none, or the page would take it for the user's
	// choice and store a style.
	QObject::connect(&box, &QComboBox::currentTextChanged, [&] { ++emitted; });
	const QString installed = QFontDatabase::families().value(0);
	// The theme fonts give one fixed style without asking the font database. An empty family gives
	// an empty list, and an installed family gives the styles the database reports for it.
	const struct {
		QString family;
		QStringList styles;
	} cases[] = {
		{"PelumGothic", {"ExtraBold"}},
		{"PelumMyeongjo", {"ExtraBold"}},
		{"S-Core Dream", {"5 Medium"}},
		{"", {}},
		{installed, QFontDatabase::styles(installed)},
	};
	for (const auto &c : cases) {
		FillFontStyles(c.family, &box);
		QStringList shown;
		for (int i = 0; i < box.count(); ++i)
			shown << box.itemText(i);
		EXPECT_EQ(shown, c.styles) << c.family.toStdString();
	}
	EXPECT_EQ(emitted, 0);
	EXPECT_FALSE(box.signalsBlocked()) << "the blocking state is restored";
	// A null box must be accepted without a crash.
	FillFontStyles("PelumGothic", nullptr);
}

// ---- The font picker ----

struct LogLines {
	// Collects only the picker's own messages. As with the frame log, the object is the handler's
	// parameter and must live until the destructor resets the handler.
	LogLines() { vto_set_log_handler(&LogLines::handle, this); }
	~LogLines() { vto_reset_log_handler(); }
	static bool handle(bool, vto_log_level_t, const char *module, const vto_datetime_t &, unsigned, const char *,
			   int, const char *message, void *param)
	{
		if (module && std::string(module) == "FontSelectionWindow")
			static_cast<LogLines *>(param)->lines.emplace_back(message ? message : "");
		return true;
	}
	std::vector<std::string> lines;
};

// Makes count fonts with numbered families and slightly different widths. The picture name is one
// that is compiled in, so the buttons can be drawn.
QList<ChatFontInfo> fonts(int count)
{
	QList<ChatFontInfo> list;
	for (int i = 0; i < count; ++i) {
		ChatFontInfo font;
		font.qtFamily = QString("Family %1").arg(i);
		font.resourceName = "en_notosans";
		font.width = 60 + i;
		list.append(font);
	}
	return list;
}

TEST(ChatFontPicker, FewFontsAreLoggedAndMoreShowsTheRestOnce)
{
	vto::test::app();
	{
		LogLines log;
		// Three fonts are too few and are logged, but the window still works: the button of the
		// current family, with id 1, is checked.
		FontSelectionWindow three(fonts(3), "Family 1");
		EXPECT_EQ(log.lines, std::vector<std::string>{"init font count error"});
		EXPECT_EQ(three.buttonGroup()->checkedId(), 1);
	}
	LogLines log;
	FontSelectionWindow window(fonts(8), "none");
	// The visibility checks below need a shown window; in a hidden one, each child would report
	// itself as invisible.
	window.show();
	EXPECT_TRUE(log.lines.empty());
	QFrame *more = window.findChild<QFrame *>("moreFrame");
	auto *moreButton = window.findChild<QPushButton *>("moreBtn");
	ASSERT_TRUE(more && moreButton);
	EXPECT_FALSE(more->isVisible());
	// No font matches the current family "none", so no button is checked.
	EXPECT_EQ(window.buttonGroup()->checkedId(), -1);
	// Ids 0 to 4 stay in the upper part, and 5 to 7 sit in the frame that "more" opens.
	for (int id = 0; id < 8; ++id)
		EXPECT_EQ(more->isAncestorOf(window.buttonGroup()->button(id)), id >= 5) << id;
	moreButton->click();
	EXPECT_TRUE(more->isVisible());
	EXPECT_FALSE(moreButton->isVisible()) << "it does not come back";

	QAbstractButton *clicked = nullptr;
	QObject::connect(&window, &FontSelectionWindow::clickFontBtn, [&](QAbstractButton *b) { clicked = b; });
	// A button from the opened part must report itself through the same signal, with its family
	// attached.
	window.buttonGroup()->button(6)->click();
	ASSERT_TRUE(clicked);
	EXPECT_EQ(clicked->property("qtFamily").toString(), "Family 6");
}

TEST(ChatFontPicker, OnlyPlainPictureNamesReachTheStyleSheet)
{
	vto::test::app();
	// The name becomes part of a style sheet, where a bracket, brace or semicolon could end the
	// value or the rule early. Such names, names with path parts and the empty name give no image.
	const struct {
		const char *name;
		bool shown;
	} cases[] = {{"en_notosans", true}, {"kr_bmjua", true},   {"a)b", false}, {"x}y", false},
		     {"a;b", false},        {"../../etc", false}, {"", false}};
	for (const auto &c : cases) {
		FontButton button(c.name, 80, 35);
		EXPECT_EQ(!button.shownImage().isEmpty(), c.shown) << c.name;
		// For an accepted name, the picture must also load; a null pixmap would mean that the
		// resource is missing.
		if (c.shown) {
			EXPECT_FALSE(QPixmap(button.shownImage()).isNull()) << "compiled in: " << c.name;
		}
	}
}

TEST(ChatAlignButton, TheLabelFollowsTheCheckOrItsOwnClickState)
{
	vto::test::app();
	// With true as the last argument, the label follows the button's checked state, so the button
	// must be made checkable first.
	TMTextAlignBtn toggle("left", 0, true);
	toggle.setCheckable(true);
	EXPECT_FALSE(toggle.label()->property("checked").toBool());
	toggle.click();
	EXPECT_EQ(toggle.label()->objectName(), "Label_left");
	EXPECT_TRUE(toggle.label()->property("checked").toBool());

	// With false, the button keeps a click state of its own. It starts as true and flips with each
	// click, although the button is not checkable: true, false, true.
	TMTextAlignBtn click("center", 1, false);
	EXPECT_TRUE(click.clickState());
	click.click();
	EXPECT_FALSE(click.clickState());
	EXPECT_FALSE(click.label()->property("checked").toBool());
	click.click();
	EXPECT_TRUE(click.label()->property("checked").toBool());

	click.setEnabled(false);
	EXPECT_FALSE(click.label()->property("enabled").toBool());
	// The hover event is sent directly to the disabled button and handled before sendEvent
	// returns, so the tooltip can be read straight after.
	QEvent hover(QEvent::HoverEnter);
	QCoreApplication::sendEvent(&click, &hover);
	EXPECT_FALSE(click.toolTip().isEmpty()) << "a disabled button says why";
}

} // namespace
} // namespace obsui_test
