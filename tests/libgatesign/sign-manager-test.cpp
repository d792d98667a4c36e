/*
 * Exercises the URL signer through its public interface and compares its digests with those of the
 * openssl command-line tool. Results are fetched with two calls: the first passes a null buffer
 * and yields the length, the second copies the stored result, and signUrl() wraps this pair. The
 * key-file tests run in a temporary current folder with a log handler that collects the messages.
 * The openssl program must be found on the path for the digest comparisons to pass.
 */
#include <gtest/gtest.h>

#include "harness/process.h"
#include "harness/test-env.h"
#include "libgatesign/sign-manager.h"

#include <QDir>
#include <QFile>
#include <QUrlQuery>

#include <memory>
#include <string>
#include <vector>

namespace {

// The manager comes from a factory and is given back through its own release(), so the default
// delete of unique_ptr must not be used.
struct Releaser {
	void operator()(ISignManager *m) const { m->release(); }
};
using Manager = std::unique_ptr<ISignManager, Releaser>;

Manager makeManager(const std::string &key)
{
	return Manager(getSignManager(key.c_str()));
}

// Runs the two-call protocol of sign() and returns the signed URL.
std::string signUrl(ISignManager &m, const std::string &url, const std::string &msgpad)
{
	size_t len = 0;
	EXPECT_EQ(m.sign(url.c_str(), nullptr, &len, msgpad.c_str()), 0);
	// The reported length counts the terminating zero, hence the resize to len - 1 below. Without
	// it the string would end in a zero byte and comparisons at its end would fail.
	std::string out(len, '\0');
	EXPECT_EQ(m.sign(url.c_str(), out.data(), &len, msgpad.c_str()), 0);
	out.resize(len - 1);
	return out;
}

QString hexOf(const std::string &bytes)
{
	return QString::fromLatin1(QByteArray(bytes.data(), qsizetype(bytes.size())).toHex());
}

// The md value as an independent tool computes it.
std::string opensslMd(const std::string &key, const std::string &message)
{
	const QString dir = vto::test::makeTempDir("openssl");
	const QString msgFile = dir + "/msg.bin", digestFile = dir + "/digest.bin";
	EXPECT_TRUE(vto::test::writeFile(msgFile, QByteArray(message.data(), qsizetype(message.size()))));
	// openssl refuses an empty key; one zero byte pads to the same block.
	const QString hexKey = key.empty() ? QString("00") : hexOf(key);
	// The key is passed as hex so that any byte value survives the command line. The digest is
	// written as raw bytes to a file, and a second run encodes it; -A keeps the Base64 on one
	// line.
	auto dgst = vto::test::runProcess("openssl",
					  {"dgst", "-sha1", "-mac", "HMAC", "-macopt", "hexkey:" + hexKey, "-binary",
					   "-out", digestFile, msgFile},
					  std::chrono::seconds(10));
	EXPECT_EQ(dgst.exitCode, 0) << dgst.err.toStdString();
	auto b64 = vto::test::runProcess("openssl", {"base64", "-A", "-in", digestFile}, std::chrono::seconds(10));
	EXPECT_EQ(b64.exitCode, 0) << b64.err.toStdString();
	QByteArray text = b64.out.trimmed();
	// Escapes the three Base64 characters that have a meaning in a query. No replacement contains
	// a character replaced after it, so nothing is escaped twice.
	text.replace("+", "%2B").replace("/", "%2F").replace("=", "%3D");
	return text.toStdString();
}

std::string mdOf(const std::string &signedUrl)
{
	// Searches from the end because the signed URL may carry a parameter of the same name itself;
	// the signature is appended last. The 4 skips "&md=".
	const size_t at = signedUrl.rfind("&md=");
	return at == std::string::npos ? std::string() : signedUrl.substr(at + 4);
}

TEST(SignManager, DigestMatchesOpensslHmacSha1)
{
	struct Case {
		std::string key;
		std::string url;
		std::string msgpad;
	} cases[] = {
		{"gateway-test-key", "https://127.0.0.1/veltopc/runapp", "1700000000123"},
		{"gateway-test-key", "https://127.0.0.1/api?x=1&y=2", "1700000000123"},
		{"", "https://127.0.0.1/empty-key", "42"},
		{std::string(65, 'k'), "https://127.0.0.1/long-key", "42"}, // hashed first
		{"k", "", "1"},
	};
	for (const Case &c : cases) {
		auto m = makeManager(c.key);
		const std::string url = signUrl(*m, c.url, c.msgpad);
		// The signed message is the URL directly followed by the pad value, without the "msgpad="
		// text that appears in the result.
		EXPECT_EQ(mdOf(url), opensslMd(c.key, c.url + c.msgpad)) << c.url;
	}
}

TEST(SignManager, OnlyTheFirst255BytesOfTheUrlAreSigned)
{
	auto m = makeManager("key");
	// The base is 18 + 300 = 318 bytes, so both tails start beyond byte 255 and cannot change the
	// digest.
	const std::string base = "https://127.0.0.1/" + std::string(300, 'a');
	const std::string a = signUrl(*m, base + "tail-one", "7");
	const std::string b = signUrl(*m, base + "tail-two", "7");
	EXPECT_EQ(mdOf(a), mdOf(b));
	EXPECT_EQ(mdOf(a), opensslMd("key", base.substr(0, 255) + "7"));
	// rfind with position 0 can match only at the start, which makes it a prefix test.
	EXPECT_EQ(a.rfind(base + "tail-one?msgpad=7&md=", 0), 0u) << "the whole URL is kept";
}

TEST(SignManager, SeparatorAndQueryShape)
{
	// A question mark anywhere in the URL selects "&" as the separator, even when it is the last
	// character, so "p?" becomes "p?&msgpad=9". Without one, "?" is used, also for an empty URL.
	struct Case {
		std::string url;
		std::string prefix;
	} cases[] = {
		{"https://h/p", "https://h/p?msgpad=9&md="},
		{"https://h/p?", "https://h/p?&msgpad=9&md="},
		{"https://h/p?a=1", "https://h/p?a=1&msgpad=9&md="},
		{"", "?msgpad=9&md="},
	};
	auto m = makeManager("key");
	for (const Case &c : cases) {
		const std::string url = signUrl(*m, c.url, "9");
		EXPECT_EQ(url.rfind(c.prefix, 0), 0u) << url;
		const std::string md = mdOf(url);
		// A 20-byte digest encodes to 28 characters ending in one equals sign. Escaping that sign
		// adds two, so 30 is the shortest possible value; each plus or slash adds two more.
		EXPECT_GE(md.size(), 30u);
		EXPECT_EQ(md.substr(md.size() - 3), "%3D");
		EXPECT_EQ(md.find_first_of("+/="), std::string::npos);
	}
}

TEST(SignManager, CopyCallReturnsTheUrlOfTheLengthQuery)
{
	auto m = makeManager("key");
	size_t len = 0;
	ASSERT_EQ(m->sign("https://h/first", nullptr, &len, "1"), 0);
	std::string out(len, '\0');
	// The URL and pad value of the copy call differ on purpose: the result prepared by the length
	// query is returned and these are ignored.
	ASSERT_EQ(m->sign("https://h/other", out.data(), &len, "2"), 0);
	EXPECT_EQ(std::string(out.c_str()).rfind("https://h/first?msgpad=1&md=", 0), 0u);
}

TEST(SignManager, BoundedCopyCodes)
{
	auto m = makeManager("key");
	size_t len = 0;
	ASSERT_EQ(m->sign("https://h/p", nullptr, &len, "1"), 0);

	char small[8] = "xxxxxxx";
	// A buffer that is too small gives 34 and is left as an empty string, not as a cut-off URL. A
	// length of zero gives 22 and must leave the buffer alone, as there is no room even for the
	// terminator.
	size_t smallLen = sizeof(small);
	EXPECT_EQ(m->sign("https://h/p", small, &smallLen, "1"), 34);
	EXPECT_STREQ(small, "");

	char none[4] = "abc";
	size_t zero = 0;
	EXPECT_EQ(m->sign("https://h/p", none, &zero, "1"), 22);
	EXPECT_STREQ(none, "abc");

	std::string out(len, '\0');
	EXPECT_EQ(m->sign("https://h/p", out.data(), &len, "1"), 0) << "the stored result survives a failed copy";
}

TEST(SignManager, SignNowUsesMillisecondsSinceEpoch)
{
	auto m = makeManager("key");
	// Taken before signing, so it is a lower bound for the stamp. The upper bound allows five
	// seconds for a slow machine.
	const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
				    std::chrono::system_clock::now().time_since_epoch())
				    .count();
	size_t len = 0;
	ASSERT_EQ(m->signNow("https://h/p", nullptr, &len), 0);
	std::string out(len, '\0');
	ASSERT_EQ(m->signNow("https://h/p", out.data(), &len), 0);
	const QUrlQuery query(QUrl(QString::fromStdString(out.c_str())).query());
	const QString msgpad = query.queryItemValue("msgpad");
	EXPECT_EQ(msgpad.size(), 13);
	const qint64 value = msgpad.toLongLong();
	EXPECT_GE(value, before);
	EXPECT_LE(value, before + 5000);
	// The stamp cannot be known in advance, so it is read back from the URL and used to recompute
	// the digest.
	EXPECT_EQ(mdOf(out.c_str()), opensslMd("key", "https://h/p" + msgpad.toStdString()));
}

class KeyFileTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		dir = vto::test::makeTempDir("keys");
		previous = QDir::currentPath();
		// The default key file is read from here; nothing may be written here.
		QDir::setCurrent(dir);
		// The handler receives a pointer to this fixture's vector, so TearDown() has to remove it
		// before the fixture is destroyed.
		setSignLogHandler(collect, &lines);
	}
	void TearDown() override
	{
		setSignLogHandler(nullptr, nullptr);
		QDir::setCurrent(previous);
	}

	static void collect(const char *message, void *param)
	{
		static_cast<std::vector<std::string> *>(param)->push_back(message);
	}

	// Writes the content to a key file and reads it back with the two-call protocol. On failure
	// the code is returned and key keeps its old value.
	int read(const QByteArray &content, std::string &key)
	{
		const QString path = dir + "/gateway.properties";
		EXPECT_TRUE(vto::test::writeFile(path, content));
		auto m = makeManager("unused");
		size_t len = 0;
		const int rc = m->readKeyFile(path.toLocal8Bit().constData(), nullptr, &len);
		if (rc != 0)
			return rc;
		std::string out(len, '\0');
		EXPECT_EQ(m->readKeyFile(path.toLocal8Bit().constData(), out.data(), &len), 0);
		key = out.c_str();
		return 0;
	}

	QStringList filesInDir() const { return QDir(dir).entryList(QDir::Files); }

	QString dir, previous;
	std::vector<std::string> lines;
};

