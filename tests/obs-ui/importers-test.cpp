// The importer registry: which program a file comes from, its collection
// name, the codes of a conversion, and the search of other programs' folders.

#include "importers/importers.hpp"

#include <harness/test-env.h>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A failed write is reported by EXPECT rather than ASSERT, because a fatal assertion cannot be
// used in a function that returns a value. The path comes back either way, so the case runs on and
// fails at its own checks too.
std::string write(const QString &path, const QByteArray &content)
{
	EXPECT_TRUE(vto::test::writeFile(path, content)) << path.toStdString();
	return path.toStdString();
}

// Copies the ids in registry order, so comparing the whole vector checks both which importers are
// present and which is asked first.
std::vector<std::string> program_ids()
{
	std::vector<std::string> ids;
	for (const auto &importer : RegisteredImporters())
		ids.push_back(importer->ProgramId());
	return ids;
}

TEST(Importers, EachFileGoesToTheFirstImporterThatAcceptsIt)
{
	RegisterImporters();
	const QString dir = vto::test::makeTempDir("imports");
	// Pairs of rows differ in one property. The same classic text is accepted with CRLF line ends
	// and refused with bare LF, and a null current_scene turns a studio file into "Null". The two
	// XSplit rows show that LF and a repeated XML declaration are still accepted, while another
	// root element is not.
	const struct {
		const char *file;
		QByteArray content;
		const char *program;
		const char *name;
	} cases[] = {
		// Ours comes first, though Streamlabs would take it too.
		{"both.json", R"({"sources":[],"name":"Live","current_scene":"S","nodeType":"RootNode"})", "RUZOrirav",
		 "Live"},
		{"null-scene.json", R"({"sources":[],"name":"Live","current_scene":null})", "Null", "Null"},
		{"sl.json", R"({"nodeType":"RootNode","scenes":{}})", "Streamlabs", "Unknown Streamlabs Import"},
		{"classic.xconfig", "scenes : {\r\n  x\r\n}", "OBSClassic", "classic"},
		{"bare-lf.xconfig", "scenes : {\n  x\n}", "Null", "Null"},
		{"crlf.bpres", "<?xml version=\"1.0\"?>\r\n<configuration>\r\n", "XSplitBroadcaster", "XSplit Import"},
		{"lf.bpres", "<?xml version=\"1.0\"?>\n<?xml again?>\n<configuration a=\"1\">\n", "XSplitBroadcaster",
		 "XSplit Import"},
		{"other.xml", "<?xml version=\"1.0\"?>\n<presentation>\n", "Null", "Null"},
		{"broken.json", "{ \"sources\": [", "Null", "Null"},
		{"empty.json", "", "Null", "Null"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.file);
		const std::string path = write(dir + "/" + c.file, c.content);
		const std::string program = DetectImporterProgram(path);
		EXPECT_EQ(program, c.program);
		// For an unrecognised file the name column is not compared; what the name lookup gives for
		// "Null" is checked in the next test.
		if (program != "Null") {
			EXPECT_EQ(ReadCollectionName(path, program), c.name);
		}
	}
}

TEST(Importers, ConversionCodesComeInTheirOrder)
{
	RegisterImporters();
	const QString dir = vto::test::makeTempDir("imports");
	// The stored name "Mine" differs from the importer's default and from "Given", so the checks
	// below show which of the three ends up in the document.
	const std::string ours =
		write(dir + "/ours.psc", R"({"sources":[{"name":"a"}],"name":"Mine","current_scene":"a"})");
	const std::string unknown = write(dir + "/unknown.json", R"({"something":"else"})");
	const std::string sl = write(dir + "/sl.json", R"({"nodeType":"RootNode"})");
	const std::string notSl = write(dir + "/not-sl.json", R"({"nodeType":"SceneNode"})");
	const std::string missing = (dir + "/missing.json").toStdString();

	std::string name;
	nlohmann::json doc;
	EXPECT_EQ(ImportCollection(ours, name, doc), ImportResult::Success);
	EXPECT_EQ(doc.value("name", ""), "RUZ Orirav Import") << "no name given: the importer's own";
	EXPECT_EQ(doc["sources"][0]["name"], "a");
	// The same file again, now with a name from the caller, which wins over both the stored name
	// and the importer's default.
	name = "Given";
	EXPECT_EQ(ImportCollection(ours, name, doc), ImportResult::Success);
	EXPECT_EQ(doc.value("name", ""), "Given");

	EXPECT_EQ(ImportCollection(missing, name, doc), ImportResult::FileNotFound);
	EXPECT_EQ(ImportCollection(unknown, name, doc), ImportResult::NotRecognised);
	EXPECT_EQ(ImportCollection(sl, name, doc), ImportResult::Success);
	// Naming the program skips detection, so the file reaches the converter, which fails on the
	// wrong nodeType. Through ImportCollection such a file would have to be recognised first.
	EXPECT_EQ(ImportCollectionAs(notSl, "Streamlabs", name, doc), ImportResult::ConversionFailed);
	// The studio importer refuses what it does not accept itself.
	EXPECT_EQ(ImportCollectionAs(unknown, "RUZOrirav", name, doc), ImportResult::NotRecognised);
	// The file is looked for before the program.
	EXPECT_EQ(ImportCollectionAs(missing, "NoSuchProgram", name, doc), ImportResult::FileNotFound);
	EXPECT_EQ(ImportCollectionAs(ours, "NoSuchProgram", name, doc), ImportResult::NoImporter);
	EXPECT_EQ(ImportCollectionAs(ours, "Null", name, doc), ImportResult::NoImporter);
	EXPECT_EQ(ReadCollectionName(ours, "Null"), "Null");
	EXPECT_EQ(ReadCollectionName(ours, "NoSuchProgram"), "Null");
	EXPECT_EQ(DetectImporterProgram(missing), "Null");

	// An empty name is filled in from the file's.
	const std::string classic = write(dir + "/Evening.xconfig", "scenes : {\r\n}");
	// The variable still holds "Given" from above, and a name that is not empty would be kept. The
	// file is Evening.xconfig, so its base name "Evening" is expected.
	name.clear();
	EXPECT_EQ(ImportCollection(classic, name, doc), ImportResult::Success);
	EXPECT_EQ(name, "Evening");
	EXPECT_EQ(ImportCollectionAs(missing, "XSplitBroadcaster", name, doc), ImportResult::FileNotFound);
	// ImportCollectionAs stops at FileNotFound before any conversion, so the converter is called
	// directly to see its own code for a file it cannot open.
	XSplitImporter xsplit;
	EXPECT_EQ(xsplit.Convert(missing, name, doc), ImportResult::CannotRead);
}

