// The channel cache file: its bytes (Qt 5.12's data stream, worked out here
// by hand), its mode, a file cut short, empty, damaged or hostile, what a
// load makes of the records, and one write for a burst of changes.

#include "channel-store-fixture.hpp"
#include "journal-records.hpp"

#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"

#include <QByteArrayList>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QEasingCurve>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QtEndian>

#include <sys/stat.h>

#include <chrono>
#include <cstring>

namespace {
// A value type without data-stream operators.
struct CacheUnstreamable {
	int value = 0;
};
} // namespace
Q_DECLARE_METATYPE(CacheUnstreamable)

namespace channel_test {
namespace {

QByteArray bytes(std::initializer_list<int> values)
{
	QByteArray out;
	for (int value : values)
		out.append(static_cast<char>(value));
	return out;
}

// Qt's layout of a string: its length in bytes, then UTF-16, big-endian.
QByteArray qtString(const char *latin1)
{
	const int length = int(std::strlen(latin1));
	QByteArray out = bytes({0, 0, 0, length * 2});
	for (int i = 0; i < length; ++i)
		out.append('\0').append(latin1[i]);
	return out;
}

mode_t modeOf(const QString &path)
{
	struct stat st {};
	return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

ino_t inodeOf(const QString &path)
{
	struct stat st {};
	return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// The file as Qt itself reads a version-18 stream of the map.
QMap<QString, QVariantMap> readWithQt(const QString &path)
{
	QFile file(path);
	QMap<QString, QVariantMap> map;
	if (!file.open(QIODevice::ReadOnly))
		return map;
	QDataStream in(&file);
	in.setVersion(QDataStream::Qt_5_12);
	in >> map;
	return in.status() == QDataStream::Ok ? map : QMap<QString, QVariantMap>();
}

class ChannelCacheTest : public ChannelStoreTest {
protected:
	QString cacheFile() const { return getChannelCacheFilePath(); }
	void initialise()
	{
		ASSERT_TRUE(vto_sync_invoke_for(
			store, [this] { store->setInitialized(true); }, 5s));
	}
	void load()
	{
		ASSERT_TRUE(vto_sync_invoke_for(
			store, [this] { store->loadCachedChannels(); }, 5s));
	}
	void writeCache(const QByteArray &content)
	{
		ASSERT_TRUE(QDir().mkpath(QFileInfo(cacheFile()).absolutePath()));
		QFile file(cacheFile());
		ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
		ASSERT_EQ(file.write(content), content.size());
	}
};

TEST_F(ChannelCacheTest, AnEmptyStoreWritesFourZeroBytesForItsOwnerOnly)
{
	ASSERT_FALSE(cacheFile().isEmpty());
	ASSERT_FALSE(QFile::exists(cacheFile()));
	store->saveData();
	EXPECT_FALSE(QFile::exists(cacheFile())) << "an uninitialised store writes nothing";

	initialise();
	EXPECT_EQ(vto::test::readFile(cacheFile()), QByteArray(4, '\0'));
	EXPECT_EQ(modeOf(cacheFile()), 0600u);
	EXPECT_EQ(modeOf(QFileInfo(cacheFile()).absolutePath()), 0700u);
}

TEST_F(ChannelCacheTest, RecordsAreWrittenInQt512sLayoutLessWhatCannotBeStreamed)
{
	const QMap<QString, QVariantMap> channels{{"{u}",
						   {{"s", QStringLiteral("k")},
						    {"a", 5},
						    {"x", QVariant::fromValue(CacheUnstreamable{1})},
						    {"l", QVariantList{QVariant::fromValue(CacheUnstreamable{2})}}}}};
	// One entry: its UUID, then a map of two keys in key order, each value a
	// variant: its Qt 5 type number (int 2, QString 10), a null flag, the value.
	const QByteArray expected = bytes({0, 0, 0, 1}) + qtString("{u}") + bytes({0, 0, 0, 2}) + qtString("a") +
				    bytes({0, 0, 0, 2, 0, 0, 0, 0, 5}) + qtString("s") + bytes({0, 0, 0, 10, 0}) +
				    qtString("k");
	EXPECT_EQ(VTOChannelDataAPI::encodeChannelCache(channels).toHex().toStdString(),
		  expected.toHex().toStdString());

	QMap<QString, QVariantMap> decoded;
	ASSERT_TRUE(VTOChannelDataAPI::decodeChannelCache(expected, decoded));
	EXPECT_EQ(decoded.value("{u}"), (QVariantMap{{"a", 5}, {"s", QStringLiteral("k")}}));

	// The store's file reads back with Qt's own stream operators.
	store->addChannelInfo(record("{r}", RTMPType, "CUSTOM", {{g_channelRtmpUrl, "rtmp://127.0.0.1/live"}}), false);
	initialise();
	const QMap<QString, QVariantMap> read = readWithQt(cacheFile());
	ASSERT_EQ(read.keys(), QStringList{"{r}"});
	EXPECT_EQ(read.value("{r}"), store->getChannelInfo("{r}"));
}

// A file cut short, empty or with a bit flipped gives no channel, says so
// in the log, and stays as it was through the start-up's save until there
// is something to keep.
TEST_F(ChannelCacheTest, AShortEmptyOrDamagedFileLoadsNoChannelAndIsKeptUntilAChange)
{
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
	const QMap<QString, QVariantMap> two{{"{a}", record("{a}", RTMPType, "CUSTOM", {{g_streamKey, "secret-a"}})},
					     {"{b}", record("{b}", RTMPType, "CUSTOM", {{g_streamKey, "secret-b"}})}};
	const QByteArray whole = VTOChannelDataAPI::encodeChannelCache(two);
	ASSERT_GT(whole.size(), 40);
	// The count says 2; one bit more says 3, which the file does not hold. The
	// first value's type number (after the count, the UUID "{a}" and the
	// record's key count and first key) with its top bit set is no type.
	QByteArray countFlipped = whole;
	countFlipped[3] = char(countFlipped[3] ^ 0x01);
	const int firstKey = 4 + 4 + 6 + 4;
	const int firstType = firstKey + 4 + int(qFromBigEndian<quint32>(whole.constData() + firstKey));
	QByteArray typeFlipped = whole;
	typeFlipped[firstType] = char(typeFlipped[firstType] ^ 0x80);
	struct Case {
		const char *name;
		QByteArray content;
	};
	const Case cases[] = {{"cut in the second record", whole.left(whole.size() - 7)},
			      {"empty", QByteArray()},
			      {"a bit flipped in the count", countFlipped},
			      {"a bit flipped in a type number", typeFlipped}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		store->clearAll();
		writeCache(c.content);
		log->take();
		const int before = int(vto::test::journalRecords().size());
		load();
		EXPECT_TRUE(store->isEmpty());
		EXPECT_EQ(log->take(), (std::vector<Heard>{{"channelRemovedForZibbo", ""}}));
		const auto records = vto::test::journalRecords();
		const std::vector<vto::test::Record> since(records.begin() + std::min<int>(before, int(records.size())),
							   records.end());
		const std::string said = "channel cache " + g_channelCacheFile.toStdString() +
					 " cannot be read; starting without cached channels";
		EXPECT_GE(vto::test::indexOfMessage(since, said), 0);

		initialise();
		EXPECT_EQ(vto::test::readFile(cacheFile()), c.content) << "not overwritten by an empty store";
	}

	// A change is something to keep.
	store->addChannelInfo(record("{c}", RTMPType, "CUSTOM"), false);
	store->saveData();
	EXPECT_EQ(readWithQt(cacheFile()).keys(), QStringList{"{c}"});
	// A logout leaves a file of no records, whatever was there.
	writeCache(whole.left(10));
	load();
	store->clearAll();
	store->saveData();
	EXPECT_EQ(vto::test::readFile(cacheFile()), QByteArray(4, '\0'));
}

// Hostile files: counts far beyond the bytes, nesting Qt's own reader
// follows until the stack runs out (a variant within a variant 400000 deep
// crashed it), and types whose own readers trust their counts. Each reads
// as nothing, at once.
TEST(ChannelCacheStream, HostileStreamsReadAsNothingAtOnce)
{
	const auto u32 = [](quint32 value) {
		QByteArray out(4, '\0');
		qToBigEndian(value, out.data());
		return out;
	};
	const auto variant = [&](quint32 type) { return u32(type) + QByteArray(1, '\0'); };
	const auto repeat = [](const QByteArray &part, int times) {
		QByteArray out;
		out.reserve(part.size() * times);
		for (int i = 0; i < times; ++i)
			out.append(part);
		return out;
	};
	// One channel, UUID "", a record of one key "", then the key's value.
	const QByteArray head = u32(1) + u32(0) + u32(1) + u32(0);
	const QByteArray anInt = variant(2) + u32(7);
	const QByteArray mapOfOne = variant(8) + u32(1) + u32(0);
	struct Case {
		const char *name;
		QByteArray content;
	};
	const Case cases[] = {
		{"a channel count beyond the bytes", u32(0xffffffffu) + u32(0)},
		{"a key count beyond the bytes", u32(1) + u32(0) + u32(0x7fffffff)},
		{"a list claiming 2^30 values", head + variant(9) + u32(0x40000000)},
		{"a string list claiming 2^30 strings", head + variant(11) + u32(0x40000000)},
		{"a hash claiming 2^30 keys", head + variant(28) + u32(0x40000000)},
		{"a variant within a variant 400000 deep", head + repeat(variant(41), 400000) + anInt},
		{"maps 200000 deep", head + repeat(mapOfOne, 200000) + anInt},
		{"maps 17 deep", head + repeat(mapOfOne, 17) + anInt},
		{"a pair of variants", head + variant(58) + anInt + anInt},
		{"an image", head + variant(70) + u32(0)},
		{"a type number Qt 5 never had", head + variant(200) + u32(0)},
		{"a type name nobody registered", head + variant(1024) + u32(5) + QByteArray("Nope!")},
		{"a UUID twice", u32(2) + u32(0) + u32(0) + u32(0) + u32(0)},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		QMap<QString, QVariantMap> channels{{"{old}", {}}};
		const auto started = std::chrono::steady_clock::now();
		EXPECT_FALSE(VTOChannelDataAPI::decodeChannelCache(c.content, channels));
		EXPECT_TRUE(channels.isEmpty());
		EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
	}

	// What records hold, nested as deep as the cap allows, still reads.
	const QByteArray deepest = head + repeat(mapOfOne, 15) + anInt;
	QMap<QString, QVariantMap> channels;
	ASSERT_TRUE(VTOChannelDataAPI::decodeChannelCache(deepest, channels));
	QVariant inner = channels.value(QString()).value(QString());
	for (int i = 0; i < 15; ++i)
		inner = inner.toMap().value(QString());
	EXPECT_EQ(inner, QVariant(7));
	const QMap<QString, QVariantMap> kinds{
		{"{k}",
		 {{"list", QVariantList{1, QStringLiteral("two"), QVariantMap{{"three", 3.0}}}},
		  {"strings", QStringList{"a", "b"}},
		  {"bytes", QVariant::fromValue(QByteArrayList{"x", "y"})},
		  {"hash", QVariantHash{{"h", true}}},
		  {"when", QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)},
		  {"url", QUrl("https://127.0.0.1/x")},
		  {"none", QVariant()}}}};
	ASSERT_TRUE(VTOChannelDataAPI::decodeChannelCache(VTOChannelDataAPI::encodeChannelCache(kinds), channels));
	EXPECT_EQ(channels, kinds);
}

// The writer leaves out what the reader would refuse, so that one value
// never costs the whole file at the next start.
TEST(ChannelCacheStream, WhatTheReaderWouldRefuseIsLeftOutOfTheFile)
{
	QVariant deep = 7;
	for (int i = 0; i < 16; ++i)
		deep = QVariantMap{{"d", deep}};
	const QVariantMap kept{{"keep", QStringLiteral("yes")}, {"fine", QVariantMap{{"x", 1}}}};
	QVariantMap written = kept;
	written.insert("curve", QEasingCurve(QEasingCurve::InOutQuad));
	written.insert("pair", QVariant::fromValue(QVariantPair{1, 2}));
	written.insert("ints", QVariant::fromValue(QList<int>{1, 2}));
	written.insert("deep", deep);

	QMap<QString, QVariantMap> read;
	ASSERT_TRUE(
		VTOChannelDataAPI::decodeChannelCache(VTOChannelDataAPI::encodeChannelCache({{"{r}", written}}), read));
	EXPECT_EQ(read.value("{r}"), kept);
}

TEST_F(ChannelCacheTest, ALoadMarksEveryChannelValidAndDropsRetiredServices)
{
	const QMap<QString, QVariantMap> file{
		{"{rtmp}", record("{rtmp}", RTMPType, "CUSTOM", {{g_channelStatus, 5}, {g_shareUrlTemp, "https://x"}})},
		{"{twitch}", record("{twitch}", ChannelType, "Twitch")},
		{"{gone}", record("{gone}", ChannelType, "Retired Service", {{g_channelStatus, 7}})},
		{"{srt}", record("{srt}", SRTType, "CUSTOM", {{g_channelStatus, 7}})}};
	writeCache(VTOChannelDataAPI::encodeChannelCache(file));
	log->take();
	load();

	EXPECT_EQ(store->getAllChannelInfo().keys(), (QStringList{"{rtmp}", "{srt}", "{twitch}"}));
	for (const QString &uuid : store->getAllChannelInfo().keys())
		EXPECT_EQ(store->getChannelStatus(uuid), 7) << uuid.toStdString();
	EXPECT_FALSE(store->getChannelInfo("{rtmp}").contains(g_shareUrlTemp));
	EXPECT_EQ(store->getChannelInfo("{twitch}").value("fix_platform_name").toString(), "Twitch");
	EXPECT_FALSE(store->getChannelInfo("{srt}").contains("fix_platform_name")) << "address channels stay as loaded";
	// The retired service's channel goes without a removal signal; no ZIBBO
	// channel was loaded.
	EXPECT_EQ(log->take(), (std::vector<Heard>{{"channelRemovedForZibbo", ""}}));

	store->clearAll();
	writeCache(VTOChannelDataAPI::encodeChannelCache({{"{z}", record("{z}", ChannelType, "ZIBBO")}}));
	load();
	EXPECT_EQ(store->getChannelInfo("{z}").value("fix_platform_name").toString(), "ZIBBO");
	EXPECT_TRUE(log->take().empty()) << "a ZIBBO channel was loaded";
}

// Two changes half a second apart: the file is written once, a second after
// the later one.
TEST_F(ChannelCacheTest, ABurstOfChangesIsWrittenOnceASecondAfterTheLast)
{
	using Clock = std::chrono::steady_clock;
	store->connectUIsignals();
	store->addChannelInfo(record("{a}", RTMPType, "CUSTOM", {{g_displayLine1, "first"}}), false);
	initialise();
	const ino_t initial = inodeOf(cacheFile());
	ASSERT_NE(initial, 0u);

	store->setChannelInfo(record("{a}", RTMPType, "CUSTOM", {{g_displayLine1, "second"}}), true);
	const Clock::time_point first = Clock::now();
	ASSERT_TRUE(vto::test::waitUntil([&] { return Clock::now() - first >= 500ms; }, 2s));
	ASSERT_EQ(inodeOf(cacheFile()), initial) << "nothing written half a second after a change";
	store->setChannelInfo(record("{a}", RTMPType, "CUSTOM", {{g_displayLine1, "third"}}), true);
	const Clock::time_point second = Clock::now();

	ASSERT_TRUE(vto::test::waitUntil([&] { return inodeOf(cacheFile()) != initial; }, 5s));
	const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - second);
	EXPECT_GE(after.count(), 950) << "the first change's write was folded into the second's";
	EXPECT_EQ(readWithQt(cacheFile()).value("{a}").value(g_displayLine1).toString(), "third");
}

} // namespace
} // namespace channel_test
