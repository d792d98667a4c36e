// The value rows of the properties view: numbers, texts, information texts,
// passwords and paths, over a real libobs source.

#include "properties-fixture.hpp"

#include "locale.hpp"
#include "main/VTOPropertiesView.h"
#include "plain-text-edit.hpp"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <libobs-vto/property-kinds.h>
#include <libwidgetkit/VTOHelpIcon.h>
#include <libwidgetkit/VTOLineEdit.h>
#include <libwidgetkit/VTOSpinBox.h>

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

using ListFn = std::function<obs_properties_t *()>;

// Adapts a std::function to the plain function pointer and parameter that setBuilder takes. The
// parameter must point to a ListFn that is still alive whenever properties are requested.
obs_properties_t *call_list(void *param)
{
	return (*static_cast<ListFn *>(param))();
}

// Stands in for the desktop's handling of addresses. QDesktopServices finds the slot by its name,
// so the class needs Q_OBJECT, and being declared in a .cpp it needs the .moc include at the end
// of the file.
class UrlRecorder : public QObject {
	Q_OBJECT
public:
	QList<QUrl> opened;
public slots:
	void open(const QUrl &url) { opened.append(url); }
};

// Builds a view over a real source from a property list each test supplies, and counts two things
// apart: changes, the view's Changed signals, and applies, the updates passed on to the source.
class RowsTest : public PropertiesTest {
protected:
	// May be called several times in a test; each call replaces the list, the source and the view.
	// The counters are left as they are, so a test that compares them after a second call has to
	// reset them itself.
	VTOPropertiesView *viewOf(ListFn fn, const char *name = "rows")
	{
		// The list is kept in a member because call_list gets its address and uses it long after
		// this call, whenever the properties are built again.
		list = std::move(fn);
		setBuilder(call_list, &list);
		source = makeSource("vto_props_test_source", name);
		OBSDataAutoRelease settings = obs_source_get_settings(source);
		view.reset(new VTOPropertiesView(
			settings.Get(), reinterpret_cast<obs_object_t *>(source.Get()),
			[](void *o) { return obs_source_properties(static_cast<obs_source_t *>(o)); }, nullptr,
			[this](void *o, obs_data_t *data) {
				++applies;
				obs_source_update(static_cast<obs_source_t *>(o), data);
			}));
		// The view is also the context object, so the connection ends together with it.
		QObject::connect(view.get(), &OBSPropertiesView::Changed, view.get(), [this] { ++changes; });
		// Finishes the events queued while building, so that the tests find a settled form.
		drain();
		return view.get();
	}
	// Fetched anew on each use because a refresh can replace the layout; null if the top layout is
	// not a form.
	QFormLayout *form() { return qobject_cast<QFormLayout *>(view->TopLayout()); }

	void TearDown() override
	{
		// The view holds the source as a raw pointer, so it goes while the source is still there.
		// The alert handler is cleared because it may refer to local variables of the test that
		// has just ended.
		view.reset();
		vto::alerts::clearHandler();
		PropertiesTest::TearDown();
	}

	ListFn list;
	OBSSourceAutoRelease source;
	std::unique_ptr<VTOPropertiesView> view;
	int applies = 0;
	int changes = 0;
};

