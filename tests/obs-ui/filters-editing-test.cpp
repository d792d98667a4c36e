// Editing a source's filters in the filters window: the add menu, names,
// removal, order, copy and paste, restoring defaults, and the undo records,
// over Debian's filter modules on the shared X server.

#include "frame-app.hpp"

#include "common/VTONameDialog.h"
#include "focus-list.hpp"
#include "frontend-api/frontend-callbacks.hpp"
#include "locale.hpp"
#include "undo-stack.hpp"
#include "window-basic-filters.hpp"
#include "window-basic-main.hpp"

#include "fake-vst-filter.hpp"
#include "main/ComboBoxWithIcon.h"
#include "main/VTOVstFilterView.h"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/analog.h>
#include <libjournal/journal.h>
#include <libobs-vto/private-data.h>
#include <libwidgetkit/VTODialogButtonBox.h>
#include <obs-compat/obs-compat.h>

#include <gtest/gtest.h>

#include <obs.hpp>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Opens one of Debian's modules by its absolute paths and initialises it. The && matters: after a
// failed open the module pointer is still null, and obs_init_module() must not get it.
bool load_module(const std::string &name)
{
	obs_module_t *module = nullptr;
	const std::string bin = "/usr/lib/x86_64-linux-gnu/obs-plugins/" + name + ".so";
	const std::string data = "/usr/share/obs/obs-plugins/" + name;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

// Handling one event can post others, so several passes are made before a case looks at the result
// of queued work.
void drain()
{
	for (int i = 0; i < 5; ++i)
		QCoreApplication::processEvents();
}

// The libobs order of the source's filters, by name, comma separated.
std::string filter_names(obs_source_t *source)
{
	// Stays empty for a source without filters, which is how the cases check that nothing was
	// added or that a removal worked.
	std::string names;
	obs_source_enum_filters(
		source,
		[](obs_source_t *, obs_source_t *filter, void *param) {
			auto *text = static_cast<std::string *>(param);
			if (!text->empty())
				*text += ",";
			*text += obs_source_get_name(filter);
		},
		&names);
	return names;
}

// Reads the names through the source stored in each entry, since the entries themselves have no
// text. Comparing the result with filter_names() shows whether the list and libobs agree on the
// order.
std::string list_names(QListWidget *list)
{
	std::string names;
	for (int i = 0; i < list->count(); ++i) {
		if (!names.empty())
			names += ",";
		names += obs_source_get_name(list->item(i)->data(Qt::UserRole).value<OBSSource>());
	}
	return names;
}

// An unknown type has no display name, and a std::string must not be built from null.
std::string display_name(const char *id)
{
	const char *name = obs_source_get_display_name(id);
	return name ? name : "";
}

// Answers the name dialogs as they open, one scripted answer each: a text to
// confirm, or none to cancel. Records the proposal each one showed.
class NameAnswers {
public:
	// The call that opens a name dialog does not return until the dialog is closed, so the answers
	// cannot be given after it. The timer keeps firing in the dialog's own event loop and answers
	// from there.
	explicit NameAnswers(std::vector<std::optional<QString>> answers) : answers(answers.begin(), answers.end())
	{
		timer.setInterval(5);
		QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
		timer.start();
	}
	std::vector<QString> proposals;
	bool allUsed() const { return answers.empty(); }

private:
	void poll()
	{
		auto *dialog = qobject_cast<VTONameDialog *>(QApplication::activeModalWidget());
		// A dialog already answered can still be the active modal widget at the next tick; without
		// this check it would use up the next answer as well.
		if (!dialog || dialog == answered)
			return;
		answered = dialog;
		// Recorded before the script is consulted, so a dialog too many also shows up in the
		// proposals.
		proposals.push_back(dialog->userText->text());
		if (answers.empty()) {
			// The surplus dialog is cancelled as well as reported, because leaving it open would
			// hang the case.
			ADD_FAILURE() << "a name dialog more than scripted";
			dialog->buttonBox->button(QDialogButtonBox::Cancel)->click();
			return;
		}
		const std::optional<QString> answer = answers.front();
		answers.pop_front();
		// Only a missing value cancels. A blank text is still confirmed with Ok, which is how the
		// cases provoke the refusal of an empty name.
		if (answer) {
			dialog->userText->setText(*answer);
			dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
		} else {
			dialog->buttonBox->button(QDialogButtonBox::Cancel)->click();
		}
	}
	std::deque<std::optional<QString>> answers;
	// Turns null when the dialog is destroyed, so a later dialog that happens to get the same
	// address is not taken for the answered one.
	QPointer<VTONameDialog> answered;
	QTimer timer;
};

// Collects what the studio reports through the general callbacks. The fixture registers it in
// SetUp and must unregister it before it is destroyed.
struct AnalogRecords : vto_frontend_general_callbacks {
	std::vector<std::pair<AnalogType, QVariantMap>> records;
	void vto_send_analog(AnalogType type, const QVariantMap &fields) override
	{
		records.emplace_back(type, fields);
	}
};

// "main/filters" log lines.
class FiltersLog {
public:
	// The handler gets a bare pointer to this object, so the destructor has to take it out again
	// before the lines and the mutex are gone.
	FiltersLog() { vto_set_log_handler(&FiltersLog::handle, this); }
	~FiltersLog() { vto_reset_log_handler(); }
	int count(const std::string &text) const
	{
		// Lines are added on whichever thread logs, while a case counts on its own.
		std::lock_guard lock(mutex);
		int n = 0;
		for (const std::string &line : lines)
			n += line.find(text) != std::string::npos;
		return n;
	}

private:
	static bool handle(bool, vto_log_level_t, const char *module, const vto_datetime_t &, unsigned, const char *,
			   int, const char *message, void *param)
	{
		// The handler is a plain function, so the object comes back through the parameter given at
		// registration. Lines of other modules are passed over before the lock is taken.
		auto *self = static_cast<FiltersLog *>(param);
		if (module && std::string(module) == "main/filters") {
			std::lock_guard lock(self->mutex);
			self->lines.emplace_back(message ? message : "");
		}
		return true;
	}
	mutable std::mutex mutex;
	std::vector<std::string> lines;
};

// Gives the fixture a way to call EndStartupDeferral(), so that a window built without the
// application's normal start counts as started.
class EditWindow : public OBSBasic {
public:
	void endStartup() { EndStartupDeferral(); }
};

// Starts a real engine with three of Debian's modules and a main window for each case. Alerts are
// answered from a queue instead of being shown, and TearDown undoes the steps in an order that
// lets no reference outlive the engine.
class FilterEditTest : public testing::Test {
protected:
	void SetUp() override
	{
		frame_test::frameApp();
		ASSERT_TRUE(frame_test::freshAppWithTexts());
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		// A failed ASSERT leaves SetUp early, yet TearDown still runs; this flag tells it whether
		// there is an engine to shut down.
		started = true;
		ASSERT_TRUE(vto::test::resetVideo(320, 180));
		obs_audio_info oai = {48000, SPEAKERS_STEREO};
		ASSERT_TRUE(obs_reset_audio(&oai));
		for (const char *module : {"image-source", "obs-filters", "obs-ffmpeg"})
			ASSERT_TRUE(load_module(module)) << module;
		// Runs once, after the last of the modules has been loaded and initialised.
		obs_post_load_modules();
		// Each alert is recorded and takes the next scripted button. With an empty queue the
		// answer is Ok, so a case scripts only the answers that differ from it. The lambda holds
		// the fixture, so TearDown has to clear it.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request);
			if (buttons.empty())
				return int(QDialogButtonBox::Ok);
			const int button = buttons.front();
			buttons.pop_front();
			return button;
		});
		// Kept in a pointer of the derived type first, as the member main is an OBSBasic and does
		// not know endStartup().
		auto *window = new EditWindow;
		main = window;
		window->InitOBSCallbacks();
		window->endStartup();
		frame_test::frameApp().setMainWindow(window);
		vto_frontend_set_general_callbacks_internal(&analog);
	}

	void TearDown() override
	{
		// The record collector and the alert handler both point into the fixture, so they are
		// unhooked before anything else is taken down.
		vto_frontend_clear_general_callbacks(&analog);
		vto::alerts::clearHandler();
		// The references kept for the case must be dropped while the engine is still running.
		held.clear();
		// Null when SetUp stopped before the window was made.
		if (main) {
			main->ClearSceneData();
			// The application object must not keep a pointer to the window that is deleted next.
			frame_test::frameApp().setMainWindow(nullptr);
			delete main;
			main = nullptr;
		}
		if (started) {
			vto::test::shutdownEngine();
			ReleaseRetiredFrontendCallbacks();
		}
	}

	// The reference from the creation is released on return. The copy in held keeps the source
	// alive until TearDown, even if a case drops its own.
	OBSSource colorSource(const char *name)
	{
		OBSSourceAutoRelease source = obs_source_create("color_source", name, nullptr, nullptr);
		held.emplace_back(source.Get());
		return source.Get();
	}
	// Once added, the filter is kept alive by its source, so the creation's reference can go.
	// Private filters stay out of libobs' public list of sources, and null settings leave the
	// type's defaults in force.
	OBSSource addFilter(obs_source_t *source, const char *id, const char *name)
	{
		OBSSourceAutoRelease filter = obs_source_create_private(id, name, nullptr);
		obs_source_filter_add(source, filter);
		return filter.Get();
	}
	// Goes through the main window, as the studio does, and fetches the result from there. The
	// answer is null when no filters window came up, which the cases check before using it.
	OBSBasicFilters *open(obs_source_t *source)
	{
		main->CreateFiltersWindow(source);
		drain();
		return qobject_cast<OBSBasicFilters *>(main->FiltersWindow());
	}
	OBSScene makeScene(const char *name)
	{
		OBSSceneAutoRelease scene = obs_scene_create(name);
		// Holding the scene's source is enough to keep the scene itself alive until TearDown.
		held.emplace_back(obs_scene_get_source(scene));
		return scene.Get();
	}
	std::string currentSceneName()
	{
		OBSSceneAutoRelease scene = main->GetCurrentScene();
		// The empty name stands for no current scene, so a comparison fails plainly instead of
		// reading through null.
		return scene ? obs_source_get_name(obs_scene_get_source(scene)) : "";
	}
	// Found by its object name. Its text shows which record is on top of the undo stack, and its
	// enabled state whether there is one.
	QAction *undoAction() { return main->findChild<QAction *>(QStringLiteral("actionMainUndo")); }
	QString undoText(const QString &name) { return lookup_text("Undo.Item.Undo").arg(name); }
	static OBSSource filterNamed(obs_source_t *source, const char *name)
	{
		// libobs returns a new reference here. The guard releases it while the returned OBSSource
		// holds one of its own; an unknown name gives null.
		OBSSourceAutoRelease filter = obs_source_get_filter_by_name(source, name);
		return filter.Get();
	}
	QStringList alertMessages(const char *kind) const
	{
		QStringList messages;
		for (const vto::alerts::AlertRequest &request : alerts)
			if (request.kind == QLatin1String(kind))
				messages << request.message;
		return messages;
	}

	// Owned by the fixture and deleted in TearDown.
	OBSBasic *main = nullptr;
	std::vector<OBSSource> held;
	std::vector<vto::alerts::AlertRequest> alerts;
	// Answers for the coming alerts, used from the front.
	std::deque<int> buttons;
	AnalogRecords analog;
	bool started = false;
};

