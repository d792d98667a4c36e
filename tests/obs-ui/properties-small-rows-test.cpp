// The studio's small rows: switch, left check box, region button, music
// list, tips and the read-only text.

#include "properties-view-fixture.hpp"

#include "main/VTORegionCapture.h"

#include <harness/test-env.h>
#include <host-api/settings.h>
#include <libobs-vto/property-kinds.h>
#include <libwidgetkit/VTOCheckBox.h>
#include <libwidgetkit/VTOLineEdit.h>

#include <QFile>
#include <QFrame>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

// Puts one or a few special property rows into a properties view, works their widgets the way a
// user would, and checks what reaches the settings and the source. A test passes viewOf() a page,
// mostly the one-row page of kind_list(), then finds the row's widget by its object name. Two
// results are told apart throughout: the value in settings(), and the commits counted in changes
// and applies. The region tests also replace the capture program with a shell script named in a
// temporary settings file, which must be in use before the button is clicked.
class SmallRowsTest : public obsui_test::ViewTest {
protected:
	void TearDown() override
	{
		// The region tests point the host settings at their own file. Dropping it here also covers
		// a test that stopped early at a failed ASSERT.
		vto::settings::useFile({});
		obsui_test::ViewTest::TearDown();
	}
};

// The name is also the key under which the tests read the stored value, so a test that passes its
// own name must read that key. The page is returned still open to change, and the music list test
// adds its songs to it.
obs_properties_t *kind_list(int kind, const char *name = "value", const char *description = "Value")
{
	obs_properties_t *props = obs_properties_create();
	vto_properties_add_kind(props, name, description, kind);
	return props;
}

TEST_F(SmallRowsTest, TheSwitchStoresItsStateBeforeItCommits)
{
	viewOf([] { return kind_list(VTO_PROPERTY_SWITCH); });
	auto *check = view->Container()->findChild<VTOCheckBox *>("switch");
	ASSERT_NE(check, nullptr);
	EXPECT_FALSE(check->isChecked());
	// setChecked() emits no clicked signal, so the row has to react to the change of state itself.
	check->setChecked(true);
	// Read with no turn of the event loop in between: the value must be stored by the time
	// setChecked() returns. Only the update of the source may come later, hence the wait below.
	EXPECT_TRUE(obs_data_get_bool(settings(), "value"));
	EXPECT_EQ(changes, 1);
	ASSERT_TRUE(vto::test::waitUntil([&] { return applies == 1; }, 2s));
	// The source got the new state, not only a commit.
	OBSDataAutoRelease now = obs_source_get_settings(source);
	EXPECT_TRUE(obs_data_get_bool(now, "value"));
}

TEST_F(SmallRowsTest, TheLeftCheckBoxStoresFalseAndCommits)
{
	// Starting from true makes the click a real change to false.
	OBSDataAutoRelease initial = obs_data_create();
	obs_data_set_bool(initial, "value", true);
	viewOf([] { return kind_list(VTO_PROPERTY_BOOL_LEFT); }, "vto_props_test_source", initial);
	auto *check = view->Container()->findChild<VTOCheckBox *>("formCheckBox");
	ASSERT_NE(check, nullptr);
	EXPECT_TRUE(check->isChecked());
	EXPECT_EQ(check->text(), "Value");
	EXPECT_EQ(check->layoutDirection(), Qt::RightToLeft);
	check->click();
	EXPECT_FALSE(obs_data_get_bool(settings(), "value"));
	// obs_data_get_bool() also returns false for a key that is not there. This tells a stored
	// false from an erased value.
	EXPECT_TRUE(obs_data_has_user_value(settings(), "value"));
	EXPECT_EQ(changes, 1);
}

