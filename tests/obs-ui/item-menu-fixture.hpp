/*
 * Runs menu tests against a real engine and a real main window, without showing message boxes.
 * SetUp starts the engine, loads the modules, builds the window and puts a scene in it; TearDown
 * undoes this in the reverse sense, letting go of sources before the engine stops. A test adds
 * items, selects their rows, builds the context menu and finds entries in it by their translated
 * text. The tree, the scene and the held sources are shared by these helpers, and queued calls are
 * drained after changes so that rows and selection are current.
 */
#pragma once
// A studio main window over a running engine with one scene in the sources
// list, for the cases that build an item's submenus and trigger their entries.

#include "frame-app.hpp"
#include "frontend-api/frontend-callbacks.hpp"
#include "locale.hpp"
#include "main/VTOBasic.h"
#include "scene-collection/VTOSceneitemMapManager.h"
#include "scene/VTOSceneDataManager.h"
#include "source-tree-model.hpp"
#include "source-tree.hpp"

#include <harness/engine.h>
#include <harness/events.h>
#include <host-api/alert-sink.h>
#include <libobs-vto/vertical-canvas.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QMenu>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace item_menu_test {

// Needs a running engine. A module that opens but fails to initialise also gives false, and
// initialisation is skipped when opening fails.
inline bool loadItemMenuModule(const std::string &name)
{
	const std::string plugins = "/usr/lib/x86_64-linux-gnu/obs-plugins/";
	const std::string data = "/usr/share/obs/obs-plugins/";
	obs_module_t *module = nullptr;
	return obs_open_module(&module, (plugins + name + ".so").c_str(), (data + name).c_str()) == MODULE_SUCCESS &&
	       obs_init_module(module);
}

// An asynchronous video source, which has a deinterlacing menu.
inline void registerItemMenuAsyncType()
{
	obs_source_info info = {};
	info.id = "item_menu_async";
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_ASYNC;
	info.get_name = [](void *) { return "Item menu test"; };
	// The address of a static serves as a non-null instance shared by the sources of this type; it
	// holds no state, so destroy has nothing to free.
	info.create = [](obs_data_t *, obs_source_t *) -> void * {
		static int instance;
		return &instance;
	};
	info.destroy = [](void *) {};
	info.get_width = [](void *) { return 64u; };
	info.get_height = [](void *) { return 64u; };
	obs_register_source(&info);
}

// Gives the window a profile held in memory, so no profile file is needed, and lets the fixture
// end the startup phase itself.
class ItemMenuWindow : public VTOBasic {
public:
	ItemMenuWindow() { profile.OpenString(""); }
	config_t *ProfileConfig() const override { return profile; }
	void endStartup() { EndStartupDeferral(); }

private:
	ConfigFile profile;
};

// The entry of a menu with the text of the key, or the submenu with that
// title; null when there is none.
inline QAction *itemMenuEntry(const QMenu *menu, const char *key)
{
	if (!menu)
		return nullptr;
	// Compares translated texts, so the locale must be loaded first. The first match in menu order
	// is returned.
	const QString text = lookup_text(key);
	for (QAction *action : menu->actions())
		if (!action->isSeparator() &&
		    (action->text() == text || (action->menu() && action->menu()->title() == text)))
			return action;
	return nullptr;
}

// Null both when there is no such entry and when the entry is a plain action without a submenu; a
// null menu is accepted too, so calls can be nested.
inline QMenu *itemSubmenu(const QMenu *menu, const char *key)
{
	QAction *action = itemMenuEntry(menu, key);
	return action ? action->menu() : nullptr;
}

