// The shopping-live terms and notice dialogs with their pages from a local
// server in Qt WebEngine: the agreement boxes and the Agree button, what
// each way of closing returns, and the pages shown once loaded in the
// dialogs' dark style and ended with the dialog.

#include "studio-web-app.hpp"
#include "webview-test-support.h"

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingNotice.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingUseTerm.h"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <libwebview/webview-process.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace {

// Runs during static initialisation, before main and so before any test creates the application
// through studioWebApp(). The variable exists only to carry this call, hence maybe_unused.
[[maybe_unused]] const bool g_process_prepared = [] {
	vto_webview_prepare_process();
	return true;
}();

// gtest builds a new fixture for every test, so each one has its own server and no routes or state
// carry over.
class ShoppingTermsTest : public testing::Test {
protected:
	void SetUp() override
	{
		services_test::studioWebApp();
		// A failed start ends SetUp, and gtest then skips the test body instead of letting it wait
		// for pages that can't load.
		ASSERT_GT(pages.start(), 0);
		for (const char *path : {"/terms", "/policy", "/notice"})
			pages.route(QLatin1String(path), [](const QHttpServerRequest &) {
				// All three paths give the same black on white text. The id is what shownStyle
				// looks up, and the plain colours are what the dialog's dark style has to replace.
				return QHttpServerResponse("text/html",
							   "<html><body style=\"background: white\"><p id=\"text\" "
							   "style=\"color: black\">Article 1</p></body></html>");
			});
	}

	// Runs what once the dialog's own loop turns, and bounds the loop.
	static int execWith(QDialog &dialog, const std::function<void()> &what)
	{
		// A zero timer fires only once exec() is running its loop. Closing the dialog before that
		// would be lost, as exec() would show it and start waiting afresh.
		QTimer::singleShot(0, &dialog, what);
		// 7 is neither of the results the tests expect, so a dialog that nothing closed fails the
		// comparison instead of hanging. The dialog is the timer's context, so a pending timer
		// ends with it.
		QTimer::singleShot(20000, &dialog, [&dialog] { dialog.done(7); });
		return dialog.exec();
	}

	// The text's colour and background once the page in holder shows, "" before.
	static QString shownStyle(QWidget *holder)
	{
		// Looked up on every call, since the view may not be there yet, or may be gone again after
		// closing.
		auto *view = holder->findChild<QWebEngineView *>();
		if (!view || !view->isVisible())
			return QString();
		QString style;
		bool answered = false;
		// The script's answer comes back asynchronously, so the function has to run events until
		// it arrives. If the element isn't there yet, the script throws and the style stays empty.
		view->page()->runJavaScript("(function(){var s = getComputedStyle(document.getElementById('text'));"
					    "return s.color + ' on ' + s.backgroundColor;})()",
					    [&](const QVariant &value) {
						    style = value.toString();
						    answered = true;
					    });
		vto::test::waitUntil([&] { return answered; }, 5s);
		return style;
	}

	vto::test::LocalHttpServer pages;
};

TEST_F(ShoppingTermsTest, AgreeIsEnabledExactlyWhileBothBoxesAreChecked)
{
	VTOTorvuShoppingUseTerm terms;
	QCheckBox *all = terms.allSelectedCheckBox();
	QCheckBox *use = terms.termOfUserCheckBox();
	QCheckBox *policy = terms.operationPolicyCheckBox();
	QPushButton *agree = terms.confirmButton();
	EXPECT_FALSE(all->isChecked() || use->isChecked() || policy->isChecked());
	EXPECT_FALSE(agree->isEnabled()) << "nothing agreed as it opens";

	// The rows build on each other: each starts from the boxes the previous one left, so their
	// order matters. Row three unchecks the terms of use while the policy is still checked from
	// row two, which leaves the policy alone and takes all-agree off.
	const struct {
		const char *what;
		QCheckBox *box;
		bool checked;
		bool all, use, policy;
	} steps[] = {
		{"terms of use alone", use, true, false, true, false},
		{"both single boxes", policy, true, true, true, true},
		{"one unchecked again", use, false, false, false, true},
		{"all-agree checks both", all, true, true, true, true},
		{"all-agree unchecked clears both", all, false, false, false, false},
		{"operation policy alone", policy, true, false, false, true},
	};
	for (const auto &s : steps) {
		SCOPED_TRACE(s.what);
		// setChecked emits toggled but not clicked, so the boxes have to follow each other through
		// their state and not through mouse clicks.
		s.box->setChecked(s.checked);
		EXPECT_EQ(all->isChecked(), s.all);
		EXPECT_EQ(use->isChecked(), s.use);
		EXPECT_EQ(policy->isChecked(), s.policy);
		// In every row all equals use and policy together, so the same column also gives the
		// button's state.
		EXPECT_EQ(agree->isEnabled(), s.all);
	}
}

