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
#include <zlib.h>

#include <cstdint>
#include <functional>

namespace {

// With link set, data holds the link's target text, which is how a Unix zip stores a symbolic
// link.
struct Entry {
	QByteArray name;
	QByteArray data;
	bool link = false;
};

// Any file already at the path is truncated. The entries must outlive the call to zip_close,
// because libzip reads their buffers only then.
bool make_zip(const QString &path, const std::vector<Entry> &entries)
{
	int error = 0;
	zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
	if (!archive)
		return false;
	for (const Entry &entry : entries) {
		// The final 0 leaves the buffer with the entry: libzip neither copies nor frees it.
		zip_source_t *source =
			zip_source_buffer(archive, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
		const zip_int64_t index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_UTF_8);
		if (index < 0) {
			// zip_file_add takes the source over only when it succeeds, so after a failure it is
			// still ours to free. zip_discard then drops the archive without writing it.
			zip_source_free(source);
			zip_discard(archive);
			return false;
		}
		// A Unix mode sits in the upper 16 bits of the external attributes. Without the link type
		// there, the entry would be an ordinary file holding the target as text.
		if (entry.link)
			zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
							 zip_uint32_t(S_IFLNK | 0777) << 16);
	}
	return zip_close(archive) == 0;
}

// Lists paths relative to root, each folder directly before its contents and sorted by name within
// a level, so a whole tree can be compared with one literal list.
QStringList tree(const QString &root)
{
	QStringList names;
	QDir dir(root);
	// Hidden and System bring in dot files and dangling links, so leftovers of that kind also
	// break a comparison.
	for (const QFileInfo &info :
	     dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name)) {
		names << info.fileName();
		// isDir() follows links, so links are named but not entered; a link to a parent folder
		// would otherwise recurse without end.
		if (info.isDir() && !info.isSymLink())
			for (const QString &inner : tree(info.filePath()))
				names << info.fileName() + "/" + inner;
	}
	return names;
}

// ---- Archives written byte by byte, so that a header can say what it likes ----

// One deflated entry: its compressed bytes, the CRC and size of what they
// inflate to, and the size its headers claim.
struct RawEntry {
	QByteArray name;
	// A bare deflate stream, without zlib's header and trailer.
	QByteArray deflated;
	uint32_t crc = 0;
	uint64_t realSize = 0;
	// Starts out equal to realSize; a test overwrites it to make the headers lie while data and
	// CRC stay true.
	uint64_t claimedSize = 0;
};

// Deflates `size` bytes that fill() writes, chunk by chunk (a large entry is
// never held whole).
RawEntry deflated_entry(const QByteArray &name, uint64_t size, const std::function<void(QByteArray &)> &fill)
{
	RawEntry entry{name, {}, uint32_t(crc32(0, nullptr, 0)), size, size};
	z_stream z{};
	// Negative window bits ask zlib for a raw stream, the form a zip entry holds.
	deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
	QByteArray in(1 << 20, '\0');
	QByteArray out(1 << 16, Qt::Uninitialized);
	uint64_t left = size;
	// The body runs at least once, so a size of 0 still reaches Z_FINISH and yields a complete
	// empty stream.
	do {
		// fill() gets the whole 1 MiB buffer every round, but only its first n bytes count; 250
		// MiB takes 250 rounds.
		const uInt n = uInt(std::min<uint64_t>(left, uint64_t(in.size())));
		fill(in);
		entry.crc = uint32_t(crc32(entry.crc, reinterpret_cast<const Bytef *>(in.constData()), n));
		z.next_in = reinterpret_cast<Bytef *>(in.data());
		z.avail_in = n;
		left -= n;
		// Z_FINISH goes only with the last chunk, since it ends the stream.
		const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
		// A completely filled output buffer may mean more is pending, so deflate runs again until
		// it leaves room to spare.
		do {
			z.next_out = reinterpret_cast<Bytef *>(out.data());
			z.avail_out = uInt(out.size());
			deflate(&z, flush);
			entry.deflated.append(out.constData(), out.size() - qsizetype(z.avail_out));
		} while (z.avail_out == 0);
	} while (left > 0);
	deflateEnd(&z);
	return entry;
}

