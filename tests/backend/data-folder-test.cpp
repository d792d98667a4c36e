// What the local back end keeps for its users lasts: the data folder and its
// files (owner-only, written whole), a kill while it writes, a damaged file,
// a second back end on the same folder, the address of earlier runs, and the
// program started again on the folder it used before.

#include "velto-backend/backend.h"
#include "velto-backend/data-folder.h"
#include "velto-backend/destinations.h"

#include "backend-process.h"

#include <libwebfetch/webfetch.h>

#include <harness/test-env.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSettings>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <optional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;
using vto::backend::Backend;
using vto::backend::DataFolder;
using vto::backend::Destinations;
using vto::backend::test::BackendProcess;

namespace {

constexpr int k_rounds = 2; // PBKDF2 rounds: the hash is not what is checked here
constexpr const char *k_password = "Lasting#2024";

struct DataAnswer {
	int status = -1;
	QJsonDocument body;
	QByteArray session; // the "QUIB_SES" it set, if any
};

vto::http::Request data_request(int method, const QString &url, const QByteArray &session)
{
	vto::http::Request request;
	request.method(method)
		.url(QUrl(url))
		.hmacKey(vto::backend::testGatewayKey())
		.additional([](QNetworkRequest &sent) {
			sent.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
			sent.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
		})
		.workInMainThread()
		.timeout(10000);
	if (!session.isEmpty())
		request.rawHeader("Cookie", "QUIB_SES=" + session);
	return request;
}

DataAnswer data_answer_of(const vto::http::Reply &reply)
{
	DataAnswer answer{reply.statusCode(), QJsonDocument::fromJson(reply.data()), {}};
	for (const QNetworkCookie &cookie :
	     reply.header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>())
		if (cookie.name() == "QUIB_SES")
			answer.session = cookie.value();
	return answer;
}

// One request and its answer, bounded.
DataAnswer data_send(int method, const QString &url, const QByteArray &session = {}, const QJsonObject &body = {})
{
	vto::http::Request request = data_request(method, url, session);
	if (!body.isEmpty())
		request.body(body).jsonContentType();
	auto answer = std::make_shared<std::optional<DataAnswer>>();
	request.result([answer](const vto::http::Reply &reply) { *answer = data_answer_of(reply); });
	vto::http::request(request);
	vto::test::waitUntil([&] { return answer->has_value(); }, 15s);
	return answer->value_or(DataAnswer{});
}

// A new account through the sign-up path; its session.
QByteArray data_sign_up(const QString &base, const QString &email)
{
	const DataAnswer joined =
		data_send(vto::http::Request::Post, base + Backend::emailSignupPath(), {},
			  {{"email", email}, {"password", k_password}, {"nickname", "Keeper"}, {"agreement", true}});
	EXPECT_EQ(joined.status, 200) << joined.body.toJson().toStdString();
	return joined.session;
}

// A custom RTMP channel as the studio uploads it.
QJsonObject data_channel(const QString &name, const QString &key, int padding = 0)
{
	return {{"customData", QJsonObject{{"platform", "Custom RTMP"},
					   {"dataType", 4},
					   {"displayLine1", name},
					   {"nickName", name},
					   {"channelRtmpUrl", "rtmp://127.0.0.1:1935/live"},
					   {"streamKey", key},
					   {"notes", QString(padding, QLatin1Char('n'))}}}};
}

QJsonArray data_list(const QString &base, const QByteArray &session, int *status = nullptr)
{
	const DataAnswer listed = data_send(vto::http::Request::Get, base + Destinations::v2Path(), session);
	if (status)
		*status = listed.status;
	return listed.body.array();
}

int data_mode(const QString &path)
{
	struct stat st {};
	return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

class DataFolderTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		folder = vto::test::makeTempDir("data") + "/local-backend";
	}
	// A back end on the case's folder, started.
	std::unique_ptr<Backend> started(QStringList *damaged = nullptr)
	{
		auto backend = std::make_unique<Backend>();
		backend->setPasswordIterations(k_rounds);
		QString why;
		EXPECT_TRUE(backend->useDataFolder(folder, &why, damaged)) << why.toStdString();
		EXPECT_TRUE(backend->useAccountsFile(folder + "/accounts.json", &why)) << why.toStdString();
		EXPECT_GT(backend->start(), 0);
		return backend;
	}
	QString folder;
};

