// Hand-run (on an X display or QT_QPA_PLATFORM=offscreen): the shopping-live
// product list showing 100 products of the fake page by page, from the
// first detail request to the last row, scrolling to the end for each
// further page, mean of 10 runs; against the floor measured in the same
// run, the five plain by-number requests of 20 products alone, one after
// the other. Prints both and the ratio.

#include "fake-torvushopping-live.h"

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEAPI.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOLiveInfoTorvuShoppingLIVEProductItemView.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOLiveInfoTorvuShoppingLIVEProductList.h"

#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libbasekit/network-state.h>

#include <QApplication>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

using Clock = std::chrono::steady_clock;
using API = VTOTorvuShoppingLIVEAPI;
using List = VTOLiveInfoTorvuShoppingLIVEProductList;

namespace {

// Has to be a multiple of the page size, because both loops expect full pages: 100 / 20 gives
// five.
constexpr int k_products = 100;
constexpr int k_page_size = 20;
constexpr int k_runs = 10;
// Runs done first and left out of the mean, so that first-use costs do not count; each measurement
// loops 12 times and averages 10.
constexpr int k_warm_up = 2;

// Processes events without sleeping between passes, so the timings carry no polling delay. Gives
// false after 30 seconds, and the limit is checked between passes.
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

} // namespace

int main(int argc, char **argv)
{
	QApplication app(argc, argv);
	// Static, because the callback below is a plain function pointer and its lambda can capture
	// nothing.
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
	const QList<QJsonObject> fixture = vto::services::shopping_products_fixture(fake, k_products);
	const QString settings = folder.path() + "/service-settings.ini";
	QFile file(settings);
	if (!file.open(QIODevice::WriteOnly))
		return 1;
	file.write(fake.settingsText());
	// Closing writes the buffered text out before the settings are read from the file.
	file.close();
	vto::settings::useFile(settings);

	QList<API::ProductInfo> products;
	QList<qint64> numbers;
	for (const QJsonObject &object : fixture) {
		API::ProductInfo product(object);
		product.setProductType(VTOProductMain);
		products << product;
		numbers << product.productNo;
	}

	double listMs = 0;
	for (int run = 0; run < k_warm_up + k_runs; ++run) {
		// A new area and list for each run; the area's destructor removes the list, so no run
		// starts with loaded rows.
		QScrollArea area;
		area.setWidgetResizable(true);
		area.resize(700, 500);
		auto *list = new List();
		area.setWidget(list);
		list->setScrollArea(&area);
		area.show();
		QCoreApplication::processEvents();
		// Building and showing the empty list is not part of the measured time.
		const auto start = Clock::now();
		// The true makes the first page ask for details as well, so a run needs five requests, the
		// same number as the floor.
		list->setProducts(products, true);
		int shown = 0;
		while (shown < k_products) {
			const int wanted = shown + k_page_size;
			// Rows alone are not enough: the request must also be finished before the next scroll.
			if (!spin([&] {
				    return list->itemViews().size() >= wanted && list->pendingRequests().isEmpty();
			    })) {
				std::fprintf(stderr, "run %d: %d rows shown\n", run, int(list->itemViews().size()));
				return 1;
			}
			shown = int(list->itemViews().size());
			if (shown < k_products) {
				// To the end of the list, as the user scrolls.
				if (!spin([&] { return area.verticalScrollBar()->maximum() > 0; }))
					return 1;
				QScrollBar *bar = area.verticalScrollBar();
				// Waits until the new rows have stretched the range beyond the current position;
				// setting the bar to the value it already has would signal nothing and load no
				// page.
				spin([&] {
					QCoreApplication::processEvents();
					return bar->maximum() > bar->value();
				});
				bar->setValue(bar->maximum());
			}
		}
		if (run >= k_warm_up)
			listMs += ms_since(start);
	}
	listMs /= k_runs;

	double floorMs = 0;
	for (int run = 0; run < k_warm_up + k_runs; ++run) {
		const auto start = Clock::now();
		// Each request waits for the one before it, as the list's pages do. Page 4 takes the
		// numbers at positions 80 to 99.
		for (int page = 0; page < k_products / k_page_size; ++page) {
			bool done = false;
			bool ok = false;
			API::productSearchByProductNos(
				nullptr, VTOProductMain, numbers.mid(page * k_page_size, k_page_size),
				[&](bool replyOk, VTOProductType, const QList<API::ProductInfo> &found) {
					// A reply short of a full page counts as failed, since it would make the floor
					// look faster than it is.
					ok = replyOk && found.size() == k_page_size;
					done = true;
				},
				&app, {});
			// The callback writes to this pass's local variables, so the loop waits for it before
			// they go out of scope.
			if (!spin([&] { return done; }) || !ok) {
				std::fprintf(stderr, "a plain request failed\n");
				return 1;
			}
		}
		if (run >= k_warm_up)
			floorMs += ms_since(start);
	}
	floorMs /= k_runs;

	std::printf("product list, %d products page by page to the last row: %.2f ms\n", k_products, listMs);
	std::printf("floor, the %d by-number requests alone: %.2f ms\n", k_products / k_page_size, floorMs);
	// A ratio of 1 would mean that showing the rows adds nothing to the time of the requests.
	std::printf("ratio: %.2f\n", listMs / floorMs);
	// The cached item views are widgets, so they are destroyed while the application object still
	// exists.
	VTOLiveInfoTorvuShoppingLIVEItemViewCache::instance().destroyForTesting();
	return 0;
}
