// The signed-in user's record: its owner-only cache, the import of the
// earlier version's settings, the camera app's record and the reloads while
// nobody is signed in.

#include "journal-records.hpp"

#include "frontend-api/VTOLoginUserInfo.h"

#include <host-api/host-api.h>
#include <libbasekit/json-cbor.h>
#include <libbasekit/secret-file.h>
#include <libjournal/journal.h>

#include <harness/test-env.h>

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QNetworkCookie>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The path callback is a plain function without a context argument, so the folder of the current
// case has to live in a static. The reference returned lets SetUp assign to it.
QString &userFolder()
{
	static QString folder;
	return folder;
}

// The folder is looked up at each call, so the callback follows whatever SetUp last assigned. As
// with snprintf, the result is the length wanted, not the length that fitted.
int userPath(char *buffer, size_t size, const char *name)
{
	return std::snprintf(buffer, size, "%s/%s", userFolder().toUtf8().constData(), name);
}

QString userFile(const char *relative)
{
	return userFolder() + "/" + relative;
}

// A file that cannot be examined gives -1, which equals no real mode, so a missing file fails a
// comparison with 0600. The mask keeps the set-id and sticky bits, so a stray one would show as
// well.
int mode_of(const QString &path)
{
	struct stat st {};
	if (::stat(QFile::encodeName(path).constData(), &st) != 0)
		return -1;
	return static_cast<int>(st.st_mode & 07777);
}

// Counts records whose message equals the text in full; a record without a message counts as an
// empty one. The journal grows during a case, so loops compare the count before and after a step.
int countMessages(const std::string &message)
{
	const auto records = vto::test::journalRecords();
	return static_cast<int>(std::count_if(records.begin(), records.end(), [&](const vto::test::Record &r) {
		return r.value("message", "") == message;
	}));
}

// Looks for the text anywhere in a record, not just in its message, so a secret that slipped into
// another field is found too.
bool logCarries(const std::string &text)
{
	for (const auto &record : vto::test::journalRecords())
		if (record.dump().find(text) != std::string::npos)
			return true;
	return false;
}

// The result of the read is not passed on. A check that a key is absent therefore needs a check
// for a present key beside it, to show that the file was read at all.
QJsonObject cacheOnDisk()
{
	QJsonObject out;
	vto_read_json_cbor(out, userFile("VeltoCast/user/cache"));
	return out;
}

// Wraps the cookies in the list type that the store takes out of the variant. Order and repeated
// names are kept, which the case with two QUIB_SES cookies depends on.
QVariant cookies(std::initializer_list<std::pair<const char *, const char *>> list)
{
	QList<QNetworkCookie> out;
	for (const auto &[name, value] : list)
		out.append(QNetworkCookie(name, value));
	return QVariant::fromValue(out);
}

// Each case runs in a process of its own: the store is built by the case's
// first instance() call, after the fixture pointed the user folder at a
// fresh temporary one.
class UserInfoTest : public testing::Test {
protected:
	void SetUp() override
	{
		userFolder() = vto::test::makeTempDir("user");
		vto_set_config_path(userPath);
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
	}
	void TearDown() override { vto_set_config_path(nullptr); }
};

