// The attribute search in a JSON document, and copies of files and folders.

#include <libbasekit/basekit-files.h>
#include <libbasekit/basekit.h>

#include <harness/test-env.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// A key of the object itself wins over a nested one: "smile" gives [1, 2], although "reaction"
// with its own "smile" comes earlier in key order. Only then are nested objects and arrays
// searched, each to its full depth before the next.
TEST(BasekitFindAttr, OwnKeyFirstThenDepthFirstInOrder)
{
	const QJsonObject doc = QJsonDocument::fromJson(R"({
		"a": {"deep": {"x": "in a.deep"}},
		"b": [{"x": "in b[0]"}, {"y": 1}],
		"reaction": {"smile": 1},
		"smile": [1, 2],
		"z": {"x": 5}
	})")
					.object();
	const struct {
		const char *key;
		bool recursive;
		// The type is part of the search, not a check on the first hit: "x" as a Double passes
		// over the strings in a.deep and b[0] and ends at 5 in z.
		std::optional<QJsonValue::Type> type;
		QJsonValue expected; // Undefined: not found
	} cases[] = {
		{"smile", true, std::nullopt, QJsonArray{1, 2}},
		{"x", true, std::nullopt, "in a.deep"},
		{"x", false, std::nullopt, QJsonValue(QJsonValue::Undefined)},
		{"x", true, QJsonValue::Double, 5},
		{"y", true, std::nullopt, 1},
		{"missing", true, std::nullopt, QJsonValue(QJsonValue::Undefined)},
		{"smile", true, QJsonValue::String, QJsonValue(QJsonValue::Undefined)},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.key);
		const std::optional<QJsonValue> found = vto_find_attr(doc, c.key, c.recursive, c.type);
		// An absent key comes back as an empty optional, so it can't be confused with a key whose
		// value is null.
		if (c.expected.isUndefined()) {
			EXPECT_FALSE(found.has_value());
		} else {
			ASSERT_TRUE(found.has_value());
			EXPECT_EQ(*found, c.expected);
		}
	}
}

TEST(BasekitCopies, FilesReplaceTheirTargetAndFoldersSkipLinks)
{
	const QString from = vto::test::makeTempDir("from");
	const QString to = vto::test::makeTempDir("to") + "/new/place";
	const QString outside = vto::test::makeTempDir("outside");
	ASSERT_TRUE(vto::test::writeFile(from + "/a.txt", "a"));
	ASSERT_TRUE(vto::test::writeFile(from + "/sub/b.txt", "b"));
	ASSERT_TRUE(vto::test::writeFile(outside + "/secret.txt", "secret"));
	// One link to a file and one to a folder, both pointing outside the source; a copy that
	// followed them would carry outside content into the target.
	ASSERT_TRUE(QFile::link(outside + "/secret.txt", from + "/link.txt"));
	ASSERT_TRUE(QFile::link(outside, from + "/linkdir"));
	// The target already holds an older a.txt, so the copy must replace it instead of failing or
	// keeping it.
	ASSERT_TRUE(vto::test::writeFile(to + "/a.txt", "old"));

	EXPECT_TRUE(vto_copy_dir(from, to));
	EXPECT_EQ(vto::test::readFile(to + "/a.txt"), "a");
	EXPECT_EQ(vto::test::readFile(to + "/sub/b.txt"), "b");
	EXPECT_FALSE(QFileInfo::exists(to + "/link.txt"));
	EXPECT_FALSE(QFileInfo::exists(to + "/linkdir"));

	EXPECT_FALSE(vto_copy_dir(from + "/none", to));
	EXPECT_FALSE(vto_copy_file(from + "/none", to + "/x"));
	EXPECT_FALSE(vto_copy_file(from + "/sub", to + "/x")) << "a folder is no file";
	// The folders on the way are made here, unlike with vto_write_data, which fails when they are
	// missing.
	EXPECT_TRUE(vto_copy_file(from + "/a.txt", to + "/deeper/still/a.txt"));
	EXPECT_EQ(vto::test::readFile(to + "/deeper/still/a.txt"), "a");
}

