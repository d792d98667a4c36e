// Exporting N image sources of 1 MB each, from the first exportNode to
// zipFinished, against the floor of the same work done plainly in the same
// run: QFile::copy of the files into a folder, then libzip writing them.
// Run by hand on the X server named by DISPLAY:
//   veltoui-scene-template-export-benchmark [count]   (default 200)

#include "scene-templates/VTONodeManager.h"

#include <harness/engine.h>
#include <harness/test-env.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <obs.hpp>

#include <zip.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Copying and zipping are timed as one span, in milliseconds: 2,500,000 ns gives 2.5.
double floor_ms(const QStringList &files, const QString &dir)
{
	QElapsedTimer clock;
	clock.start();
	QDir().mkpath(dir + "/copy");
	for (const QString &file : files)
		QFile::copy(file, dir + "/copy/" + QFileInfo(file).fileName());
	int error = 0;
	zip_t *archive = zip_open(QFile::encodeName(dir + "/floor.zip").constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
	for (const QString &file : files) {
		const QString copy = dir + "/copy/" + QFileInfo(file).fileName();
		// Length -1 takes the file to its end. The source only notes the path here; its bytes are
		// read when the archive is closed.
		zip_source_t *source = zip_source_file(archive, QFile::encodeName(copy).constData(), 0, -1);
		zip_file_add(archive, QFileInfo(file).fileName().toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
	}
	// Reading, compressing and writing happen in this call, so the clock is read after it.
	zip_close(archive);
	return double(clock.nsecsElapsed()) / 1e6;
}

// Returns the milliseconds up to the end of the event loop; ok tells whether the export reported
// success.
double export_ms(const QStringList &files, const QString &dir, bool *ok)
{
	VTONodeManager &manager = VTONodeManager::instance();
	manager.setExportDir(dir + "/");
	manager.setExportName("Bench");
	QEventLoop loop;
	bool result = false;
	// With the loop as context the connection ends when the loop is destroyed, so the lambda
	// cannot run later on locals that are gone.
	QObject::connect(&manager, &VTONodeManager::zipFinished, &loop, [&](bool done) {
		result = done;
		loop.quit();
	});
	QElapsedTimer clock;
	clock.start();
	for (const QString &file : files) {
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_string(settings, "file", file.toUtf8().constData());
		QJsonObject out;
		manager.exportNode(settings, nullptr, VTONodeManager::NodeType::ImageNode, out, nullptr);
	}
	// No root node goes through exportNode here, so its config.json is written by hand into the
	// export folder.
	QFile config(manager.exportFolder() + "config.json");
	if (config.open(QIODevice::WriteOnly))
		config.write("{\"nodeType\":\"RootNode\"}");
	config.close();
	// Gives up after ten minutes; result is then still false and the run counts as failed.
	QTimer::singleShot(600000, &loop, &QEventLoop::quit);
	loop.exec();
	*ok = result;
	return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
	const int count = argc > 1 ? std::atoi(argv[1]) : 200;
	vto::test::app();
	if (!vto::test::startEngineOnX11() || !vto::test::resetVideo(1920, 1080)) {
		std::fprintf(stderr, "the engine did not start (DISPLAY?)\n");
		return 1;
	}
	QTemporaryDir media, out;
	QStringList files;
	QByteArray bytes(1 << 20, Qt::Uninitialized);
	for (int i = 0; i < count; ++i) {
		// The index as seed gives the same bytes in each run and different ones per file. Random
		// data hardly compresses, so both archives carry the full size. One MB is filled as
		// 262,144 numbers of four bytes.
		QRandomGenerator(uint(i)).fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
		const QString path = media.path() + QStringLiteral("/image-%1.png").arg(i);
		QFile file(path);
		if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
			return 1;
		files.append(path);
	}
	const double floor = floor_ms(files, out.path() + "/floor");
	bool ok = false;
	const double exported = export_ms(files, out.path() + "/export", &ok);
	std::printf("%d images of 1 MB: export to zipFinished %.1f ms (%s), floor (QFile::copy + libzip) %.1f ms, "
		    "ratio %.2f\n",
		    count, exported, ok ? "ok" : "failed", floor, floor > 0 ? exported / floor : 0.0);
	vto::test::shutdownEngine();
	// The exit code follows the export's outcome alone; the ratio is printed and not judged.
	return ok ? 0 : 1;
}