// ---- which list offers which types ----

TEST(FilterTypeOffered, EachListTakesTheTypesItsSourceCanUse)
{
	// The first column of the table picks the list: false for effects, true for audio/video. The
	// second has the source's flags and the third the filter type's.
	constexpr uint32_t V = OBS_SOURCE_VIDEO, A = OBS_SOURCE_AUDIO, S = OBS_SOURCE_ASYNC;
	struct Case {
		bool async;
		uint32_t source;
		uint32_t type;
		bool offered;
		const char *what;
	} cases[] = {
		// The effect list: neither audio nor async types, whatever the source.
		{false, V, V, true, "video filter, image"},
		{false, V | A | S, V, true, "video filter, camera"},
		{false, A, 0, true, "flagless filter"},
		{false, V, A, false, "audio filter"},
		{false, V | A | S, V | S, false, "async filter"},
		// The audio/video list.
		{true, A, A, true, "audio filter, microphone"},
		{true, A, V, false, "video filter, microphone"},
		{true, A, V | S, false, "async filter, microphone"},
		{true, V | A, A, true, "audio filter, browser-like source"},
		{true, V | A, V | S, false, "async filter, browser-like source"},
		{true, V | A | S, A, true, "audio filter, camera with audio"},
		{true, V | A | S, V | S, true, "async filter, camera with audio"},
		{true, V | A | S, V, false, "plain video filter, camera"},
		{true, V | S, A, false, "audio filter, camera without audio"},
		{true, V | S, V | S, true, "async filter, camera without audio"},
		{true, V, A, false, "audio filter, image"},
		{true, V | A | S, 0, false, "flagless filter"},
		{true, A, V | A, false, "video and audio filter, microphone"},
	};
	// The audio/video list wants a match on both sides. A V|S type is offered to a V|A|S camera
	// but not to a V|A source, which has no async video, and an audio type needs a source with
	// audio. A type with both V and A is refused even for a microphone.
	for (const Case &c : cases)
		EXPECT_EQ(IsFilterTypeOffered(c.async, c.source, c.type), c.offered) << c.what;
}

