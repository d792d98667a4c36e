// Owner-only files written whole, the JSON-in-CBOR form of the user caches,
// and the checked read of a file another program left for us.

#include <libbasekit/json-cbor.h>
#include <libbasekit/secret-file.h>

#include <harness/test-env.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// lstat looks at the name itself and does not follow a symbolic link. A failure gives -1, which
// equals no real mode, so a missing file fails every comparison with one.
int mode_of(const QString &path)
{
	struct stat st {};
	if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
		return -1;
	return static_cast<int>(st.st_mode & 07777);
}

bool set_mode(const QString &path, int mode)
{
	return ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0;
}

// Umask 0 is where a plain create would leave the file open to everyone.
class UmaskZero {
public:
	// The umask belongs to the whole process, so the destructor puts the old one back even when an
	// ASSERT leaves the test early.
	UmaskZero() : old(::umask(0)) {}
	~UmaskZero() { ::umask(old); }

private:
	mode_t old;
};

TEST(BasekitJsonCbor, WritesTheObjectAsOneCborMapOwnerOnly)
{
	const QString folder = vto::test::makeTempDir("cbor") + "/VeltoCast/user";
	const QString path = folder + "/cache";
	// The number needs more than 32 bits, so it also shows that large integers are not cut.
	const QJsonObject record{{"token", QJsonValue::Null}, {"n", qint64(4102444800123)}};
	UmaskZero umask;
	ASSERT_TRUE(vto_write_json_cbor(path, record));

	// Encoded by hand: map(2), "n" -> uint64 4102444800123, "token" -> null.
	const QByteArray expected = QByteArray::fromHex("a2616e1b000003bb2cc3d87b65746f6b656ef6");
	EXPECT_EQ(vto::test::readFile(path).toHex(), expected.toHex());
	EXPECT_EQ(mode_of(path), 0600);
	EXPECT_EQ(mode_of(folder), 0700);
	EXPECT_EQ(mode_of(QFileInfo(folder).absolutePath()), 0700) << "made by the write";

	// The old key must be gone after the read: the result replaces the object and is not merged
	// into it.
	QJsonObject back{{"stale", 1}};
	ASSERT_TRUE(vto_read_json_cbor(back, path));
	EXPECT_EQ(back, record);
	EXPECT_TRUE(back.value("token").isNull());
	EXPECT_EQ(back.value("n").toInteger(), 4102444800123);
}

TEST(BasekitJsonCbor, RoundTripKeepsEveryKindOfValue)
{
	const QString path = vto::test::makeTempDir("cbor") + "/cache";
	// 0.25 is exact in binary, so comparing for equality is fair, and 1 << 40 does not fit in 32
	// bits.
	const QJsonObject record{
		{"nickname", QString::fromUtf8("한글 닉네임")},
		{"isCam", true},
		{"ZORP_expires_in", qint64(1) << 40},
		{"ratio", 0.25},
		{"list", QJsonArray{1, "two", QJsonObject{{"three", 3}}}},
		{"empty", ""},
	};
	ASSERT_TRUE(vto_write_json_cbor(path, record));
	QJsonObject back;
	ASSERT_TRUE(vto_read_json_cbor(back, path));
	EXPECT_EQ(back, record);
}

TEST(BasekitJsonCbor, AnythingButOneMapIsRefusedAndLeavesNothing)
{
	const QString folder = vto::test::makeTempDir("cbor");
	// Each row fails for its own reason. The brace that opens JSON text is 0x7b, which in CBOR
	// starts a text string and not a map. 8101 is an array holding 1 and 6161 the text "a".
	// a1616101 is a whole map, but an ff follows it; a2616101 promises two pairs and holds one.
	const struct {
		const char *label;
		QByteArray bytes; // null: no file at all
	} cases[] = {
		{"missing", QByteArray()},
		{"empty", QByteArray("")},
		{"JSON text", QByteArray(R"({"token":"x"})")},
		{"array", QByteArray::fromHex("8101")},
		{"text string", QByteArray::fromHex("6161")},
		{"map then more bytes", QByteArray::fromHex("a1616101ff")},
		{"map cut short", QByteArray::fromHex("a2616101")},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.label);
		const QString path = folder + "/" + c.label;
		// A null byte array means no file, while QByteArray("") is empty but not null and so does
		// create an empty file.
		if (!c.bytes.isNull()) {
			ASSERT_TRUE(vto::test::writeFile(path, c.bytes));
		}
		QJsonObject out{{"stale", 1}};
		EXPECT_FALSE(vto_read_json_cbor(out, path));
		// A failed read must also clear the caller's object, or old values could be taken for
		// loaded ones.
		EXPECT_TRUE(out.isEmpty());
	}
	QJsonObject out;
	EXPECT_FALSE(vto_read_json_cbor(out, QString()));
}