TEST_F(UserInfoTest, TheEarlierVersionsSettingsAreImportedDeletedAndReadBack)
{
	// As the earlier version left it: names XORed with 0x07 (QSettings
	// escapes what is not a letter), login values in Base64, cookies as they
	// came; "profileThumbnailUrl" and "authStatusCode" were never written.
	const QString ini = userFile("VeltoCast/user/config.ini");
	ASSERT_TRUE(vto::test::writeFile(ini, "[kh%60ni]\n"
					      "bjfnk=YW5uQGV4YW1wbGUuY29t\n"
					      "indlifjb=7ZWc6riAIOuLieuEpOyehA==\n"
					      "rtbuDhcb=dS00Mg==\n"
					      "frsoS%7Ewb=ZW1haWw=\n"
					      "shlbi=dG9rLUFCQy0xMjM=\n"
					      "oftobcRtbuDhcb=aC03N2Fh\n"
					      "\n"
					      "[qbkshXdhhlnb]\n"
					      "VRNEXTBT=QUIB_SES=ses-value-1\n"
					      "VRNEXDOL=QUIB_CHK=chk-value-2\n"));

	// This first call does the whole import: it reads the old settings, saves the new cache and
	// deletes the old file. The file therefore has to be written before it.
	VTOLoginUserInfo *store = VTOLoginUserInfo::instance();
	EXPECT_FALSE(QFileInfo::exists(ini));
	EXPECT_EQ(countMessages("start parse pre version user info"), 1);
	EXPECT_EQ(countMessages("save old version login info success"), 1);
	EXPECT_EQ(countMessages("del pre version  user config file Success"), 1);

	const QString cache = userFile("VeltoCast/user/cache");
	EXPECT_EQ(mode_of(cache), 0600);
	EXPECT_EQ(mode_of(QFileInfo(cache).absolutePath()), 0700);
	// The two values the old file lacked are saved as empty strings, not left out, and each cookie
	// is stored together with its name. Comparing whole objects also catches a key too many.
	const QJsonObject expected{
		{"email", "ann@example.com"},
		{"nickname", QString::fromUtf8("한글 닉네임")},
		{"userCode", "u-42"},
		{"profileThumbnailUrl", ""},
		{"authType", "email"},
		{"token", "tok-ABC-123"},
		{"authStatusCode", ""},
		{"hashedUserCode", "h-77aa"},
		{"QUIB_SES", "QUIB_SES=ses-value-1"},
		{"QUIB_CHK", "QUIB_CHK=chk-value-2"},
	};
	EXPECT_EQ(cacheOnDisk(), expected);

	// Forgotten in memory, the record comes back from the cache alone.
	store->clear();
	// The old settings file is gone by now, so a second import cannot be the source of these
	// values.
	store = VTOLoginUserInfo::instance();
	EXPECT_EQ(store->getToken(), "tok-ABC-123");
	EXPECT_EQ(store->getEmail(), "ann@example.com");
	EXPECT_EQ(store->getNickname(), QString::fromUtf8("한글 닉네임"));
	EXPECT_EQ(store->getSessionCookie(), "QUIB_SES=ses-value-1");
	EXPECT_EQ(store->getSessionCheckCookie(), "QUIB_CHK=chk-value-2");
	EXPECT_TRUE(store->isOwnLogin());
	EXPECT_EQ(countMessages("get user info is success."), 1);
	// The cookies are masked by their bare values, without the "QUIB_SES=" in front, so a value is
	// hidden wherever it turns up. "email" here is the value of authType.
	EXPECT_EQ(vto_log_censor("email tok-ABC-123 ses-value-1 chk-value-2"), "email **** **** ****")
		<< "the secrets are masked, the sign-in kind is not";
	for (const char *secret : {"tok-ABC-123", "ses-value-1", "chk-value-2"}) {
		EXPECT_FALSE(logCarries(secret)) << secret;
	}
}

TEST_F(UserInfoTest, WithoutAnEarlierVersionNothingIsImported)
{
	// Called just for its effect: the first call loads the record, and with it looks for the old
	// settings.
	VTOLoginUserInfo::instance();
	EXPECT_EQ(countMessages("old version have not login velto"), 1);
	EXPECT_EQ(countMessages("start parse pre version user info"), 0);
	EXPECT_FALSE(QFileInfo::exists(userFile("VeltoCast/user/cache"))) << "loading writes nothing";
}