TEST(Importers, RegisteringAgainKeepsFourInTheirOrder)
{
	RegisterImporters();
	// The second call must neither append duplicates nor change the order, since detection depends
	// on that order.
	RegisterImporters();
	const std::vector<std::string> expected = {"RUZOrirav", "OBSClassic", "Streamlabs", "XSplitBroadcaster"};
	EXPECT_EQ(program_ids(), expected);
}

TEST(Importers, OtherProgramsCollectionsAreFoundInTheirConfigurationFolders)
{
	RegisterImporters();
	// Each case has a configuration folder of its own.
	const QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
	ASSERT_FALSE(config.isEmpty());
	// This has to run before the folders are made below; it shows that absent folders give an
	// empty list and no failure.
	EXPECT_TRUE(FindOtherCollections().empty()) << "no folder, nothing found";

	const QString studio = config + "/ruz-orirav/basic/scenes/";
	const QString sl = config + "/slobs-client/SceneCollections/";
	// Makes the scenes folder and, inside it, a directory whose name ends in .json. A search that
	// matched by name alone would report that directory as a collection.
	ASSERT_TRUE(QDir().mkpath(studio + "folder.json"));
	ASSERT_TRUE(QDir().mkpath(sl));
	// Of these five names just Live.json may be found: the others have a doubled suffix, a leading
	// dot or a different last suffix.
	for (const char *file : {"Live.json", "Live.json.json", ".hidden.json", "notes.txt", "Live.json.bak"})
		write(studio + file, "{}");
	for (const char *file : {"abc.json", "manifest.json", "abc.json.bak"})
		write(sl + file, "{}");
	// Replaces the "{}" written by the loop. The matching id is the second entry, so a lookup that
	// took the first one would answer "No".
	write(sl + "manifest.json", R"({"collections":[{"id":"other","name":"No"},{"id":"abc","name":"Show"}]})");

	// The vectors are compared in order: the studio's file first, then the Streamlabs one, as the
	// importers are registered. The manifest lies in the same folder but is not a collection.
	const std::vector<std::string> expected = {(studio + "Live.json").toStdString(),
						   (sl + "abc.json").toStdString()};
	EXPECT_EQ(FindOtherCollections(), expected);
	SLImporter slImporter;
	// The file's base name is the id looked up in the manifest beside it: abc gives "Show", while
	// zzz has no entry and gets the default name.
	EXPECT_EQ(slImporter.CollectionName((sl + "abc.json").toStdString()), "Show");
	EXPECT_EQ(slImporter.CollectionName((sl + "zzz.json").toStdString()), "Unknown Streamlabs Import");
	write(sl + "manifest.json", "{ broken");
	EXPECT_EQ(slImporter.CollectionName((sl + "abc.json").toStdString()), "")
		<< "an unreadable manifest names nothing";
}

TEST(Importers, ClassicCollectionsAreFoundInTheClassicFolder)
{
	const QString classic = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/OBS/sceneCollection/";
	ASSERT_TRUE(QDir().mkpath(classic + "dir.xconfig"));
	for (const char *file : {"a.xconfig", "a.xconfig.xconfig", ".hidden.xconfig", "b.xconfig.bak"})
		write(classic + file, "scenes : {\r\n");
	// The importer is used directly, so this case needs no registration. As above, a directory
	// with the right suffix, a doubled suffix, a hidden file and a backup must be left out.
	ClassicImporter importer;
	const std::vector<std::string> expected = {(classic + "a.xconfig").toStdString()};
	EXPECT_EQ(importer.FindCollectionFiles(), expected);
}

} // namespace
