// The shopping-live product rows of the live-information dialog, their pool,
// and a picture that arrives after its row was handed on.

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEDataManager.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOLiveInfoTorvuShoppingLIVEProductItemView.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOLoadingView.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOTorvuShoppingLIVEProductImageView.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOTorvuShoppingLIVEProductItemView.h"
#include "common/VTOWebPageOpener.h"
#include "shipped-texts.hpp"

#include <harness/test-env.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;
using ProductInfo = VTOTorvuShoppingLIVEAPI::ProductInfo;
using Pool = VTOLiveInfoTorvuShoppingLIVEItemViewCache;

// Widgets of rows; the spinners over pictures that are still downloading are
// not rows.
qsizetype rowWidgets()
{
	qsizetype count = 0;
	for (QWidget *w : QApplication::allWidgets())
		count += !w->inherits("VTOLoadingView");
	return count;
}

ProductInfo product(qint64 no, const QString &status)
{
	ProductInfo p;
	p.productNo = no;
	p.productName = QStringLiteral("Product %1").arg(no);
	p.mallName = QStringLiteral("Store %1").arg(no);
	p.productStatus = status;
	p.productEndUrl = QStringLiteral("https://shop.example/p/%1").arg(no);
	return p;
}

class ProductRowTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		ASSERT_FALSE(texts.isEmpty());
		QCoreApplication::installTranslator(&texts);
		vto::setWebPageOpener([this](const QUrl &url) {
			opened << url;
			return true;
		});
		// The studio's own manager, made at the first picture a row asks
		// for, tops the pool up to a hundred: made before a case counts
		// rows, as in every case but the first of a process.
		VTOTorvuShoppingLIVEDataManager::instance();
	}
	void TearDown() override
	{
		// Pooled rows are windows without a parent: they go now, as at quit.
		Pool::instance().destroyForTesting();
		vto::setWebPageOpener({});
		QCoreApplication::removeTranslator(&texts);
	}

	vto::test::ShippedTexts texts;
	QList<QUrl> opened;
};

struct Shown {
	const char *discount;
	const char *status;
	const char *price;
	const char *special;
};

void expectLabel(const QLabel *label, const char *text)
{
	SCOPED_TRACE(label->objectName().toStdString());
	EXPECT_EQ(!label->isHidden(), text != nullptr);
	if (text) {
		EXPECT_EQ(label->text(), QString::fromUtf8(text));
	}
}