TEST_F(UserInfoTest, TheCameraAppsRecordIsAdoptedOnlyFromAnOwnFileWithMode0600)
{
	const QString own = userFile("VeltoCast/user/cache");
	const QString cam = userFile("VELTOLens/user/cache");
	// Giving a file to another user takes root's rights, so the row that needs it is left out for
	// other users.
	const bool root = ::geteuid() == 0;
	const struct {
		const char *label;
		// An own record with a null token and no own cache at all both open the way to the
		// camera's record. An own record that lacks the token key does not, as the last row shows.
		QJsonObject ownRecord; // empty: no own cache
		int camMode;           // -1: no camera cache
		bool camOfOthers;
		bool adopted;
		const char *why; // the log line when the camera's file was refused
	} cases[] = {
		{"null token, own 0600",
		 {{"token", QJsonValue::Null}, {"nickname", "own"}},
		 0600,
		 false,
		 true,
		 nullptr},
		{"no cache, own 0600", {}, 0600, false, true, nullptr},
		{"null token, 0644",
		 {{"token", QJsonValue::Null}, {"nickname", "own"}},
		 0644,
		 false,
		 false,
		 "user info of lens not adopted: its mode is not 0600"},
		{"null token, 0660",
		 {{"token", QJsonValue::Null}},
		 0660,
		 false,
		 false,
		 "user info of lens not adopted: its mode is not 0600"},
		{"null token, other user",
		 {{"token", QJsonValue::Null}},
		 0600,
		 true,
		 false,
		 "user info of lens not adopted: it belongs to another user"},
		{"no token key", {{"nickname", "own"}}, 0600, false, false, nullptr},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.label);
		if (c.camOfOthers && !root)
			continue;
		// Each row starts without either file and with an empty memory, so that the instance()
		// call below has to load what this row writes.
		QFile::remove(own);
		QFile::remove(cam);
		VTOLoginUserInfo::instance()->clear();
		if (!c.ownRecord.isEmpty()) {
			ASSERT_TRUE(vto_write_json_cbor(own, c.ownRecord));
		}
		if (c.camMode >= 0) {
			// The session cookie is there to catch a partial take-over: when the file is refused,
			// neither its token nor its cookie may show up in the store.
			ASSERT_TRUE(vto_write_json_cbor(cam, {{"token", "cam-token-0042"},
							      {"nickname", "cam"},
							      {"QUIB_SES", "QUIB_SES=cam-ses-77"}}));
			// The mode is set after writing, as the row's mode is not something the writer is
			// told. A failure stops the case, since the row would otherwise test another mode than
			// its label says.
			ASSERT_EQ(::chmod(QFile::encodeName(cam).constData(), static_cast<mode_t>(c.camMode)), 0);
			if (c.camOfOthers) {
				ASSERT_EQ(::chown(QFile::encodeName(cam).constData(), 65534, 65534), 0);
			}
		}
		// The rows for 0644 and 0660 expect the same line, so the check below looks for one more
		// than before, not for a fixed number.
		const int refusals = c.why ? countMessages(c.why) : 0;

		VTOLoginUserInfo *store = VTOLoginUserInfo::instance();
		EXPECT_EQ(store->getToken(), c.adopted ? "cam-token-0042" : "");
		if (c.adopted) {
			EXPECT_EQ(store->getNickname(), "cam");
			EXPECT_FALSE(store->isOwnLogin());
		} else {
			// A row without a nickname of its own expects an empty string here, since a missing
			// key reads as one.
			EXPECT_EQ(store->getNickname(), c.ownRecord.value("nickname").toString());
			EXPECT_EQ(store->getSessionCookie(), "") << "nothing of the camera's file";
		}
		if (c.why) {
			EXPECT_EQ(countMessages(c.why), refusals + 1);
		}
	}
	EXPECT_FALSE(logCarries("cam-token-0042"));
}

TEST_F(UserInfoTest, AnAdoptedRecordIsSavedOwnerOnlyAndASignInMakesItOwnAgain)
{
	const QString own = userFile("VeltoCast/user/cache");
	ASSERT_TRUE(vto_write_json_cbor(userFile("VELTOLens/user/cache"),
					{{"token", "cam-token-0042"}, {"QUIB_SES", "QUIB_SES=cam-ses-77"}}));
	VTOLoginUserInfo *store = VTOLoginUserInfo::instance();
	ASSERT_EQ(store->getToken(), "cam-token-0042");
	EXPECT_TRUE(store->isFromCamApp());
	EXPECT_FALSE(store->isOwnLogin());
	ASSERT_FALSE(QFileInfo::exists(own)) << "adoption alone writes nothing";

	// The camera's secrets are masked from the moment they are known.
	vto_info(false, "test", __FILE__, __LINE__, 1, "echo %s", "cam-token-0042 cam-ses-77");
	// The line above was logged with both secrets in clear, so their absence shows the masking at
	// work and not merely that nobody logged them.
	EXPECT_FALSE(logCarries("cam-token-0042"));
	EXPECT_FALSE(logCarries("cam-ses-77"));

	// An empty cookie list changes no value but still triggers a save. That writes the adopted
	// record to this program's own cache, with "isCam" added to mark where it came from.
	store->updateSessionCookie(cookies({}));
	EXPECT_EQ(mode_of(own), 0600);
	EXPECT_EQ(cacheOnDisk(),
		  (QJsonObject{{"token", "cam-token-0042"}, {"QUIB_SES", "QUIB_SES=cam-ses-77"}, {"isCam", true}}));

	// What the login handler does after a sign-in of this program.
	ASSERT_TRUE(vto_write_json_cbor(own, {{"token", "own-token-1"}, {"nickname", "me"}}));
	// The reload has to come before the flag: it brings in the own file just written, whose token
	// keeps the camera's record out, and the flag is then set on that new record.
	store->getUserInfoFromCamApp();
	store->setOwnLogin(true);
	EXPECT_TRUE(store->isOwnLogin());
	EXPECT_FALSE(store->isFromCamApp());
	EXPECT_EQ(store->getNickname(), "me");
}

