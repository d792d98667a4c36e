/*
 * Gives each laboratory test a lab tree, a settings file and a local HTTP server of its own, and
 * drives the process-wide lab manager through them. A case usually builds a package with makeZip,
 * publishes it with serve, loads a catalogue that names it with useCatalogue and then calls
 * install. The manager, the settings and the signed-in user are shared by the whole process, so
 * SetUp and TearDown reset them around every case.
 */
#include "lab-fixture.hpp"
#include "journal-records.hpp"

#include "frontend-api/VTOLoginUserInfo.h"

#include <harness/test-env.h>
#include <host-api/cancel.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libobs-vto/vto-obs.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryFile>

#include <zip.h>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace std::chrono_literals;

namespace lab_test {

namespace {

// Reads the environment on each call, so the path follows the current XDG_CONFIG_HOME. Like
// snprintf, it returns the length the full path needs, even when the buffer is shorter.
int config_in_home(char *buffer, size_t size, const char *name)
{
	return std::snprintf(buffer, size, "%s/%s", qgetenv("XDG_CONFIG_HOME").constData(), name);
}

} // namespace

// An empty array means that the archive could not be opened, filled or closed.
QByteArray makeZip(const QList<ZipEntry> &entries)
{
	const QString path = vto::test::makeTempDir("zip") + "/package.zip";
	int code = 0;
	zip_t *archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
	if (!archive)
		return {};
	// libzip reads the buffers at close.
	std::vector<std::unique_ptr<QByteArray>> keep;
	for (const ZipEntry &item : entries) {
		// Keeps a reference to the bytes until this function returns, because the source made
		// below is told not to free them (last argument 0).
		keep.push_back(std::make_unique<QByteArray>(item.data));
		const QByteArray name = item.name.toUtf8();
		zip_int64_t index = -1;
		// A name ending in a slash becomes a folder entry, and its data is ignored.
		if (item.name.endsWith('/')) {
			index = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
		} else {
			zip_source_t *source =
				zip_source_buffer(archive, keep.back()->constData(), keep.back()->size(), 0);
			index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
		}
		if (index < 0) {
			zip_discard(archive);
			return {};
		}
		// Unix modes sit in the upper 16 bits of the attributes: S_IFREG | 0755 is 0x81ED, stored
		// as 0x81ED0000.
		zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
						 zip_uint32_t(item.mode) << 16);
	}
	if (zip_close(archive) != 0)
		return {};
	return vto::test::readFile(path);
}

void LabTest::SetUp()
{
	vto::test::app();
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
	vto_set_config_path(config_in_home);
	vto_update_velto_version(4, 4, 2, 618);
	// The server has to listen before the settings are written, since they contain its port.
	ASSERT_GT(server.start(), 0);
	writeSettings(QStringLiteral("127.0.0.1:%1").arg(server.port()), url("/lab/list"));
	lab()->resetForTesting();
	ASSERT_FALSE(root().isEmpty());
	VTOLoginUserInfo::instance()->setUserInfo(QJsonObject{{"token", k_lab_user_token}});
}

void LabTest::TearDown()
{
	// Unzip tasks end first, because their completions are queued to this thread and still need
	// the manager's state.
	lab()->waitForUnzipTasks();
	// Queued completions land before the manager forgets everything.
	QCoreApplication::processEvents();
	lab()->resetForTesting();
	server.stop();
	vto::settings::resetForTesting();
	vto_set_config_path(nullptr);
	VTOLoginUserInfo::instance()->clear();
}

void LabTest::writeSettings(const QString &host, const QString &catalogueUrl)
{
	// A file of its own each time: Qt's INI reader keeps the files it read,
	// and a rewrite of the same size within one tick of the file system's
	// clock ("127.0.0.1" for "localhost") read as the file before.
	settingsPath = vto::test::makeTempDir("settings") + "/service-settings.ini";
	ASSERT_TRUE(vto::test::writeFile(settingsPath, "[laboratory]\nhost=" + host.toUtf8() +
							       "\ncatalogue_url=" + catalogueUrl.toUtf8() + "\n"));
	vto::settings::useFile(settingsPath);
}

QJsonObject LabTest::entry(int id, const QString &type, const QString &version, const QJsonObject &settings,
			   bool needInstall)
{
	return QJsonObject{{"id", id},
			   {"type", type},
			   {"version", version},
			   {"needInstall", needInstall},
			   {"openRestart", false},
			   {"closeRestart", false},
			   {"veltoVersion", "4.0.0"},
			   {"title", QJsonObject{{"en", QStringLiteral("Lab %1").arg(id)}}},
			   {"detailPage", QStringLiteral("http://127.0.0.1:1/detail/%1.html").arg(id)},
			   {"settings", settings}};
}

void LabTest::useCatalogue(const QList<QJsonObject> &labs)
{
	QJsonArray array;
	for (const QJsonObject &item : labs)
		array.append(item);
	ASSERT_TRUE(vto::test::writeFile(root() + "/Laboratory.json", QJsonDocument(array).toJson()));
	// The reset comes after the file is written, so the two init calls load the new list and not
	// one held from before.
	lab()->resetForTesting();
	lab()->initLaboratoryData();
	lab()->initDownloadData();
}

void LabTest::serve(const QString &path, const QByteArray &body, int status)
{
	server.route(path, [body, status](const QHttpServerRequest &) {
		return QHttpServerResponse("application/octet-stream", body,
					   static_cast<QHttpServerResponse::StatusCode>(status));
	});
}

InstallOutcome LabTest::install(const QString &id)
{
	// Shared with the callback, so a callback that comes after the 20 s wait still has a valid
	// object to write to. Without a callback the result keeps called == false and error == -1.
	auto outcome = std::make_shared<InstallOutcome>();
	VTOCancel cancel;
	QObject receiver;
	lab()->downloadLabZipFile(cancel, &receiver, id, [outcome](bool ok, DownloadZipErrorType error) {
		outcome->called = true;
		outcome->ok = ok;
		outcome->error = error;
	});
	vto::test::waitUntil([outcome] { return outcome->called; }, 20s);
	lab()->waitForUnzipTasks();
	// The task's end, which writes the records, lands on this thread.
	QCoreApplication::processEvents();
	return *outcome;
}

} // namespace lab_test
