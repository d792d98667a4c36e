// The sign-up page and its terms in the login window itself, on the X
// server as a new user meets them: the form's fields line up with its
// button below the room of the caption, its divider is one plain line, and
// each terms dialog opens centred over the window, wherever the window is.

#include "session-test-support.hpp"

#include "velto-login/VTOLoginMainView.h"
#include "velto-login/ui/LoginBackgroundView.h"
#include "velto-login/ui/SignupWithEmailView.h"
#include "velto-login/ui/VTOLoginView.h"
#include "velto-login/ui/VTOSelectLoginPlatformView.h"
#include "velto-login/ui/VTOTermsOfAgreeView.h"

#include <harness/test-env.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace std::chrono_literals;

namespace login_test {
namespace {

const QString k_look_signup_path = "/velto_pc/velto-auth-api/auth/email/v2/simple/join";

// Where each terms dialog showed, answered with "back" at once.
class TermsPlaces {
public:
	TermsPlaces()
	{
		QObject::connect(&timer, &QTimer::timeout, [this] {
			for (QWidget *widget : QApplication::topLevelWidgets()) {
				auto *terms = qobject_cast<VTOTermsOfAgreeView *>(widget);
				if (!terms || !terms->isVisible() || !terms->isModal())
					continue;
				places.push_back(terms->frameGeometry());
				terms->done(0);
				return;
			}
		});
		timer.start(20);
	}
	std::vector<QRect> places;

private:
	QTimer timer;
};

class SignupLookTest : public SessionTest {
protected:
	void SetUp() override
	{
		SessionTest::SetUp();
		useBackend();
		set_country_code("US");
		VTOLoginMainView::setAnswerForTesting(VTOLoginMainView::k_wait_for_user);
		window = VTOLoginMainView::instance();
		window->changeView(7);
		view = window->loginView();
		ASSERT_NE(view, nullptr);
		// Away from the screen's centre, where a dialog placed by the screen would land anyway.
		window->move(30, 40);
		// As the start-up runs it: modal for the whole program.
		window->setWindowModality(Qt::ApplicationModal);
		window->show();
		ASSERT_TRUE(vto::test::waitUntil(
			[&] { return window->windowHandle() && window->windowHandle()->isExposed(); }, 30s));
		page = view->pageStack()->findChild<SignupWithEmailView *>("SignupWithEmailView");
		ASSERT_NE(page, nullptr);
	}
	void TearDown() override
	{
		delete window.data();
		VTOLoginMainView::setAnswerForTesting(std::nullopt);
		set_country_code("KR");
		SessionTest::TearDown();
	}

	// A widget's rectangle in the window's coordinates.
	QRect inWindow(const QWidget *widget) const
	{
		return QRect(widget->mapTo(window.data(), QPoint(0, 0)), widget->size());
	}

	QPointer<VTOLoginMainView> window;
	VTOLoginView *view = nullptr;
	QPointer<SignupWithEmailView> page;
};

TEST_F(SignupLookTest, TheFieldsLineUpWithTheButtonBelowTheCaptionsRoomAndTheDividerIsOneLine)
{
	view->pageStack()->setCurrentWidget(page);
	QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

	const QRect button = inWindow(page->findChild<QPushButton *>("createNewAccountBtn"));
	for (const char *name : {"signEmailAddressLineEdit", "signUsernameLineEdit", "lineEdit"}) {
		SCOPED_TRACE(name);
		const QRect field = inWindow(page->findChild<QLineEdit *>(name));
		EXPECT_EQ(field.left(), button.left());
		EXPECT_EQ(field.width(), button.width());
	}

	// The window has no caption of its own here; the form keeps clear of its top edge anyway.
	const QRect title = inWindow(page->findChild<QLabel *>("signUpWithEmailLabel"));
	EXPECT_GE(title.top(), 20);
	const QRect back = inWindow(page->findChild<QLabel *>("signBackToLabel"));
	EXPECT_LE(back.bottom(), window->height() - 20);

	// The divider carries no text: it is a line, unbroken and with nothing on it.
	auto *divider = page->findChild<QLabel *>("signupWithLabel");
	ASSERT_NE(divider, nullptr);
	EXPECT_TRUE(divider->text().isEmpty());
	const QImage image = divider->grab().toImage().convertToFormat(QImage::Format_RGB32);
	// The line runs through the middle; the corner shows the page behind it.
	const QRgb background = image.pixel(0, 0);
	std::vector<int> perRow(image.height(), 0);
	for (int y = 0; y < image.height(); ++y)
		for (int x = 0; x < image.width(); ++x)
			perRow[y] += image.pixel(x, y) != background;
	const int line = int(std::max_element(perRow.begin(), perRow.end()) - perRow.begin());
	ASSERT_GT(perRow[line], 0) << "no divider is drawn";
	for (int y = 0; y < image.height(); ++y)
		if (std::abs(y - line) > 1) {
			EXPECT_EQ(perRow[y], 0) << "drawn off the line, in row " << y;
		}
	int first = -1;
	int last = -1;
	int drawn = 0;
	for (int x = 0; x < image.width(); ++x)
		if (image.pixel(x, line) != background) {
			first = first < 0 ? x : first;
			last = x;
			++drawn;
		}
	EXPECT_EQ(drawn, last - first + 1) << "the line has a gap";
	EXPECT_GE(last - first + 1, button.width() * 3 / 4);
}

TEST_F(SignupLookTest, EachTermsDialogOpensCentredOverTheLoginWindow)
{
	const QPoint centre = window->frameGeometry().center();
	{
		SCOPED_TRACE("before the sign-up page, in Korea");
		set_country_code("KR");
		view->pageStack()->setCurrentWidget(view->backgroundPage());
		TermsPlaces terms;
		auto *link = view->backgroundPage()->selectPage()->findChild<QToolButton *>("defaultSignupBtn");
		ASSERT_NE(link, nullptr);
		link->click();
		ASSERT_EQ(terms.places.size(), 1u);
		const QPoint offset = terms.places[0].center() - centre;
		EXPECT_LE(std::abs(offset.x()), 2) << offset.x() << "," << offset.y();
		EXPECT_LE(std::abs(offset.y()), 2) << offset.x() << "," << offset.y();
	}
	{
		SCOPED_TRACE("when the back end asks for them first");
		set_country_code("US");
		view->pageStack()->setCurrentWidget(page);
		backend.script(k_look_signup_path, {{202, R"({"code":10000,"message":"terms"})"}});
		TermsPlaces terms;
		QTest::keyClicks(page->findChild<QLineEdit *>("signEmailAddressLineEdit"), "look@example.com");
		QTest::keyClicks(page->findChild<QLineEdit *>("signUsernameLineEdit"), "Look");
		QTest::keyClicks(page->findChild<QLineEdit *>("lineEdit"), "Velto#2024");
		QTest::mouseClick(page->findChild<QPushButton *>("createNewAccountBtn"), Qt::LeftButton);
		ASSERT_TRUE(vto::test::waitUntil([&] { return !terms.places.empty(); }, 15s));
		const QPoint offset = terms.places[0].center() - centre;
		EXPECT_LE(std::abs(offset.x()), 2) << offset.x() << "," << offset.y();
		EXPECT_LE(std::abs(offset.y()), 2) << offset.x() << "," << offset.y();
	}
}

} // namespace
} // namespace login_test