TEST_F(ProductRowTest, StatusAndPrices)
{
	struct Case {
		const char *name;
		std::function<void(ProductInfo &)> set;
		Shown shown;
	};
	const Case cases[] = {
		{"closed", [](ProductInfo &p) { p.productStatus = "CLOSE"; }, {nullptr, "Sold out", nullptr, nullptr}},
		{"another status",
		 [](ProductInfo &p) { p.productStatus = "OUTOFSTOCK"; },
		 {nullptr, "Not on sale", nullptr, nullptr}},
		{"unknown status",
		 [](ProductInfo &p) { p.productStatus = "SOMETHING"; },
		 {nullptr, "Not on sale", nullptr, nullptr}},
		{"special price without a rate",
		 [](ProductInfo &p) {
			 p.carriesSpecialPrice = true;
			 p.discountedSalePrice = 1234.5;
			 p.specialPrice = 1000000;
			 p.discountRate = 10;
		 },
		 {nullptr, nullptr, "1,234.50 won", "Special price 1,000,000 won"}},
		{"special price with a rate",
		 [](ProductInfo &p) {
			 p.carriesSpecialPrice = true;
			 p.carriesDiscountRate = true;
			 p.discountRate = 12.5;
			 p.discountedSalePrice = 1234.567;
			 p.specialPrice = 999;
		 },
		 {"12.50%", nullptr, "1,234.57 won", "Special price 999 won"}},
		{"live discount not yet active",
		 [](ProductInfo &p) {
			 p.carriesLiveDiscount = true;
			 p.salePrice = 20000;
			 p.liveDiscountPrice = 1500;
			 p.discountedSalePrice = 17000;
			 p.liveDiscountRate = 33.3333;
		 },
		 {"33.33%", nullptr, "18,500 won", nullptr}},
		{"live discount active",
		 [](ProductInfo &p) {
			 p.carriesLiveDiscount = true;
			 p.activeLiveDiscount = true;
			 p.salePrice = 20000;
			 p.liveDiscountPrice = 1500;
			 p.discountedSalePrice = 17000;
			 p.liveDiscountRate = 7.004;
		 },
		 {"7%", nullptr, "17,000 won", nullptr}},
		{"live discount rate 0",
		 [](ProductInfo &p) {
			 p.carriesLiveDiscount = true;
			 p.activeLiveDiscount = true;
			 p.discountedSalePrice = 0;
			 p.liveDiscountRate = 0;
		 },
		 {nullptr, nullptr, "0 won", nullptr}},
		{"discount rate",
		 [](ProductInfo &p) {
			 p.carriesDiscountRate = true;
			 p.discountRate = 30;
			 p.discountedSalePrice = 7000;
		 },
		 {"30%", nullptr, "7,000 won", nullptr}},
		{"plain sale",
		 [](ProductInfo &p) { p.discountedSalePrice = 1000000; },
		 {nullptr, nullptr, "1,000,000 won", nullptr}},
	};
	QWidget parent;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ProductInfo p = product(1, QStringLiteral("SALE"));
		c.set(p);
		auto *row = Pool::instance().getItemView(&parent, nullptr, p, false);
		const auto *ui = row->form();
		expectLabel(ui->discountLabel, c.shown.discount);
		expectLabel(ui->statusLabel, c.shown.status);
		expectLabel(ui->priceLabel, c.shown.price);
		expectLabel(ui->discountPriceLabel, c.shown.special);
		EXPECT_EQ(ui->titleLabel->text(), QStringLiteral("Product 1"));
		EXPECT_EQ(ui->storeLabel->text(), QStringLiteral("Store 1"));
		row->recycle();
	}
}

TEST_F(ProductRowTest, ButtonsFollowTypeReadOnlyAndFixed)
{
	QWidget parent;
	ProductInfo main = product(1, QStringLiteral("SALE"));
	main.represent = true;
	main.introducing = true;
	ProductInfo sub = product(2, QStringLiteral("SALE"));
	sub.setProductType(VTOProductSub);

	auto *mainRow = Pool::instance().getItemView(&parent, nullptr, main, false);
	auto *subRow = Pool::instance().getItemView(&parent, nullptr, sub, false);
	EXPECT_FALSE(mainRow->form()->fixButton->isHidden());
	EXPECT_TRUE(subRow->form()->fixButton->isHidden());
	EXPECT_TRUE(mainRow->isFixed());
	EXPECT_EQ(mainRow->form()->fixButton->property("fixed"), QVariant(true));
	EXPECT_FALSE(mainRow->form()->introducingLabel->isHidden());
	EXPECT_TRUE(subRow->form()->introducingLabel->isHidden());

	mainRow->setReadOnly(true);
	EXPECT_FALSE(mainRow->form()->fixButton->isEnabled());
	EXPECT_FALSE(mainRow->form()->fixButton->isHidden());
	EXPECT_TRUE(mainRow->form()->removeButton->isHidden());
	mainRow->setFixed(false);
	EXPECT_FALSE(mainRow->info().represent);

	int fixClicks = 0;
	int removeClicks = 0;
	mainRow->m_fixConnection =
		QObject::connect(mainRow, &VTOLiveInfoTorvuShoppingLIVEProductItemView::fixButtonClicked,
				 [&](auto *row) { fixClicks += row == mainRow; });
	mainRow->m_removeConnection =
		QObject::connect(mainRow, &VTOLiveInfoTorvuShoppingLIVEProductItemView::removeButtonClicked,
				 [&](auto *row) { removeClicks += row == mainRow; });
	mainRow->setReadOnly(false);
	mainRow->form()->fixButton->click();
	mainRow->form()->removeButton->click();
	EXPECT_EQ(fixClicks, 1);
	EXPECT_EQ(removeClicks, 1);
	// Back in the pool, the row no longer reaches its last user.
	mainRow->recycle();
	mainRow->form()->fixButton->click();
	EXPECT_EQ(fixClicks, 1);
	EXPECT_EQ(mainRow->m_itemId, -1);
	EXPECT_EQ(mainRow->parentWidget(), nullptr);
	subRow->recycle();
}