// ---- the add menu ----

std::vector<std::string> menu_ids(QMenu *menu)
{
	// The type's id travels in the action's data; the text is only the display name.
	std::vector<std::string> ids;
	for (QAction *action : menu->actions())
		ids.push_back(action->data().toByteArray().toStdString());
	return ids;
}

TEST_F(FilterEditTest, TheAddMenuListsUsableTypesInByteOrderOfTheirNames)
{
	OBSSource image = colorSource("image");
	// A media source has audio and async video, so unlike the colour source it can use the types
	// of the audio/video list.
	OBSSourceAutoRelease media = obs_source_create_private("ffmpeg_source", "camera", nullptr);
	ASSERT_NE(media.Get(), nullptr);
	OBSBasicFilters *window = open(image);
	ASSERT_NE(window, nullptr);

	std::unique_ptr<QMenu> effects(window->BuildAddFilterMenu(false));
	ASSERT_NE(effects, nullptr);
	EXPECT_EQ(effects->title(), lookup_text("Add"));
	const std::vector<std::string> ids = menu_ids(effects.get());
	auto has = [&ids](const char *id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
	EXPECT_TRUE(has("color_filter_v2"));
	EXPECT_TRUE(has("crop_filter"));
	// Superseded versions, audio and async types stay out.
	EXPECT_FALSE(has("color_filter"));
	EXPECT_FALSE(has("chroma_key_filter"));
	EXPECT_FALSE(has("gain_filter"));
	EXPECT_FALSE(has("async_delay_filter"));
	// The names above are samples; this holds for the whole menu, whatever types the loaded
	// modules bring.
	for (const std::string &id : ids) {
		const uint32_t flags = obs_get_source_output_flags(id.c_str());
		EXPECT_EQ(flags & (OBS_SOURCE_DEPRECATED | OBS_SOURCE_CAP_DISABLED), 0u) << id;
	}
	QList<QAction *> actions = effects->actions();
	for (int i = 1; i < actions.size(); ++i) {
		const QByteArray before = actions[i - 1]->text().toUtf8();
		const QByteArray after = actions[i]->text().toUtf8();
		// One byte more than the shorter name is compared, which takes in its terminating null. A
		// name that is the start of another must therefore come first: "Key" before "Key 2", as
		// the null is less than the blank. QByteArray guarantees that terminator, so the read
		// stays in bounds.
		EXPECT_LE(std::memcmp(before.constData(), after.constData(), std::min(before.size(), after.size()) + 1),
			  0)
			<< before.toStdString() << " / " << after.toStdString();
	}
	EXPECT_EQ(actions.front()->text().toStdString(), display_name(ids.front().c_str()));

	// An image takes no audio/video filter: there is no menu for that list.
	EXPECT_EQ(window->BuildAddFilterMenu(true), nullptr);
	// The window owns its menus.
	effects.reset();
	// The menu had to go first: deleting the window deletes the menus it still owns, and the
	// unique_ptr would then delete this one a second time.
	window->close();
	// The main window forgets a closed filters window only after a while, and the next one should
	// not be opened before that.
	ASSERT_TRUE(vto::test::waitUntil([&] { return main->FiltersWindow() == nullptr; }, 5s));

	OBSBasicFilters *camera = open(media);
	ASSERT_NE(camera, nullptr);
	// Destroyed when the case returns, before TearDown deletes the windows, so here too the menu
	// goes before its owner.
	std::unique_ptr<QMenu> av(camera->BuildAddFilterMenu(true));
	ASSERT_NE(av, nullptr);
	const std::vector<std::string> avIds = menu_ids(av.get());
	auto avHas = [&avIds](const char *id) { return std::find(avIds.begin(), avIds.end(), id) != avIds.end(); };
	EXPECT_TRUE(avHas("gain_filter"));
	EXPECT_TRUE(avHas("async_delay_filter"));
	EXPECT_FALSE(avHas("color_filter_v2"));
}

// ---- adding ----

TEST_F(FilterEditTest, AddingProposesTheFreeNameAndAsksAgainAfterAnEmptyOrTakenOne)
{
	OBSSource source = colorSource("white");
	OBSBasicFilters *window = open(source);
	ASSERT_NE(window, nullptr);
	const std::string shown = display_name("color_filter_v2");
	ASSERT_FALSE(shown.empty());
	FiltersLog log;
	{
		// One cancelled dialog: the plain display name is proposed while it is free, and
		// afterwards there is neither a filter nor an undo record.
		NameAnswers answers({std::nullopt});
		window->AddNewFilter("color_filter_v2");
		EXPECT_EQ(answers.proposals, std::vector<QString>{QString::fromStdString(shown)});
	}
	EXPECT_EQ(filter_names(source), "");
	EXPECT_FALSE(undoAction()->isEnabled());

	{
		// Blanks only count as no name; a taken name is refused too.
		NameAnswers answers({QString::fromStdString(shown), QStringLiteral("   "),
				     QString::fromStdString(shown), QString::fromStdString(shown + " 2"), std::nullopt,
				     QStringLiteral("mine")});
		// The four calls use six answers. The first confirms the display name. The second is asked
		// three times, for blanks, for the taken name and for the free " 2". The third is
		// cancelled, and the fourth gets "mine". The proposal moves on to " 3" only once " 2"
		// exists, and the cancelled call leaves it free.
		window->AddNewFilter("color_filter_v2");
		window->AddNewFilter("color_filter_v2");
		window->AddNewFilter("color_filter_v2");
		window->AddNewFilter("color_filter_v2");
		const QString two = QString::fromStdString(shown + " 2");
		const QString three = QString::fromStdString(shown + " 3");
		EXPECT_EQ(answers.proposals,
			  (std::vector<QString>{QString::fromStdString(shown), two, two, two, three, three}));
		EXPECT_TRUE(answers.allUsed());
	}
	EXPECT_EQ(filter_names(source), shown + "," + shown + " 2,mine");
	// One warning for each refusal, in the order of the answers; cancelling raises none.
	EXPECT_EQ(alertMessages("warning"),
		  (QStringList{lookup_text("NoNameEntered.Text"), lookup_text("NameExists.Text")}));
	EXPECT_EQ(log.count("User added filter '" + shown + " 2' (color_filter_v2) to source 'white'"), 1);
	// Three filters were really added, so there are three records: refused and cancelled dialogs
	// send nothing.
	ASSERT_EQ(analog.records.size(), 3u);
	EXPECT_EQ(analog.records[0].first, 5);
	EXPECT_EQ(analog.records[0].second.value("filterType").toString(), "color_filter_v2");

	// Each new filter became the current entry of its list.
	QListWidget *effects = window->form().effectFilters;
	ASSERT_EQ(effects->count(), 3);
	EXPECT_EQ(effects->currentRow(), 2);
	EXPECT_EQ(undoAction()->text(), undoText(lookup_text("Undo.Add").arg("mine")));
}

TEST_F(FilterEditTest, UndoingAnAddRemovesItInItsSceneAndRedoBringsItsSettingsBack)
{
	OBSScene first = makeScene("first");
	OBSScene second = makeScene("second");
	main->SetCurrentScene(OBSSource(obs_scene_get_source(first)), true);
	drain();
	ASSERT_EQ(currentSceneName(), "first");
	OBSSource source = colorSource("white");
	OBSBasicFilters *window = open(source);
	ASSERT_NE(window, nullptr);
	{
		NameAnswers answers({QStringLiteral("tint")});
		window->AddNewFilter("color_filter_v2");
	}
	ASSERT_EQ(filter_names(source), "tint");

	// Leaving the scene first is what makes the next check mean something: the undo has to return
	// to the scene in which the filter was added.
	main->SetCurrentScene(OBSSource(obs_scene_get_source(second)), true);
	drain();
	ASSERT_EQ(currentSceneName(), "second");
	main->UndoStack().undo();
	drain();
	EXPECT_EQ(filter_names(source), "");
	EXPECT_EQ(currentSceneName(), "first");
	EXPECT_EQ(window->form().effectFilters->count(), 0);

	// Away once more, as the undo has already gone back to the first scene and the redo must be
	// seen to do it by itself.
	main->SetCurrentScene(OBSSource(obs_scene_get_source(second)), true);
	drain();
	main->UndoStack().redo();
	drain();
	EXPECT_EQ(filter_names(source), "tint");
	EXPECT_EQ(currentSceneName(), "first");
	// The open window has to follow the undo stack too, not just the source.
	EXPECT_EQ(list_names(window->form().effectFilters), "tint");
}

// ---- removing ----

TEST_F(FilterEditTest, RemovalAsksAndItsUndoBringsTheFilterBackWithItsSettings)
{
	OBSSource source = colorSource("white");
	OBSSource tint = addFilter(source, "color_filter_v2", "tint");
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_double(settings, "contrast", 0.5);
	obs_source_update(tint, settings);
	const std::string uuid = obs_source_get_uuid(tint);
	// With the case's own reference gone, the filter that comes back cannot be the old object kept
	// alive from here. It has to be rebuilt from what the undo record saved, down to the uuid.
	tint = nullptr;
	OBSBasicFilters *window = open(source);
	ASSERT_NE(window, nullptr);
	QListWidget *effects = window->form().effectFilters;
	// The remove button acts on the current entry, which is the first one right after opening.
	ASSERT_EQ(effects->currentRow(), 0);

	// The question is answered with Cancel, and the filter must stay.
	buttons = {int(QDialogButtonBox::Cancel)};
	window->on_removeEffectFilter_clicked();
	EXPECT_EQ(filter_names(source), "tint");
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].title, lookup_text("ConfirmRemove.Title"));
	EXPECT_EQ(alerts[0].message, lookup_text("ConfirmRemove.Text.title") + "\ntint");

	// Nothing is scripted any more, so the alert handler answers Ok and the removal goes through.
	window->on_removeEffectFilter_clicked();
	drain();
	EXPECT_EQ(filter_names(source), "");
	EXPECT_EQ(effects->count(), 0);
	EXPECT_EQ(undoAction()->text(), undoText(lookup_text("Undo.Delete").arg("tint")));

	main->UndoStack().undo();
	drain();
	ASSERT_EQ(filter_names(source), "tint");
	// Looked up anew by name, since the removed filter is no longer referenced here.
	OBSSource back = filterNamed(source, "tint");
	OBSDataAutoRelease restored = obs_source_get_settings(back);
	EXPECT_DOUBLE_EQ(obs_data_get_double(restored, "contrast"), 0.5);
	EXPECT_EQ(obs_source_get_uuid(back), uuid);
	EXPECT_EQ(list_names(effects), "tint");

	main->UndoStack().redo();
	drain();
	EXPECT_EQ(filter_names(source), "");
}

