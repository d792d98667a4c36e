// The settings dialog's account section: who it shows for each kind of
// login, its pictures and badges, the nickname's room, and the log-out and
// delete questions that end the settings dialog.

#include "account-test-support.hpp"
#include "journal-records.hpp"

#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "frontend-api/VTOGpopData.h"
#include "main/VTOChangePasswordView.h"
#include "main/VTOComplexHeaderIcon.h"
#include "main/VTOSettingGeneralView.h"
#include "velto-login/VTOLoginDataHandler.h"

#include <host-api/host-api.h>
#include <host-api/user-thumbnail.h>

#include <harness/test-env.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTest>

#include <cstdlib>

namespace {

using account_test::AccountDialogTest;
using account_test::AccountSectionTest;
using account_test::AlertRecorder;

QJsonObject acc_email_user()
{
	return {{"token", "tok-acc-email-5521"},
		{"authType", "email"},
		{"email", "mina.park@example.com"},
		{"nickname", "Mina"},
		{"userCode", "U-40017"},
		{"login_name", "email"}};
}

// No "email" key, unlike the e-mail user. The service name is left out altogether when empty,
// rather than stored as an empty string.
QJsonObject acc_social_user(const QString &authType, const QString &loginName, const QString &serviceName = {})
{
	QJsonObject user{{"token", "tok-acc-social-7310"},
			 {"authType", authType},
			 {"nickname", "Jun"},
			 {"userCode", "U-51234"},
			 {"login_name", loginName}};
	if (!serviceName.isEmpty())
		user.insert("ZORP_service_name", serviceName);
	return user;
}

// A colour is "near" another when every channel is within 12.
bool acc_near(QRgb seen, QColor expected)
{
	// Leaves room for smoothing at edges and for scaling: against 200, a red of 212 passes and 213
	// does not. Alpha counts too, so a transparent pixel is never near an opaque colour.
	return std::abs(qRed(seen) - expected.red()) <= 12 && std::abs(qGreen(seen) - expected.green()) <= 12 &&
	       std::abs(qBlue(seen) - expected.blue()) <= 12 && std::abs(qAlpha(seen) - expected.alpha()) <= 12;
}

QImage acc_picture(const VTOSettingGeneralView &view)
{
	// A missing label gives a null image, so a caller's size check fails instead of the test
	// crashing. The conversion to ARGB32 makes the alpha of a pixel readable whatever format the
	// pixmap had.
	auto *icon = view.findChild<QLabel *>("userIconLabel");
	return icon ? icon->pixmap().toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
}

QImage acc_badge(const VTOSettingGeneralView &view)
{
	auto *badge = view.findChild<QLabel *>("PlatformLabel");
	return badge ? badge->pixmap().toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
}

bool acc_badge_shown(const VTOSettingGeneralView &view)
{
	// isHidden() tells whether the badge itself was hidden, so it works even while the section is
	// not on screen.
	auto *badge = view.findChild<QLabel *>("PlatformLabel");
	return badge && !badge->isHidden();
}

// The downloaded profile picture as the login keeps it: one colour.
void acc_store_thumbnail(QColor colour)
{
	// ASSERT macros return only from the function they stand in: after a failure here the calling
	// test is marked failed but runs on.
	QImage image(64, 64, QImage::Format_ARGB32);
	image.fill(colour);
	const QString path = VTOLoginDataHandler::thumbnailFilePath();
	ASSERT_FALSE(path.isEmpty());
	ASSERT_TRUE(VTOLoginDataHandler::saveThumbnailFile(image, path));
}

// The blank picture: a grey head on a dark disc, transparent outside it.
void acc_expect_blank_picture(const QImage &picture)
{
	// The size comes first, since reading a pixel outside the image would be invalid. In a circle
	// of radius 55 the corner point (2, 2) lies about 75 from the centre, hence outside; (55, 42)
	// falls on the head and (55, 8) on the disc above it.
	ASSERT_EQ(picture.size(), QSize(110, 110));
	EXPECT_EQ(qAlpha(picture.pixel(2, 2)), 0) << "cut to a circle";
	EXPECT_TRUE(acc_near(picture.pixel(55, 42), QColor("#8a8a8a")));
	EXPECT_TRUE(acc_near(picture.pixel(55, 8), QColor("#3d3d3d")));
}

TEST_F(AccountSectionTest, AnEmailAccountShowsItsAddressTheBlankPictureNoBadgeAndAllThreeButtons)
{
	account_test::signIn(acc_email_user());
	// A downloaded picture does not count for an e-mail account.
	acc_store_thumbnail(Qt::red);
	VTOSettingGeneralView view;
	// isVisible() is true only once the window is shown, so the checks of visible parts need this.
	view.show();

	EXPECT_EQ(view.findChild<QLabel *>("userCode")->text(), "U-40017");
	EXPECT_EQ(view.findChild<QLabel *>("nickName")->text(), "Mina");
	auto *email = view.findChild<QLabel *>("email");
	EXPECT_EQ(email->text(), "mina.park@example.com");
	EXPECT_TRUE(email->isVisible());
	for (const char *name : {"pushButton_logout", "pushButton_del_account", "pushButton_change_pwd"}) {
		SCOPED_TRACE(name);
		auto *button = view.findChild<QPushButton *>(name);
		ASSERT_NE(button, nullptr);
		EXPECT_TRUE(button->isVisible());
	}
	EXPECT_FALSE(acc_badge_shown(view));
	acc_expect_blank_picture(acc_picture(view));
	// The label is looked up as a plain QLabel, but its meta-object names the real class: the one
	// that carries the badge.
	EXPECT_EQ(view.findChild<QLabel *>("userIconLabel")->metaObject()->className(),
		  std::string("VTOComplexHeaderIcon"));
}

TEST_F(AccountSectionTest, ASocialAccountHidesTheAddressAndPasswordChangeAndShowsItsDownloadedPicture)
{
	struct Case {
		const char *what;
		bool downloaded;
	};
	for (const Case c : {Case{"with a downloaded picture", true}, Case{"without one", false}}) {
		SCOPED_TRACE(c.what);
		// Removes the picture that the pass before, or another case, has stored; without this the
		// "without one" pass would still find a file.
		QFile::remove(vto_velto_user_thumbnail_path());
		if (c.downloaded)
			acc_store_thumbnail(QColor(200, 30, 40));
		account_test::signIn(acc_social_user("google", "Google"));
		VTOSettingGeneralView view;
		view.show();

		EXPECT_FALSE(view.findChild<QLabel *>("email")->isVisible());
		EXPECT_FALSE(view.findChild<QPushButton *>("pushButton_change_pwd")->isVisible());
		auto *logout = view.findChild<QPushButton *>("pushButton_logout");
		auto *remove = view.findChild<QPushButton *>("pushButton_del_account");
		EXPECT_TRUE(logout->isVisible());
		EXPECT_TRUE(remove->isVisible());
		// With the password button gone, the log-out button must still stand to the left of the
		// delete button.
		EXPECT_LT(logout->x(), remove->x());
		EXPECT_EQ(view.findChild<QLabel *>("nickName")->text(), "Jun");
		EXPECT_EQ(view.findChild<QLabel *>("userCode")->text(), "U-51234");

		const QImage picture = acc_picture(view);
		if (c.downloaded) {
			ASSERT_EQ(picture.size(), QSize(110, 110));
			EXPECT_TRUE(acc_near(picture.pixel(55, 55), QColor(200, 30, 40)));
			EXPECT_EQ(qAlpha(picture.pixel(2, 2)), 0) << "cut to a circle";
		} else {
			acc_expect_blank_picture(picture);
		}
	}
}

// The badge of a social login: the login name's SVG, the PNG of the "wumpa"
// kind in any case of letters; an unknown name leaves it empty.
TEST_F(AccountSectionTest, TheBadgeFollowsTheLoginNameAndTheWumpaKind)
{
	struct Case {
		const char *authType;
		const char *loginName;
		// A point on the middle column close to the top edge, where each known badge shows its own
		// ground colour. Transparent black stands for a badge with nothing drawn.
		QColor nearTop; // at (68, 10) of the 136 x 136 badge
	};
	// The kind is tried as "wumpa", "WUMPA" and "Wumpa" and must give the same picture. "naver"
	// has no picture: its badge is still shown at full size but stays transparent.
	const Case cases[] = {
		{"google", "Google", QColor("#ffffff")}, {"twitch", "Twitch", QColor("#9146ff")},
		{"line", "LINE", QColor("#06c755")},     {"wumpa", "Wumpa", QColor("#5865f2")},
		{"WUMPA", "Wumpa", QColor("#5865f2")},   {"Wumpa", "WUMPA", QColor("#5865f2")},
		{"naver", "Naver", QColor(0, 0, 0, 0)},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.authType) + " / " + c.loginName);
		account_test::signIn(acc_social_user(c.authType, c.loginName));
		VTOSettingGeneralView view;
		view.show();
		EXPECT_TRUE(acc_badge_shown(view));
		const QImage badge = acc_badge(view);
		ASSERT_EQ(badge.size(), QSize(136, 136));
		EXPECT_TRUE(acc_near(badge.pixel(68, 10), c.nearTop)) << std::hex << badge.pixel(68, 10);
		EXPECT_EQ(qAlpha(badge.pixel(1, 1)), 0);
	}
}