// The text must fit one 1 MiB chunk: the lambda copies all of it to the start of the buffer on
// each call.
RawEntry text_entry(const QByteArray &name, const QByteArray &text)
{
	return deflated_entry(name, uint64_t(text.size()),
			      [text](QByteArray &chunk) { std::copy(text.begin(), text.end(), chunk.begin()); });
}

// Zip fields are little-endian, low byte first: put32 of 0x04034b50 appends 50 4b 03 04, the "PK"
// that opens an entry.
void put16(QByteArray &out, uint32_t v)
{
	out.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}
void put32(QByteArray &out, uint32_t v)
{
	put16(out, v & 0xffff);
	put16(out, v >> 16);
}
void put64(QByteArray &out, uint64_t v)
{
	put32(out, uint32_t(v));
	put32(out, uint32_t(v >> 32));
}

// A zip of deflated entries; a claimed size that needs them gets Zip64 fields.
bool write_raw_zip(const QString &path, const std::vector<RawEntry> &entries)
{
	// Headers with data and the central directory grow side by side in one pass; the directory is
	// appended after the last entry.
	QByteArray zip;
	QByteArray directory;
	for (const RawEntry &e : entries) {
		// 0xffffffff in a 32-bit size field means "see the Zip64 field", so 0xfffffffe is the
		// largest size that can be written directly.
		const bool wide = e.claimedSize >= 0xffffffffu;
		// Taken before the local header is appended, because the directory record must point at
		// that header's first byte.
		const uint32_t offset = uint32_t(zip.size());
		QByteArray local;
		put32(local, 0x04034b50);
		// The version needed to extract: 4.5 for Zip64, 2.0 for plain deflate. Next come the flag
		// for UTF-8 names, method 8 (deflate), and a DOS time and date of midnight on 1 January
		// 1980.
		put16(local, wide ? 45 : 20);
		put16(local, 0x0800);
		put16(local, 8);
		put16(local, 0);
		put16(local, 0x21);
		put32(local, e.crc);
		// In a local header the Zip64 field must carry both sizes, so both 32-bit fields get the
		// marker. The field takes 20 bytes: 2 for its id, 2 for its length and 16 for the sizes,
		// uncompressed first.
		put32(local, wide ? 0xffffffffu : uint32_t(e.deflated.size()));
		put32(local, wide ? 0xffffffffu : uint32_t(e.claimedSize));
		put16(local, uint32_t(e.name.size()));
		put16(local, wide ? 20 : 0);
		local.append(e.name);
		if (wide) {
			put16(local, 0x0001);
			put16(local, 16);
			put64(local, e.claimedSize);
			put64(local, uint64_t(e.deflated.size()));
		}
		zip.append(local).append(e.deflated);

		put32(directory, 0x02014b50);
		// The high byte 3 names Unix as the creating system, which gives the file mode in the
		// external attributes below its meaning.
		put16(directory, (3 << 8) | 45);
		put16(directory, wide ? 45 : 20);
		put16(directory, 0x0800);
		put16(directory, 8);
		put16(directory, 0);
		put16(directory, 0x21);
		put32(directory, e.crc);
		// Here the compressed size stays in its 32-bit field and only the claimed size moves out,
		// so the extra field is 4 + 8 = 12 bytes.
		put32(directory, uint32_t(e.deflated.size()));
		put32(directory, wide ? 0xffffffffu : uint32_t(e.claimedSize));
		put16(directory, uint32_t(e.name.size()));
		put16(directory, wide ? 12 : 0);
		put16(directory, 0);
		put16(directory, 0);
		put16(directory, 0);
		// A regular file with mode 0644, in the upper half as Unix attributes are.
		put32(directory, (0100644u) << 16);
		put32(directory, offset);
		directory.append(e.name);
		if (wide) {
			put16(directory, 0x0001);
			put16(directory, 8);
			put64(directory, e.claimedSize);
		}
	}
	const uint32_t directoryOffset = uint32_t(zip.size());
	zip.append(directory);
	// The end record has the entry count twice, for this disk and in total, in 16 bits each. The
	// closing zero says that no comment follows.
	put32(zip, 0x06054b50);
	put16(zip, 0);
	put16(zip, 0);
	put16(zip, uint32_t(entries.size()));
	put16(zip, uint32_t(entries.size()));
	put32(zip, uint32_t(directory.size()));
	put32(zip, directoryOffset);
	put16(zip, 0);
	return vto::test::writeFile(path, zip);
}

