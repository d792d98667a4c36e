// The main window's mixer strips on playing media sources: one per source at
// its stored place, hiding and unhiding, the volume lock across a save and
// load, the layout switch from a strip's own menu, renaming, and the order
// coming back after a scene change.

#include "mixer-fixture.hpp"

#include "audio-mixer/VTOMixerOrderHelper.h"
#include "common/VTONameDialog.h"
#include "frame-app.hpp"
#include "locale.hpp"
#include "mixer-content.hpp"
#include "volume-control.hpp"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <libwidgetkit/VTODialogButtonBox.h>
#include <obs-compat/obs-compat.h>

#include <QApplication>
#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace std::chrono_literals;

namespace mixer_test {
namespace {

using Names = std::vector<std::string>;

class MixerStripsTest : public MixerFixture {
protected:
	// The window's current scene, on the program output.
	void showScene(obs_scene_t *scene)
	{
		window->SetCurrentScene(obs_scene_get_source(scene), true);
		obs_set_output_source(0, obs_scene_get_source(scene));
	}
	// Tones in a scene made current, each playing.
	void playInScene(const char *sceneName, const std::vector<const char *> &toneNames)
	{
		OBSScene scene = makeScene(sceneName);
		for (const char *name : toneNames) {
			OBSSource tone = makeTone(name);
			obs_scene_add(scene, tone);
		}
		showScene(scene);
		for (const char *name : toneNames) {
			OBSSourceAutoRelease tone = obs_get_source_by_name(name);
			ASSERT_TRUE(waitPlaying(tone)) << name;
		}
	}
	bool stripCount(size_t n)
	{
		return vto::test::waitUntil([&] { return window->VolumeControls().size() == n; }, 15s);
	}
	Names shown()
	{
		Names out;
		for (VolControl *strip : window->VolumeControls())
			out.emplace_back(obs_source_get_name(strip->GetSource()));
		return out;
	}
	Names laidOut(const char *container = "hVolumeWidgets")
	{
		auto *content = window->findChild<VTOMixerContent *>(container);
		Names out;
		for (int i = 0; content && i < content->boxLayout()->count(); ++i)
			if (auto *strip = qobject_cast<VolControl *>(content->boxLayout()->itemAt(i)->widget()))
				out.emplace_back(obs_source_get_name(strip->GetSource()));
		return out;
	}
	VolControl *stripOf(const char *name)
	{
		for (VolControl *strip : window->VolumeControls())
			if (std::string(obs_source_get_name(strip->GetSource())) == name)
				return strip;
		return nullptr;
	}
	// Runs `choose` on the menu once it shows (menus may fade in), then returns.
	void withMenu(VolControl *strip, const std::function<void(QMenu &)> &choose)
	{
		// A strip deleted between two tries fails the case, not the program.
		QPointer<VolControl> target(strip);
		bool seen = false;
		// A bound in time, not in tries: on a loaded machine the timer's
		// turns come late and the shared X server maps the popup late.
		QElapsedTimer waited;
		waited.start();
		// A popup whose pointer grab the shared X server refuses (another
		// case's popup holds it) closes at once and the click returns: it
		// is opened again until it shows or the bound runs out.
		while (!seen && waited.elapsed() < 20000) {
			if (!target) {
				ADD_FAILURE() << "the strip went before its menu showed";
				return;
			}
			// Retries still pending when the menu is gone die with it.
			QObject scope;
			std::function<void()> look = [&] {
				auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
				if (!menu || !menu->isVisible()) {
					if (waited.elapsed() < 20000)
						QTimer::singleShot(10, &scope, look);
					return;
				}
				seen = true;
				choose(*menu);
			};
			QTimer::singleShot(0, &scope, look);
			emit target->ConfigClicked();
			if (!seen)
				QTest::qWait(50);
		}
		EXPECT_TRUE(seen) << "no menu open";
	}
	static QAction *entry(QMenu &menu, const QString &text)
	{
		for (QAction *action : menu.actions())
			if (action->text() == text)
				return action;
		return nullptr;
	}
	static void choose(QMenu &menu, const QString &text)
	{
		QAction *action = entry(menu, text);
		ASSERT_NE(action, nullptr) << text.toStdString();
		menu.setActiveAction(action);
		QTest::keyClick(&menu, Qt::Key_Return);
	}
};

TEST_F(MixerStripsTest, OneStripPerSourceAtItsStoredPlaceAlsoWhenActivatedTwice)
{
	playInScene("Stage", {"Charlie", "Alpha", "Bravo"});
	ASSERT_FALSE(HasFatalFailure());
	ASSERT_TRUE(stripCount(3));
	frame_test::drainQueuedCalls();
	EXPECT_EQ(shown(), (Names{"Alpha", "Bravo", "Charlie"}));
	EXPECT_EQ(laidOut(), shown());

	OBSSourceAutoRelease bravo = obs_get_source_by_name("Bravo");
	window->ActivateAudioSource(bravo.Get());
	window->ActivateAudioSource(bravo.Get());
	EXPECT_EQ(shown(), (Names{"Alpha", "Bravo", "Charlie"}));
	EXPECT_EQ(laidOut(), shown());
}

TEST_F(MixerStripsTest, HiddenSourcesGetNoStripAndUnhideAllShowsOnlyActiveOnes)
{
	OBSSource idle = makeTone("Idle");
	for (obs_source_t *source : {idle.Get()}) {
		OBSDataAutoRelease priv = obs_source_get_private_settings(source);
		obs_data_set_bool(priv, "mixer_hidden", true);
	}
	OBSScene scene = makeScene("Stage");
	OBSSource shownTone = makeTone("Shown");
	{
		OBSDataAutoRelease priv = obs_source_get_private_settings(shownTone);
		obs_data_set_bool(priv, "mixer_hidden", true);
		obs_scene_add(scene, shownTone);
	}
	showScene(scene);
	ASSERT_TRUE(waitPlaying(shownTone));
	frame_test::drainQueuedCalls();
	EXPECT_TRUE(window->VolumeControls().empty());

	window->UnhideAllAudioControls();
	EXPECT_EQ(shown(), Names{"Shown"});
	frame_test::drainQueuedCalls();
	OBSDataAutoRelease idlePriv = obs_source_get_private_settings(idle);
	EXPECT_TRUE(obs_data_get_bool(idlePriv, "mixer_hidden")) << "inactive hidden sources stay hidden";

	// "Hide" from the strip's menu: the strip goes after the menu action.
	withMenu(stripOf("Shown"), [](QMenu &menu) { choose(menu, "Hide"); });
	EXPECT_TRUE(stripCount(0));
	OBSDataAutoRelease priv = obs_source_get_private_settings(shownTone);
	EXPECT_TRUE(obs_data_get_bool(priv, "mixer_hidden"));
}

TEST_F(MixerStripsTest, VerticalLayoutFromAStripsOwnMenuRemakesAllStripsInOrder)
{
	config_set_bool(frame_test::frameApp().GlobalConfig(), "BasicWindow", "VerticalVolControl", false);
	playInScene("Stage", {"Alpha", "Bravo", "Charlie"});
	ASSERT_FALSE(HasFatalFailure());
	ASSERT_TRUE(stripCount(3));
	QPointer<VolControl> old = stripOf("Bravo");
	withMenu(old, [](QMenu &menu) { choose(menu, "Vertical Layout"); });
	EXPECT_FALSE(old) << "made anew";
	EXPECT_TRUE(config_get_bool(frame_test::frameApp().GlobalConfig(), "BasicWindow", "VerticalVolControl"));
	EXPECT_EQ(shown(), (Names{"Alpha", "Bravo", "Charlie"}));
	EXPECT_EQ(laidOut("vVolumeWidgets"), shown());
	for (VolControl *strip : window->VolumeControls())
		EXPECT_TRUE(strip->property("vertical").toBool());
}

TEST_F(MixerStripsTest, StripDeletedWhileItsMenuRunsIsNotTouchedAfterwards)
{
	playInScene("Stage", {"Alpha"});
	ASSERT_FALSE(HasFatalFailure());
	ASSERT_TRUE(stripCount(1));
	QPointer<VolControl> strip = stripOf("Alpha");
	OBSSourceAutoRelease alpha = obs_get_source_by_name("Alpha");
	withMenu(strip, [&](QMenu &menu) {
		// The source is hidden meanwhile: its strip goes, the menu with it.
		OBSDataAutoRelease priv = obs_source_get_private_settings(alpha);
		obs_data_set_bool(priv, "mixer_hidden", true);
		window->DeactivateAudioSource(alpha.Get());
		if (menu.isVisible())
			menu.close();
	});
	EXPECT_FALSE(strip);
	EXPECT_TRUE(window->VolumeControls().empty());
}

TEST_F(MixerStripsTest, RenameAsksAgainForAnEmptyOrTakenNameThroughTheAlertSink)
{
	playInScene("Stage", {"Alpha", "Bravo"});
	ASSERT_FALSE(HasFatalFailure());
	ASSERT_TRUE(stripCount(2));
	std::vector<QString> alerts;
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
		alerts.push_back(request.message);
		return int(QDialogButtonBox::Ok);
	});
	// Each answer runs in the next name dialog's loop.
	std::vector<QString> answers{"", "Bravo", "Alpha", "Delta"};
	std::vector<QString> offered;
	size_t next = 0;
	std::function<void()> answer = [&] {
		auto *dialog = qobject_cast<VTONameDialog *>(QApplication::activeModalWidget());
		if (!dialog)
			return;
		offered.push_back(dialog->userText->text());
		dialog->userText->setText(answers[next++]);
		if (next < answers.size())
			QMetaObject::invokeMethod(window, answer, Qt::QueuedConnection);
		dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
	};
	withMenu(stripOf("Alpha"), [&](QMenu &menu) {
		QMetaObject::invokeMethod(window, answer, Qt::QueuedConnection);
		choose(menu, "Rename");
	});
	EXPECT_EQ(next, answers.size());
	const QString empty = lookup_text("NoNameEntered.Text"), taken = lookup_text("NameExists.Text");
	ASSERT_NE(empty, "NoNameEntered.Text");
	ASSERT_NE(taken, "NameExists.Text");
	EXPECT_EQ(alerts, (std::vector<QString>{empty, taken, taken}));
	// The first dialog offers the current name, each next one the name refused.
	EXPECT_EQ(offered, (std::vector<QString>{"Alpha", "", "Bravo", "Alpha"}));
	OBSSourceAutoRelease renamed = obs_get_source_by_name("Delta");
	EXPECT_TRUE(renamed);
}

