// The contact-us dialog over a real main window: its limits, the question
// prefix, the send to the local back end with its answers, a send held back
// while the studio closes, the diagnostics file, and the error alert's link.

#include "menu-fixture.hpp"

#include "frontend-api/RUZOriravAPI.h"
#include "frontend-api/VTOContactView.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "locale.hpp"
#include "main/launcher-arguments.hpp"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/frontend-callbacks.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/VTOKeyState.h>
#include <velto-backend/backend.h>

#include <obs.hpp>
#include <util/config-file.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace contact_test {
namespace {

// Drives the contact dialog over a running studio and checks what it shows and what the local back
// end receives. The file dialog is replaced by a hook that returns nextPick and counts its runs,
// so attach() sets the list and clicks the button. The user is signed in twice with one token, at
// the back end in SetUp() and in the studio in start(), which the fixture's cases call first.
// Clicks on the send button return when the send is over, so most results are read straight after;
// the held send is driven from timers and steps instead.
constexpr qint64 k_mib = 1024 * 1024;

// A file of exactly size bytes.
QString make_file(const QString &dir, const QString &name, qint64 size)
{
	const QString path = dir + QLatin1Char('/') + name;
	QFile file(path);
	EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
	// Writes at most 64 bytes and lets resize() make up the rest, so a 12 MiB file costs no 12 MiB
	// buffer. A size of 10 writes just 10 bytes.
	file.write(QByteArray(int(std::min<qint64>(size, 64)), 'v'));
	file.resize(size);
	return path;
}

// The permission bits as the system keeps them.
int posix_mode(const QString &path)
{
	// Follows links and keeps the set-id and sticky bits, so a comparison with 0600 also fails on
	// an extra bit. The -1 for a failed call equals no real mode.
	struct stat info {};
	if (::stat(QFile::encodeName(path).constData(), &info) != 0)
		return -1;
	return int(info.st_mode & 07777);
}

// Adds the attachment folder, the picker hook and the signed-in user to the menu fixture, which
// supplies the studio, the back end and the recorded alerts.
class ContactTest : public menu_test::MenuTest {
protected:
	void SetUp() override
	{
		MenuTest::SetUp();
		// The token must be the one start() gives the studio: it travels in the cookie of the
		// upload.
		ASSERT_TRUE(backend.signInAs("asker@example.org", "tok-asker-31"));
		files = vto::test::makeTempDir("attachments");
		// The hook captures this fixture, which is why TearDown() takes it out again before the
		// fixture goes.
		VTOContactView::setFilePicker([this](QWidget *, const QString &, const QString &) {
			++pickerRuns;
			return nextPick;
		});
	}
	void TearDown() override
	{
		VTOContactView::setFilePicker({});
		MenuTest::TearDown();
	}
	// The studio, its user signed in: the inquiry goes out as that user.
	void start()
	{
		// The base brings the studio up first; the token is set on the running studio.
		MenuTest::start();
		VTOLoginUserInfo::instance()->updateTokenInfo(QJsonObject{{"token", "tok-asker-31"}}, {});
	}

	// A dialog on screen over the studio.
	std::unique_ptr<VTOContactView> open(const QString &message = QString())
	{
		// The studio is the Qt parent, but the pointer returned owns the dialog. Deleting a child
		// takes it off its parent's list, so it is not deleted twice as long as it goes before the
		// studio, which holds for a case's locals.
		auto view = std::make_unique<VTOContactView>(message, QString(), studio.data());
		view->show();
		EXPECT_TRUE(vto::test::waitUntil([&] { return view->isVisible(); }, 5s));
		return view;
	}
	// Looks the button up by its object name in the form. Callers use the result without a null
	// check, so the names here have to follow the form's.
	static QPushButton *button(VTOContactView &view, const char *name)
	{
		return view.findChild<QPushButton *>(name);
	}
	static QString tip(VTOContactView &view) { return view.findChild<QLabel *>("inquryTipLabel")->text(); }
	void fill(VTOContactView &view, const QString &email, const char *type)
	{
		view.findChild<QLineEdit *>("emailLineEdit")->setText(email);
		// A real click, so the choice runs through the button's signals as a user's would; a null
		// type leaves the choice as it is.
		if (type)
			view.findChild<QRadioButton *>(type)->click();
	}
	void attach(VTOContactView &view, const QStringList &paths)
	{
		// Set before the click, because the hook reads it while the click is being handled.
		nextPick = paths;
		button(view, "fileButton")->click();
	}
	// One pass over the pending events, so that whatever an edit has queued has run before the
	// next check.
	static void settle() { QCoreApplication::processEvents(); }