TEST_F(KeyFileTest, FirstLineValueAfterTheLastEquals)
{
	// The value starts after the last equals sign, skips leading blanks and ends at the next blank
	// or line end: "name = value tail" gives "value". Blanks alone are a valid, empty key, not an
	// error.
	struct Case {
		QByteArray content;
		std::string key;
	} cases[] = {
		{"a=b=c\n", "c"},
		{"name = value tail\n", "value"},
		{"gateway.key=secret\r\nother=x\n", "secret"},
		{"gateway.key=   \n", ""},
		{"gateway.key=last-line-without-feed", "last-line-without-feed"},
	};
	for (const Case &c : cases) {
		// The preset text shows that an empty key was really stored and not just left over.
		std::string key = "untouched";
		EXPECT_EQ(read(c.content, key), 0) << c.content.constData();
		EXPECT_EQ(key, c.key) << c.content.constData();
	}
}

TEST_F(KeyFileTest, FailuresGoToTheHandlerAndNoFileIsWritten)
{
	std::string key;
	// The first line is empty, and the valid second line is not consulted.
	EXPECT_EQ(read("\ngateway.key=later\n", key), -1);
	EXPECT_EQ(read("no equals sign\n", key), -1);
	auto m = makeManager("unused");
	size_t len = 0;
	// The relative name resolves against the temporary folder set in SetUp(), and the message
	// repeats it as given.
	EXPECT_EQ(m->readKeyFile("missing.properties", nullptr, &len), -1);
	EXPECT_EQ(lines, (std::vector<std::string>{"Invalid Key File", "Invalid Key File",
						   "File Not Found [missing.properties]"}));
	EXPECT_EQ(filesInDir(), QStringList{"gateway.properties"});

	setSignLogHandler(nullptr, nullptr);
	EXPECT_EQ(m->readKeyFile("missing.properties", nullptr, &len), -1);
	EXPECT_EQ(lines.size(), 3u) << "a removed handler is not called";
	EXPECT_EQ(filesInDir(), QStringList{"gateway.properties"}) << "without a handler the line is dropped";
}

TEST_F(KeyFileTest, DefaultKeyFileIsReadFromTheCurrentFolder)
{
	ASSERT_TRUE(vto::test::writeFile(dir + "/ZELNOAPIGatewayKey.properties", "gateway.key=from-default\n"));
	auto m = makeManager("unused");
	size_t len = 0;
	ASSERT_EQ(m->readDefaultKeyFile(nullptr, &len), 0);
	std::string out(len, '\0');
	ASSERT_EQ(m->readDefaultKeyFile(out.data(), &len), 0);
	EXPECT_STREQ(out.c_str(), "from-default");
}

} // namespace