// Each test starts with a library that holds Pack, which the archives try to replace, and Other,
// which they never name. The library lies one level below base, so an entry escaping by one ".."
// would land where tree(base) shows it.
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
	// The zip lies in the library and the destination is passed empty, so this also covers
	// unpacking into the archive's own folder.
	const QString zip = dest + "/pack.zip";
	ASSERT_TRUE(make_zip(zip, {{"Pack/", ""},
				   {"Pack/a.txt", "a"},
				   {"Pack/sub/b.txt", "b"},
				   {"Pack/sub/to-b", "b.txt", true},
				   {"Pack/up-a", "../a.txt", true}}));
	// A preset text shows that success clears the error rather than leaving it alone.
	QString error = "unset";
	ASSERT_TRUE(vto::rsm::unzip(zip, QString(), false, &error)) << error.toStdString();
	EXPECT_TRUE(error.isEmpty());
	EXPECT_EQ(tree(dest), (QStringList{"Other", "Other/kept.txt", "Pack", "Pack/a.txt", "Pack/sub",
					   "Pack/sub/b.txt", "Pack/sub/to-b", "Pack/up-a"}))
		<< "the old folder replaced whole, the zip removed, nothing staged left";
	EXPECT_EQ(vto::test::readFile(dest + "/Pack/sub/to-b"), "b") << "a link inside stays a link";
	// The target is library/a.txt, which does not exist. The link stays inside the library and is
	// therefore accepted, but only the link itself can be checked, not content behind it.
	EXPECT_TRUE(QFileInfo(dest + "/Pack/up-a").isSymLink());
}

TEST_F(UnzipTest, AnEntryLeavingTheFolderRefusesTheWholeArchive)
{
	// Several cases put a good entry beside the bad one, so unpacking just the good part would
	// show. For Pack/up, "self/../.." read as text ends at the library; followed on disk it goes
	// from Pack to the library and then to base.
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
		// Each link alone points inside; the second one, read through the
		// first, points above the folder.
		{"link climbing back through another link",
		 {{"Pack/self", ".", true}, {"Pack/up", "self/../..", true}}},
		{"link made behind another link", {{"Pack/root", "..", true}, {"Pack/root/up", "../..", true}}},
		{"file behind a link", {{"Pack/root", "..", true}, {"Pack/root/escaped.txt", "x"}}},
	};
	// The library is not reset between cases, so damage done by one case would also fail those
	// after it.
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
		// This path lies outside base, where tree(base) cannot see it.
		EXPECT_FALSE(QFileInfo::exists("/tmp/vto-absolute-entry.txt"));
		// Listing base as well shows that no staging folder stays beside the library and that the
		// refused zip is kept.
		EXPECT_EQ(tree(base), (QStringList{"bad.zip", "library", "library/Other", "library/Other/kept.txt",
						   "library/Pack", "library/Pack/old.txt"}));
	}
}

// A zip is a resource like any other file: nothing opens it, whatever it holds.
TEST_F(UnzipTest, AZipInsideAZipIsUnpackedAsAFileOnly)
{
	// The inner archive has an escaping entry of its own, so opening it would either write outside
	// the library or fail the unpacking. It is deleted once read, leaving base with only what
	// unzip produces.
	const QString inner = base + "/inner.zip";
	ASSERT_TRUE(make_zip(inner, {{"Pack/from-inner.txt", "inner"}, {"../escaped.txt", "x"}}));
	const QByteArray innerBytes = vto::test::readFile(inner);
	ASSERT_TRUE(QFile::remove(inner));
	const QString zip = base + "/outer.zip";
	ASSERT_TRUE(make_zip(zip, {{"Pack/a.txt", "a"}, {"Pack/inner.zip", innerBytes}, {"inner.zip", innerBytes}}));
	QString error;
	ASSERT_TRUE(vto::rsm::unzip(zip, dest, false, &error)) << error.toStdString();
	EXPECT_EQ(tree(base), (QStringList{"library", "library/Other", "library/Other/kept.txt", "library/Pack",
					   "library/Pack/a.txt", "library/Pack/inner.zip", "library/inner.zip"}));
	EXPECT_EQ(vto::test::readFile(dest + "/Pack/inner.zip"), innerBytes);
	EXPECT_EQ(vto::test::readFile(dest + "/inner.zip"), innerBytes);
}