TEST_F(RowsTest, AnIntSliderShowsSliderGapAndSpinBoxAndCommitsOncePerChange)
{
	viewOf([] {
		obs_properties_t *props = obs_properties_create();
		obs_properties_add_int_slider(props, "slider", "Slider", 0, 50, 5);
		obs_properties_add_int(props, "plain", "Plain", 0, 50, 1);
		return props;
	});
	QWidget *spin = fieldOf(form(), "Slider");
	ASSERT_NE(spin, nullptr);
	QLayout *row = nullptr;
	// The slider row's field is a layout and not a widget, so the row is found by looking for the
	// field layout that contains the spin box.
	for (int i = 0; i < form()->rowCount(); ++i)
		if (QLayoutItem *item = form()->itemAt(i, QFormLayout::FieldRole);
		    item && item->layout() && item->layout()->indexOf(spin) >= 0)
			row = item->layout();
	ASSERT_NE(row, nullptr);
	ASSERT_EQ(row->count(), 3);
	auto *slider = qobject_cast<QSlider *>(row->itemAt(0)->widget());
	ASSERT_NE(slider, nullptr);
	ASSERT_NE(row->itemAt(1)->spacerItem(), nullptr);
	EXPECT_EQ(row->itemAt(1)->spacerItem()->sizeHint().width(), 20);
	EXPECT_EQ(row->itemAt(2)->widget(), spin);
	EXPECT_EQ(slider->pageStep(), 5);

	// The spin box follows the slider, but its own value change must not be reported too: the
	// count is 1, not 2.
	slider->setValue(25);
	EXPECT_EQ(qobject_cast<QSpinBox *>(spin)->value(), 25);
	EXPECT_EQ(changes, 1);
	qobject_cast<QSpinBox *>(spin)->setValue(30);
	EXPECT_EQ(slider->value(), 30);
	EXPECT_EQ(changes, 2);
	// Updates to the source can come later than the Changed signals, so the test waits for the
	// second one instead of comparing at once.
	ASSERT_TRUE(vto::test::waitUntil([&] { return applies == 2; }, 2s));
	EXPECT_EQ(obs_data_get_int(view->GetSettings(), "slider"), 30);

	QWidget *plain = fieldOf(form(), "Plain");
	ASSERT_NE(plain, nullptr);
	// Both rows have the same parent widget. One slider below it, already found in the first row,
	// means that the plain row has none.
	EXPECT_EQ(plain->parentWidget()->findChildren<QSlider *>().size(), 1) << "only the slider row has one";
}

TEST_F(RowsTest, FloatDecimalsFollowTheStep)
{
	struct Case {
		double step;
		int decimals;
	};
	// A step of 1.0 keeps the box's own 2 decimals.
	const Case cases[] = {{0.1, 1}, {0.25, 1}, {0.05, 2}, {0.01, 2}, {0.001, 3}, {0.0001, 4}, {1e-9, 8}, {1.0, 2}};
	// The expected numbers equal -log10(step) rounded up, with 8 as the most. For 0.25 that is
	// 0.6, so 1; for 0.05 it is 1.3, so 2; for 1e-9 it would be 9 and is held at 8.
	for (const Case &c : cases) {
		// Copied so that the builder can capture it by value: the fixture keeps the builder beyond
		// this pass of the loop.
		const double step = c.step;
		viewOf([step] {
			obs_properties_t *props = obs_properties_create();
			obs_properties_add_float(props, "f", "F", 0.0, 10.0, step);
			return props;
		});
		auto *spin = qobject_cast<QDoubleSpinBox *>(fieldOf(form(), "F"));
		ASSERT_NE(spin, nullptr);
		EXPECT_EQ(spin->decimals(), c.decimals) << step;
	}
}

TEST_F(RowsTest, DisabledNumberRowsDisableSpinBoxAndSlider)
{
	viewOf([] {
		obs_properties_t *props = obs_properties_create();
		obs_property_t *i = obs_properties_add_int_slider(props, "i", "I", 0, 10, 1);
		obs_property_t *f = obs_properties_add_float_slider(props, "f", "F", 0.0, 1.0, 0.1);
		obs_property_set_enabled(i, false);
		obs_property_set_enabled(f, false);
		return props;
	});
	for (const char *label : {"I", "F"}) {
		QWidget *spin = fieldOf(form(), label);
		ASSERT_NE(spin, nullptr);
		EXPECT_FALSE(spin->isEnabled()) << label;
	}
	// The number is asserted first because the loop over the sliders would also pass with an empty
	// list.
	ASSERT_EQ(view->Container()->findChildren<QSlider *>().size(), 2);
	for (QSlider *s : view->Container()->findChildren<QSlider *>())
		EXPECT_FALSE(s->isEnabled());
	for (QLabel *l : view->Container()->findChildren<QLabel *>())
		EXPECT_FALSE(l->isEnabled()) << l->text().toStdString();
}

