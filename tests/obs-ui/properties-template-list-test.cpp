// The template-list row and its model: the viewer-count source's six tiles,
// a model of the test's own that loads later, fails or has nothing, and the
// model's answers on their own.

#include "properties-view-fixture.hpp"

#include "main/VTOTemplateButton.h"
#include "main/VTOTemplateListPropertyModel.h"

#include <host-api/frontend-callbacks.h>
#include <libobs-vto/property-kinds.h>

#include <QGridLayout>
#include <QLabel>

#include <memory>
#include <string>
#include <vector>

namespace obsui_test {
namespace {

// Loads when the test says so; counts what it hands out.
class HeldTemplateModel : public VTOTemplateListPropertyModel {
public:
	// Only counts. The tests keep the model on the stack, so it must not delete itself here.
	void release() override { ++releases; }
	// Starts nothing, which leaves every request waiting until the test calls finish().
	void loadTemplates() override { ++loads; }
	// Plays the end of a load. With ok false the templates are still filled in, so a test can show
	// that the state decides and not the list.
	void finish(int count, bool ok = true)
	{
		m_templates.clear();
		for (int i = 0; i < count; ++i)
			m_templates.append({i, QStringLiteral(":/viewer-count/resource/images/template-01.png")});
		// The state must be set before the waiting requests are notified, since their answers
		// depend on it.
		m_state = ok ? Loaded : LoadFailed;
		notifyWaiting();
	}
	int releases = 0;
	int loads = 0;
};

// A model of another kind.
class OtherModel : public vto::IPropertyModel {
public:
	void release() override { ++releases; }
	int releases = 0;
};

// Stands in for the frontend where rows ask for their model. Every request gets the same pointer,
// and asked counts them so that tests can compare it with the releases.
struct TemplateListTable : vto_frontend_callbacks {
	// Not owned. Null plays a frontend that has no model for the row.
	vto::IPropertyModel *model = nullptr;
	int asked = 0;
	vto::IPropertyModel *vto_get_property_model(obs_source_t *, obs_data_t *, obs_properties_t *,
						    obs_property_t *) override
	{
		++asked;
		return model;
	}
};

// The page builder takes no arguments, so a test hands it the flags through this global. SetUp()
// clears it, and a test must set it before opening the view.
uint32_t g_template_list_flags = 0;

obs_properties_t *template_list_page()
{
	obs_properties_t *props = obs_properties_create();
	obs_property_t *p = vto_properties_add_kind(props, "template", "Style", VTO_PROPERTY_TEMPLATE_LIST);
	if (g_template_list_flags)
		vto_property_set_flags(props, p, g_template_list_flags);
	return props;
}

class TemplateListTest : public obsui_test::ViewTest {
protected:
	void SetUp() override
	{
		obsui_test::ViewTest::SetUp();
		g_template_list_flags = 0;
		vto_frontend_set_callbacks_internal(&table);
	}
	void TearDown() override
	{
		// The view goes first, while the table its rows use is still installed. The table is a
		// member of this fixture, so the pointer to it must be withdrawn before the fixture dies.
		view.reset();
		vto_frontend_set_callbacks_internal(nullptr);
		obsui_test::ViewTest::TearDown();
	}
	VTOPropertiesView *open(long long stored, const char *id = "velto_viewer_count_source")
	{
		OBSDataAutoRelease initial = obs_data_create();
		obs_data_set_int(initial, "template", stored);
		return viewOf(template_list_page, id, initial);
	}
	static VTOTemplateButtonGroup *groupIn(VTOPropertiesView *v)
	{
		// Null stands for no group as well as for more than one, so a non-null result also proves
		// that the row was not built twice.
		const auto groups = v->Container()->findChildren<VTOTemplateButtonGroup *>();
		return groups.size() == 1 ? groups.first() : nullptr;
	}
	static QList<VTOTemplateButton *> tiles(VTOTemplateButtonGroup *group)
	{
		QList<VTOTemplateButton *> found;
		for (int i = 0; i < group->buttonCount(); ++i)
			found.append(static_cast<VTOTemplateButton *>(group->button(i)->widget()));
		return found;
	}
	TemplateListTable table;
};

TEST_F(TemplateListTest, TheViewerCountSourceShowsSixTilesFourARowAndAChoiceWritesItsValue)
{
	table.model = VTOViewerCountTemplateListPropertyModel::instance();
	open(2);
	VTOTemplateButtonGroup *group = groupIn(view.get());
	ASSERT_NE(group, nullptr);
	auto *description = view->Container()->findChild<QLabel *>(QStringLiteral("templateListDescription"));
	ASSERT_NE(description, nullptr);
	EXPECT_EQ(description->text(), "Style");

	const QList<VTOTemplateButton *> shown = tiles(group);
	ASSERT_EQ(shown.size(), 6);
	auto *grid = qobject_cast<QGridLayout *>(group->layout());
	ASSERT_NE(grid, nullptr);
	EXPECT_EQ(grid->spacing(), 12);
	for (int i = 0; i < 6; ++i) {
		int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
		grid->getItemPosition(grid->indexOf(shown[i]), &row, &column, &rowSpan, &columnSpan);
		// Four tiles a row: tile 3 ends row 0, and tile 5 is at row 1, column 1.
		EXPECT_EQ(std::make_pair(row, column), std::make_pair(i / 4, i % 4)) << i;
		EXPECT_EQ(shown[i]->value(), i);
		EXPECT_EQ(shown[i]->isChecked(), i == 2) << i;
	}
	EXPECT_EQ(changes, 0) << "showing the stored value commits nothing";

	shown[5]->click();
	EXPECT_EQ(obs_data_get_int(settings(), "template"), 5);
	EXPECT_EQ(changes, 1);
	shown[5]->click();
	EXPECT_EQ(changes, 1) << "the chosen tile again writes nothing";
	EXPECT_TRUE(shown[5]->isChecked());
}

TEST_F(TemplateListTest, AStoredValueOutsideTheTemplatesChoosesNoTileAndAClickStillWrites)
{
	table.model = VTOViewerCountTemplateListPropertyModel::instance();
	// The tiles have the values 0 to 5, so these are the value just below, the one just above and
	// one far outside.
	for (long long stored : {-1LL, 6LL, 100LL}) {
		SCOPED_TRACE(stored);
		open(stored);
		VTOTemplateButtonGroup *group = groupIn(view.get());
		ASSERT_NE(group, nullptr);
		EXPECT_EQ(group->selectedButton(), nullptr);
		tiles(group)[0]->click();
		EXPECT_EQ(obs_data_get_int(settings(), "template"), 0);
		// The count is 1 in each round, so it starts afresh with every opened view, and showing
		// the unknown value added nothing to it.
		EXPECT_EQ(changes, 1);
	}
}

TEST_F(TemplateListTest, WithoutAModelOrWithOneOfAnotherKindOnlyTheDescriptionShows)
{
	OtherModel other;
	struct Case {
		vto::IPropertyModel *model;
		uint32_t flags;
		bool description;
	};
	for (const Case &c :
	     {Case{nullptr, 0, true}, Case{nullptr, VTO_PROPERTY_FLAG_NO_LABEL, false}, Case{&other, 0, true}}) {
		SCOPED_TRACE(c.flags);
		table.model = c.model;
		g_template_list_flags = c.flags;
		// Both counters run on through all cases, so each case looks at the difference only.
		const int askedBefore = table.asked, releasedBefore = other.releases;
		open(1, "vto_props_test_source");
		EXPECT_EQ(view->Container()->findChildren<VTOTemplateButtonGroup *>().size(), 0);
		EXPECT_EQ(view->Container()->findChild<QLabel *>(QStringLiteral("templateListDescription")) != nullptr,
			  c.description);
		// How often a view asks is left open. What matters is that it asks, and that each model
		// handed out comes back.
		EXPECT_GT(table.asked, askedBefore);
		if (c.model) {
			EXPECT_EQ(other.releases - releasedBefore, table.asked - askedBefore)
				<< "a model of another kind is given back each time";
		}
	}
}

TEST_F(TemplateListTest, TwoViewsOnOneViewerCountSourceGetTheirOwnGroups)
{
	table.model = VTOViewerCountTemplateListPropertyModel::instance();
	open(3);
	OBSDataAutoRelease secondSettings = obs_source_get_settings(source);
	// Built by hand because viewOf() keeps just one view. It works on the same source and the same
	// shared model, but its update callback does nothing. As a local it is gone before TearDown()
	// closes the first view.
	VTOPropertiesView second(
		secondSettings.Get(), reinterpret_cast<obs_object_t *>(source.Get()),
		[](void *o) { return obs_source_properties(static_cast<obs_source_t *>(o)); }, nullptr,
		[](void *, obs_data_t *) {});
	drain();
	VTOTemplateButtonGroup *first = groupIn(view.get());
	VTOTemplateButtonGroup *other = groupIn(&second);
	ASSERT_NE(first, nullptr);
	ASSERT_NE(other, nullptr);
	EXPECT_NE(first, other);
	EXPECT_EQ(tiles(other).size(), 6);
	// The second group has to pick up the stored 3 itself, not only the first one.
	EXPECT_EQ(other->selectedButton()->value(), 3);
}

TEST_F(TemplateListTest, ALaterAnswerFillsTheRowAndAnEmptyOrFailedOneShowsNoGrid)
{
	struct Case {
		int count;
		bool ok;
		int tiles;
	};
	// Four loaded templates give four tiles and none give no grid. The failed load has three
	// templates in its list and still must show nothing.
	for (const Case &c : {Case{4, true, 4}, Case{0, true, 0}, Case{3, false, 0}}) {
		SCOPED_TRACE(c.count);
		HeldTemplateModel model;
		table.model = &model;
		// Each case has a new model whose releases start at 0, so the requests are counted from 0
		// too.
		table.asked = 0;
		open(1, "vto_props_test_source");
		EXPECT_EQ(model.loads, 1);
		EXPECT_EQ(view->Container()->findChildren<VTOTemplateButtonGroup *>().size(), 0) << "still loading";
		model.finish(c.count, c.ok);
		drain();
		VTOTemplateButtonGroup *group = groupIn(view.get());
		EXPECT_EQ(group ? group->buttonCount() : 0, c.tiles);
		if (group) {
			// The model numbers its templates from 0, so the stored 1 is the second tile.
			EXPECT_EQ(group->selectedButton()->value(), 1);
			tiles(group)[3]->click();
			EXPECT_EQ(obs_data_get_int(settings(), "template"), 3);
		}
		EXPECT_EQ(model.releases, table.asked) << "each answer gives the model back, a dead form's too";
		// The model is local to this round, so the view that may still use it has to go first.
		view.reset();
	}
}

TEST_F(TemplateListTest, AViewClosedBeforeTheAnswerGetsNoCall)
{
	HeldTemplateModel model;
	table.model = &model;
	open(0, "vto_props_test_source");
	// The request is still waiting in the model here. The answer that follows must pass over it,
	// because what asked is gone.
	view.reset();
	model.finish(6);
	drain();
	EXPECT_EQ(model.releases, 0) << "the closed view's ready callback never ran";
}

// The contract on its own: requests while loading wait in order, each gets
// a group of its own; a receiver gone by then is skipped.
// The models' groups are widgets: each case has its application, whatever
// ran before it in the process.
class TemplateListModel : public testing::Test {
protected:
	void SetUp() override { vto::test::app(); }
};

TEST_F(TemplateListModel, WaitingRequestsAreAnsweredInOrderEachWithItsOwnGroup)
{
	HeldTemplateModel model;
	std::vector<std::string> calls;
	std::vector<vto::ITemplateListPropertyModel::IButtonGroup *> groups;
	QObject first, second;
	auto gone = std::make_unique<QObject>();
	// Logs both callbacks under the request's name, so one list shows the order across all
	// requests. The groups are collected in the order of the answers.
	auto ask = [&](QObject *receiver, const std::string &name) {
		model.getButtonGroup(
			receiver, [&calls, name] { calls.push_back(name + " loading"); },
			[&, name](bool ok, vto::ITemplateListPropertyModel::IButtonGroup *group) {
				calls.push_back(name + (ok ? " ready" : " failed"));
				groups.push_back(group);
			});
	};
	ask(&first, "first");
	ask(gone.get(), "gone");
	ask(&second, "second");
	EXPECT_EQ(model.loads, 1) << "one load for every waiting request";
	// Its loading callback has already run, so the log keeps "gone loading" but must get no "gone
	// ready".
	gone.reset();
	model.finish(5);
	// Asked after the load, this request is answered inside the call, with no loading callback.
	ask(&first, "again");
	EXPECT_EQ(calls, (std::vector<std::string>{"first loading", "gone loading", "second loading", "first ready",
						   "second ready", "again ready"}));
	// First, second and again: the destroyed receiver got no group, and the late request got one
	// of its own.
	ASSERT_EQ(groups.size(), 3u);
	EXPECT_NE(groups[0], groups[1]);
	for (auto *group : groups) {
		ASSERT_NE(group, nullptr);
		EXPECT_EQ(group->buttonCount(), 5);
		EXPECT_EQ(group->button(4)->value(), 4);
		// No view has taken these groups over, so the test has to delete their widgets.
		delete group->widget();
	}
}

TEST_F(TemplateListModel, AFailedLoadAnswersFalseWithNoGroup)
{
	HeldTemplateModel model;
	QObject receiver;
	int answers = 0;
	// The loading callback is optional: null is passed here, and the answer still has to come.
	model.getButtonGroup(&receiver, nullptr, [&](bool ok, vto::ITemplateListPropertyModel::IButtonGroup *group) {
		++answers;
		EXPECT_FALSE(ok);
		EXPECT_EQ(group, nullptr);
	});
	model.finish(3, false);
	EXPECT_EQ(answers, 1);
	EXPECT_EQ(model.state(), VTOTemplateListPropertyModel::LoadFailed);
}

TEST_F(TemplateListModel, TheViewerCountModelAnswersInsideItsFirstCallAfterTheLoadingCallback)
{
	// A model of its own, not the shared instance: that one may already be loaded by an earlier
	// test and would then skip the loading callback.
	VTOViewerCountTemplateListPropertyModel fresh;
	auto *model = &fresh;
	QObject receiver;
	std::vector<std::string> calls;
	vto::ITemplateListPropertyModel::IButtonGroup *got = nullptr;
	model->getButtonGroup(
		&receiver, [&] { calls.push_back("loading"); },
		[&](bool ok, vto::ITemplateListPropertyModel::IButtonGroup *group) {
			calls.push_back(ok ? "ready" : "failed");
			got = group;
		});
	// Checked without any turn of the event loop, so both callbacks must have run inside the call.
	EXPECT_EQ(calls, (std::vector<std::string>{"loading", "ready"}));
	ASSERT_NE(got, nullptr);
	ASSERT_EQ(got->buttonCount(), 6);
	for (int i = 0; i < 6; ++i) {
		auto *tile = static_cast<VTOTemplateButton *>(got->button(i)->widget());
		EXPECT_EQ(tile->value(), i);
	}
	// Values count from 0 but the image files from 1, so index 5 belongs to template-06.
	EXPECT_EQ(model->templates().at(5).moviePath, ":/viewer-count/resource/images/template-06.png");
	delete got->widget();
}

} // namespace
} // namespace obsui_test