TEST_F(FilterEditTest, TheRemovalQuestionPutsTheNameFirstOnlyInKorean)
{
	OBSSource source = colorSource("white");
	OBSSource tint = addFilter(source, "color_filter_v2", "tint");
	// Looked up once for all cases: only the locale tag changes between them, not the loaded
	// texts.
	const QString text = lookup_text("ConfirmRemove.Text.title");
	const struct {
		const char *locale;
		QString message;
	} cases[] = {{"ko-KR", "tint\n" + text}, {"en-US", text + "\ntint"}, {"ko", text + "\ntint"}};
	for (const auto &c : cases) {
		alerts.clear();
		frame_test::frameApp().setLocaleTag(c.locale);
		buttons = {int(QDialogButtonBox::Cancel)};
		// Asked directly, without a filters window or a parent. Cancel must come back as false.
		EXPECT_FALSE(ConfirmFilterRemoval(nullptr, tint)) << c.locale;
		ASSERT_EQ(alerts.size(), 1u) << c.locale;
		EXPECT_EQ(alerts[0].message, c.message) << c.locale;
	}
	frame_test::frameApp().setLocaleTag("");
}

// ---- renaming ----

TEST_F(FilterEditTest, RenamingAppliesOnEscapeKeepsNamesDistinctAndUndoes)
{
	OBSSource source = colorSource("white");
	addFilter(source, "color_filter_v2", "tint");
	addFilter(source, "color_filter_v2", "other");
	OBSBasicFilters *window = open(source);
	ASSERT_NE(window, nullptr);
	window->show();
	// The name editor is opened on a window that is really on screen.
	ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
	QListWidget *effects = window->form().effectFilters;
	effects->setCurrentRow(0);

	// Renames the current entry as a user would: opens the editor in the row, checks that it
	// starts with the filter's present name, types, and leaves with Escape. Escape applies the
	// text here instead of dropping it.
	auto rename = [&](const QString &typed) {
		window->RenameEffectFilter();
		QListWidgetItem *item = effects->currentItem();
		auto *editor = qobject_cast<QLineEdit *>(effects->indexWidget(effects->indexFromItem(item)));
		if (!editor) {
			ADD_FAILURE() << "no name editor";
			return;
		}
		EXPECT_EQ(editor->text(),
			  QString::fromUtf8(obs_source_get_name(item->data(Qt::UserRole).value<OBSSource>())));
		editor->setText(typed);
		// Sent straight to the editor, so the case does not depend on which window has the
		// keyboard focus.
		QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
		QCoreApplication::sendEvent(editor, &escape);
		drain();
	};

	const QString beforeText = undoAction()->text();
	// The unchanged name is no clash with itself: no alert, and no new undo record.
	rename(QStringLiteral("tint"));
	EXPECT_TRUE(alerts.empty());
	EXPECT_EQ(undoAction()->text(), beforeText);

	// A name taken by another filter and one of blanks only are both refused with an alert. The
	// old name stays, and the undo stack is not touched.
	rename(QStringLiteral("other"));
	rename(QStringLiteral("  "));
	EXPECT_EQ(filter_names(source), "tint,other");
	ASSERT_EQ(alerts.size(), 2u);
	EXPECT_EQ(alerts[0].title, lookup_text("NameExists.Title"));
	EXPECT_EQ(alerts[0].message, lookup_text("NameExists.Text"));
	EXPECT_EQ(alerts[1].title, lookup_text("NoNameEntered.Title"));
	EXPECT_EQ(undoAction()->text(), beforeText);

	// The blanks around the name are cut off, so the filter and its undo record both say "warm".
	rename(QStringLiteral("  warm  "));
	EXPECT_EQ(filter_names(source), "warm,other");
	// The entry shows its row view again, with no text of its own.
	EXPECT_NE(effects->itemWidget(effects->item(0)), nullptr);
	EXPECT_TRUE(effects->item(0)->text().isEmpty());
	EXPECT_EQ(undoAction()->text(), undoText(lookup_text("Undo.Rename").arg("warm")));

	// No events are processed before the check: the undo and the redo must rename the filter at
	// once.
	main->UndoStack().undo();
	EXPECT_EQ(filter_names(source), "tint,other");
	main->UndoStack().redo();
	EXPECT_EQ(filter_names(source), "warm,other");
	// The editor is gone: another rename may start.
	rename(QStringLiteral("cool"));
	EXPECT_EQ(filter_names(source), "cool,other");
}