// A cloud-B2B login whose service icon the policy names and whose file was
// saved shows that icon as it is; without a service name the login name's
// SVG stands in.
TEST_F(AccountSectionTest, ACloudB2BAccountShowsItsServiceIconWhenTheFileExists)
{
	const QString service = QStringLiteral("Acme Cloud");
	account_test::signIn(acc_social_user("zorp", "TORVU", service));
	VTOGpopData::instance()->initGpopData(QByteArray());
	VTOLoginDataHandler::instance()->initZRB2BServiceIcons();
	VTOSyncServerManager::instance()->initSupportedPlatforms(
		QJsonObject{{"supportedPlatforms", QJsonObject{{"login", QJsonObject()},
							       {"channel", QJsonObject()},
							       {"resolutionGuide", QJsonArray()}}}});
	// The name is taken from the loaded icons rather than written out here, so that the file lands
	// exactly where the section looks for it.
	const QString iconName = VTOLoginDataHandler::instance()->getZRB2BServiceIcons().value("tagIcon").toString();
	ASSERT_FALSE(iconName.isEmpty());
	const QString iconPath = vto_get_user_path("VeltoCast/resources/library/Library_Policy_PC/") + iconName;
	ASSERT_TRUE(QDir().mkpath(QFileInfo(iconPath).absolutePath()));
	// Neither the size nor the colour resembles the 136 x 136 SVG, so the checks can tell which of
	// the two was loaded.
	QImage icon(20, 24, QImage::Format_ARGB32);
	icon.fill(QColor(10, 160, 90));
	ASSERT_TRUE(icon.save(iconPath, "PNG"));

	{
		VTOSettingGeneralView view;
		const QImage badge = acc_badge(view);
		EXPECT_EQ(badge.size(), QSize(20, 24)) << "loaded without scaling";
		EXPECT_TRUE(acc_near(badge.pixel(10, 12), QColor(10, 160, 90)));
	}
	{
		// The file gone: the login name's SVG.
		ASSERT_TRUE(QFile::remove(iconPath));
		// A new view each time: the badge is read straight after construction, without show(), so
		// the constructor has to have chosen it.
		VTOSettingGeneralView view;
		const QImage badge = acc_badge(view);
		EXPECT_EQ(badge.size(), QSize(136, 136));
		EXPECT_TRUE(acc_near(badge.pixel(68, 10), QColor("#f1fd56")));
	}
	{
		// The file is put back, so that the missing service name alone can account for the SVG
		// this time.
		ASSERT_TRUE(icon.save(iconPath, "PNG"));
		account_test::signIn(acc_social_user("zorp", "TORVU"));
		VTOSettingGeneralView view;
		const QImage badge = acc_badge(view);
		EXPECT_EQ(badge.size(), QSize(136, 136)) << "no service name: the SVG";
		EXPECT_TRUE(acc_near(badge.pixel(68, 10), QColor("#f1fd56")));
	}
	// The icon file and the platform data outlive the view; both are cleared so that later cases
	// do not meet them.
	QFile::remove(iconPath);
	VTOSyncServerManager::instance()->resetForTesting();
}

