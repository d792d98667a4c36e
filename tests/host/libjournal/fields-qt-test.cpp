#include "journal-fixture.h"

#include <libjournal/journal-qt.h>

TEST_F(JournalTest, QtPairsBecomeFieldsInOrder)
{
	const QList<QPair<QByteArray, QByteArray>> list = {{"scene", "Main"}, {"source", "Camera 1"}};
	const vto_log_fields_t fields = vto_to_fields(list);
	ASSERT_EQ(fields.size(), 2u);
	EXPECT_STREQ(fields[0].first, "scene");
	EXPECT_STREQ(fields[0].second, "Main");
	EXPECT_STREQ(fields[1].first, "source");
	EXPECT_STREQ(fields[1].second, "Camera 1");

	openLog();
	vto_logex(false, VTO_LOG_INFO, "m", nullptr, 0, fields, 0, "qt fields");
	const auto records = readRecords(vto_log_file_path());
	ASSERT_EQ(records.size(), 1u);
	EXPECT_EQ(records[0]["fields"]["source"], "Camera 1");
}
