// The product add dialog's rows and their thumbnails: prices and status by
// the product's state, the grey look of a product that cannot be attached,
// the pool and its top-up, the thumbnail loading only at its real size and
// dropping late answers, and links that open only on the web.

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEDataManager.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOLoadingView.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOTorvuShoppingLIVEProductImageView.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOTorvuShoppingLIVEProductItemView.h"
#include "common/VTOWebPageOpener.h"
#include "shipped-texts.hpp"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <libwidgetkit/VTOStyle.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace add_row_test {

using namespace std::chrono_literals;
using ProductInfo = VTOTorvuShoppingLIVEAPI::ProductInfo;
using Row = VTOTorvuShoppingLIVEProductItemView;

// The base the price cases vary: on sale, 9000 after the shop's discount and 12000 before it. The
// special price and live discount are left unset, so each case turns on just what it is about.
ProductInfo saleProduct(qint64 no)
{
	ProductInfo p;
	p.productNo = no;
	p.productName = QStringLiteral("Product %1").arg(no);
	p.mallName = QStringLiteral("Store %1").arg(no);
	p.productStatus = QStringLiteral("SALE");
	p.productEndUrl = QStringLiteral("https://shop.example/p/%1").arg(no);
	p.discountedSalePrice = 9000;
	p.salePrice = 12000;
	return p;
}

QByteArray pngOf(const QColor &colour, int side = 8)
{
	QImage image(side, side, QImage::Format_RGB32);
	image.fill(colour);
	// The buffer writes straight into this array, so the picture's bytes are there as soon as save
	// returns.
	QByteArray png;
	QBuffer buffer(&png);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return png;
}

// Answers picture requests only when the test says so.
class PictureServer {
public:
	// Port 0 lets the system choose a free one; url() reads it back from the server.
	PictureServer() { server.listen(QHostAddress::LocalHost, 0); }
	QString url(const char *path) const
	{
		return QStringLiteral("http://127.0.0.1:%1/%2").arg(server.serverPort()).arg(QLatin1String(path));
	}
	// Gives the socket on which the path was asked for and leaves it unanswered, so the test
	// decides when the download ends. Returns null if no such request comes within five seconds.
	QTcpSocket *waitForRequest(const char *path)
	{
		QTcpSocket *found = nullptr;
		vto::test::waitUntil(
			[&] {
				while (server.hasPendingConnections())
					sockets << server.nextPendingConnection();
				// The request line "GET /first.png HTTP/1.1" split at the spaces gives
				// "/first.png". It is kept as a property, because the line can be read from the
				// socket only once.
				for (QTcpSocket *socket : sockets)
					if (socket->property("path").isNull() && socket->canReadLine())
						socket->setProperty("path", socket->readLine().split(' ').value(1));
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
		const QByteArray png = pngOf(colour);
		// The length and the closing connection tell the client where the picture ends.
		socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
			      QByteArray::number(png.size()) + "\r\n\r\n" + png);
		socket->flush();
	}

	QTcpServer server;
	QList<QTcpSocket *> sockets;
};

// Counts the pipeline's answers before the view takes them.
class CountingImageView : public VTOTorvuShoppingLIVEProductImageView {
public:
	using VTOTorvuShoppingLIVEProductImageView::VTOTorvuShoppingLIVEProductImageView;
	void processFinished(bool ok, QThread *thread, const QString &url, const QPixmap &image,
			     const QPixmap &imageSelected, const QPixmap &badgeImage,
			     const QPixmap &badgeImageSelected) override
	{
		// Noted before the base class decides, so answers that the view then drops are counted
		// too.
		answers << url;
		VTOTorvuShoppingLIVEProductImageView::processFinished(ok, thread, url, image, imageSelected, badgeImage,
								      badgeImageSelected);
	}
	QStringList answers;
};

// What the view paints, on black, without any background of its own.
QImage painted(QWidget *view)
{
	// Black underneath makes opacity measurable: a picture drawn at 0.3 keeps about 0.3 of its
	// colour values.
	QImage image(view->size(), QImage::Format_ARGB32);
	image.fill(Qt::black);
	view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
	return image;
}

// Rows come from a process-wide pool and use a process-wide translator and page opener, so SetUp
// puts the test's own in place and TearDown has to undo each of them.
class ProductAddRowTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		host = std::make_unique<QWidget>();
		ASSERT_FALSE(texts.isEmpty());
		QCoreApplication::installTranslator(&texts);
		// Opened pages end up in a list instead of a browser; true reports the page as opened.
		vto::setWebPageOpener([this](const QUrl &url) {
			opened << url;
			return true;
		});
		host->setStyleSheet(Row::styleSheet());
		// The studio's own manager, made at the first picture a row asks
		// for, fills the pools: made before a case counts rows or
		// requests, as in every case but the first of a process.
		VTOTorvuShoppingLIVEDataManager::instance();
	}
	void TearDown() override
	{
		// The pool outlives the test, so it is emptied here, while the host is still alive; the
		// next test then starts without rows from this one.
		VTOTorvuShoppingLIVEProductItemViewCache::instance().destroyForTesting();
		// The opener holds a pointer to this fixture, and the translator removed next is one of
		// its members, so both must go before the fixture does.
		vto::setWebPageOpener({});
		QCoreApplication::removeTranslator(&texts);
	}
	// A key that is not among the texts gives an empty string, which the price test would read as
	// "label hidden"; hence that test first asserts that a price text exists.
	QString text(const char *key) const { return texts.texts.value(QString::fromLatin1(key)); }

	vto::test::ShippedTexts texts;
	QList<QUrl> opened;
	std::unique_ptr<QWidget> host;
};

