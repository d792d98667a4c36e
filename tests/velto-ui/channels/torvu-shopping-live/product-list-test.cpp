// The shopping-live product area: main and sub products in their tabs, the
// counts, the badge, the pages, and the rows going back to their pool.

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEDataManager.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOLiveInfoTorvuShoppingLIVEProductItemView.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOLiveInfoTorvuShoppingLIVEProductList.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOTorvuShoppingLIVEProductImageView.h"
#include "shipped-texts.hpp"

#include <harness/test-env.h>
#include <libbasekit/network-state.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

using ProductInfo = VTOTorvuShoppingLIVEAPI::ProductInfo;
using Pool = VTOLiveInfoTorvuShoppingLIVEItemViewCache;
using List = VTOLiveInfoTorvuShoppingLIVEProductList;

ProductInfo product(qint64 no, int type, bool represent)
{
	ProductInfo p;
	p.productNo = no;
	p.productName = QStringLiteral("Product %1").arg(no);
	p.productStatus = QStringLiteral("SALE");
	p.setProductType(type);
	p.represent = represent;
	return p;
}

QList<qint64> numbers(const QList<ProductInfo> &products)
{
	return List::productNumbers(products);
}

QList<qint64> rowNumbers(const List &list)
{
	QList<qint64> out;
	for (const auto *row : list.itemViews())
		out << row->productNo();
	return out;
}

class ProductListTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		ASSERT_FALSE(texts.isEmpty());
		QCoreApplication::installTranslator(&texts);
		vto::NetworkState::instance()->reportAvailability(true);
	}
	void TearDown() override
	{
		list.reset();
		Pool::instance().destroyForTesting();
		QCoreApplication::removeTranslator(&texts);
	}

	// 3 main products (the second fixed) and 2 sub products (the first
	// claiming to be fixed).
	const QList<ProductInfo> mixed = {product(1, 0, false), product(2, 0, true), product(3, 0, false),
					  product(4, 1, true), product(5, 1, false)};

	vto::test::ShippedTexts texts;
	std::unique_ptr<List> list;
};

TEST_F(ProductListTest, TypesSplitIntoTabsWithCounts)
{
	list = std::make_unique<List>();
	list->setProducts(mixed, false);
	EXPECT_EQ(numbers(list->shownFixedProducts()), (QList<qint64>{2}));
	EXPECT_EQ(numbers(list->shownUnfixedProducts()), (QList<qint64>{1, 3}));
	EXPECT_EQ(rowNumbers(*list), (QList<qint64>{2, 1, 3}));
	EXPECT_EQ(list->form()->mainProductBtn->countText(), QStringLiteral("3/100"));
	EXPECT_EQ(list->form()->subProductBtn->countText(), QStringLiteral("2/100"));
	// The application's own lookup, which shows the key without its locale.
	EXPECT_EQ(list->form()->mainProductBtn->title(), QStringLiteral("TorvuShoppingLive.LiveInfo.Live.Products"));
	EXPECT_EQ(list->form()->subProductBtn->title(), QStringLiteral("TorvuShoppingLive.LiveInfo.Other.Products"));
	EXPECT_EQ(list->countBadge()->countText(), QStringLiteral("5"));
	EXPECT_FALSE(list->countBadge()->isHidden());
	EXPECT_FALSE(list->form()->productPage->isHidden());
	EXPECT_TRUE(list->form()->noProductPage->isHidden());
	EXPECT_EQ(list->form()->fixGuideText->text(), QStringLiteral("Pin up to 10 products to the top (1 pinned)."));
	EXPECT_EQ(numbers(list->allProducts()), (QList<qint64>{1, 2, 3, 4, 5}));

	// With the sub tab current, a sub product's claim to be fixed is not kept.
	auto sub = std::make_unique<List>();
	sub->setCurrentProductType(1);
	sub->setProducts(mixed, false);
	EXPECT_EQ(sub->currentProductType(), 1);
	EXPECT_TRUE(sub->shownFixedProducts().isEmpty());
	EXPECT_EQ(numbers(sub->shownUnfixedProducts()), (QList<qint64>{4, 5}));
	EXPECT_TRUE(sub->form()->fixGuideText->isHidden());

	// A tab switch asks the service for that tab's products, fixed ones
	// first, and hides the old rows meanwhile; the next switch supersedes it.
	sub->form()->mainProductBtn->click();
	EXPECT_EQ(sub->pendingRequests().keys(), QStringList{"2-1-3-"});
	for (const auto *row : sub->itemViews())
		EXPECT_TRUE(row->isHidden());
	sub->form()->subProductBtn->click();
	EXPECT_TRUE(sub->pendingRequests().value("2-1-3-").aborted);
	EXPECT_FALSE(sub->pendingRequests().value("4-5-").aborted);
}

