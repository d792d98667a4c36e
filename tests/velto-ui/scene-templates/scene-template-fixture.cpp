/*
 * Runs one libobs engine for a whole test suite and gives the tests small helpers around the
 * shared node manager. SetUpTestSuite starts the engine, loads the listed modules and records
 * success in started; SetUp then fails each test while that flag is false. The helpers turn JSON
 * text into input, read nested values and zip entry names back, and drive an export until its
 * signal arrives.
 */
#include "scene-template-fixture.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <libobs-vto/module-loader.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>

#include <zip.h>

#include <chrono>

namespace scenetemplate_test {

bool TemplateEngineTest::started = false;

void TemplateEngineTest::SetUpTestSuite()
{
	started = vto::test::startEngineOnX11() && vto::test::resetVideo(1920, 1080);
	if (!started)
		return;
	const vto_module_folder folder = vto_system_module_folder();
	const QDir dir(QString::fromStdString(folder.bin_path));
	// What the node tests create: images, media, slide shows, colours, and
	// the Linux stand-ins of the Windows capture and text types.
	for (const char *name :
	     {"image-source", "obs-ffmpeg", "linux-v4l2", "linux-pulseaudio", "linux-capture", "text-freetype2"}) {
		// A fresh copy for each name, because the replace uses up the placeholder; 8 is the length
		// of "%module%".
		std::string data = folder.data_path;
		data.replace(data.find("%module%"), 8, name);
		obs_module_t *module = nullptr;
		const QString file = dir.filePath(QString::fromLatin1(name) + ".so");
		// A module that does not open is passed over, so the suite still runs with the types that
		// did load.
		if (obs_open_module(&module, file.toUtf8().constData(), data.c_str()) == MODULE_SUCCESS)
			obs_init_module(module);
	}
	obs_post_load_modules();
}

void TemplateEngineTest::TearDownTestSuite()
{
	if (started)
		vto::test::shutdownEngine();
	started = false;
}

void TemplateEngineTest::SetUp()
{
	ASSERT_TRUE(started) << "needs the X server";
}

OBSDataAutoRelease dataOf(const char *json)
{
	return obs_data_create_from_json(json);
}

QJsonObject objectOf(const char *json)
{
	return QJsonDocument::fromJson(QByteArray(json)).object();
}

QJsonValue valueAt(const QJsonObject &object, const QString &path)
{
	QJsonValue value = object;
	// A missing key or a plain value turns into an empty object here, so a broken path ends as
	// undefined. "scale/x" reads "scale", then "x" inside it.
	for (const QString &key : path.split('/'))
		value = value.toObject().value(key);
	return value;
}

QString makeFile(const QString &path, const QByteArray &bytes)
{
	EXPECT_TRUE(vto::test::writeFile(path, bytes)) << path.toStdString();
	return path;
}

QStringList zipEntries(const QString &zipFile)
{
	QStringList names;
	int error = 0;
	zip_t *archive = zip_open(QFile::encodeName(zipFile).constData(), ZIP_RDONLY, &error);
	if (!archive)
		return names;
	const zip_int64_t count = zip_get_num_entries(archive, 0);
	for (zip_int64_t i = 0; i < count; ++i)
		names.append(QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0)));
	// The archive was only read, so it is closed without writing anything back.
	zip_discard(archive);
	names.sort();
	return names;
}

bool exportAndWait(const QString &dir, const QString &name, const std::function<void()> &run)
{
	manager().setExportDir(dir);
	manager().setExportName(name);
	// The spy has to listen before run() starts, or a signal sent during run() would be missed.
	QSignalSpy finished(&manager(), &VTONodeManager::zipFinished);
	run();
	const bool came = vto::test::waitUntil([&] { return !finished.isEmpty(); }, std::chrono::seconds(20));
	EXPECT_TRUE(came) << "zipFinished never came";
	// Exactly once: nothing else is queued after it.
	QCoreApplication::processEvents();
	EXPECT_EQ(finished.size(), came ? 1 : 0);
	// The check of came guards first(), which must not be called on an empty list.
	return came && finished.first().first().toBool();
}

} // namespace scenetemplate_test