TEST_F(SmallRowsTest, TheMusicListShowsItemsWithNameAndProducer)
{
	viewOf([] {
		obs_properties_t *props = kind_list(VTO_PROPERTY_BGM_LIST, "songs", "Songs");
		obs_property_t *p = obs_properties_get(props, "songs");
		vto_property_bgm_list_add_item(props, p, "First", "Ann");
		vto_property_bgm_list_add_item(props, p, "Second", "");
		vto_property_bgm_list_add_item(props, p, "Third", "Bo");
		return props;
	});
	auto *list = view->Container()->findChild<QListWidget *>("propertyMusicList");
	ASSERT_NE(list, nullptr);
	// Three songs were added, but "Second" has an empty producer and gets no entry. "Third - Bo"
	// therefore stands at row 1, not 2.
	ASSERT_EQ(list->count(), 2);
	EXPECT_EQ(list->item(0)->text(), "First - Ann");
	EXPECT_EQ(list->item(1)->text(), "Third - Bo");
	EXPECT_EQ(list->item(1)->toolTip(), "Third - Bo");
	list->setCurrentRow(1);
	// Lets a deferred commit happen if there is one, so that the zero below means that choosing a
	// song commits nothing.
	drain();
	EXPECT_EQ(changes, 0);
}

TEST_F(SmallRowsTest, TipsAndTextContentRows)
{
	viewOf([] {
		obs_properties_t *props = obs_properties_create();
		obs_property_t *text = vto_properties_add_kind(props, "text", "Text", VTO_PROPERTY_TEXT_CONTENT);
		vto_property_set_text_content(props, text, "read only");
		// For a tips row the property's name is shown text, not only a key: "3 songs" turns up in
		// the count label below.
		obs_property_t *tip = vto_properties_add_kind(props, "3 songs", "Pick one", VTO_PROPERTY_TIPS);
		vto_property_set_flags(props, tip, 0x01);
		vto_properties_add_kind(props, "", "", VTO_PROPERTY_TIPS);
		return props;
	});
	auto *edit = view->Container()->findChild<VTOLineEdit *>("lineedit");
	ASSERT_NE(edit, nullptr);
	EXPECT_EQ(edit->text(), "read only");
	EXPECT_FALSE(edit->isEnabled());
	auto *count = view->Container()->findChild<QLabel *>("songCountLabel");
	ASSERT_NE(count, nullptr);
	EXPECT_EQ(count->text(), "3 songs");
	// The tip spans the form; the empty one is a field row of an empty frame.
	int spanning = 0, emptyFrames = 0;
	for (const FormRow &row : formRows(form())) {
		// The cast gives null for a row without a field widget and for a widget that is no QFrame,
		// and both are passed over.
		auto *frame = qobject_cast<QFrame *>(row.field);
		if (!frame || frame->inherits("QLineEdit"))
			continue;
		if (row.spanning && frame->findChild<QLabel *>("songCountLabel"))
			++spanning;
		if (!row.spanning && frame->findChildren<QLabel *>().isEmpty())
			++emptyFrames;
	}
	EXPECT_EQ(spanning, 1);
	EXPECT_EQ(emptyFrames, 1);
}