class ItemMenuTest : public testing::Test {
protected:
	void SetUp() override
	{
		frame_test::frameApp();
		ASSERT_TRUE(frame_test::freshAppWithTexts());
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		// Set as soon as the engine runs, so TearDown shuts it down even if a later assertion ends
		// SetUp early.
		started = true;
		ASSERT_TRUE(vto::test::resetVideo(1280, 720));
		obs_audio_info oai = {48000, SPEAKERS_STEREO};
		ASSERT_TRUE(obs_reset_audio(&oai));
		for (const char *name : {"image-source", "obs-transitions"})
			ASSERT_TRUE(loadItemMenuModule(name)) << name;
		registerItemMenuAsyncType();
		obs_post_load_modules();

		window = new ItemMenuWindow;
		window->InitOBSCallbacks();
		window->endStartup();
		frame_test::frameApp().setMainWindow(window);
		window->CreateDefaultTransitions();
		obs_set_output_source(0, window->DefaultCutTransition());
		tree = window->findChild<SourceTree *>(QStringLiteral("sources"));
		ASSERT_TRUE(tree);
		scene = obs_scene_create("Main");
		window->SetCurrentScene(OBSSource(obs_scene_get_source(scene)), true);
		// Alerts are answered with Ok at once, so no test waits for a user.
		vto::alerts::setHandler([](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::Ok); });
	}

	void TearDown() override
	{
		vto::alerts::clearHandler();
		// The properties window may still be open after a test, and it is deleted while its source
		// and the engine exist.
		if (window && window->PropertiesWindow())
			delete window->PropertiesWindow();
		if (started)
			vto_set_dual_output_on(false);
		// References held here would keep sources alive past the engine's shutdown, so they are
		// dropped first, followed by those in the undo stack, the output channels and the scene
		// data.
		held.clear();
		scene = nullptr;
		if (window) {
			window->UndoStack().clear();
			for (int channel = 0; channel < 64; ++channel)
				obs_set_output_source(channel, nullptr);
			window->ClearSceneData();
			VTOSceneDataManager::instance()->clear();
			frame_test::frameApp().setMainWindow(nullptr);
			delete window;
			window = nullptr;
		}
		if (started) {
			vto::test::shutdownEngine();
			// Comes after the engine's shutdown, once it can no longer call the retired callbacks.
			ReleaseRetiredFrontendCallbacks();
		}
	}

	obs_sceneitem_t *addItem(const char *id, const char *name)
	{
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_int(settings, "width", 64);
		obs_data_set_int(settings, "height", 64);
		OBSSourceAutoRelease source = obs_source_create(id, name, settings, nullptr);
		// Keeps the source alive when the local reference ends, even if a test removes the item.
		// The returned item is borrowed from the scene and must not be released.
		held.emplace_back(source.Get());
		obs_sceneitem_t *item = obs_scene_add(scene, source);
		tree->RefreshItems();
		frame_test::drainQueuedCalls();
		return item;
	}
	int rowOf(obs_sceneitem_t *item) const
	{
		for (int row = 0; row < tree->Count(); ++row)
			if (tree->GetStm()->ItemAt(row).Get() == item)
				return row;
		return -1;
	}
	void select(std::initializer_list<obs_sceneitem_t *> items)
	{
		tree->selectionModel()->clearSelection();
		for (obs_sceneitem_t *item : items) {
			// Rows are added to the selection one by one, so several items can be selected
			// together. An item without a row gives -1 and stops here with a fatal failure.
			const int row = rowOf(item);
			ASSERT_GE(row, 0);
			tree->selectionModel()->select(tree->model()->index(row, 0), QItemSelectionModel::Select);
		}
		vto::test::drainEvents();
	}
	// The sources list's menu for the top selected row (or the row given).
	std::unique_ptr<QMenu> itemMenu(bool vertical = false, int row = -2)
	{
		// -2 stands for "no row given", which leaves -1 free to be passed as a row.
		if (row == -2)
			row = window->GetTopSelectedSourceRow();
		return std::unique_ptr<QMenu>(window->BuildSourceContextMenu(
			row, false, window->findChild<QWidget *>(QStringLiteral("sourcesFrame")), vertical));
	}
	// Dual output on with the scene's twins made.
	bool dualOutput()
	{
		if (!vto_set_dual_output_on(true, 1080, 1920))
			return false;
		// The twins are mapped once dual output is on; a refused switch returns before this.
		VTOSceneitemMapManager::instance()->refreshCurrentSceneMapping();
		return true;
	}
	QAction *undoAction() const { return window->findChild<QAction *>(QStringLiteral("actionMainUndo")); }

	ItemMenuWindow *window = nullptr;
	SourceTree *tree = nullptr;
	OBSSceneAutoRelease scene;
	std::vector<OBSSource> held;
	bool started = false;
};

} // namespace item_menu_test