	QString files;
	QStringList nextPick;
	int pickerRuns = 0;
};

TEST_F(ContactTest, AttachmentLimitsAndTheSendRule)
{
	start();
	const QString png = make_file(files, "shot.png", 1000);
	const QString upper = make_file(files, "SHOT.PNG", 1000);
	const QString nine = make_file(files, "nine.mp4", 9 * k_mib);
	const QString twelve = make_file(files, "twelve.mov", 12 * k_mib);
	const QString tenZip = make_file(files, "logs.zip", 10 * k_mib);
	const QString exe = make_file(files, "tool.exe", 10);

	{
		auto view = open();
		fill(*view, "me@example.com", "radioButtonTypeError");
		// The address and the type are filled in at this point, so the missing content alone keeps
		// the button disabled.
		EXPECT_FALSE(button(*view, "sendButton")->isEnabled()) << "no question and no file";
		attach(*view, {png});
		EXPECT_EQ(view->attachments().size(), 1);
		EXPECT_TRUE(button(*view, "sendButton")->isEnabled()) << "one file is enough";
	}
	// One row: the files attached beforehand, the files picked next, the number attached in the
	// end and the tip then shown.
	struct Case {
		const char *what;
		QStringList before, pick;
		int attached;
		const char *tipKey; // null: the tip is empty
	};
	// Two attached and three picked make 5, above the four allowed, and the whole pick is dropped
	// instead of filling up to 4. The sum 9 + 12 = 21 MiB exceeds 20, so neither file is taken. In
	// the mixed picks only the offending file is left out: the zip is refused at exactly 10 MiB,
	// and the png beside it stays. The same path given twice counts as two files.
	const Case cases[] = {
		{"3 picked with 2 attached", {png, png}, {png, png, png}, 2, "Contact.File.Max.Count"},
		{"9 and 12 MiB", {}, {nine, twelve}, 0, "Contact.Report.File.Max20M"},
		{"a png and a 10 MiB zip", {}, {png, tenZip}, 1, "Contact.Report.File.Max10M"},
		{"an upper-case suffix", {}, {upper}, 1, nullptr},
		{"a type not taken", {}, {exe, png}, 1, "Contact.File.Format.Error"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// A new dialog for each row, so no tip or attachment carries over from the row before.
		auto view = open();
		if (!c.before.isEmpty())
			attach(*view, c.before);
		attach(*view, c.pick);
		EXPECT_EQ(view->attachments().size(), c.attached);
		EXPECT_EQ(tip(*view), c.tipKey ? lookup_text(c.tipKey) : QString());
	}

	// A long name is elided in a chip of the name's width bound plus its fixed part.
	{
		const QString longName = make_file(files, QString(120, QLatin1Char('n')) + ".png", 10);
		auto view = open();
		attach(*view, {longName, png});
		const auto chips = view->findChildren<VTOFileItemView *>();
		ASSERT_EQ(chips.size(), 2);
		// The search follows the object tree, not the numbering, so the chip of the long name is
		// picked by its index.
		VTOFileItemView *first = chips[0]->index() == 0 ? chips[0] : chips[1];
		EXPECT_EQ(first->width(), VTOFileItemView::k_name_width + VTOFileItemView::k_fixed_width);
		EXPECT_TRUE(first->findChild<QLabel *>("fileNameLabel")->text().endsWith(QChar(0x2026)));
		QPushButton *remove = first->findChild<QPushButton *>("deleteIcon");
		remove->click();
		// The chip's widget need not be gone when click() returns, so its disappearance is waited
		// for.
		EXPECT_TRUE(
			vto::test::waitUntil([&] { return view->findChildren<VTOFileItemView *>().size() == 1; }, 5s));
		ASSERT_EQ(view->attachments().size(), 1);
		EXPECT_EQ(view->attachments()[0].fileName(), "shot.png");
		EXPECT_EQ(view->findChildren<VTOFileItemView *>()[0]->index(), 0) << "the chips are numbered again";
	}

	// With four attached the file dialog does not open.
	auto view = open();
	attach(*view, {png, png, png, png});
	// The count before the fifth file: an unchanged value shows that the hook was not called, and
	// so that no dialog would have opened.
	const int runs = pickerRuns;
	attach(*view, {png});
	EXPECT_EQ(pickerRuns, runs);
	EXPECT_EQ(view->attachments().size(), 4);
	EXPECT_EQ(tip(*view), lookup_text("Contact.File.Max.Count"));
}

// Checks that the kept first line survives edits to the document and that the question stops at
// 5000 characters.
TEST_F(ContactTest, TheQuestionKeepsItsPrefixAndItsLength)
{
	start();
	auto view = open("Error 42");
	auto *edit = view->findChild<QTextEdit *>("textEdit");
	ASSERT_NE(edit, nullptr);
	ASSERT_EQ(view->question(), "Error 42\n");

	// Changes the document through a cursor of its own, without key events, so a guard that only
	// watched the keyboard would fail here. The pass over the events gives the dialog time to put
	// the text right.
	const auto editAt = [&](int position, const std::function<void(QTextCursor &)> &change) {
		QTextCursor cursor(edit->document());
		cursor.setPosition(position);
		change(cursor);
		settle();
	};
	// The prefix's last character, one inside it, and the line break after it.
	for (int position : {8, 3, 9}) {
		editAt(position, [](QTextCursor &c) { c.deletePreviousChar(); });
		EXPECT_EQ(view->question(), "Error 42\n") << "deleting before " << position;
	}
	editAt(9, [](QTextCursor &c) { c.insertText("my words"); });
	EXPECT_EQ(view->question(), "Error 42\nmy words");

	auto plain = open();
	auto *text = plain->findChild<QTextEdit *>("textEdit");
	QTextCursor cursor(text->document());
	cursor.insertText(QString(5000, QLatin1Char('q')));
	settle();
	ASSERT_EQ(plain->question().size(), 5000);
	cursor.movePosition(QTextCursor::End);
	// This would be character 5001; the text has to return to the 5000 it had.
	cursor.insertText("!");
	settle();
	EXPECT_EQ(plain->question(), QString(5000, QLatin1Char('q')));
}

TEST(ContactEmail, ThePatternTakesLongFinalLabels)
{
	// The label after the last dot needs at least two letters and nothing else: "photography" with
	// its 11 passes, "c" is too short and "c0m" has a digit. "localhost" has no dot at all, and
	// two dots in a row are refused before the at sign.
	const struct {
		const char *address;
		bool valid;
	} cases[] = {
		{"me@example.com", true},
		{"first.last+tag@mail.example.org", true},
		{"me@studio.photography", true},
		{"me@localhost", false},
		{"me@example.c", false},
		{"me@example.c0m", false},
		{"two..dots@example.com", false},
		{"no-at.example.com", false},
		{"", false},
	};
	for (const auto &c : cases)
		EXPECT_EQ(VTOContactView::isEmailValid(QString::fromLatin1(c.address)), c.valid) << c.address;
}

TEST_F(ContactTest, TheEmailTipShowsWhenEditingFinishesAndGoesWithTheNextKey)
{
	start();
	auto view = open();
	auto *email = view->findChild<QLineEdit *>("emailLineEdit");
	auto *tipLabel = view->findChild<QLabel *>("emailTipLabel");
	email->setText("me@localhost");
	// setText() does not emit this signal, which Qt sends on Return or loss of focus, so the case
	// emits it by hand.
	emit email->editingFinished();
	EXPECT_TRUE(tipLabel->isVisible());
	// The address is still not valid with the dot added, so the tip goes because the text changed
	// and not because it became right.
	email->setText("me@localhost.");
	EXPECT_FALSE(tipLabel->isVisible());
}

TEST_F(ContactTest, AltF4HeldDoesNotCloseTheDialog)
{
	start();
	// Tracking has to be on before the first key event, or the held keys would go unnoticed.
	vto_track_key_state();
	auto view = open();
	const auto key = [&](QEvent::Type type, Qt::Key k, Qt::KeyboardModifiers modifiers) {
		QKeyEvent event(type, k, modifiers);
		QApplication::sendEvent(view.get(), &event);
	};
	key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
	key(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
	// Stands for the close request that the window system sends for Alt+F4 while both keys are
	// down.
	view->close();
	EXPECT_TRUE(view->isVisible()) << "Alt+F4 is ignored";
	key(QEvent::KeyRelease, Qt::Key_F4, Qt::AltModifier);
	key(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
	// Drops any key still recorded as held, so that the next close, and the cases after this one,
	// do not look like Alt+F4.
	vto_reset_key_state();
	view->close();
	EXPECT_FALSE(view->isVisible()) << "any other close goes on";
}

TEST(ContactCodes, QuestionAndServiceTypesAndRefusals)
{
	// Types 0 to 2 have codes of their own; 3 and any number outside the range, such as 7 or -1,
	// fall back to "ET".
	const struct {
		int type;
		const char *code;
	} questions[] = {{0, "ER"}, {1, "FS"}, {2, "UI"}, {3, "ET"}, {7, "ET"}, {-1, "ET"}};
	for (const auto &c : questions)
		EXPECT_EQ(vto_contact_question_code(c.type), c.code) << c.type;

	// 11 cloud B2B, 5 the video service, 0 custom RTMP, 1 YouTube.
	const struct {
		QList<int> services;
		const char *code;
	} services[] = {{{11, 5}, "B2B"}, {{5}, "IHS"},    {{6}, "IHS"}, {{8}, "IHS"},
			{{0, 10}, "IHS"}, {{0, 1}, "ETC"}, {{}, "ETC"}};
	// The order of the rules shows in the mixed lists: 11 wins over 5, and 0 counts as "IHS" next
	// to 10 but not next to 1. An empty list gives "ETC".
	for (const auto &c : services)
		EXPECT_EQ(vto_contact_service_code(c.services), c.code);

	// Three codes have a result of their own. A 0, or a number not in the table such as 500,
	// becomes the general failure.
	const struct {
		int code;
		vto_upload_file_result_t result;
	} refusals[] = {{1001, VTO_UPLOAD_FILE_EMAIL_REFUSED},
			{1203, VTO_UPLOAD_FILE_FORMAT_REFUSED},
			{1200, VTO_UPLOAD_FILE_TOO_MANY},
			{0, VTO_UPLOAD_FILE_FAILED},
			{500, VTO_UPLOAD_FILE_FAILED}};
	for (const auto &c : refusals)
		EXPECT_EQ(vto_contact_result_of_code(c.code), c.result) << c.code;
}

TEST_F(ContactTest, ASendCarriesTheFieldsInOrderSignedAndClosesOnSuccess)
{
	start();
	const QString png = make_file(files, "shot.png", 2000);
	auto view = open();
	fill(*view, "reply@example.photography", "radioButtonTypeConsult");
	attach(*view, {png});
	button(*view, "sendButton")->click();

	// No wait is needed: the click returned only after the answer had been handled.
	const auto received = backend.requestsTo(vto::backend::Backend::contactPath());
	ASSERT_EQ(received.size(), 1);
	EXPECT_EQ(received[0].method, "POST");
	EXPECT_TRUE(received[0].signatureOk);
	EXPECT_EQ(received[0].headers.value("cookie"), "QUIB_SES=tok-asker-31");
	const auto parts = vto::backend::multipartParts(received[0].body, received[0].headers.value("content-type"));
	QStringList names;
	for (const auto &part : parts)
		names << part.name;
	// The field name of the files appears twice: first the file picked, then the diagnostics file
	// that the dialog adds by itself.
	EXPECT_EQ(names, (QStringList{"attachedFiles", "attachedFiles", "replyEmailAddress", "questionType",
				      "serviceType", "question"}));
	// Ends the case on a wrong count, since the checks below index the list directly.
	ASSERT_EQ(parts.size(), 6);
	EXPECT_EQ(parts[0].fileName, "shot.png");
	EXPECT_EQ(parts[0].data, vto::test::readFile(png));
	EXPECT_EQ(parts[1].fileName, "userInfo.txt");
	EXPECT_TRUE(parts[1].data.startsWith("Base Info:\n  VeltoCast Version: ")) << parts[1].data.left(80).data();
	EXPECT_EQ(parts[2].data, "reply@example.photography");
	EXPECT_EQ(parts[3].data, "UI");
	EXPECT_EQ(parts[4].data, "ETC") << "a studio without channels";
	// No question was typed; the field is sent all the same, with an empty value.
	EXPECT_EQ(parts[5].data, "");

	EXPECT_FALSE(view->isVisible());
	EXPECT_EQ(view->result(), QDialog::Accepted);
	// A successful send stores the reply address in the global configuration, from which the next
	// dialog fills its field.
	EXPECT_STREQ(config_get_string(app->GlobalConfig(), "BasicWindow", "ContactEmail"),
		     "reply@example.photography");
	EXPECT_TRUE(alerts.empty());
	EXPECT_EQ(open()->findChild<QLineEdit *>("emailLineEdit")->text(), "reply@example.photography")
		<< "the next dialog starts with the stored address";
}

TEST_F(ContactTest, RefusalsShowTheirAlertAndKeepTheInput)
{
	start();
	const QString png = make_file(files, "shot.png", 2000);
	// The first three rows carry a code in a JSON body and get the alert for it. The last answers
	// 500 with HTML, which holds no code, and falls to the general network alert.
	const struct {
		int status;
		QByteArray body;
		const char *alertKey;
	} cases[] = {
		{400, R"({"code":1001})", "Contact.Email.Format.Error"},
		{400, R"({"code":1203})", "Contact.File.Format.Error"},
		{400, R"({"code":1200})", "Contact.File.Max.Count"},
		{500, "<html>down</html>", "Contact.Check.Network.Error"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.alertKey);
		// Scripted anew in each round, before the click, so the upload of this row meets the
		// answer of this row.
		backend.script(vto::backend::Backend::contactPath(), {{c.status, c.body}});
		alerts.clear();
		auto view = open();
		fill(*view, "me@example.com", "radioButtonTypeOther");
		attach(*view, {png});
		view->findChild<QTextEdit *>("textEdit")->setPlainText("It froze");
		settle();
		button(*view, "sendButton")->click();
		// The alert is raised while the click is being handled, so it is already recorded here; a
		// second one would fail the count.
		ASSERT_EQ(alerts.size(), 1u);
		EXPECT_EQ(alerts[0].kind, "warning");
		EXPECT_EQ(alerts[0].title, lookup_text("Alert.Title"));
		EXPECT_EQ(alerts[0].message, lookup_text(c.alertKey));
		EXPECT_TRUE(view->isVisible());
		EXPECT_EQ(view->attachments().size(), 1);
		EXPECT_EQ(view->question(), "It froze");
		// Looks for the widget itself, so an overlay that was only hidden would fail too.
		EXPECT_EQ(view->findChild<QWidget *>("loadingBG"), nullptr) << "the overlay is gone";
	}

	// The slot itself: any other type is "ET"; no file still sends the field.
	backend.clearScripts();
	vto_frontend_callbacks *table = vto_frontend_get_callbacks();
	ASSERT_NE(table, nullptr);
	// Called without the dialog, so no diagnostics file is added: one empty "attachedFiles" field
	// and the four text fields make the 5 parts below.
	EXPECT_EQ(table->vto_upload_contactus_files(VTO_CONTACTUS_QUESTION_TYPE(7), "me@example.com", "q", {}),
		  VTO_UPLOAD_FILE_SUCCESS);
	// The rows above have left their own requests at this path, so the newest one is taken.
	const auto last = backend.requestsTo(vto::backend::Backend::contactPath()).last();
	const auto parts = vto::backend::multipartParts(last.body, last.headers.value("content-type"));
	ASSERT_EQ(parts.size(), 5);
	EXPECT_EQ(parts[0].name, "attachedFiles");
	EXPECT_FALSE(parts[0].isFile);
	EXPECT_EQ(parts[2].data, "ET");
}

TEST_F(ContactTest, AHeldSendCoversTheFormTakesOneClickAndEndsWithTheStudio)
{
	start();
	constexpr int k_timeout_ms = 4000;
	// The held answer does not come by itself, so the request's own timeout bounds the wait, and a
	// short one keeps the case short.
	vto::http::setStandardTimeout(k_timeout_ms);
	// The answer would be a success, but it is held back, which keeps the dialog inside its send
	// while the studio closes.
	backend.script(vto::backend::Backend::contactPath(), {{200, "{}", 0, true}});
	// These pointers turn null when their object is deleted, so the end of the case can see that
	// the main window is really gone.
	QPointer<VTOMainView> frameAlive(frame.data());
	QPointer<VTOContactView> view;
	bool returned = false;
	bool covered = false;
	QElapsedTimer clock;
	// The menu's path: the dialog runs modal until the studio ends it.
	QTimer::singleShot(0, qApp, [&] {
		// Blocks until the modal dialog ends, so it is started from the event loop, and "returned"
		// turns true only after that.
		studio->on_actionContactUs_triggered();
		returned = true;
	});
	const bool finished =
		run({{"the dialog opens",
		      [&] {
			      // Null while no contact dialog is active; the step then reports false and is
			      // tried again.
			      view = qobject_cast<VTOContactView *>(QApplication::activeModalWidget());
			      if (!view)
				      return false;
			      fill(*view, "me@example.com", "radioButtonTypeAdvice");
			      view->findChild<QTextEdit *>("textEdit")->setPlainText("Please help");
			      return true;
		      }},
		     {"send",
		      [&] {
			      // The click does not come back while the answer is held. Posting it lets this
			      // step finish, so the next ones run inside the send's own event loop.
			      QTimer::singleShot(0, view, [&] { button(*view, "sendButton")->click(); });
			      return true;
		      }},
		     {"the back end holds the send", [&] { return backend.heldCount() == 1; }},
		     {"a second click",
		      [&] {
			      QWidget *overlay = view->findChild<QWidget *>("loadingBG");
			      // The overlay has to match the rectangle of the content exactly, so no part of
			      // the form stays uncovered.
			      covered =
				      overlay && overlay->isVisible() && overlay->geometry() == view->content()->rect();
			      // Its effect is checked in the next step, where the back end must still have
			      // just one request.
			      button(*view, "sendButton")->click();
			      return true;
		      }},
		     {"the studio closes",
		      [&] {
			      EXPECT_EQ(backend.requestsTo(vto::backend::Backend::contactPath()).size(), 1)
				      << "a second click sends nothing";
			      // Started right before the exit, so that the time measured is how long closing
			      // takes with a send under way.
			      clock.start();
			      studio->getExitAction()->trigger();
			      return true;
		      }},
		     {"the send and the dialog end", [&] { return returned; }}},
		    std::chrono::milliseconds(k_timeout_ms + 20000));
	ASSERT_TRUE(finished);
	EXPECT_TRUE(covered) << "the overlay covers the form";
	// The limit is the request's timeout of 4000 ms plus 2000 ms for the rest, 6000 ms in all.
	EXPECT_LT(clock.elapsed(), k_timeout_ms + 2000);
	// The main window may be deleted later than the dialog returns, so it gets its own wait.
	EXPECT_TRUE(vto::test::waitUntil([&] { return frameAlive.isNull(); }, 20s));
}

TEST_F(ContactTest, TheDiagnosticsFileDescribesScenesAudioAndVideoPrivately)
{
	start();
	const QString temp = vto::test::makeTempDir("tmp-root");
	// Gives the temporary files a folder of their own, so the listing at the end can demand
	// exactly one entry.
	qputenv("TMPDIR", temp.toUtf8());
	// Left to the harness, because an ASSERT can leave the body early and the variable would reach
	// the next case.
	vto::test::atCaseEnd([] { qunsetenv("TMPDIR"); });

	OBSSceneAutoRelease scene = obs_scene_create("Contact Golden");
	OBSSourceAutoRelease a = obs_source_create("color_source", "Colour A", nullptr, nullptr);
	OBSSourceAutoRelease b = obs_source_create("color_source", "Colour B", nullptr, nullptr);
	OBSSourceAutoRelease m = obs_source_create("color_source", "Colour M", nullptr, nullptr);
	// Colour A goes in before Colour B, and the group keeps that order in the text expected below.
	obs_sceneitem_t *pair[] = {obs_scene_add(scene, a), obs_scene_add(scene, b)};
	obs_scene_insert_group(scene, "Pair", pair, 2);
	obs_scene_add(scene, m);
	// Only this source is monitored, so the audio line is expected under Colour M and not under
	// the two in the group.
	obs_source_set_monitoring_type(m, OBS_MONITORING_TYPE_MONITOR_AND_OUTPUT);
	// A factor of 1.0 is 20 * log10(1) = 0 dB, the "0 db" of the expected text.
	obs_source_set_volume(m, 1.0f);
	// Removed while the case still holds the scene: at the case's end the
	// studio had let go of it and the scene could be gone already.
	struct RemovedAtTheEnd {
		obs_source_t *source;
		~RemovedAtTheEnd() { obs_source_remove(source); }
	} removed{obs_scene_get_source(scene)};

	obs_video_info original{};
	// The settings are kept because the checks below reset the video output, which every later
	// case in the process shares.
	ASSERT_TRUE(obs_get_video_info(&original));
	const auto videoLines = [](video_format format, video_colorspace space) {
		obs_video_info ovi{};
		// Starts from the current settings and changes the format and the colour space alone.
		obs_get_video_info(&ovi);
		ovi.output_format = format;
		ovi.colorspace = space;
		EXPECT_EQ(obs_reset_video(&ovi), OBS_VIDEO_SUCCESS);
		const QString text = VTOContactView::userInfoText();
		const qsizetype at = text.indexOf("  Format: ");
		// Fields 0 to 1 are the format line and the one after it; the empty string for a missing
		// line fails the comparison.
		return at < 0 ? QString() : text.mid(at).section('\n', 0, 1);
	};
	// RGBA carries no YUV data, hence "None"; the default colour space of the third check reads as
	// Rec. 709.
	EXPECT_EQ(videoLines(VIDEO_FORMAT_RGBA, VIDEO_CS_709), "  Format: RGBA\n  YUV Mode: None");
	EXPECT_EQ(videoLines(VIDEO_FORMAT_NV12, VIDEO_CS_709), "  Format: NV12\n  YUV Mode: Rec. 709/Partial");
	EXPECT_EQ(videoLines(VIDEO_FORMAT_I444, VIDEO_CS_DEFAULT), "  Format: I444\n  YUV Mode: Rec. 709/Partial");
	obs_reset_video(&original);

	const QString text = VTOContactView::userInfoText();
	const QString id = QString::fromUtf8(obs_source_get_id(a));
	// Each level is indented by two more spaces: the scene by 2, its items by 4, the items of the
	// group by 6. The id is asked from the source instead of written out.
	const QString golden = "  scene 'Contact Golden':\n"
			       "    source: Pair(group)\n"
			       "      source: Colour A(" +
			       id +
			       ")\n"
			       "      source: Colour B(" +
			       id +
			       ")\n"
			       "    source: Colour M(" +
			       id +
			       ")\n"
			       "    Audio Monitoring: Monitor and Output, Volume: 0 db\n";
	EXPECT_TRUE(text.contains(golden)) << text.toStdString();
	EXPECT_TRUE(text.contains("  QuzoSession = " + QString::fromStdString(log_session_id()) + "\n"));

	// A planted link in the shared folder neither is written nor sent.
	const QString victim = make_file(files, "victim.txt", 5);
	// The link sits where a file with the plain name would go in the shared folder; writing
	// through it would change the 5 bytes of the victim.
	ASSERT_TRUE(QFile::link(victim, temp + "/userInfo.txt"));
	auto view = open();
	const QString path = view->writeUserInfoFile();
	ASSERT_FALSE(path.isEmpty());
	EXPECT_NE(path, temp + "/userInfo.txt");
	EXPECT_EQ(vto::test::readFile(victim).size(), 5);
	EXPECT_EQ(QFileInfo(path).fileName(), "userInfo.txt");
	// Only the owner may read or write the file or enter its folder, since it describes the user's
	// scenes.
	EXPECT_EQ(posix_mode(path), 0600);
	EXPECT_EQ(posix_mode(QFileInfo(path).absolutePath()), 0700);
	EXPECT_TRUE(vto::test::readFile(path).contains(golden.toUtf8()));

	fill(*view, "me@example.com", "radioButtonTypeError");
	view->findChild<QTextEdit *>("textEdit")->setPlainText("Scenes vanish");
	settle();
	button(*view, "sendButton")->click();
	// The send removes the file it wrote, and the listing below shows that its private folder went
	// too.
	EXPECT_FALSE(QFile::exists(path));
	EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
		  QStringList{"userInfo.txt"})
		<< "only the planted link is left";
}

// The scene going out, not the one being edited.
TEST_F(ContactTest, TheDiagnosticsNameTheSceneOnProgram)
{
	start();
	OBSSceneAutoRelease edited = obs_scene_create("Contact Edited");
	// Declared after the scene and so destroyed before it, while the scene is still held.
	struct RemovedAtTheEnd {
		obs_source_t *source;
		~RemovedAtTheEnd() { obs_source_remove(source); }
	} removed{obs_scene_get_source(edited)};
	// Cuts the one line with the scene's name out of the text; an empty string means that the line
	// is missing.
	const auto named = [] {
		const QString text = VTOContactView::userInfoText();
		const qsizetype at = text.indexOf("  CurrentSceneName = ");
		return at < 0 ? QString() : text.mid(at).section('\n', 0, 0);
	};
	const auto current = [this] {
		OBSSceneAutoRelease scene = studio->GetCurrentScene();
		return scene ? QString::fromUtf8(obs_source_get_name(obs_scene_get_source(scene))) : QString();
	};

	studio->SetPreviewProgramMode(true);
	ASSERT_TRUE(studio->IsPreviewProgramMode());
	// Noted before the switch below, so it names what goes out while another scene is edited.
	const QString program = QString::fromUtf8(obs_source_get_name(studio->GetProgramSource()));
	ASSERT_FALSE(program.isEmpty());
	studio->SetCurrentScene(obs_scene_get_source(edited), true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return current() == "Contact Edited"; }, 5s)) << "the preview edits it";
	EXPECT_EQ(named(), "  CurrentSceneName = " + program);

	// With the mode off no separate program scene is left, so the text has to follow the current
	// scene.
	studio->SetPreviewProgramMode(false);
	EXPECT_EQ(named(), "  CurrentSceneName = " + current());
}

TEST_F(ContactTest, TheErrorAlertLinkOpensTheContactDialogLater)
{
	start();
	bool openInsideTheAlert = false;
	// Plays a user who follows the link while the alert is still up. The flag then records whether
	// a contact dialog was already active, which must not be so.
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
		alerts.push_back(request);
		if (request.link)
			request.link();
		openInsideTheAlert = qobject_cast<VTOContactView *>(QApplication::activeModalWidget()) != nullptr;
		return int(QDialogButtonBox::Ok);
	});
	QString question;
	QTimer answer;
	// The contact dialog runs modal, so only a timer can reach it: it reads the question, then
	// rejects the dialog to end its loop.
	QObject::connect(&answer, &QTimer::timeout, [&] {
		if (auto *view = qobject_cast<VTOContactView *>(QApplication::activeModalWidget())) {
			question = view->question();
			view->reject();
		}
	});
	answer.start(20);
	vto_frontend_callbacks *table = vto_frontend_get_callbacks();
	ASSERT_NE(table, nullptr);
	table->vto_alert_error_message(studio, "a", "b", "c", "d", QDialogButtonBox::Ok, QDialogButtonBox::Ok,
				       std::nullopt, {});
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].kind, "critical");
	EXPECT_FALSE(openInsideTheAlert);
	// This wait also runs the events in which the postponed dialog opens.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !question.isEmpty(); }, 10s));
	// The question is made of "b", the session, "c" and "d", one to a line; the "a" does not
	// appear in it.
	EXPECT_EQ(question, "b\nSessionID: " + QString::fromStdString(log_session_id()) + "\nc\nd\n");

	// A table whose window is gone opens nothing.
	question.clear();
	RUZOriravAPI windowless(nullptr);
	windowless.vto_alert_error_message(nullptr, "a", "b", "c", "d", QDialogButtonBox::Ok, QDialogButtonBox::Ok,
					   std::nullopt, {});
	for (int i = 0; i < 20; ++i)
		QCoreApplication::processEvents();
	// The timer is still running and would note a dialog, so the wait has to use up its 500 ms
	// without a result.
	EXPECT_FALSE(vto::test::waitUntil([&] { return !question.isEmpty(); }, 500ms));
}

} // namespace
} // namespace contact_test
