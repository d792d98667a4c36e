/*
 * Starts the engine for a camera test and steers the test camera by calling functions looked up by
 * name in the loaded module. SetUp has to succeed first, since the steering calls work through the
 * module handle it fills in. TearDown undoes the set-up as far as it got, so it also works after
 * an assertion stopped SetUp halfway.
 */
#include "camera-fixture.hpp"

#include "journal-records.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <host-api/settings.h>

#include <QFile>

#include <dlfcn.h>

#include <cstdlib>

namespace camera_test {

void CameraTest::SetUp()
{
	ASSERT_FALSE(texts.isEmpty());
	ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
	// Set right after the engine start, so a later failure in SetUp still gets the engine shut
	// down.
	started = true;
	ASSERT_TRUE(vto::test::resetVideo(320, 180));
	const QByteArray path = vto::test::buildPath(VTO_CAMERA_TEST_PLUGIN_PATH).toUtf8();
	ASSERT_EQ(obs_open_module(&module, path.constData(), nullptr), MODULE_SUCCESS);
	ASSERT_TRUE(obs_init_module(module));
	reset();
	const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
	ASSERT_TRUE(vto::test::writeFile(settings, QByteArray("[camera]\nsource_type=") + k_cameraType + "\n"));
	vto::settings::useFile(settings);
	QCoreApplication::installTranslator(&texts);
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
}

void CameraTest::TearDown()
{
	QCoreApplication::removeTranslator(&texts);
	// A case that ended early may have left device listings blocked, so they are let go before the
	// engine shuts down.
	if (module)
		blockProperties(false);
	if (started)
		vto::test::shutdownEngine();
}

namespace {
template<typename Fn> Fn camera_call(obs_module_t *module, const char *name)
{
	void *fn = dlsym(obs_get_module_lib(module), name);
	// A missing function stops the whole run here instead of being called through null. Fn must
	// match the module's real signature, because the cast checks nothing.
	if (!fn)
		std::abort();
	return reinterpret_cast<Fn>(fn);
}
} // namespace

void CameraTest::reset()
{
	camera_call<void (*)()>(module, "vtocam_reset")();
}

void CameraTest::setFirstFrameDelayMs(int ms)
{
	camera_call<void (*)(int)>(module, "vtocam_set_first_frame_delay_ms")(ms);
}

void CameraTest::setBlackDevice(const char *id)
{
	camera_call<void (*)(const char *)>(module, "vtocam_set_black_device")(id);
}

void CameraTest::setDeviceCount(int count)
{
	camera_call<void (*)(int)>(module, "vtocam_set_device_count")(count);
}

void CameraTest::blockProperties(bool blocked)
{
	camera_call<void (*)(bool)>(module, "vtocam_block_properties")(blocked);
}

int CameraTest::liveProperties()
{
	return camera_call<int (*)()>(module, "vtocam_live_properties")();
}

int CameraTest::createdCount()
{
	return camera_call<int (*)()>(module, "vtocam_created_count")();
}

bool CameraTest::allPixelsAre(const QImage &image, const QColor &colour)
{
	if (image.isNull())
		return false;
	for (int y = 0; y < image.height(); ++y)
		for (int x = 0; x < image.width(); ++x) {
			const QColor c = image.pixelColor(x, y);
			// Each channel may be off by 3, so a red of 224 accepts 221 to 227, but alpha must be
			// exactly 255.
			if (std::abs(c.red() - colour.red()) > 3 || std::abs(c.green() - colour.green()) > 3 ||
			    std::abs(c.blue() - colour.blue()) > 3 || c.alpha() != 255)
				return false;
		}
	return true;
}

} // namespace camera_test
