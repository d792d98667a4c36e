// An item's show and hide transition submenus: choosing a type, None, the
// duration box, copy and paste, each choice an undo entry; what is disabled
// with dual output.

#include "item-menu-fixture.hpp"
#include "scene/VTOSceneListView.h"
#include "window-basic-properties.hpp"

#include <libwidgetkit/VTOSpinBox.h>

#include <QWidgetAction>

#include <set>

namespace item_menu_test {
namespace {

// Each test selects rows first and builds the menu afterwards, because the builder takes no item
// and works on the selection. A menu that should show a later state has to be built again.
class VisibilityTransitionsTest : public ItemMenuTest {
protected:
	// The caller owns the menu. In transitionMenu(true).get() the temporary lives until the end of
	// the full statement, so an entry can still be triggered before the menu is deleted.
	std::unique_ptr<QMenu> transitionMenu(bool show, bool vertical = false)
	{
		return std::unique_ptr<QMenu>(window->BuildVisibilityTransitionMenu(show, vertical));
	}
	// None is found with an empty id. The isValid() check keeps that search from matching an entry
	// without the property, since an invalid QVariant also converts to an empty string.
	static QAction *typeEntry(const QMenu *menu, const char *id)
	{
		for (QAction *action : menu->actions())
			if (action->property("transition_id").isValid() &&
			    action->property("transition_id").toString() == QString::fromUtf8(id))
				return action;
		return nullptr;
	}
	// The box is no action itself but the default widget of a QWidgetAction, hence the two casts.
	// The menu keeps it alive, so the pointer must not outlive the menu.
	static VTOSpinBox *durationBox(const QMenu *menu)
	{
		for (QAction *action : menu->actions())
			if (auto *widgetAction = qobject_cast<QWidgetAction *>(action))
				if (auto *box = qobject_cast<VTOSpinBox *>(widgetAction->defaultWidget()))
					return box;
		return nullptr;
	}
	// The texts nest: the item's name goes into the text of the key, and that result goes into the
	// general undo text.
	QString undoText(const char *key, const char *name) const
	{
		return lookup_text("Undo.Item.Undo").arg(lookup_text(key).arg(QString::fromUtf8(name)));
	}
	// The undo steps taken until none is left (bounded).
	int undoAll()
	{
		int steps = 0;
		// The limit of 20 ends the loop even if an undo leaves the action enabled. A test
		// expecting one or three steps then fails on the count and does not hang.
		while (undoAction()->isEnabled() && steps < 20) {
			window->UndoStack().undo();
			++steps;
		}
		return steps;
	}
	void setGlobalDuration(int ms)
	{
		// A scene list of another class leaves the duration as it is, so a test relying on the
		// value reads it back first.
		if (VTOSceneListView *list = qobject_cast<VTOSceneListView *>(window->SceneList()))
			list->setTransitionDuration(ms);
	}
	static void giveTransition(obs_sceneitem_t *item, bool show, const char *id, const char *name, uint32_t ms)
	{
		// Drops the creating reference when the function returns; the scene item holds its own.
		// Nothing here goes through the menu, so a test can prepare a transition without adding an
		// undo entry.
		OBSSourceAutoRelease transition = obs_source_create_private(id, name, nullptr);
		obs_sceneitem_set_transition(item, show, transition);
		obs_sceneitem_set_transition_duration(item, show, ms);
	}
};

TEST_F(VisibilityTransitionsTest, FadeMakesAPrivateTransitionWithTheGlobalDurationAndOneStep)
{
	obs_sceneitem_t *item = addItem("color_source", "Colour");
	select({item});
	setGlobalDuration(700);
	const int global = window->GetTransitionDuration();
	ASSERT_EQ(global, 700) << "the scene list holds the global duration";

	std::unique_ptr<QMenu> menu = transitionMenu(true);
	EXPECT_EQ(menu->title(), lookup_text("ShowTransition"));
	EXPECT_TRUE(menu->windowFlags().testFlag(Qt::NoDropShadowWindowHint));
	EXPECT_TRUE(menu->isEnabled());
	QAction *none = typeEntry(menu.get(), "");
	ASSERT_TRUE(none);
	EXPECT_EQ(none->text(), lookup_text("None"));
	EXPECT_TRUE(none->isChecked());
	// Every registered type, the configurable ones too, after None.
	std::vector<QString> registered;
	const char *id = nullptr;
	// The enumeration returns false past the last index, which ends the loop.
	for (size_t i = 0; obs_enum_transition_types(i, &id); ++i)
		registered.push_back(QString::fromUtf8(id));
	ASSERT_GT(registered.size(), 3u);
	std::vector<QString> listed;
	for (QAction *action : menu->actions())
		if (action->property("transition_id").isValid() && action != none)
			listed.push_back(action->property("transition_id").toString());
	// Comparing whole vectors checks the order and the absence of extra entries as well as the
	// ids.
	EXPECT_EQ(listed, registered);
	EXPECT_EQ(typeEntry(menu.get(), "slide_transition")->text(),
		  QString::fromUtf8(obs_source_get_display_name("slide_transition")));
	EXPECT_FALSE(itemMenuEntry(menu.get(), "Copy")->isEnabled()) << "nothing to copy yet";
	EXPECT_FALSE(itemMenuEntry(menu.get(), "Properties"));

	typeEntry(menu.get(), "fade_transition")->trigger();
	// The getter lends the item's pointer without adding a reference, so it is not released here.
	obs_source_t *made = obs_sceneitem_get_transition(item, true);
	ASSERT_TRUE(made);
	EXPECT_STREQ(obs_source_get_id(made), "fade_transition");
	const QString name = QStringLiteral("Colour ") + lookup_text("ShowTransition");
	EXPECT_EQ(QString::fromUtf8(obs_source_get_name(made)), name);
	// A private source is not entered in libobs' table of names, so the lookup must find nothing
	// even though the name is exactly right.
	OBSSourceAutoRelease byName = obs_get_source_by_name(name.toUtf8().constData());
	EXPECT_FALSE(byName) << "the transition is private";
	EXPECT_EQ(obs_sceneitem_get_transition_duration(item, true), uint32_t(global));
	EXPECT_FALSE(obs_sceneitem_get_transition(item, false)) << "the hide transition stays as it was";
	EXPECT_FALSE(window->PropertiesWindow()) << "a fade has nothing to configure";
	EXPECT_EQ(undoAction()->text(), undoText("Undo.ShowTransition", "Colour"));

	// The next menu checks the fade, shows its duration and can copy it.
	menu = transitionMenu(true);
	EXPECT_TRUE(typeEntry(menu.get(), "fade_transition")->isChecked());
	EXPECT_FALSE(typeEntry(menu.get(), "")->isChecked());
	ASSERT_TRUE(durationBox(menu.get()));
	EXPECT_EQ(durationBox(menu.get())->value(), global);
	EXPECT_TRUE(itemMenuEntry(menu.get(), "Copy")->isEnabled());

	// Type and duration were set by one choice and must come back with one undo: no transition and
	// 0 ms, as before the choice.
	EXPECT_EQ(undoAll(), 1);
	EXPECT_FALSE(obs_sceneitem_get_transition(item, true));
	EXPECT_EQ(obs_sceneitem_get_transition_duration(item, true), 0u);
	window->UndoStack().redo();
	ASSERT_TRUE(obs_sceneitem_get_transition(item, true));
	// Redo may build a new transition object, so the item is asked again and the earlier pointer
	// is not reused.
	EXPECT_STREQ(obs_source_get_id(obs_sceneitem_get_transition(item, true)), "fade_transition");
	EXPECT_EQ(obs_sceneitem_get_transition_duration(item, true), uint32_t(global));
}

TEST_F(VisibilityTransitionsTest, TheSameConfigurableTypeAgainKeepsItAndOnlyOpensItsProperties)
{
	ASSERT_TRUE(obs_is_source_configurable("slide_transition"));
	obs_sceneitem_t *item = addItem("color_source", "Colour");
	select({item});

	typeEntry(transitionMenu(true).get(), "slide_transition")->trigger();
	obs_source_t *slide = obs_sceneitem_get_transition(item, true);
	ASSERT_TRUE(slide);
	auto *properties = qobject_cast<OBSBasicProperties *>(window->PropertiesWindow());
	ASSERT_TRUE(properties) << "a configurable type opens its properties";
	EXPECT_EQ(properties->GetSource().Get(), slide);
	// Closes this window before the type is chosen again, so that the later check is about a
	// window opened by the second choice.
	delete properties;
	// Opening the properties alone adds no entry: the single step is the choice of the type.
	EXPECT_EQ(undoAll(), 1);
	window->UndoStack().redo();
	slide = obs_sceneitem_get_transition(item, true);
	ASSERT_TRUE(slide);
	// With the stack empty, an enabled undo action further down could come only from choosing the
	// same type again.
	window->UndoStack().clear();

	std::unique_ptr<QMenu> menu = transitionMenu(true);
	// Comparing the pointer, not just the id, shows that the slide was not replaced by a fresh
	// one, which would have lost its settings.
	typeEntry(menu.get(), "slide_transition")->trigger();
	EXPECT_EQ(obs_sceneitem_get_transition(item, true), slide) << "the transition is kept";
	properties = qobject_cast<OBSBasicProperties *>(window->PropertiesWindow());
	ASSERT_TRUE(properties);
	EXPECT_EQ(properties->GetSource().Get(), slide);
	delete properties;
	EXPECT_FALSE(undoAction()->isEnabled()) << "an unchanged state is no step";

	// Its menu has a properties entry for it.
	menu = transitionMenu(true);
	QAction *open = itemMenuEntry(menu.get(), "Properties");
	ASSERT_TRUE(open);
	open->trigger();
	properties = qobject_cast<OBSBasicProperties *>(window->PropertiesWindow());
	ASSERT_TRUE(properties);
	EXPECT_EQ(properties->GetSource().Get(), slide);
	delete properties;
	EXPECT_FALSE(itemMenuEntry(transitionMenu(false).get(), "Properties")) << "the hide side has none";
}

TEST_F(VisibilityTransitionsTest, NoneClearsTheTransitionAndItsDurationAndUndoRestoresBoth)
{
	obs_sceneitem_t *item = addItem("color_source", "Colour");
	// This item never gets a transition and serves the last part, where None has nothing to clear.
	obs_sceneitem_t *bare = addItem("color_source", "Bare");
	giveTransition(item, false, "fade_transition", "Kept fade", 800);
	select({item});

	typeEntry(transitionMenu(false).get(), "")->trigger();
	EXPECT_FALSE(obs_sceneitem_get_transition(item, false));
	EXPECT_EQ(obs_sceneitem_get_transition_duration(item, false), 0u);
	EXPECT_EQ(undoAction()->text(), undoText("Undo.HideTransition", "Colour"));

	window->UndoStack().undo();
	obs_source_t *back = obs_sceneitem_get_transition(item, false);
	ASSERT_TRUE(back);
	EXPECT_STREQ(obs_source_get_id(back), "fade_transition");
	// The old name is back, not one formed from the item's name and the menu's title, so undo
	// restores the saved transition and does not just pick the type again.
	EXPECT_STREQ(obs_source_get_name(back), "Kept fade");
	EXPECT_EQ(obs_sceneitem_get_transition_duration(item, false), 800u);
	window->UndoStack().redo();
	EXPECT_FALSE(obs_sceneitem_get_transition(item, false));
	EXPECT_EQ(obs_sceneitem_get_transition_duration(item, false), 0u);

	// None where there is none changes nothing and records nothing.
	window->UndoStack().clear();
	select({bare});
	typeEntry(transitionMenu(false).get(), "")->trigger();
	EXPECT_FALSE(undoAction()->isEnabled());
}

TEST_F(VisibilityTransitionsTest, ShowCopiedAndPastedIntoThreeHideMenusMakesThreeDuplicatesAndThreeSteps)
{
	obs_sceneitem_t *from = addItem("color_source", "From");
	std::vector<obs_sceneitem_t *> targets = {addItem("color_source", "One"), addItem("color_source", "Two"),
						  addItem("color_source", "Three")};
	giveTransition(from, true, "fade_transition", "Copied fade", 650);
	// Stays valid only while the source item keeps this transition. It is compared with the pasted
	// ones and not used after the item lets go of it.
	obs_source_t *copied = obs_sceneitem_get_transition(from, true);

	select({from});
	EXPECT_FALSE(itemMenuEntry(transitionMenu(false).get(), "Paste")->isEnabled()) << "nothing copied yet";
	itemMenuEntry(transitionMenu(true).get(), "Copy")->trigger();

	// One trigger of Paste serves the whole selection, yet each of the three items gets a
	// transition and an undo entry of its own.
	select({targets[0], targets[1], targets[2]});
	std::unique_ptr<QMenu> hide = transitionMenu(false);
	QAction *paste = itemMenuEntry(hide.get(), "Paste");
	ASSERT_TRUE(paste->isEnabled());
	paste->trigger();
	// A set merges equal pointers, so a size of 3 proves that no two items share one transition.
	std::set<obs_source_t *> duplicates;
	for (obs_sceneitem_t *target : targets) {
		const char *name = obs_source_get_name(obs_sceneitem_get_source(target));
		obs_source_t *pasted = obs_sceneitem_get_transition(target, false);
		ASSERT_TRUE(pasted) << name;
		EXPECT_NE(pasted, copied) << name;
		EXPECT_STREQ(obs_source_get_id(pasted), "fade_transition") << name;
		EXPECT_STREQ(obs_source_get_name(pasted), "Copied fade") << name;
		EXPECT_EQ(obs_sceneitem_get_transition_duration(target, false), 650u) << name;
		// The copy was taken from the show side and pasted through the hide menu: the menu used
		// for pasting decides the side, not the origin of the copy.
		EXPECT_FALSE(obs_sceneitem_get_transition(target, true)) << name << ": pasted as the hide transition";
		duplicates.insert(pasted);
	}
	EXPECT_EQ(duplicates.size(), 3u) << "each item has its own";
	EXPECT_EQ(obs_sceneitem_get_transition(from, true), copied);

	EXPECT_EQ(undoAll(), 3);
	for (obs_sceneitem_t *target : targets)
		EXPECT_FALSE(obs_sceneitem_get_transition(target, false));

	// A copied transition that is gone cannot be pasted.
	obs_sceneitem_set_transition(from, true, nullptr);
	// Paste is enabled or disabled when the menu is built, so the earlier menu would not show that
	// the copied transition is gone.
	hide = transitionMenu(false);
	paste = itemMenuEntry(hide.get(), "Paste");
	EXPECT_FALSE(paste->isEnabled());
	// Qt ignores a trigger on a disabled action, so the targets stay without a transition and the
	// stack, emptied by undoAll() above, stays empty.
	paste->trigger();
	for (obs_sceneitem_t *target : targets)
		EXPECT_FALSE(obs_sceneitem_get_transition(target, false));
	EXPECT_FALSE(undoAction()->isEnabled());
}

TEST_F(VisibilityTransitionsTest, TheDurationBoxTakesEffectAtOnceAndRecordsNoStep)
{
	obs_sceneitem_t *item = addItem("color_source", "Colour");
	giveTransition(item, true, "fade_transition", "Fade", 400);
	select({item});

	std::unique_ptr<QMenu> menu = transitionMenu(true);
	VTOSpinBox *box = durationBox(menu.get());
	ASSERT_TRUE(box);
	EXPECT_EQ(box->minimum(), 50);
	EXPECT_EQ(box->maximum(), 20000);
	EXPECT_EQ(box->singleStep(), 50);
	EXPECT_EQ(box->suffix(), QStringLiteral(" ms"));
	EXPECT_EQ(box->value(), 400);
	// Setting the value from code emits the same change signal as typing it, so the item must have
	// the new duration by the next line, without the menu being closed.
	box->setValue(1250);
	EXPECT_EQ(obs_sceneitem_get_transition_duration(item, true), 1250u);
	// Show and hide durations are separate, and the box of the show menu leaves the other at 0.
	EXPECT_EQ(obs_sceneitem_get_transition_duration(item, false), 0u);
	EXPECT_FALSE(undoAction()->isEnabled());
}

TEST_F(VisibilityTransitionsTest, DualOutputGroupsAndVerticalMenusAreDisabled)
{
	obs_sceneitem_t *plain = addItem("color_source", "Plain");
	obs_sceneitem_t *group = obs_scene_add_group(scene, "Group");
	// The group was added through libobs directly. The tree has to take it in, queued calls
	// included, before its row can be selected.
	tree->RefreshItems();
	frame_test::drainQueuedCalls();

	struct Case {
		const char *what;
		obs_sceneitem_t *item;
		bool dual, vertical, enabled;
	};
	// Dual output alone disables the menu for a group but not for a plain item, while the vertical
	// menu is disabled even for a plain one. Show and hide must agree in every case.
	const std::vector<Case> cases = {
		{"plain", plain, false, false, true},
		{"group without dual output", group, false, false, true},
		{"plain with dual output", plain, true, false, true},
		{"group with dual output", group, true, false, false},
		{"vertical menu", plain, true, true, false},
	};
	for (const Case &c : cases) {
		// Sets the mode for each case explicitly, so that no case depends on the one before it.
		if (c.dual)
			ASSERT_TRUE(dualOutput());
		else
			vto_set_dual_output_on(false);
		select({c.item});
		for (bool show : {true, false})
			EXPECT_EQ(transitionMenu(show, c.vertical)->isEnabled(), c.enabled)
				<< c.what << " show " << show;
	}

	// The vertical menu shows the twin's transition, not the row's.
	ASSERT_TRUE(dualOutput());
	select({plain});
	// The map gives the vertical counterpart of the row's item, which exists once dual output is
	// on.
	OBSSceneItem twin = VTOSceneitemMapManager::instance()->getMappedSceneItem(plain);
	ASSERT_TRUE(twin);
	giveTransition(twin, true, "fade_transition", "Twin fade", 900);
	std::unique_ptr<QMenu> vertical = transitionMenu(true, true);
	// This menu is disabled, as the table above requires, but it is still filled with the state of
	// the twin.
	EXPECT_TRUE(typeEntry(vertical.get(), "fade_transition")->isChecked());
	EXPECT_EQ(durationBox(vertical.get())->value(), 900);
	EXPECT_TRUE(typeEntry(transitionMenu(true).get(), "")->isChecked()) << "the row's own has none";
}

TEST_F(VisibilityTransitionsTest, UndoAfterTheItemIsGoneDoesNothing)
{
	obs_sceneitem_t *item = addItem("color_source", "Colour");
	select({item});
	typeEntry(transitionMenu(true).get(), "fade_transition")->trigger();
	ASSERT_TRUE(undoAction()->isEnabled());
	// Removes the item behind the undo stack's back, so the entry stays and now refers to an item
	// that no longer exists. The local pointer must not be used from here on.
	obs_sceneitem_remove(item);
	frame_test::drainQueuedCalls();
	// Both directions have to look the item up, find nothing and return. A count of 0 shows that
	// neither brought the row back.
	window->UndoStack().undo();
	window->UndoStack().redo();
	EXPECT_EQ(tree->Count(), 0);
}

} // namespace
} // namespace item_menu_test
