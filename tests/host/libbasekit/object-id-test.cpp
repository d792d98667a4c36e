#include <libbasekit/basekit.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(BasekitObjectId, StableForAnObjectAndIncreasingAcrossObjects)
{
	QObject a;
	QObject b;
	const quint64 id_a = vto_qobject_id(&a);
	const quint64 id_b = vto_qobject_id(&b);

	EXPECT_NE(id_a, 0u);
	EXPECT_GT(id_b, id_a);
	EXPECT_EQ(vto_qobject_id(&a), id_a);
	EXPECT_TRUE(vto_check_qobject_id(&a, id_a));
	EXPECT_FALSE(vto_check_qobject_id(&a, id_b));
}

TEST(BasekitObjectId, ALaterObjectDoesNotPassForAnEarlierOne)
{
	auto first = std::make_unique<QObject>();
	const quint64 id = vto_qobject_id(first.get());
	first.reset();

	// Often lands at the same address as the one just freed.
	auto second = std::make_unique<QObject>();
	EXPECT_FALSE(vto_check_qobject_id(second.get(), id));
	EXPECT_NE(vto_qobject_id(second.get()), id);
}

TEST(BasekitObjectId, NullAndUnnumberedObjectsFailTheCheck)
{
	QObject fresh;
	EXPECT_EQ(vto_qobject_id(nullptr), 0u);
	EXPECT_FALSE(vto_check_qobject_id(nullptr, 1));
	EXPECT_FALSE(vto_check_qobject_id(&fresh, 0));
	EXPECT_FALSE(vto_check_qobject_id(&fresh, 1));
}

} // namespace
