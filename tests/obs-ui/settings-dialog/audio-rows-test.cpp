// The Audio page's push-to-mute and push-to-talk rows over real libobs
// sources: one row block per audio source, kept in step with libobs while
// the dialog is open, and applied to the sources by a save.

#include "audio-capture-types.hpp"
#include "settings-dialog-fixture.hpp"

#include "source-label.hpp"

#include <harness/test-env.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <climits>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using settings_dialog_test::SettingsDialogTest;

constexpr const char *aud_rows_type = "settings_audio_rows_test";

// The rows' audio type, and the device capture types without devices, so a
// save of the page finds every device box on "Disabled".
void aud_rows_register_types()
{
	settings_dialog_test::registerCaptureTypes();
	static bool registered = false;
	if (registered)
		return;
	registered = true;
	{
		obs_source_info info = {};
		info.id = aud_rows_type;
		info.type = OBS_SOURCE_TYPE_INPUT;
		info.output_flags = OBS_SOURCE_AUDIO;
		info.get_name = [](void *) { return "Audio rows test"; };
		info.create = [](obs_data_t *, obs_source_t *) -> void * {
			static int instance;
			return &instance;
		};
		info.destroy = [](void *) {};
		info.get_properties = [](void *) {
			obs_properties_t *props = obs_properties_create();
			obs_properties_add_list(props, "device_id", "Device", OBS_COMBO_TYPE_LIST,
						OBS_COMBO_FORMAT_STRING);
			return props;
		};
		obs_register_source(&info);
	}
}

// The names of the audio sources in libobs' own order, which the rows keep.
QStringList aud_rows_enumerated(const QStringList &among)
{
	QStringList names;
	obs_enum_sources(
		[](void *data, obs_source_t *source) {
			if (obs_source_get_output_flags(source) & OBS_SOURCE_AUDIO)
				static_cast<QStringList *>(data)->append(
					QString::fromUtf8(obs_source_get_name(source)));
			return true;
		},
		&names);
	QStringList kept;
	for (const QString &name : names)
		if (among.contains(name))
			kept << name;
	return kept;
}

// The row labels of the page as it is built now, in row order.
std::vector<OBSSourceLabel *> aud_rows_labels(OBSBasicSettings &dialog)
{
	std::vector<OBSSourceLabel *> labels;
	QFormLayout *outer = dialog.form()->audioSourceLayout;
	if (outer->rowCount() == 0)
		return labels;
	QWidget *container = outer->itemAt(0, QFormLayout::SpanningRole)->widget();
	auto *form = container ? qobject_cast<QFormLayout *>(container->layout()) : nullptr;
	if (!form)
		return labels;
	for (int row = 0; row < form->rowCount(); ++row) {
		QLayoutItem *item = form->itemAt(row, QFormLayout::LabelRole);
		if (auto *label = item ? qobject_cast<OBSSourceLabel *>(item->widget()) : nullptr)
			labels.push_back(label);
	}
	return labels;
}

QStringList aud_rows_names(OBSBasicSettings &dialog)
{
	QStringList names;
	for (OBSSourceLabel *label : aud_rows_labels(dialog))
		names << label->Text();
	return names;
}

class AudioRowsTest : public SettingsDialogTest {
protected:
	void SetUp() override
	{
		SettingsDialogTest::SetUp();
		if (!HasFatalFailure())
			aud_rows_register_types();
	}

	void TearDown() override
	{
		for (OBSSource &source : sources)
			if (source)
				obs_source_remove(source);
		sources.clear();
		SettingsDialogTest::TearDown();
	}

	obs_source_t *addSource(const char *name)
	{
		OBSSourceAutoRelease source = obs_source_create(aud_rows_type, name, nullptr, nullptr);
		sources.emplace_back(source.Get());
		return source.Get();
	}

	std::vector<OBSSource> sources;
};

TEST_F(AudioRowsTest, WithoutAudioSourcesTheGroupIsHidden)
{
	auto dialog = makeDialog();
	EXPECT_TRUE(dialog->form()->audioHotkeysGroupBox->isHidden());
	EXPECT_TRUE(dialog->audioSources.empty());
}

