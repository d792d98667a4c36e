/*
 * Starts the real main window on a fresh folder of scene collections and gives the tests ways to
 * drive and observe it. A test calls startWith() or startWithAB() first; these write the files and
 * settings, run the start, and only then load the plug-in, so its event list begins after the
 * start. CollectionFilesPlugin reaches the front-end API through functions looked up in that
 * library. NameAnswers types into the modal name dialogs from a timer while the test is blocked in
 * the call that opened them. The small readers compare the places where a collection shows: files,
 * settings, side view and popup.
 */
#pragma once
// A started main window with collections A and B, the collection-files test
// plug-in listening, and the name dialogs answered in order.

#include "startup-fixture.hpp"
#include "velto-login/VTOLoginMainView.h"

#include "audio-mixer/VTOMixerOrderHelper.h"
#include "common/VTONameDialog.h"
#include "config-paths.hpp"
#include "obs-app.hpp"
#include "qt-display.hpp"
#include "scene-collection/VTOSceneCollectionListView.h"
#include "scene-collection/VTOSceneCollectionManagement.h"
#include "scene-collection/VTOSceneCollectionView.h"
#include "scene-collection/scene-collection-files.hpp"
#include "scene/VTOSceneDataManager.h"
#include "window-basic-main.hpp"

#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <libwidgetkit/VTODialogButtonBox.h>
#include <libwidgetkit/VTOMenuPushButton.h>

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace startup_test {
namespace {

// A collection of one scene holding one colour source.
QByteArray cfTestCollection(const char *name, const char *colour)
{
	// The scene item refers to its source by name, so `colour` has to appear both here and in the
	// source below.
	const QJsonObject scene{
		{"id", "scene"},
		{"versioned_id", "scene"},
		{"name", QString("Scene ") + name},
		{"settings",
		 QJsonObject{{"id_counter", 1},
			     {"items", QJsonArray{QJsonObject{{"name", colour}, {"id", 1}, {"visible", true}}}}}}};
	// `colour` only names the source; the colour value is the same in every collection. It exceeds
	// the range of int, hence the qint64.
	const QJsonObject source{{"id", "color_source"},
				 {"versioned_id", "color_source_v3"},
				 {"name", colour},
				 {"settings", QJsonObject{{"color", qint64(0xFF0000FF)}}}};
	const QJsonObject root{{"name", name},
			       {"current_scene", QString("Scene ") + name},
			       {"current_program_scene", QString("Scene ") + name},
			       {"scene_order", QJsonArray{QJsonObject{{"name", QString("Scene ") + name}}}},
			       {"sources", QJsonArray{scene, source}}};
	return QJsonDocument(root).toJson();
}

bool cfTestSourceExists(const char *name)
{
	// The lookup returns a new reference. Unless it is released, the check itself would keep the
	// source alive.
	OBSSourceAutoRelease source = obs_get_source_by_name(name);
	return source != nullptr;
}

nlohmann::json cfTestReadJson(const QString &path)
{
	std::ifstream in(path.toStdString());
	// With exceptions off, a missing or malformed file gives a discarded value instead of
	// throwing. Callers assert is_object() before they rely on value().
	return nlohmann::json::parse(in, nullptr, false);
}

// Source name -> uuid, as the file keeps it.
std::map<std::string, std::string> cfTestUuids(const nlohmann::json &doc)
{
	std::map<std::string, std::string> uuids;
	for (const auto &source : doc.value("sources", nlohmann::json::array())) {
		// The uuid at the top level wins, then the one in private_settings. A source with neither
		// is kept with an empty string, so tests check for emptiness before comparing ids.
		std::string uuid = source.value("uuid", "");
		if (uuid.empty() && source.contains("private_settings"))
			uuid = source["private_settings"].value("vto_uuid", "");
		uuids[source.value("name", "")] = uuid;
	}
	return uuids;
}

int cfTestSceneCount()
{
	int scenes = 0;
	obs_enum_scenes(
		[](void *param, obs_source_t *source) {
			// libobs builds groups on scenes, so they are left out of the count.
			if (!obs_source_is_group(source))
				++*static_cast<int *>(param);
			return true;
		},
		&scenes);
	return scenes;
}

// The collection-files test plug-in, loaded as the program loads plug-ins.
class CollectionFilesPlugin {
public:
	// RTLD_NOW resolves every symbol here, so an unresolved one shows up as loaded() being false
	// and not in the middle of a test.
	CollectionFilesPlugin()
		: handle(dlopen(qPrintable(vto::test::buildPath(OBSUI_COLLECTION_FILES_PLUGIN_PATH)),
				RTLD_NOW | RTLD_LOCAL))
	{
	}
	~CollectionFilesPlugin()
	{
		if (handle) {
			// The callback's code lives in the library, so it is taken off the front end before
			// dlclose() unmaps it.
			call<void (*)(bool)>("cftest_listen")(false);
			dlclose(handle);
		}
	}
	// A copy would close the same handle a second time.
	CollectionFilesPlugin(const CollectionFilesPlugin &) = delete;
	CollectionFilesPlugin &operator=(const CollectionFilesPlugin &) = delete;

	bool loaded() const { return handle != nullptr; }
	// Also clears what was recorded, so tests call it again to start a new step with an empty
	// list.
	void listen() { call<void (*)(bool)>("cftest_listen")(true); }
	// Only the collection events, in the order heard.
	std::vector<int> collectionEvents()
	{
		// At most 256 events are fetched, and the vector is then cut to the number really copied.
		std::vector<int> all(256);
		all.resize(size_t(call<int (*)(int *, int)>("cftest_events")(all.data(), int(all.size()))));
		std::vector<int> out;
		for (int event : all)
			if (event == OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGING ||
			    event == OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED ||
			    event == OBS_FRONTEND_EVENT_SCENE_COLLECTION_LIST_CHANGED)
				out.push_back(event);
		return out;
	}
	bool add(const char *name) { return call<bool (*)(const char *)>("cftest_add")(name); }
	// Returns at once. threadResult() gives -1 until the call has ended, then 1 for success or 0
	// for refusal.
	void addFromThread(const char *name) { call<void (*)(const char *)>("cftest_add_from_thread")(name); }
	int threadResult() { return call<int (*)()>("cftest_thread_result")(); }
	void setCurrent(const char *name) { call<void (*)(const char *)>("cftest_set_current")(name); }
	std::string current()
	{
		char text[256];
		call<int (*)(char *, int)>("cftest_current")(text, int(sizeof(text)));
		return text;
	}

private:
	// Nothing checks the cast: Fn must match the exported function's signature exactly.
	template<typename Fn> Fn call(const char *name) { return reinterpret_cast<Fn>(dlsym(handle, name)); }

	void *handle;
};

// Answers the name dialogs in order while it lives: a text to type and
// confirm, or nullopt to cancel. Records each dialog's title and proposal.
class NameAnswers {
public:
	explicit NameAnswers(std::deque<std::optional<QString>> answers) : pending(std::move(answers))
	{
		QObject::connect(&timer, &QTimer::timeout, [this] {
			// Anything but a name dialog, such as an alert on top, gives null, and the next tick
			// tries again.
			auto *dialog = qobject_cast<VTONameDialog *>(QApplication::activeModalWidget());
			if (!dialog || dialog == last)
				return;
			last = dialog;
			// Read before the answer is typed, as setText() below replaces the proposal.
			titles.push_back(dialog->windowTitle());
			proposals.push_back(dialog->userText->text());
			maxLengths.push_back(dialog->userText->maxLength());
			// A dialog nobody planned for is cancelled so that the test cannot hang, but its title
			// is already recorded and shows in the count.
			if (pending.empty()) {
				dialog->reject();
				return;
			}
			const std::optional<QString> answer = pending.front();
			pending.pop_front();
			if (!answer) {
				dialog->reject();
				return;
			}
			dialog->userText->setText(*answer);
			// Clicking OK runs whatever is connected to the button, as it would for a user.
			dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
		});
		timer.start(5);
	}

	std::vector<QString> titles;
	std::vector<QString> proposals;
	std::vector<int> maxLengths;

private:
	std::deque<std::optional<QString>> pending;
	// Turns null when the dialog is destroyed, so a later dialog at the same address still counts
	// as new.
	QPointer<VTONameDialog> last;
	QTimer timer;
};

class CollectionFilesTest : public StartupTest {
protected:
	void SetUp() override
	{
		StartupTest::SetUp();
		vto_set_config_path(get_config_path);
	}
	void TearDown() override
	{
		// The hook is static, and tests set lambdas that refer to their own locals, so it must not
		// survive the test.
		OBSBasic::SetSceneCollectionFileAsk({});
		// The plug-in's destructor calls the front-end API, so it goes before the base class takes
		// the program down.
		plugin.reset();
		StartupTest::TearDown();
	}

	QString folder() const { return scene_collections_folder(); }
	// The key is joined straight to folder(), which therefore has to end in a slash.
	QString pathOf(const char *key) const { return folder() + key + ".json"; }

	// The collections do not need video: a small, slow canvas unless a
	// profile is given (null: the default one).
	void startWith(const std::vector<std::pair<const char *, QByteArray>> &files, const char *current,
		       const char *profile = k_small_video)
	{
		initApp();
		if (profile) {
			writeProfile(profile);
			// An ASSERT that fails in a helper only leaves that helper, so the failure has to be
			// checked here.
			if (HasFatalFailure())
				return;
		}
		QDir(folder()).removeRecursively();
		ASSERT_TRUE(QDir().mkpath(folder()));
		for (const auto &[key, content] : files) {
			QFile file(pathOf(key));
			ASSERT_TRUE(file.open(QIODevice::WriteOnly));
			file.write(content);
		}
		// `current` serves as both name and file key, so it only fits collections where the two
		// are equal, like "A".
		config_set_string(app->GlobalConfig(), "Basic", "SceneCollection", current);
		config_set_string(app->GlobalConfig(), "Basic", "SceneCollectionFile", current);
		// Nobody signs in here: the login window lets the start go on.
		VTOLoginMainView::setAnswerForTesting(QDialog::Accepted);
		const bool initialized = app->OBSInit();
		// Taken back before the result is checked, so that a failed start does not leave the
		// answer set for the next test.
		VTOLoginMainView::setAnswerForTesting(std::nullopt);
		ASSERT_TRUE(initialized);
		ASSERT_NE(window(), nullptr);
		plugin = std::make_unique<CollectionFilesPlugin>();
		ASSERT_TRUE(plugin->loaded()) << dlerror();
		plugin->listen();
	}
	void startWithAB(const char *profile = k_small_video)
	{
		startWith({{"A", cfTestCollection("A", "Red")}, {"B", cfTestCollection("B", "Blue")}}, "A", profile);
	}

	std::string configured(const char *key) const
	{
		const char *value = config_get_string(app->GlobalConfig(), "Basic", key);
		return value ? value : "";
	}
	// Lets a test see the paste actions being switched off: had they been disabled from the start,
	// anyPasteEnabled() would be false whatever happened.
	void enablePasteActions()
	{
		for (QAction *action : pasteActions())
			action->setEnabled(true);
	}
	std::vector<QAction *> pasteActions() const
	{
		std::vector<QAction *> actions;
		for (const char *name : {"actionPasteFilters", "actionPasteRef", "actionPasteDup"})
			actions.push_back(window()->findChild<QAction *>(name));
		return actions;
	}
	bool anyPasteEnabled() const
	{
		for (QAction *action : pasteActions())
			if (action->isEnabled())
				return true;
		return false;
	}
	QStringList listedNames() const { return window()->GetSceneCollections(); }
	QStringList popupNames() const
	{
		QStringList names;
		for (const VTOSceneCollectionData &record :
		     window()->SceneCollectionManagement()->listView()->GetDatas())
			names.append(record.name);
		return names;
	}
	// The name marked current in the side view's list.
	QString markedCurrent() const
	{
		for (const VTOSceneCollectionData &record : window()->SceneCollectionView()->GetSceneCollectionList())
			if (record.current)
				return record.name;
		return {};
	}
	QString popupCurrent() const
	{
		VTOSceneCollectionListView *list = window()->SceneCollectionManagement()->listView();
		const int row = list->CurrentRow();
		return row >= 0 ? list->GetDatas()[row].name : QString();
	}
	size_t warnings() const
	{
		size_t count = 0;
		for (const auto &alert : alerts)
			count += alert.kind == "warning";
		return count;
	}

	std::unique_ptr<CollectionFilesPlugin> plugin;
};

// The order for adding and duplicating. An import from the file dialog sends CHANGED before
// LIST_CHANGED instead.
const std::vector<int> k_cf_added_events = {OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGING,
					    OBS_FRONTEND_EVENT_SCENE_COLLECTION_LIST_CHANGED,
					    OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED};

} // namespace
} // namespace startup_test