// ---- order ----

TEST_F(FilterEditTest, ADraggedRowGivesItsFilterTheIndexOfItsNewNeighbourBothWays)
{
	OBSSource source = colorSource("white");
	for (const char *name : {"a", "b", "c"})
		addFilter(source, "color_filter_v2", name);
	OBSBasicFilters *window = open(source);
	ASSERT_NE(window, nullptr);
	// The drops below concern the effect list, so that must be the one the window treats as
	// active.
	ASSERT_FALSE(window->AsyncListActive());
	QListWidget *effects = window->form().effectFilters;
	ASSERT_EQ(list_names(effects), "a,b,c");

	// What a drop inside the list does: the entry moves, and stays current.
	auto drag = [&](int from, int to) {
		effects->setCurrentRow(from);
		// The target of moveRow() is the row the entry is put in front of, counted before the
		// move. In a list of three, 3 means the end, and 0 to 2 turns a,b,c into b,a,c, one step
		// down.
		ASSERT_TRUE(effects->model()->moveRow(QModelIndex(), from, QModelIndex(), to));
		drain();
	};
	drag(2, 0); // c up, above a
	EXPECT_EQ(filter_names(source), "c,a,b");
	EXPECT_EQ(list_names(effects), "c,a,b");
	drag(0, 3); // c down, below b
	EXPECT_EQ(filter_names(source), "a,b,c");
	EXPECT_EQ(list_names(effects), "a,b,c");
	drag(0, 2); // a down by one
	EXPECT_EQ(filter_names(source), "b,a,c");
	EXPECT_EQ(list_names(effects), "b,a,c");
	// Changing the order leaves no undo record.
	EXPECT_FALSE(undoAction()->isEnabled());

	// The buttons move by one step.
	effects->setCurrentRow(2);
	// Row 2 of b,a,c is c in the drawn order only after the last drag, and one step up gives b,c,a
	// in both the source and the list.
	window->on_moveEffectFilterUp_clicked();
	drain();
	EXPECT_EQ(filter_names(source), "b,c,a");
	EXPECT_EQ(list_names(effects), "b,c,a");
}

