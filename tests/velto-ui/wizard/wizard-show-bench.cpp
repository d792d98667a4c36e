// Hand-run (under xvfb-run): making the launch wizard and showing it for the
// first time with five 570x210 banners from a local back end (their list,
// signed request and images included), median of 15 runs, against the floor
// measured in the same run: an empty VTOWindow of the same size made and
// shown. The wizard's own waits (the first show's second) are scaled to
// nothing, so only the work counts. Prints both and the ratio.

#include "session-gateway-stub.hpp"
#include "widzardView/VTOLaunchWizardView.h"

#include <host-api/settings.h>
#include <libwidgetkit/VTOWindow.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int k_runs = 15;
const QByteArray k_key = "Bn7Hq2Lw5Xc8Vr1Tz4Ks6Mp9Dj3Fg0Yh2Ue5Io8Pa1Sd4Wf7Ek0Rl3Ct6Nb9Gm2Qx";

QByteArray png(QColor colour)
{
	QImage image(570, 210, QImage::Format_RGB32);
	image.fill(colour);
	QByteArray bytes;
	QBuffer buffer(&bytes);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return bytes;
}

bool waitFor(const std::function<bool()> &done)
{
	QElapsedTimer timer;
	timer.start();
	while (!done()) {
		if (timer.elapsed() > 10000)
			return false;
		QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
	}
	return true;
}

double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
	QTemporaryDir home;
	qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
	QApplication app(argc, argv);

	login_test::GatewayStub stub(k_key);
	QJsonArray banners;
	const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
	for (int i = 0; i < 5; ++i) {
		const QString path = QStringLiteral("/banner/%1.png").arg(i + 1);
		stub.answer(path, {200, png(colours[i]), "image/png", {}});
		banners.append(
			QJsonObject{{"bannerUrl", stub.baseUrl() + path},
				    {"bannerClickLinkUrl", QStringLiteral("https://example.test/%1").arg(i + 1)}});
	}
	stub.answer("/velto_pc/velto-sync-api/pc-banner",
		    {200, QJsonDocument(QJsonObject{{"launcherBanner",
						     QJsonObject{{"bannerList", QJsonObject{{"US", banners}}}}}})
				  .toJson()});
	const QString settings = home.filePath("service-settings.ini");
	QFile file(settings);
	if (!file.open(QIODevice::WriteOnly))
		return 1;
	file.write("[backend]\nbase_url=" + stub.baseUrl().toUtf8() + "\n[banner]\nrequest_key=" + k_key + "\n");
	file.close();
	vto::settings::useFile(settings);
	VTOLaunchWizardView::setTimeScale(0.001);

	std::vector<double> wizardMs;
	std::vector<double> floorMs;
	for (int run = 0; run < k_runs; ++run) {
		QElapsedTimer timer;
		timer.start();
		VTOLaunchWizardView *wizard = VTOLaunchWizardView::instance();
		wizard->firstShow();
		const bool ready = waitFor([wizard] {
			return wizard->isVisible() && !wizard->bannersRequesting() &&
			       wizard->bannerLayout()->count() == 5;
		});
		if (!ready || !QTest::qWaitForWindowExposed(wizard)) {
			std::fprintf(stderr, "the wizard did not show its five banners\n");
			return 1;
		}
		wizardMs.push_back(timer.nsecsElapsed() / 1e6);
		delete wizard;
		QCoreApplication::processEvents();

		timer.restart();
		auto *window = new VTOWindow();
		window->resize(650, 660);
		window->show();
		if (!QTest::qWaitForWindowExposed(window))
			return 1;
		floorMs.push_back(timer.nsecsElapsed() / 1e6);
		delete window;
		QCoreApplication::processEvents();
	}
	const double wizard = median(wizardMs);
	const double floor = median(floorMs);
	std::printf("wizard with five banners: %.2f ms (median of %d)\n", wizard, k_runs);
	std::printf("empty VTOWindow (floor):  %.2f ms (median of %d)\n", floor, k_runs);
	std::printf("ratio: %.2f\n", wizard / floor);
	return 0;
}