// Delivers the whole text in one key press. QTest::keyClicks sends one character after another,
// which would split an emoji into its two halves.
void type_text(QLineEdit *edit, const QString &text)
{
	QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
	QCoreApplication::sendEvent(edit, &press);
}

TEST_F(RowsTest, ALengthLimitCutsAtACharacterAndTheStoredTextNeverExceedsIt)
{
	viewOf([] {
		obs_properties_t *props = obs_properties_create();
		obs_property_t *p = obs_properties_add_text(props, "name", "Name", OBS_TEXT_DEFAULT);
		// The limit counts UTF-16 units, the same units as QString::size(), and not visible
		// characters or UTF-8 bytes.
		vto_property_set_length_limit(props, p, 10);
		vto_property_set_placeholder(props, p, "Up to ten");
		return props;
	});
	auto *edit = qobject_cast<VTOLineEdit *>(fieldOf(form(), "Name"));
	ASSERT_NE(edit, nullptr);
	EXPECT_EQ(edit->placeholderText(), "Up to ten");
	edit->setFocus();
	QTest::keyClicks(edit, "abcdefghij");
	EXPECT_STREQ(obs_data_get_string(view->GetSettings(), "name"), "abcdefghij");
	// The eleventh letter is refused in the box and in the settings alike; the first ten stay
	// untouched.
	QTest::keyClicks(edit, "k");
	EXPECT_EQ(edit->text(), "abcdefghij");
	EXPECT_STREQ(obs_data_get_string(view->GetSettings(), "name"), "abcdefghij");

	// Nine letters and an emoji are eleven UTF-16 units: the emoji goes
	// whole, not half of it.
	edit->setText("abcdefghi");
	const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
	// Confirms the premise of the sums below: the four bytes become a surrogate pair, so this one
	// character uses two of the ten units.
	ASSERT_EQ(emoji.size(), 2);
	type_text(edit, emoji);
	EXPECT_EQ(edit->text(), "abcdefghi");
	const std::string stored = obs_data_get_string(view->GetSettings(), "name");
	EXPECT_EQ(stored, "abcdefghi");
	// Converted back to UTF-16 before measuring, since the stored string is UTF-8 and its byte
	// length may be greater.
	EXPECT_LE(QString::fromUtf8(stored.c_str()).size(), 10);

	// An emoji that fits is kept.
	edit->setText("abcdefgh");
	// Eight letters and two units make exactly ten, so the limit itself is still allowed.
	type_text(edit, emoji);
	EXPECT_EQ(QString::fromUtf8(obs_data_get_string(view->GetSettings(), "name")), "abcdefgh" + emoji);
}

TEST_F(RowsTest, InformationTextsNameTheirLabelsByKind)
{
	struct Case {
		obs_text_info_type type;
		const char *name;
	};
	const Case cases[] = {{OBS_TEXT_INFO_NORMAL, "infoLabel"},
			      {OBS_TEXT_INFO_WARNING, "warningLabel"},
			      {OBS_TEXT_INFO_ERROR, "errorLabel"}};
	for (const Case &c : cases) {
		const obs_text_info_type type = c.type;
		viewOf([type] {
			obs_properties_t *props = obs_properties_create();
			obs_property_t *p = obs_properties_add_text(props, "info", "Heading", OBS_TEXT_INFO);
			obs_property_text_set_info_type(p, type);
			obs_property_set_long_description(p, "Details");
			return props;
		});
		// The search goes by object name, which the heading and the text share; that is why one
		// property yields two labels.
		const QList<QLabel *> named = view->Container()->findChildren<QLabel *>(QString::fromLatin1(c.name));
		EXPECT_EQ(named.size(), 2) << c.name << ": the label and the text";
	}
}

