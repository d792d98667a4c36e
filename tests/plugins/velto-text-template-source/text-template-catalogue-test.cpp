// The catalogue's reading of "textTemplatePC" items: colours, codes, ids,
// texts by language and the default template.

#include <text-template-catalogue.h>

#include <harness/test-env.h>
#include <libassetkit/assetkit.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Feeds hand-built template data to the text_template functions and compares what comes back with
// fixed values. Two plain tests call the converters and record_of directly and need no catalogue.
// The fixture tests fill the catalogue, which is shared by the whole process, and then look
// templates up by id. They fill it in two ways: make_item builds items in memory for
// load_text_templates_from, while TemplateListFile sends list_entry objects through the resource
// manager for load_text_templates to pick up.
vto::rsm::Item make_item(const QString &itemId, const QString &title, const QJsonObject &properties = {})
{
	vto::rsm::Item item;
	item.categoryId = "textTemplatePC";
	item.itemId = itemId;
	item.attrs = QJsonObject{{"itemId", itemId}, {"title", title}, {"properties", properties}};
	return item;
}

// A filled catalogue makes load_text_templates_from do nothing, so templates left by one test
// would hide the items of the next. Resetting on both sides keeps the tests independent of their
// order.
class TextTemplateCatalogue : public testing::Test {
protected:
	void SetUp() override { text_template::reset_text_templates(); }
	void TearDown() override { text_template::reset_text_templates(); }
};

TEST(TextTemplateConversions, ColoursCodesAndIds)
{
	// 0xAABBGGRR: pure red is 0xFF0000FF.
	EXPECT_EQ(text_template::color_of(" #FF0000 "), 4278190335u);
	// Black gives plain 0, without the opaque alpha byte the other colours get, so by value alone
	// it equals the empty string.
	EXPECT_EQ(text_template::color_of("#000000"), 0u);
	EXPECT_EQ(text_template::color_of(""), 0u);
	// The bytes swap places: RR=00, GG=00, BB=FF becomes AA=FF, BB=FF, GG=00, RR=00.
	EXPECT_EQ(text_template::color_of("#0000ff"), 0xFFFF0000u);
	// Text that is no colour gives opaque black, which differs from the 0 of "#000000".
	EXPECT_EQ(text_template::color_of("not a colour"), 0xFF000000u);
	// A blank entry is left out rather than written as 0, so three entries give two numbers.
	EXPECT_EQ(text_template::color_list_of(QJsonArray{"#FF0000", "  ", "#000000"}), "4278190335,0");
	EXPECT_EQ(text_template::color_list_of(QJsonValue()), "");

	// Each word goes through both functions. Letter case does not matter, and -1 means the word is
	// not one of that function's own: "Center" is an alignment but no letter code, "DOWN" the
	// reverse, and "middle" neither.
	const struct {
		const char *text;
		int64_t align, letter;
	} codes[] = {{"Center", 1, -1}, {"middle", -1, -1}, {"LEFT", 0, -1}, {"right", 2, -1},
		     {"DOWN", -1, 1},   {"up", -1, 0},      {"", -1, -1}};
	for (const auto &c : codes) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(text_template::alignment_code(c.text), c.align);
		EXPECT_EQ(text_template::letter_code(c.text), c.letter);
	}

	// The id is the number after the last underscore, so "a_b_7" gives 7. Without an underscore,
	// or without digits after it, the result is 0.
	const struct {
		const char *itemId;
		int64_t id;
	} ids[] = {{"abc_12", 12}, {"a_b_7", 7}, {"abc_", 0}, {"12", 0}, {"TEMPLATE_1600", 1600}, {"T_x", 0}};
	for (const auto &c : ids)
		EXPECT_EQ(text_template::template_id_of(c.itemId), c.id) << c.itemId;
}

