// The chat themes and fonts the store reads (built-in copy against the
// downloaded one), its theme buttons, and saving a source's settings as a
// My Theme through the name dialog.

#include "chat-template-fixture.hpp"

#include "main/VTOChatTemplateButton.h"
#include "virtual-template/VTOChatTemplateDataHelper.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

#include <obs.hpp>

namespace chat_template_test {
namespace {

// A copy of the data with a version and one theme whose title tells it apart.
QByteArray dataCopy(int version, const QString &title, const QJsonArray &fonts = {})
{
	// The title is the same under "en" and "ko", so whichever language is read, the title tells
	// which copy it came from. The itemId 1000 is also the default theme's id, which lets a store
	// fall back on this one theme.
	const QJsonObject theme{{"itemId", 1000}, {"title", QJsonObject{{"en", title}, {"ko", title}}}};
	return QJsonDocument(QJsonObject{{"version", version},
					 {"default_template", QJsonArray{theme}},
					 {"default_font_list", fonts}})
		.toJson();
}

// ASSERT_* in a helper returns from the helper alone; the case goes on after a failure here and is
// marked as failed.
void placeLibraryCopy(const QByteArray &data)
{
	const QString path = VTOChatTemplateDataHelper::libraryCopyPath();
	// Checked before the folder is made or the file written, so that a path outside the temporary
	// home ends the helper with nothing touched.
	ASSERT_TRUE(path.startsWith(vto::test::tempHome())) << path.toStdString();
	ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
	ASSERT_TRUE(vto::test::writeFile(path, data));
}

QStringList titlesOf(const QList<ChatThemeItem> &items)
{
	QStringList titles;
	for (const ChatThemeItem &item : items)
		titles << item.title;
	return titles;
}

// Walks a path such as "chat_box_size/width" downwards from the theme's "properties". A missing
// key gives an undefined value and a step through a non-object an empty object, so a wrong path
// ends as undefined, which equals neither 0 nor false nor "".
QJsonValue leaf(const QJsonObject &theme, const QString &path)
{
	QJsonValue value = theme.value("properties");
	for (const QString &key : path.split('/'))
		value = value.toObject().value(key);
	return value;
}

// The chat source's settings as the rows leave them.
OBSDataAutoRelease chatSettings()
{
	// obs_data_create hands over a reference that the wrapper releases, and obs_data_set_obj takes
	// one of its own. Each group can therefore go out of scope here while the settings keep it
	// alive.
	OBSDataAutoRelease settings = obs_data_create();
	OBSDataAutoRelease font = obs_data_create();
	obs_data_set_string(font, "chatFontFamily", "Caveat");
	obs_data_set_string(font, "chatFontStyle", "Regular");
	obs_data_set_int(font, "chatFontSize", 33);
	obs_data_set_int(font, "chatFontOutlineSize", 3);
	// Alpha 0x80 on top of blue 0x33, green 0x22, red 0x11.
	obs_data_set_int(font, "chatFontOutlineColor", 0x80332211);
	obs_data_set_obj(settings, "Chat.Font", font);
	OBSDataAutoRelease motion = obs_data_create();
	// An index into the motion style words: 2 is saved as "wave". The colour style 1 further down
	// is saved as "bibid" in the same way.
	obs_data_set_int(motion, "chatMotionStyle", 2);
	obs_data_set_bool(motion, "isCheckChatMotion", true);
	obs_data_set_obj(settings, "Chat.Motion", motion);
	OBSDataAutoRelease display = obs_data_create();
	obs_data_set_string(display, "selectPlatformList", "Twitch;ZORP_Mine");
	obs_data_set_obj(settings, "Chat.Display", display);
	OBSDataAutoRelease bk = obs_data_create();
	obs_data_set_int(bk, "chatSingleColorStyle", 1);
	obs_data_set_int(bk, "chatWindowAlpha", 55);
	obs_data_set_obj(settings, "Chat.Bk.Color", bk);
	// The size stands at the top level of the settings, not in one of the "Chat." groups, yet it
	// ends up under chat_options_properties in a saved theme.
	obs_data_set_int(settings, "chatWidth", 500);
	obs_data_set_int(settings, "chatHeight", 300);
	return settings;
}

// Owns the stores a case makes. googletest runs TearDown after a failed ASSERT too, so they are
// released however the case ends.
class ChatTemplateStoreTest : public ChatTemplateTest {
protected:
	void TearDown() override
	{
		// The buttons of all stores go before the first store is deleted, and both steps come
		// before the base class takes the config path and the alert handler away.
		for (VTOChatTemplateDataHelper *store : stores)
			store->deleteAllButtons();
		qDeleteAll(stores);
		ChatTemplateTest::TearDown();
	}
	// Makes a new store on each call and never hands out an earlier one, so a case keeps the
	// reference it got. The cases set the language and place the library copy first, so that the
	// store starts with both in place.
	VTOChatTemplateDataHelper &store()
	{
		// The list holds pointers, so references handed out before stay valid when it grows.
		stores.append(new VTOChatTemplateDataHelper);
		return *stores.last();
	}
	QList<VTOChatTemplateDataHelper *> stores;

