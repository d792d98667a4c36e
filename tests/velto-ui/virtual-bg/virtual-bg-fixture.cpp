/*
 * Gives each case a clean virtual background category and builds the files and library items that
 * cases feed it. SetUp points both configuration path hooks at the harness home, registers the
 * category, then empties the user's list and the used items. TearDown empties them again while the
 * hooks still stand and clears the hooks last. The file helpers create missing folders and return
 * absolute paths.
 */
#include "virtual-bg-fixture.hpp"

#include "virtual-template/VTOMotionFileManager.h"

#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <libbasekit/basekit.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>

#include <cstdio>

namespace virtual_bg_test {

int configInHome(char *buffer, size_t size, const char *name)
{
	// Named so that constData() stays valid until snprintf has copied it. The result is the full
	// length, so a value of size or more means the path was cut.
	const QByteArray base = (vto::test::tempHome() + QStringLiteral("/.config/")).toUtf8();
	return std::snprintf(buffer, size, "%s%s", base.constData(), name);
}

QString makeFile(const QString &path, const QByteArray &bytes)
{
	QDir().mkpath(QFileInfo(path).absolutePath());
	// EXPECT, since gtest's ASSERT macros need a function returning void.
	EXPECT_TRUE(vto::test::writeFile(path, bytes)) << path.toStdString();
	return QFileInfo(path).absoluteFilePath();
}

QString makePng(const QString &path, int width, int height)
{
	QImage image(width, height, QImage::Format_RGB32);
	for (int y = 0; y < height; ++y) {
		// At x = 300, y = 10 the pixel is (44, 10, 32): red wraps at 256, and blue steps by 32 to
		// tell the repeats apart.
		auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
		for (int x = 0; x < width; ++x)
			line[x] = qRgb(x % 256, y % 256, (x / 256) * 32 % 256);
	}
	QDir().mkpath(QFileInfo(path).absolutePath());
	EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
	return QFileInfo(path).absoluteFilePath();
}

vto::rsm::Item documentItem(const QString &itemId, const QString &type, const QString &dir, const QString &groupId)
{
	vto::rsm::Item item;
	item.categoryId = CategoryVirtualTemplate::id();
	item.itemId = itemId;
	item.attrs = QJsonObject{{"itemId", itemId},
				 {"title", "T " + itemId},
				 {"version", 3},
				 {"type", type},
				 {"resourceUrl", "https://r/" + itemId + ".zip"},
				 {"thumbnailUrl", "https://r/" + itemId + ".png"}};
	item.homeDir = dir;
	item.groups = {groupId};
	return item;
}

void VirtualBgTest::SetUp()
{
	vto::test::app();
	vto_set_config_path(configInHome);
	vto_set_config_path_builder(configInHome);
	CategoryVirtualTemplate::registerOnce();
	category = CategoryVirtualTemplate::instance();
	// The library outlives the case: its user lists start empty.
	vto::rsm::getResourceManager()->removeCustomItems(CategoryVirtualTemplate::id(), QStringLiteral("MY"), false);
	category->removeAllUsedItems();
	// The studio stops the manager's threads when its event loop ends; a
	// test's application has none, and a thumbnail made after it is gone
	// aborts the process.
	static const bool stopsAtEnd = [] {
		vto::test::atProcessEnd([] {
			if (VTOMotionFileManager *manager = VTOMotionFileManager::existing())
				manager->stopThreads();
		});
		return true;
	}();
	(void)stopsAtEnd;
}

void VirtualBgTest::TearDown()
{
	vto::rsm::getResourceManager()->removeCustomItems(CategoryVirtualTemplate::id(), QStringLiteral("MY"), false);
	category->removeAllUsedItems();
	vto_set_config_path(nullptr);
	vto_set_config_path_builder(nullptr);
}

} // namespace virtual_bg_test