// The live discount comes off the undiscounted price while it is not active: 12000 less 1500 is
// 10,500. Once active, the discounted price of 9,000 is shown as it stands. A rate of 0 shows no
// label, and a product not on sale shows its status in place of any price.
TEST_F(ProductAddRowTest, PriceAndStatusFollowTheProductsState)
{
	const QString price = text("TorvuShoppingLive.ProductPrice");
	const QString special = text("TorvuShoppingLive.ProductDiscountPrice");
	ASSERT_FALSE(price.isEmpty());
	struct Case {
		const char *name;
		std::function<void(ProductInfo &)> set;
		// An empty string means that the label must be hidden.
		QString discount, status, priceShown, specialShown;
	};
	const Case cases[] = {
		{"closed",
		 [](ProductInfo &p) { p.productStatus = "CLOSE"; },
		 {},
		 text("TorvuShoppingLive.LiveInfo.Product.Status.Outofstock"),
		 {},
		 {}},
		{"special price, no rate",
		 [](ProductInfo &p) {
			 p.carriesSpecialPrice = true;
			 p.specialPrice = 8500;
		 },
		 {},
		 {},
		 price.arg("9,000"),
		 special.arg("8,500")},
		{"special price and rate",
		 [](ProductInfo &p) {
			 p.carriesSpecialPrice = true;
			 p.specialPrice = 8500;
			 p.carriesDiscountRate = true;
			 p.discountRate = 25;
		 },
		 "25%",
		 {},
		 price.arg("9,000"),
		 special.arg("8,500")},
		{"inactive live discount",
		 [](ProductInfo &p) {
			 p.carriesLiveDiscount = true;
			 p.liveDiscountPrice = 1500;
			 p.liveDiscountRate = 12;
		 },
		 "12%",
		 {},
		 price.arg("10,500"),
		 {}},
		{"live discount rate 0",
		 [](ProductInfo &p) {
			 p.carriesLiveDiscount = true;
			 p.liveDiscountPrice = 1500;
			 p.liveDiscountRate = 0;
		 },
		 {},
		 {},
		 price.arg("10,500"),
		 {}},
		{"active live discount",
		 [](ProductInfo &p) {
			 p.carriesLiveDiscount = true;
			 p.activeLiveDiscount = true;
			 p.liveDiscountPrice = 1500;
			 p.liveDiscountRate = 12;
		 },
		 "12%",
		 {},
		 price.arg("9,000"),
		 {}},
		{"discount rate",
		 [](ProductInfo &p) {
			 p.carriesDiscountRate = true;
			 p.discountRate = 10;
		 },
		 "10%",
		 {},
		 price.arg("9,000"),
		 {}},
		{"plain sale", [](ProductInfo &) {}, {}, {}, price.arg("9,000"), {}},
		{"other status",
		 [](ProductInfo &p) { p.productStatus = "SUSPENSION"; },
		 {},
		 text("TorvuShoppingLive.LiveInfo.Product.Status.Other"),
		 {},
		 {}},
		{"empty status",
		 [](ProductInfo &p) { p.productStatus.clear(); },
		 {},
		 text("TorvuShoppingLive.LiveInfo.Product.Status.Other"),
		 {},
		 {}},
	};
	// The same row serves every case, so a label left over from the case before would be caught.
	Row *row = Row::dequeue(host.get(), nullptr, saleProduct(1));
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ProductInfo p = saleProduct(1);
		c.set(p);
		row->setInfo(nullptr, p);
		const auto expectLabel = [](const QLabel *label, const QString &shown) {
			// isHidden() and not isVisible(), because the host is not shown and so none of its
			// children would count as visible.
			EXPECT_EQ(!label->isHidden(), !shown.isEmpty()) << label->objectName().toStdString();
			if (!shown.isEmpty()) {
				EXPECT_EQ(label->text(), shown) << label->objectName().toStdString();
			}
		};
		expectLabel(row->form()->discountLabel, c.discount);
		expectLabel(row->form()->statusLabel, c.status);
		expectLabel(row->form()->priceLabel, c.priceShown);
		expectLabel(row->form()->discountPriceLabel, c.specialShown);
		EXPECT_EQ(row->form()->nameLabel->text(), p.productName);
		EXPECT_EQ(row->form()->storeLabel->text(), p.mallName);
	}
	row->recycle();
}