TEST_F(ProductRowTest, OnlyWebLinksOpen)
{
	QWidget parent;
	struct Case {
		const char *link;
		bool opens;
	};
	for (const Case c : {Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false},
			     Case{"https://shop.example/p/1", true}}) {
		SCOPED_TRACE(c.link);
		opened.clear();
		ProductInfo p = product(1, QStringLiteral("SALE"));
		p.productEndUrl = QString::fromLatin1(c.link);
		auto *row = Pool::instance().getItemView(&parent, nullptr, p, false);
		// The picture takes its link once its (here failing) download is over.
		ASSERT_TRUE(vto::test::waitUntil([&] { return row->loadingView() == nullptr; }, 5s));
		for (QWidget *target : {static_cast<QWidget *>(row->form()->titleLabel),
					static_cast<QWidget *>(row->form()->iconLabel)}) {
			QMouseEvent release(QEvent::MouseButtonRelease, QPointF(0, 0), QPointF(0, 0), Qt::LeftButton,
					    Qt::NoButton, Qt::NoModifier);
			const qsizetype before = opened.size();
			QApplication::sendEvent(target, &release);
			EXPECT_EQ(opened.size() - before, c.opens ? 1 : 0) << target->objectName().toStdString();
		}
		EXPECT_EQ(opened.size(), c.opens ? 2 : 0);
		row->recycle();
	}
}

TEST_F(ProductRowTest, PoolHandsOutWithoutMakingWidgets)
{
	QWidget parent;
	Pool &pool = Pool::instance();
	pool.prepareItemViews(100, true);
	ASSERT_GE(pool.freeCount(), 100);
	const qsizetype before = rowWidgets();
	QList<VTOLiveInfoTorvuShoppingLIVEProductItemView *> rows;
	for (int i = 0; i < 100; ++i)
		rows << pool.getItemView(&parent, nullptr, product(i, QStringLiteral("SALE")), false);
	EXPECT_EQ(rowWidgets(), before);
	qint64 lastId = -1;
	for (auto *row : rows) {
		EXPECT_GT(row->m_itemId, lastId);
		lastId = row->m_itemId;
		EXPECT_EQ(row->parentWidget(), &parent);
	}
	// Return 30; a top-up to 100 makes the 70 that are missing.
	QList<VTOLiveInfoTorvuShoppingLIVEProductItemView *> back = rows.mid(0, 30);
	pool.recycleItemViews(back, nullptr);
	rows.remove(0, 30);
	const qsizetype free = pool.freeCount();
	const qsizetype widgetsPerRow = [&] {
		const qsizetype start = rowWidgets();
		pool.prepareItemViews(static_cast<int>(free) + 1, true);
		return rowWidgets() - start;
	}();
	ASSERT_GT(widgetsPerRow, 0);
	const qsizetype start = rowWidgets();
	pool.prepareItemViews(static_cast<int>(pool.freeCount()) + 70, true);
	EXPECT_EQ((rowWidgets() - start) / widgetsPerRow, 70);
	pool.recycleItemViews(rows, nullptr);
}

TEST_F(ProductRowTest, TheDataManagerPreparesAHundredRowsThePoolKeepsAsItsOwn)
{
	Pool &pool = Pool::instance();
	pool.destroyForTesting();
	auto manager = VTOTorvuShoppingLIVEDataManager::createForTesting();
	ASSERT_EQ(pool.freeCount(), 100);
	// A free row is a hidden window the case-end check must leave to the pool.
	QWidget parent;
	auto *row = pool.getItemView(&parent, nullptr, product(1, QStringLiteral("SALE")), false);
	EXPECT_FALSE(row->property("vtoPooledView").toBool());
	row->recycle();
	EXPECT_TRUE(row->isWindow());
	EXPECT_TRUE(row->property("vtoPooledView").toBool());
	// Another manager tops the pool up to 100, no further.
	auto second = VTOTorvuShoppingLIVEDataManager::createForTesting();
	EXPECT_EQ(pool.freeCount(), 100);
}

