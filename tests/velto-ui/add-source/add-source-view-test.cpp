// The add-source dialog: its two columns, the description panel, and the
// chosen type id it answers.

#include "add-source-fixture.hpp"

#include "main/VTOAddSourceItem.h"
#include "main/VTOAddSourceView.h"

#include <harness/test-env.h>
#include <harness/window-check.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOApngLabel.h>
#include <libwidgetkit/VTOStyle.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <chrono>
#include <cstdio>

using namespace std::chrono_literals;

namespace {

using addsource_test::EngineWithModules;

// Has the shape vto_set_config_path_builder() takes. The result is snprintf's: the length the
// whole path needs, even when the buffer is too small and the text is cut. "VeltoCast/global.ini"
// ends up under "config/" in the test's home.
int config_in_temp_home(char *buffer, size_t size, const char *name)
{
	return std::snprintf(buffer, size, "%s/config/%s", vto::test::tempHome().toUtf8().constData(), name);
}

// Walks the layout instead of the child list, so the ids come in the order the user sees. Spacers
// give a null widget and other widgets fail the cast; both are passed over. The named widget must
// exist and have a layout.
QStringList column_ids(const VTOAddSourceView &view, const char *content)
{
	QStringList ids;
	const QLayout *layout = view.findChild<QWidget *>(QLatin1String(content))->layout();
	for (int i = 0; i < layout->count(); ++i)
		if (auto *item = qobject_cast<VTOAddSourceItem *>(layout->itemAt(i)->widget()))
			ids.append(item->id());
	return ids;
}

// Looks through both columns and gives null for a type that is not listed. What is listed depends
// on the machine's modules, hence the ASSERT_NE checks before many clicks.
VTOAddSourceItem *entry(const VTOAddSourceView &view, const QString &id)
{
	for (auto *item : view.findChildren<VTOAddSourceItem *>())
		if (item->id() == id)
			return item;
	return nullptr;
}

// Null when either the name or the widget class does not match.
template<typename T> T *part(const VTOAddSourceView &view, const char *name)
{
	return view.findChild<T *>(QLatin1String(name));
}

class AddSourceView : public EngineWithModules {};

TEST_F(AddSourceView, DebianTypesFillTheLeftColumnWithTheScreenCaptureSixth)
{
	VTOAddSourceView view;
	const QStringList left = column_ids(view, "content_baseSource");

	QStringList head = addsource_test::debianGeneralTypes();
	// Index 5 is the sixth place, whatever this machine has. With all of the Debian types present,
	// xshm_input lands between ffmpeg_source and image_source; without xcomposite_input it lands
	// after image_source instead.
	head.insert(5, "xshm_input");
	// Strictly greater, because "group" at least must follow the expected head.
	ASSERT_GT(left.size(), head.size());
	EXPECT_EQ(left.mid(0, head.size()), head);
	EXPECT_EQ(left.last(), "group");
	EXPECT_EQ(left.count("xshm_input"), 1);
	for (const char *windows : {"dshow_input", "wasapi_input_capture", "monitor_capture", "window_capture",
				    "game_capture", "text_gdiplus", "spout_capture"})
		EXPECT_FALSE(left.contains(windows)) << windows;
	// Holds only while registerPluginTypes() has not run on this engine. Its types stay until the
	// suite ends, so this test has to come before those that call it, as it does in gtest's
	// default order of declaration.
	EXPECT_TRUE(column_ids(view, "content_veltoSource").isEmpty());
	EXPECT_EQ(entry(view, "scene")->columnArea(), part<QScrollArea>(view, "scrollArea"));
}

TEST_F(AddSourceView, OpensWithNothingChosenAndTheDefaultDescription)
{
	VTOAddSourceView view;
	auto *ok = part<QPushButton>(view, "buttonOK");
	auto *picture = part<QLabel>(view, "label_descPic");

	EXPECT_FALSE(ok->isEnabled());
	EXPECT_TRUE(view.selectedSourceId().isEmpty());
	// The dialog is never shown here, so isVisible() would be false for every part of it.
	// isHidden() tells whether the part itself was hidden.
	EXPECT_TRUE(part<QToolButton>(view, "buttonTip")->isHidden());
	EXPECT_EQ(part<QLabel>(view, "label_descTitle")->text(), "sourceMenu.default.item.title");
	EXPECT_EQ(part<QLabel>(view, "label_descContent")->text(), "sourceMenu.default.item.desc");
	EXPECT_FALSE(picture->isHidden());
	EXPECT_TRUE(part<QLabel>(view, "label_descGif")->isHidden());
	EXPECT_EQ(picture->size(), QSize(100, 100));
	EXPECT_EQ(part<QWidget>(view, "frame_desc")->layout()->contentsMargins().bottom(), 170);
	// Loaded off the UI thread, then set.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !picture->pixmap().isNull(); }, 5s));
	EXPECT_TRUE(picture->property("picturePath").toString().endsWith("/ic-addsource-default.png"));
}

TEST_F(AddSourceView, ChoosingAnEntryDescribesIt)
{
	VTOAddSourceView view;
	const struct {
		const char *id;
		const char *desc;
	} cases[] = {
		{"xshm_input", "sourceMenu.monitorFull.item.desc"},
		{"ffmpeg_source", "sourceMenu.media.item.desc"},
		{"color_source", "sourceMenu.color.item.desc"},
		{"pulse_input_capture", "sourceMenu.audioinput.item.desc"},
		{"scene", "sourceMenu.scene.item.desc"},
		{"group", "sourceMenu.group.item.desc"},
	};
	// One dialog serves all cases, so each click must also replace what the previous entry left in
	// the panel. The expected descriptions are text keys, since no locale is loaded.
	for (const auto &c : cases) {
		VTOAddSourceItem *item = entry(view, c.id);
		ASSERT_NE(item, nullptr) << c.id;
		item->click();
		EXPECT_EQ(view.selectedSourceId(), c.id);
		EXPECT_TRUE(part<QPushButton>(view, "buttonOK")->isEnabled());
		EXPECT_EQ(part<QLabel>(view, "label_descTitle")->text(), item->displayName()) << c.id;
		EXPECT_EQ(part<QLabel>(view, "label_descContent")->text(), c.desc) << c.id;
		EXPECT_TRUE(part<QToolButton>(view, "buttonTip")->isHidden()) << c.id;
	}
	// One checked entry at a time, and it shows the selected text style.
	EXPECT_FALSE(entry(view, "xshm_input")->isChecked());
	EXPECT_TRUE(entry(view, "group")->findChild<QLabel *>("label_text")->property("select").toBool());
	EXPECT_FALSE(entry(view, "scene")->findChild<QLabel *>("label_text")->property("select").toBool());
}

// The studio's own kinds, whose modules this program does not load: the
// names their entries get, each with a text of its own in the shipped
// texts and a picture of its own.
TEST(AddSourceDescriptions, TheStudiosKindsHaveTheirOwnTextsAndPictures)
{
	QFile texts(vto::test::sourceDir() + "/data/velto-studio/locale/en-US.ini");
	ASSERT_TRUE(texts.open(QIODevice::ReadOnly));
	const QString shipped = QString::fromUtf8(texts.readAll());
	EXPECT_EQ(VTOAddSourceItem::pictureKeyFor("velto_bgm_source"), "bgm")
		<< "its module calls it an audio output; its entry is not the desktop's sound";
	for (const char *key : {"textmotion", "chat", "veltosticker", "giphy", "browser", "bgm"}) {
		SCOPED_TRACE(key);
		// The line break in front and the `="` behind pin the whole key at the start of a line, so
		// a longer key that merely contains it does not count. For "bgm" the search is for a line
		// starting with `sourceMenu.bgm.item.desc="`.
		EXPECT_TRUE(shipped.contains(QStringLiteral("\nsourceMenu.%1.item.desc=\"").arg(key)));
		const QString still = QStringLiteral(":/resource/images/add-source-view/ic-addsource-%1.%2")
					      .arg(key, key == QLatin1String("bgm") ? "png" : "svg");
		// A null image means that the resource is missing or that Qt cannot decode it; for the svg
		// files that takes Qt's SVG image plug-in.
		EXPECT_FALSE(QImage(still).isNull()) << still.toStdString();
	}
}

TEST_F(AddSourceView, PluginTypesAndAnAnimatedDescriptionThatPlays)
{
	// Has to come before the dialog is made, whose columns are checked right after construction.
	addsource_test::registerPluginTypes();
	VTOAddSourceView view;

	EXPECT_EQ(column_ids(view, "content_veltoSource"), (QStringList{"velto_timer_source", "velto_fancy_plugin"}));
	const QStringList left = column_ids(view, "content_baseSource");
	EXPECT_EQ(left.indexOf("xshm_input"), 5);
	// Someone else's plug-in goes between the two built-in kinds: after "scene", yet before
	// "group", which stays last.
	EXPECT_GT(left.indexOf("acme_widget_source"), left.indexOf("scene"));
	EXPECT_LT(left.indexOf("acme_widget_source"), left.indexOf("group"));
	EXPECT_FALSE(left.contains("acme_old_source"));

	ASSERT_NE(entry(view, "velto_timer_source"), nullptr);
	entry(view, "velto_timer_source")->click();
	auto *movie = part<VTOApngLabel>(view, "label_descGif");
	EXPECT_TRUE(part<QLabel>(view, "label_descPic")->isHidden());
	EXPECT_FALSE(movie->isHidden());
	EXPECT_EQ(movie->size(), QSize(280, 140));
	EXPECT_EQ(part<QWidget>(view, "frame_desc")->layout()->contentsMargins().bottom(), 150);
	// No "timer_en.png": the file without a language is used.
	ASSERT_EQ(movie->frameCount(), 4);
	EXPECT_EQ(movie->frameDelay(0), 100);
	EXPECT_EQ(movie->frameDelay(3), 250);
	EXPECT_TRUE(movie->isRunning());

	// No event loop has run since the click, so the spy misses no change. Frame 0 is already up,
	// and the first three signals therefore carry 1, 2 and 3.
	QSignalSpy frames(movie, &VTOApngLabel::frameChanged);
	ASSERT_TRUE(vto::test::waitUntil([&] { return frames.size() >= 3; }, 5s));
	EXPECT_EQ(frames[0][0].toInt(), 1);
	EXPECT_EQ(frames[1][0].toInt(), 2);
	EXPECT_EQ(frames[2][0].toInt(), 3);

	// Another entry stops the animation.
	entry(view, "scene")->click();
	EXPECT_FALSE(movie->isRunning());
	EXPECT_TRUE(movie->isHidden());
}

TEST_F(AddSourceView, ANameTooLongForOneLineWrapsIntoATallerEntry)
{
	addsource_test::registerPluginTypes();
	VTOAddSourceView view;
	view.show();
	VTOAddSourceItem *wordy = entry(view, "acme_wordy_source");
	VTOAddSourceItem *colour = entry(view, "color_source");
	ASSERT_NE(wordy, nullptr);
	// The short name serves as the signal: once its label no longer wraps, the layout has run and
	// the heights below mean something.
	QLabel *colourText = colour->findChild<QLabel *>("label_text");
	// Entries lay themselves out once they sit in their shown column.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !colourText->wordWrap(); }, 5s));
	EXPECT_EQ(colour->height(), 40);
	EXPECT_EQ(wordy->height(), 58);
	EXPECT_TRUE(wordy->findChild<QLabel *>("label_text")->wordWrap());
	// Checking it keeps two lines.
	wordy->click();
	EXPECT_EQ(wordy->height(), 58);
}

// With the studio's sheets, as the user sees the entries, chosen or not.
TEST_F(AddSourceView, EveryEntryShowsItsWholeName)
{
	// The style sheet belongs to the application, which later tests share, so it is kept here and
	// put back at the end. The inner block destroys the dialog first.
	const QString sheet = qApp->styleSheet();
	vto_add_global_css({QStringLiteral("VTOApp")});
	{
		VTOAddSourceView view;
		// The studio's main window makes the dialog and runs its event loop
		// (the entries' queued layout) before it shows it.
		QCoreApplication::processEvents();
		view.show();
		ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
		VTOAddSourceItem *output = entry(view, "pulse_output_capture");
		ASSERT_NE(output, nullptr) << "Debian's PulseAudio module";
		QLabel *text = output->findChild<QLabel *>("label_text");
		// Either outcome shows that the entry has laid itself out: the name fits on one line and
		// wrapping is off, or it does not and the entry has grown past the one-line height of 40.
		ASSERT_TRUE(vto::test::waitUntil([&] { return !text->wordWrap() || output->height() > 40; }, 5s));
		QCoreApplication::processEvents();
		vto::test::WindowCheckOptions options;
		options.keys = false; // no locale loaded: "Basic.Scene"
		options.pictures = false;
		QWidget *column = part<QWidget>(view, "content_baseSource");
		// A grown entry moves its neighbours in the column's next layout pass.
		const auto settled = [&] {
			// The wait's own result is dropped on purpose. Checking once more afterwards returns
			// the remaining complaints, so a failure prints what is wrong and not just that time
			// ran out.
			vto::test::waitUntil([&] { return vto::test::checkWindow(column, options).isEmpty(); }, 5s);
			return vto::test::checkWindow(column, options);
		};
		EXPECT_EQ(settled(), QStringList());
		for (const char *id : {"pulse_output_capture", "pulse_input_capture", "v4l2_input"}) {
			VTOAddSourceItem *item = entry(view, id);
			ASSERT_NE(item, nullptr) << id;
			// Choosing an entry changes its text style, which can change the room the name needs,
			// so the column is checked again after each click.
			item->click();
			QCoreApplication::processEvents();
			EXPECT_EQ(settled(), QStringList()) << id;
		}
	}
	qApp->setStyleSheet(sheet);
}

// An entry lays itself out as soon as the event loop runs; the dialog's
// sheet with the name's 14-pixel text may reach it only later.
TEST_F(AddSourceView, AnEntryTheSheetReachesLateStillShowsItsWholeName)
{
	QWidget holder;
	// The order of steps is the point of this test. The entry has no parent yet, so
	// processEvents() runs its queued layout without the sheet; addWidget() then puts it into the
	// holder, which brings the sheet and takes over ownership.
	auto *item = new VTOAddSourceItem("pulse_output_capture", "Audio Output Capture (PulseAudio)");
	QCoreApplication::processEvents();
	vto_set_css(&holder, {QStringLiteral("VTOAddSourceView")});
	auto *layout = new QVBoxLayout(&holder);
	layout->addWidget(item);
	holder.show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
	QCoreApplication::processEvents();
	vto::test::WindowCheckOptions options;
	options.pictures = false;
	EXPECT_EQ(vto::test::checkWindow(&holder, options), QStringList());
	// Proves that the sheet did arrive. Without it the check above could pass merely because the
	// name was measured in the default font.
	EXPECT_EQ(QFontInfo(item->findChild<QLabel *>("label_text")->font()).pixelSize(), 14);
}

TEST_F(AddSourceView, TheUiLanguagePicksTheAnimationsAndTheGuidePage)
{
	// Both sources the dialog reads are replaced by files in the test's home: the service settings
	// for the guide addresses, and global.ini for the language.
	const QString settings = vto::test::tempHome() + "/service-settings.ini";
	ASSERT_TRUE(vto::test::writeFile(settings, "[help]\nspout_guide_ko=https://guide.test/ko\n"
						   "spout_guide_en=https://guide.test/en\n"));
	vto::settings::useFile(settings);
	vto_set_config_path_builder(config_in_temp_home);
	const QString globalIni = vto_config_path("VeltoCast/global.ini");

	const struct {
		const char *language;
		const char *imageLanguage;
		const char *guide;
	} cases[] = {
		{"ko-KR", "ko", "https://guide.test/ko"},
		{"en-US", "en", "https://guide.test/en"},
		{"de-DE", "en", "https://guide.test/en"},
		{"ko-KP", "ko", "https://guide.test/en"}, // the Korean guide is for ko-KR alone
	};
	// The language file is rewritten before each dialog is made, so every case gets a new one.
	// "de-DE" has neither pictures nor a guide of its own and falls back to English for both;
	// "ko-KP" shows that the two choices are made separately.
	for (const auto &c : cases) {
		ASSERT_TRUE(vto::test::writeFile(globalIni, QByteArray("[General]\nLanguage=") + c.language + "\n"));
		VTOAddSourceView view;
		EXPECT_EQ(view.imageLanguage(), c.imageLanguage) << c.language;
		EXPECT_EQ(view.linkUrl(), c.guide) << c.language;
	}
	// Both settings are process-wide and would otherwise carry over into the tests that follow.
	vto_set_config_path_builder(nullptr);
	vto::settings::useFile({});
}

// Clicks through the modal dialog once it is up.
void answer_dialog(const char *id, const char *button)
{
	// ChooseSourceType() blocks until the dialog closes, so the answer has to be armed before the
	// call and runs inside the dialog's event loop. The two strings are kept as pointers and must
	// outlive the timer, as literals do.
	auto *poll = new QTimer(qApp);
	QObject::connect(poll, &QTimer::timeout, poll, [poll, id, button] {
		auto *view = qobject_cast<VTOAddSourceView *>(QApplication::activeModalWidget());
		// Until the dialog is up there is no modal widget, or one of another class, and the cast
		// gives null; the next tick tries again.
		if (!view || !view->isVisible())
			return;
		// Deferred because this runs from the timer's own signal; deleting it here would destroy
		// the sender in the middle of its call.
		poll->deleteLater();
		if (id)
			entry(*view, id)->click();
		part<QPushButton>(*view, button)->click();
	});
	poll->start(20);
}

TEST_F(AddSourceView, AcceptingAnswersTheChosenTypeAndCancelNothing)
{
	answer_dialog("color_source", "buttonOK");
	EXPECT_EQ(VTOAddSourceView::ChooseSourceType(nullptr), "color_source");

	// An entry is chosen before cancelling, so the empty answer shows that Cancel discards a
	// choice and not merely that none was made.
	answer_dialog("image_source", "buttonCancel");
	EXPECT_TRUE(VTOAddSourceView::ChooseSourceType(nullptr).isEmpty());
}

} // namespace