TEST_F(UnzipTest, AnArchiveWithMoreEntriesThanItsBoundIsRefusedBeforeAnythingIsWritten)
{
	const vto::rsm::UnzipLimits defaults;
	std::vector<Entry> many;
	// The <= makes one entry more than the default bound, 10001 for a bound of 10000. The smaller
	// cases use the first few of the same entries.
	for (quint64 i = 0; i <= defaults.entryCount; ++i)
		many.push_back({"Pack/" + QByteArray::number(i), ""});
	// The case that unpacks has to come last: it replaces Pack, whose old.txt the refused cases
	// expect to find.
	const struct {
		const char *what;
		size_t entries;
		vto::rsm::UnzipLimits limits;
		const char *said; // nullptr: unpacked
	} cases[] = {
		{"one past the default bound", many.size(), defaults, "more than the 10000 allowed"},
		{"one past a caller's bound", 4, {defaults.entryBytes, defaults.totalBytes, 3}, "holds 4 entries"},
		{"at a caller's bound", 3, {defaults.entryBytes, defaults.totalBytes, 3}, nullptr},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const QString zip = base + "/many.zip";
		ASSERT_TRUE(make_zip(zip, std::vector<Entry>(many.begin(), many.begin() + qsizetype(c.entries))));
		QString error;
		const bool unpacked = vto::rsm::unzip(zip, dest, true, &error, c.limits);
		if (!c.said) {
			EXPECT_TRUE(unpacked) << error.toStdString();
			EXPECT_EQ(tree(dest),
				  (QStringList{"Other", "Other/kept.txt", "Pack", "Pack/0", "Pack/1", "Pack/2"}));
			continue;
		}
		EXPECT_FALSE(unpacked);
		EXPECT_TRUE(error.contains(c.said)) << error.toStdString();
		EXPECT_EQ(tree(dest), (QStringList{"Other", "Other/kept.txt", "Pack", "Pack/old.txt"}));
	}
}

// The file starts with a zip signature but has no directory behind it. Passing nullptr shows that
// a caller may do without the error text.
TEST_F(UnzipTest, ABrokenArchiveKeepsThePreviousCopy)
{
	const QString zip = base + "/broken.zip";
	ASSERT_TRUE(vto::test::writeFile(zip, "PK\x03\x04 not really a zip"));
	EXPECT_FALSE(vto::rsm::unzip(zip, dest, false, nullptr));
	EXPECT_EQ(tree(dest), (QStringList{"Other", "Other/kept.txt", "Pack", "Pack/old.txt"}));
	EXPECT_TRUE(QFileInfo::exists(zip)) << "a failure keeps the download";
}