	// Saves on base with the names answered in order; the result of the save.
	bool save(VTOChatTemplateDataHelper &store, obs_data_t *settings, int base,
		  std::vector<std::optional<QString>> names, std::vector<QString> *proposals = nullptr)
	{
		// Must exist before the save starts: the dialog is modal and holds the call up, and the
		// answers come from a timer that runs in the dialog's own event loop.
		NameAnswers answers(std::move(names));
		const bool saved = store.saveCustomTemplate(settings, base);
		// Names left over mean that fewer dialogs opened than the case expected; one dialog too
		// many is reported by NameAnswers itself.
		EXPECT_EQ(answers.unanswered(), 0u);
		if (proposals)
			*proposals = answers.proposals;
		return saved;
	}
	// Reads the last array element, which is the theme saved most recently. At least one My Theme
	// must exist, as last() needs an element.
	int lastId(VTOChatTemplateDataHelper &store)
	{
		return store.getCustomTemplates().last().toObject().value("itemId").toInt();
	}
};

TEST_F(ChatTemplateStoreTest, TheNewerOrEqualCopyIsReadAndAMissingOneCountsAsOlder)
{
	setLanguage("en-US");
	// The rows surround the built-in copy's version, 10: 9 loses, the equal 10 wins, 11 wins, and
	// no library file at all leaves the built-in copy in use.
	const struct {
		std::optional<int> libraryVersion;
		bool libraryWins;
	} cases[] = {{9, false}, {10, true}, {11, true}, {std::nullopt, false}};
	for (const auto &c : cases) {
		// Without this the last row, which places no file, would still find the version 11 copy of
		// the round before.
		QFile::remove(VTOChatTemplateDataHelper::libraryCopyPath());
		if (c.libraryVersion)
			placeLibraryCopy(dataCopy(*c.libraryVersion, "From the library"));
		VTOChatTemplateDataHelper &data = store();
		const QStringList titles = titlesOf(data.groupItemsOf("theme"));
		const QStringList expected = c.libraryWins ? QStringList{"From the library"}
							   : QStringList{"Text", "Box", "Bubble", "Neon", "Dynamic"};
		EXPECT_EQ(titles, expected) << "library version " << c.libraryVersion.value_or(-1);
		EXPECT_EQ(data.getDefaultTemplateId(), 1000);
		EXPECT_EQ(data.getTemplateGroupNames(), (QStringList{"theme", "my"}));
		// dataCopy was given no fonts, so 0 shows that the fonts come from the same copy as the
		// themes and are not filled up from the built-in one.
		EXPECT_EQ(data.getFontList().size(), c.libraryWins ? 0 : 19);
	}
}

// The library copy the local back end serves: newer than the built-in one,
// with the built-in themes and three of its own, each with its picture
// compiled in for both languages, a look the chat page knows, and the
// built-in fonts.
TEST_F(ChatTemplateStoreTest, TheServedLibraryCopyAddsThemesWhosePicturesAreCompiledIn)
{
	// The served copy is read from the source tree, the built-in one from the resources compiled
	// into the program (":/").
	const QByteArray served = vto::test::readFile(
		vto::test::sourcePath("backend/content/library/parts/chatv2source/chatv2source.json"));
	const QJsonObject data = QJsonDocument::fromJson(served).object();
	const QJsonObject builtin =
		QJsonDocument::fromJson(vto::test::readFile(":/Configs/resource/DefaultResources/chatv2source.json"))
			.object();
	// If the served copy were older, the store would read the built-in one and everything below
	// would be compared with the wrong document.
	ASSERT_GT(data.value("version").toInt(), builtin.value("version").toInt());
	const QJsonArray themes = data.value("default_template").toArray();
	ASSERT_GE(themes.size(), builtin.value("default_template").toArray().size() + 3);
	placeLibraryCopy(served);
	for (const char *locale : {"en-US", "ko-KR"}) {
		SCOPED_TRACE(locale);
		setLanguage(locale);
		// The titles are keyed by the bare language: "ko-KR" becomes "ko".
		const QString language = QString::fromLatin1(locale).left(2);
		// The local name hides the fixture's method, hence the this->. Each language gets a store
		// of its own.
		VTOChatTemplateDataHelper &store = this->store();
		const QList<ChatThemeItem> items = store.groupItemsOf("theme");
		// Has to stop the case on a mismatch, because the loop uses one index for both lists.
		ASSERT_EQ(items.size(), themes.size());
		for (int i = 0; i < items.size(); ++i) {
			const QJsonObject theme = themes.at(i).toObject();
			SCOPED_TRACE(theme.value("itemId").toInt());
			EXPECT_EQ(items[i].itemId, theme.value("itemId").toInt());
			EXPECT_EQ(items[i].title, theme.value("title").toObject().value(language).toString());
			EXPECT_FALSE(items[i].title.isEmpty());
			// A picture that cannot be loaded gives a null pixmap of size 0 x 0, so the size check
			// catches a missing file as well as a wrong one.
			const QPixmap picture(items[i].imagePath);
			EXPECT_EQ(picture.size(), QSize(158, 118)) << items[i].imagePath.toStdString();
			// webId is a string in the document. A missing or non-numeric one converts to 0 and so
			// falls outside 1 to 5.
			const int webId = theme.value("webId").toString().toInt();
			EXPECT_TRUE(webId >= 1 && webId <= 5) << "a look the chat page draws";
		}
		EXPECT_EQ(store.getDefaultTemplateId(), 1000);
		EXPECT_EQ(store.getFontList().size(), builtin.value("default_font_list").toArray().size());
	}
}

TEST_F(ChatTemplateStoreTest, LanguagesOtherThanKoreanReadTheEnglishEntries)
{
	// The ja-JP row expects exactly what the en-US row does. Korean differs in titles, pictures,
	// font names, the order of the fonts and even a font's size.
	const struct {
		const char *locale;
		QString firstTitle;
		QString picture;
		QStringList firstFonts; // display names, picker order
		int pelumSize;
	} cases[] = {
		{"ja-JP", "Text", "en_1000.png", {"Pretendard", "Noto Sans", "Coming soon"}, 12},
		{"en-US", "Text", "en_1000.png", {"Pretendard", "Noto Sans", "Coming soon"}, 12},
		{"ko-KR", "텍스트", "ko_1000.png", {"프리텐다드", "펠룸고딕", "배민 도현"}, 13},
	};
	for (const auto &c : cases) {
		setLanguage(c.locale);
		VTOChatTemplateDataHelper &data = store();
		const QList<ChatThemeItem> themes = data.groupItemsOf("theme");
		ASSERT_EQ(themes.size(), 5) << c.locale;
		EXPECT_EQ(themes.first().title, c.firstTitle) << c.locale;
		// The picture's file name is made of the language and the theme's id, as in ko_1000.png.
		EXPECT_EQ(QFileInfo(themes.first().imagePath).fileName(), c.picture) << c.locale;
		EXPECT_FALSE(QPixmap(themes.first().imagePath).isNull()) << "the picture is compiled in";
		const QList<ChatFontInfo> fonts = data.getFontList();
		ASSERT_EQ(fonts.size(), 19);
		QStringList first;
		for (int i = 0; i < 3; ++i)
			first << fonts.at(i).name;
		EXPECT_EQ(first, c.firstFonts) << c.locale;
		// Looked up by qtFamily, which is the same in every language, while the shown name and the
		// position in the list are not.
		for (const ChatFontInfo &font : fonts)
			if (font.qtFamily == "PelumGothic") {
				EXPECT_EQ(font.fontSize, c.pelumSize) << c.locale;
			}
		EXPECT_TRUE(data.getTemplateTitles().contains(c.firstTitle));
	}
}

TEST_F(ChatTemplateStoreTest, FontsOfEqualIndexKeepTheirFileOrder)
{
	setLanguage("en-US");
	QJsonArray fonts;
	// Sorted by index this gives e (0), then b and d (1), then a and c (2). Within an equal index
	// the order of the file must hold, which needs a stable sort.
	const std::pair<const char *, int> entries[] = {{"a", 2}, {"b", 1}, {"c", 2}, {"d", 1}, {"e", 0}};
	for (const auto &[name, index] : entries)
		fonts.append(QJsonObject{
			{"web_qt_family_name", QJsonObject{{"qt_family", name}, {"en", QJsonObject{{"font_size", 9}}}}},
			{"ui_name", QJsonObject{{"en", QJsonObject{{"index", index}, {"name", name}}}}}});
	// Version 10 equals the built-in copy's, which is enough for the library copy to win.
	placeLibraryCopy(dataCopy(10, "Library", fonts));
	QStringList order;
	for (const ChatFontInfo &font : store().getFontList())
		order << font.qtFamily;
	EXPECT_EQ(order, (QStringList{"e", "b", "d", "a", "c"}));
}

TEST_F(ChatTemplateStoreTest, ButtonsAreMadeOnceAndMyThemeTilesFollowTheirId)
{
	setLanguage("en-US");
	VTOChatTemplateDataHelper &data = store();
	// The two ids lie on either side of 1100, where My Theme tiles begin: 2104 gets an edit frame,
	// 1099 does not, though both are in the "my" group.
	data.setCustomTemplates({QJsonObject{{"itemId", 2104}, {"title", "Mine"}, {"backgroundColor", "#755074"}},
				 QJsonObject{{"itemId", 1099}, {"title", "Odd"}}});
	// Called twice on purpose: the counts below are still 5 and 2, so the second call adds no
	// buttons.
	data.initTemplateButtons();
	data.initTemplateButtons();
	QButtonGroup *themes = data.getButtonGroup("theme");
	QButtonGroup *mine = data.getButtonGroup("my");
	ASSERT_TRUE(themes && mine);
	EXPECT_EQ(themes->buttons().size(), 5);
	EXPECT_EQ(mine->buttons().size(), 2);
	EXPECT_EQ(data.findGroupNameById(2104), "my");
	EXPECT_EQ(data.findGroupNameById(1003), "theme");
	EXPECT_EQ(data.findGroupNameById(4242), "");

	const QList<ChatThemeItem> items = data.groupItemsOf("my");
	ASSERT_EQ(items.size(), 2);
	// The picture's number here is the id's last digit plus one: 2104 gives 5, and 1099 gives 10.
	EXPECT_EQ(QFileInfo(items.at(0).imagePath).fileName(), "ic_chat_mytheme_5.svg");
	EXPECT_EQ(QFileInfo(items.at(1).imagePath).fileName(), "ic_chat_mytheme_10.svg");
	// The item id is also the button's id in its group, so a tile can be fetched by it.
	auto *custom = qobject_cast<ChatTemplate *>(mine->button(2104));
	auto *plain = qobject_cast<ChatTemplate *>(mine->button(1099));
	ASSERT_TRUE(custom && plain);
	EXPECT_NE(custom->editFrame(), nullptr) << "2104 is a My Theme tile";
	EXPECT_EQ(plain->editFrame(), nullptr) << "below 1100 no tile is custom";
	EXPECT_EQ(data.getChatTemplateById(2104).value("title").toString(), "Mine");

	// A removed entry's tile goes with it; an id nobody has changes nothing.
	data.removeCustomTemplate(2104);
	data.removeCustomTemplate(777);
	EXPECT_EQ(mine->buttons().size(), 1);
	EXPECT_EQ(data.getCustomTemplates().size(), 1);
	EXPECT_FALSE(data.getTemplateTitles().contains("Mine"));
}

TEST_F(ChatTemplateStoreTest, EachSaveOnTheNewestMyThemeStartsANewBlockOfAHundred)
{
	setLanguage("en-US");
	VTOChatTemplateDataHelper &data = store();
	OBSDataAutoRelease settings = chatSettings();
	// Each save adds 1100 to the id it is based on: 1002, 2102, 3202, 4302. The last two digits
	// stay 02, so the built-in theme at the root can still be told from the id.
	ASSERT_TRUE(save(data, settings, 1002, {"One"}));
	EXPECT_EQ(lastId(data), 2102);
	ASSERT_TRUE(save(data, settings, 2102, {"Two"}));
	EXPECT_EQ(lastId(data), 3202) << "based on a My Theme of theme 1002, not on its id";
	ASSERT_TRUE(save(data, settings, 3202, {"Three"}));
	EXPECT_EQ(lastId(data), 4302);
	for (const QJsonValue &theme : data.getCustomTemplates())
		EXPECT_EQ(theme.toObject().value("itemId").toInt() % 100, 2);
	EXPECT_EQ(QFileInfo(data.groupItemsOf("my").last().imagePath).fileName(), "ic_chat_mytheme_3.svg");

	// The id rule on its own, far past where doubling overflowed.
	int id = 1004;
	// Passes the same id as both arguments, as when the newest My Theme is also the base. Growth
	// is linear: a hundred rounds end at 111004.
	for (int i = 0; i < 100; ++i)
		id = VTOChatTemplateDataHelper::newCustomTemplateId(id, id);
	EXPECT_EQ(id, 1004 + 100 * 1100);
}

TEST_F(ChatTemplateStoreTest, TheSettingsLandInTheThemeAndTheRestComesFromTheBase)
{
	setLanguage("en-US");
	VTOChatTemplateDataHelper &data = store();
	OBSDataAutoRelease settings = chatSettings();
	ASSERT_TRUE(save(data, settings, 1001, {"Mine"}));
	const QJsonObject theme = data.getCustomTemplates().last().toObject();
	EXPECT_EQ(theme.value("title").toString(), "Mine");
	EXPECT_EQ(theme.value("webId").toString(), "2") << "inherited";
	// Only the form of the colour is checked, six upper-case hex digits after the '#', since the
	// case does not determine which colour is given.
	EXPECT_TRUE(QRegularExpression("^#[0-9A-F]{6}$").match(theme.value("backgroundColor").toString()).hasMatch());
	// Paths start below "properties". With the language en-US the chosen family is written under
	// "en" alone, and "ko" keeps the base's PelumGothic. The outline colour 0x80332211 has red in
	// its lowest byte, so it becomes "#112233", with the alpha dropped.
	const struct {
		const char *path;
		QJsonValue value;
	} leaves[] = {
		{"chat_font_properties/common_font/selected_font/family/en", "Caveat"},
		{"chat_font_properties/common_font/selected_font/family/ko", "PelumGothic"},
		{"chat_font_properties/common_font/selected_font/style/en", "Regular"},
		{"chat_font_properties/font_size/size_pt", 33},
		{"chat_font_properties/font_outLine_color/outLine_size_pt", 3},
		{"chat_font_properties/font_outLine_color/default_color_rgb_code", "#112233"},
		{"chat_motion_properties/motion_style", "wave"},
		{"chat_motion_properties/is_check", true},
		{"chat_display_properties/platform_type/platform_list", "Twitch;ZORP_Mine"},
		{"chat_display_properties/platform_type/is_enable", true},
		{"chat_options_properties/chat_box_size/width", 500},
		{"chat_options_properties/chat_box_size/height", 300},
		{"chat_background_color_properties/single_background_color/color_style", "bibid"},
		{"chat_background_color_properties/chat_window_alpha", 55},
		// Missing in the settings: 0, false, "#000000".
		{"chat_text_color_properties/message_text_color/default_color_rgb_code", "#000000"},
		{"chat_background_color_properties/total_background_color/color_alpha", 0},
		{"chat_options_properties/chat_sort/chat_wrap/is_enable", false},
		{"chat_text_color_properties/message_text_color/is_enable", true},
	};
	for (const auto &l : leaves)
		EXPECT_EQ(leaf(theme, l.path), l.value) << l.path;
	EXPECT_TRUE(leaf(theme, "chat_media_properties/preview/en").isObject()) << "carried from the base";

	// The style words at their edges.
	const struct {
		int motion, colour;
		QString motionWord, colourWord;
	} words[] = {{3, 0, "", "pastel"}, {-1, 2, "", "pastel"}, {0, 1, "shaking", "bibid"}, {1, -1, "random", ""}};
	for (const auto &w : words) {
		EXPECT_EQ(VTOChatTemplateDataHelper::motionStyleName(w.motion), w.motionWord);
		EXPECT_EQ(VTOChatTemplateDataHelper::colorStyleName(w.colour), w.colourWord);
	}
}

TEST_F(ChatTemplateStoreTest, TheNameDialogProposesAFreeNameAndAsksAgainUntilOneIsUsable)
{
	setLanguage("en-US");
	VTOChatTemplateDataHelper &data = store();
	OBSDataAutoRelease settings = chatSettings();
	std::vector<QString> proposals;
	ASSERT_TRUE(save(data, settings, 1000, {"My Theme - 1"}, &proposals));
	// Confirming the proposal uses it up, so the next save proposes "My Theme - 2".
	EXPECT_EQ(proposals, std::vector<QString>{"My Theme - 1"});

	// Empty, a built-in title, then a good one: two warnings, the proposal each time.
	ASSERT_TRUE(save(data, settings, 1000, {"", "Bubble", "Fresh"}, &proposals));
	// After a refusal the dialog opens with the proposal again, not with the refused text.
	// "Bubble" is refused although no My Theme has it: built-in titles count as taken too.
	EXPECT_EQ(proposals, (std::vector<QString>{"My Theme - 2", "My Theme - 2", "My Theme - 2"}));
	ASSERT_EQ(alerts.size(), 2u);
	EXPECT_EQ(alerts.at(0).message, "Please enter a valid name.");
	EXPECT_EQ(alerts.at(1).message, "A theme with this name already exists.");
	EXPECT_EQ(alerts.at(1).kind, "warning");

	// Cancel stores nothing.
	EXPECT_FALSE(save(data, settings, 1000, {std::nullopt}));
	// The two are "My Theme - 1" and "Fresh".
	EXPECT_EQ(data.getCustomTemplates().size(), 2);
}

TEST_F(ChatTemplateStoreTest, TenMyThemesRefuseAnotherWithoutAskingAName)
{
	setLanguage("en-US");
	VTOChatTemplateDataHelper &data = store();
	QJsonArray ten;
	// The ids run from 1100 to 2000 and the titles from T0 to T9, which fills the store exactly to
	// its limit.
	for (int i = 0; i < 10; ++i)
		ten.append(QJsonObject{{"itemId", 1100 + i * 100}, {"title", QString("T%1").arg(i)}});
	data.setCustomTemplates(ten);
	OBSDataAutoRelease settings = chatSettings();
	// With an empty list of names, NameAnswers would report any dialog that opened as a failure,
	// so the refusal has to come before the question.
	EXPECT_FALSE(save(data, settings, 1000, {}));
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts.front().kind, "information");
	EXPECT_EQ(alerts.front().message, "You can save up to 10 My Themes. Delete a theme to save a new one.");
	EXPECT_EQ(data.getCustomTemplates().size(), 10);
}

TEST_F(ChatTemplateStoreTest, RenamingATileCallsTheStoreOnlyForANewFreeName)
{
	setLanguage("en-US");
	VTOChatTemplateDataHelper &data = store();
	// The tiles reach the store through the front-end callbacks, so the table has to be registered
	// before a click. It is a local and unregisters itself before TearDown deletes the store.
	HelperTable table(&data);
	data.setCustomTemplates({QJsonObject{{"itemId", 2100}, {"title", "First"}},
				 QJsonObject{{"itemId", 2201}, {"title", "Second"}}});
	data.initTemplateButtons();
	auto *tile = qobject_cast<ChatTemplate *>(data.getButtonGroup("my")->button(2100));
	ASSERT_TRUE(tile);
	QPushButton *rename = tile->editFrame()->findChild<QPushButton *>("chatTemplateEditBtn");
	ASSERT_TRUE(rename);
	// Reads the store afresh on each call, so the same lambda serves before and after the
	// renaming.
	auto titleOfFirst = [&] { return data.getCustomTemplates().at(0).toObject().value("title").toString(); };

	{
		// Confirming the tile's own name is no clash: no alert appears and the title stays. The
		// braces end each NameAnswers, and with it its timer, before the next click.
		NameAnswers answers({"First"});
		rename->click();
	}
	{
		NameAnswers answers({std::nullopt});
		rename->click();
	}
	EXPECT_TRUE(alerts.empty());
	EXPECT_EQ(titleOfFirst(), "First");

	{
		// "Second" belongs to the other tile, so it raises the one alert and the dialog asks
		// again; "Renamed" is then accepted.
		NameAnswers answers({"Second", "Renamed"});
		rename->click();
		EXPECT_EQ(answers.unanswered(), 0u);
	}
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts.front().message, "A theme with this name already exists.");
	EXPECT_EQ(titleOfFirst(), "Renamed");
	// The tile is renamed in place: the pointer fetched before the clicks still serves, and the
	// tile, the stored theme and the list of titles agree.
	EXPECT_EQ(tile->name(), "Renamed");
	EXPECT_TRUE(data.getTemplateTitles().contains("Renamed"));
	EXPECT_FALSE(data.getTemplateTitles().contains("First"));
}

