// Hand-run: how long the GUI thread takes to show a broadcast's 100 products
// in the shopping-live product list, every picture already downloaded, until
// each row shows its picture (rows from the pool, layout and one paint),
// against 100 plain label rows given the same texts and pictures (the floor,
// measured in the same run). Prints both medians and their ratio.
//
// Run under Xvfb or with QT_QPA_PLATFORM=offscreen (its data lies in a
// temporary home):
//   torvushopping-product-list-bench [rounds]

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEDataManager.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOLiveInfoTorvuShoppingLIVEProductItemView.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOLiveInfoTorvuShoppingLIVEProductList.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOTorvuShoppingLIVEProductImageView.h"

#include <libbasekit/network-state.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int k_products = 100;
using ProductInfo = VTOTorvuShoppingLIVEAPI::ProductInfo;

double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

bool allPictures(const VTOLiveInfoTorvuShoppingLIVEProductList &list)
{
	if (list.itemViews().size() != k_products)
		return false;
	for (const auto *row : list.itemViews())
		if (row->form()->iconLabel->image().isNull())
			return false;
	return true;
}

} // namespace

int main(int argc, char **argv)
{
	QTemporaryDir home;
	qputenv("HOME", home.path().toUtf8());
	qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
	qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
	QApplication app(argc, argv);
	const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 21;
	vto::NetworkState::instance()->reportAvailability(true);

	auto *manager = VTOTorvuShoppingLIVEDataManager::instance();
	QList<ProductInfo> products;
	std::vector<QPixmap> pictures;
	for (int i = 0; i < k_products; ++i) {
		QImage image(300, 300, QImage::Format_RGB32);
		image.fill(QColor::fromHsv((i * 37) % 360, 200, 220));
		const QString path = home.path() + QStringLiteral("/picture-%1.png").arg(i);
		image.save(path);
		const QString url = QStringLiteral("http://127.0.0.1:9/picture-%1.png").arg(i);
		manager->addDownloadImageCache(path, url);
		pictures.push_back(QPixmap::fromImage(image.scaled(90, 90)));
		ProductInfo p;
		p.productNo = i + 1;
		p.productName = QStringLiteral("Product %1 of the evening's broadcast").arg(i + 1);
		p.mallName = QStringLiteral("Store %1").arg(i % 7);
		p.productStatus = QStringLiteral("SALE");
		p.carriesDiscountRate = i % 2 == 0;
		p.discountRate = 12.5;
		p.discountedSalePrice = 12345 + i;
		p.image = url;
		p.represent = i < 3;
		products << p;
	}

	QScrollArea area;
	area.resize(700, 900);
	area.setWidgetResizable(true);
	area.show();
	VTOLiveInfoTorvuShoppingLIVEItemViewCache::instance().prepareItemViews(k_products, true);

	std::vector<double> listTimes, labelTimes;
	for (int round = 0; round < rounds; ++round) {
		QElapsedTimer timer;
		timer.start();
		auto *list = new VTOLiveInfoTorvuShoppingLIVEProductList;
		list->setScrollArea(&area);
		area.setWidget(list);
		list->setProducts(products, false);
		if (std::getenv("BENCH_PHASES"))
			std::fprintf(stderr, "rows placed: %.2f ms\n", timer.nsecsElapsed() / 1e6);
		while (!allPictures(*list))
			QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
		list->repaint();
		listTimes.push_back(timer.nsecsElapsed() / 1e6);
		delete area.takeWidget();

		timer.restart();
		auto *plain = new QWidget;
		auto *column = new QVBoxLayout(plain);
		for (int i = 0; i < k_products; ++i) {
			auto *row = new QWidget(plain);
			auto *line = new QHBoxLayout(row);
			auto *picture = new QLabel(row);
			picture->setFixedSize(90, 90);
			picture->setPixmap(pictures[i]);
			line->addWidget(picture);
			auto *texts = new QVBoxLayout;
			for (const QString &text : {products[i].productName, QStringLiteral("12.50%"),
						    QStringLiteral("12,345 won"), products[i].mallName})
				texts->addWidget(new QLabel(text, row));
			line->addLayout(texts, 1);
			column->addWidget(row);
		}
		area.setWidget(plain);
		QCoreApplication::processEvents();
		plain->repaint();
		labelTimes.push_back(timer.nsecsElapsed() / 1e6);
		delete area.takeWidget();
	}
	const double listMs = median(listTimes);
	const double labelMs = median(labelTimes);
	std::printf("product list, 100 products with cached pictures: %.2f ms (median of %d)\n", listMs, rounds);
	std::printf("plain label rows, same texts and pictures (floor): %.2f ms\n", labelMs);
	std::printf("ratio: %.2f\n", listMs / labelMs);
	VTOLiveInfoTorvuShoppingLIVEItemViewCache::instance().destroyForTesting();
	return 0;
}
