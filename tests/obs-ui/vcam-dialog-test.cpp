// The virtual camera dialog against the real engine: what it lists for each
// output type, when it asks for a restart, and what the main window keeps.

#include "collection-fixture.hpp"

#include "journal-records.hpp"
#include "locale.hpp"
#include "window-basic-main.hpp"
#include "window-basic-vcam-config.hpp"

#include <harness/test-env.h>

#include <obs-frontend-api.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <optional>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

constexpr const char *k_audioOnlyType = "vto_test_audio_only";

void register_audio_only_type()
{
	obs_source_info info = {};
	info.id = k_audioOnlyType;
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = OBS_SOURCE_AUDIO;
	info.get_name = [](void *) { return "Audio only"; };
	info.create = [](obs_data_t *, obs_source_t *source) -> void * { return source; };
	info.destroy = [](void *) {};
	obs_register_source(&info);
}

QStringList items_of(const QComboBox *box)
{
	QStringList items;
	for (int i = 0; i < box->count(); ++i)
		items << box->itemText(i);
	return items;
}

// What the dialog handed back.
struct Handed {
	int accepted = 0;
	int restart = 0;
	VCamConfig config;
};

class VCamDialogTest : public CollectionTest {
protected:
	void SetUp() override
	{
		CollectionTest::SetUp();
		if (HasFatalFailure())
			return;
		register_audio_only_type();
	}

	std::unique_ptr<OBSBasicVCamConfig> open(const VCamConfig &config, bool active)
	{
		auto dialog = std::make_unique<OBSBasicVCamConfig>(config, active, main.get());
		QObject::connect(dialog.get(), &OBSBasicVCamConfig::Accepted, [this](const VCamConfig &c) {
			++handed.accepted;
			handed.config = c;
		});
		QObject::connect(dialog.get(), &OBSBasicVCamConfig::AcceptedAndRestart, [this](const VCamConfig &c) {
			++handed.restart;
			handed.config = c;
		});
		return dialog;
	}

	static QComboBox *type(OBSBasicVCamConfig &dialog) { return dialog.findChild<QComboBox *>("outputType"); }
	static QComboBox *selection(OBSBasicVCamConfig &dialog)
	{
		return dialog.findChild<QComboBox *>("outputSelection");
	}
	static bool warningShown(OBSBasicVCamConfig &dialog)
	{
		return !dialog.findChild<QLabel *>("warningLabel")->isHidden();
	}
	static void choose(OBSBasicVCamConfig &dialog, VCamOutputKind kind)
	{
		QComboBox *box = type(dialog);
		const int index = box->findData(static_cast<int>(kind));
		ASSERT_GE(index, 0);
		box->setCurrentIndex(index);
	}
	static void press(OBSBasicVCamConfig &dialog, QDialogButtonBox::StandardButton button)
	{
		dialog.findChild<QDialogButtonBox *>("buttonBox")->button(button)->click();
	}

	// Scenes the front end lists, after the window has taken them in.
	static std::vector<OBSSceneAutoRelease> makeScenes(std::initializer_list<const char *> names)
	{
		std::vector<OBSSceneAutoRelease> scenes;
		for (const char *name : names)
			scenes.emplace_back(obs_scene_create(name));
		QCoreApplication::processEvents();
		return scenes;
	}

	static QStringList frontendSceneNames()
	{
		QStringList names;
		char **list = obs_frontend_get_scene_names();
		for (char **name = list; name && *name; ++name)
			names << QString::fromUtf8(*name);
		bfree(list);
		return names;
	}

	Handed handed;
};

