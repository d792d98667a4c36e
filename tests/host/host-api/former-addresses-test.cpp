// What the studio stored with an address its back end had in an earlier run
// is read with the address of this run; nothing else changes.

#include <host-api/former-addresses.h>
#include <host-api/settings.h>

#include <harness/test-env.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

class FormerAddresses : public testing::Test {
protected:
	void TearDown() override { vto::settings::useFile({}); }
	void use(const QByteArray &text)
	{
		const QString path = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(vto::test::writeFile(path, text));
		vto::settings::useFile(path);
	}
};

struct AddressCase {
	const char *name;
	const char *stored;
	const char *read;
};

void PrintTo(const AddressCase &c, std::ostream *os)
{
	*os << c.name;
}

class FormerAddressCases : public FormerAddresses, public testing::WithParamInterface<AddressCase> {};

TEST_P(FormerAddressCases, AStoredAddressIsReadWithTheCurrentOne)
{
	use("[backend]\nbase_url=http://127.0.0.1:40500/\n"
	    "former_base_urls=http://127.0.0.1:39001 http://127.0.0.1:4000/\n");
	const AddressCase &c = GetParam();
	EXPECT_EQ(vto::settings::withCurrentAddress(QString::fromLatin1(c.stored)), QString::fromLatin1(c.read));
	EXPECT_EQ(vto::settings::withCurrentAddress(QUrl(QString::fromLatin1(c.stored))),
		  QUrl(QString::fromLatin1(c.read)));
}

INSTANTIATE_TEST_SUITE_P(
	Table, FormerAddressCases,
	testing::Values(AddressCase{"FormerWithPath", "http://127.0.0.1:39001/content/music/a.mp3?x=1",
				    "http://127.0.0.1:40500/content/music/a.mp3?x=1"},
			AddressCase{"FormerNamedWithASlash", "http://127.0.0.1:4000/veltopc/laboratory/package/r.zip",
				    "http://127.0.0.1:40500/veltopc/laboratory/package/r.zip"},
			AddressCase{"FormerAlone", "http://127.0.0.1:39001", "http://127.0.0.1:40500"},
			AddressCase{"OnlyItsStartIsAFormerPort", "http://127.0.0.1:40001/a",
				    "http://127.0.0.1:40001/a"},
			AddressCase{"AnotherLocalServer", "http://127.0.0.1:1935/live", "http://127.0.0.1:1935/live"},
			AddressCase{"AnOutsideHost", "https://cdn.example.com/127.0.0.1:39001/a",
				    "https://cdn.example.com/127.0.0.1:39001/a"},
			AddressCase{"TheCurrentOne", "http://127.0.0.1:40500/site/", "http://127.0.0.1:40500/site/"}),
	[](const testing::TestParamInfo<AddressCase> &info) { return std::string(info.param.name); });

TEST_F(FormerAddresses, EveryStringOfAStoredDocumentIsReadWithTheCurrentAddress)
{
	use("[backend]\nbase_url=http://127.0.0.1:40500\nformer_base_urls=http://127.0.0.1:39001\n");
	const QJsonValue stored = QJsonDocument::fromJson(R"([{"id": 1096, "settings": {
		"downloadUrl": "http://127.0.0.1:39001/veltopc/laboratory/package/remoteChat.zip", "timeoutMs": 24000},
		"detailPage": "http://127.0.0.1:39001/veltopc/laboratory/package/Intro.html",
		"title": {"en": "Remote Message"}, "images": ["http://127.0.0.1:39001/a.png", "https://x.test/b.png"]}])")
					  .array();
	const QJsonValue expected = QJsonDocument::fromJson(R"([{"id": 1096, "settings": {
		"downloadUrl": "http://127.0.0.1:40500/veltopc/laboratory/package/remoteChat.zip", "timeoutMs": 24000},
		"detailPage": "http://127.0.0.1:40500/veltopc/laboratory/package/Intro.html",
		"title": {"en": "Remote Message"}, "images": ["http://127.0.0.1:40500/a.png", "https://x.test/b.png"]}])")
					    .array();
	EXPECT_EQ(vto::settings::withCurrentAddresses(stored), expected);
}

// An outside back end names no former address: everything stays.
TEST_F(FormerAddresses, WithoutFormerAddressesNothingChanges)
{
	use("[backend]\nbase_url=https://api.example.com\n");
	const QJsonValue stored = QJsonObject{{"url", "http://127.0.0.1:39001/a"}};
	EXPECT_EQ(vto::settings::withCurrentAddresses(stored), stored);
	EXPECT_EQ(vto::settings::withCurrentAddress(QStringLiteral("http://127.0.0.1:39001/a")),
		  "http://127.0.0.1:39001/a");
}

} // namespace