TEST_F(ChatTemplateStoreTest, RemovingATileAsksFirstAndThenTheStoreDeletesIt)
{
	setLanguage("en-US");
	VTOChatTemplateDataHelper &data = store();
	HelperTable table(&data);
	data.setCustomTemplates({QJsonObject{{"itemId", 2100}, {"title", "Gone soon"}}});
	data.initTemplateButtons();
	// A QPointer turns null when its object is deleted, which is how the end of the case sees that
	// the tile is gone.
	QPointer<ChatTemplate> tile = qobject_cast<ChatTemplate *>(data.getButtonGroup("my")->button(2100));
	ASSERT_TRUE(tile);
	std::vector<int> reset;
	QObject::connect(tile, &ChatTemplate::resetSourceProperties, [&](int id) { reset.push_back(id); });
	QPushButton *remove = tile->editFrame()->findChild<QPushButton *>("chatTemplateRemoveBtn");
	ASSERT_TRUE(remove);

	// Replaces the fixture's handler, which would answer with the default button or Ok, so that
	// the first click meets a Cancel.
	vto::alerts::setHandler(vto::alerts::Handler([this](const vto::alerts::AlertRequest &request) {
		alerts.push_back(request);
		return int(QDialogButtonBox::Cancel);
	}));
	remove->click();
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts.front().message, "Delete the theme \"Gone soon\"?");
	EXPECT_TRUE(reset.empty());
	EXPECT_EQ(data.getCustomTemplates().size(), 1);

	vto::alerts::setHandler(
		vto::alerts::Handler([](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::Ok); }));
	remove->click();
	// The signal came once and with the removed theme's id; the cancelled click before it sent
	// none.
	EXPECT_EQ(reset, std::vector<int>{2100});
	EXPECT_TRUE(data.getCustomTemplates().isEmpty());
	// No event loop runs between the click and this check, so the tile has to be gone by the time
	// click() returns.
	EXPECT_FALSE(tile) << "the store deleted the tile";
	EXPECT_TRUE(data.getButtonGroup("my")->buttons().isEmpty());
}

