// The password field's show/hide button and the login-platform button's icon.

#include "login-views-fixture.hpp"

#include "velto-login/ui/LoginCustomButton.h"
#include "velto-login/ui/LoginPasswordLineEdit.h"

#include <harness/test-env.h>
#include <libwidgetkit/VTOStyle.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using login_views_test::LoginViewsTest;

// Each case builds one login widget on its own, drives it through its public calls or a real
// click, and compares grabbed pixels as well as properties, so a style sheet that no longer
// matches the widget's state is noticed. The class adds nothing to LoginViewsTest and only groups
// the cases. Events are processed before a grab, so pending style and layout work is already in
// the picture.
class LoginWidgets : public LoginViewsTest {};

TEST_F(LoginWidgets, PasswordButtonTogglesMaskAndItsPicture)
{
	LoginPasswordLineEdit edit;
	vto_add_css(&edit, {"VeltoLoginView"});
	edit.resize(400, 40);
	edit.setText("s3cret");
	edit.show();
	auto *button = edit.findChild<QPushButton *>("stateButton");
	ASSERT_NE(button, nullptr);
	EXPECT_EQ(button->cursor().shape(), Qt::ArrowCursor);
	EXPECT_EQ(button->focusPolicy(), Qt::ClickFocus);

	// The sheet draws a different picture for each state.
	auto picture = [&] {
		QApplication::processEvents();
		return button->grab().toImage();
	};
	const struct {
		QLineEdit::EchoMode echo;
		const char *property;
		bool hidden;
	} states[] = {
		{QLineEdit::Password, "true", true},
		{QLineEdit::Normal, "false", false},
		{QLineEdit::Password, "true", true},
	};
	QList<QImage> pictures;
	for (int i = 0; i < 3; ++i) {
		// Round 0 reads the initial state without a click, so three rounds make two clicks:
		// masked, plain, masked again.
		if (i > 0)
			QTest::mouseClick(button, Qt::LeftButton);
		EXPECT_EQ(edit.echoMode(), states[i].echo) << i;
		EXPECT_EQ(button->property("password").toString(), states[i].property) << i;
		EXPECT_EQ(edit.isPasswordHidden(), states[i].hidden) << i;
		pictures.append(picture());
	}
	EXPECT_EQ(edit.text(), "s3cret");
	// Rounds 0 and 2 are both masked and must match pixel for pixel, while round 1 has to differ.
	EXPECT_NE(pictures[0], pictures[1]);
	EXPECT_EQ(pictures[0], pictures[2]);
}

TEST_F(LoginWidgets, CustomButtonShowsTheIconGivenByPath)
{
	// A file name with a blank and brackets: the sheet quotes the path.
	const QString path = vto::test::makeTempDir("icons") + "/google (1).png";
	// RGB32 has no alpha and PNG is lossless, so the fill colour can be compared exactly at the
	// label's centre.
	QImage icon(36, 36, QImage::Format_RGB32);
	icon.fill(QColor(12, 200, 99));
	ASSERT_TRUE(icon.save(path));

	LoginCustomButton button;
	button.resize(270, 45);
	button.setIconImage(path);
	button.show();
	auto *label = button.findChild<QLabel *>("picButtonLabel");
	ASSERT_NE(label, nullptr);
	QApplication::processEvents();
	const QImage shown = label->grab().toImage();
	EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(12, 200, 99));
	EXPECT_EQ(button.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
	EXPECT_EQ(button.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
	EXPECT_TRUE(button.isFlat());
}

} // namespace