TEST_F(DataFolderTest, ChannelsOfAnAccountAreKeptOwnerOnlyAndReadBackByTheNextBackEnd)
{
	auto first = started();
	const QByteArray session = data_sign_up(first->baseUrl(), "keep@example.com");
	ASSERT_FALSE(session.isEmpty());
	const DataAnswer added = data_send(vto::http::Request::Post, first->baseUrl() + Destinations::v2Path(), session,
					   data_channel("Studio nginx", "live-key-1"));
	ASSERT_EQ(added.status, 200);
	const int seq = added.body.object().value("customUserDataSeq").toInt();
	const DataAnswer changed = data_send(vto::http::Request::Put, first->baseUrl() + Destinations::v2ItemPath(seq),
					     session, data_channel("Studio nginx 2", "live-key-2"));
	ASSERT_EQ(changed.status, 200);
	const DataAnswer other = data_send(vto::http::Request::Post, first->baseUrl() + Destinations::v2Path(), session,
					   data_channel("Gone", "gone-key"));
	ASSERT_EQ(other.status, 200);
	ASSERT_EQ(data_send(vto::http::Request::Delete,
			    first->baseUrl() +
				    Destinations::v2ItemPath(other.body.object().value("customUserDataSeq").toInt()),
			    session)
			  .status,
		  200);

	const QString file = folder + "/destinations.json";
	EXPECT_EQ(data_mode(folder), 0700);
	EXPECT_EQ(data_mode(file), 0600);
	const QByteArray stored = vto::test::readFile(file);
	EXPECT_TRUE(stored.contains("live-key-2"));
	EXPECT_FALSE(stored.contains(session)) << "a session is kept only as its digest";
	first.reset();

	auto next = started();
	const QJsonArray items = data_list(next->baseUrl(), session);
	ASSERT_EQ(items.size(), 1) << QJsonDocument(items).toJson().toStdString();
	const QJsonObject item = items[0].toObject();
	EXPECT_EQ(item.value("customUserDataSeq").toInt(), seq);
	EXPECT_EQ(item.value("customData").toObject().value("displayLine1").toString(), "Studio nginx 2");
	EXPECT_EQ(item.value("customData").toObject().value("streamKey").toString(), "live-key-2");
	// A number once handed out is not handed out again.
	const DataAnswer again = data_send(vto::http::Request::Post, next->baseUrl() + Destinations::v2Path(), session,
					   data_channel("New", "new-key"));
	ASSERT_EQ(again.status, 200);
	EXPECT_GT(again.body.object().value("customUserDataSeq").toInt(),
		  other.body.object().value("customUserDataSeq").toInt());
}

struct DamagedCase {
	const char *name;
	QByteArray text;
};

void PrintTo(const DamagedCase &c, std::ostream *os)
{
	*os << c.name;
}

class DamagedStoreTest : public DataFolderTest, public testing::WithParamInterface<DamagedCase> {};