// One row block per audio source with the source's states; the color
// source of the scene has no audio and no rows.
TEST_F(AudioRowsTest, RowsShowEachAudioSourceState)
{
	obs_source_t *mic = addSource("mic");
	obs_source_enable_push_to_mute(mic, true);
	obs_source_set_push_to_mute_delay(mic, 250);
	obs_source_t *music = addSource("music");
	obs_source_enable_push_to_talk(music, true);
	obs_source_set_push_to_talk_delay(music, 1200);
	const QString longName = QString(90, QLatin1Char('n'));
	addSource(longName.toUtf8().constData());

	auto dialog = makeDialog();
	EXPECT_FALSE(dialog->form()->audioHotkeysGroupBox->isHidden());
	ASSERT_EQ(dialog->audioSources.size(), 3u);

	struct Case {
		QString name;
		bool mute;
		int muteDelay;
		bool talk;
		int talkDelay;
		QString label;
		QString toolTip;
	};
	const Case cases[] = {
		{"mic", true, 250, false, 0, "mic", ""},
		{"music", false, 0, true, 1200, "music", ""},
		{longName, false, 0, false, 0, QString(80, QLatin1Char('n')) + "...", longName},
	};
	const std::vector<OBSSourceLabel *> labels = aud_rows_labels(*dialog);
	ASSERT_EQ(labels.size(), 3u);
	// Rows in libobs' order; the labels and the entries go together.
	const QStringList order = aud_rows_enumerated({"mic", "music", longName});
	ASSERT_EQ(order.size(), 3);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name.left(10).toStdString());
		const auto i = size_t(order.indexOf(c.name));
		const auto &row = dialog->audioSources[i];
		OBSSourceAutoRelease source = obs_weak_source_get_source(row.source);
		EXPECT_EQ(QString::fromUtf8(obs_source_get_name(source)), c.name);
		EXPECT_EQ(row.pushToMute->isChecked(), c.mute);
		EXPECT_EQ(row.pushToMuteDelay->value(), c.muteDelay);
		EXPECT_EQ(row.pushToTalk->isChecked(), c.talk);
		EXPECT_EQ(row.pushToTalkDelay->value(), c.talkDelay);
		EXPECT_EQ(row.pushToMuteDelay->suffix(), QString(QChar(0x00A0)) + "ms");
		EXPECT_EQ(row.pushToTalkDelay->maximum(), INT_MAX);
		EXPECT_EQ(labels[i]->Text(), c.label);
		EXPECT_EQ(labels[i]->toolTip(), c.toolTip);
		EXPECT_EQ(labels[i]->property("useFor").toString(), QStringLiteral("FormLabelRole"));
	}
	EXPECT_FALSE(dialog->applyButton()->isEnabled());
}

// A change made elsewhere, signalled from a libobs worker, reaches the row
// and marks nothing; the user's own click marks the page.
TEST_F(AudioRowsTest, ChangesFromAWorkerThreadUpdateTheRowSilently)
{
	obs_source_t *mic = addSource("mic");
	auto dialog = makeDialog();
	ASSERT_EQ(dialog->audioSources.size(), 1u);
	const auto &row = dialog->audioSources[0];

	std::thread worker([mic] {
		obs_source_enable_push_to_mute(mic, true);
		obs_source_set_push_to_mute_delay(mic, 450);
		obs_source_enable_push_to_talk(mic, true);
		obs_source_set_push_to_talk_delay(mic, 700);
	});
	worker.join();
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			return row.pushToMute->isChecked() && row.pushToMuteDelay->value() == 450 &&
			       row.pushToTalk->isChecked() && row.pushToTalkDelay->value() == 700;
		},
		5s));
	EXPECT_FALSE(dialog->audioChanged);
	EXPECT_FALSE(dialog->applyButton()->isEnabled());
	EXPECT_FALSE(row.pushToMute->property("changed").toBool());

	row.pushToTalk->click();
	EXPECT_TRUE(dialog->audioChanged);
	EXPECT_TRUE(row.pushToTalk->property("changed").toBool());
	EXPECT_TRUE(dialog->applyButton()->isEnabled());
}

