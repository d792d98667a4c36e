#include <libbasekit/basekit.h>

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

namespace {

TEST(BasekitUuid, RandomVersionFourTextWithMinusSigns)
{
	// 8-4-4-4-12 lower-case hex digits, version 4, RFC 4122 variant.
	const QRegularExpression form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
	QSet<QString> seen;
	for (int i = 0; i < 200; ++i) {
		const QString uuid = vto_gen_uuid();
		EXPECT_TRUE(form.match(uuid).hasMatch()) << uuid.toStdString();
		seen.insert(uuid);
	}
	EXPECT_EQ(seen.size(), 200);
}

} // namespace