// An empty list would make the studio drop the channels it shows, and a
// write would replace what the user had: both are refused, and the file stays.
TEST_P(DamagedStoreTest, IsLeftAsItIsAndItsRequestsAreRefused)
{
	ASSERT_TRUE(QDir().mkpath(folder));
	const QString file = folder + "/destinations.json";
	ASSERT_TRUE(vto::test::writeFile(file, GetParam().text));
	QStringList damaged;
	auto backend = started(&damaged);
	ASSERT_EQ(damaged.size(), 1);
	EXPECT_TRUE(damaged[0].contains(file)) << damaged[0].toStdString();
	const QByteArray session = data_sign_up(backend->baseUrl(), "damaged@example.com");
	int status = 0;
	data_list(backend->baseUrl(), session, &status);
	EXPECT_EQ(status, 500);
	EXPECT_EQ(data_send(vto::http::Request::Post, backend->baseUrl() + Destinations::v2Path(), session,
			    data_channel("New", "k"))
			  .status,
		  500);
	EXPECT_EQ(vto::test::readFile(file), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
	Files, DamagedStoreTest,
	testing::Values(
		DamagedCase{"NotJson", "{\"version\":1,\"nextSeq\":1002,\"accounts\":[{\"acc"},
		DamagedCase{"OtherVersion", R"({"version":7,"nextSeq":1002,"accounts":[]})"},
		DamagedCase{
			"ItemWithoutRecord",
			R"({"version":1,"nextSeq":1002,"accounts":[{"account":"a@b.c","v2":[{"customUserDataSeq":1001}]}]})"}),
	[](const testing::TestParamInfo<DamagedCase> &info) { return std::string(info.param.name); });

// A change the folder cannot keep is not answered as done: the next run
// would not know it.
TEST_F(DataFolderTest, AChangeThatCannotBeWrittenIsRefusedAndNotKept)
{
	auto backend = started();
	const QByteArray session = data_sign_up(backend->baseUrl(), "full@example.com");
	// A folder in the file's place: the rename over it fails.
	ASSERT_TRUE(QDir().mkpath(folder + "/destinations.json"));
	const DataAnswer added = data_send(vto::http::Request::Post, backend->baseUrl() + Destinations::v2Path(),
					   session, data_channel("Lost", "lost-key"));
	EXPECT_EQ(added.status, 500);
	int status = 0;
	EXPECT_TRUE(data_list(backend->baseUrl(), session, &status).isEmpty());
	EXPECT_EQ(status, 200);
	EXPECT_TRUE(QDir(folder).entryList({".destinations.json.tmp-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(DataFolderTest, ASecondBackEndOnTheSameFolderIsRefusedWhileTheFirstRuns)
{
	auto first = started();
	Backend second;
	QString why;
	EXPECT_FALSE(second.useDataFolder(folder, &why));
	EXPECT_TRUE(why.contains("in use")) << why.toStdString();
	first.reset();
	EXPECT_TRUE(second.useDataFolder(folder, &why)) << why.toStdString();
}

// What the studio stored names the address of the last run: it is taken
// again; when another program holds it the next one is used, and the
// service settings name the old one as this back end's.
TEST_F(DataFolderTest, TheLastPortIsTakenAgainAndATakenOneIsNamedAsFormer)
{
	auto first = started();
	const int port = QUrl(first->baseUrl()).port();
	first.reset();
	auto again = started();
	EXPECT_EQ(QUrl(again->baseUrl()).port(), port);
	EXPECT_TRUE(again->formerBaseUrls().isEmpty());
	again.reset();

	QTcpServer holder;
	ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, quint16(port)));
	auto moved = started();
	const int movedPort = QUrl(moved->baseUrl()).port();
	EXPECT_NE(movedPort, port);
	EXPECT_EQ(moved->formerBaseUrls(), QStringList{QStringLiteral("http://127.0.0.1:%1").arg(port)});
	const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
	ASSERT_TRUE(moved->writeServiceSettings(settings));
	EXPECT_EQ(QSettings(settings, QSettings::IniFormat).value("backend/former_base_urls").toString(),
		  QStringLiteral("http://127.0.0.1:%1").arg(port));
	moved.reset();
	holder.close();

	// The new port is the last one now; the old stays named.
	auto later = started();
	EXPECT_EQ(QUrl(later->baseUrl()).port(), movedPort);
	EXPECT_EQ(later->formerBaseUrls(), QStringList{QStringLiteral("http://127.0.0.1:%1").arg(port)});
}

TEST(BackendHistory, ABoundKeepsOnlyTheLatestRequestsAndCountsAll)
{
	vto::test::app();
	Backend backend;
	ASSERT_GT(backend.start(), 0);
	backend.setRequestHistoryBound(3);
	for (int i = 0; i < 5; ++i)
		data_send(vto::http::Request::Get, backend.baseUrl() + QStringLiteral("/nothing/%1").arg(i));
	EXPECT_EQ(backend.receivedCount(), 5);
	QStringList paths;
	for (const auto &r : backend.requests())
		paths << r.path;
	EXPECT_EQ(paths, (QStringList{"/nothing/2", "/nothing/3", "/nothing/4"}));
	ASSERT_EQ(backend.requestsSince(4).size(), 1);
	EXPECT_EQ(backend.requestsSince(4)[0].path, "/nothing/4");
	EXPECT_EQ(backend.requestsSince(0).size(), 3) << "the ones let go are not there to print";
	EXPECT_TRUE(backend.requestsSince(5).isEmpty());
}

// Two runs of the program, one after the other, as scripts/run makes them.
TEST(BackendDataProgram, ASecondRunOnTheFolderKnowsTheSessionAndTheChannel)
{
	vto::test::app();
	const QString data = vto::test::makeTempDir("data") + "/local-backend";
	BackendProcess first;
	ASSERT_TRUE(first.start({"--data", data})) << first.stop().toStdString();
	const QByteArray session = data_sign_up(first.base(), "runs@example.com");
	ASSERT_FALSE(session.isEmpty());
	ASSERT_EQ(data_send(vto::http::Request::Post, first.base() + Destinations::v2Path(), session,
			    data_channel("My nginx", "run-key-77"))
			  .status,
		  200);
	const QByteArray printed = first.stop();
	EXPECT_FALSE(printed.contains("run-key-77")) << printed.toStdString();
	EXPECT_FALSE(printed.contains(session)) << printed.toStdString();

	BackendProcess second;
	ASSERT_TRUE(second.start({"--data", data})) << second.stop().toStdString();
	const DataAnswer refreshed =
		data_send(vto::http::Request::Get, second.base() + Backend::sessionPath(), session);
	EXPECT_EQ(refreshed.status, 200) << "the session still signs in";
	const QJsonArray items = data_list(second.base(), session);
	ASSERT_EQ(items.size(), 1) << QJsonDocument(items).toJson().toStdString();
	const QJsonObject channel = items[0].toObject().value("customData").toObject();
	EXPECT_EQ(channel.value("displayLine1").toString(), "My nginx");
	EXPECT_EQ(channel.value("streamKey").toString(), "run-key-77");
}

// Killed while it writes many destinations: the next run reads a whole
// file that holds every change answered before the kill. Rounds go on until
// a kill has cut a write short (its temporary file is left): a few at most
// on a quiet machine, many more on a loaded one, where most kills land
// between two writes.
TEST(BackendDataProgram, AKillWhileItWritesLeavesAWholeFileWithEveryAnsweredChange)
{
	vto::test::app();
	const QString data = vto::test::makeTempDir("data") + "/local-backend";
	const QString file = data + "/destinations.json";
	// An account a round: one keeps fewer than an account's most, while
	// the file holds them all.
	QList<QByteArray> sessions;
	// Records big enough that the file takes a while to write each time.
	constexpr int k_sent = 200;
	constexpr int k_kill_after = 40;
	constexpr int k_most_rounds = 80;
	QMap<int, QString> answered; // seq -> key, over all rounds
	int cutShort = 0;
	for (int round = 0; round < k_most_rounds && cutShort == 0; ++round) {
		SCOPED_TRACE(round);
		BackendProcess backend;
		ASSERT_TRUE(backend.start({"--data", data})) << backend.stop().toStdString();
		// What the last kill left, read back first.
		QJsonArray items;
		for (const QByteArray &earlier : sessions) {
			int status = 0;
			for (const QJsonValue &value : data_list(backend.base(), earlier, &status))
				items.append(value);
			ASSERT_EQ(status, 200);
		}
		const QByteArray session =
			data_sign_up(backend.base(), QStringLiteral("kill-%1@example.com").arg(round));
		ASSERT_FALSE(session.isEmpty());
		sessions.append(session);
		QMap<int, QString> kept;
		for (const QJsonValue &value : items) {
			const QJsonObject channel = value.toObject().value("customData").toObject();
			kept.insert(value.toObject().value("customUserDataSeq").toInt(),
				    channel.value("streamKey").toString());
			// Each a whole record of what was sent.
			const QString name = channel.value("displayLine1").toString();
			EXPECT_EQ(channel.value("streamKey").toString(), "kill-key-" + name.section(' ', 1));
			EXPECT_EQ(channel.value("notes").toString().size(), 2000);
		}
		for (auto it = answered.cbegin(); it != answered.cend(); ++it)
			EXPECT_EQ(kept.value(it.key()), it.value()) << "answered change " << it.key() << " was lost";

		int replies = 0;
		int answeredNow = 0;
		bool killed = false;
		const pid_t pid = pid_t(backend.pid());
		std::thread killer;
		for (int i = 0; i < k_sent; ++i) {
			const QString name = QStringLiteral("Channel %1-%2").arg(round).arg(i);
			const QString key = QStringLiteral("kill-key-%1-%2").arg(round).arg(i);
			vto::http::Request request = data_request(vto::http::Request::Post,
								  backend.base() + Destinations::v2Path(), session);
			request.body(data_channel(name, key, 2000)).jsonContentType();
			request.result([&, key](const vto::http::Reply &reply) {
				++replies;
				if (reply.statusCode() == 200) {
					++answeredNow;
					answered.insert(QJsonDocument::fromJson(reply.data())
								.object()
								.value("customUserDataSeq")
								.toInt(),
							key);
				}
				if (!killed && answeredNow >= k_kill_after) {
					killed = true;
					// While a write is under way: a thread of its own
					// watches for the write's temporary file as the
					// requests still queued go out, and kills then (or
					// after two seconds without one).
					killer = std::thread([pid, data] {
						const QDir folder(data);
						const auto until = std::chrono::steady_clock::now() + 2s;
						while (std::chrono::steady_clock::now() < until &&
						       folder.entryList({".destinations.json.tmp-*"},
									QDir::Files | QDir::Hidden)
							       .isEmpty())
							::usleep(50);
						::kill(pid, SIGKILL);
					});
				}
			});
			vto::http::request(request);
		}
		const bool allReplied = vto::test::waitUntil([&] { return replies == k_sent; }, 60s);
		if (killer.joinable())
			killer.join();
		ASSERT_TRUE(allReplied) << replies;
		ASSERT_TRUE(killed);
		backend.process.waitForFinished(5000);
		EXPECT_EQ(backend.process.exitStatus(), QProcess::CrashExit);
		EXPECT_LT(answeredNow, k_sent) << "killed before every change was answered";
		cutShort = QDir(data).entryList({".destinations.json.tmp-*"}, QDir::Files | QDir::Hidden).size();
		// The file as it was left is a whole store.
		Destinations read;
		QString why;
		EXPECT_TRUE(read.useFile(file, &why)) << why.toStdString();
	}
	EXPECT_GT(cutShort, 0) << "no kill came while a write was under way";

	BackendProcess last;
	ASSERT_TRUE(last.start({"--data", data})) << last.stop().toStdString();
	QSet<int> kept;
	for (const QByteArray &session : sessions)
		for (const QJsonValue &value : data_list(last.base(), session))
			kept.insert(value.toObject().value("customUserDataSeq").toInt());
	for (auto it = answered.cbegin(); it != answered.cend(); ++it)
		EXPECT_TRUE(kept.contains(it.key())) << "answered change " << it.key() << " was lost";
	EXPECT_TRUE(QDir(data).entryList({".destinations.json.tmp-*"}, QDir::Files | QDir::Hidden).isEmpty())
		<< "what the killed run left is cleared";
}

} // namespace