TEST_F(ShoppingTermsTest, OnlyAgreeAcceptsTheTermsAndTheNoticeConfirms)
{
	const struct {
		const char *what;
		std::function<void(VTOTorvuShoppingUseTerm &)> answer;
		int result;
	} cases[] = {
		{"Agree",
		 [](VTOTorvuShoppingUseTerm &t) {
			 t.allSelectedCheckBox()->setChecked(true);
			 t.confirmButton()->click();
		 },
		 1},
		{"Cancel",
		 [](VTOTorvuShoppingUseTerm &t) {
			 // Both boxes are checked before cancelling, so the 0 comes from the way of closing
			 // and not from a missing agreement.
			 t.allSelectedCheckBox()->setChecked(true);
			 t.findChild<QPushButton *>("closeButton")->click();
		 },
		 0},
		{"window close", [](VTOTorvuShoppingUseTerm &t) { t.close(); }, 0},
		{"Agree while disabled",
		 [](VTOTorvuShoppingUseTerm &t) {
			 // click() on a disabled button does nothing, so close() is what ends the loop. If the
			 // click did accept, the result would be 1.
			 t.confirmButton()->click();
			 t.close();
		 },
		 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// A new dialog for each case, as a box left checked by the one before would enable Agree.
		VTOTorvuShoppingUseTerm terms;
		terms.setURLs(pages.baseUrl() + "/terms", pages.baseUrl() + "/policy");
		EXPECT_EQ(execWith(terms, [&] { c.answer(terms); }), c.result);
	}

	VTOTorvuShoppingNotice confirmed;
	confirmed.setURL(pages.baseUrl() + "/notice");
	// The notice's closeButton confirms and gives 1, while the button of the same name in the
	// terms dialog cancels and gives 0.
	EXPECT_EQ(execWith(confirmed, [&] { confirmed.findChild<QPushButton *>("closeButton")->click(); }), 1);
	VTOTorvuShoppingNotice closed;
	EXPECT_EQ(execWith(closed, [&] { closed.close(); }), 0);
}

TEST_F(ShoppingTermsTest, PagesShowOnceLoadedInTheDarkStyleAndEndWithTheDialog)
{
	VTOTorvuShoppingUseTerm terms;
	terms.setURLs(pages.baseUrl() + "/terms", pages.baseUrl() + "/policy");
	terms.show();
	auto *termHolder = terms.findChild<QWidget *>("cefBackView");
	auto *policyHolder = terms.findChild<QWidget *>("cefPolicyView");
	ASSERT_NE(termHolder, nullptr);
	ASSERT_NE(policyHolder, nullptr);
	ASSERT_NE(terms.termOfUsePage(), nullptr);
	// Each page must sit in its own holder; swapped pages would look alike, since both addresses
	// serve the same text.
	EXPECT_TRUE(termHolder->isAncestorOf(terms.termOfUsePage()));
	EXPECT_TRUE(policyHolder->isAncestorOf(terms.operationPolicyPage()));
	// The page's own black on white gives way to the injected style.
	const QString dark = QStringLiteral("rgb(186, 186, 186) on rgb(30, 30, 30)");
	// shownStyle gives an empty string until the view is visible, so this waits for showing and
	// styling together. The message reads the style once more to print what was there instead.
	EXPECT_TRUE(vto::test::waitUntil([&] { return shownStyle(termHolder) == dark; }, 30s))
		<< shownStyle(termHolder).toStdString();
	EXPECT_TRUE(vto::test::waitUntil([&] { return shownStyle(policyHolder) == dark; }, 30s));

	terms.close();
	EXPECT_FALSE(terms.isVisible());
	EXPECT_EQ(terms.result(), 0);
	// No events are run after close(), so the views must already be out of their holders when it
	// returns; a deletion left to the event loop would fail here.
	EXPECT_EQ(termHolder->findChild<QWebEngineView *>(), nullptr);
	EXPECT_EQ(policyHolder->findChild<QWebEngineView *>(), nullptr);

	VTOTorvuShoppingNotice notice;
	notice.setURL(pages.baseUrl() + "/notice");
	notice.show();
	auto *noticeHolder = notice.findChild<QWidget *>("cefBackView");
	ASSERT_NE(notice.page(), nullptr);
	EXPECT_TRUE(noticeHolder->isAncestorOf(notice.page()));
	EXPECT_TRUE(vto::test::waitUntil([&] { return shownStyle(noticeHolder) == dark; }, 30s));
	EXPECT_EQ(notice.size(), QSize(720, 488));
	EXPECT_EQ(terms.size(), QSize(720, 598));
}

} // namespace
