/*
 * Sets up the fake service, the network state and the translator around each dialog test, and
 * gives the tests ways to open the dialog, scroll its lists and wait until it settles. SetUp
 * leaves 45 products in the fake and a type 2 account, which a test may change before it calls
 * open(). open() replaces the dialog and then runs idle(), and tests call idle() again after
 * actions that send requests. The data manager and the network state are shared instances, so they
 * are reset at both ends of a test.
 */
#include "torvushopping-product-dialog-fixture.hpp"

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEDataManager.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVESearchKeywordItemView.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOLoadingView.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOTorvuShoppingLIVEProductItemView.h"

#include <harness/test-env.h>
#include <libbasekit/network-state.h>

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>

using namespace std::chrono_literals;

namespace shopping_test {

void ProductDialogTest::SetUp()
{
	ShoppingTest::SetUp();
	// A fatal failure in the base SetUp() returns from that function alone, so it has to be asked
	// for here before its results are used.
	if (HasFatalFailure())
		return;
	ASSERT_FALSE(texts.isEmpty());
	QCoreApplication::installTranslator(&texts);
	vto::NetworkState::instance()->reportAvailability(true);
	VTOTorvuShoppingLIVEDataManager::instance()->clearAll();
	catalogue = vto::services::shopping_products_fixture(fake, 45);
	// As the service sends them: every fixture product may be sold to minors.
	for (QJsonObject &p : catalogue)
		p.insert("isMinorPurchasable", true);
	fake.setProducts(catalogue);
	platform->userInfo().broadcasterId = QStringLiteral("store-own");
	platform->userInfo().nickname = QStringLiteral("Mina Shop");
	setAccountType(2);
	fake.setStores(QJsonArray{QJsonObject{{"channelNo", "store-own"}, {"channelName", "Mina Shop"}}});
}

void ProductDialogTest::TearDown()
{
	// The dialog goes first, while the platform and the translator it works with are still in
	// place.
	dialog.reset();
	vto::NetworkState::instance()->reportAvailability(true);
	VTOTorvuShoppingLIVEDataManager::instance()->clearAll();
	QCoreApplication::removeTranslator(&texts);
	ShoppingTest::TearDown();
}

void ProductDialogTest::setAccountType(int type)
{
	platform->userInfo().serviceId = type == 1 ? QStringLiteral("SELECTIVE") : QStringLiteral("STANDARD");
}

ProductDialog *ProductDialogTest::open(int type, const QList<ProductInfo> &products, const QList<ProductInfo> &other,
				       bool living)
{
	// The new dialog is built before the assignment destroys the old one, so a test that needs the
	// old one gone first resets it itself.
	dialog = std::make_unique<ProductDialog>(platform, type, products, other, living);
	dialog->show();
	EXPECT_TRUE(idle());
	return dialog.get();
}

ProductInfo ProductDialogTest::product(int n) const
{
	// n counts from 1: product(3) is catalogue[2], number 1003. Edits given to the fake later do
	// not show here.
	return ProductInfo(catalogue.at(n - 1));
}

QList<qint64> ProductDialogTest::numbers(const QList<VTOTorvuShoppingLIVEProductItemView *> &rows)
{
	QList<qint64> out;
	for (const auto *row : rows)
		out << row->getProductNo();
	return out;
}

QList<qint64> ProductDialogTest::range(qint64 first, qint64 last)
{
	QList<qint64> out;
	for (qint64 n = first; n <= last; ++n)
		out << n;
	return out;
}

QList<vto::services::ShoppingSeenRequest> ProductDialogTest::seenPath(const QString &prefix) const
{
	QList<vto::services::ShoppingSeenRequest> out;
	for (const auto &request : fake.seen())
		if (request.path.startsWith(prefix))
			out << request;
	return out;
}

void ProductDialogTest::scrollToEnd(QWidget *area)
{
	auto *scroll = qobject_cast<QScrollArea *>(area);
	ASSERT_NE(scroll, nullptr);
	QCoreApplication::processEvents();
	scroll->widget()->adjustSize();
	QCoreApplication::processEvents();
	QScrollBar *bar = scroll->verticalScrollBar();
	ASSERT_GT(bar->maximum(), 0);
	// From the top, so a list already at its end moves again.
	bar->setValue(0);
	bar->setValue(bar->maximum());
}

QStringList ProductDialogTest::alertMessages() const
{
	QStringList messages;
	for (const auto &request : shownAlerts)
		messages << request.message;
	return messages;
}

bool ProductDialogTest::idle()
{
	for (int round = 0; round < 20; ++round) {
		// A round is quiet when the fake has seen no new request between its start and its end. A
		// reply that sets off another request costs one more round, and twenty busy rounds give
		// false.
		const qsizetype before = fake.seen().size();
		if (!drainMainThread())
			return false;
		// The result is dropped on purpose: running into the 150 ms is the quiet case, and a new
		// request just ends the wait early.
		vto::test::waitUntil([this, before] { return fake.seen().size() != before; }, 150ms);
		// The dialog's spinners go with the replies they wait for.
		if (!vto::test::waitUntil(
			    [this] {
				    if (!dialog)
					    return true;
				    for (auto *view : dialog->findChildren<VTOLoadingView *>())
					    if (view->objectName().endsWith(QLatin1String("ProductsLoadingView")))
						    return false;
				    return dialog->pendingStoreSearchCount() == 0;
			    },
			    10s))
			return false;
		if (!drainMainThread())
			return false;
		if (fake.seen().size() == before)
			return true;
	}
	return false;
}

} // namespace shopping_test