TEST(BasekitReadData, WholeFileOrNothing)
{
	const QString dir = vto::test::makeTempDir("read-data");
	// A zero byte inside must not cut the read short.
	const QByteArray bytes("first line\n\0second", 18);
	ASSERT_TRUE(vto::test::writeFile(dir + "/data.bin", bytes));
	EXPECT_EQ(vto_read_data(dir + "/data.bin"), bytes);
	// A missing file, a folder and an empty path all read as empty, so a caller that must tell
	// failure from an empty file has to check for itself.
	EXPECT_TRUE(vto_read_data(dir + "/missing.bin").isEmpty());
	EXPECT_TRUE(vto_read_data(dir).isEmpty()) << "a folder reads as nothing";
	EXPECT_TRUE(vto_read_data(QString()).isEmpty());
}

TEST(BasekitToJsonObject, OnlyAWholeObjectCounts)
{
	// Arrays, cut-off text and text after the closing brace all give an empty object, the same
	// result as "{}". The function therefore suits callers for whom bad input and no settings mean
	// the same.
	const struct {
		const char *text;
		QJsonObject expected;
	} cases[] = {
		{R"({"a": 1, "b": {"c": "d"}})", QJsonObject{{"a", 1}, {"b", QJsonObject{{"c", "d"}}}}},
		{"{}", QJsonObject()},
		{R"([1, 2])", QJsonObject()},
		{R"({"a": 1)", QJsonObject()},
		{R"({"a": 1} trailing)", QJsonObject()},
		{"", QJsonObject()},
	};
	for (const auto &c : cases)
		EXPECT_EQ(vto_to_json_object(QByteArray(c.text)), c.expected) << c.text;
}

} // namespace

TEST(BasekitJsonFiles, ArraysAndObjectsRoundTripAndTheWrongKindIsRefusedWithAReason)
{
	const QString folder = vto::test::makeTempDir("json");
	const QJsonArray array{1, "two", QJsonObject{{"url", "u"}}};
	const QJsonObject object{{"latestUseTab", 2}};
	ASSERT_TRUE(vto_write_json(folder + "/a.json", array));
	ASSERT_TRUE(vto_write_json(folder + "/o.json", object));

	// Both start with old content, so an equal result shows that reading replaces what was there
	// and doesn't add to it.
	QJsonArray readArray{"stale"};
	QJsonObject readObject{{"stale", 1}};
	QString error;
	ASSERT_TRUE(vto_read_json(readArray, folder + "/a.json", &error));
	EXPECT_EQ(readArray, array);
	// The error text is optional; this call leaves it out.
	ASSERT_TRUE(vto_read_json(readObject, folder + "/o.json"));
	EXPECT_EQ(readObject, object);

	ASSERT_TRUE(vto::test::writeFile(folder + "/broken.json", "[1, 2"));
	const struct {
		const char *file;
		bool wantArray;
		const char *reason; // part of the error text
	} cases[] = {
		{"o.json", true, "no array"},
		{"a.json", false, "no object"},
		{"broken.json", true, "offset"},
		{"missing.json", true, "No such file"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.file);
		// Otherwise a reason left from the row before could satisfy the check below.
		error.clear();
		bool ok = true;
		if (c.wantArray) {
			// A failed read must empty the output, so a caller that ignores the result doesn't go
			// on with old values.
			QJsonArray out{"stale"};
			ok = vto_read_json(out, folder + "/" + c.file, &error);
			EXPECT_TRUE(out.isEmpty());
		} else {
			QJsonObject out{{"stale", 1}};
			ok = vto_read_json(out, folder + "/" + c.file, &error);
			EXPECT_TRUE(out.isEmpty());
		}
		EXPECT_FALSE(ok);
		// Only a fragment is compared: "no array" for an object file read as an array, "offset"
		// for the unclosed "[1, 2", and the system's own text for a missing file.
		EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
	}
}