TEST_F(FilterEditTest, ADuplicateKeepsTheEnabledStateAndComesLast)
{
	OBSSource source = colorSource("white");
	OBSSource tint = addFilter(source, "color_filter_v2", "tint");
	addFilter(source, "color_filter_v2", "other");
	// Switched off before the copy is made, as a new filter would be enabled by itself.
	obs_source_set_enabled(tint, false);
	OBSBasicFilters *window = open(source);
	ASSERT_NE(window, nullptr);
	QListWidget *effects = window->form().effectFilters;
	{
		// The first answer is the name of the second filter and is refused. The dialog then opens
		// again with the same proposal, "tint 2", not with the refused text.
		NameAnswers answers({QStringLiteral("other"), QStringLiteral("copy")});
		window->DuplicateFilter(effects->item(0));
		EXPECT_EQ(answers.proposals, (std::vector<QString>{"tint 2", "tint 2"}));
	}
	EXPECT_EQ(filter_names(source), "tint,other,copy");
	OBSSource copy = filterNamed(source, "copy");
	EXPECT_FALSE(obs_source_enabled(copy));
	EXPECT_STREQ(obs_source_get_id(copy), "color_filter_v2");
	EXPECT_EQ(list_names(effects), "tint,other,copy");
	// Unlike adding through the menu, duplicating leaves no undo record.
	EXPECT_FALSE(undoAction()->isEnabled());
}