TEST_F(AccountSectionTest, TheNicknameIsElidedToTheWidthLess180AndShownWholeAgain)
{
	const QString full = QStringLiteral("Alexandria Montgomery-Wellington of the Northern Isles");
	QJsonObject user = acc_email_user();
	user.insert("nickname", full);
	account_test::signIn(user);
	VTOSettingGeneralView view;
	auto *label = view.findChild<QLabel *>("nickName");
	// Measured with the label's own font, so the widths below hold whatever font the machine
	// provides.
	const QFontMetrics metrics(label->font());
	const int needed = metrics.horizontalAdvance(full);

	struct Case {
		int width;
		bool whole;
	};
	// The text gets the given width less 180. If it needs 400, a width of 580 leaves just enough,
	// and 579 leaves 399 and shortens it. The wide case comes after narrow ones on purpose: it
	// passes only if the full name is kept apart from the shortened text on the label.
	const Case cases[] = {{needed + 180, true},
			      {needed + 179, false},
			      {needed / 2 + 180, false},
			      {needed + 400, true},
			      {200, false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.width);
		view.elideNickName(c.width);
		if (c.whole) {
			EXPECT_EQ(label->text(), full);
		} else {
			const QString shown = label->text();
			EXPECT_NE(shown, full);
			// U+2026 is the ellipsis. Without that last character the rest must be an unchanged
			// beginning of the name, so the cut is at the end and not in the middle.
			EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
			EXPECT_TRUE(full.startsWith(shown.chopped(1)));
			EXPECT_LE(metrics.horizontalAdvance(shown), c.width - 180);
		}
	}
}

