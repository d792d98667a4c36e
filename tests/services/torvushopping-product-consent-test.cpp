// The consent to recurring and voluntary-review products on OK of the
// product add dialog, with the terms page from a local server in Qt
// WebEngine: who is asked, what Agree and Decline leave selected, and an
// Agree that waits for a page that loads (and only a web page at all).

#include "torvushopping-product-dialog-fixture.hpp"

#include "policy-fixture.hpp"
#include "studio-web-app.hpp"
#include "webview-test-support.h"

#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOShoppingRhythmicity.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOTorvuShoppingLIVEProductItemView.h"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <libbasekit/basekit.h>
#include <libwebview/webview-process.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace shopping_test {
namespace {

// Initialised as a namespace-scope constant so that the web view preparation runs during static
// initialisation, before the tests start and create an application. The value itself is not read,
// hence maybe_unused.
[[maybe_unused]] const bool g_consent_process_prepared = [] {
	vto_webview_prepare_process();
	return true;
}();

// Must stay the text form of the numeric channelNo 7001 in the store list and catalogue below,
// because that match is what makes a product the broadcaster's own.
constexpr const char *k_own_store = "7001";

// Pairs the product dialog with a local terms page and a policy that lists one category. The rows
// then differ in store or category id, so each test can tell which of the two conditions triggers
// the question.
class ProductConsentTest : public ProductDialogTest {
protected:
	void SetUp() override
	{
		services_test::studioWebApp();
		ProductDialogTest::SetUp();
		// A fatal assertion in the base set-up returns only from that function, so it has to be
		// checked here. Leaving early keeps policy null, which TearDown allows for.
		if (HasFatalFailure())
			return;
		ASSERT_GT(pages.start(), 0);
		pages.route(QStringLiteral("/review-terms"), [](const QHttpServerRequest &) {
			return QHttpServerResponse("text/html",
						   "<html><body><p>Terms of reviewed products</p></body></html>");
		});
		platform->userInfo().broadcasterId = QLatin1String(k_own_store);
		fake.setStores(QJsonArray{QJsonObject{{"channelNo", 7001}, {"channelName", "Mina Shop"}}});
		policy = VTOSyncServerManager::instance();
		// The listed id equals the last part of a product's wholeCategoryId: "50000001>50000123"
		// matches, "50000001>50000124" does not.
		VTOSyncServerManagerTestPeer::categories(policy) =
			QJsonArray{QJsonObject{{"categoryId", "50000123"}, {"categoryName", "Food>Health food"}}};
		setTermsUrl(pages.baseUrl() + "/review-terms");
		// Products 1 and 2 of the own store, 3 of another, 1 to 3 of the listed category.
		for (int i : {0, 1, 2}) {
			catalogue[i].insert("channelNo", i == 2 ? 9009 : 7001);
			catalogue[i].insert("wholeCategoryId", "50000001>50000123");
			catalogue[i].insert("wholeCategoryName", "Food>Health food");
		}
		// Own store and the same category name as the listed one, but another id. Matching by name
		// instead of id would wrongly drop this product.
		catalogue[3].insert("channelNo", 7001);
		catalogue[3].insert("wholeCategoryId", "50000001>50000124");
		catalogue[3].insert("wholeCategoryName", "Food>Health food");
		fake.setProducts(catalogue);
	}
	void TearDown() override
	{
		// The policy is a shared instance that outlives the test, so its categories and terms
		// address are emptied again for whichever test follows.
		if (policy) {
			VTOSyncServerManagerTestPeer::categories(policy) = {};
			setTermsUrl({});
		}
		ProductDialogTest::TearDown();
	}
	void setTermsUrl(const QString &url) { VTOSyncServerManagerTestPeer::voluntary(policy) = url; }
	// Rows are zero-based positions in the store list, so row 0 is product 1001. The order of the
	// clicks matters, since the selection lists the latest addition first.
	void add(std::initializer_list<int> rows)
	{
		for (int i : rows)
			dialog->storeItemViews()[i]->form()->addRemoveButton->click();
	}
	static bool added(const VTOTorvuShoppingLIVEProductItemView *row)
	{
		return row->form()->addRemoveButton->property("added").toBool();
	}
	// Presses OK; answer runs once the consent dialog has opened (never: it did not open).
	bool okWithConsent(const std::function<void(VTOShoppingRhythmicity *)> &answer)
	{
		// The click on OK does not return while the question is open, so the answer has to come
		// from a timer started beforehand, which fires inside the question's own event loop.
		bool asked = false;
		QTimer poll;
		// With the dialog as context, the connection goes away if the dialog is deleted while the
		// question is open.
		QObject::connect(&poll, &QTimer::timeout, dialog.get(), [&] {
			auto *consent = dialog->findChild<VTOShoppingRhythmicity *>();
			if (!consent || !consent->isVisible())
				return;
			// Stopped before answering because the answer may itself run the event loop while
			// waiting for the page, and another tick would then answer a second time.
			poll.stop();
			asked = true;
			answer(consent);
		});
		poll.start(20);
		dialog->form()->okButton->click();
		poll.stop();
		return asked;
	}

