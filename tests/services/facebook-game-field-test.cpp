// The Facebook game field: what each edit announces (typed, set from code,
// deleted, cleared with its button), the clear button's visibility, and the
// search icon that focus swaps without touching the text or the signals.

#include "VTOPlatformApi/facebook/VTOFacebookGameLineEdit.h"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace facebook_game_field_test {
namespace {

// What the field announced, in order: "search:<text>" or "clear".
class Announcements {
public:
	// Both signals append to one list, so a search and a clear keep their order. The connections
	// hold this, so the recorder must stay where it was built while the field can still emit.
	explicit Announcements(VTOFacebookGameLineEdit &field)
	{
		QObject::connect(&field, &VTOFacebookGameLineEdit::searchKeyword, &field,
				 [this](const QString &text) { seen.push_back("search:" + text.toStdString()); });
		QObject::connect(&field, &VTOFacebookGameLineEdit::clearText, &field,
				 [this] { seen.push_back("clear"); });
	}
	std::vector<std::string> seen;
};

QPushButton *clear_button(VTOFacebookGameLineEdit &field)
{
	return field.findChild<QPushButton *>("pushButtonClear");
}

QPushButton *search_button(VTOFacebookGameLineEdit &field)
{
	return field.findChild<QPushButton *>("searchButton");
}

TEST(FacebookGameField, TheFormHoldsBothButtonsThatNeverTakeTheFocus)
{
	vto::test::app();
	VTOFacebookGameLineEdit field;
	ASSERT_NE(clear_button(field), nullptr);
	ASSERT_NE(search_button(field), nullptr);
	// The sizes and policies come from the form. Without NoFocus, a press on a button would take
	// the focus out of the text.
	EXPECT_EQ(clear_button(field)->size(), QSize(16, 16));
	EXPECT_EQ(search_button(field)->size(), QSize(22, 22));
	EXPECT_EQ(clear_button(field)->focusPolicy(), Qt::NoFocus);
	EXPECT_EQ(search_button(field)->focusPolicy(), Qt::NoFocus);
	EXPECT_EQ(clear_button(field)->cursor().shape(), Qt::ArrowCursor);
	EXPECT_TRUE(clear_button(field)->isHidden()) << "an empty field has nothing to clear";
}

struct EditCase {
	const char *name;
	// Runs before the recorder is attached, so the text it sets up leaves no entry in the expected
	// list. May be null when the case starts from an empty field.
	std::function<void(VTOFacebookGameLineEdit &)> before; // not announced
	std::function<void(VTOFacebookGameLineEdit &)> edit;
	std::vector<std::string> announced;
	// Compared with isHidden(), not isVisible(): the field is never shown here, and a child of a
	// window that is not shown is never visible.
	bool clearShown;
};

class FacebookGameFieldEdits : public testing::TestWithParam<EditCase> {};

TEST_P(FacebookGameFieldEdits, AnnounceEachChangeAtOnce)
{
	vto::test::app();
	const EditCase &c = GetParam();
	VTOFacebookGameLineEdit field;
	// An empty std::function throws when called, and cases without preparation pass nullptr.
	if (c.before)
		c.before(field);
	Announcements announcements(field);
	c.edit(field);
	// Compared right after the edit with no event loop in between, so an announcement that was
	// delayed or queued would fail. The exact list also catches a doubled one.
	EXPECT_EQ(announcements.seen, c.announced);
	EXPECT_EQ(!clear_button(field)->isHidden(), c.clearShown);
}

const EditCase k_edits[] = {
	{"TwoTypedCharactersSearchTwice",
	 nullptr,
	 [](auto &f) { QTest::keyClicks(&f, "ab"); },
	 {"search:a", "search:ab"},
	 true},
	{"OneTypedCharacterSearchesWithoutMinimumLength",
	 nullptr,
	 [](auto &f) { QTest::keyClick(&f, Qt::Key_X); },
	 {"search:x"},
	 true},
	{"TextFromCodeSearchesAsTypingDoes",
	 nullptr,
	 [](auto &f) { f.setText("Star Harbor"); },
	 {"search:Star Harbor"},
	 true},
	{"TheSameTextAgainAnnouncesNothing",
	 [](auto &f) { f.setText("Star"); },
	 [](auto &f) { f.setText("Star"); },
	 {},
	 true},
	{"DeletingTheLastCharacterClearsOnce",
	 [](auto &f) { f.setText("a"); },
	 [](auto &f) {
		 // Moves the cursor to the end without selecting, so Backspace removes exactly one
		 // character: "a" becomes empty and must give "clear", not a search for an empty text.
		 f.end(false);
		 QTest::keyClick(&f, Qt::Key_Backspace);
	 },
	 {"clear"},
	 false},
	{"DeletingOneOfTwoCharactersSearchesTheRest",
	 [](auto &f) { f.setText("ab"); },
	 [](auto &f) {
		 f.end(false);
		 QTest::keyClick(&f, Qt::Key_Backspace);
	 },
	 {"search:a"},
	 true},
	{"EmptyingFromCodeClears", [](auto &f) { f.setText("Star"); }, [](auto &f) { f.clear(); }, {"clear"}, false},
	{"TheClearButtonClears",
	 [](auto &f) { f.setText("Star"); },
	 [](auto &f) { clear_button(f)->click(); },
	 {"clear"},
	 false},
};

// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// unique, so a new row's name must be written the same way.
INSTANTIATE_TEST_SUITE_P(Cases, FacebookGameFieldEdits, testing::ValuesIn(k_edits),
			 [](const testing::TestParamInfo<EditCase> &info) { return std::string(info.param.name); });

TEST(FacebookGameField, TheClearButtonEmptiesTheFieldAndLeavesTheFocusInIt)
{
	vto::test::app();
	QWidget window;
	auto *layout = new QVBoxLayout(&window);
	auto *field = new VTOFacebookGameLineEdit(&window);
	auto *other = new QPushButton("other", &window);
	layout->addWidget(field);
	layout->addWidget(other);
	window.show();
	window.activateWindow();
	// Keyboard focus is given only in an active window, so the later focus checks would mean
	// nothing without this wait.
	ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
	field->setFocus();
	ASSERT_TRUE(vto::test::waitUntil([&] { return field->hasFocus(); }, std::chrono::seconds(5)));
	QTest::keyClicks(field, "Star");
	ASSERT_TRUE(clear_button(*field)->isVisible());

	// Attached after the typing, so the count covers only the press on the clear button.
	QSignalSpy cleared(field, &VTOFacebookGameLineEdit::clearText);
	// A real mouse press, unlike click(), could also move the focus, which is what the last two
	// checks are about.
	QTest::mouseClick(clear_button(*field), Qt::LeftButton);
	EXPECT_EQ(field->text(), QString());
	EXPECT_EQ(cleared.count(), 1);
	EXPECT_FALSE(clear_button(*field)->isVisible());
	EXPECT_TRUE(field->hasFocus());
	EXPECT_EQ(QApplication::focusWidget(), field);
}

TEST(FacebookGameField, FocusOnlySwapsTheSearchIcon)
{
	vto::test::app();
	VTOFacebookGameLineEdit field;
	field.setText("Star");
	Announcements announcements(field);
	const QString on = ":/channels/resource/images/torvushopping/btn-search-on-normal.svg";
	const QString off = ":/channels/resource/images/torvushopping/btn-search-normal.svg";

	// The field is not shown and cannot get real focus, so the events are sent to it directly. The
	// recorder was attached after setText(), so any entry would come from the focus change.
	QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
	QApplication::sendEvent(&field, &in);
	EXPECT_EQ(search_button(field)->styleSheet(), "image: url(" + on + ");");
	QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
	QApplication::sendEvent(&field, &out);
	EXPECT_EQ(search_button(field)->styleSheet(), "image: url(" + off + ");");

	EXPECT_EQ(field.text(), "Star");
	EXPECT_TRUE(announcements.seen.empty());
	// Both icons are compiled in and draw.
	EXPECT_FALSE(QImage(on).isNull());
	EXPECT_FALSE(QImage(off).isNull());
}

} // namespace
} // namespace facebook_game_field_test
