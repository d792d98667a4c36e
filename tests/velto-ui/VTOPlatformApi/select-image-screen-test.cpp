// The thumbnail chooser on a real X display: what the screen shows.

#include "VTOPlatformApi/common/VTOSelectImageButton.h"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

using namespace std::chrono_literals;

namespace {

TEST(SelectImageScreen, ThePictureShowsInsideADialog)
{
	vto::test::app();
	QWidget host;
	host.setStyleSheet(QStringLiteral("background-color: #ff00ff;"));
	host.setGeometry(0, 0, 300, 200);
	auto *chooser = new VTOSelectImageButton(&host);
	chooser->setGeometry(20, 20, 220, 122);
	QImage green(440, 245, QImage::Format_RGB32);
	green.fill(Qt::green);
	const QString path = vto::test::makeTempDir("pictures") + QStringLiteral("/green.png");
	ASSERT_TRUE(green.save(path, "PNG"));
	chooser->setImagePath(path);
	host.show();

	// The middle of the chooser on the screen turns green; a native child
	// window with a translucent background stayed black.
	QScreen *screen = QGuiApplication::primaryScreen();
	ASSERT_NE(screen, nullptr);
	QColor seen;
	const bool shown = vto::test::waitUntil(
		[&] {
			const QPoint centre = chooser->mapToGlobal(chooser->rect().center());
			seen = screen->grabWindow(0, centre.x(), centre.y(), 1, 1).toImage().pixelColor(0, 0);
			return seen == QColor(Qt::green);
		},
		5s);
	EXPECT_TRUE(shown) << seen.name().toStdString();
	EXPECT_FALSE(chooser->testAttribute(Qt::WA_NativeWindow));
}

} // namespace