TEST(TextTemplateConversions, ARecordTakesItsLanguageAndItsOwnDefaults)
{
	// record_of finds these values by key, so the spelling of the keys is part of the format and
	// cannot change here alone. Several values are left out on purpose, to show which defaults the
	// record fills in.
	const QJsonObject props{
		{"diaplayDefaultText", QJsonObject{{"defaultText1", QJsonObject{{"en", "Title"}, {"ko", "제목"}}},
						   {"defaultText2", QJsonObject{{"ko", "부제"}}}}},
		{"characterProperties",
		 QJsonObject{
			 {"isDisplay", true},
			 {"font", QJsonObject{{"isDisplay", true}, {"family", QJsonObject{{"en", "  Noto   Sans "}}}}},
			 {"fontSize", QJsonObject{{"isDisplay", true}, {"defaultSizePt", 36}}},
			 {"horizontalAlignment", QJsonObject{{"alignmentStyle", "Center"}}},
			 {"upCase", QJsonObject{{"style", "DOWN"}}}}},
		{"colorProperties",
		 QJsonObject{{"textColor", QJsonObject{{"defaultColorRGBCode", "#FF0000"}}},
			     {"BackgroudColor", QJsonObject{{"isCheck", true}, {"defaultColorRGBCode", "#000000"}}},
			     {"outLineColor", QJsonObject{}}}},
	};
	const text_template_info en = text_template::record_of(props, "AflowingTitle", "en");
	EXPECT_EQ(en.defaultText1, "Title");
	EXPECT_EQ(en.textCount, 1) << "no second text in English";
	// Outer blanks are dropped and inner runs shrink to one.
	EXPECT_EQ(en.fontFamily, "Noto Sans");
	EXPECT_EQ(en.fontSize, 36);
	EXPECT_EQ(en.hAlign, 1);
	EXPECT_EQ(en.letter, 1);
	EXPECT_EQ(en.textColor, 4278190335);
	// The two colours have different defaults for a missing alpha: 0 for the text, 100 for the
	// background.
	EXPECT_EQ(en.textColorAlpha, 0) << "a text colour without alpha";
	EXPECT_TRUE(en.isBkColorOn);
	EXPECT_EQ(en.bkColorAlpha, 100) << "a background without alpha";
	// outLineColor is an empty object and the properties hold no motion speed, so 1 and 50 are
	// defaults.
	EXPECT_EQ(en.outlineSize, 1);
	EXPECT_EQ(en.motionSpeed, 50);
	// The same properties read in Korean: both texts exist, so the count rises to 2. The font
	// family is given in English only and comes back empty, so another language's value is not
	// borrowed.
	const text_template_info ko = text_template::record_of(props, "AflowingTitle", "ko");
	EXPECT_EQ(ko.defaultText1, "제목");
	EXPECT_EQ(ko.textCount, 2);
	EXPECT_EQ(ko.fontFamily, "");
}

TEST_F(TextTemplateCatalogue, TheLaterOfTwoIdsWinsAndTheLowestAflowingTitleIsTheDefault)
{
	EXPECT_EQ(text_template::default_text_template_id(), 0) << "empty catalogue";
	text_template::load_text_templates_from({make_item("TEMPLATE_3", "Other"),
						 make_item("TEMPLATE_9", "AflowingTitle"),
						 make_item("TEMPLATE_5", "first"), make_item("X_5", "second"),
						 make_item("TEMPLATE_4", "AflowingTitle")},
						"en");
	// Ids 9 and 4 both carry the title; 4 wins though it comes last. Id 3 is lower still but has
	// another title.
	EXPECT_EQ(text_template::default_text_template_id(), 4);
	ASSERT_TRUE(text_template::find_text_template(5).has_value());
	// "TEMPLATE_5" and "X_5" both reduce to id 5, so the later item replaces the earlier one.
	EXPECT_EQ(text_template::find_text_template(5)->title, "second");
	EXPECT_FALSE(text_template::find_text_template(6).has_value());

	// A loaded catalogue is not read again.
	text_template::load_text_templates_from({make_item("TEMPLATE_6", "new")}, "en");
	EXPECT_FALSE(text_template::find_text_template(6).has_value());
}

TEST_F(TextTemplateCatalogue, WithoutAflowingTitleTheDefaultIsZeroAndAnEmptyLoadTriesAgain)
{
	text_template::load_text_templates_from({}, "en");
	text_template::load_text_templates_from({make_item("TEMPLATE_2", "aflowingtitle")}, "en");
	EXPECT_TRUE(text_template::find_text_template(2).has_value()) << "an empty load left it empty";
	// Template 2 is present, yet the default stays 0: no other template steps in when the title
	// does not match exactly.
	EXPECT_EQ(text_template::default_text_template_id(), 0) << "letter case counts";
}