// The bounds are checked against the headers before anything is read, and
// each entry's data against its own header while it is streamed out.
TEST_F(UnzipTest, AnArchiveBeyondItsBoundsOrWithLyingHeadersIsRefusedWhole)
{
	const QByteArray text(4000, 'v');
	RawEntry huge = text_entry("Pack/huge.bin", text);
	huge.claimedSize = uint64_t(1) << 40;
	RawEntry understated = text_entry("Pack/under.txt", text);
	understated.claimedSize = 10;
	// Four GiB and just below: with and without the wide fields of Zip64.
	RawEntry fourGiB = text_entry("Pack/four.bin", text);
	fourGiB.claimedSize = uint64_t(1) << 32;
	RawEntry belowFourGiB = text_entry("Pack/below-four.bin", text);
	belowFourGiB.claimedSize = 0xfffffffeu;
	RawEntry overstated = text_entry("Pack/over.txt", text);
	overstated.claimedSize = 9000;
	// The first three claims already break a size bound. 10 and 9000 are within the bounds, so
	// only inflating the 4000 real bytes exposes them.
	const struct {
		const char *what;
		std::vector<RawEntry> entries;
		const char *said;
	} cases[] = {
		{"a header claiming a terabyte", {text_entry("Pack/a.txt", "a"), huge}, "larger than"},
		{"a header claiming 4 GiB", {text_entry("Pack/a.txt", "a"), fourGiB}, "claims 4294967296 bytes"},
		{"a header claiming just under 4 GiB", {belowFourGiB}, "claims 4294967294 bytes"},
		{"a header saying less than the data holds", {understated}, "is not the 10 bytes"},
		{"a header saying more than the data holds",
		 {text_entry("Pack/a.txt", "a"), overstated},
		 "is not the 9000 bytes"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const QString zip = base + "/crafted.zip";
		ASSERT_TRUE(write_raw_zip(zip, c.entries));
		QString error;
		EXPECT_FALSE(vto::rsm::unzip(zip, dest, true, &error));
		// Matching the message ties each refusal to its intended reason; a malformed archive would
		// be refused too, but with other words.
		EXPECT_TRUE(error.contains(c.said)) << error.toStdString();
		EXPECT_EQ(tree(dest), (QStringList{"Other", "Other/kept.txt", "Pack", "Pack/old.txt"}));
		EXPECT_EQ(vto::test::readFile(dest + "/Pack/old.txt"), "previous");
	}

	// The same data with honest headers unpacks.
	const QString zip = base + "/honest.zip";
	// This also proves the hand-written format readable, so the refusals above come from the false
	// sizes and not from the writer.
	ASSERT_TRUE(write_raw_zip(zip, {text_entry("Pack/a.txt", "a"), text_entry("Pack/text.txt", text)}));
	QString error;
	ASSERT_TRUE(vto::rsm::unzip(zip, dest, false, &error)) << error.toStdString();
	EXPECT_EQ(vto::test::readFile(dest + "/Pack/text.txt"), text);
}

// Five entries of 250 MiB of zeros, each within the bound of one entry, with
// honest headers: together they would fill 1.25 GiB of disk from an archive
// of about a megabyte.
TEST_F(UnzipTest, AnArchiveUnpackingToMoreThanTheWholeBoundIsRefusedBeforeAnythingIsWritten)
{
	const vto::rsm::UnzipLimits defaults;
	const uint64_t size = uint64_t(250) << 20;
	// These two checks guard the premise: if the defaults change so that one entry is too large or
	// five fit, the test stops here instead of exercising another bound.
	ASSERT_LE(size, defaults.entryBytes);
	ASSERT_GT(5 * size, defaults.totalBytes);
	// Deflated once and copied under five names; the CRC covers only the data, so it stays right
	// after renaming.
	const RawEntry zeros = deflated_entry("Pack/zeros-0", size, [](QByteArray &chunk) { chunk.fill('\0'); });
	std::vector<RawEntry> entries;
	for (int i = 0; i < 5; ++i) {
		RawEntry entry = zeros;
		entry.name = "Pack/zeros-" + QByteArray::number(i);
		entries.push_back(entry);
	}
	const QString zip = base + "/bomb.zip";
	ASSERT_TRUE(write_raw_zip(zip, entries));
	ASSERT_LT(QFileInfo(zip).size(), 4 << 20);
	QString error;
	EXPECT_FALSE(vto::rsm::unzip(zip, dest, true, &error));
	EXPECT_TRUE(error.contains("more than")) << error.toStdString();
	EXPECT_EQ(tree(dest), (QStringList{"Other", "Other/kept.txt", "Pack", "Pack/old.txt"}))
		<< "nothing staged is left";

	// Smaller bounds, as a caller may give them, count the same way.
	const QString small = base + "/small.zip";
	ASSERT_TRUE(write_raw_zip(small, {text_entry("Pack/a.txt", QByteArray(600, 'a')),
					  text_entry("Pack/b.txt", QByteArray(600, 'b'))}));
	// Each entry of 600 bytes fits 1000, but the sum of 1200 does not. The next call turns this
	// round: 1200 fits 5000, but 600 exceeds the 500 for one entry.
	EXPECT_FALSE(vto::rsm::unzip(small, dest, true, &error, {1000, 1000}));
	EXPECT_TRUE(error.contains("more than the 1000 bytes")) << error.toStdString();
	EXPECT_FALSE(vto::rsm::unzip(small, dest, true, &error, {500, 5000}));
	EXPECT_TRUE(error.contains("larger than the 500")) << error.toStdString();
	// Both bounds are inclusive: entries of exactly 600 bytes and a total of exactly 1200 pass.
	EXPECT_TRUE(vto::rsm::unzip(small, dest, true, &error, {600, 1200})) << error.toStdString();
}

// Plain http is allowed only when the whole host is a loopback name or address, so
// 127.0.0.1.example does not pass by its beginning. Other schemes are refused even from loopback,
// and https still needs a host.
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