TEST_F(RowsTest, InformationTextsShowValueDescriptionOrLongDescription)
{
	struct Case {
		const char *value;
		const char *longDescription;
		bool hasLabel;
		const char *text;
		bool helpIcon;
	};
	// With nothing else to show, the heading itself becomes the text and there is no label. A long
	// description takes the place of an empty value. When both exist, the value is the text and
	// the long description moves to the help icon.
	const Case cases[] = {
		{"", nullptr, false, "Heading", false},
		{"", "Details", true, "Details", false},
		{"Value", "Details", true, "Value", true},
	};
	for (const Case &c : cases) {
		// A copy for the builder to capture, as it is kept after this pass ends.
		const Case k = c;
		viewOf([k] {
			obs_properties_t *props = obs_properties_create();
			obs_property_t *p = obs_properties_add_text(props, "info", "Heading", OBS_TEXT_INFO);
			if (k.longDescription)
				obs_property_set_long_description(p, k.longDescription);
			return props;
		});
		// The value is set after the view was built, so the row shows it only once the refresh has
		// built it again.
		obs_data_set_string(view->GetSettings(), "info", c.value);
		view->RefreshProperties();
		QLabel *text = nullptr;
		QLabel *label = nullptr;
		for (QLabel *l : view->Container()->findChildren<QLabel *>(QStringLiteral("infoLabel"))) {
			int row = -1;
			QFormLayout::ItemRole role = QFormLayout::FieldRole;
			// Tells the two labels of the same name apart by position. A widget that is not
			// directly in the form, for example one inside a nested layout, gives row -1 and is
			// taken as the text.
			form()->getWidgetPosition(l, &row, &role);
			if (row >= 0 && role == QFormLayout::LabelRole)
				label = l;
			else
				text = l;
		}
		ASSERT_NE(text, nullptr) << c.value;
		EXPECT_EQ(text->text(), QString::fromUtf8(c.text));
		EXPECT_EQ(label != nullptr, c.hasLabel) << c.value;
		EXPECT_EQ(!view->Container()->findChildren<VTOHelpIcon *>().isEmpty(), c.helpIcon);
		EXPECT_FALSE(text->openExternalLinks()) << "links open only after the question";
	}
}

TEST_F(RowsTest, InformationLinksOpenOnlyWebAddressesAndOnlyAfterYes)
{
	viewOf([] {
		obs_properties_t *props = obs_properties_create();
		obs_properties_add_text(props, "info", "Heading", OBS_TEXT_INFO);
		return props;
	});
	obs_data_set_string(view->GetSettings(), "info", "<a href=\"https://127.0.0.1/help\">help</a>");
	view->RefreshProperties();
	QLabel *text = nullptr;
	for (QLabel *l : view->Container()->findChildren<QLabel *>(QStringLiteral("infoLabel")))
		if (l->text().contains("href"))
			text = l;
	ASSERT_NE(text, nullptr);
	UrlRecorder recorder;
	// All four schemes are redirected, including those that must be refused: an address opened
	// wrongly is recorded, and no real browser or file manager starts.
	for (const char *scheme : {"https", "http", "file", "ftp"})
		QDesktopServices::setUrlHandler(scheme, &recorder, "open");
	int asked = 0;
	int answer = QDialogButtonBox::No;
	// The answer is captured by reference, so changing the variable later turns the same handler
	// from No to Yes.
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &) {
		++asked;
		return answer;
	});

	// Emitting the signal directly stands for a click on a link. These schemes must be turned down
	// before the question, so the count of questions stays at 0.
	emit text->linkActivated("file:///etc/passwd");
	emit text->linkActivated("ftp://127.0.0.1/x");
	emit text->linkActivated("javascript:alert(1)");
	EXPECT_EQ(asked, 0);
	EXPECT_TRUE(recorder.opened.isEmpty());

	emit text->linkActivated("https://127.0.0.1/help");
	EXPECT_EQ(asked, 1);
	EXPECT_TRUE(recorder.opened.isEmpty()) << "No opens nothing";
	answer = QDialogButtonBox::Yes;
	emit text->linkActivated("https://127.0.0.1/help");
	EXPECT_EQ(asked, 2);
	ASSERT_EQ(recorder.opened.size(), 1);
	EXPECT_EQ(recorder.opened.front(), QUrl("https://127.0.0.1/help"));
	// The handlers belong to the whole process and the recorder is local to this test, so they are
	// removed before it goes away.
	for (const char *scheme : {"https", "http", "file", "ftp"})
		QDesktopServices::unsetUrlHandler(scheme);
}

