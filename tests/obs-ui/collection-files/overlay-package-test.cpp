// ".overlay" packages in a started main window: the current collection
// exported and imported back, and packages that must not install.

#include "collection-files/collection-files-fixture.hpp"

#include "scene-templates/VTONodeManager.h"

#include <QDirIterator>
#include <QTemporaryDir>

#include <zip.h>

namespace startup_test {
namespace {

struct OverlayZipEntry {
	QByteArray name;
	QByteArray data;
	bool link = false; // a symbolic link whose target is data
};

bool overlayZip(const QString &file, const std::vector<OverlayZipEntry> &entries)
{
	const QByteArray path = QFile::encodeName(file);
	int error = 0;
	zip_t *archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
	if (!archive)
		return false;
	for (const OverlayZipEntry &entry : entries) {
		zip_source_t *source =
			zip_source_buffer(archive, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
		const zip_int64_t index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_UTF_8);
		if (index < 0) {
			zip_source_free(source);
			zip_discard(archive);
			return false;
		}
		if (entry.link)
			zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
							 zip_uint32_t(0120777) << 16);
	}
	return zip_close(archive) == 0;
}

// Every path below the folder, relative to it.
QStringList overlayTree(const QString &folder)
{
	QStringList all;
	QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
			QDirIterator::Subdirectories);
	while (it.hasNext())
		all.append(QDir(folder).relativeFilePath(it.next()));
	all.sort();
	return all;
}

class OverlayPackageTest : public CollectionFilesTest {
protected:
	std::vector<QString> messages() const
	{
		std::vector<QString> out;
		for (const auto &alert : alerts)
			out.push_back(alert.message);
		return out;
	}
};

TEST_F(OverlayPackageTest, AnExportedPackageImportsBackAsTheCurrentCollection)
{
	startWithAB();
	ASSERT_FALSE(HasFatalFailure());
	const QString dir = vto::test::makeTempDir("packages");
	ASSERT_TRUE(window()->exportOverlayPackage(dir + "/Show.overlay"));
	ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.empty(); }, 20s)) << "the export reports";
	EXPECT_EQ(messages(), std::vector<QString>{"Export scene template success"});
	ASSERT_TRUE(QFileInfo::exists(dir + "/Show.overlay"));
	alerts.clear();

	ASSERT_TRUE(window()->importOverlayPackage(dir + "/Show.overlay"));
	EXPECT_TRUE(alerts.empty());
	EXPECT_EQ(configured("SceneCollection"), "Show");
	EXPECT_EQ(markedCurrent(), "Show");
	EXPECT_TRUE(cfTestSourceExists("Scene A")) << "the package's scene is there";
	EXPECT_EQ(cfTestSceneCount(), 1);
	EXPECT_TRUE(QFileInfo::exists(dir + "/Show.overlay")) << "the user's package is kept";
}

TEST_F(OverlayPackageTest, APackageWithoutConfigurationIsRefusedAndLeavesNothing)
{
	startWithAB();
	ASSERT_FALSE(HasFatalFailure());
	const QString dir = vto::test::makeTempDir("packages");
	ASSERT_TRUE(overlayZip(dir + "/Plain.overlay", {{"readme.txt", "no configuration here"}}));
	const QStringList before = overlayTree(VTONodeManager::templatesRootDir());
	EXPECT_FALSE(window()->importOverlayPackage(dir + "/Plain.overlay"));
	EXPECT_EQ(messages(), std::vector<QString>{"The scene template could not be installed."});
	EXPECT_EQ(overlayTree(VTONodeManager::templatesRootDir()), before);
	EXPECT_EQ(configured("SceneCollection"), "A");
}

TEST_F(OverlayPackageTest, EntriesLeavingTheirFolderWriteNothingOutsideIt)
{
	startWithAB();
	ASSERT_FALSE(HasFatalFailure());
	const QString dir = vto::test::makeTempDir("packages");
	const QString root = VTONodeManager::templatesRootDir();
	const struct {
		const char *what;
		std::vector<OverlayZipEntry> entries;
	} cases[] = {
		{"dots", {{"config.json", "{}"}, {"../x", "out"}}},
		{"absolute", {{"config.json", "{}"}, {(root + "x").toUtf8(), "out"}}},
		{"link", {{"config.json", "{}"}, {"l", "../..", true}, {"l/x", "out"}}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		alerts.clear();
		const QString package = dir + "/Evil.overlay";
		ASSERT_TRUE(overlayZip(package, c.entries));
		const QStringList before = overlayTree(root);
		EXPECT_FALSE(window()->importOverlayPackage(package));
		ASSERT_EQ(alerts.size(), 1u);
		EXPECT_TRUE(alerts[0].message.startsWith("unzip Evil.overlay file error : "))
			<< alerts[0].message.toStdString();
		EXPECT_EQ(overlayTree(root), before) << "nothing is unpacked";
		EXPECT_FALSE(QFileInfo::exists(root + "x"));
		EXPECT_FALSE(QFileInfo::exists(QFileInfo(root).dir().absolutePath() + "/x"));
		EXPECT_EQ(configured("SceneCollection"), "A");
	}
}

} // namespace
} // namespace startup_test