TEST_F(MixerStripsTest, VolumeLockSurvivesSavingAndLoading)
{
	playInScene("Stage", {"Alpha"});
	ASSERT_FALSE(HasFatalFailure());
	ASSERT_TRUE(stripCount(1));
	withMenu(stripOf("Alpha"), [](QMenu &menu) { choose(menu, "Lock Volume"); });
	ASSERT_FALSE(stripOf("Alpha")->Slider()->isEnabled());

	const std::string file = (vto::test::makeTempDir("strips") + "/locked.json").toStdString();
	ASSERT_TRUE(window->Save(file.c_str()));
	held.clear();
	scenes.clear();
	window->ClearSceneData();
	ASSERT_FALSE(window->IsClearingFailed());
	EXPECT_TRUE(window->VolumeControls().empty()) << "clearing the scene data deletes the strips";
	window->Load(file.c_str(), false);
	OBSSceneAutoRelease current = window->CurrentSceneRef();
	ASSERT_TRUE(current);
	obs_set_output_source(0, obs_scene_get_source(current));
	ASSERT_TRUE(stripCount(1));
	EXPECT_FALSE(window->VolumeControls().front()->Slider()->isEnabled());
}

TEST_F(MixerStripsTest, OrderIsBackAfterASceneChange)
{
	playInScene("First", {"Alpha", "Bravo", "Charlie"});
	ASSERT_FALSE(HasFatalFailure());
	ASSERT_TRUE(stripCount(3));
	OBSSceneAutoRelease first = window->CurrentSceneRef();
	// Charlie dragged to the front of this scene's order.
	auto item = [](const char *name) {
		OBSSourceAutoRelease s = obs_get_source_by_name(name);
		return MixerOrderItem{name, obs_source_get_uuid(s)};
	};
	window->MixerOrder().updateOrder(obs_source_get_uuid(obs_scene_get_source(first)),
					 {item("Charlie"), item("Alpha"), item("Bravo")});
	window->SortVolumeControls();
	EXPECT_EQ(laidOut(), (Names{"Charlie", "Alpha", "Bravo"}));

	// Another scene holding the same sources lists them by name.
	OBSScene second = makeScene("Second");
	for (const char *name : {"Alpha", "Bravo", "Charlie"}) {
		OBSSourceAutoRelease s = obs_get_source_by_name(name);
		obs_scene_add(second, s);
	}
	showScene(second);
	window->SortVolumeControls();
	showScene(first);
	window->SortVolumeControls();
	EXPECT_EQ(laidOut(), (Names{"Charlie", "Alpha", "Bravo"}));
}

} // namespace
} // namespace mixer_test
