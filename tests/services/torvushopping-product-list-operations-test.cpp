// The live-information product list's own changes: the fix limit and the
// order of fixed rows, removing with the live rule, and the add flow through
// the product add dialog, also when the broadcast's expiry closes that dialog.

#include "torvushopping-product-dialog-fixture.hpp"

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEDataManager.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOLiveInfoTorvuShoppingLIVEProductItemView.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOLiveInfoTorvuShoppingLIVEProductList.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOTorvuShoppingLIVEProductItemView.h"

#include <harness/test-env.h>
#include <libbasekit/network-state.h>

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace shopping_test {
namespace {

using List = VTOLiveInfoTorvuShoppingLIVEProductList;
using Row = VTOLiveInfoTorvuShoppingLIVEProductItemView;

// A scroll area owns the list under test, and the base fixture supplies the products, the alerts
// and the fake service. Product i carries the number 1000 + i, so listed(1, 3) gives 1001, 1002
// and 1003.
class ProductListOperationsTest : public ProductDialogTest {
protected:
	void TearDown() override
	{
		// Destroying the area destroys the list with it, so no list is left while the base fixture
		// takes its own parts down.
		area.reset();
		ProductDialogTest::TearDown();
	}

	// A second call replaces the area and thereby destroys the earlier list, so pointers to old
	// rows must not be kept across calls.
	void makeList(const QList<ProductInfo> &products, bool living = false)
	{
		area = std::make_unique<QScrollArea>();
		area->setWidgetResizable(true);
		area->resize(700, 500);
		list = new List();
		// The scroll area takes ownership here, which is why the list is a plain new and the
		// fixture watches it through a QPointer.
		area->setWidget(list);
		list->setScrollArea(area.get());
		list->setIsLiving(living);
		// The false shows the products as given, without asking the service for fresh details.
		list->setProducts(products, false);
		area->show();
		QCoreApplication::processEvents();
	}
	// Products 1001 + first - 1 ... of a type; the first `fixed` of them fixed.
	QList<ProductInfo> listed(int first, int last, int fixed = 0, int type = 0) const
	{
		QList<ProductInfo> out;
		for (int i = first; i <= last; ++i) {
			ProductInfo p = product(i);
			p.setProductType(type);
			// With listed(1, 12, 9) the offsets 0 to 8 are below 9, so 1001 to 1009 are fixed and
			// 1010 to 1012 are not.
			p.represent = i - first < fixed;
			out << p;
		}
		return out;
	}
	// Reads what the list holds for a type, whereas rowNumbers() reads what is on screen. Tests
	// compare both to catch rows and data drifting apart.
	static QList<qint64> stored(const List *list, int type) { return List::productNumbers(list->productsOf(type)); }
	QList<qint64> rowNumbers() const
	{
		QList<qint64> out;
		for (const Row *row : list->itemViews())
			out << row->productNo();
		return out;
	}
	// Gives null when no row has the number. The tests use the result at once, so they may ask
	// just for numbers that are on the page.
	Row *rowOf(qint64 number) const
	{
		for (Row *row : list->itemViews())
			if (row->productNo() == number)
				return row;
		return nullptr;
	}
	// Runs the add flow with what done in the dialog's own loop.
	void addThrough(QPushButton *button, const std::function<void(ProductDialog *)> &what)
	{
		// The timer has to be queued before the click, because click() does not return until the
		// dialog's loop ends. The list as context drops the call if the list is gone by then.
		QTimer::singleShot(0, list, [this, what] {
			ProductDialog *open = list->productDialog();
			// A failed ASSERT leaves just the lambda it stands in, not the test around it.
			ASSERT_NE(open, nullptr);
			// The step may close the dialog or destroy it along with the list, so it is looked at
			// afterwards through the guard alone.
			QPointer<ProductDialog> guard(open);
			what(open);
			// A step that stopped early at a failed ASSERT leaves the dialog open; rejecting it
			// lets click() return instead of hanging the test.
			if (guard && guard->isVisible())
				guard->reject();
		});
		button->click();
	}

	std::unique_ptr<QScrollArea> area;
	QPointer<List> list;
};

TEST_F(ProductListOperationsTest, TheTenthFixWorksAndComesFirstTheEleventhIsRefused)
{
	makeList(listed(1, 12, 9));
	// The spy starts after the list is filled, so it counts changes made by the clicks and not
	// those of the setup.
	QSignalSpy changed(list.data(), &List::productChangedOrUpdated);
	ASSERT_EQ(rowNumbers().size(), 12);
	// Nine are fixed, so 1010 becomes the tenth and goes ahead of 1001, the first of the earlier
	// ones.
	rowOf(1010)->form()->fixButton->click();
	EXPECT_EQ(List::productNumbers(list->products(0, true)),
		  (QList<qint64>{1010, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009}));
	EXPECT_EQ(rowNumbers().first(), 1010);
	EXPECT_TRUE(rowOf(1010)->isFixed());
	EXPECT_EQ(changed.count(), 1);

	// With ten fixed the click on 1011 raises the alert and leaves the rows, the stored products
	// and the signal count as they were.
	rowOf(1011)->form()->fixButton->click();
	EXPECT_EQ(alertMessages(), QStringList{text("TorvuShoppingLive.LiveInfo.FixProduct.Limit")});
	EXPECT_FALSE(rowOf(1011)->isFixed());
	EXPECT_EQ(list->products(0, true).size(), 10);
	EXPECT_EQ(changed.count(), 1);
}

TEST_F(ProductListOperationsTest, UnfixingTheSecondOfThreePutsItRightAfterTheFixedOnes)
{
	makeList(listed(1, 5, 3));
	// Of the fixed 1001, 1002 and 1003, the middle one is released: 1001 and 1003 close up and
	// 1002 lands at index 2, ahead of 1004, which was never fixed.
	rowOf(1002)->form()->fixButton->click();
	EXPECT_EQ(stored(list, 0), (QList<qint64>{1001, 1003, 1002, 1004, 1005}));
	EXPECT_EQ(rowNumbers(), (QList<qint64>{1001, 1003, 1002, 1004, 1005}));
	EXPECT_FALSE(rowOf(1002)->isFixed());
	EXPECT_EQ(List::productNumbers(list->products(0, true)), (QList<qint64>{1001, 1003}));
}

TEST_F(ProductListOperationsTest, TheLastMainProductStaysWhileLive)
{
	const struct {
		const char *name;
		bool living;
		int type;
		bool kept;
	} cases[] = {
		{"main while live", true, 0, true},
		{"sub while live", true, 1, false},
		{"main before going live", false, 0, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// Alerts pile up over the cases, so they are cleared for the message check below to see
		// this case's own.
		shownAlerts.clear();
		// One main product, 1001, and one sub product, 1002, so a removal would empty its type.
		makeList(listed(1, 1, 0, 0) + listed(2, 2, 0, 1), c.living);
		const qint64 shown = c.type == 0 ? 1001 : 1002;
		if (c.type == 1)
			list->form()->subProductBtn->click();
		// Each tab has one row, so the count alone would already hold before the switch; the
		// number tells that the right tab's row has arrived.
		ASSERT_TRUE(vto::test::waitUntil(
			[&] {
				return list->itemViews().size() == 1 && list->itemViews().first()->productNo() == shown;
			},
			10s));
		// Created after the tab switch, so that a signal sent while the tab was loading is less
		// likely to be taken for the removal's.
		QSignalSpy changed(list.data(), &List::productChangedOrUpdated);
		list->itemViews().first()->form()->removeButton->click();
		EXPECT_EQ(list->productCount(c.type), c.kept ? 1 : 0);
		EXPECT_EQ(changed.count(), c.kept ? 0 : 1);
		EXPECT_EQ(alertMessages(),
			  c.kept ? QStringList{text("TorvuShoppingLive.LiveInfo.Product.AtLeastOne")} : QStringList{});
		if (!c.kept) {
			EXPECT_FALSE(list->form()->noProductPage->isHidden());
		}
		area.reset();
	}
}

TEST_F(ProductListOperationsTest, TheFirstMainProductsAddedHaveTheLastChosenFixed)
{
	// Recent products are what the dialog offers to pick from, so they are stored before it opens.
	VTOTorvuShoppingLIVEDataManager::instance()->addRecentProducts({1003, 1002, 1001});
	makeList({});
	QSignalSpy changed(list.data(), &List::productChangedOrUpdated);
	addThrough(list->form()->nppAddButton, [this](ProductDialog *dialog) {
		ASSERT_TRUE(vto::test::waitUntil([&] { return dialog->recentItemViews().size() == 3; }, 10s));
		// Each addition goes first: P3, P2, P1 give P1, P2, P3.
		for (int i : {2, 1, 0})
			dialog->recentItemViews()[i]->form()->addRemoveButton->click();
		ASSERT_EQ(dialog->selectedProductNos(), (QList<qint64>{1001, 1002, 1003}));
		// The selection is 1001, 1002, 1003. Its last entry, 1003, becomes the fixed one and moves
		// to the front, giving 1003, 1001, 1002.
		dialog->form()->okButton->click();
	});
	EXPECT_EQ(stored(list, 0), (QList<qint64>{1003, 1001, 1002}));
	EXPECT_EQ(List::productNumbers(list->products(0, true)), QList<qint64>{1003});
	EXPECT_EQ(rowNumbers(), (QList<qint64>{1003, 1001, 1002}));
	EXPECT_EQ(changed.count(), 1);
	// Confirming also puts the chosen products at the head of the recent ones, in selection order
	// and not in the list's order with the fixed one first.
	EXPECT_EQ(VTOTorvuShoppingLIVEDataManager::instance()->getRecentProducts().mid(0, 3),
		  (QList<qint64>{1001, 1002, 1003}));

	// The same products in the same order: nothing changes, nothing is told.
	addThrough(list->form()->ppAddButton, [](ProductDialog *dialog) { dialog->form()->okButton->click(); });
	EXPECT_EQ(changed.count(), 1);
	EXPECT_EQ(stored(list, 0), (QList<qint64>{1003, 1001, 1002}));

	// A sub list's first products have none fixed.
	list->setCurrentProductType(1);
	addThrough(list->form()->nppAddButton, [this](ProductDialog *dialog) {
		ASSERT_TRUE(vto::test::waitUntil([&] { return dialog->recentItemViews().size() == 3; }, 10s));
		// The main list's products cannot be added here.
		dialog->recentItemViews()[0]->form()->addRemoveButton->click();
		// The value(0) yields an empty string when no alert came, so the check fails cleanly
		// instead of reading past the end.
		EXPECT_EQ(alertMessages().value(0), text("TorvuShoppingLive.LiveInfo.Live.Products.Existed"));
		dialog->form()->okButton->click();
	});
	// The refused product never entered the selection, so OK confirms an empty one and the sub
	// list stays empty.
	EXPECT_TRUE(list->productsOf(1).isEmpty());
}

TEST_F(ProductListOperationsTest, TheExpiryClosingTheOpenDialogLeavesTheListAsItWas)
{
	// Both products are outside the list's 1001 to 1003, so a selection wrongly taken over would
	// show up in the stored numbers.
	VTOTorvuShoppingLIVEDataManager::instance()->addRecentProducts({1005, 1004});
	makeList(listed(1, 3, 1));
	QSignalSpy changed(list.data(), &List::productChangedOrUpdated);
	addThrough(list->form()->ppAddButton, [this](ProductDialog *dialog) {
		ASSERT_TRUE(vto::test::waitUntil([&] { return dialog->recentItemViews().size() == 2; }, 10s));
		dialog->recentItemViews()[0]->form()->addRemoveButton->click();
		// Closes the dialog from inside its own loop with a product selected but not confirmed;
		// the selection must be dropped.
		list->closeProductDialog();
	});
	EXPECT_EQ(list->productDialog(), nullptr);
	EXPECT_EQ(stored(list, 0), (QList<qint64>{1001, 1002, 1003}));
	EXPECT_EQ(changed.count(), 0);
	// The closing live-information dialog may take the list along as well.
	QPointer<List> watched(list.data());
	addThrough(list->form()->ppAddButton, [this](ProductDialog *) {
		list->closeProductDialog();
		// The list dies while its add flow is still waiting for the dialog, so that flow must not
		// touch the list once the loop ends.
		area.reset();
	});
	EXPECT_TRUE(watched.isNull());
}

TEST_F(ProductListOperationsTest, CancelChangesNothingAndTheDialogStaysUntilTheNextAdd)
{
	makeList(listed(1, 3, 1));
	QSignalSpy changed(list.data(), &List::productChangedOrUpdated);
	// Cancel changes nothing either, and the dialog stays until the next add.
	addThrough(list->form()->ppAddButton, [](ProductDialog *dialog) { dialog->form()->cancelButton->click(); });
	// Unlike closeProductDialog(), which leaves null behind, a cancel keeps the dialog object.
	EXPECT_NE(list->productDialog(), nullptr);
	EXPECT_EQ(changed.count(), 0);
	EXPECT_EQ(stored(list, 0), (QList<qint64>{1001, 1002, 1003}));
}

TEST_F(ProductListOperationsTest, RetryAsksForTheDetailsAgainOnlyWithTheNetworkUp)
{
	// The fault is used up by the first request, so the retry further down gets a normal reply.
	fake.fail("by-nos", vto::services::ShoppingFault{500, R"({"errorCode":"E"})", 1});
	makeList({});
	list->setProducts(listed(1, 3, 1), true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !list->form()->noNetPage->isHidden(); }, 10s));
	// Waits for the traffic to settle before clearing, or the failed request could be counted as
	// one made by the retry.
	ASSERT_TRUE(idle());
	fake.clearSeen();

	vto::NetworkState::instance()->reportAvailability(false);
	list->form()->noNetRetryButton->click();
	ASSERT_TRUE(idle());
	// With the network down the retry sends nothing and the failure page stays.
	EXPECT_TRUE(seenPath("/v1/products").isEmpty());
	EXPECT_FALSE(list->form()->noNetPage->isHidden());

	vto::NetworkState::instance()->reportAvailability(true);
	list->form()->noNetRetryButton->click();
	ASSERT_TRUE(vto::test::waitUntil([&] { return list->itemViews().size() == 3; }, 10s));
	const auto asked = seenPath("/v1/products");
	ASSERT_EQ(asked.size(), 1);
	// Fully decoded, because the commas may be percent-encoded in the query.
	EXPECT_EQ(asked[0].query.queryItemValue("productNos", QUrl::FullyDecoded), "1001,1002,1003");
	EXPECT_TRUE(vto::test::waitUntil([&] { return list->form()->noNetPage->isHidden(); }, 5s));
}

TEST_F(ProductListOperationsTest, UnattachableProductsAreFoundInEveryType)
{
	makeList({});
	EXPECT_FALSE(list->hasUnattachableProduct());
	QList<ProductInfo> products = listed(1, 2, 0, 0) + listed(3, 4, 0, 1);
	list->setProducts(products, false);
	EXPECT_FALSE(list->hasUnattachableProduct());
	// Index 3 is 1004, a sub product, while the main tab is showing; a check of the visible rows
	// alone would miss it.
	products[3].attachable = false;
	list->setProducts(products, false);
	EXPECT_TRUE(list->hasUnattachableProduct());
}

} // namespace
} // namespace shopping_test