// The library's list as a file, read at each download of the category.
class TemplateListFile : public vto::rsm::ICategory {
public:
	// Must be set before publish, which writes the list here; defaultJsonPath hands the same path
	// to the library.
	QString path;
	QString categoryId(vto::rsm::IResourceManager *) const override { return QStringLiteral("textTemplatePC"); }
	QString defaultJsonPath(vto::rsm::IResourceManager *) override { return path; }
	bool itemNeedDownload(vto::rsm::IResourceManager *, const vto::rsm::Item &) override { return false; }
	bool groupNeedDownload(vto::rsm::IResourceManager *, const vto::rsm::Group &) override { return false; }

	// Writes the list and has the library read it.
	void publish(const QJsonArray &items)
	{
		const QJsonObject group{{"groupId", "basic"}, {"items", items}};
		const QJsonObject list{{"categoryId", "textTemplatePC"},
				       {"groups", items.isEmpty() ? QJsonArray{} : QJsonArray{group}}};
		// A failed assertion leaves only publish, not the test that called it.
		ASSERT_TRUE(vto::test::writeFile(path, QJsonDocument(list).toJson(QJsonDocument::Compact)));
		vto::rsm::getResourceManager()->download(QStringLiteral("textTemplatePC"));
		// The wait also compares the group count, because Ready may still describe the list
		// before: an emptied list has to show 0 groups, a filled one 1.
		ASSERT_TRUE(vto::test::waitUntil(
			[&] {
				return vto::rsm::getResourceManager()->getJsonState(QStringLiteral("textTemplatePC")) ==
					       vto::rsm::Ready &&
				       vto::rsm::getResourceManager()
						       ->getGroups(QStringLiteral("textTemplatePC"))
						       .size() == (items.isEmpty() ? 0 : 1);
			},
			std::chrono::seconds(10)));
	}
};

// Unlike make_item, the entry names no category, since the list's top level does so for all its
// items.
QJsonObject list_entry(const char *itemId, const char *title)
{
	return QJsonObject{{"itemId", itemId}, {"title", title}, {"version", 1}, {"properties", QJsonObject{}}};
}

// The built-in list is read first and the downloaded one replaces it later in
// the same run: the catalogue follows, also when the list is emptied.
TEST_F(TextTemplateCatalogue, ANewerListOfTheLibraryIsReadAgain)
{
	TemplateListFile category;
	category.path = vto::test::makeTempDir("templates") + "/list.json";
	// The manager gets the address of a local object, so the category has to be unregistered
	// before it goes out of scope.
	vto::rsm::getResourceManager()->registerCategory(&category);

	category.publish({list_entry("text_3", "AflowingTitle")});
	text_template::load_text_templates();
	EXPECT_TRUE(text_template::find_text_template(3).has_value());
	EXPECT_EQ(text_template::default_text_template_id(), 3);

	category.publish({list_entry("text_5", "AflowingTitle"), list_entry("text_6", "Banner")});
	// Unlike load_text_templates_from, this call does replace a filled catalogue once the library
	// holds a newer list. The old entries go as a whole: id 3 vanishes instead of staying beside 5
	// and 6.
	text_template::load_text_templates();
	EXPECT_FALSE(text_template::find_text_template(3).has_value()) << "the replaced list's template stayed";
	ASSERT_TRUE(text_template::find_text_template(6).has_value());
	EXPECT_EQ(text_template::find_text_template(6)->title, "Banner");
	EXPECT_EQ(text_template::default_text_template_id(), 5);

	// An empty list counts as newer too, so the default falls from 5 back to 0.
	category.publish({});
	text_template::load_text_templates();
	EXPECT_FALSE(text_template::has_text_templates());
	EXPECT_EQ(text_template::default_text_template_id(), 0);
	vto::rsm::getResourceManager()->unregisterCategory(&category);
}

} // namespace