TEST(BasekitSecretFile, ReplacesAnOpenFileAndTightensItsFolder)
{
	const QString folder = vto::test::makeTempDir("secret") + "/user";
	const QString path = folder + "/cache";
	ASSERT_TRUE(vto::test::writeFile(path, "old secret"));
	// Both modes are set by chmod, so the loose starting point does not depend on the umask of the
	// run.
	ASSERT_TRUE(set_mode(folder, 0755));
	ASSERT_TRUE(set_mode(path, 0644));

	ASSERT_TRUE(vto_write_secret_file(path, "new secret"));
	EXPECT_EQ(vto::test::readFile(path), "new secret");
	EXPECT_EQ(mode_of(path), 0600);
	EXPECT_EQ(mode_of(folder), 0700);
	// Hidden entries are listed too, so a leftover temporary file with a leading dot would show.
	EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"cache"})
		<< "no temporary file is left";
}

TEST(BasekitSecretFile, AFailedWriteKeepsWhatWasThere)
{
	const QString root = vto::test::makeTempDir("secret");
	// A file where the folder should be, and a folder where the file should be.
	ASSERT_TRUE(vto::test::writeFile(root + "/plain", "a file"));
	EXPECT_FALSE(vto_write_secret_file(root + "/plain/cache", "x"));
	EXPECT_EQ(vto::test::readFile(root + "/plain"), "a file");

	// The inner folder makes the target a folder with content, and finding it afterwards shows
	// that nothing was removed to make room for the file.
	ASSERT_TRUE(QDir().mkpath(root + "/taken/cache/inside"));
	EXPECT_FALSE(vto_write_secret_file(root + "/taken/cache", "x"));
	EXPECT_TRUE(QFileInfo(root + "/taken/cache/inside").isDir());
	EXPECT_EQ(QDir(root + "/taken").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
		  QStringList{"cache"});

	EXPECT_FALSE(vto_write_secret_file(QString(), "x"));
}

TEST(BasekitSecretFile, AReaderSeesTheOldContentOrTheNewNeverAMix)
{
	const QString path = vto::test::makeTempDir("secret") + "/cache";
	const QByteArray first(256 * 1024, 'a');
	const QByteArray second(256 * 1024, 'b');
	ASSERT_TRUE(vto_write_secret_file(path, first));

	std::atomic<bool> done{false};
	std::atomic<int> torn{0};
	std::thread reader([&] {
		while (!done.load()) {
			const QByteArray seen = vto::test::readFile(path);
			// An empty or shortened read matches neither content and counts as torn, just like a
			// mixture.
			if (seen != first && seen != second)
				++torn;
		}
	});
	bool written = true;
	// Round 0 writes the second content over the first, round 1 the first again, so every write
	// changes the whole file. A failed write ends the loop.
	for (int i = 0; i < 100 && written; ++i)
		written = vto_write_secret_file(path, i % 2 ? first : second);
	// Reached after a failed write as well. The checks wait until after the join, because leaving
	// the test with a running thread object would end the program.
	done = true;
	reader.join();
	EXPECT_TRUE(written);
	EXPECT_EQ(torn.load(), 0);
}

TEST(BasekitPrivateRead, OnlyAnOwnRegularFileWithMode0600IsRead)
{
	const QString folder = vto::test::makeTempDir("private");
	const bool root = ::geteuid() == 0;
	// The mode must be exactly 0600: even the stricter 0400 is refused.
	const struct {
		const char *label;
		int mode;    // -1: a folder, -2: a FIFO, -3: nothing
		bool others; // owned by another user (needs root to set up)
		vto_private_read_t expected;
	} cases[] = {
		{"own 0600", 0600, false, vto_private_read_t::ok},
		{"own 0644", 0644, false, vto_private_read_t::wrong_mode},
		{"own 0640", 0640, false, vto_private_read_t::wrong_mode},
		{"own 0400", 0400, false, vto_private_read_t::wrong_mode},
		{"other user 0600", 0600, true, vto_private_read_t::other_owner},
		{"folder", -1, false, vto_private_read_t::not_a_file},
		{"fifo", -2, false, vto_private_read_t::not_a_file},
		{"missing", -3, false, vto_private_read_t::missing},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.label);
		if (c.others && !root)
			continue;
		const QString path = folder + "/" + c.label;
		const QByteArray name = QFile::encodeName(path);
		if (c.mode == -1) {
			ASSERT_TRUE(QDir().mkdir(path));
		} else if (c.mode == -2) {
			// Nobody writes to this FIFO, so a plain blocking open for reading would hang the
			// test; the function has to refuse it without waiting.
			ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
		} else if (c.mode >= 0) {
			ASSERT_TRUE(vto::test::writeFile(path, "content"));
			ASSERT_TRUE(set_mode(path, c.mode));
			// This row runs as root, which could read the file anyway, so the refusal has to come
			// from comparing owners.
			if (c.others) {
				ASSERT_EQ(::chown(name.constData(), 65534, 65534), 0);
			}
		}
		QByteArray out = "stale";
		EXPECT_EQ(vto_read_private_file(path, out), c.expected) << vto_private_read_reason(c.expected);
		// On every refusal the caller's buffer must end up empty, not still holding "stale".
		EXPECT_EQ(out, c.expected == vto_private_read_t::ok ? QByteArray("content") : QByteArray());
	}
	QByteArray out;
	EXPECT_EQ(vto_read_private_file(QString(), out), vto_private_read_t::missing);
}

} // namespace