// A view of a pool of its own, counting its deaths.
struct CountedView : QWidget, VTOTorvuShoppingLIVEItemViewBase {
	explicit CountedView(QWidget *parent = nullptr) : QWidget(parent) {}
	~CountedView() override { ++destroyed; }
	void handOut() {}
	void releaseUse() {}
	static inline int destroyed = 0;
};

TEST(ItemViewPoolTest, TeardownFreesLooseViewsAndBlocks)
{
	vto::test::app();
	auto &pool = VTOTorvuShoppingLIVEItemViewCache<CountedView>::instance();
	QWidget parent;
	pool.prepareItemViews(3, false);
	QList<CountedView *> views;
	for (int i = 0; i < 5; ++i)
		views << pool.getItemView(&parent);
	EXPECT_EQ(pool.freeCount(), 0);
	pool.recycleItemViews(views, nullptr);
	EXPECT_EQ(pool.freeCount(), 5);
	CountedView::destroyed = 0;
	pool.destroyForTesting();
	EXPECT_EQ(CountedView::destroyed, 5);
	EXPECT_EQ(pool.freeCount(), 0);
}

// Accepts connections and answers each only when told to.
class HeldServer {
public:
	HeldServer() { server.listen(QHostAddress::LocalHost, 0); }
	QString url(const char *path) const
	{
		return QStringLiteral("http://127.0.0.1:%1/%2").arg(server.serverPort()).arg(QLatin1String(path));
	}
	QTcpSocket *waitForRequest(const char *path)
	{
		QTcpSocket *found = nullptr;
		vto::test::waitUntil(
			[&] {
				while (server.hasPendingConnections())
					sockets << server.nextPendingConnection();
				for (QTcpSocket *socket : sockets)
					if (socket->property("path").isNull() && socket->canReadLine()) {
						const QByteArray line = socket->readLine();
						socket->setProperty("path", line.split(' ').value(1));
					}
				for (QTcpSocket *socket : sockets)
					if (socket->property("path").toByteArray() == QByteArray("/") + path)
						found = socket;
				return found != nullptr;
			},
			5s);
		return found;
	}
	static void answer(QTcpSocket *socket, const QColor &colour)
	{
		QImage image(8, 8, QImage::Format_RGB32);
		image.fill(colour);
		QByteArray png;
		QBuffer buffer(&png);
		buffer.open(QIODevice::WriteOnly);
		image.save(&buffer, "PNG");
		socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
			      QByteArray::number(png.size()) + "\r\n\r\n" + png);
		socket->flush();
	}

	QTcpServer server;
	QList<QTcpSocket *> sockets;
};

TEST_F(ProductRowTest, LatePictureOfARecycledRowChangesNothing)
{
	HeldServer held;
	ASSERT_TRUE(held.server.isListening());
	QWidget parent;
	Pool &pool = Pool::instance();
	ProductInfo first = product(1, QStringLiteral("SALE"));
	first.image = held.url("first.png");
	auto *row = pool.getItemView(&parent, nullptr, first, false);
	ASSERT_NE(row->loadingView(), nullptr);
	QTcpSocket *firstReply = held.waitForRequest("first.png");
	ASSERT_NE(firstReply, nullptr);

	row->recycle();
	// The pool hands out its oldest free row, and a first use fills it with a
	// block of new ones: take free rows, for a product without a picture, until
	// it is this one. Given back alone then, it is the next one handed out, and
	// the only one to ask for the second picture.
	QList<VTOLiveInfoTorvuShoppingLIVEProductItemView *> others;
	VTOLiveInfoTorvuShoppingLIVEProductItemView *again = nullptr;
	while ((again = pool.getItemView(&parent, nullptr, product(3, QStringLiteral("SALE")), false)) != row)
		others << again;
	row->recycle();
	ProductInfo second = product(2, QStringLiteral("SALE"));
	second.image = held.url("second.png");
	ASSERT_EQ(pool.getItemView(&parent, nullptr, second, false), row);
	QPointer<VTOLoadingView> secondSpinner = row->loadingView();
	ASSERT_FALSE(secondSpinner.isNull());
	QTcpSocket *secondReply = held.waitForRequest("second.png");
	ASSERT_NE(secondReply, nullptr);

	// The first answer is read and handed on before the second is even sent.
	HeldServer::answer(firstReply, Qt::red);
	ASSERT_TRUE(vto::test::waitUntil([&] { return firstReply->state() != QAbstractSocket::ConnectedState; }, 5s));
	QCoreApplication::processEvents();
	HeldServer::answer(secondReply, Qt::blue);
	ASSERT_TRUE(vto::test::waitUntil([&] { return row->loadingView() == nullptr; }, 5s));
	EXPECT_TRUE(secondSpinner.isNull());
	EXPECT_EQ(row->form()->iconLabel->imageUrl(), second.image);

	row->recycle();
	pool.recycleItemViews(others, nullptr);
}

