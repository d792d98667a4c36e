// Typed reads, the selection queries, the display order and the dual-output
// assignment.

#include "channel-store-fixture.hpp"

#include <QDateTime>
#include <QUuid>

#include <algorithm>

namespace channel_test {
namespace {

// Checks what the channel store answers from its records: typed reads and their defaults, filter
// and platform queries, the sort order and the handing out of the two dual outputs. Each case
// fills the store with records of its own and compares the UUIDs or values that come back. Query
// results held in maps arrive in key order, so the expected lists are written sorted. Sorting and
// output assignment also write to the records, so those cases empty the signal log first and count
// what is emitted afterwards.
TEST_F(ChannelStoreTest, TypedReadsUseTheDefaultOnlyForAMissingKey)
{
	store->addChannelInfo(record("{a}", 1, "Twitch", {{"number", 5}, {"text", "abc"}, {"list", QVariantList{1}}}),
			      false);
	struct Case {
		const char *uuid;
		const char *key;
		int expected;
	};
	const Case ints[] = {
		{"{a}", "number", 5},   // stored as int
		{"{a}", "missing", 42}, // the default
		{"{a}", "text", 0},     // cannot convert: zero, not the default
		{"{a}", "list", 0},     {"{none}", "number", 42},
	};
	for (const Case &c : ints)
		EXPECT_EQ(store->getChannelInfoValue<int>(c.uuid, c.key, 42), c.expected) << c.uuid << " " << c.key;
	EXPECT_EQ(store->getChannelInfoValue<QString>("{a}", "number", "d"), "5");
	EXPECT_EQ(store->getChannelInfoValue<QString>("{a}", "missing", "d"), "d");
	// The text read: the default only for a missing channel or key.
	struct TextCase {
		const char *uuid;
		const char *key;
		const char *expected;
	};
	for (const TextCase &c : {TextCase{"{a}", "number", "5"}, TextCase{"{a}", "text", "abc"},
				  TextCase{"{a}", "missing", "d"}, TextCase{"{none}", "text", "d"}})
		EXPECT_EQ(store->getValueOfChannel(c.uuid, c.key, "d"), c.expected) << c.uuid << " " << c.key;
	// An unknown channel reads as status -1, which keeps it apart from 0 for a deselected one,
	// while its display state falls back to true.
	EXPECT_EQ(store->getChannelUserStatus("{none}"), -1);
	EXPECT_TRUE(store->isChannelDisplayed("{none}"));
	// Writing a single key does not create a channel: the call returns false for an unknown UUID.
	EXPECT_FALSE(store->setChannelInfoValue<int>("{none}", "number", 1));
	EXPECT_TRUE(store->setChannelInfoValue<int>("{a}", "number", 9));
	EXPECT_EQ(store->getChannelInfoValue<int>("{a}", "number", 0), 9);
	EXPECT_TRUE(log->take().empty()) << "single-key writes emit nothing";
}

TEST_F(ChannelStoreTest, TheFilterQueryMatchesEveryPairByValue)
{
	store->addChannelInfo(record("{a}", 1, "Twitch", {{g_channelUserStatus, 1}}), false);
	store->addChannelInfo(record("{b}", 4, "Custom SRT", {{g_channelUserStatus, 1}}), false);
	store->addChannelInfo(record("{c}", 4, "Custom SRT", {{g_channelUserStatus, 0}}), false);
	// The value is a QVariant inside a QVariant; the filter must look through the wrapper to match
	// a plain 7.
	store->addChannelInfo(record("{d}", 5, "Custom RIST", {{"wrapped", QVariant::fromValue(QVariant(7))}}), false);

	struct Case {
		QVariantMap filter;
		QStringList uuids;
	};
	// An empty filter matches everything. Pairs are combined: status 1 leaves {a} and {b}, type 4
	// then leaves {b}. A missing key reads as an invalid QVariant, so it equals an invalid filter
	// value but not 1.
	const Case cases[] = {
		{{}, {"{a}", "{b}", "{c}", "{d}"}},
		{{{g_channelUserStatus, 1}}, {"{a}", "{b}"}},
		{{{g_channelUserStatus, 1}, {g_data_type, 4}}, {"{b}"}},
		{{{"wrapped", 7}}, {"{d}"}},
		{{{"absent", QVariant()}}, {"{a}", "{b}", "{c}", "{d}"}},
		{{{"absent", 1}}, {}},
	};
	for (const Case &c : cases)
		EXPECT_EQ(store->getChannelsByFilter(c.filter).keys(), c.uuids)
			<< c.filter.keys().join(",").toStdString();
	// The argument narrows by type and its absence means any type; {c} stays out of both results
	// because its status is 0.
	EXPECT_EQ(store->getCurrentSelectedChannels(4).keys(), QStringList{"{b}"});
	EXPECT_EQ(store->getCurrentSelectedChannels().keys(), (QStringList{"{a}", "{b}"}));
	// Selection plays no part here: {c} is listed although its status is 0.
	EXPECT_EQ(store->getSrtAndRistChannels(), (QStringList{"{b}", "{c}", "{d}"}));
}

TEST_F(ChannelStoreTest, SelectedPlatformChannelsCollapseEqualNames)
{
	store->addChannelInfo(record("{1}", 1, "YouTube", {{g_channelUserStatus, 1}, {g_displayLine1, "one"}}), false);
	store->addChannelInfo(record("{2}", 1, "YouTube", {{g_channelUserStatus, 1}, {g_displayLine1, "two"}}), false);
	store->addChannelInfo(record("{3}", 3, "YouTube Live", {{g_channelUserStatus, 1}}), false);
	store->addChannelInfo(record("{4}", 3, "youtube", {{g_channelUserStatus, 1}}), false);
	// The result is keyed by platform name, so {1}, {2} and {4} compete for one entry, while the
	// longer name "YouTube Live" also matches and keeps its own. Type 0 admits both type 1 and
	// type 3.
	const QMap<QString, QVariantMap> found = store->getCurrentSelectedPlatformChannels("YouTube", 0);
	// "youtube" is stored as "YouTube" (the platform list's spelling).
	EXPECT_EQ(found.keys(), (QStringList{"YouTube", "YouTube Live"}));
	EXPECT_EQ(found.value("YouTube").value(g_channelUUID).toString(), "{4}") << "the larger UUID wins";
	// Type 1 rules out {4}, which has type 3, so {2} is now the largest UUID under that name.
	EXPECT_EQ(store->getCurrentSelectedPlatformChannels("YouTube", 1).value("YouTube").value(g_displayLine1),
		  "two");
	EXPECT_TRUE(store->getCurrentSelectedPlatformChannels("youtube", 0).isEmpty()) << "case-sensitive";
}

TEST_F(ChannelStoreTest, PlatformLookupComparesTheTypeExactlyButListsAnyType)
{
	store->addChannelInfo(record("{1}", 1, "Twitch"), false);
	store->addChannelInfo(record("{2}", 3, "Twitch"), false);
	// Zero is a literal type in this lookup and finds nothing, whereas in the list query below it
	// stands for any type.
	EXPECT_TRUE(store->getChannelInfoByPlatform("Twitch", 0).isEmpty());
	EXPECT_EQ(store->getChannelInfoByPlatform("Twitch", 3).value(g_channelUUID), "{2}");
	EXPECT_EQ(store->getAllChannelInfoByPlatform("Twitch", 0).size(), 2);
	EXPECT_EQ(store->getAllChannelInfoByPlatform("Twitch", 1).size(), 1);
	EXPECT_TRUE(store->getAllChannelInfoByPlatform("twitch", 0).isEmpty());
}

TEST_F(ChannelStoreTest, SortingOrdersAndRenumbersTheChannels)
{
	const QDateTime today = QDateTime::currentDateTime();
	// Expected order by the rules: platform channels by the default platform
	// list (Twitch before YouTube), equal names by the first display line
	// (case-sensitive: "Zed" before "abc"), a name not in the list first;
	// address channels last, newest first.
	store->addChannelInfo(record("{r-old}", 3, "Custom RTMP", {{g_createTime, today.addDays(-1)}}), false);
	store->addChannelInfo(record("{r-new}", 4, "Custom SRT", {{g_createTime, today}}), false);
	store->addChannelInfo(record("{y-abc}", 1, "YouTube", {{g_displayLine1, "abc"}}), false);
	// "Z" has a smaller character code than "a", so this record sorts before "abc"; a comparison
	// that ignores case would swap them.
	store->addChannelInfo(record("{y-zed}", 1, "YouTube", {{g_displayLine1, "Zed"}}), false);
	store->addChannelInfo(record("{t}", 1, "Twitch"), false);
	store->addChannelInfo(record("{other}", 1, "Elsewhere"), false);
	// Drops what the additions logged, so the count further down covers the sort alone.
	log->take();

	// The call does more than return a list: it also writes each record's new position to its
	// display order.
	const QList<QVariantMap> sorted = store->getSortedChannels();
	QStringList order;
	for (const QVariantMap &r : sorted)
		order << r.value(g_channelUUID).toString();
	const QStringList expected{"{other}", "{t}", "{y-zed}", "{y-abc}", "{r-new}", "{r-old}"};
	EXPECT_EQ(order, expected);
	// The default of -1 keeps a missing display order from passing as position 0.
	for (int i = 0; i < expected.size(); ++i)
		EXPECT_EQ(store->getChannelInfoValue<int>(expected[i], g_displayOrder, -1), i)
			<< expected[i].toStdString();
	// Six records were renumbered, so six signals are expected, one for each.
	EXPECT_EQ(log->count("channelModified"), static_cast<size_t>(expected.size()));
	EXPECT_EQ(store->getSortedChannelUuids(), expected);
}

TEST_F(ChannelStoreTest, AddressChannelsWithoutCreationTimesEndInUuidOrder)
{
	QStringList uuids;
	// The types cycle through 3, 4 and 5 and no creation time is given, so the UUID has to decide
	// the order. The large number shows an order that would hold only by chance in a short list.
	for (int i = 0; i < 10000; ++i) {
		const QString uuid = QUuid::createUuid().toString();
		uuids << uuid;
		store->addChannelInfo(record(uuid, 3 + i % 3, "Custom RTMP"), false);
	}
	std::sort(uuids.begin(), uuids.end());
	const QList<QVariantMap> sorted = store->getSortedChannels();
	// Must stay fatal: the mismatch search below reads as many elements from the second list as
	// the first one has.
	ASSERT_EQ(sorted.size(), uuids.size());
	QStringList order;
	for (const QVariantMap &r : sorted)
		order << r.value(g_channelUUID).toString();
	const auto firstOff = std::mismatch(order.begin(), order.end(), uuids.begin()).first;
	EXPECT_TRUE(firstOff == order.end()) << "out of UUID order from position " << (firstOff - order.begin());
}

TEST_F(ChannelStoreTest, DualOutputsGoToTheFirstSelectedChannelsInDisplayOrder)
{
	struct Channel {
		const char *uuid;
		const char *name;
		int order;
	};
	struct Case {
		const char *what;
		std::vector<Channel> channels;
		std::vector<std::pair<const char *, int>> outputs; // uuid -> output, user status 1
		std::vector<const char *> deselected;
	};
	// Outputs follow the display order, 1 to the first channel and 2 to the second, and a third is
	// deselected. In the second row {x} comes first but is passed over without using up an output,
	// so {b} gets 1 and {c} gets 2.
	const Case cases[] = {
		{"three ordinary channels",
		 {{"{a}", "Twitch", 0}, {"{b}", "YouTube", 1}, {"{c}", "Facebook", 2}},
		 {{"{a}", 1}, {"{b}", 2}},
		 {"{c}"}},
		{"an exclusive channel first",
		 {{"{x}", "Torvu Shopping LIVE", 0}, {"{b}", "YouTube", 1}, {"{c}", "Facebook", 2}},
		 {{"{b}", 1}, {"{c}", 2}},
		 {"{x}"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// Both rows use {b} and {c}, so records left from the first would distort the second.
		store->clearAll();
		for (const Channel &ch : c.channels)
			store->addChannelInfo(
				record(ch.uuid, 1, ch.name, {{g_channelUserStatus, 1}, {g_displayOrder, ch.order}}),
				false);
		log->take();
		store->assignDualOutputs();
		for (const auto &[uuid, output] : c.outputs) {
			EXPECT_EQ(store->getChannelInfoValue<int>(uuid, g_channelDualOutput, 0), output) << uuid;
			EXPECT_EQ(store->getChannelUserStatus(uuid), 1) << uuid;
		}
		for (const char *uuid : c.deselected) {
			EXPECT_EQ(store->getChannelUserStatus(uuid), 0) << uuid;
			// The default is 0 as well, so this accepts a stored 0 and a missing key alike.
			EXPECT_EQ(store->getChannelInfoValue<int>(uuid, g_channelDualOutput, 0), 0) << uuid;
		}
		// Two channels receive an output and one loses its selection, hence two signals of the
		// first kind and one of the second.
		EXPECT_EQ(log->count("sigSetChannelDualOutput"), 2u);
		EXPECT_EQ(log->count("channelActiveChanged"), 1u);
	}
}

TEST_F(ChannelStoreTest, DualOutputListsAreAppendedTo)
{
	// Output 1 goes to the horizontal list and 2 to the vertical one; the value 3 on {n} belongs
	// to neither and is left out.
	store->addChannelInfo(record("{h}", 1, "Twitch", {{g_channelDualOutput, 1}}), false);
	store->addChannelInfo(record("{v}", 1, "YouTube", {{g_channelDualOutput, 2}}), false);
	store->addChannelInfo(record("{n}", 1, "Facebook", {{g_channelDualOutput, 3}}), false);
	// The entry already in the list shows that the call appends and does not clear what the caller
	// passed in.
	QStringList horizontal{"kept"}, vertical;
	store->getChannelUuidsByDualOutput(horizontal, vertical);
	EXPECT_EQ(horizontal, (QStringList{"kept", "{h}"}));
	EXPECT_EQ(vertical, QStringList{"{v}"});
}

} // namespace
} // namespace channel_test
