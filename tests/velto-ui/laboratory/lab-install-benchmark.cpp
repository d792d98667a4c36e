// Run by hand (offscreen is enough): installing a 50 MB lab package from
// 127.0.0.1 through the laboratory (download, entry check, unzip, digests
// of every file, the file list) to its callback, against the floor of
// fetching the same zip with QNetworkAccessManager and unpacking it with
// libzip.

#include "laboratory/VTOLaboratoryManage.h"

#include <host-api/cancel.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libobs-vto/vto-obs.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>

#include <zip.h>

#include <cstdio>
#include <memory>

namespace {

// A global because the config path hook is a plain function, which can't capture the folder. It
// must be set before the hook is used.
QString g_home;

int config_in_temp(char *buffer, size_t size, const char *name)
{
	return std::snprintf(buffer, size, "%s/%s", g_home.toUtf8().constData(), name);
}

// 50 files of 1 MiB of random bytes (nothing to compress), in one folder.
QByteArray make_package(const QString &path)
{
	int code = 0;
	zip_t *archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
	// Owns the 50 buffers until zip_close, which is when libzip reads them.
	std::vector<std::unique_ptr<QByteArray>> keep;
	for (int i = 0; i < 50; ++i) {
		auto data = std::make_unique<QByteArray>(1 << 20, '\0');
		// Fills in 32-bit steps: 1048576 bytes are 262144 values.
		QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(data->data()), data->size() / 4);
		zip_source_t *source = zip_source_buffer(archive, data->constData(), data->size(), 0);
		const QByteArray name = QStringLiteral("package/part-%1.bin").arg(i).toUtf8();
		const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
		// Stored without compression, so neither side of the comparison spends time on inflating.
		zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
		keep.push_back(std::move(data));
	}
	zip_close(archive);
	QFile file(path);
	file.open(QIODevice::ReadOnly);
	return file.readAll();
}

// The floor's unpacking: entries are copied one after another, with no digests, entry checks or
// file list, which is the extra work the lab install is measured for.
bool unpack_with_libzip(const QString &zipPath, const QString &dest)
{
	int code = 0;
	zip_t *archive = zip_open(zipPath.toUtf8().constData(), ZIP_RDONLY, &code);
	if (!archive)
		return false;
	const zip_int64_t count = zip_get_num_entries(archive, 0);
	// One 64 KiB buffer serves all entries, so a 1 MiB part takes at least 16 reads.
	std::vector<char> buffer(1 << 16);
	for (zip_int64_t i = 0; i < count; ++i) {
		const QString name = QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
		const QString target = dest + "/" + name;
		// The archive has no folder entries of its own, so the parent folder comes from the file's
		// name: package/part-0.bin needs package.
		QDir().mkpath(QFileInfo(target).absolutePath());
		zip_file_t *entry = zip_fopen_index(archive, zip_uint64_t(i), 0);
		QFile out(target);
		out.open(QIODevice::WriteOnly);
		zip_int64_t n = 0;
		// Zero is the end of the entry and a negative value a read error; both end the loop.
		while ((n = zip_fread(entry, buffer.data(), buffer.size())) > 0)
			out.write(buffer.data(), n);
		zip_fclose(entry);
	}
	zip_close(archive);
	return true;
}

} // namespace