// Needs no home, language or store, as the function under test is static; hence no fixture.
TEST(ChatTemplateTile, OnlyPlainColoursReachTheStyleSheet)
{
	// Kept are a '#' and exactly six hex digits, in the case they were given; all else becomes the
	// default. The long row begins with a valid colour, so the match must cover the whole text and
	// not just its start.
	const struct {
		const char *given;
		const char *kept;
	} cases[] = {
		{"#755074", "#755074"},
		{"#abcDEF", "#abcDEF"},
		{"red", ChatTemplate::defaultBackgroundColor},
		{"#12345", ChatTemplate::defaultBackgroundColor},
		{"#123456;} QWidget{background-image:url(/etc/passwd)", ChatTemplate::defaultBackgroundColor},
		{"", ChatTemplate::defaultBackgroundColor},
	};
	for (const auto &c : cases)
		EXPECT_EQ(ChatTemplate::safeBackgroundColor(c.given), c.kept) << c.given;
}

TEST_F(ChatTemplateTest, ALongNameIsElidedButKeptWhole)
{
	// Declared before the tiles, so it is destroyed after them.
	QButtonGroup group;
	const QString name = "A very long theme name that does not fit";
	ChatTemplate tile(&group, 2100, name, ":/resource/images/chat-template-source/ic_chat_mytheme_1.svg", true,
			  "#123456;}");
	EXPECT_EQ(group.button(2100), &tile);
	EXPECT_EQ(tile.name(), name);
	// 0x2026 is the single ellipsis character Qt puts where it cuts a text. Only the label is
	// shortened; name() still returns the full text.
	EXPECT_TRUE(tile.nameLabel()->text().endsWith(QChar(0x2026)));
	auto *icon = tile.findChild<QLabel *>("icon1");
	ASSERT_TRUE(icon);
	// "#123456;}" is not a plain colour, so the default background appears in the style sheet
	// instead.
	EXPECT_EQ(icon->styleSheet(), "background-color:#2e2e2e;");

	// The shorter constructor takes just the group, the id and the checked state. Both tiles share
	// the group, and checkedId() shows that this one holds the selection.
	ChatTemplate style(&group, 3, true);
	EXPECT_TRUE(style.isChecked());
	EXPECT_EQ(group.checkedId(), 3);
}

} // namespace
} // namespace chat_template_test
