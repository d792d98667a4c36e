// Image loading for the channel views and the main window's pictures, and
// the label that reports presses.

#include "frame-app.hpp"

#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "clickable-label.hpp"

#include <harness/test-env.h>
#include <libjournal/journal.h>
#include <libwidgetkit/VTOSvg.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <mutex>
#include <string>
#include <vector>

namespace {

// What the "Channels" module logs while it lives.
class ChannelsLog {
public:
	// The handler gets this object's address, so the object must stay in place while installed;
	// the destructor takes the handler out again.
	ChannelsLog() { vto_set_log_handler(&ChannelsLog::handle, this); }
	~ChannelsLog() { vto_reset_log_handler(); }

	std::vector<std::string> messages() const
	{
		// The list is copied under the lock, because messages may be logged from other threads.
		std::lock_guard lock(mutex);
		return seen;
	}

private:
	static bool handle(bool, vto_log_level_t, const char *module, const vto_datetime_t &, unsigned, const char *,
			   int, const char *message, void *param)
	{
		auto *self = static_cast<ChannelsLog *>(param);
		// A null module name is tested before the comparison. Messages of other modules are
		// ignored but still answered with true.
		if (module && std::string(module) == "Channels") {
			std::lock_guard lock(self->mutex);
			self->seen.emplace_back(message ? message : "");
		}
		return true;
	}

	mutable std::mutex mutex;
	std::vector<std::string> seen;
};

class LoadPixmapTest : public testing::Test {
protected:
	void SetUp() override
	{
		// A QPixmap needs a running GUI application, so it is made before any picture.
		frame_test::frameApp();
		folder = vto::test::makeTempDir("pictures");
	}
	QString folder;
};

TEST_F(LoadPixmapTest, SvgIsDrawnAtTheSizeAndOtherFilesKeepTheirOwn)
{
	const QString svg = folder + "/badge.svg";
	ASSERT_TRUE(vto::test::writeFile(svg, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
					      "<rect width=\"10\" height=\"10\" fill=\"#ff0000\"/></svg>"));
	QPixmap drawn;
	// The drawing is 10 x 10 in its file but must come out as 64 x 32, the size asked for, and
	// match the shared painter pixel by pixel.
	loadPixmap(drawn, svg, QSize(64, 32));
	ASSERT_FALSE(drawn.isNull());
	EXPECT_EQ(drawn.toImage(), vto_shared_paint_svg(svg, QSize(64, 32)).toImage());
	EXPECT_EQ(drawn.deviceIndependentSize().toSize(), QSize(64, 32));

	QImage photo(30, 20, QImage::Format_ARGB32);
	photo.fill(Qt::blue);
	const QString png = folder + "/photo.png";
	ASSERT_TRUE(photo.save(png));
	// Saved as PNG under another suffix: read by its content.
	const QString misnamed = folder + "/photo.jpg";
	// The explicit format overrides the suffix, so the file holds PNG data under a .jpg name.
	ASSERT_TRUE(photo.save(misnamed, "PNG"));
	for (const QString &path : {png, misnamed}) {
		QPixmap read;
		loadPixmap(read, path, QSize(64, 64));
		ASSERT_FALSE(read.isNull()) << path.toStdString();
		// 64 x 64 was asked for, yet the picture keeps its 30 x 20 and is not scaled up.
		EXPECT_EQ(read.size(), QSize(30, 20));
	}
}

TEST_F(LoadPixmapTest, UnreadableFilesLeaveANullPixmapAndAreLogged)
{
	const QString broken = folder + "/broken.png";
	ASSERT_TRUE(vto::test::writeFile(broken, "not a picture"));
	ChannelsLog log;
	// Starts as a valid 4 x 4 pixmap, so a null result proves that the load cleared it and did not
	// just leave it alone.
	QPixmap pixmap(4, 4);
	loadPixmap(pixmap, broken, QSize(16, 16));
	EXPECT_TRUE(pixmap.isNull());
	// Taken before the two loads below, so the count of one belongs to the broken picture alone.
	const std::vector<std::string> messages = log.messages();
	ASSERT_EQ(messages.size(), 1u);
	EXPECT_EQ(messages[0], "Channels :error when load image: " + broken.toStdString() +
				       " , may be the image suffix is not right ");

	QPixmap none(4, 4);
	loadPixmap(none, QString(), QSize(16, 16));
	EXPECT_TRUE(none.isNull());
	QPixmap missingSvg(4, 4);
	loadPixmap(missingSvg, folder + "/missing.svg", QSize(16, 16));
	EXPECT_TRUE(missingSvg.isNull());
}

TEST(ClickableLabel, ARightPressReportsBothSignalsRightFirst)
{
	frame_test::frameApp();
	const struct {
		Qt::MouseButton button;
		std::vector<std::string> expected;
	} cases[] = {
		{Qt::LeftButton, {"clicked"}},
		{Qt::RightButton, {"rightclicked", "clicked"}},
		{Qt::MiddleButton, {"clicked"}},
	};
	for (const auto &c : cases) {
		ClickableLabel label(QStringLiteral("Authors"));
		// Both slots append to one list, which makes the order of the two signals visible.
		std::vector<std::string> order;
		QObject::connect(&label, &ClickableLabel::clicked, [&] { order.push_back("clicked"); });
		QObject::connect(&label, &ClickableLabel::rightclicked, [&] { order.push_back("rightclicked"); });
		// Just a press is sent, with no release, so the signals must come from the press itself.
		QTest::mousePress(&label, c.button);
		EXPECT_EQ(order, c.expected) << int(c.button);
	}
}

} // namespace
