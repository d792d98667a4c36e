// The shopping-live data manager's records and their files: limits, order,
// what is written and when, the store file's mode, reading bad files, and a
// failed write keeping the old file.

#include "torvushopping-data-fixture.hpp"

#include "journal-records.hpp"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

#include <sys/stat.h>

namespace torvushopping_test {
namespace {

using Manager = VTOTorvuShoppingLIVEDataManager;

// Bytes that do not parse, or whose root is not an array, come back as an empty array.
QJsonArray dataArrayOf(const QByteArray &bytes)
{
	return QJsonDocument::fromJson(bytes).array();
}

// Consecutive numbers in rising order: dataNumbers(1000, 30) ends at 1029, and a count of zero
// gives an empty list.
QList<qint64> dataNumbers(qint64 from, qint64 count)
{
	QList<qint64> list;
	for (qint64 i = 0; i < count; ++i)
		list << from + i;
	return list;
}

// Keeps the list's order, which matters because the manager takes the first entry of the file as
// the most recent.
QByteArray dataNumbersFile(const QList<qint64> &list)
{
	QJsonArray array;
	for (qint64 n : list)
		array.append(n);
	return QJsonDocument(array).toJson();
}

// The mask drops the file type bits, so the result compares directly with 0600 or 0700. A failed
// stat gives -1, which no mode equals.
int dataModeOf(const QString &path)
{
	struct stat info {};
	return ::stat(path.toLocal8Bit().constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

using FilesTest = TorvuShoppingDataTest;

TEST_F(FilesTest, RecentProductsKeepThirtyMostRecentFirstWithoutDuplicates)
{
	// 1000..1039 on disk: only the first 30 are taken.
	ASSERT_TRUE(writeData("recent_products.json", dataNumbersFile(dataNumbers(1000, 40))));
	// open() reads the files as it creates the manager, so the file has to be written before this
	// call.
	Manager *data = open();
	ASSERT_EQ(data->getRecentProducts(), dataNumbers(1000, 30));
	const QByteArray before = readData("recent_products.json");

	// 1000 already stands first, so the order would not change: the call answers false and the
	// file keeps its bytes.
	EXPECT_FALSE(data->addRecentProduct(1000));
	EXPECT_EQ(readData("recent_products.json"), before) << "the first number again writes nothing";

	// 1002 is in the list already, third from the front. It moves to the front instead of being
	// added twice, so the count stays 30 and nothing drops off.
	EXPECT_TRUE(data->addRecentProduct(1002));
	QList<qint64> expected = dataNumbers(1000, 30);
	expected.removeOne(1002);
	expected.prepend(1002);
	EXPECT_EQ(data->getRecentProducts(), expected);

	// 77 is new, so the list would hold 31 numbers and has to lose its last one.
	EXPECT_TRUE(data->addRecentProduct(77));
	expected.prepend(77);
	expected.removeLast(); // 1029, the oldest
	EXPECT_EQ(data->getRecentProducts(), expected);
	// The file has the same order as memory: 77, 1002, 1000, 1001, 1003 and so on up to 1028.
	QJsonArray written = dataArrayOf(readData("recent_products.json"));
	ASSERT_EQ(written.size(), 30);
	EXPECT_EQ(written.first().toInteger(), 77);
	EXPECT_EQ(written.at(1).toInteger(), 1002);
	EXPECT_EQ(written.last().toInteger(), 1028);

	// Thirty numbers at 20 a page: page 0 takes positions 0 to 19 and has more, page 1 takes the
	// last ten, and page 2 lies past the end and is empty rather than an error.
	const struct {
		int page;
		QList<qint64> numbers;
		bool hasMore;
	} pages[] = {
		{0, expected.mid(0, 20), true},
		{1, expected.mid(20, 10), false},
		{2, {}, false},
	};
	for (const auto &p : pages) {
		SCOPED_TRACE(p.page);
		const auto [page, more] = data->getRecentProductsPage(p.page, 20);
		EXPECT_EQ(page, p.numbers);
		EXPECT_EQ(more, p.hasMore);
	}

	// The last of a list ends up first.
	data->addRecentProducts({5, 6});
	EXPECT_EQ(data->getRecentProducts().mid(0, 3), (QList<qint64>{6, 5, 77}));
}

// Loading converts entries one by one and drops none. For the numbers, "42" gives 42, true gives
// 1, 3.9 is cut to 3, and both "x" and null give 0. The two zeros stay, so a loaded list is not
// checked for duplicates as an added number is.
TEST_F(FilesTest, LenientNumbersAndKeywordsAreReadAsTheClientReadsFields)
{
	ASSERT_TRUE(writeData("recent_products.json", R"(["42", true, 3.9, "x", null])"));
	ASSERT_TRUE(writeData("search_keywords.json", R"(["bag", 5, "shoe"])"));
	ASSERT_TRUE(writeData("other_infos.json", R"({"latestUseTab": "2", "latestStoreId": "st-9"})"));
	Manager *data = open();
	EXPECT_EQ(data->getRecentProducts(), (QList<qint64>{42, 1, 3, 0, 0}));
	// A keyword that is not a string becomes an empty one and keeps its place between its
	// neighbours.
	EXPECT_EQ(data->getSearchKeywords(), (QStringList{"bag", "", "shoe"}));
	EXPECT_EQ(data->getLatestUseTab(), 2);
	EXPECT_EQ(data->getLatestStoreId(), "st-9");
}

TEST_F(FilesTest, KeywordsKeepFifteenAndNoAddresses)
{
	Manager *data = open();
	for (int i = 1; i <= 16; ++i)
		data->addSearchKeyword(QStringLiteral("word %1").arg(i));
	// Newest first, from word 16 down to word 2; word 1 is the one that fell off.
	QStringList expected;
	for (int i = 16; i >= 2; --i)
		expected << QStringLiteral("word %1").arg(i);
	EXPECT_EQ(data->getSearchKeywords(), expected) << "the 16th drops the oldest";
	const QByteArray before = readData("search_keywords.json");
	EXPECT_EQ(dataArrayOf(before).toVariantList().size(), 15);

	// An address is refused without an error: the call returns the list as it stands and the file
	// is not changed.
	for (const char *address : {"https://shop.example/item/1", "http://shop.example"}) {
		SCOPED_TRACE(address);
		EXPECT_EQ(data->addSearchKeyword(address), expected);
		EXPECT_EQ(readData("search_keywords.json"), before);
	}
	// Only the exact prefix counts.
	EXPECT_EQ(data->addSearchKeyword("HTTPS://upper").first(), "HTTPS://upper");

	// Word 9 is still among the fifteen here, so typing it again has to move it to the front and
	// leave a single copy.
	data->addSearchKeyword("word 9");
	EXPECT_EQ(data->getSearchKeywords().first(), "word 9");
	EXPECT_EQ(data->getSearchKeywords().count("word 9"), 1);

	// Removing a keyword that is not in the list leaves the file as it is; removing a present one
	// has to reach the disk.
	const QByteArray beforeRemove = readData("search_keywords.json");
	data->removeSearchKeyword("never typed");
	EXPECT_EQ(readData("search_keywords.json"), beforeRemove);
	data->removeSearchKeyword("word 9");
	EXPECT_FALSE(dataArrayOf(readData("search_keywords.json")).contains(QJsonValue("word 9")));
}

TEST_F(FilesTest, ClearAllKeepsTheDownloadCacheFile)
{
	Manager *data = open();
	// The test creates no picture at this path. The lookups below find the record by its URL.
	data->addDownloadImageCache("/tmp/a.png", "https://img.example/a.png");
	const QByteArray cache = readData("download_image_cache.json");
	data->addRecentProduct(3);
	data->addSearchKeyword("coat");
	data->setLatestUseTab(2);
	data->setLatestStoreId("store-1");
	data->setStoreAccessToken(nullptr, "tok-store");

	data->clearAll();
	EXPECT_EQ(readData("download_image_cache.json"), cache);
	EXPECT_TRUE(data->findDownloadImageCache("https://img.example/a.png").first);
	EXPECT_EQ(dataArrayOf(readData("recent_products.json")), QJsonArray{});
	EXPECT_EQ(dataArrayOf(readData("search_keywords.json")), QJsonArray{});
	const QJsonObject other = QJsonDocument::fromJson(readData("other_infos.json")).object();
	// toInt() gives 0 for a missing key, so -1 shows that the default itself was written.
	EXPECT_EQ(other.value("latestUseTab").toInt(), -1);
	EXPECT_EQ(other.value("latestStoreId").toString(), "");
	// The token has to leave the disk as well as memory, so the raw bytes are searched rather than
	// one field.
	EXPECT_FALSE(readData("quill_bay_info.json").contains("tok-store"));
	EXPECT_FALSE(data->hasQuillBayInfo());

	// What is on disk comes back in a new run.
	data = open();
	EXPECT_FALSE(data->hasRecentProducts());
	EXPECT_EQ(data->getLatestUseTab(), -1);
	EXPECT_TRUE(data->findDownloadImageCache("https://img.example/a.png").first);
}

TEST_F(FilesTest, StoreFileIsTheOwnersAloneAndAnEarlierClearTokenIsRead)
{
	ASSERT_TRUE(writeData("quill_bay_info.json",
			      R"({"storeId": "qb-1", "storeName": "Corner Shop", "accessToken": "tok-earlier-77"})"));
	// Starts the file readable by others, so that the 0600 below can only come from the manager's
	// own write.
	ASSERT_EQ(::chmod(dataFile("quill_bay_info.json").toLocal8Bit().constData(), 0644), 0);
	Manager *data = open();
	EXPECT_EQ(data->getStoreId(), "qb-1");
	EXPECT_EQ(data->getStoreName(), "Corner Shop");
	EXPECT_EQ(data->getStoreAccessToken(), "tok-earlier-77");
	EXPECT_TRUE(data->hasQuillBayInfo());

	// A changed token rewrites the whole store file. The store id that was loaded earlier has to
	// survive that, which the saved object shows further down.
	data->setStoreAccessToken(nullptr, "tok-later-88");
	const QString path = dataFile("quill_bay_info.json");
	EXPECT_EQ(dataModeOf(path), 0600);
	EXPECT_EQ(dataModeOf(QFileInfo(path).absolutePath()), 0700);
	const QJsonObject saved = QJsonDocument::fromJson(readData("quill_bay_info.json")).object();
	EXPECT_EQ(saved.value("storeId").toString(), "qb-1");
	// open() destroys the manager that data points to, so data must not be used from here on.
	EXPECT_EQ(open()->getStoreAccessToken(), "tok-later-88");
}

TEST_F(FilesTest, UnreadableFilesGiveTheDefaultsAndSayWhy)
{
	// Three kinds of bad content: a document cut short, an object where an array belongs, and an
	// array where an object belongs. The store and image cache files are not written at all, so a
	// missing file has to log its reason too.
	ASSERT_TRUE(writeData("recent_products.json", "[1, 2"));
	ASSERT_TRUE(writeData("search_keywords.json", R"({"not": "an array"})"));
	ASSERT_TRUE(writeData("other_infos.json", "[]"));
	Manager *data = open();
	EXPECT_FALSE(data->hasRecentProducts());
	EXPECT_TRUE(data->getSearchKeywords().isEmpty());
	EXPECT_EQ(data->getLatestUseTab(), -1);
	EXPECT_FALSE(data->hasQuillBayInfo());

	const auto records = vto::test::journalRecords();
	// The prefixes are compared letter for letter with the manager's log text, so a change of
	// wording there has to be made here as well.
	for (const char *prefix : {
		     "torvu shopping live load recent products failed. reason: ",
		     "torvu shopping live load seach keywords failed. reason: ",
		     "torvu shopping live load other info failed. reason: ",
		     "torvu shopping live load quill bay info failed. reason: ",
		     "torvu shopping live load download image cache failed. reason: ",
	     }) {
		SCOPED_TRACE(prefix);
		const int at = vto::test::indexOfMessageStartingWith(records, prefix);
		// Stops the case before a negative index is used to read the record.
		ASSERT_GE(at, 0);
		const std::string message = records.at(at).value("message", std::string());
		EXPECT_GT(message.size(), std::string(prefix).size()) << "the reader's reason follows";
	}
	// The broken document's reason is the parser's.
	const int broken =
		vto::test::indexOfMessageStartingWith(records, "torvu shopping live load recent products failed.");
	// Indexing with broken relies on the loop above, which has already asserted that a message
	// with this start exists.
	EXPECT_NE(records.at(broken).value("message", std::string()).find("offset"), std::string::npos);
}

TEST_F(FilesTest, AFailedWriteKeepsTheOldFileAndTheRecordsInMemory)
{
	Manager *data = open();
	// Gives each of the five files some content first, so that the comparison after a failed write
	// has an old file to look at.
	data->addRecentProduct(1);
	data->addSearchKeyword("old");
	data->setLatestUseTab(1);
	data->setStoreAccessToken(nullptr, "tok-old");
	data->addDownloadImageCache("/tmp/old.png", "https://img.example/old.png");

	int attempts = 0;
	// Stands in for the real file write: it reports failure and leaves the disk alone, while the
	// counter shows how often the manager tried.
	data->setWriteFileForTesting([&attempts](const QString &, const QByteArray &) {
		++attempts;
		return false;
	});
	const struct {
		const char *file;
		// The lambdas hold the manager's plain pointer, so open() must not be called while the
		// table is in use.
		std::function<void()> change;
		std::function<bool()> kept; // the change stands in memory
		const char *logLine;
	} cases[] = {
		{"recent_products.json", [data] { data->addRecentProduct(2); },
		 [data] {
			 return data->getRecentProducts() == QList<qint64>{2, 1};
		 },
		 "torvu shopping live save recent products failed."},
		{"search_keywords.json", [data] { data->addSearchKeyword("new"); },
		 [data] {
			 return data->getSearchKeywords() == QStringList{"new", "old"};
		 },
		 "torvu shopping live save seach keywords failed."},
		{"other_infos.json", [data] { data->setLatestUseTab(4); },
		 [data] { return data->getLatestUseTab() == 4; }, "torvu shopping live save other infos failed."},
		{"quill_bay_info.json", [data] { data->setStoreAccessToken(nullptr, "tok-new"); },
		 [data] { return data->getStoreAccessToken() == "tok-new"; },
		 "torvu shopping live save quill bay info failed."},
		{"download_image_cache.json",
		 [data] { data->addDownloadImageCache("/tmp/new.png", "https://img.example/new.png"); },
		 [data] { return data->findDownloadImageCache("https://img.example/new.png").first; },
		 "torvu shopping live save download image cache failed."},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.file);
		const QByteArray before = readData(c.file);
		ASSERT_FALSE(before.isEmpty());
		const int attemptsBefore = attempts;
		c.change();
		// Exactly one attempt for a change: a failed write is not repeated, and no other file is
		// written along with it.
		EXPECT_EQ(attempts, attemptsBefore + 1);
		EXPECT_TRUE(c.kept());
		// Memory and disk now differ on purpose: the new value is served while the file still
		// holds the old one.
		EXPECT_EQ(readData(c.file), before);
		EXPECT_GE(vto::test::indexOfMessage(vto::test::journalRecords(), c.logLine), 0);
	}
}

TEST_F(FilesTest, SettersWriteOnlyOnAChange)
{
	Manager *data = open();
	int writes = 0;
	data->setWriteFileForTesting([&writes](const QString &, const QByteArray &) {
		++writes;
		return true;
	});
	// These four calls ask for what a fresh manager already holds, -1 for the tab and empty values
	// for the rest, so none of them writes.
	data->setLatestUseTab(-1);
	data->setLatestStoreId("");
	data->clearRecentProducts();
	data->clearSearchKeywords();
	EXPECT_EQ(writes, 0);
	data->setLatestUseTab(3);
	data->setLatestStoreId("s");
	data->setLatestStoreId("s");
	// One write for tab 3 and one for the first "s"; the repeated "s" adds none.
	EXPECT_EQ(writes, 2);
}

TEST(TorvuShoppingFormatting, PricesAndRates)
{
	// Prices group their thousands and rates do not. Both show two decimals or none: 1234.5 gives
	// 1,234.50, while 7.004 rounds to 7.00 and so shows as 7. A rate above 100 is not capped.
	const struct {
		double value;
		const char *price;
		const char *rate;
	} cases[] = {
		{0, "0", "0%"},
		{999, "999", "999%"},
		{1000000, "1,000,000", "1000000%"},
		{1234567, "1,234,567", "1234567%"},
		{1234.567, "1,234.57", "1234.57%"},
		{1234.5, "1,234.50", "1234.50%"},
		{33.3333, "33.33", "33.33%"},
		{7.004, "7", "7%"},
		{12.5, "12.50", "12.50%"},
		{15, "15", "15%"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.value);
		EXPECT_EQ(VTOTorvuShoppingLIVEDataManager::priceToString(c.value), c.price);
		EXPECT_EQ(VTOTorvuShoppingLIVEDataManager::discountRateToString(c.value), c.rate);
	}
	// toHundredths cuts where the texts round: 12.345 gives 1234, and 0.009, which is 0.9
	// hundredths, gives 0.
	EXPECT_EQ(VTOTorvuShoppingLIVEDataManager::toHundredths(12.345), 1234);
	EXPECT_EQ(VTOTorvuShoppingLIVEDataManager::toHundredths(0.009), 0);
}

// What the service may send that no 64-bit integer holds: not a number
// reads as 0 and an amount beyond the integer as its bound, as the product
// reader takes them; amounts past 2^53 have no fraction to show.
TEST(TorvuShoppingFormatting, AmountsBeyondAnIntegerHaveDefinedTexts)
{
	const double nan = std::numeric_limits<double>::quiet_NaN();
	const double inf = std::numeric_limits<double>::infinity();
	// The text and the hundredths reach their bounds at different amounts. 1e17 fits a 64-bit
	// integer and is printed in full, but a hundred times that is 1e19, past the largest value of
	// about 9.22e18, so its hundredths stop at the bound.
	const struct {
		double value;
		const char *price;
		const char *rate;
		qint64 hundredths;
	} cases[] = {
		{nan, "0", "0%", 0},
		{inf, "9,223,372,036,854,775,807", "9223372036854775807%", std::numeric_limits<qint64>::max()},
		{-inf, "-9,223,372,036,854,775,808", "-9223372036854775808%", std::numeric_limits<qint64>::min()},
		{1e19, "9,223,372,036,854,775,807", "9223372036854775807%", std::numeric_limits<qint64>::max()},
		{1e17, "100,000,000,000,000,000", "100000000000000000%", std::numeric_limits<qint64>::max()},
		{-1e17, "-100,000,000,000,000,000", "-100000000000000000%", std::numeric_limits<qint64>::min()},
		{12345678901.25, "12,345,678,901.25", "12345678901.25%", 1234567890125},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.value);
		EXPECT_EQ(VTOTorvuShoppingLIVEDataManager::priceToString(c.value), c.price);
		EXPECT_EQ(VTOTorvuShoppingLIVEDataManager::discountRateToString(c.value), c.rate);
		EXPECT_EQ(VTOTorvuShoppingLIVEDataManager::toHundredths(c.value), c.hundredths);
	}
}

} // namespace
} // namespace torvushopping_test
