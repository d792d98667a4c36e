#pragma once
// The engine with the test camera module loaded and named as the studio's
// camera type, the shipped English texts and a fresh journal.

#include "shipped-texts.hpp"

#include <gtest/gtest.h>

#include <obs.h>

#include <QColor>
#include <QImage>
#include <QMap>
#include <QString>
#include <QTranslator>

namespace camera_test {

class CameraTexts : public vto::test::ShippedTexts {
public:
	QString text(const char *key) const { return texts.value(QString::fromUtf8(key)); }
};

// The test camera's devices and their colours (as the module draws them).
inline constexpr const char *k_camA = "cam-a";
inline constexpr const char *k_camB = "cam-b";
inline const QColor k_colourA(224, 64, 32);
inline const QColor k_colourB(32, 128, 224);
inline constexpr const char *k_cameraType = "vto_test_camera";

class CameraTest : public testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// The module's steering functions.
	void reset();
	void setFirstFrameDelayMs(int ms);
	void setBlackDevice(const char *id);
	void setDeviceCount(int count);
	void blockProperties(bool blocked);
	int liveProperties();
	int createdCount();

	// Every pixel within 3 of the colour (the renderer may round).
	static bool allPixelsAre(const QImage &image, const QColor &colour);

	CameraTexts texts;
	obs_module_t *module = nullptr;
	bool started = false;
};

} // namespace camera_test