TEST_F(UserInfoTest, WhileNobodyIsSignedInEveryCallReadsBothFilesFromAnyThread)
{
	constexpr int k_calls = 25;
	// Returns false at the first value that is not empty. With nobody signed in, both getters have
	// to stay empty on all 25 rounds.
	auto call = [] {
		for (int i = 0; i < k_calls; ++i) {
			VTOLoginUserInfo *store = VTOLoginUserInfo::instance();
			// What the request-header factory reads off the main thread.
			if (!store->getHashedUserCode().isEmpty() || !store->getSessionCookie().isEmpty())
				return false;
		}
		return true;
	};
	// Every copy of a line, with its thread: the journal writes a line
	// repeated this often only a few times, and counts the rest.
	struct Heard {
		// The handler is called from both threads, so the counters and the set of threads are
		// changed under this lock.
		std::mutex mutex;
		std::set<unsigned> lensThreads;
		int lens = 0;
		int failed = 0;
	} heard;
	// The handler captures nothing and gets its state through the last argument. That state is a
	// local of this test, so the handler is taken out again before the test ends.
	vto_set_log_handler(
		[](bool, vto_log_level_t, const char *, const vto_datetime_t &, unsigned thread, const char *, int,
		   const char *message, void *param) {
			auto *h = static_cast<Heard *>(param);
			const std::string_view text(message);
			std::lock_guard lock(h->mutex);
			if (text == "get user info from lens") {
				++h->lens;
				h->lensThreads.insert(thread);
			} else if (text == "get user info is failed.") {
				++h->failed;
			}
			return true;
		},
		&heard);
	bool other = false;
	std::thread headers([&] { other = call(); });
	const bool main = call();
	// After the join the second thread can no longer write to "other" or to the counters, so they
	// may be read without the lock.
	headers.join();
	vto_reset_log_handler();
	EXPECT_TRUE(main);
	EXPECT_TRUE(other);

	// Two threads with 25 calls each make 50 reads of the camera's file and 50 failures. A smaller
	// number would mean that some call relied on an earlier result instead of looking again.
	EXPECT_EQ(heard.lens, 2 * k_calls);
	EXPECT_EQ(heard.lensThreads.size(), 2u);
	EXPECT_EQ(heard.failed, 2 * k_calls);
	EXPECT_FALSE(VTOLoginUserInfo::instance()->isOwnLogin()) << "the record holds \"isCam\" alone";
	EXPECT_FALSE(QFileInfo::exists(userFile("VeltoCast/user/cache")));
}

TEST_F(UserInfoTest, ClearingTheLoginDeletesTheCacheAndSaysWhenThereWasNone)
{
	const QString own = userFile("VeltoCast/user/cache");
	ASSERT_TRUE(vto_write_json_cbor(own, {{"token", "own-token-1"}, {"email", "a@b.c"}}));
	VTOLoginUserInfo *store = VTOLoginUserInfo::instance();
	ASSERT_EQ(store->getEmail(), "a@b.c");

	store->clearLoginInfo();
	EXPECT_FALSE(QFileInfo::exists(own));
	EXPECT_EQ(store->getEmail(), "");
	EXPECT_TRUE(store->isOwnLogin()) << "the flag is kept";
	EXPECT_EQ(countMessages("delete user cache file is success"), 1);

	// The file is already gone, so the same call now reports that there was nothing to delete; the
	// success count from before is unaffected.
	store->clearLoginInfo();
	EXPECT_EQ(countMessages("delete user cache file is failed"), 1);

	// The memory-only forms never touch the file.
	ASSERT_TRUE(vto_write_json_cbor(own, {{"token", "own-token-2"}}));
	// Neither setting a record nor clearing memory saves or deletes anything. Saving is left to
	// the update calls and deleting to clearLoginInfo().
	store->setUserInfo({{"token", "memory"}});
	store->clear();
	EXPECT_TRUE(QFileInfo::exists(own));
}