// Two rows show the same picture and differ in attachable alone, so any difference between them
// comes from that.
TEST_F(ProductAddRowTest, AProductThatCannotBeAttachedIsGreyWithADisabledButtonAndADimThumbnail)
{
	vto::test::LocalHttpServer pictures;
	ASSERT_GT(pictures.start(), 0);
	pictures.route("/red.png",
		       [](const QHttpServerRequest &) { return QHttpServerResponse("image/png", pngOf(Qt::red, 90)); });
	auto manager = VTOTorvuShoppingLIVEDataManager::createForTesting();
	host->resize(600, 300);
	host->show();
	QList<Row *> rows;
	for (bool attachable : {true, false}) {
		ProductInfo p = saleProduct(attachable ? 1 : 2);
		p.image = pictures.baseUrl() + "/red.png";
		p.attachable = attachable;
		Row *row = Row::dequeue(host.get(), nullptr, p);
		// One row at 0 and one at 100, each 90 high, so they do not cover each other.
		row->setGeometry(0, attachable ? 0 : 100, 600, 90);
		vto_flush_style_recursive(row);
		row->show();
		rows << row;
	}
	// The thumbnail arrives on its own time, and the pixels below mean nothing before it is there.
	for (Row *row : rows)
		ASSERT_TRUE(vto::test::waitUntil([&] { return !row->form()->iconLabel->image().isNull(); }, 5s));
	for (Row *row : rows) {
		const bool attachable = row->getInfo().attachable;
		SCOPED_TRACE(attachable ? "attachable" : "not attachable");
		// Comparing with !attachable checks both ways: the text is grey on the row that cannot be
		// attached and is not grey on the other.
		for (QLabel *label : {row->form()->priceLabel, row->form()->storeLabel})
			EXPECT_EQ(label->palette().color(QPalette::WindowText) == QColor("#666666"), !attachable)
				<< label->objectName().toStdString();
		EXPECT_EQ(row->form()->nameLabel->palette().color(QPalette::ButtonText) == QColor("#666666"),
			  !attachable);
		const QImage button = row->form()->addRemoveButton->grab().toImage();
		// The middle of the plus: the disabled icon's grey, else the normal one's light grey.
		const QColor middle = button.pixelColor(button.width() / 2, button.height() / 2);
		EXPECT_EQ(middle.name(), attachable ? "#bababa" : "#555555");
		EXPECT_DOUBLE_EQ(row->form()->iconLabel->opacity(), attachable ? 1.0 : 0.3);
		const QImage thumbnail = painted(row->form()->iconLabel);
		const QColor centre = thumbnail.pixelColor(thumbnail.width() / 2, thumbnail.height() / 2);
		// Full red over black at an opacity of 0.3 is 255 times 0.3, about 77; the margin of 3
		// allows for rounding and scaling.
		EXPECT_NEAR(centre.red(), attachable ? 255 : 77, 3);
		EXPECT_EQ(centre.green(), 0);
	}
	Row::recycleAll(rows, nullptr);
	EXPECT_TRUE(rows.isEmpty());
}

