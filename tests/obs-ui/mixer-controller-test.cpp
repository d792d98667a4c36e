// The studio controller's side of the mixer on playing media sources: a
// drop in the mixer records the current scene's order from the visible
// container's strips only, and the remembered order comes back.

#include "mixer-fixture.hpp"

#include "audio-mixer/VTOMixerOrderHelper.h"
#include "frame-app.hpp"
#include "locale.hpp"
#include "main/VTOBasic.h"
#include "mixer-content.hpp"
#include "volume-control.hpp"

#include <harness/test-env.h>
#include <obs-compat/obs-compat.h>

#include <QBoxLayout>
#include <QLabel>

using namespace std::chrono_literals;

namespace mixer_test {
namespace {

using Names = std::vector<std::string>;

class StudioWindow : public VTOBasic {
public:
	StudioWindow() { profile.OpenString(""); }
	config_t *ProfileConfig() const override { return profile; }
	void endStartup() { EndStartupDeferral(); }

private:
	ConfigFile profile;
};

class MixerControllerTest : public MixerFixture {
protected:
	OBSBasic *createWindow() override { return studio = new StudioWindow; }
	void finishStartup() override { studio->endStartup(); }

	Names order(obs_scene_t *scene)
	{
		Names out;
		for (const MixerOrderItem &item : studio->MixerOrder().order(uuidOf(scene)))
			out.push_back(item.name);
		return out;
	}
	Names laidOut(VTOMixerContent *content)
	{
		Names out;
		for (int i = 0; i < content->boxLayout()->count(); ++i)
			if (auto *strip = qobject_cast<VolControl *>(content->boxLayout()->itemAt(i)->widget()))
				out.emplace_back(obs_source_get_name(strip->GetSource()));
		return out;
	}

	StudioWindow *studio = nullptr;
};

TEST_F(MixerControllerTest, ADropRecordsTheVisibleStripsOrderForTheCurrentScene)
{
	config_set_bool(frame_test::frameApp().GlobalConfig(), "BasicWindow", "VerticalVolControl", false);
	OBSScene stage = makeScene("Stage");
	for (const char *name : {"A", "B", "C"})
		obs_scene_add(stage, makeTone(name));
	studio->SetCurrentScene(obs_scene_get_source(stage), true);
	obs_set_output_source(0, obs_scene_get_source(stage));
	ASSERT_TRUE(vto::test::waitUntil([&] { return studio->VolumeControls().size() == 3; }, 15s));
	frame_test::drainQueuedCalls();
	auto *content = studio->findChild<VTOMixerContent *>(QStringLiteral("hVolumeWidgets"));
	ASSERT_NE(content, nullptr);
	ASSERT_EQ(laidOut(content), (Names{"A", "B", "C"}));
	// Something else in the layout is not a strip and is not recorded.
	auto *label = new QLabel(QStringLiteral("not a strip"));
	content->boxLayout()->insertWidget(1, label);

	// As a drop of A behind C leaves it (the drag itself is the container's),
	// announced as the container does.
	VolControl *a = studio->VolumeControls()[0];
	content->boxLayout()->removeWidget(a);
	content->boxLayout()->addWidget(a);
	emit content->mixerReorderd();

	EXPECT_EQ(laidOut(content), (Names{"B", "C", "A"}));
	EXPECT_EQ(order(stage), (Names{"B", "C", "A"}));
	delete label;

	// Remade in name order, then the remembered order is applied again.
	studio->ClearVolumeControls();
	for (const char *name : {"A", "B", "C"}) {
		OBSSourceAutoRelease source = obs_get_source_by_name(name);
		studio->ActivateAudioSource(source.Get());
	}
	studio->ReorderAudioMixer();
	EXPECT_EQ(laidOut(content), (Names{"B", "C", "A"}));
}

TEST_F(MixerControllerTest, TheLayoutActionNamesTheArrangementItSwitchesTo)
{
	config_t *global = frame_test::frameApp().GlobalConfig();
	config_set_bool(global, "BasicWindow", "VerticalVolControl", false);
	studio->OnMixerLayoutTriggerd();
	EXPECT_TRUE(config_get_bool(global, "BasicWindow", "VerticalVolControl"));
	studio->OnMixerLayoutTriggerd();
	EXPECT_FALSE(config_get_bool(global, "BasicWindow", "VerticalVolControl"));
	// Without a current scene nothing is reordered.
	studio->ReorderAudioMixer();
	EXPECT_TRUE(studio->VolumeControls().empty());
}

} // namespace
} // namespace mixer_test
