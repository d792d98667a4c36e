// The first login page: the terms sentence per language, the logo's intro
// played once before its loop, and the policy links.

#include "login-views-fixture.hpp"

#include "velto-login/ui/LoginBackgroundView.h"
#include "velto-login/ui/VTOSelectLoginPlatformView.h"

#include <harness/test-env.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOApngLabel.h>

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QToolButton>

#include <chrono>

using namespace std::chrono_literals;

namespace {

using login_views_test::LoginViewsTest;

constexpr const char *k_intro = ":/resource/images/velto-login/login-begin/1_login_begin.png";
constexpr const char *k_loop = ":/resource/images/velto-login/login-loop/2_login_loop.png";

class BackgroundView : public LoginViewsTest {
protected:
	void TearDown() override
	{
		vto_velto_set_dev(false);
		LoginViewsTest::TearDown();
	}

	static bool shown(const LoginBackgroundView &view, const char *name)
	{
		return !view.findChild<QWidget *>(QLatin1String(name))->isHidden();
	}
	static VTOApngLabel *logo(const LoginBackgroundView &view)
	{
		return view.findChild<VTOApngLabel *>("loginVeltoLogoLabel");
	}
};

TEST_F(BackgroundView, TermsSentenceFollowsTheLanguage)
{
	const struct {
		const char *locale;
		bool termsButton2;
		bool termsButton;
		bool endLabel;
		int rightMargin;
		int leadingGap;
	} cases[] = {
		{"ko-KR", true, false, true, 80, 80},  {"id-ID", true, false, false, 80, 80},
		{"vi-VN", false, true, false, 0, 0},   {"es-ES", false, true, false, 0, 0},
		{"en-US", false, true, false, 80, 80}, {"ja-JP", false, true, false, 80, 80},
	};
	for (const auto &c : cases) {
		setLanguage(c.locale);
		QStackedWidget stack;
		LoginBackgroundView view(&stack);
		EXPECT_EQ(shown(view, "loginTermsOfUseBtn2"), c.termsButton2) << c.locale;
		EXPECT_EQ(shown(view, "loginTermsOfUseBtn"), c.termsButton) << c.locale;
		EXPECT_EQ(shown(view, "loginEndLabel"), c.endLabel) << c.locale;
		EXPECT_TRUE(shown(view, "loginPrivacyPolicyBtn")) << c.locale;
		auto *sentence = view.findChild<QHBoxLayout *>("horizontalLayout");
		ASSERT_NE(sentence, nullptr);
		EXPECT_EQ(sentence->contentsMargins().right(), c.rightMargin) << c.locale;
		QSpacerItem *gap = sentence->itemAt(0)->spacerItem();
		ASSERT_NE(gap, nullptr);
		EXPECT_EQ(gap->sizeHint().width(), c.leadingGap) << c.locale;
	}
}

TEST_F(BackgroundView, TextsAndTheSelectionPage)
{
	QStackedWidget stack;
	LoginBackgroundView view(&stack);
	EXPECT_EQ(view.findChild<QLabel *>("loginVeltoInfoLabel")->text(), "login.sign.agreeing");
	EXPECT_EQ(view.findChild<QToolButton *>("loginTermsOfUseBtn")->text(), "login.sign.TermOfUse");
	EXPECT_EQ(view.findChild<QToolButton *>("loginTermsOfUseBtn2")->text(), "login.sign.TermOfUse");
	EXPECT_EQ(view.findChild<QLabel *>("loginAndLabel")->text(), "login.sign.and");
	EXPECT_EQ(view.findChild<QToolButton *>("loginPrivacyPolicyBtn")->text(), "login.sign.PrivacyOfPolicy");
	EXPECT_EQ(view.findChild<QLabel *>("loginEndLabel")->text(), QString::fromUtf8("에 동의하게 됩니다."));

	auto *inner = view.findChild<QStackedWidget *>("loginMainStackedWidget");
	ASSERT_NE(inner, nullptr);
	ASSERT_EQ(inner->count(), 1);
	auto *select = qobject_cast<VTOSelectLoginPlatformView *>(inner->widget(0));
	ASSERT_NE(select, nullptr);
	EXPECT_EQ(select, view.selectPage());
	EXPECT_EQ(select->pageStack(), &stack);
}

TEST_F(BackgroundView, TheIntroPlaysOnceThenTheLoop)
{
	QStackedWidget stack;
	LoginBackgroundView view(&stack);
	VTOApngLabel *label = logo(view);
	ASSERT_NE(label, nullptr);
	EXPECT_EQ(label->frameCount(), 0); // nothing before the first show

	view.show();
	EXPECT_EQ(label->fileName(), k_intro);
	EXPECT_TRUE(label->isRunning());
	EXPECT_TRUE(view.isIntroRunning());
	EXPECT_EQ(label->loopCount(), 1); // the picture itself plays once
	EXPECT_TRUE(hasMessage("login gif start show"));

	// The intro's frames add up to the time the page gives it.
	int introMs = 0;
	for (int i = 0; i < label->frameCount(); ++i)
		introMs += label->frameDelay(i);
	EXPECT_EQ(introMs, LoginBackgroundView::k_intro_ms);

	ASSERT_TRUE(vto::test::waitUntil([&] { return label->fileName() == k_loop; }, 6s));
	EXPECT_FALSE(view.isIntroRunning());
	EXPECT_TRUE(label->isRunning());
	EXPECT_EQ(label->loopCount(), -1);
	const auto records = vto::test::journalRecords();
	const int ended = vto::test::indexOfMessage(records, "login gif 1 section play end ");
	const int looped = vto::test::indexOfMessage(records, "login gif 2 section play start");
	ASSERT_GE(ended, 0);
	EXPECT_GT(looped, ended);

	// Hidden, it plays nothing.
	view.hide();
	EXPECT_FALSE(label->isRunning());
	EXPECT_EQ(label->frameCount(), 0);
	EXPECT_TRUE(label->fileName().isEmpty());

	// Shown again: straight to the loop, no second intro.
	view.show();
	EXPECT_EQ(label->fileName(), k_loop);
	EXPECT_TRUE(label->isRunning());
	EXPECT_FALSE(view.isIntroRunning());
	EXPECT_EQ(countMessages("login gif start show"), 1);
}

TEST_F(BackgroundView, HiddenDuringTheIntroShowsTheLoopNextTime)
{
	QStackedWidget stack;
	LoginBackgroundView view(&stack);
	view.show();
	ASSERT_TRUE(view.isIntroRunning());
	view.hide();
	EXPECT_FALSE(view.isIntroRunning());
	EXPECT_FALSE(logo(view)->isRunning());
	view.show();
	EXPECT_EQ(logo(view)->fileName(), k_loop);
	EXPECT_FALSE(view.isIntroRunning());
}

TEST_F(BackgroundView, PolicyLinksOpenTheSitesPagesOfTheEnvironment)
{
	useSettings(
		"[pages]\nproduct_site_url=https://site.test\n[dev]\npages/product_site_url=https://dev.site.test/\n");
	setLanguage("ko-KR"); // both terms buttons are wired, whichever shows
	QStackedWidget stack;
	LoginBackgroundView view(&stack);
	view.findChild<QToolButton *>("loginPrivacyPolicyBtn")->click();
	view.findChild<QToolButton *>("loginTermsOfUseBtn")->click();
	view.findChild<QToolButton *>("loginTermsOfUseBtn2")->click();
	vto_velto_set_dev(true);
	view.findChild<QToolButton *>("loginPrivacyPolicyBtn")->click();

	// The application object here has no locale of its own: "en_us".
	EXPECT_EQ(opened, (QList<QUrl>{QUrl("https://site.test/en_us/policy/privacy_content.html"),
				       QUrl("https://site.test/en_us/policy/terms_content.html"),
				       QUrl("https://site.test/en_us/policy/terms_content.html"),
				       QUrl("https://dev.site.test/en_us/policy/privacy_content.html")}));
	EXPECT_EQ(stepModule(" LoginPrivacyPolicy Button"), "launcher/login");
	EXPECT_EQ(stepModule(" LoginTermsOfUse Button"), "launcher/login");
}

} // namespace
