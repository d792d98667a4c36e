// The text-motion page rows over a helper of the test's own: page tabs,
// template-group tabs, the grid of template buttons and the template list.

#include "properties-view-fixture.hpp"

#include <host-api/frontend-callbacks.h>
#include <host-api/text-motion-template.h>
#include <libobs-vto/property-kinds.h>
#include <libobs-vto/text-motion-kinds.h>

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace obsui_test {
namespace {

// Groups "basic" (seven templates, 1..7), "social" (1600, 1601) and "empty".
class RowsTemplateHelper : public ITextMotionTemplateHelper {
public:
	// The order sets the tab numbers: "basic" is 0, "social" 1 and "empty" 2, the values the tests
	// store under "textmotion.template.tab".
	RowsTemplateHelper()
	{
		addGroup("basic", {1, 2, 3, 4, 5, 6, 7});
		addGroup("social", {1600, 1601});
		addGroup("empty", {});
	}
	// A QButtonGroup doesn't own its buttons, so they are deleted here. buttons() returns a list
	// of its own, so the group dropping each dying button doesn't disturb the loop.
	~RowsTemplateHelper() override
	{
		detachButtons();
		for (auto &[name, group] : groups)
			qDeleteAll(group->buttons());
	}
	// The constructor has already made the buttons, so there is nothing left to build.
	void initTemplateButtons() override {}
	QMap<int, QString> getTemplateGroups() override
	{
		QMap<int, QString> map;
		for (size_t i = 0; i < groups.size(); ++i)
			map.insert(int(i), groups[i].first);
		return map;
	}
	// Ignores case, so "SOCIAL" finds "social". The group stays owned by the helper; an unknown
	// name gives null.
	QButtonGroup *getButtonGroup(const QString &name) override
	{
		for (auto &[own, group] : groups)
			if (own.compare(name, Qt::CaseInsensitive) == 0)
				return group.get();
		return nullptr;
	}
	void resetButtonsChecked() override
	{
		for (auto &[name, group] : groups) {
			// An exclusive group doesn't let its checked button be unchecked, so exclusivity is
			// lifted for the loop and restored after it.
			group->setExclusive(false);
			for (QAbstractButton *button : group->buttons())
				button->setChecked(false);
			group->setExclusive(true);
		}
	}
	// Compares the "ID" property, not the group's own button id. An id that no button carries,
	// such as 0, gives an empty name.
	QString findGroupNameById(int id) override
	{
		for (auto &[name, group] : groups)
			for (QAbstractButton *button : group->buttons())
				if (button->property("ID").toInt() == id)
					return name;
		return {};
	}
	int getDefaultTemplateId() override { return defaultId; }
	QStringList getTemplateGroupNames() override
	{
		QStringList names;
		for (auto &[name, group] : groups)
			names << name;
		return names;
	}
	// A parent widget deletes its children, so buttons still sitting in a view would die with it.
	// Without a parent they survive for the next view.
	void detachButtons() override
	{
		for (auto &[name, group] : groups)
			for (QAbstractButton *button : group->buttons())
				button->setParent(nullptr);
	}
	QAbstractButton *button(int id)
	{
		for (auto &[name, group] : groups)
			for (QAbstractButton *b : group->buttons())
				if (b->property("ID").toInt() == id)
					return b;
		return nullptr;
	}

	// The template the rows fall back to when the stored id is 0. Left at 0 it matches no button,
	// so nothing is preselected.
	int defaultId = 0;

private:
	void addGroup(const char *name, const std::vector<int> &ids)
	{
		auto group = std::make_unique<QButtonGroup>();
		for (int id : ids) {
			// Created without a parent: the helper owns it, though a layout may give it a parent
			// for as long as a view shows it.
			auto *b = new QPushButton(QString::number(id));
			b->setCheckable(true);
			b->setProperty("ID", id);
			group->addButton(b);
		}
		groups.emplace_back(name, std::move(group));
	}
	// A vector keeps the insertion order that the tab numbers rest on.
	std::vector<std::pair<QString, std::unique_ptr<QButtonGroup>>> groups;
};

// The pointers are read on each call, so a test may set or swap a helper after the table has been
// installed. chatHelper stays null unless a fixture sets it.
struct RowsHelperTable : vto_frontend_callbacks {
	ITextMotionTemplateHelper *helper = nullptr;
	ITextMotionTemplateHelper *chatHelper = nullptr;
	ITextMotionTemplateHelper *vto_get_text_motion_template_helper_instance() override { return helper; }
	ITextMotionTemplateHelper *vto_get_chat_template_helper_instance() override { return chatHelper; }
};

// The chat source's helper: the same groups, and it counts its builds.
class ChatRowsTemplateHelper : public RowsTemplateHelper {
public:
	// Only counts: the base constructor has made the tiles, and the count shows whether the rows
	// asked this helper at all.
	void initTemplateButtons() override { ++builds; }
	int builds = 0;
};

obs_properties_t *tm_page()
{
	obs_properties_t *props = obs_properties_create();
	vto_properties_tm_add_tab(props, "textmotion.tab");
	vto_properties_tm_add_template_tab(props, "textmotion.template.tab");
	vto_properties_tm_add_template_list(props, "textmotion.template.list");
	return props;
}

class TextMotionRowsTest : public obsui_test::ViewTest {
protected:
	void SetUp() override
	{
		obsui_test::ViewTest::SetUp();
		helper = std::make_unique<RowsTemplateHelper>();
		table.helper = helper.get();
		vto_frontend_set_callbacks_internal(&table);
	}
	void TearDown() override
	{
		// The view goes first, since it may still show buttons that the helper deletes. The
		// callbacks are removed before the helper dies, so none can hand out a dangling pointer.
		view.reset();
		vto_frontend_set_callbacks_internal(nullptr);
		helper.reset();
		obsui_test::ViewTest::TearDown();
	}
	// Stores the three values before the view is built. They may be out of range or 0 on purpose,
	// to test what the rows make of them.
	void open(long long page, long long tab, long long templateId, const char *id = "vto_props_test_source")
	{
		OBSDataAutoRelease initial = obs_data_create();
		obs_data_set_int(initial, "textmotion.tab", page);
		obs_data_set_int(initial, "textmotion.template.tab", tab);
		obs_data_set_int(initial, "textmotion.template.list", templateId);
		viewOf(tm_page, id, initial);
	}
	QList<QPushButton *> named(const char *name)
	{
		return view->Container()->findChildren<QPushButton *>(QString::fromLatin1(name));
	}
	// Null when nothing is checked, so callers assert before they use it.
	QPushButton *checkedOf(const char *name)
	{
		for (QPushButton *b : named(name))
			if (b->isChecked())
				return b;
		return nullptr;
	}
	// The grid holding the template buttons (or the empty state).
	QGridLayout *grid()
	{
		// The spacing of 12 is the only mark this search goes by: a grid with another spacing, or
		// with unequal horizontal and vertical spacing, isn't found.
		for (QGridLayout *g : view->Container()->findChildren<QGridLayout *>())
			if (g->spacing() == 12)
				return g;
		return nullptr;
	}

	std::unique_ptr<RowsTemplateHelper> helper;
	RowsHelperTable table;
};

// This program loads no locale: a text shows the key it asks for.
TEST_F(TextMotionRowsTest, APageTabRowOnlyForAStoredPageItHas)
{
	// Pages 5 and -1 don't exist, so neither buttons nor their frame may appear. Pages 0 and 1
	// each show both tabs, with their own one checked.
	const struct {
		long long page;
		int buttons;
		const char *checked;
	} cases[] = {{5, 0, nullptr},
		     {-1, 0, nullptr},
		     {1, 2, "textmotion.detailed.settings"},
		     {0, 2, "textmotion.select.template"}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.page);
		open(c.page, 0, 1);
		EXPECT_EQ(named("TMTabButton").size(), c.buttons);
		EXPECT_EQ(view->Container()->findChildren<QFrame *>("TMTabFrame").size(), c.buttons ? 1 : 0);
		if (c.checked) {
			ASSERT_NE(checkedOf("TMTabButton"), nullptr);
			EXPECT_EQ(checkedOf("TMTabButton")->text(), c.checked);
		}
	}
}

TEST_F(TextMotionRowsTest, APageTabClickStoresThePageAndCommits)
{
	open(0, 0, 1);
	named("TMTabButton").at(1)->click();
	EXPECT_EQ(obs_data_get_int(settings(), "textmotion.tab"), 1);
	EXPECT_EQ(changes, 1);
	// The view's settings change at once, but the source gets them later, so the test waits for an
	// apply before it reads the source's own settings.
	ASSERT_TRUE(vto::test::waitUntil([&] { return applies >= 1; }, std::chrono::seconds(2)));
	OBSDataAutoRelease now = obs_source_get_settings(source);
	EXPECT_EQ(obs_data_get_int(now, "textmotion.tab"), 1);
}

TEST_F(TextMotionRowsTest, TemplateZeroTakesTheDefaultItsButtonAndItsGroupsTab)
{
	// Tab 0, "basic", is stored, but the default 1600 belongs to "social". The template wins: the
	// social tab is checked and the grid shows its buttons.
	helper->defaultId = 1600;
	open(0, 0, 0);
	ASSERT_NE(checkedOf("TMTabTemplistBtn"), nullptr);
	EXPECT_EQ(checkedOf("TMTabTemplistBtn")->text(), "SOCIAL");
	// The label is upper-cased for show; the property keeps the name as the helper knows it.
	EXPECT_EQ(checkedOf("TMTabTemplistBtn")->property("customName").toString(), "social");
	EXPECT_TRUE(helper->button(1600)->isChecked());
	EXPECT_FALSE(helper->button(1601)->isChecked());
	ASSERT_NE(grid(), nullptr);
	EXPECT_EQ(grid()->itemAtPosition(0, 0)->widget(), helper->button(1600));
	EXPECT_EQ(grid()->itemAtPosition(0, 1)->widget(), helper->button(1601));
}

TEST_F(TextMotionRowsTest, SevenTemplatesFillARowOfFourAndOneOfThree)
{
	open(0, 0, 3);
	QGridLayout *g = grid();
	ASSERT_NE(g, nullptr);
	ASSERT_EQ(g->count(), 7);
	for (int i = 0; i < 7; ++i) {
		SCOPED_TRACE(i);
		// Four to a row: the seventh button, i = 6, sits at row 1, column 2, which leaves row 1,
		// column 3 empty.
		QLayoutItem *item = g->itemAtPosition(i / 4, i % 4);
		ASSERT_NE(item, nullptr);
		EXPECT_EQ(item->widget(), helper->button(i + 1));
	}
	EXPECT_EQ(g->itemAtPosition(1, 3), nullptr);
	EXPECT_TRUE(helper->button(3)->isChecked());
}

TEST_F(TextMotionRowsTest, AnEmptyGroupShowsItsLabelBetweenTwoTallSpacers)
{
	// With template 0 and defaultId 0 no button decides the tab, so the stored tab 2 stands.
	open(0, 2, 0);
	auto *label = view->Container()->findChild<QLabel *>("ct_empty_tip_label");
	ASSERT_NE(label, nullptr);
	EXPECT_EQ(label->text(), "ChatTemplate.Custom.Empty.Default");
	auto *box = qobject_cast<QVBoxLayout *>(label->parentWidget()->layout());
	ASSERT_NE(box, nullptr);
	ASSERT_EQ(box->count(), 3);
	for (int at : {0, 2}) {
		QSpacerItem *spacer = box->itemAt(at)->spacerItem();
		ASSERT_NE(spacer, nullptr);
		EXPECT_EQ(spacer->sizeHint().height(), 110);
	}
	EXPECT_EQ(box->itemAt(1)->widget(), label);
}

TEST_F(TextMotionRowsTest, AGroupTabClickRefillsTheGridAndSurvivesARebuild)
{
	open(0, 0, 1);
	ASSERT_EQ(checkedOf("TMTabTemplistBtn")->text(), "BASIC");
	// The second tab is "social", so 1 is stored while template 1 from "basic" remains the chosen
	// one.
	named("TMTabTemplistBtn").at(1)->click();
	EXPECT_EQ(obs_data_get_int(settings(), "textmotion.template.tab"), 1);
	ASSERT_NE(grid(), nullptr);
	EXPECT_EQ(grid()->itemAtPosition(0, 0)->widget(), helper->button(1600));

	// The current template is still in "basic", but the clicked tab stays.
	view->RefreshProperties();
	ASSERT_NE(checkedOf("TMTabTemplistBtn"), nullptr);
	EXPECT_EQ(checkedOf("TMTabTemplistBtn")->text(), "SOCIAL");
	EXPECT_EQ(grid()->itemAtPosition(0, 0)->widget(), helper->button(1600));
}

TEST_F(TextMotionRowsTest, ATemplateClickStoresItsIdAndTheButtonsOutliveTheView)
{
	open(0, 0, 1);
	helper->button(5)->click();
	EXPECT_EQ(obs_data_get_int(settings(), "textmotion.template.list"), 5);
	EXPECT_GE(changes, 1);
	// Had the view deleted the buttons as its children, the lookups below would touch freed
	// memory. The ids cover the group that was shown and one that wasn't.
	view.reset();
	// The helper still holds every button, without a parent.
	for (int id : {1, 5, 7, 1600, 1601}) {
		ASSERT_NE(helper->button(id), nullptr) << id;
		EXPECT_EQ(helper->button(id)->parent(), nullptr) << id;
	}
}

class ChatTemplateRowsTest : public TextMotionRowsTest {
protected:
	void SetUp() override
	{
		// The base installs the table first; the chat helper can follow because no view is open
		// yet.
		TextMotionRowsTest::SetUp();
		chat = std::make_unique<ChatRowsTemplateHelper>();
		table.chatHelper = chat.get();
	}
	void TearDown() override
	{
		// The base resets the view too, but only after the chat helper is gone, and the view may
		// still hold that helper's buttons.
		view.reset();
		table.chatHelper = nullptr;
		chat.reset();
		TextMotionRowsTest::TearDown();
	}
	std::unique_ptr<ChatRowsTemplateHelper> chat;
};

TEST_F(ChatTemplateRowsTest, TheChatSourceHasItsThreePagesAndItsOwnHelpersTiles)
{
	// The source id picks the chat helper. Page 2 is the third tab, and template 1601 overrides
	// the stored tab 0, so "social" shows with 1601 in its second column.
	open(2, 0, 1601, "velto_chatv2_source");
	ASSERT_EQ(named("TMTabButton").size(), 3);
	ASSERT_NE(checkedOf("TMTabButton"), nullptr);
	EXPECT_EQ(checkedOf("TMTabButton")->text(), "ChatTemplate.FontandColor.Settings");
	EXPECT_GE(chat->builds, 1) << "the chat helper builds its tiles for the tab row";

	ASSERT_NE(grid(), nullptr);
	EXPECT_EQ(grid()->itemAtPosition(0, 1)->widget(), chat->button(1601));
	EXPECT_TRUE(chat->button(1601)->isChecked());
	// Both helpers carry the same ids, so only the button's own state tells which one the rows
	// used.
	EXPECT_FALSE(helper->button(1601)->isChecked()) << "the text-motion helper is not asked";
	EXPECT_EQ(checkedOf("TMTabTemplistBtn")->text(), "SOCIAL");

	auto *tips = view->Container()->findChild<QLabel *>("VTOChatTemplateTabTips");
	ASSERT_NE(tips, nullptr);
	EXPECT_FALSE(tips->isHidden());
	EXPECT_EQ(tips->text(), "ChatTemplate.Template.Tab.Tips");
	auto *frame = view->Container()->findChild<QFrame *>("TMTabTemplistFrame");
	ASSERT_NE(frame, nullptr);
	EXPECT_EQ(frame->layout()->contentsMargins().left(), 0);

	chat->button(1600)->click();
	EXPECT_EQ(obs_data_get_int(settings(), "textmotion.template.list"), 1600);
	EXPECT_GE(changes, 1);
}

TEST_F(ChatTemplateRowsTest, ATextMotionSourceShowsNoTipsAndIndentsItsTabs)
{
	// A chat helper is present here too, but the source isn't the chat one: its build count must
	// stay 0 and the tiles come from the text-motion helper.
	open(0, 0, 1);
	auto *tips = view->Container()->findChild<QLabel *>("VTOChatTemplateTabTips");
	// The label exists for this source as well, but hidden and without text, so the test can't
	// simply expect null.
	ASSERT_NE(tips, nullptr);
	EXPECT_TRUE(tips->isHidden());
	EXPECT_TRUE(tips->text().isEmpty());
	auto *frame = view->Container()->findChild<QFrame *>("TMTabTemplistFrame");
	ASSERT_NE(frame, nullptr);
	EXPECT_EQ(frame->layout()->contentsMargins().left(), 16);
	EXPECT_EQ(chat->builds, 0);
	EXPECT_EQ(grid()->itemAtPosition(0, 0)->widget(), helper->button(1));
}

} // namespace
} // namespace obsui_test