// A user cache cut short, empty or with a bit flipped reads as nobody signed
// in, says so once, and is not replaced until there is a sign-in to save.
TEST_F(UserInfoTest, AnUnreadableCacheReadsAsNobodyAndIsKeptUntilASignIn)
{
	const QString own = userFile("VeltoCast/user/cache");
	// A sound record, from which the damaged versions below are made, so that each differs from a
	// readable file in one respect.
	const QByteArray good = vto_json_to_cbor({{"token", "own-token-9"}, {"nickname", "me"}, {"userCode", "42"}});
	QByteArray flipped = good;
	// A map's major type turned into a negative number's.
	flipped[0] = char(flipped[0] ^ 0x80);
	const struct {
		const char *name;
		QByteArray content;
	} cases[] = {
		{"cut short", good.left(good.size() - 3)},
		{"empty", QByteArray()},
		{"a bit flipped", flipped},
		{"bytes after the record", good + QByteArray("\x01", 1)},
	};
	// The last row above holds a complete record with one byte more, and it has to be refused as
	// well: a readable beginning is not enough.
	const std::string unreadable = "user info cache cannot be read; starting without a signed-in user";
	const std::string kept = "the unreadable user info cache is kept until there is a sign-in to save";
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// The store remembers that it has already reported the unreadable file, so without the
		// reset the later rows would miss their line.
		VTOLoginUserInfo::resetForTesting();
		QFile::remove(own);
		ASSERT_TRUE(vto_write_secret_file(own, c.content));
		const int saidUnreadable = countMessages(unreadable);
		const int saidKept = countMessages(kept);

		VTOLoginUserInfo *store = VTOLoginUserInfo::instance();
		EXPECT_EQ(store->getToken(), "");
		EXPECT_EQ(store->getNickname(), "");
		// With no token in memory this call reloads and meets the same bad file again, yet the
		// count below may rise by one only.
		VTOLoginUserInfo::instance();
		EXPECT_EQ(countMessages(unreadable), saidUnreadable + 1) << "said once, not at every reload";

		// Updates without a sign-in leave the file as it was.
		store->updateSessionCookie(cookies({{"QUIB_SES", "ses-secret-3"}}));
		store->setZRB2BTokenInfo("zorp-access-3", "zorp-refresh-3", 9);
		// One line for each of the two updates above: neither brings a sign-in token, so both
		// leave the file's bytes alone.
		EXPECT_EQ(countMessages(kept), saidKept + 2);
		EXPECT_EQ(vto::test::readFile(own), c.content);

		// A sign-in is a record worth keeping.
		store->setUserInfo({{"token", "own-token-10"}});
		// setUserInfo() changes memory only; this update is the call that saves, and the token now
		// present allows it to replace the damaged file.
		store->updateSessionCookie(cookies({{"QUIB_SES", "ses-secret-4"}}));
		EXPECT_EQ(cacheOnDisk().value("token"), "own-token-10");
		EXPECT_EQ(cacheOnDisk().value("QUIB_SES"), "QUIB_SES=ses-secret-4");
		EXPECT_EQ(mode_of(own), 0600);
	}
}