int main(int argc, char **argv)
{
	QApplication app(argc, argv);
	QTemporaryDir home;
	// Comes before the hook is installed, so that the lab root and other config paths land in the
	// temporary folder, which is removed at exit.
	g_home = home.path();
	vto_set_config_path(config_in_temp);
	vto_update_velto_version(4, 4, 2, 618);

	const QByteArray package = make_package(home.path() + "/package.zip");
	QHttpServer http;
	http.route("/pkg/lab.zip", [package] { return QHttpServerResponse("application/zip", package); });
	auto *tcp = new QTcpServer(&app);
	// Without a port argument the system picks a free one, so the address and the settings are put
	// together after this call.
	if (!tcp->listen(QHostAddress::LocalHost)) {
		std::fprintf(stderr, "no local server\n");
		return 1;
	}
	http.bind(tcp);
	const QString base = QStringLiteral("http://127.0.0.1:%1").arg(tcp->serverPort());
	QFile settings(home.path() + "/service-settings.ini");
	settings.open(QIODevice::WriteOnly);
	// Names the local server, port included, as the lab host; the catalogue's download address
	// below points at the same one.
	settings.write(QStringLiteral("[laboratory]\nhost=127.0.0.1:%1\n").arg(tcp->serverPort()).toUtf8());
	settings.close();
	vto::settings::useFile(settings.fileName());

	VTOLaboratoryManage *lab = VTOLaboratoryManage::instance();
	const QJsonArray catalogue{QJsonObject{{"id", 77},
					       {"type", "ZIPType"},
					       {"version", "1.0.0"},
					       {"needInstall", true},
					       {"veltoVersion", "4.0.0"},
					       {"title", QJsonObject{{"en", "Bench"}}},
					       {"settings", QJsonObject{{"downloadUrl", base + "/pkg/lab.zip"}}}}};
	// The catalogue goes straight to the file in the lab root, so that the init calls below load
	// lab 77 from it without a catalogue route on the server.
	QFile list(lab->getLabRootPath() + "/Laboratory.json");
	list.open(QIODevice::WriteOnly);
	list.write(QJsonDocument(catalogue).toJson());
	list.close();
	lab->initLaboratoryData();
	lab->initDownloadData();

	// The first argument is the number of runs. Text that is no number becomes 0 and is raised to
	// 1; with no argument there are 3.
	const int runs = argc > 1 ? std::max(1, QString(argv[1]).toInt()) : 3;
	qint64 floorNs = 0;
	qint64 labNs = 0;
	for (int run = 0; run < runs; ++run) {
		QElapsedTimer clock;
		clock.start();
		{
			// Made anew in each run, so no connection is kept from the run before. Its destruction
			// at the end of the block counts in the floor's time.
			QNetworkAccessManager network;
			QNetworkReply *reply = network.get(QNetworkRequest(QUrl(base + "/pkg/lab.zip")));
			QEventLoop loop;
			QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
			loop.exec();
			QFile zip(home.path() + "/floor.zip");
			zip.open(QIODevice::WriteOnly);
			zip.write(reply->readAll());
			zip.close();
			reply->deleteLater();
			unpack_with_libzip(zip.fileName(), home.path() + "/floor");
		}
		floorNs += clock.nsecsElapsed();
		// Removed after the clock was read, so the cleanup is in neither total and the next run
		// unpacks into an empty place.
		QDir(home.path() + "/floor").removeRecursively();

		clock.restart();
		// The callback writes to these locals by reference, so the loop below must not end before
		// it has run.
		bool done = false;
		bool ok = false;
		VTOCancel cancel;
		QObject receiver;
		lab->downloadLabZipFile(cancel, &receiver, "77", [&](bool success, DownloadZipErrorType) {
			ok = success;
			done = true;
		});
		// Handles events on this thread, which also runs the HTTP server. Each pass waits for
		// events for at most 50 ms and then looks at the flag again.
		while (!done)
			QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
		labNs += clock.nsecsElapsed();
		// Work left after the callback is finished outside the measured time, so it can't run into
		// the next floor measurement.
		lab->waitForUnzipTasks();
		QCoreApplication::processEvents();
		if (!ok) {
			std::fprintf(stderr, "the lab install failed\n");
			return 1;
		}
	}
	std::printf("50 MB lab package, %d runs\n", runs);
	// Totals are in nanoseconds: 600000000 over 3 runs prints as 200.0 ms.
	std::printf("floor (QNetworkAccessManager + libzip): %.1f ms\n", floorNs / 1e6 / runs);
	std::printf("laboratory install to its callback:     %.1f ms\n", labNs / 1e6 / runs);
	// Both totals cover the same number of runs, so this equals the ratio of the averages; 2.00
	// means the lab took twice the floor's time.
	std::printf("ratio: %.2f\n", double(labNs) / double(floorNs));
	lab->resetForTesting();
	return 0;
}
