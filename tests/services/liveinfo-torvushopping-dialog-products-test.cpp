// Products added through the product add dialog reach the broadcast the
// live-information dialog creates: the create request carries them, the
// fixed ones first, each with its "represent" and the main list's "attachmentType".

#include "liveinfo-torvushopping-dialog-fixture.hpp"

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEDataManager.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEProductDialogView.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOLiveInfoTorvuShoppingLIVEProductList.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOTorvuShoppingLIVEProductItemView.h"

#include <harness/test-env.h>

#include <QJsonArray>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace shopping_test {
namespace {

TEST_F(ShoppingDialogTest, ProductsAddedInTheAddDialogGoOutWithTheCreateRequest)
{
	// The data manager is a single shared instance that outlives the case, so it is emptied here
	// and again at the end.
	VTOTorvuShoppingLIVEDataManager::instance()->clearAll();
	QList<QJsonObject> catalogue = vto::services::shopping_products_fixture(fake, 5);
	// Taken by reference so the additions land in the catalogue itself. The key follows the
	// number: 1001 becomes "prod-1001", which the checks at the end rely on.
	for (QJsonObject &p : catalogue) {
		p.insert("isMinorPurchasable", true);
		p.insert("key", QStringLiteral("prod-%1").arg(p.value("productNo").toInteger()));
	}
	fake.setProducts(catalogue);
	Platform::UserInfo user = platform->userInfo();
	// The same number as the store's channelNo below.
	user.broadcasterId = QStringLiteral("7001");
	user.serviceId = QStringLiteral("STANDARD");
	platform->setUserInfo(user);
	fake.setStores(QJsonArray{QJsonObject{{"channelNo", 7001}, {"channelName", "Mina Shop"}}});
	Prepared prepared = readyNewBroadcast();
	// One product is already in the broadcast before the dialog opens: prod-1001, of type 0 and
	// marked as representing. It has to be in the prepared info before open(), since the list is
	// expected to hold it ahead of the added ones.
	prepared.shoppingProducts = {product(QStringLiteral("prod-1001"))};
	prepared.shoppingProducts.first().represent = true;
	prepared.shoppingProducts.first().setProductType(0);
	platform->setPrepareLiveInfo(prepared);
	open(VTOPlatformApi::PrepareLive);

	VTOLiveInfoTorvuShoppingLIVEProductList *list = form()->productWidget;
	ASSERT_NE(list, nullptr);
	// Queued before the add button is clicked: the click runs the add dialog, and this answer has
	// to execute inside that dialog's own loop. The product numbers are checked right after the
	// click returns.
	QTimer::singleShot(0, list, [list] {
		VTOTorvuShoppingLIVEProductDialogView *add = list->productDialog();
		ASSERT_NE(add, nullptr);
		// The rows arrive after the dialog opens; all five of the catalogue must be there before
		// one is picked by index.
		EXPECT_TRUE(vto::test::waitUntil([add] { return add->storeItemViews().size() == 5; }, 10s));
		// Row 2 is clicked before row 1, yet the list is expected to read 1001, 1002, 1003, so the
		// result is not simply the order of the clicks.
		for (int i : {2, 1})
			add->storeItemViews().value(i)->form()->addRemoveButton->click();
		add->form()->okButton->click();
	});
	ASSERT_TRUE(list->form()->ppAddButton->isEnabled());
	list->form()->ppAddButton->click();
	EXPECT_EQ(VTOLiveInfoTorvuShoppingLIVEProductList::productNumbers(list->productsOf(0)),
		  (QList<qint64>{1001, 1002, 1003}));

	// Forgets the requests made while opening and adding, so that the count of creates below
	// belongs to the OK press alone.
	fake.clearSeen();
	form()->okButton->click();
	// The create runs asynchronously after the click. If the dialog is not accepted in time, the
	// alerts it raised are printed with the failure.
	ASSERT_TRUE(vto::test::waitUntil([this] { return dialog->result() == QDialog::Accepted; }, 10s))
		<< alertMessages().join("; ").toStdString();
	const auto creates = fake.seenOf(QStringLiteral("POST"), QStringLiteral("/v1/broadcasts"));
	ASSERT_EQ(creates.size(), 1);
	const QJsonArray products = creates.first().json.value("shoppingProducts").toArray();
	ASSERT_EQ(products.size(), 3);
	// Only the product prepared beforehand keeps its mark; the two added ones must go out with
	// "represent" false.
	const struct {
		const char *key;
		bool represent;
	} expected[] = {{"prod-1001", true}, {"prod-1002", false}, {"prod-1003", false}};
	for (int i = 0; i < 3; ++i) {
		// Names the product in a failure, since the checks are the same for all three.
		SCOPED_TRACE(expected[i].key);
		const QJsonObject item = products[i].toObject();
		EXPECT_EQ(item.value("key").toString(), QLatin1String(expected[i].key));
		EXPECT_EQ(item.value("represent").toBool(), expected[i].represent);
		// The list's type as the service names it.
		EXPECT_EQ(item.value("attachmentType").toString(), QStringLiteral("MAIN"));
	}
	VTOTorvuShoppingLIVEDataManager::instance()->clearAll();
}

} // namespace
} // namespace shopping_test