// The row is used for a second product while the first one's download is still open. Each use has
// its own m_itemId, so an answer belonging to an earlier use can be told from the present one.
TEST_F(ProductAddRowTest, ARowRecycledWhileItsPictureDownloadsDropsThatAnswer)
{
	PictureServer held;
	ASSERT_TRUE(held.server.isListening());
	ProductInfo first = saleProduct(1);
	first.image = held.url("first.png");
	Row *row = Row::dequeue(host.get(), nullptr, first);
	ASSERT_NE(row->loadingView(), nullptr);
	// Waits until the request has arrived, so the recycling below really happens in the middle of
	// a download.
	QTcpSocket *firstReply = held.waitForRequest("first.png");
	ASSERT_NE(firstReply, nullptr);
	const qint64 firstUse = row->m_itemId;

	row->recycle();
	// -1 stands for a row without a use.
	EXPECT_EQ(row->m_itemId, -1);
	EXPECT_EQ(row->loadingView(), nullptr);
	EXPECT_EQ(row->parentWidget(), nullptr);
	// The pool hands out its oldest free row: take free rows, for a product
	// without a picture, until it is this one. Given back alone then, it is
	// the next one handed out, and the only one to ask for the second picture.
	QList<Row *> others;
	Row *again = nullptr;
	// The loop ends because the row was just given back and is therefore among the free ones; the
	// others are kept aside so that they are not handed out again meanwhile.
	while ((again = Row::dequeue(host.get(), nullptr, saleProduct(3))) != row)
		others << again;
	row->recycle();
	ProductInfo second = saleProduct(2);
	second.image = held.url("second.png");
	ASSERT_EQ(Row::dequeue(host.get(), nullptr, second), row);
	EXPECT_NE(row->m_itemId, firstUse);
	QPointer<VTOLoadingView> secondSpinner = row->loadingView();
	ASSERT_FALSE(secondSpinner.isNull());
	QTcpSocket *secondReply = held.waitForRequest("second.png");
	ASSERT_NE(secondReply, nullptr);

	// The old answer goes first, while the second use is still waiting: the moment at which a
	// mix-up would show.
	PictureServer::answer(firstReply, Qt::red);
	// The connection's end shows that the client has finished with the first reply; the events
	// handled next let its consequences reach the row.
	ASSERT_TRUE(vto::test::waitUntil([&] { return firstReply->state() != QAbstractSocket::ConnectedState; }, 5s));
	QCoreApplication::processEvents();
	// The first use's answer neither removed the second use's spinner nor set its picture.
	EXPECT_FALSE(secondSpinner.isNull());
	EXPECT_TRUE(row->form()->iconLabel->imageUrl().isEmpty());
	PictureServer::answer(secondReply, Qt::blue);
	ASSERT_TRUE(vto::test::waitUntil([&] { return row->loadingView() == nullptr; }, 5s));
	EXPECT_TRUE(secondSpinner.isNull());
	EXPECT_EQ(row->form()->iconLabel->imageUrl(), second.image);
	row->recycle();
	Row::recycleAll(others, nullptr);
}

// With topUp the count is the number of idle rows wanted: 25 with 20 there makes 5, and 5 makes
// none. Without it the count is made in addition, so 5 makes 5. Zero and negative counts make
// nothing.
TEST_F(ProductAddRowTest, PrepareCacheTopsUpOrMakesTheFullCount)
{
	auto &cache = VTOTorvuShoppingLIVEProductItemViewCache::instance();
	cache.destroyForTesting();
	Row::prepareCache(20, false);
	ASSERT_EQ(Row::idleCount(), 20);
	const struct {
		int count;
		bool topUp;
		int made;
	} cases[] = {{5, true, 0}, {25, true, 5}, {5, false, 5}, {0, false, 0}, {-3, true, 0}};
	for (const auto &c : cases) {
		// Every case starts again from 20 idle rows, or its result would depend on the case
		// before.
		cache.destroyForTesting();
		Row::prepareCache(20, false);
		Row::prepareCache(c.count, c.topUp);
		EXPECT_EQ(Row::idleCount() - 20, c.made) << c.count << " " << c.topUp;
	}
	// Off the main thread nothing is made.
	cache.destroyForTesting();
	std::unique_ptr<QThread> worker(QThread::create([] { Row::prepareCache(5, false); }));
	worker->start();
	// Joins the thread before the rows are counted, so a late one could not be missed.
	ASSERT_TRUE(worker->wait(5000));
	EXPECT_EQ(Row::idleCount(), 0);
	// Idle rows are hidden, parentless and without a use.
	Row::prepareCache(2, false);
	Row *row = Row::dequeue(host.get(), nullptr, saleProduct(7));
	// One of two is left, so the row was taken from the pool and not newly made.
	EXPECT_EQ(Row::idleCount(), 1);
	EXPECT_EQ(row->parentWidget(), host.get());
	EXPECT_GE(row->m_itemId, 0);
	// A row just handed out has a thumbnail of one pixel, the size at which no picture is loaded;
	// the next test covers that rule.
	EXPECT_EQ(row->form()->iconLabel->size(), QSize(1, 1));
	row->recycle();
	EXPECT_EQ(Row::idleCount(), 2);
	EXPECT_TRUE(row->isHidden());
}