TEST_F(AccountSectionTest, TheHeaderIconBuildsItsBadgeHiddenAndKeepsItOverALanguageChange)
{
	VTOComplexHeaderIcon icon;
	EXPECT_EQ(icon.objectName(), "VTOComplexHeaderIcon");
	EXPECT_TRUE(icon.hasScaledContents());
	QLabel *badge = icon.platformLabel();
	ASSERT_NE(badge, nullptr);
	EXPECT_EQ(badge->objectName(), "PlatformLabel");
	EXPECT_TRUE(badge->isHidden());

	QPixmap pixmap(34, 34);
	pixmap.fill(QColor(1, 2, 200));
	// Setting a picture is also what brings the hidden badge into view.
	icon.setPlatformPixmap(pixmap);
	EXPECT_FALSE(badge->isHidden());
	// A language change makes widgets set their texts again, and QLabel::setText() drops a pixmap
	// the label holds. The badge must come through that with its picture. sendEvent() delivers at
	// once, so the result can be read on the next line.
	QEvent change(QEvent::LanguageChange);
	QApplication::sendEvent(&icon, &change);
	ASSERT_FALSE(badge->pixmap().isNull()) << "the badge survives its text";
	EXPECT_TRUE(acc_near(badge->pixmap().toImage().pixel(17, 17), QColor(1, 2, 200)));

	// A file that cannot be drawn: an empty badge of that size.
	icon.setPlatformIcon(QStringLiteral("/nonexistent/badge.svg"), QSize(40, 40));
	const QImage empty = badge->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
	// The old 34 x 34 picture must be gone: a failed load replaces it with a transparent one of
	// the requested size instead of leaving the last badge standing.
	ASSERT_EQ(empty.size(), QSize(40, 40));
	EXPECT_EQ(qAlpha(empty.pixel(20, 20)), 0);
}

// ---- With the settings dialog ----

TEST_F(AccountDialogTest, LogOutAndDeleteEndTheSettingsDialogWith3And4OnYesAndNothingOnNo)
{
	struct Case {
		const char *button;
		const char *message;
		const char *controls;
		int answer;
		int result; // what exec() gives: the section's result, or ours
	};
	// 3 and 4 are the results the section itself ends the dialog with. 77 is the test's own
	// number, unlike both, so it can only come from the done() below and proves that No did not
	// close the dialog.
	const Case cases[] = {
		{"pushButton_logout", "main.message.logout_alert", " logout Button", QDialogButtonBox::Yes, 3},
		{"pushButton_del_account", "setting.account.note.confirmSignout", " del account Button",
		 QDialogButtonBox::Yes, 4},
		{"pushButton_logout", "main.message.logout_alert", " logout Button", QDialogButtonBox::No, 77},
		{"pushButton_del_account", "setting.account.note.confirmSignout", " del account Button",
		 QDialogButtonBox::No, 77},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.button) + (c.answer == QDialogButtonBox::Yes ? " Yes" : " No"));
		// A new journal for each case, as both buttons occur twice in the table: a step noted for
		// Yes must not pass for the one due on No.
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("account_logs")));
		account_test::signIn(acc_email_user());
		VTOSettingGeneralView *section = nullptr;
		auto dialog = makeAccountDialog(&section);
		// Answers the question with the case's button and keeps what was asked, so the click below
		// does not wait for a user.
		AlertRecorder recorder(c.answer);
		bool clicked = false;
		const int result = account_test::runModal(
			dialog.get(), [&] { return dialog->exec(); },
			[&] {
				if (!clicked) {
					// Set before the click, so that a call made while the click is still being
					// handled does not click again.
					clicked = true;
					section->findChild<QPushButton *>(c.button)->click();
					return false;
				}
				// Still open after No: nothing was changed; we end it.
				if (dialog->isVisible()) {
					// 0 is the result of a dialog nobody has ended yet. After Yes the dialog is
					// already closed and this branch is skipped, which keeps the section's 3 or 4.
					EXPECT_EQ(dialog->result(), 0);
					dialog->done(77);
				}
				return true;
			});
		EXPECT_EQ(result, c.result);
		ASSERT_EQ(recorder.count(), 1);
		const vto::alerts::AlertRequest asked = recorder.alerts().first();
		EXPECT_EQ(asked.kind, "information");
		// Translated in the section's own context, so the comparison holds in whatever language is
		// loaded.
		EXPECT_EQ(asked.title, QCoreApplication::translate("VTOSettingGeneralView", "Confirm"));
		EXPECT_EQ(asked.message, QCoreApplication::translate("VTOSettingGeneralView", c.message));
		EXPECT_EQ(asked.buttons, int(QDialogButtonBox::Yes | QDialogButtonBox::No));
		EXPECT_EQ(asked.defaultButton, int(QDialogButtonBox::Yes));
		EXPECT_EQ(account_test::stepModule(c.controls), "main/setting");
	}
}

