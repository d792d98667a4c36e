// The listing of the scenes folder at start-up: which files are listed
// under which names, which are turned into collections, and their order.

#include "collection-list-fixture.hpp"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <vector>

using namespace std::chrono_literals;

namespace collection_test {
namespace {

// One call of the listing's callback, cut down to the bare file name so that expected values need
// no folder path. The defaulted comparison lets whole vectors be compared, order included.
struct Listed {
	std::string name;
	std::string file;
	bool operator==(const Listed &) const = default;
};

// Found by GoogleTest through the namespace, so a failed comparison prints names and files instead
// of raw bytes.
std::ostream &operator<<(std::ostream &out, const Listed &listed)
{
	return out << listed.name << " (" << listed.file << ")";
}

// The two times are handed to the listing by useTimes() and are not set on the file itself. They
// have to stay below the 1'000'000 that useTimes() gives a file it does not know, or such a file
// would no longer count as the newest.
struct FileSpec {
	const char *name;
	const char *content;
	qint64 created;
	qint64 modified;
};

struct ListingCase {
	const char *label;
	std::vector<FileSpec> files;
	// Times of files the listing makes.
	std::map<QString, CollectionFileTimes> madeTimes;
	std::vector<Listed> listed;
	// Files that must be left byte for byte as they were written.
	std::vector<const char *> untouched;
	// Files that must no longer exist.
	std::vector<const char *> gone;
};

class ListingTest : public CollectionFolderTest, public testing::WithParamInterface<ListingCase> {
protected:
	// With convert left on, a call may change the folder, since each usable .psc becomes a .json.
	// The callback returns true to ask for the next file.
	std::vector<Listed> list(bool convert = true)
	{
		std::vector<Listed> out;
		listSceneCollectionFiles(
			[&](const char *name, const char *path) {
				out.push_back({name, QFileInfo(QString::fromUtf8(path)).fileName().toStdString()});
				return true;
			},
			convert);
		return out;
	}
};

TEST_P(ListingTest, ListsTheCollectionsAndLeavesOtherFilesAlone)
{
	const ListingCase &c = GetParam();
	// Starts from the times of files that do not exist yet, because the time source is fixed
	// before the listing creates them.
	std::map<QString, CollectionFileTimes> times = c.madeTimes;
	for (const FileSpec &file : c.files) {
		write(file.name, file.content);
		times[file.name] = {file.created, file.modified};
	}
	useTimes(times);

	EXPECT_EQ(list(), c.listed);
	for (const FileSpec &file : c.files) {
		// The expected bytes come from the case's own files, so a name in untouched has to be one
		// of those as well.
		for (const char *kept : c.untouched) {
			if (std::string(kept) == file.name) {
				EXPECT_EQ(read(file.name), QByteArray(file.content)) << kept;
			}
		}
	}
	for (const char *name : c.gone)
		EXPECT_FALSE(QFileInfo::exists(folder + name)) << name;
}

// The stored title differs from every file key used with it, which shows that a converted
// collection is named after its file. The sources entry lets a test see that the other content
// survives.
const char *k_show = R"({"name": "Old title", "sources": []})";

// In PscBesideItsJson the key show is taken, so show.psc becomes show2.json. Its time 3 beats the
// 1 of show.json and puts it first. Creation time decides the order, newest first: 5 comes before
// 1 in OtherFilesStayAndLaterFilesAreListed. Only when it is equal, as with 7 and 7, does the
// later modification win. The last two cases swap the modification times so that neither name nor
// writing order can explain the result.
INSTANTIATE_TEST_SUITE_P(
	Folder, ListingTest,
	testing::Values(
		ListingCase{"OnlyAPsc", {{"show.psc", k_show, 1, 1}}, {}, {{"show", "show.json"}}, {}, {"show.psc"}},
		ListingCase{"PscBesideItsJson",
			    {{"show.json", R"({"name": "show"})", 1, 1}, {"show.psc", k_show, 2, 2}},
			    {{"show2.json", {3, 3}}},
			    {{"show2", "show2.json"}, {"show", "show.json"}},
			    {"show.json"},
			    {"show.psc"}},
		ListingCase{"OtherFilesStayAndLaterFilesAreListed",
			    {{"a.json", R"({"name": "First"})", 5, 5},
			     {"broken.psc", "{\"name\": \"cut off", 4, 4},
			     {"array.psc", "[1, 2]", 4, 4},
			     {"deck.xml", "<presentation/>", 3, 3},
			     {"old.bpres", "binary", 3, 3},
			     {"cfg.xconfig", "<config/>", 3, 3},
			     {"z.json", R"({"name": "Last"})", 1, 1}},
			    {},
			    {{"First", "a.json"}, {"Last", "z.json"}},
			    {"broken.psc", "array.psc", "deck.xml", "old.bpres", "cfg.xconfig"},
			    {"broken.json", "array.json", "deck.json", "old.json", "cfg.json"}},
		ListingCase{"NoStoredNameGivesTheFileKey",
			    {{"a.b.json", R"({"sources": []})", 1, 1}, {"empty.json", R"({"name": ""})", 2, 2}},
			    {},
			    {{"empty", "empty.json"}, {"a.b", "a.b.json"}},
			    {"a.b.json"},
			    {}},
		// Listing is only a look: the damage is for the load to report, and
		// the user's file and its backup stay for it as they are.
		ListingCase{"ADamagedCollectionIsListedByItsBackup",
			    {{"show.json", "{\"name\": \"cut", 1, 1}, {"show.json.bak", R"({"name": "Show"})", 1, 1}},
			    {},
			    {{"Show", "show.json"}},
			    {"show.json", "show.json.bak"},
			    {}},
		ListingCase{"EqualCreationTimesGoByModification",
			    {{"x.json", R"({"name": "X"})", 7, 1}, {"y.json", R"({"name": "Y"})", 7, 2}},
			    {},
			    {{"Y", "y.json"}, {"X", "x.json"}},
			    {},
			    {}},
		ListingCase{"EqualCreationTimesOtherWayRound",
			    {{"x.json", R"({"name": "X"})", 7, 9}, {"y.json", R"({"name": "Y"})", 7, 2}},
			    {},
			    {{"X", "x.json"}, {"Y", "y.json"}},
			    {},
			    {}}),
	[](const testing::TestParamInfo<ListingCase> &info) { return std::string(info.param.label); });

TEST_F(ListingTest, AConvertedPscCarriesItsNewName)
{
	write("show.json", R"({"name": "show"})");
	write("show.psc", k_show);
	// Called only for the conversion it carries out; the returned list does not matter here.
	list();
	QJsonObject converted = QJsonDocument::fromJson(read("show2.json")).object();
	EXPECT_EQ(converted.value("name").toString(), "show2");
	EXPECT_TRUE(converted.contains("sources")) << "the rest of the collection is kept";
	EXPECT_EQ(QJsonDocument::fromJson(read("show.json")).object().value("name").toString(), "show");
}

TEST_F(ListingTest, WithoutConversionAPscIsNeitherListedNorTouched)
{
	write("show.psc", k_show);
	EXPECT_TRUE(list(false).empty());
	EXPECT_EQ(read("show.psc"), QByteArray(k_show));
}

TEST_F(ListingTest, NewestCreatedFirstByTheFileSystemsTimes)
{
	// No time source is set, so the real file times count. The wait after each write keeps the
	// creation times more than 5 ms apart, as equal ones would leave the order open.
	for (const char *name : {"a", "b", "c"}) {
		const qint64 before = QDateTime::currentMSecsSinceEpoch();
		write(QString::fromLatin1(name) + ".json", QByteArray("{\"name\": \"") + name + "\"}");
		// Files a few milliseconds apart.
		ASSERT_TRUE(vto::test::waitUntil([&] { return QDateTime::currentMSecsSinceEpoch() > before + 5; }, 1s));
	}
	EXPECT_EQ(list(), (std::vector<Listed>{{"c", "c.json"}, {"b", "b.json"}, {"a", "a.json"}}));
}

TEST_F(ListingTest, AStopFromTheCallbackEndsTheListing)
{
	// A has the later creation time, 2 against 1, so it is offered first, and the false returned
	// for it must keep B from being offered at all.
	useTimes({{"a.json", {2, 2}}, {"b.json", {1, 1}}});
	write("a.json", R"({"name": "A"})");
	write("b.json", R"({"name": "B"})");
	std::vector<std::string> seen;
	listSceneCollectionFiles([&](const char *name, const char *) {
		seen.emplace_back(name);
		return false;
	});
	EXPECT_EQ(seen, std::vector<std::string>{"A"});
}

} // namespace
} // namespace collection_test
