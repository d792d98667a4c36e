#pragma once
// A fresh user folder per case, the "virtual_bg" category registered with
// the user's lists emptied, and small helpers for item folders.

#include "virtual-template/CategoryVirtualTemplate.h"
#include "virtual-template/MotionData.h"

#include <libassetkit/assetkit.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

namespace virtual_bg_test {

int configInHome(char *buffer, size_t size, const char *name);
// A file with some bytes, its folders made; its absolute path.
QString makeFile(const QString &path, const QByteArray &bytes = "x");
// A PNG of the given size, its pixels a gradient that shows where a crop
// lies (red = x, green = y).
QString makePng(const QString &path, int width, int height);
// A downloaded item of the document as the library hands it out: no
// download state of its own (library state 0).
vto::rsm::Item documentItem(const QString &itemId, const QString &type, const QString &dir,
			    const QString &groupId = QStringLiteral("FREE"));

class VirtualBgTest : public testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;
	CategoryVirtualTemplate *category = nullptr;
};

} // namespace virtual_bg_test