// The dialog hands the General page's new width to the section.
TEST_F(AccountDialogTest, AResizeOfTheGeneralPagesContentsElidesTheNickname)
{
	const QString full = QStringLiteral("Bartholomew Fitzgerald-Oyelaran the Younger");
	QJsonObject user = acc_email_user();
	user.insert("nickname", full);
	account_test::signIn(user);
	auto dialog = makeDialog();
	auto *contents = dialog->findChild<QWidget *>(QStringLiteral("scrollAreaWidgetContents_2"));
	auto *section = dialog->findChild<VTOSettingGeneralView *>(QStringLiteral("accountView"));
	ASSERT_TRUE(contents && section);
	auto *label = section->findChild<QLabel *>("nickName");
	const int needed = QFontMetrics(label->font()).horizontalAdvance(full);

	// With 180 taken off, needed + 100 leaves 80 too little and the name is shortened; needed +
	// 200 leaves 20 to spare and it is whole again.
	contents->resize(needed + 100, 200);
	// Qt holds back the resize event of a widget that is not shown, so it is sent by hand.
	QResizeEvent narrow(QSize(needed + 100, 200), QSize());
	QApplication::sendEvent(contents, &narrow);
	EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
	// The contents are not really resized this time and stay at needed + 100. The full name can
	// return only if the width is taken from the event and not from the widget.
	QResizeEvent wide(QSize(needed + 200, 200), QSize(needed + 100, 200));
	QApplication::sendEvent(contents, &wide);
	EXPECT_EQ(label->text(), full);
}

// Each step names its control exactly, leading and doubled blanks included.
TEST_F(AccountDialogTest, ThePasswordStepsNameTheirControlsExactly)
{
	account_test::signIn(acc_email_user());
	VTOSettingGeneralView *section = nullptr;
	auto dialog = makeAccountDialog(&section);
	AlertRecorder recorder(QDialogButtonBox::Ok);
	// Counts the stages of a walk through nested modal windows: open the password change, ask for
	// the reset by e-mail, close that, cancel the change, end the settings. Each call acts only
	// when the window its stage expects is the active one and otherwise just waits for the next
	// call.
	int phase = 0;
	const int result = account_test::runModal(
		dialog.get(), [&] { return dialog->exec(); },
		[&] {
			QWidget *modal = QApplication::activeModalWidget();
			if (phase == 0) {
				// The phase moves on before the click in every stage: a click that opens a modal
				// window does not return until that window closes, and the calls made meanwhile
				// must already see the next phase.
				phase = 1;
				section->findChild<QPushButton *>("pushButton_change_pwd")->click();
			} else if (phase == 1 && qobject_cast<VTOChangePasswordView *>(modal)) {
				phase = 2;
				// The reset window opens from within the password window, which is active again
				// once the reset is closed; stage 3 waits for exactly that.
				modal->findChild<QPushButton *>("forgotPasswordBtn")->click();
			} else if (phase == 2 && modal && modal->objectName() == "VTOResetPasswordEmailView") {
				phase = 3;
				static_cast<QDialog *>(modal)->done(0);
			} else if (phase == 3 && qobject_cast<VTOChangePasswordView *>(modal)) {
				phase = 4;
				modal->findChild<QPushButton *>("cancelBtn")->click();
			} else if (phase == 4 && modal == dialog.get()) {
				EXPECT_EQ(dialog->result(), 0) << "a cancelled change leaves the dialog";
				// 55 is the test's own result; seeing it come out of exec() shows that nothing
				// else ended the dialog earlier.
				dialog->done(55);
				return true;
			}
			return false;
		});
	EXPECT_EQ(result, 55);
	EXPECT_EQ(account_test::stepModule(" change password  Button"), "main/setting");
	EXPECT_EQ(account_test::stepModule(" reset password with email  Button"), "launcher/login");
	EXPECT_EQ(account_test::stepModule("changepassword cancel_Button"), "launcher/login");
	// The whole walk, the cancel included, must raise no alert; the recorder would have answered
	// it with Ok and counted it.
	EXPECT_EQ(recorder.count(), 0);
}

} // namespace
