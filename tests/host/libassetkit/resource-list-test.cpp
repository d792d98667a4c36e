// Reading a resource list: which groups an item belongs to, what is no list
// at all, and a long list that must not take quadratic time.

#include "../../../host/libassetkit/src/resource-list.h"

#include <libassetkit/assetkit.h>

#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>

#include <time.h>

namespace {

using vto::rsm::Group;

QList<Group> read_resource_list(const QByteArray &bytes, bool *ok)
{
	const auto all = [](const QJsonObject &) { return true; };
	return vto::rsm::parseResourceList(QStringLiteral("test"), bytes, ok, all, all);
}

} // namespace

TEST(ResourceList, ItemsCarryEveryGroupThatListsThem)
{
	struct Case {
		const char *name;
		QByteArray list;
		// Per group, per item: its groups joined by ','.
		QList<QStringList> expected;
	};
	const QList<Case> cases{
		{"shared by two groups",
		 R"({"groups":[{"groupId":"a","items":[{"itemId":"x"},{"itemId":"y"}]},
			       {"groupId":"b","items":[{"itemId":"x"}]}]})",
		 {{"a,b", "a"}, {"a,b"}}},
		{"twice in one group",
		 R"({"groups":[{"groupId":"a","items":[{"itemId":"x"},{"itemId":"x"}]}]})",
		 {{"a", "a"}}},
		// Items without an id share nothing: each keeps its own group.
		{"no ids",
		 R"({"groups":[{"groupId":"a","items":[{"url":"1"}]},{"groupId":"b","items":[{"url":"2"}]}]})",
		 {{"a"}, {"b"}}},
		{"loose items after the groups",
		 R"({"groups":[{"groupId":"a","items":[{"itemId":"x"}]}],
			"items":[{"itemId":"x"},{"itemId":"z"}]})",
		 {{"a,"}, {"a,", ""}}},
		{"a plain array", R"([{"itemId":"x"}, 5, "text", {}])", {{""}}},
	};
	for (const Case &c : cases) {
		bool ok = false;
		const QList<Group> groups = read_resource_list(c.list, &ok);
		EXPECT_TRUE(ok) << c.name;
		QList<QStringList> got;
		for (const Group &group : groups) {
			QStringList items;
			for (const vto::rsm::Item &item : group.items)
				items.append(item.groups.join(QLatin1Char(',')));
			got.append(items);
		}
		EXPECT_EQ(got, c.expected) << c.name;
	}
}

TEST(ResourceList, WhatIsNoListGivesNoGroups)
{
	for (const QByteArray &bytes : {QByteArray(), QByteArray("null"), QByteArray("{\"groups\":[{"),
					QByteArray("\"groups\""), QByteArray("\x00\xff", 2)}) {
		bool ok = true;
		EXPECT_TRUE(read_resource_list(bytes, &ok).isEmpty()) << bytes.toHex().constData();
		EXPECT_FALSE(ok) << bytes.toHex().constData();
	}
}

TEST(ResourceList, ALongListRepeatingOneItemStaysQuick)
{
	// Each repeat used to copy the item's whole group list again.
	QByteArray items;
	for (int i = 0; i < 60000; ++i)
		items += R"({"itemId":"same"},)";
	items.chop(1);
	// The thread's own CPU time: a busy machine stretches the wall clock,
	// not the work (the copying took minutes).
	const auto cpuMs = [] {
		timespec now{};
		clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
		return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
	};
	const long long begun = cpuMs();
	bool ok = false;
	const QList<Group> groups = read_resource_list(R"({"groups":[{"groupId":"g","items":[)" + items + "]}]}", &ok);
	ASSERT_TRUE(ok);
	ASSERT_EQ(groups.size(), 1);
	EXPECT_EQ(groups[0].items.size(), 60000);
	EXPECT_EQ(groups[0].items.constLast().groups, QStringList{"g"});
	EXPECT_LT(cpuMs() - begun, 3000);
}

class StaticCategory final : public vto::rsm::ICategory {
public:
	QString categoryId(vto::rsm::IResourceManager *) const override { return QStringLiteral("static_category"); }
};

TEST(ResourceCategory, OneOfStaticStorageMadeBeforeTheLibraryIsUsedEndsCleanlyAtExit)
{
	// At exit the category unregisters itself from the library, which must
	// not have gone before it ("pure virtual method called" and an abort).
	EXPECT_EXIT(
		{
			static StaticCategory category;
			vto::rsm::getResourceManager()->registerCategory(&category);
			std::exit(0);
		},
		testing::ExitedWithCode(0), "");
}