	vto::test::LocalHttpServer pages;
	VTOSyncServerManager *policy = nullptr;
};

TEST_F(ProductConsentTest, DeclineDropsTheOwnStoreProductsOfAListedCategory)
{
	open();
	ASSERT_EQ(dialog->storeItemViews().size(), 20);
	add({0, 1, 2, 3, 4});
	QSignalSpy accepted(dialog.get(), &QDialog::accepted);
	const bool asked = okWithConsent([](VTOShoppingRhythmicity *consent) {
		// Agree becomes enabled once the terms have loaded, so this declines with both choices
		// really on offer.
		ASSERT_TRUE(vto::test::waitUntil([&] { return consent->agreeButton()->isEnabled(); }, 20s));
		consent->declineButton()->click();
	});
	EXPECT_TRUE(asked);
	// Declining only removes products; the product dialog itself is still accepted, and once.
	EXPECT_EQ(accepted.count(), 1);
	// 1001 and 1002 are gone; another store's (1003) and another category's (1004) stay.
	EXPECT_EQ(dialog->selectedProductNos(), (QList<qint64>{1005, 1004, 1003}));
	EXPECT_FALSE(added(dialog->storeItemViews()[0]));
	EXPECT_FALSE(added(dialog->storeItemViews()[1]));
	EXPECT_TRUE(added(dialog->storeItemViews()[2]));
	EXPECT_EQ(dialog->form()->countTipLabel->text(),
		  text("TorvuShoppingLive.ProductDialog.AddProduct.Counts").arg(3));
	// What was added stays recorded as added.
	EXPECT_EQ(dialog->addedProductNos(), (QList<qint64>{1001, 1002, 1003, 1004, 1005}));
}

TEST_F(ProductConsentTest, AgreeKeepsThemAndAnotherStoresProductNeverAsks)
{
	open();
	add({0, 2});
	const bool asked = okWithConsent([](VTOShoppingRhythmicity *consent) {
		ASSERT_TRUE(vto::test::waitUntil([&] { return consent->agreeButton()->isEnabled(); }, 20s));
		consent->agreeButton()->click();
	});
	EXPECT_TRUE(asked);
	EXPECT_EQ(dialog->result(), QDialog::Accepted);
	EXPECT_EQ(dialog->selectedProductNos(), (QList<qint64>{1003, 1001}));

	// The second half needs a fresh dialog with an empty selection. Row 2 is in the listed
	// category but belongs to store 9009, so the category alone must not raise the question.
	dialog.reset();
	open();
	add({2});
	EXPECT_FALSE(okWithConsent([](VTOShoppingRhythmicity *consent) { consent->agreeButton()->click(); }));
	EXPECT_EQ(dialog->result(), QDialog::Accepted);
	EXPECT_EQ(dialog->selectedProductNos(), QList<qint64>{1003});
}

TEST_F(ProductConsentTest, DecliningTheOnlyProductsOfALiveMainListLeavesTheDialogOpen)
{
	open(0, {}, {}, true);
	add({0});
	// Declines without waiting for the page, as Decline does not depend on it. The one selected
	// product goes, and the empty selection brings up the alert instead of closing the dialog.
	okWithConsent([](VTOShoppingRhythmicity *consent) { consent->declineButton()->click(); });
	EXPECT_TRUE(dialog->isVisible());
	EXPECT_TRUE(dialog->selectedProducts().isEmpty());
	EXPECT_EQ(alertMessages(), QStringList{text("TorvuShoppingLive.LiveInfo.Product.AtLeastOne")});
}

TEST_F(ProductConsentTest, OnlyTheButtonsAnswerTheQuestion)
{
	const struct {
		const char *name;
		int expected;
	} cases[] = {{"agree", QDialog::Accepted}, {"decline", QDialog::Rejected}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		VTOShoppingRhythmicity consent;
		// Neither Accepted (1) nor Rejected (0), so an unset result cannot pass for an answer.
		int result = -1;
		bool stillOpen = false;
		// Queued before exec, which blocks; the steps run once its loop has started.
		QTimer::singleShot(0, &consent, [&] {
			// The window manager's close and Escape change nothing.
			consent.close();
			QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
			QCoreApplication::sendEvent(&consent, &escape);
			// Has to be read before the button click below, which closes the window.
			stillOpen = consent.isVisible();
			// No terms were loaded here, so Agree is off, and click() on a disabled button does
			// nothing: exec would not return.
			consent.agreeButton()->setEnabled(true);
			(c.expected == QDialog::Accepted ? consent.agreeButton() : consent.declineButton())->click();
		});
		result = consent.exec();
		EXPECT_TRUE(stillOpen);
		EXPECT_EQ(result, c.expected);
	}
}

TEST_F(ProductConsentTest, TheConsentIsSizedForItsLanguage)
{
	// The language is global.ini's, read when the window is made.
	const QString global = vto_config_path("VeltoCast/global.ini");
	ASSERT_FALSE(global.isEmpty());
	// The test writes this file and removes it at the end, so it must not start where one already
	// exists.
	ASSERT_FALSE(QFileInfo::exists(global)) << "the test leaves the language it finds alone";
	const struct {
		const char *language;
		int height;
	} cases[] = {{"ko-KR", 440}, {"id-ID", 500}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.language);
		ASSERT_TRUE(vto::test::writeFile(global, QString("[General]\nLanguage=%1\n").arg(c.language).toUtf8()));
		VTOShoppingRhythmicity consent;
		EXPECT_EQ(consent.size(), QSize(410, c.height));
	}
	QFile::remove(global);
}

