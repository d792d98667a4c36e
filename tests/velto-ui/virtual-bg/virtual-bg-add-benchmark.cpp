// Not a test, run by hand on an X server: adding 100 pictures of 1920 x 1080
// as the user's backgrounds, to the last round's end, against loading,
// scaling to 600 wide and saving them with QImage directly (the floor).

#include "virtual-bg-fixture.hpp"

#include "virtual-template/VTOMotionFileManager.h"

#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <libbasekit/basekit.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

QString g_home;

int configPath(char *buffer, size_t size, const char *name)
{
	const QByteArray base = (g_home + "/.config/").toUtf8();
	return std::snprintf(buffer, size, "%s%s", base.constData(), name);
}

} // namespace

int main(int argc, char **argv)
{
	QApplication app(argc, argv);
	QTemporaryDir home;
	g_home = home.path();
	vto_set_config_path(configPath);
	vto_set_config_path_builder(configPath);
	const int count = 100;
	const QString dir = home.path() + "/pictures";
	QDir().mkpath(dir);
	QStringList files;
	for (int i = 0; i < count; ++i) {
		QImage image(1920, 1080, QImage::Format_RGB32);
		image.fill(QColor::fromHsv(i * 3 % 360, 200, 200));
		const QString path = QString("%1/p%2.png").arg(dir).arg(i);
		image.save(path);
		files.append(path);
	}

	// The floor: the same work, one file after another, nothing else.
	QElapsedTimer floorTimer;
	floorTimer.start();
	const QString out = home.path() + "/floor";
	QDir().mkpath(out);
	for (int i = 0; i < count; ++i) {
		const QImage image(files[i]);
		image.scaledToWidth(600, Qt::FastTransformation).save(QString("%1/t%2.png").arg(out).arg(i));
	}
	const double floorMs = double(floorTimer.nsecsElapsed()) / 1e6;

	CategoryVirtualTemplate::registerOnce();
	VTOMotionFileManager *manager = VTOMotionFileManager::instance();
	QObject view;
	QEventLoop loop;
	int error = -1;
	QObject::connect(manager, &VTOMotionFileManager::addResourcesFinished, &loop, [&](QObject *, int bits) {
		error = bits;
		loop.quit();
	});
	QTimer::singleShot(300000, &loop, &QEventLoop::quit);
	QElapsedTimer timer;
	timer.start();
	manager->addMyResources(&view, files);
	loop.exec();
	const double addMs = double(timer.nsecsElapsed()) / 1e6;
	// About one second of it is the round's wait for a further file.
	std::printf("add %d pictures: %.0f ms (error bits %d)\n", count, addMs, error);
	std::printf("QImage load, scale, save: %.0f ms\n", floorMs);
	std::printf("ratio: %.2f\n", addMs / floorMs);
	manager->stopThreads();
	return error == 0 ? 0 : 1;
}