TEST_F(SmallRowsTest, AChosenRegionIsStoredAndAppliedAtOnceAnEmptyOneStoresNothing)
{
	// One run of the helper: the shell line it executes, and whether a region is expected in the
	// settings afterwards.
	struct Case {
		const char *output;
		bool stored;
	};
	// The helper answers as left|top|width|height, so the first case must store 10, 20, 640 and
	// 360. The second prints nothing and exits with an error.
	const Case cases[] = {{"printf '10|20|640|360'", true}, {"exit 1", false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.output);
		const QString folder = vto::test::makeTempDir("region");
		const QString helper = folder + "/helper";
		ASSERT_TRUE(vto::test::writeFile(helper, QByteArray("#!/bin/sh\n") + c.output + "\n"));
		// The script is started as a program, so its owner needs the execute permission besides
		// read and write.
		QFile::setPermissions(helper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
		ASSERT_TRUE(vto::test::writeFile(folder + "/settings.ini",
						 "[tools]\nregion_capture_program=" + helper.toUtf8() + "\n"));
		vto::settings::useFile(folder + "/settings.ini");

		viewOf([] { return kind_list(VTO_PROPERTY_REGION_SELECT, "region", "Region"); });
		auto *button = view->Container()->findChild<QPushButton *>("selectRegionBtn");
		ASSERT_NE(button, nullptr);
		button->click();
		// The click itself commits; the region comes later.
		EXPECT_EQ(changes, 1);
		// The capture object is a child of the view while a pick runs. Its disappearance is the
		// sign that the helper's answer, or its failure, has been dealt with.
		ASSERT_TRUE(
			vto::test::waitUntil([&] { return view->findChildren<VTORegionCapture *>().isEmpty(); }, 10s));
		drain();
		// The getter returns null when the key holds no object, which is how the failed pick shows
		// up. Otherwise it returns a new reference, released by the holder.
		OBSDataAutoRelease region = obs_data_get_obj(settings(), "region");
		if (!c.stored) {
			EXPECT_EQ(region.Get(), nullptr);
			EXPECT_EQ(changes, 1);
			continue;
		}
		ASSERT_NE(region.Get(), nullptr);
		EXPECT_EQ(obs_data_get_int(region, "left"), 10);
		EXPECT_EQ(obs_data_get_int(region, "top"), 20);
		EXPECT_EQ(obs_data_get_int(region, "width"), 640);
		EXPECT_EQ(obs_data_get_int(region, "height"), 360);
		// One commit from the click and one from the arriving region.
		EXPECT_EQ(changes, 2);
		// Applied at once: the source holds it without the deferred update.
		ASSERT_TRUE(vto::test::waitUntil(
			[&] {
				OBSDataAutoRelease now = obs_source_get_settings(source);
				OBSDataAutoRelease got = obs_data_get_obj(now, "region");
				// The region may not be in the source on the first polls, so the null test has to
				// come before the width is read.
				return got && obs_data_get_int(got, "width") == 640;
			},
			2s));
	}
}

TEST_F(SmallRowsTest, ASecondClickWhileAPickRunsStartsNoSecondPicker)
{
	const QString folder = vto::test::makeTempDir("region");
	const QString helper = folder + "/helper";
	// Each picker leaves a line in "starts", and answers once told to.
	ASSERT_TRUE(vto::test::writeFile(helper, "#!/bin/sh\necho started >> \"" + folder.toUtf8() +
							 "/starts\"\nread line\nprintf '1|2|30|40'\n"));
	QFile::setPermissions(helper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
	ASSERT_TRUE(vto::test::writeFile(folder + "/settings.ini",
					 "[tools]\nregion_capture_program=" + helper.toUtf8() + "\n"));
	vto::settings::useFile(folder + "/settings.ini");

	viewOf([] { return kind_list(VTO_PROPERTY_REGION_SELECT, "region", "Region"); });
	auto *button = view->Container()->findChild<QPushButton *>("selectRegionBtn");
	ASSERT_NE(button, nullptr);
	button->click();
	// The file appears only once the first script is running. It then blocks in its read, so the
	// two clicks that follow surely fall into an open pick.
	ASSERT_TRUE(vto::test::waitUntil([&] { return QFile::exists(folder + "/starts"); }, 10s));
	button->click();
	button->click();
	const QList<VTORegionCapture *> captures = view->findChildren<VTORegionCapture *>();
	ASSERT_EQ(captures.size(), 1);
	QProcess *process = captures.first()->findChild<QProcess *>();
	ASSERT_NE(process, nullptr);
	// This line ends the script's read. It then prints 1|2|30|40, whose third field is the width
	// checked below.
	process->write("go\n");
	ASSERT_TRUE(vto::test::waitUntil([&] { return view->findChildren<VTORegionCapture *>().isEmpty(); }, 10s));
	drain();
	// Three clicks so far, but a single line: a second picker would have appended its own.
	EXPECT_EQ(vto::test::readFile(folder + "/starts"), "started\n");
	OBSDataAutoRelease region = obs_data_get_obj(settings(), "region");
	ASSERT_NE(region.Get(), nullptr);
	EXPECT_EQ(obs_data_get_int(region, "width"), 30);

	// Once it answered, the button picks again.
	button->click();
	// The file is still there from the first pick, so its existence proves nothing now. The wait
	// is for the second line.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return vto::test::readFile(folder + "/starts") == "started\nstarted\n"; }, 10s));
	const QList<VTORegionCapture *> again = view->findChildren<VTORegionCapture *>();
	ASSERT_EQ(again.size(), 1);
	// Without an answer the second script would still be waiting in its read when the test ends.
	again.first()->findChild<QProcess *>()->write("go\n");
	ASSERT_TRUE(vto::test::waitUntil([&] { return view->findChildren<VTORegionCapture *>().isEmpty(); }, 10s));
}

} // namespace
} // namespace obsui_test