TEST_F(UserInfoTest, TokenAndCookieUpdatesAreSavedOwnerOnly)
{
	const QString own = userFile("VeltoCast/user/cache");
	VTOLoginUserInfo *store = VTOLoginUserInfo::instance();
	store->setUserInfo({{"token", "own-token-1"}, {"nickname", "me"}});

	// Cookies with other names are passed over, and of two with the same name the first one
	// counts: ses-secret-1 is kept, ses-secret-2 is not.
	store->updateSessionCookie(
		cookies({{"other", "x"}, {"QUIB_SES", "ses-secret-1"}, {"QUIB_SES", "ses-secret-2"}}));
	EXPECT_EQ(store->getSessionCookie(), "QUIB_SES=ses-secret-1");
	EXPECT_EQ(cacheOnDisk().value("QUIB_SES"), "QUIB_SES=ses-secret-1");
	EXPECT_EQ(mode_of(own), 0600);

	// Without the cookie the unchanged record is still written.
	ASSERT_TRUE(QFile::remove(own));
	store->updateSessionCookie(cookies({{"QUIB_CHK", "chk-secret-0"}}));
	EXPECT_EQ(cacheOnDisk().value("QUIB_SES"), "QUIB_SES=ses-secret-1");
	// This call looks for the session cookie alone. The check cookie is taken over by
	// updateTokenInfo(), as the next step shows.
	EXPECT_FALSE(cacheOnDisk().contains("QUIB_CHK"));

	store->updateTokenInfo({{"token", "own-token-2"}}, cookies({{"QUIB_CHK", "chk-secret-1"}}));
	EXPECT_EQ(store->getToken(), "own-token-2");
	EXPECT_EQ(store->getSessionCheckCookie(), "QUIB_CHK=chk-secret-1");
	EXPECT_EQ(cacheOnDisk().value("token"), "own-token-2");

	// A reply without a token drops the key.
	store->updateTokenInfo({{"code", 0}}, cookies({}));
	EXPECT_FALSE(cacheOnDisk().contains("token"));
	EXPECT_EQ(cacheOnDisk().value("QUIB_CHK"), "QUIB_CHK=chk-secret-1");

	// The expiry does not fit into 32 bits, so reading back the same number shows that it is
	// neither cut nor rounded on its way through the file.
	store->setZRB2BTokenInfo("zorp-access-1", "zorp-refresh-1", 4102444800123);
	EXPECT_EQ(countMessages("save zrb2b token is success."), 1);
	EXPECT_EQ(cacheOnDisk().value("ZORP_expires_in").toInteger(), 4102444800123);
	EXPECT_EQ(cacheOnDisk().value("ZORP_access_token"), "zorp-access-1");

	// With no user folder known the save fails; memory keeps the values.
	vto_set_config_path(nullptr);
	store->setZRB2BTokenInfo("zorp-access-2", "zorp-refresh-2", 7);
	EXPECT_EQ(countMessages("save zrb2b token is failed."), 1);
	EXPECT_EQ(store->getZORPAccessToken(), "zorp-access-2");
	EXPECT_EQ(store->getZORPRefreshToken(), "zorp-refresh-2");
	EXPECT_EQ(store->getZORPExpiresIn(), 7);
}

TEST_F(UserInfoTest, EachGetterReadsItsOwnKey)
{
	// The getters in this table share one signature, which lets a single loop call them through
	// member pointers. The expiry getter returns a number and is checked separately.
	const struct {
		const char *key;
		QString (VTOLoginUserInfo::*getter)() const;
	} cases[] = {
		{"token", &VTOLoginUserInfo::getToken},
		{"userCode", &VTOLoginUserInfo::getUserCode},
		{"hashedUserCode", &VTOLoginUserInfo::getHashedUserCode},
		{"email", &VTOLoginUserInfo::getEmail},
		{"nickname", &VTOLoginUserInfo::getNickname},
		{"authType", &VTOLoginUserInfo::getAuthType},
		{"profileThumbnailUrl", &VTOLoginUserInfo::getProfileThumbnailUrl},
		{"login_name", &VTOLoginUserInfo::getLoginName},
		{"ZORP_access_token", &VTOLoginUserInfo::getZORPAccessToken},
		{"ZORP_refresh_token", &VTOLoginUserInfo::getZORPRefreshToken},
		{"ZORP_service_id", &VTOLoginUserInfo::getZORPServiceId},
		{"ZORP_service_name", &VTOLoginUserInfo::getZORPServiceName},
		{"ZORP_service_auth_url", &VTOLoginUserInfo::getZORPServiceAuthUrl},
	};
	QJsonObject record{{"ZORP_expires_in", 1700000000}};
	// Each value contains its own key, so a getter that reads a neighbour's key gives a different
	// text and fails.
	for (const auto &c : cases)
		record.insert(c.key, QString("value of ") + c.key);
	VTOLoginUserInfo *store = VTOLoginUserInfo::instance();
	store->setUserInfo(record);
	for (const auto &c : cases) {
		EXPECT_EQ((store->*c.getter)(), QString("value of ") + c.key);
	}
	EXPECT_EQ(store->getZORPExpiresIn(), 1700000000);

	// Setting a record replaces the former one as a whole and does not merge the two: every key
	// but the token is gone, so texts read as empty and the expiry as 0.
	store->setUserInfo({{"token", "t-1"}});
	for (const auto &c : cases)
		if (QLatin1String(c.key) != QLatin1String("token")) {
			EXPECT_EQ((store->*c.getter)(), "") << c.key;
		}
	EXPECT_EQ(store->getZORPExpiresIn(), 0);
}

} // namespace