TEST_F(VCamDialogTest, OnlyARunningCameraSwitchingToOrFromTheProgramNeedsARestart)
{
	const auto scenes = makeScenes({"Stage", "Backstage"});
	OBSSourceAutoRelease camera = colorSource("camera");
	using K = VCamOutputKind;
	struct Case {
		const char *what;
		bool active;
		K opened;
		std::vector<K> choices;
		bool warning;
		bool restart;
	};
	const Case cases[] = {
		{"running, program to scene", true, K::ProgramView, {K::SceneOutput}, true, true},
		{"running, program to scene and back",
		 true,
		 K::ProgramView,
		 {K::SceneOutput, K::ProgramView},
		 false,
		 false},
		{"running, scene to preview", true, K::SceneOutput, {K::PreviewOutput}, false, false},
		{"running, source to scene", true, K::SourceOutput, {K::SceneOutput}, false, false},
		{"running, preview to program", true, K::PreviewOutput, {K::ProgramView}, true, true},
		{"stopped, program to scene", false, K::ProgramView, {K::SceneOutput}, false, false},
		{"stopped, source to program", false, K::SourceOutput, {K::ProgramView}, false, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		handed = {};
		VCamConfig config;
		config.type = c.opened;
		auto dialog = open(config, c.active);
		EXPECT_FALSE(warningShown(*dialog)) << "nothing changed yet";
		for (K choice : c.choices)
			choose(*dialog, choice);
		EXPECT_EQ(warningShown(*dialog), c.warning);
		press(*dialog, QDialogButtonBox::Ok);
		EXPECT_EQ(handed.restart, c.restart ? 1 : 0);
		EXPECT_EQ(handed.accepted, c.restart ? 0 : 1);
		EXPECT_EQ(handed.config.type, c.choices.back());
		EXPECT_EQ(dialog->result(), QDialog::Accepted);
	}
}

TEST_F(VCamDialogTest, TheSourceListHasTheVideoSourcesSortedWithTheStoredOneChosen)
{
	std::vector<OBSSourceAutoRelease> sources;
	for (const char *name : {"b-roll", "Amber", "amber"})
		sources.push_back(colorSource(name));
	sources.emplace_back(obs_source_create(k_audioOnlyType, "microphone", nullptr, nullptr));
	OBSSourceAutoRelease removed = colorSource("removed one");
	obs_source_remove(removed);

	VCamConfig config;
	config.type = VCamOutputKind::SourceOutput;
	config.scene = "kept scene";
	config.source = "amber";
	auto dialog = open(config, false);
	QComboBox *list = selection(*dialog);
	EXPECT_TRUE(list->isEnabled());
	// Byte order: capitals first.
	EXPECT_EQ(items_of(list), QStringList({"Amber", "amber", "b-roll"}));
	EXPECT_EQ(list->currentText(), "amber");

	list->setCurrentIndex(2);
	press(*dialog, QDialogButtonBox::Ok);
	ASSERT_EQ(handed.accepted, 1);
	EXPECT_EQ(handed.config.type, VCamOutputKind::SourceOutput);
	EXPECT_EQ(handed.config.source, "b-roll");
	EXPECT_EQ(handed.config.scene, "kept scene") << "the other name stays";
}

TEST_F(VCamDialogTest, TheSceneListFollowsTheFrontEndAndFallsBackToItsFirstScene)
{
	const auto scenes = makeScenes({"Intro", "Main", "Outro"});
	const QStringList listed = frontendSceneNames();
	for (const char *name : {"Intro", "Main", "Outro"})
		ASSERT_TRUE(listed.contains(name)) << name;

	struct Case {
		const char *stored;
		QString chosen;
	};
	for (const Case &c : {Case{"Main", "Main"}, Case{"gone", listed.first()}}) {
		SCOPED_TRACE(c.stored);
		VCamConfig config;
		config.type = VCamOutputKind::SceneOutput;
		config.scene = c.stored;
		config.source = "kept source";
		handed = {};
		auto dialog = open(config, false);
		EXPECT_EQ(items_of(selection(*dialog)), listed);
		EXPECT_EQ(selection(*dialog)->currentText(), c.chosen);
		press(*dialog, QDialogButtonBox::Ok);
		ASSERT_EQ(handed.accepted, 1);
		EXPECT_EQ(handed.config.scene, c.chosen.toStdString());
		EXPECT_EQ(handed.config.source, "kept source");
	}
}

TEST_F(VCamDialogTest, ProgramPreviewAndAnUnknownTypeOfferNoSelection)
{
	const auto scenes = makeScenes({"Any"});
	struct Case {
		const char *what;
		VCamOutputKind type;
		int typeIndex;
		bool handsBack;
	};
	const Case cases[] = {
		{"program", VCamOutputKind::ProgramView, 0, true},
		{"preview", VCamOutputKind::PreviewOutput, 1, true},
		{"a stored type no item carries", static_cast<VCamOutputKind>(9), -1, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		handed = {};
		VCamConfig config;
		config.type = c.type;
		auto dialog = open(config, true);
		EXPECT_EQ(type(*dialog)->currentIndex(), c.typeIndex);
		QComboBox *list = selection(*dialog);
		EXPECT_FALSE(list->isEnabled());
		EXPECT_EQ(items_of(list), QStringList{lookup_text("Basic.VCam.OutputSelection.NoSelection")});
		press(*dialog, QDialogButtonBox::Ok);
		EXPECT_EQ(handed.accepted + handed.restart, c.handsBack ? 1 : 0);
	}
}

TEST_F(VCamDialogTest, CancelHandsNothingBack)
{
	auto dialog = open(VCamConfig{}, true);
	choose(*dialog, VCamOutputKind::PreviewOutput);
	press(*dialog, QDialogButtonBox::Cancel);
	EXPECT_EQ(handed.accepted + handed.restart, 0);
	EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(VCamDialogTest, TheMainWindowKeepsWhatTheDialogAccepted)
{
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("vcam-logs")));
	const auto scenes = makeScenes({"Camera scene"});
	std::optional<bool> sawDialog;
	QTimer answer;
	int looks = 0;
	QObject::connect(&answer, &QTimer::timeout, [&] {
		auto *dialog = qobject_cast<OBSBasicVCamConfig *>(QApplication::activeModalWidget());
		if (!dialog && ++looks < 300)
			return;
		answer.stop();
		sawDialog = dialog != nullptr;
		if (!dialog)
			return;
		choose(*dialog, VCamOutputKind::SceneOutput);
		selection(*dialog)->setCurrentText("Camera scene");
		press(*dialog, QDialogButtonBox::Ok);
	});
	answer.start(10);
	main->OpenVirtualCamConfig();
	ASSERT_TRUE(sawDialog.value_or(false));
	EXPECT_EQ(main->virtualCamConfig.type, VCamOutputKind::SceneOutput);
	EXPECT_EQ(main->virtualCamConfig.scene, "Camera scene");

	const vto::test::Record record =
		vto::test::findMessage(vto::test::journalRecords(), "[Output] virtualCamOutputType : SceneOutput.");
	ASSERT_FALSE(record.is_null());
	EXPECT_EQ(record.value("module", ""), "main/output");
	EXPECT_EQ(vto::test::fieldKeys(record), std::vector<std::string>{"virtualCamOutputType"});
}

} // namespace
} // namespace obsui_test