// The request for a picture waits for the view's real size. Asked at 1 by 1, the view would get a
// picture of that size, so the info alone starts nothing and the resize to 90 by 90 does.
TEST_F(ProductAddRowTest, AThumbnailLoadsOnlyAtItsRealSizeAndIgnoresLateAnswers)
{
	auto manager = VTOTorvuShoppingLIVEDataManager::createForTesting();
	const QString path = vto::test::makeTempDir("pictures") + "/a.png";
	ASSERT_TRUE(vto::test::writeFile(path, pngOf(Qt::green, 90)));
	host->show();
	CountingImageView view(host.get());
	view.setFixedSize(1, 1);
	view.show();
	view.setImageInfo("https://shop.example/p/1", "https://img.example/a.png", path, false, false, 1.0);
	QCoreApplication::processEvents();
	view.setFixedSize(90, 90);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !view.image().isNull(); }, 5s));
	EXPECT_EQ(view.image().size(), QSize(90, 90));
	// Exactly one answer: an earlier load at 1 by 1 would have left a second entry.
	EXPECT_EQ(view.answers, QStringList{"https://img.example/a.png"});

	// An answer for the URL the view showed before is dropped, from any thread.
	view.setImageInfo("https://shop.example/p/2", "https://img.example/b.png", QString(), false, false, 1.0);
	const QImage before = view.image().toImage();
	// Magenta differs from the green picture loaded before, so a wrongly accepted answer would
	// change the image.
	QPixmap other(90, 90);
	other.fill(Qt::magenta);
	view.processFinished(true, view.thread(), "https://img.example/a.png", other, other, {}, {});
	// The same late answer from a worker thread, which may reach the view through its event queue;
	// hence the events are handled before the comparison.
	std::unique_ptr<QThread> worker(QThread::create([&] {
		view.processFinished(true, QThread::currentThread(), "https://img.example/a.png", other, other, {}, {});
	}));
	worker->start();
	ASSERT_TRUE(worker->wait(5000));
	QCoreApplication::processEvents();
	EXPECT_EQ(view.image().toImage(), before);
}

// Red is given as the normal picture and green as the hovered one, so one pixel in the middle
// tells which of the two is painted.
TEST_F(ProductAddRowTest, TheThumbnailPaintsTheBadgeTheHoverFrameAndThePlaceholder)
{
	VTOTorvuShoppingLIVEProductImageView view(host.get());
	// Sized first: a later resize would ask the data manager for the empty URL and drop the pictures given.
	host->show();
	view.setFixedSize(90, 90);
	view.show();
	QCoreApplication::processEvents();
	QPixmap red(90, 90);
	red.fill(Qt::red);
	QPixmap green(90, 90);
	green.fill(Qt::green);

	// A live-discount product: the picture with the badge in the top-left 27 x 17.
	view.setImagePixmap("https://shop.example/p/1", red, green, true, false, 1.0);
	// (30, 20) lies just outside the badge's 27 by 17 and must still be red, while (13, 8) is
	// about its middle.
	QImage shown = painted(&view);
	EXPECT_EQ(shown.pixelColor(45, 45), QColor(Qt::red));
	EXPECT_EQ(shown.pixelColor(30, 20), QColor(Qt::red));
	EXPECT_NE(shown.pixelColor(13, 8), QColor(Qt::red));
	// Hovered, it keeps its picture: the frame is the border label's, by its property.
	view.hoverEnter();
	EXPECT_EQ(painted(&view).pixelColor(45, 45), QColor(Qt::red));
	EXPECT_TRUE(view.borderLabel()->property("enter").toBool());
	view.hoverLeave();
	EXPECT_FALSE(view.borderLabel()->property("enter").toBool());

	// Without the badge the hover picture is the data manager's.
	view.setImagePixmap("https://shop.example/p/1", red, green, false, false, 1.0);
	view.hoverEnter();
	EXPECT_EQ(painted(&view).pixelColor(45, 45), QColor(Qt::green));
	EXPECT_FALSE(view.borderLabel()->property("enter").toBool());
	view.hoverLeave();
	EXPECT_EQ(painted(&view).pixelColor(45, 45), QColor(Qt::red));

	// No picture: the icon alone, or hovered a yellow frame round a dark inside.
	view.setImagePixmap("https://shop.example/p/1", QPixmap(), QPixmap(), false, false, 1.0);
	shown = painted(&view);
	// Black is the ground painted() lays down, so at rest nothing is drawn at the edge. Hovered,
	// the frame covers x = 1 but no longer x = 5.
	EXPECT_EQ(shown.pixelColor(1, 45), QColor(Qt::black));
	view.hoverEnter();
	shown = painted(&view);
	EXPECT_EQ(shown.pixelColor(1, 45), QColor(Qt::yellow));
	EXPECT_EQ(shown.pixelColor(5, 45), QColor(30, 30, 30));
	view.hoverLeave();
}

