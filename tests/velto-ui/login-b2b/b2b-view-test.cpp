// The platform page's side of the cloud-B2B login: the e-mail page's signal
// reaches it by name, and without a service name in the policy the e-mail
// page is asked for one.

#include "b2b-test-support.hpp"

#include "frontend-api/VTOGpopData.h"
#include "velto-login/ui/LoginWithEmailView.h"
#include "velto-login/ui/VTOSelectLoginPlatformView.h"

#include <harness/test-env.h>
#include <libbasekit/network-state.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QStackedWidget>

#include <memory>

namespace login_test {
namespace {

using namespace std::chrono_literals;

// Stands in for the e-mail page: the names the platform page uses.
class B2BEmailPageDouble : public QWidget {
	Q_OBJECT

public:
	using QWidget::QWidget;

	QList<bool> blocked;
	int inputShown = 0;

signals:
	void getZRB2BAuthUrl(const QString &authUrl);

public slots:
	void showZRB2BServiceInput() { ++inputShown; }
	bool setLoginBtnSignalsBlocked(bool block)
	{
		blocked.append(block);
		return false;
	}
};

class ZRB2BViewTest : public SessionTest {
protected:
	void SetUp() override
	{
		SessionTest::SetUp();
		vto::NetworkState::instance()->reportAvailability(true);
		const QJsonObject gpop{
			{"supportedPlatforms", QJsonObject{{"login", QJsonArray{"Twitch", "TORVU Cloud B2B"}}}}};
		VTOGpopData::instance()->initGpopData(QJsonDocument(gpop).toJson());
		VTOSelectLoginPlatformView::resetLoginPlatformListForTesting();
		// Made here: widgets need the application object of SetUp.
		stack = std::make_unique<QStackedWidget>();
		other = new QWidget(stack.get());
		stack->addWidget(other);
		page = new B2BEmailPageDouble(stack.get());
		page->setObjectName("LoginWithEmailView");
		stack->addWidget(page);
		stack->setCurrentWidget(other);
	}

	void TearDown() override
	{
		stack.reset();
		VTOGpopData::instance()->initGpopData("{}");
		VTOSelectLoginPlatformView::resetLoginPlatformListForTesting();
		SessionTest::TearDown();
	}

	std::unique_ptr<QStackedWidget> stack;
	QWidget *other = nullptr;
	B2BEmailPageDouble *page = nullptr;
};

TEST_F(ZRB2BViewTest, TheEmailPagesAuthorizeUrlStartsTheBrowserLogin)
{
	VTOSelectLoginPlatformView view;
	view.setPageStack(stack.get());
	const QString url = "https://auth.example/authorize?redirect_uri=https%3A%2F%2Fauth.example%2Fcb";

	// Connected once the event loop ran; until then the signal goes nowhere.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			emit page->getZRB2BAuthUrl(url);
			return view.b2bLoginUrl() == url;
		},
		5s));

	// No platform was clicked: no login type, so no browser and no login.
	EXPECT_TRUE(hasMessage("invaild login button"));
	EXPECT_EQ(page->blocked, QList<bool>{false}) << "the page's button works again";
	EXPECT_EQ(stack->currentWidget(), page);
}

TEST_F(ZRB2BViewTest, WithoutAServiceNameThePageAsksForOne)
{
	VTOSelectLoginPlatformView view;
	view.setPageStack(stack.get());
	QPushButton *button = nullptr;
	for (QPushButton *candidate : view.findChildren<QPushButton *>())
		if (candidate->property("name").toString() == "TORVU Cloud B2B")
			button = candidate;
	ASSERT_NE(button, nullptr);

	button->click();

	EXPECT_EQ(page->inputShown, 1);
	EXPECT_EQ(stack->currentWidget(), page);
	EXPECT_TRUE(stub->requests().isEmpty()) << "nothing is asked before a name is typed";

	// Without the page there is nobody to ask.
	delete page;
	page = nullptr;
	button->click();
	EXPECT_TRUE(hasMessage("cannot open input zrb2b name view"));
}

// The studio's own e-mail page, which the platform page reaches by the
// names of its calls alone: without them the button did nothing.
TEST_F(ZRB2BViewTest, TheStudiosEmailPageAsksForTheServiceNameWhenTheButtonIsClicked)
{
	delete page;
	page = nullptr;
	auto *real = new LoginWithEmailView(stack.get());
	stack->addWidget(real);
	VTOSelectLoginPlatformView view;
	view.setPageStack(stack.get());
	QPushButton *button = nullptr;
	for (QPushButton *candidate : view.findChildren<QPushButton *>())
		if (candidate->property("name").toString() == "TORVU Cloud B2B")
			button = candidate;
	ASSERT_NE(button, nullptr);

	button->click();

	EXPECT_TRUE(real->isZRB2BMode());
	EXPECT_EQ(stack->currentWidget(), real);
	EXPECT_FALSE(hasMessage("cannot open input zrb2b name view"));
	bool before = true;
	EXPECT_TRUE(QMetaObject::invokeMethod(real, "setLoginBtnSignalsBlocked", Q_RETURN_ARG(bool, before),
					      Q_ARG(bool, true)));
	EXPECT_FALSE(before);
}

} // namespace
} // namespace login_test

#include "b2b-view-test.moc"
