// Unpacking downloaded archives: nothing may land outside the folder, and a
// refused or broken archive leaves the previous copy as it was.

#include <libassetkit/assetkit.h>

#include <harness/test-env.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zip.h>

namespace {

struct Entry {
	QByteArray name;
	QByteArray data;
	bool link = false;
};

bool make_zip(const QString &path, const std::vector<Entry> &entries)
{
	int error = 0;
	zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
	if (!archive)
		return false;
	for (const Entry &entry : entries) {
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
							 zip_uint32_t(S_IFLNK | 0777) << 16);
	}
	return zip_close(archive) == 0;
}

QStringList tree(const QString &root)
{
	QStringList names;
	QDir dir(root);
	for (const QFileInfo &info :
	     dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name)) {
		names << info.fileName();
		if (info.isDir() && !info.isSymLink())
			for (const QString &inner : tree(info.filePath()))
				names << info.fileName() + "/" + inner;
	}
	return names;
}

class UnzipTest : public testing::Test {
protected:
	void SetUp() override
	{
		base = vto::test::makeTempDir("unzip");
		dest = base + "/library";
		ASSERT_TRUE(vto::test::writeFile(dest + "/Pack/old.txt", "previous"));
		ASSERT_TRUE(vto::test::writeFile(dest + "/Other/kept.txt", "kept"));
	}
	QString base;
	QString dest;
};

TEST_F(UnzipTest, ACompleteArchiveReplacesItsFoldersAndLeavesOthers)
{
	const QString zip = dest + "/pack.zip";
	ASSERT_TRUE(make_zip(zip, {{"Pack/", ""},
				   {"Pack/a.txt", "a"},
				   {"Pack/sub/b.txt", "b"},
				   {"Pack/sub/to-b", "b.txt", true},
				   {"Pack/up-a", "../a.txt", true}}));
	QString error = "unset";
	ASSERT_TRUE(vto::rsm::unzip(zip, QString(), false, &error)) << error.toStdString();
	EXPECT_TRUE(error.isEmpty());
	EXPECT_EQ(tree(dest), (QStringList{"Other", "Other/kept.txt", "Pack", "Pack/a.txt", "Pack/sub",
					   "Pack/sub/b.txt", "Pack/sub/to-b", "Pack/up-a"}))
		<< "the old folder replaced whole, the zip removed, nothing staged left";
	EXPECT_EQ(vto::test::readFile(dest + "/Pack/sub/to-b"), "b") << "a link inside stays a link";
	EXPECT_TRUE(QFileInfo(dest + "/Pack/up-a").isSymLink());
}

TEST_F(UnzipTest, AnEntryLeavingTheFolderRefusesTheWholeArchive)
{
	const struct {
		const char *what;
		std::vector<Entry> entries;
	} cases[] = {
		{"parent folder", {{"Pack/a.txt", "a"}, {"../escaped.txt", "x"}}},
		{"parent inside the path", {{"Pack/../../escaped.txt", "x"}}},
		{"backslash parent", {{"Pack\\..\\..\\escaped.txt", "x"}}},
		{"absolute path", {{"Pack/a.txt", "a"}, {"/tmp/vto-absolute-entry.txt", "x"}}},
		{"drive letter", {{"C:/escaped.txt", "x"}}},
		{"link leading up", {{"Pack/out", "../../..", true}, {"Pack/a.txt", "a"}}},
		{"link to an absolute path", {{"Pack/etc", "/etc", true}}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const QString zip = base + "/bad.zip";
		ASSERT_TRUE(make_zip(zip, c.entries));
		QString error;
		EXPECT_FALSE(vto::rsm::unzip(zip, dest, true, &error));
		EXPECT_FALSE(error.isEmpty());
		EXPECT_EQ(tree(dest), (QStringList{"Other", "Other/kept.txt", "Pack", "Pack/old.txt"}));
		EXPECT_EQ(vto::test::readFile(dest + "/Pack/old.txt"), "previous");
		EXPECT_FALSE(QFileInfo::exists(base + "/escaped.txt"));
		EXPECT_FALSE(QFileInfo::exists("/tmp/vto-absolute-entry.txt"));
	}
}

TEST_F(UnzipTest, ABrokenArchiveKeepsThePreviousCopy)
{
	const QString zip = base + "/broken.zip";
	ASSERT_TRUE(vto::test::writeFile(zip, "PK\x03\x04 not really a zip"));
	EXPECT_FALSE(vto::rsm::unzip(zip, dest, false, nullptr));
	EXPECT_EQ(tree(dest), (QStringList{"Other", "Other/kept.txt", "Pack", "Pack/old.txt"}));
	EXPECT_TRUE(QFileInfo::exists(zip)) << "a failure keeps the download";
}

TEST(AssetkitUrls, HttpsOnlyExceptFromLoopback)
{
	const std::pair<const char *, bool> cases[] = {
		{"https://cdn.example/p.zip", true},
		{"http://cdn.example/p.zip", false},
		{"http://127.0.0.1:8080/p.zip", true},
		{"http://localhost/p.zip", true},
		{"http://[::1]/p.zip", true},
		{"http://127.0.0.1.example/p.zip", false},
		{"ftp://127.0.0.1/p.zip", false},
		{"file:///tmp/p.zip", false},
		{"https:///nohost", false},
	};
	for (const auto &[url, allowed] : cases) {
		SCOPED_TRACE(url);
		EXPECT_EQ(vto::rsm::isAllowedUrl(QUrl(url)), allowed);
	}
}

} // namespace