// The link is stored in the thumbnail as it came; the scheme is judged at the click, for the name
// and the thumbnail alike.
TEST_F(ProductAddRowTest, OnlyWebLinksOfTheServiceOpen)
{
	struct Case {
		const char *link;
		bool opens;
	};
	for (const Case c : {Case{"file:///etc/passwd", false}, Case{"ftp://shop.example/p/1", false},
			     Case{"http://shop.example/p/1", true}, Case{"https://shop.example/p/1", true}}) {
		SCOPED_TRACE(c.link);
		opened.clear();
		ProductInfo p = saleProduct(1);
		p.productEndUrl = QString::fromLatin1(c.link);
		Row *row = Row::dequeue(host.get(), nullptr, p);
		ASSERT_TRUE(vto::test::waitUntil([&] { return row->loadingView() == nullptr; }, 5s));
		EXPECT_EQ(row->form()->iconLabel->linkUrl(), p.productEndUrl);
		for (QWidget *target :
		     {static_cast<QWidget *>(row->form()->nameLabel), static_cast<QWidget *>(row->form()->iconLabel)}) {
			QMouseEvent release(QEvent::MouseButtonRelease, QPointF(0, 0), QPointF(0, 0), Qt::LeftButton,
					    Qt::NoButton, Qt::NoModifier);
			// Counted anew for each target, since the second one adds to the same list.
			const qsizetype before = opened.size();
			// sendEvent returns after the event was handled, so the result can be checked without
			// waiting.
			QApplication::sendEvent(target, &release);
			EXPECT_EQ(opened.size() - before, c.opens ? 1 : 0) << target->objectName().toStdString();
			QMouseEvent right(QEvent::MouseButtonRelease, QPointF(0, 0), QPointF(0, 0), Qt::RightButton,
					  Qt::NoButton, Qt::NoModifier);
			QApplication::sendEvent(target, &right);
			// The count from before the left click still applies, so a right click must have added
			// nothing.
			EXPECT_EQ(opened.size() - before, c.opens ? 1 : 0) << target->objectName().toStdString();
		}
		row->recycle();
	}
}

TEST_F(ProductAddRowTest, TheAddButtonTellsTheRowAndItsProduct)
{
	Row *row = Row::dequeue(host.get(), nullptr, saleProduct(42));
	QList<std::pair<Row *, qint64>> clicks;
	// The connection is kept in the row itself, which lets recycle() cut it; the last click below
	// would otherwise reach this list a second time.
	row->m_connection = QObject::connect(row, &Row::addRemoveButtonClicked, host.get(), [&](Row *view, qint64 no) {
		clicks.append({view, no});
	});
	row->form()->addRemoveButton->click();
	EXPECT_EQ(clicks, (QList<std::pair<Row *, qint64>>{{row, 42}}));
	row->setAdded(true);
	EXPECT_TRUE(row->form()->addRemoveButton->property("added").toBool());
	row->setStoreNameVisible(false);
	EXPECT_TRUE(row->form()->storeLabel->isHidden());
	// A row given back is no longer connected to its last user.
	row->recycle();
	row->form()->addRemoveButton->click();
	EXPECT_EQ(clicks.size(), 1);
}

} // namespace add_row_test