// A source added while another page shows waits for the Audio page's next
// selection; while the Audio page shows it rebuilds at once.
TEST_F(AudioRowsTest, AddedSourcesRebuildWhenTheAudioPageShows)
{
	addSource("first");
	auto dialog = makeDialog();
	QListWidget *pages = dialog->form()->listWidget;
	pages->setCurrentRow(OBSBasicSettings::VideoRow);

	addSource("second");
	ASSERT_TRUE(vto::test::waitUntil([&] { return dialog->audioSourcesReloadPending; }, 5s));
	EXPECT_EQ(aud_rows_names(*dialog), QStringList{"first"});

	pages->setCurrentRow(OBSBasicSettings::AudioRow);
	EXPECT_FALSE(dialog->audioSourcesReloadPending);
	EXPECT_EQ(aud_rows_names(*dialog), aud_rows_enumerated({"first", "second"}));

	addSource("third");
	ASSERT_TRUE(vto::test::waitUntil([&] { return dialog->audioSources.size() == 3; }, 5s));
	EXPECT_EQ(aud_rows_names(*dialog), aud_rows_enumerated({"first", "second", "third"}));
	EXPECT_FALSE(dialog->audioSourcesReloadPending);
	EXPECT_FALSE(dialog->applyButton()->isEnabled());
}

// A rename relabels the row; a removal rebuilds the rows without it.
TEST_F(AudioRowsTest, RenameRelabelsAndRemovalRebuilds)
{
	obs_source_t *mic = addSource("mic");
	obs_source_t *music = addSource("music");
	auto dialog = makeDialog();
	dialog->form()->listWidget->setCurrentRow(OBSBasicSettings::AudioRow);
	ASSERT_EQ(aud_rows_names(*dialog), aud_rows_enumerated({"mic", "music"}));

	obs_source_set_name(mic, "voice");
	ASSERT_TRUE(vto::test::waitUntil([&] { return aud_rows_names(*dialog).contains("voice"); }, 5s));
	EXPECT_EQ(aud_rows_names(*dialog), aud_rows_enumerated({"voice", "music"}));

	obs_source_remove(music);
	ASSERT_TRUE(vto::test::waitUntil([&] { return dialog->audioSources.size() == 1; }, 5s));
	EXPECT_EQ(aud_rows_names(*dialog), QStringList{"voice"});
	EXPECT_FALSE(dialog->applyButton()->isEnabled());
}

// The rows' states reach libobs with a save of the page; a source gone
// since is skipped.
TEST_F(AudioRowsTest, SavingAppliesTheRowsToTheSources)
{
	obs_source_t *mic = addSource("mic");
	obs_source_t *gone = addSource("gone");
	auto dialog = makeDialog();
	ASSERT_EQ(dialog->audioSources.size(), 2u);
	const auto rowOf = [&](obs_source_t *source) -> const OBSBasicSettings::AudioSourceRow & {
		for (const auto &row : dialog->audioSources)
			if (obs_weak_source_references_source(row.source, source))
				return row;
		return dialog->audioSources.front();
	};
	const auto &micRow = rowOf(mic);
	ASSERT_TRUE(obs_weak_source_references_source(micRow.source, mic));
	micRow.pushToMute->click();
	micRow.pushToMuteDelay->setValue(320);
	micRow.pushToTalk->click();
	micRow.pushToTalkDelay->setValue(90);
	rowOf(gone).pushToMute->click();
	// Gone before the rows follow: its row is still there.
	OBSWeakSourceAutoRelease weakGone = obs_source_get_weak_source(gone);
	obs_source_remove(gone);
	sources.pop_back();
	OBSSourceAutoRelease stillThere = obs_weak_source_get_source(weakGone);
	ASSERT_EQ(stillThere.Get(), nullptr);
	ASSERT_EQ(dialog->audioSources.size(), 2u);

	dialog->saveAudioSettings();
	EXPECT_TRUE(obs_source_push_to_mute_enabled(mic));
	EXPECT_EQ(obs_source_get_push_to_mute_delay(mic), 320u);
	EXPECT_TRUE(obs_source_push_to_talk_enabled(mic));
	EXPECT_EQ(obs_source_get_push_to_talk_delay(mic), 90u);
}

} // namespace