TEST_F(ProductConsentTest, TheExpiryDeletingTheDialogWhileTheQuestionIsOpenEndsBoth)
{
	open();
	add({0});
	// Guarded pointers turn null when their object is destroyed, which lets the checks below see
	// both deletions without touching freed memory.
	QPointer<ProductDialog> watched(dialog.get());
	QPointer<VTOShoppingRhythmicity> question;
	const bool asked = okWithConsent([&](VTOShoppingRhythmicity *consent) {
		question = consent;
		// As the live-information dialog's expiry does, from the question's loop.
		QTimer::singleShot(0, qApp, [this] { dialog.reset(); });
	});
	EXPECT_TRUE(asked);
	EXPECT_TRUE(watched.isNull());
	EXPECT_TRUE(question.isNull());
}

TEST_F(ProductConsentTest, AgreeStaysOffUntilAWebPageHasLoaded)
{
	// Nobody listens at this port any more.
	QTcpServer closed;
	ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
	// Read before close, after which the port is reported as 0.
	const quint16 port = closed.serverPort();
	closed.close();

	const struct {
		const char *name;
		QString url;
		bool page;
	} cases[] = {
		{"a page that does not load", QStringLiteral("http://127.0.0.1:%1/terms").arg(port), true},
		{"a local file", QStringLiteral("file:///etc/hostname"), false},
		{"a script", QStringLiteral("javascript:alert(1)"), false},
		{"no address", QString(), false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		VTOShoppingRhythmicity consent;
		consent.setURL(c.url);
		consent.show();
		// The page widget exists only for a web address; for the other cases its absence shows
		// that nothing was opened.
		EXPECT_EQ(consent.pageWidget() != nullptr, c.page);
		if (c.page) {
			auto *view = consent.pageWidget()->findChild<QWebEngineView *>();
			ASSERT_NE(view, nullptr);
			bool ended = false;
			// Starts as true so that the false expected below can only have come from the load
			// signal.
			bool ok = true;
			QObject::connect(view, &QWebEngineView::loadFinished, [&](bool done) {
				ended = true;
				ok = done;
			});
			ASSERT_TRUE(vto::test::waitUntil([&] { return ended; }, 20s));
			EXPECT_FALSE(ok);
			// Whatever the error page runs has had its turn.
			vto::test::waitUntil([] { return false; }, 500ms);
		}
		EXPECT_FALSE(consent.agreeButton()->isEnabled());
		// Decline must still end the dialog with Agree off, whether or not there is a page.
		QTimer::singleShot(0, &consent, [&] { consent.declineButton()->click(); });
		EXPECT_EQ(consent.exec(), QDialog::Rejected);
	}
}

} // namespace
} // namespace shopping_test
