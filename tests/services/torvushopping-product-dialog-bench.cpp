// Hand-run (on an X display or QT_QPA_PLATFORM=offscreen): the product add
// dialog opened on its recent tab with 30 recent products of the fake,
// from construction until all 30 rows show their pictures (the second page
// fetched by scrolling to the end), mean of 10 runs; against the floor
// measured in the same run, the same 30 products put into 30 pooled rows of
// a plain scroll area with the rows' style sheet until their pictures show. Prints both and the ratio,
// and what the dialog's two by-number requests alone take.

#include "fake-torvushopping-live.h"

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEDataManager.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEProductDialogView.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOTorvuShoppingLIVEProductImageView.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOTorvuShoppingLIVEProductItemView.h"
#include "vertical-scroll-area.hpp"

#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libbasekit/network-state.h>

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <chrono>
#include <cstdio>

using Clock = std::chrono::steady_clock;
using Row = VTOTorvuShoppingLIVEProductItemView;

namespace {

constexpr int k_products = 30;
constexpr int k_runs = 10;
constexpr int k_warm_up = 2;

template<typename Pred> bool spin(Pred done)
{
	const auto limit = Clock::now() + std::chrono::seconds(30);
	while (!done()) {
		if (Clock::now() > limit)
			return false;
		QCoreApplication::processEvents(QEventLoop::AllEvents);
	}
	return true;
}

double ms_since(Clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Every row has its picture: no spinner left and a picture given.
bool pictured(const QList<Row *> &rows, int count)
{
	if (rows.size() < count)
		return false;
	for (const Row *row : rows)
		if (row->loadingView() || row->form()->iconLabel->image().isNull())
			return false;
	return true;
}

} // namespace

int main(int argc, char **argv)
{
	QApplication app(argc, argv);
	static QTemporaryDir folder;
	vto_set_config_path([](char *buffer, size_t size, const char *name) {
		return std::snprintf(buffer, size, "%s/%s", folder.path().toUtf8().constData(), name);
	});
	vto::NetworkState::instance()->reportAvailability(true);
	vto::services::FakeShoppingLive fake;
	if (!fake.start()) {
		std::fprintf(stderr, "the fake service did not start\n");
		return 1;
	}
	QList<QJsonObject> fixture = vto::services::shopping_products_fixture(fake, k_products);
	for (QJsonObject &p : fixture)
		p.insert("isMinorPurchasable", true);
	fake.setProducts(fixture);
	const QString settings = folder.path() + "/service-settings.ini";
	QFile file(settings);
	if (!file.open(QIODevice::WriteOnly))
		return 1;
	file.write(fake.settingsText());
	file.close();
	vto::settings::useFile(settings);

	auto *shop = VTOTorvuShoppingLIVEDataManager::instance();
	QList<qint64> numbers;
	QList<VTOTorvuShoppingLIVEAPI::ProductInfo> products;
	for (const QJsonObject &object : fixture) {
		products << VTOTorvuShoppingLIVEAPI::ProductInfo(object);
		numbers.prepend(products.last().productNo);
	}
	shop->addRecentProducts(numbers);

	double dialogMs = 0;
	for (int run = 0; run < k_warm_up + k_runs; ++run) {
		shop->setLatestUseTab(0);
		const auto start = Clock::now();
		VTOTorvuShoppingLIVEProductDialogView dialog(nullptr, 0, {}, {}, false);
		dialog.show();
		const auto &rows = dialog.recentItemViews();
		if (!spin([&] { return rows.size() == 20 && dialog.recentLoadNextPage(); })) {
			std::fprintf(stderr, "run %d: %d rows on the first page\n", run, int(rows.size()));
			return 1;
		}
		QScrollBar *bar = dialog.form()->recentScrollArea->verticalScrollBar();
		if (!spin([&] { return bar->maximum() > 0; }))
			return 1;
		bar->setValue(bar->maximum());
		if (!spin([&] { return pictured(rows, k_products); })) {
			std::fprintf(stderr, "run %d: %d rows\n", run, int(rows.size()));
			return 1;
		}
		if (run >= k_warm_up)
			dialogMs += ms_since(start);
	}
	dialogMs /= k_runs;

	double floorMs = 0;
	auto &pool = VTOTorvuShoppingLIVEProductItemViewCache::instance();
	for (int run = 0; run < k_warm_up + k_runs; ++run) {
		const auto start = Clock::now();
		VScrollArea area;
		area.setWidgetResizable(true);
		area.resize(580, 500);
		auto *content = new QWidget();
		// The looks the dialog gives its rows, so both polish the same sheet.
		content->setStyleSheet(Row::styleSheet());
		auto *layout = new QVBoxLayout(content);
		area.setWidget(content);
		QList<Row *> rows;
		pool.prepareItemViews(k_products, true);
		for (const auto &product : products) {
			Row *row = pool.getItemView(content, nullptr, product);
			layout->addWidget(row);
			rows << row;
			row->show();
		}
		area.show();
		if (!spin([&] { return pictured(rows, k_products); })) {
			std::fprintf(stderr, "floor run %d: pictures missing\n", run);
			return 1;
		}
		if (run >= k_warm_up)
			floorMs += ms_since(start);
		pool.recycleItemViews(rows, layout);
	}
	floorMs /= k_runs;

	// What of the dialog's time is the service's: its two by-number requests alone.
	double requestsMs = 0;
	for (int run = 0; run < k_warm_up + k_runs; ++run) {
		const auto start = Clock::now();
		for (const QList<qint64> &page : {numbers.mid(0, 20), numbers.mid(20)}) {
			bool done = false;
			VTOTorvuShoppingLIVEAPI::productSearchByProductNos(
				nullptr, VTOProductMain, page,
				[&](bool, VTOProductType, const QList<VTOTorvuShoppingLIVEAPI::ProductInfo> &) {
					done = true;
				},
				&app, {});
			if (!spin([&] { return done; }))
				return 1;
		}
		if (run >= k_warm_up)
			requestsMs += ms_since(start);
	}
	requestsMs /= k_runs;

	std::printf("product add dialog, recent tab of %d products with pictures: %.2f ms\n", k_products, dialogMs);
	std::printf("floor, %d pooled rows filled directly with pictures: %.2f ms\n", k_products, floorMs);
	std::printf("ratio: %.2f\n", dialogMs / floorMs);
	std::printf("of the dialog's time, its two by-number requests alone: %.2f ms\n", requestsMs);
	pool.destroyForTesting();
	return 0;
}