TEST_F(RowsTest, ThePasswordButtonReadsShowWhileHiddenAndHideWhileShown)
{
	viewOf([] {
		obs_properties_t *props = obs_properties_create();
		obs_properties_add_text(props, "key", "Key", OBS_TEXT_PASSWORD);
		return props;
	});
	// The list has one property, so the only line edit and the only button are those of the
	// password row.
	auto *edit = view->Container()->findChild<VTOLineEdit *>();
	auto *button = view->Container()->findChild<QPushButton *>();
	ASSERT_TRUE(edit && button);
	EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
	EXPECT_EQ(button->text(), lookup_text("Show"));
	button->click();
	EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
	EXPECT_EQ(button->text(), lookup_text("Hide"));
	button->click();
	EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
	EXPECT_EQ(button->text(), lookup_text("Show"));
	// Typed while the text is masked: the echo mode affects the display, and the settings receive
	// the characters themselves.
	QTest::keyClicks(edit, "s3");
	EXPECT_STREQ(obs_data_get_string(view->GetSettings(), "key"), "s3");
}

TEST_F(RowsTest, AMonospaceMultiLineTextUsesTheFixedFont)
{
	viewOf([] {
		obs_properties_t *props = obs_properties_create();
		obs_property_t *p = obs_properties_add_text(props, "script", "Script", OBS_TEXT_MULTILINE);
		obs_property_text_set_monospace(p, true);
		obs_properties_add_text(props, "notes", "Notes", OBS_TEXT_MULTILINE);
		return props;
	});
	auto *script = qobject_cast<OBSPlainTextEdit *>(fieldOf(form(), "Script"));
	auto *notes = qobject_cast<OBSPlainTextEdit *>(fieldOf(form(), "Notes"));
	ASSERT_TRUE(script && notes);
	const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
	// The font is looked for in the style sheet, which is where the row sets it; the second box
	// shows that the family is absent without the monospace flag.
	EXPECT_TRUE(script->styleSheet().contains(fixed)) << script->styleSheet().toStdString();
	EXPECT_FALSE(notes->styleSheet().contains("font-family"));
	// A line break must reach the settings as it is, since the text has more than one line.
	script->setPlainText("line 1\nline 2");
	EXPECT_STREQ(obs_data_get_string(view->GetSettings(), "script"), "line 1\nline 2");
}

TEST_F(RowsTest, APathDialogStartsAtTheDefaultPathAndCancelCommitsNothing)
{
	const QString start = vto::test::makeTempDir("start");
	// The builder captures this string by value, so the pointer from c_str() is valid whenever the
	// list is built.
	const std::string startPath = start.toStdString();
	viewOf([startPath] {
		obs_properties_t *props = obs_properties_create();
		obs_properties_add_path(props, "folder", "Folder", OBS_PATH_DIRECTORY, nullptr, startPath.c_str());
		return props;
	});
	auto *edit = view->Container()->findChild<VTOLineEdit *>();
	auto *browse = view->Container()->findChild<QPushButton *>();
	ASSERT_TRUE(edit && browse);
	EXPECT_TRUE(edit->isReadOnly());
	EXPECT_EQ(browse->property("themeID").toString(), "settingsButtons");

	QString shownAt;
	bool seen = false;
	// The click on the browse button does not return while the modal dialog is open. The timer
	// fires inside the dialog's own event loop, and there it can inspect and cancel the dialog.
	QTimer poll;
	poll.setInterval(20);
	QObject::connect(&poll, &QTimer::timeout, [&] {
		auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
		// The dialog may not be up at the first tick; the timer just tries again 20 ms later.
		if (!dialog)
			return;
		seen = true;
		shownAt = dialog->directory().absolutePath();
		dialog->reject();
	});
	poll.start();
	// A way out: after ten seconds any modal window is closed, so the test fails at the assertion
	// on seen instead of hanging.
	QTimer limit;
	limit.setSingleShot(true);
	QObject::connect(&limit, &QTimer::timeout, [] {
		if (QWidget *modal = QApplication::activeModalWidget())
			modal->close();
	});
	limit.start(10000);
	browse->click();
	poll.stop();
	ASSERT_TRUE(seen);
	EXPECT_EQ(shownAt, QDir(start).absolutePath());
	EXPECT_EQ(changes, 0);
	// The change count is checked right away, but an apply could still be queued, so events run
	// before that one is compared.
	drain();
	EXPECT_EQ(applies, 0);
	EXPECT_STREQ(obs_data_get_string(view->GetSettings(), "folder"), "");
	EXPECT_TRUE(edit->text().isEmpty());
}