TEST_F(ProductListTest, BadgeWidthFollowsDigitsAndHidesOffline)
{
	struct Case {
		int main;
		int sub;
		bool online;
		const char *text;
		int width;
		bool shown;
	};
	for (const Case c : {Case{3, 2, true, "5", 20, true}, Case{100, 23, true, "123", 30, true},
			     Case{3, 2, false, "5", 20, false}}) {
		SCOPED_TRACE(c.text);
		vto::NetworkState::instance()->reportAvailability(c.online);
		QList<ProductInfo> all;
		for (int i = 0; i < c.main; ++i)
			all << product(i + 1, 0, false);
		for (int i = 0; i < c.sub; ++i)
			all << product(1000 + i, 1, false);
		list = std::make_unique<List>();
		list->setProducts(all, false);
		auto *badge = list->countBadge();
		badge->ensurePolished();
		EXPECT_EQ(badge->countText(), QString::fromLatin1(c.text));
		EXPECT_EQ(badge->minimumWidth(), c.width);
		EXPECT_EQ(badge->maximumWidth(), c.width);
		EXPECT_EQ(!badge->isHidden(), c.shown);
		// Offline, the no-network page takes the place of the products.
		EXPECT_EQ(!list->form()->noNetPage->isHidden(), !c.online);
		EXPECT_EQ(!list->form()->productPage->isHidden(), c.online);
		list.reset();
	}
}

TEST_F(ProductListTest, AddButtonsStopAtAHundred)
{
	for (int count : {99, 100}) {
		SCOPED_TRACE(count);
		QList<ProductInfo> all;
		for (int i = 0; i < count; ++i)
			all << product(i + 1, 0, i == 0);
		list = std::make_unique<List>();
		list->setProducts(all, false);
		EXPECT_EQ(list->form()->ppAddButton->isEnabled(), count < 100);
		EXPECT_EQ(list->form()->nppAddButton->isEnabled(), count < 100);
		// The first page shows twenty; the rest come page by page.
		EXPECT_EQ(list->itemViews().size(), 20);
		list.reset();
	}
}

TEST_F(ProductListTest, EmptyAndScheduledPages)
{
	list = std::make_unique<List>();
	EXPECT_FALSE(list->form()->noProductPage->isHidden());
	EXPECT_EQ(list->form()->noProductTipLabel->text(),
		  QStringLiteral("TorvuShoppingLive.LiveInfo.Main.Product.NoProductTip"));
	list->setProductsPending(true);
	EXPECT_TRUE(list->form()->noProductPage->isHidden());
	EXPECT_TRUE(list->form()->scheNoProductWidget->isHidden());
	list->setProductsPending(false);
	list->setCurrentProductType(1);
	list->setIsScheduleLive(true);
	EXPECT_FALSE(list->form()->scheNoProductWidget->isHidden());
	EXPECT_EQ(list->form()->gotoTorvuShoppingToolTipLabel1->text(),
		  QStringLiteral("TorvuShoppingLive.LiveInfo.Schedule.Sub.Product.Guide"));
	list->setProducts({}, false);
	EXPECT_TRUE(list->form()->ppAddButton->isHidden());
	EXPECT_TRUE(list->form()->gotoTorvuShoppingToolButton->isHidden());
}

TEST_F(ProductListTest, UnattachableAndDestruction)
{
	list = std::make_unique<List>();
	EXPECT_FALSE(list->hasUnattachableProduct());
	QList<ProductInfo> all = mixed;
	all[4].attachable = false;
	list->setProducts(all, false);
	EXPECT_TRUE(list->hasUnattachableProduct());

	const qsizetype freeBefore = Pool::instance().freeCount();
	const qsizetype inUse = list->itemViews().size();
	ASSERT_EQ(inUse, 3);
	list.reset();
	EXPECT_EQ(Pool::instance().freeCount(), freeBefore + inUse);
}

TEST_F(ProductListTest, RowsShowDownloadedPicturesAtTheirStyledSize)
{
	using namespace std::chrono_literals;
	QImage image(200, 200, QImage::Format_RGB32);
	image.fill(QColor(20, 120, 220));
	const QString path = vto::test::makeTempDir("pictures") + QStringLiteral("/p.png");
	ASSERT_TRUE(image.save(path));
	// Known to the download cache: no request is made.
	const QString url = QStringLiteral("http://127.0.0.1:9/p.png");
	VTOTorvuShoppingLIVEDataManager::instance()->addDownloadImageCache(path, url);
	QList<ProductInfo> all = mixed;
	all[0].image = url;
	list = std::make_unique<List>();
	list->setProducts(all, false);
	list->show();
	const auto *row = list->itemViews().at(1);
	ASSERT_EQ(row->productNo(), 1);
	const auto *picture = row->form()->iconLabel;
	EXPECT_EQ(picture->imageUrl(), url);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !picture->image().isNull(); }, 5s));
	EXPECT_EQ(picture->size(), QSize(90, 90));
	EXPECT_EQ(picture->image().size(), QSize(90, 90));
	// Its middle is the file's colour.
	EXPECT_EQ(picture->image().toImage().pixelColor(45, 45), QColor(20, 120, 220));
}

} // namespace