// A row filled again with another product without going back to its pool
// first (the live list's rows, the add dialog's recent rows): the old
// product's late picture and link stay out.
template<typename Row, typename Take, typename Fill> void expectRefilledRowDropsTheOldPicture(Take take, Fill fill)
{
	HeldServer held;
	ASSERT_TRUE(held.server.isListening());
	QWidget parent;
	ProductInfo first = product(1, QStringLiteral("SALE"));
	first.image = held.url("first.png");
	Row *row = take(&parent, first);
	QTcpSocket *firstReply = held.waitForRequest("first.png");
	ASSERT_NE(firstReply, nullptr);

	ProductInfo second = product(2, QStringLiteral("SALE"));
	second.image = held.url("second.png");
	fill(row, second);
	QTcpSocket *secondReply = held.waitForRequest("second.png");
	ASSERT_NE(secondReply, nullptr);

	// The first answer is stored in the download cache just before the row hears of it.
	HeldServer::answer(firstReply, Qt::red);
	auto *manager = VTOTorvuShoppingLIVEDataManager::instance();
	ASSERT_TRUE(vto::test::waitUntil([&] { return manager->getCachedImagePath(first.image).first; }, 5s));
	const auto *picture = row->form()->iconLabel;
	EXPECT_NE(picture->imageUrl(), first.image);
	EXPECT_NE(picture->linkUrl(), first.productEndUrl);
	EXPECT_NE(row->loadingView(), nullptr) << "the row still waits for its own picture";

	HeldServer::answer(secondReply, Qt::blue);
	ASSERT_TRUE(vto::test::waitUntil([&] { return row->loadingView() == nullptr; }, 5s));
	EXPECT_EQ(picture->imageUrl(), second.image);
	EXPECT_EQ(picture->linkUrl(), second.productEndUrl);
	row->recycle();
}

TEST_F(ProductRowTest, LatePictureOfARefilledRowChangesNothing)
{
	{
		SCOPED_TRACE("live list row");
		expectRefilledRowDropsTheOldPicture<VTOLiveInfoTorvuShoppingLIVEProductItemView>(
			[](QWidget *parent, const ProductInfo &info) {
				return Pool::instance().getItemView(parent, nullptr, info, false);
			},
			[](VTOLiveInfoTorvuShoppingLIVEProductItemView *row, const ProductInfo &info) {
				row->setInfo(nullptr, info, false, false);
			});
	}
	{
		SCOPED_TRACE("add dialog row");
		expectRefilledRowDropsTheOldPicture<VTOTorvuShoppingLIVEProductItemView>(
			[](QWidget *parent, const ProductInfo &info) {
				return VTOTorvuShoppingLIVEProductItemViewCache::instance().getItemView(parent, nullptr,
													info);
			},
			[](VTOTorvuShoppingLIVEProductItemView *row, const ProductInfo &info) {
				row->setInfo(nullptr, info);
			});
		VTOTorvuShoppingLIVEProductItemViewCache::instance().destroyForTesting();
	}
}

} // namespace