TEST_F(RowsTest, APathPickedWhileTheFormIsRebuiltReachesTheSettingsAndTheRowShown)
{
	// What may reach the view while the modal dialog runs its event loop.
	struct Case {
		const char *what;
		std::function<void(VTOPropertiesView *)> meanwhile;
	};
	// The first entry names the base class, so it runs that class's refresh and not one
	// VTOPropertiesView may have under the same name.
	const Case cases[] = {
		{"a refresh", [](VTOPropertiesView *v) { v->OBSPropertiesView::RefreshProperties(); }},
		{"a reload", [](VTOPropertiesView *v) { v->ReloadProperties(); }},
	};
	const QString picked = QDir(vto::test::makeTempDir("picked")).absolutePath();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		view.reset();
		viewOf([] {
			obs_properties_t *props = obs_properties_create();
			obs_properties_add_path(props, "folder", "Folder", OBS_PATH_DIRECTORY, nullptr, nullptr);
			return props;
		});
		// The counters continue from the previous case, so each pass starts them at zero.
		changes = 0;
		applies = 0;
		auto *browse = view->Container()->findChild<QPushButton *>();
		ASSERT_NE(browse, nullptr);
		bool answered = false;
		QTimer poll;
		poll.setInterval(20);
		QObject::connect(&poll, &QTimer::timeout, [&] {
			auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
			// Acts once only. The timer can fire again before the dialog has closed, and a second
			// rebuild would blur what the case tests.
			if (!dialog || answered)
				return;
			// Set before the rebuild, so that a tick arriving during it returns at once.
			answered = true;
			// Rebuilds the form while the click that opened the dialog is still in progress, so
			// the picked path has to find its way without relying on the old row's widgets.
			c.meanwhile(view.get());
			// The folder shown, nothing selected in it, is what a folder
			// dialog answers. Selecting the folder by its path instead
			// races with the file model, which lists the parent folder on a
			// thread of its own and may answer the parent.
			dialog->setDirectory(picked);
			// accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
			// the file dialog's own version still runs.
			static_cast<QDialog *>(dialog)->accept();
		});
		poll.start();
		QTimer limit;
		limit.setSingleShot(true);
		QObject::connect(&limit, &QTimer::timeout, [] {
			if (QWidget *modal = QApplication::activeModalWidget())
				modal->close();
		});
		limit.start(10000);
		browse->click();
		poll.stop();
		ASSERT_TRUE(answered);
		// Both sides are compared as absolute paths, so differences in notation do not matter.
		EXPECT_EQ(QDir(QString::fromUtf8(obs_data_get_string(view->GetSettings(), "folder"))).absolutePath(),
			  picked);
		EXPECT_EQ(changes, 1);
		drain();
		// Looks for the edit box only now, because the rebuild replaced the row; it is the new one
		// that must show the path.
		auto *edit = view->Container()->findChild<VTOLineEdit *>();
		ASSERT_NE(edit, nullptr);
		EXPECT_EQ(QDir(edit->text()).absolutePath(), picked);
		// One pick leads to one update of the source, with the rebuild in between adding none by
		// the time it arrives.
		ASSERT_TRUE(vto::test::waitUntil([&] { return applies == 1; }, 2s));
	}
}

} // namespace
} // namespace obsui_test

#include "properties-rows-test.moc"
