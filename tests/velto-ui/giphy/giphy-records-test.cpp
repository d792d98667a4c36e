// The sticker records' defaults and the list file's form of a sticker.

#include "giphy/GiphyTypes.h"

#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// A default task wants a retry, and its failure counts as type 1. The time-out case in the web
// handler tests expects type 0 instead, so these defaults keep the two apart.
TEST(GiphyRecords, DefaultsAskForARetryAndCountAsAnOrdinaryFailure)
{
	const DownloadTaskData task;
	EXPECT_TRUE(task.needRetry);
	EXPECT_EQ(task.imageType, 0);
	// A default QSize is -1 by -1 and so invalid, which tells a size nobody set from one that was
	// read as 0 by 0.
	EXPECT_FALSE(task.imageSize.isValid());
	EXPECT_EQ(RequestErrorInfo().errorType, 1);
	EXPECT_EQ(TaskResponData().notTimedOut, 1);
	EXPECT_FALSE(GiphyData().previewSize.isValid());
}

// Reading never fails as a whole: each member falls back alone. With only preview_height 113
// given, the preview is 0 by 113. A width of "200" as text is not converted and reads as 0.
TEST(GiphyRecords, AStickerObjectReadsMissingOrMistypedMembersAsEmptyAndZero)
{
	struct Case {
		const char *json;
		QString id;
		QString previewUrl;
		QSize preview;
		QSize original;
	};
	const Case cases[] = {
		{R"({"id":"a1","previewUrl":"https://m/p.gif","preview_width":200,"preview_height":113,
		     "original_width":480,"original_height":270})",
		 "a1",
		 "https://m/p.gif",
		 {200, 113},
		 {480, 270}},
		{R"({"id":"a2","preview_height":113})", "a2", "", {0, 113}, {0, 0}},
		{R"({"id":7,"previewUrl":3,"preview_width":"200"})", "", "", {0, 0}, {0, 0}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.json);
		const GiphyData data = GiphyData::fromJson(QJsonDocument::fromJson(c.json).object());
		EXPECT_EQ(data.id, c.id);
		EXPECT_EQ(data.previewUrl, c.previewUrl);
		EXPECT_EQ(data.previewSize, c.preview);
		// Even an object without sizes gives 0 by 0, which Qt calls valid, unlike the -1 by -1 of
		// a default record.
		EXPECT_TRUE(data.previewSize.isValid());
		EXPECT_EQ(data.originalSize, c.original);
	}
}

TEST(GiphyRecords, AStickerWritesExactlyItsTenMembersAndReadsBackTheSame)
{
	GiphyData data;
	data.id = "x";
	data.type = "sticker";
	data.title = "wave";
	data.rating = "g";
	data.previewUrl = "https://m/x/200w.gif";
	data.originalUrl = "https://m/x/giphy.gif";
	data.previewSize = {200, 113};
	data.originalSize = {480, 270};
	const QJsonObject json = data.toJson();
	const QStringList keys = json.keys();
	// Compared as sets, so the order of the members does not matter, but an extra or a missing one
	// fails.
	EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()),
		  QSet<QString>({"id", "type", "title", "rating", "previewUrl", "originalUrl", "preview_width",
				 "preview_height", "original_width", "original_height"}));
	const GiphyData back = GiphyData::fromJson(json);
	EXPECT_EQ(back.toJson(), json);
}

} // namespace