// A filter type of an outside plug-in that takes private data.
struct RestoreMessages {
	// Static because the callback is a plain function that gets only the filter's data. The list
	// therefore outlives a case and has to be cleared before use.
	static inline std::vector<std::string> methods;
	static void take(void *, obs_data_t *data) { methods.emplace_back(obs_data_get_string(data, "method")); }
};

TEST_F(FilterEditTest, RestoringASoundTouchFilterSendsItTheDefaultRequest)
{
	struct Stub {
		obs_source_t *context;
	};
	obs_source_info info = {};
	info.id = "sound_touch_filter";
	info.type = OBS_SOURCE_TYPE_FILTER;
	info.output_flags = OBS_SOURCE_VIDEO;
	info.get_name = [](void *) { return "Sound touch"; };
	info.create = [](obs_data_t *, obs_source_t *context) -> void * { return new Stub{context}; };
	info.destroy = [](void *data) { delete static_cast<Stub *>(data); };
	// Draws the source as if the filter were not there.
	info.video_render = [](void *data, gs_effect_t *) {
		obs_source_skip_video_filter(static_cast<Stub *>(data)->context);
	};
	obs_register_source(&info);
	vto_source_info_ext extra = {};
	extra.set_private_data = &RestoreMessages::take;
	register_vto_source_info(&info, &extra);
	RestoreMessages::methods.clear();

	OBSSource source = colorSource("white");
	addFilter(source, "sound_touch_filter", "touch");
	OBSBasicFilters *window = open(source);
	ASSERT_NE(window, nullptr);
	// The first call is answered with No and must send nothing; the second, with Yes, sends
	// exactly one request.
	buttons = {int(QDialogButtonBox::No), int(QDialogButtonBox::Yes)};
	window->ResetFilters();
	EXPECT_TRUE(RestoreMessages::methods.empty());
	window->ResetFilters();
	EXPECT_EQ(RestoreMessages::methods, std::vector<std::string>{"set_default"});
}

TEST_F(FilterEditTest, AVstFilterGetsItsOwnPageWhichARestoreResetsInPlace)
{
	fake_vst_register();

	const QString folder = vto::test::makeTempDir("vst-plugins");
	const QString plugin = folder + "/Reverb.so";
	// Plain text will do: the case needs the file's path, not a plug-in that can be loaded.
	ASSERT_TRUE(vto::test::writeFile(plugin, "not a plug-in"));
	const QByteArray previous = qgetenv("VST_PATH");
	qputenv("VST_PATH", folder.toUtf8());
	// Registered right after the change, so the variable is put back even when an assertion ends
	// the case early. The old value is captured by copy because the local is gone by then.
	vto::test::atCaseEnd([previous] { qputenv("VST_PATH", previous); });

	OBSSourceAutoRelease media = obs_source_create_private("ffmpeg_source", "camera", nullptr);
	ASSERT_NE(media.Get(), nullptr);
	OBSSource source = media.Get();
	OBSSource filter = addFilter(source, "vst_filter", "vst");
	{
		// The path is set before the window opens, so the page has to find its selection in the
		// filter's settings.
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_string(settings, "plugin_path", plugin.toUtf8().constData());
		obs_source_update(filter, settings);
	}
	OBSBasicFilters *window = open(source);
	ASSERT_NE(window, nullptr);
	// An audio filter: the window's audio list holds it.
	ASSERT_EQ(window->form().asyncFilters->count(), 1);
	window->form().asyncFilters->setCurrentRow(0);
	drain();
	// Becomes null if the page is deleted, so the check after the reset can tell a page that was
	// kept from one that was built again.
	QPointer<VTOVstFilterView> page = qobject_cast<VTOVstFilterView *>(window->PropertiesView());
	ASSERT_TRUE(page) << "not a properties view";
	EXPECT_EQ(page->form()->comboBox_vst_list->currentData().toString(), plugin);
	EXPECT_FALSE(page->form()->frame->isHidden());

	buttons = {int(QDialogButtonBox::Yes)};
	window->ResetFilters();
	drain();
	ASSERT_TRUE(page) << "the same page";
	EXPECT_EQ(window->PropertiesView(), page.data());
	OBSDataAutoRelease settings = obs_source_get_settings(filter);
	EXPECT_STREQ(obs_data_get_string(settings, "plugin_path"), "");
	// The page has to show the reset as well: the selection returns to the first entry, and the
	// frame that was visible with a plug-in chosen is hidden.
	EXPECT_EQ(page->form()->comboBox_vst_list->currentIndex(), 0);
	EXPECT_TRUE(page->form()->frame->isHidden());
}

// ---- copy and paste ----

TEST_F(FilterEditTest, CopyWithoutAnEntryClearsThePasteAndAPasteUndoes)
{
	OBSSource from = colorSource("from");
	OBSSource to = colorSource("to");
	addFilter(from, "color_filter_v2", "tint");
	OBSBasicFilters *window = open(from);
	ASSERT_NE(window, nullptr);
	window->CopyFilter();
	EXPECT_TRUE(main->HasCopiedFilter());
	EXPECT_TRUE(window->PasteAction()->isEnabled());
	// No current entry. Copying then drops the earlier copy instead of keeping it, and the paste
	// action is disabled with it.
	window->form().effectFilters->setCurrentRow(-1);
	window->CopyFilter();
	EXPECT_FALSE(main->HasCopiedFilter());
	EXPECT_FALSE(window->PasteAction()->isEnabled());

	// Copied again, as the step before has just cleared it.
	window->form().effectFilters->setCurrentRow(0);
	window->CopyFilter();
	// The copy is kept by the main window, so it can be pasted into the filters of another source.
	OBSBasicFilters *target = open(to);
	ASSERT_NE(target, nullptr);
	target->PasteFilter();
	drain();
	EXPECT_EQ(filter_names(to), "tint");
	EXPECT_EQ(undoAction()->text(), undoText(lookup_text("Undo.Filters.Paste.Single").arg("tint", "to")));
	main->UndoStack().undo();
	drain();
	EXPECT_EQ(filter_names(to), "");
	// The undo has to take the entry out of the open window's list as well as the filter out of
	// the source.
	EXPECT_EQ(target->form().effectFilters->count(), 0);
	main->UndoStack().redo();
	drain();
	EXPECT_EQ(list_names(target->form().effectFilters), "tint");
}

// ---- restoring defaults and settings records ----

TEST_F(FilterEditTest, RestoringDefaultsAsksAndItsUndoBringsTheSettingsBack)
{
	OBSSource source = colorSource("white");
	OBSSource tint = addFilter(source, "color_filter_v2", "tint");
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_double(settings, "contrast", 0.5);
	obs_source_update(tint, settings);
	OBSBasicFilters *window = open(source);
	ASSERT_NE(window, nullptr);
	// Fetches the settings afresh at each call, so every check sees the filter's present value.
	auto contrast = [&] {
		OBSDataAutoRelease now = obs_source_get_settings(tint);
		return obs_data_get_double(now, "contrast");
	};

	// Refused first: the value stays at 0.5 and no undo record appears.
	buttons = {int(QDialogButtonBox::No)};
	window->ResetFilters();
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].title, lookup_text("ConfirmReset.Title"));
	EXPECT_EQ(alerts[0].buttons, int(QDialogButtonBox::Yes | QDialogButtonBox::No));
	EXPECT_DOUBLE_EQ(contrast(), 0.5);
	EXPECT_FALSE(undoAction()->isEnabled());

	buttons = {int(QDialogButtonBox::Yes)};
	window->ResetFilters();
	drain();
	// The expected value is taken from the filter type itself, so the case does not depend on what
	// the module uses as its default.
	OBSDataAutoRelease defaults = obs_get_source_defaults("color_filter_v2");
	EXPECT_DOUBLE_EQ(contrast(), obs_data_get_double(defaults, "contrast"));
	// The record is named after the filter's uuid, not the name the user gave it.
	EXPECT_EQ(undoAction()->text(),
		  undoText(lookup_text("Undo.Filters").arg(QString::fromUtf8(obs_source_get_uuid(tint)))));

	main->UndoStack().undo();
	EXPECT_DOUBLE_EQ(contrast(), 0.5);
	main->UndoStack().redo();
	EXPECT_DOUBLE_EQ(contrast(), obs_data_get_double(defaults, "contrast"));
}

TEST_F(FilterEditTest, RecordingStaysOnAfterAnIntermediateUpdate)
{
	OBSSource source = colorSource("white");
	OBSSource tint = addFilter(source, "color_filter_v2", "tint");
	OBSBasicFilters *window = open(source);
	ASSERT_NE(window, nullptr);

	OBSDataAutoRelease settings = obs_source_get_settings(tint);
	obs_data_set_double(settings, "contrast", 0.25);
	// Applies a value in the middle of a change, such as a slider still being dragged, before
	// there is a completed change to record.
	FilterVisualUpdate(tint.Get(), settings);
	OBSDataAutoRelease applied = obs_source_get_settings(tint);
	EXPECT_DOUBLE_EQ(obs_data_get_double(applied, "contrast"), 0.25);

	// Another editor's action before the completed change arrives.
	int undone = 0;
	// The stack must still take records after such an update. If recording had been left off, this
	// action would be lost, the undo text would not say "other", and the counter would stay at 0
	// instead of reaching 1.
	main->UndoStack().add_action(
		QStringLiteral("other"), [&undone](const std::string &) { ++undone; }, [](const std::string &) {}, "",
		"", false);
	EXPECT_EQ(undoAction()->text(), undoText("other"));
	EXPECT_TRUE(undoAction()->isEnabled());
	main->UndoStack().undo();
	EXPECT_EQ(undone, 1);
}

} // namespace
