#pragma once
// A local stand-in for the studio's back end, for tests and first runs. It
// listens on 127.0.0.1 (a port the system picks), answers the requests the
// studio makes at start-up, its action and analytics records, its notice
// list, the start-up batch's global configuration, application-init record
// and Twitch ingest list, the live session's start, end, single-stop,
// heartbeat and token requests (which must carry the user's "QUIB_SES" and
// "QUIB_CHK" cookies, each once, the session one it gave out and that still
// holds: else 401 {"code": 11001}), and e-mail
// sign-up, login, session refresh, password reset and password change with
// accounts of its own (see email-accounts.h), and the configuration of the
// cloud-B2B services a test sets. Other sign-ins through other services
// (social accounts, cloud B2B) get 501 {"code": 501}. It checks the gateway
// signature of each with its key (Twitch's list excepted), and records
// what it received (everything, unless a bound is set). Every request that
// reads or writes a user's records (destinations, channels, lives, chat,
// cloud B2B, contact, laboratory, the account) is answered only to a
// session it gave out and that still holds (see EmailAccounts), else 401
// {"code": 11001} with nothing kept. What would be too much (a body over
// its limit, see k_json_body_limit) is refused before it is read.
// A test may script the answers of a path (status, body, delay, silence).
//
// It serves from the event loop of the thread that calls start().

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <memory>
#include <optional>

namespace vto::backend {

class Destinations;
class EmailAccounts;

// The gateway key of tests. Not a production key.
QByteArray testGatewayKey();

// Whether a URL as sent carries a valid "msgpad"/"md" signature for key:
// md must be the HMAC-SHA1 (Base64) of the URL before the signature (its
// first 255 characters) followed by msgpad.
bool signatureValid(const QByteArray &urlText, const QByteArray &key);

// One scripted answer.
struct ScriptedReply {
	int status = 200;
	QByteArray body; // sent as application/json
	int delayMs = 0;
	// Never answered: the request waits until the client gives up or the back end stops.
	bool silent = false;
	// Sent besides the content type ("Set-Cookie" may repeat; the order
	// among headers is not kept).
	QList<QPair<QByteArray, QByteArray>> headers;
	QByteArray contentType = "application/json";
};

// The cloud B2B service this back end stands in for.
struct Zrb2bSettings {
	QString serviceName = QStringLiteral("demo");
	// Where its lives stream ("rtmp://host/app"); empty: none, and a live
	// is refused with that reason.
	QString ingestUrl;
};

struct ReceivedRequest {
	QString method;
	QString path;
	QUrlQuery query;
	QByteArray url;                    // as sent, signature included
	QMap<QString, QByteArray> headers; // lower-case names
	QByteArray body;
	QJsonObject json; // the body, when it is a JSON object
	bool signatureOk = false;
};

// One part of a multipart/form-data body.
struct FormPart {
	QString name;
	QString fileName; // empty for a text field
	QString contentType;
	QByteArray data;
	bool isFile = false;
};

// The parts of a multipart/form-data body in their order, with contentType
// the request's header (it names the boundary); empty when it is none.
QList<FormPart> multipartParts(const QByteArray &body, const QByteArray &contentType);

// The back end's own answer to an output-quality request; nullopt for another path.
std::optional<ScriptedReply> output_quality_answer(const ReceivedRequest &r);

class Backend {
public:
	// The most bytes a request body may have: a contact-us form (20 MiB of
	// attachments and the form around them), and any other request. A longer
	// one is refused 413 from its Content-Length, before it is read; one
	// without a length (chunked) 411.
	static constexpr qint64 k_upload_body_limit = 21 * 1024 * 1024;
	static constexpr qint64 k_json_body_limit = 256 * 1024;

	explicit Backend(const QByteArray &key = testGatewayKey());
	~Backend();
	Backend(const Backend &) = delete;
	Backend &operator=(const Backend &) = delete;

	// The port, 0 when it cannot listen. With a data folder it listens on
	// the port of its last run when that is free (what the studio keeps
	// names the address), else on one the system picks, and the folder
	// records the port it took.
	int start();
	void stop();
	QString baseUrl() const; // "http://127.0.0.1:<port>"
	static QString baseUrlOf(int port);

	// ---- Start-up batch ----
	// The application-init record ("<sync service>/appInit", production and
	// development path) answers this object; until one is set, the country
	// of the language the studio sends (Accept-Language), else this
	// machine's: {"gcc":"US"} for "en-US".
	static QString appInitPath(bool dev = false);
	void setAppInitData(const QJsonObject &data);
	// The global configuration ("/gpop/v1/connections.json") answers this
	// document; until one is set, the content folder's, else one of version 6.
	static QString gpopPath();
	void setGpopData(const QJsonObject &document);
	// Twitch's ingest list, answered without a signature (Twitch's own API
	// signs nothing); two servers at first.
	static constexpr const char *k_twitch_ingests_path = "/twitch/ingests";
	void setTwitchIngests(const QJsonObject &ingests);

	// ---- Gateway (below "/velto_pc") ----
	// The update check ("<sync service>/app/update/latest", both the
	// production and the development path) answers this object.
	static QString updateCheckPath(bool dev = false);
	// "/velto_pc/velto-log-api/log/action", answered {"code":0}.
	static QString gatewayActionPath();
	void setUpdateInfo(const QJsonObject &info);
	// The launch wizard's banner list ("<sync service>/pc-banner"), signed
	// with the back end's key, which the service settings name as the
	// banner request key: the content folder's banners, else 404.
	static QString bannerPath(bool dev = false);

	// ---- E-mail accounts (below the gateway's auth API) ----
	// POST sign-up {"email", "password", "nickname", "agreement"} and login
	// {"email", "password"} answer the user record with "authType" "email"
	// and a "QUIB_SES" cookie; GET of the session path answers a new token
	// for a session cookie the accounts know, else 401; PUT of the password
	// path {"oldPw", "newPw"} with a "QUIB_SES" cookie changes the password
	// of that session's account (see EmailAccounts::changePassword).
	// Production and development paths alike.
	static QString emailSignupPath(bool dev = false);
	static QString emailLoginPath(bool dev = false);
	static QString sessionPath(bool dev = false);
	static QString emailPasswordPath(bool dev = false);
	// GET with the query "email": {"code": 0} for an address of the
	// accounts (no mail is sent), else 400 {"code": 9010}.
	static QString passwordResetPath(bool dev = false);
	// POST of the log-out and sign-out paths with a "QUIB_SES" cookie: the
	// sign-in it names ends (EmailAccounts::logOut), {"code": 0}.
	static QString logoutPath(bool dev = false);
	static QString signoutPath(bool dev = false);
	// What the users make is kept in this folder from now on (see
	// data-folder.h): the custom destinations ("destinations.json") and the
	// addresses of earlier runs ("address.json"). The e-mail accounts are
	// useAccountsFile's; the cloud B2B service's sign-ins and lives. False
	// (with why) when the folder cannot be made or
	// another back end holds it. A file of it that is no store of this
	// version is named in damaged: it is left as it is, and the requests of
	// what it holds are refused until it is mended.
	bool useDataFolder(const QString &path, QString *why = nullptr, QStringList *damaged = nullptr);
	// The addresses this back end's data folder had in earlier runs, which
	// the studio may still have in what it stored; the newest first. The
	// service settings name them as "[backend] former_base_urls".
	QStringList formerBaseUrls() const;
	// The accounts are kept in this file from now on (read first); without
	// a call they live in memory only. False (with why) when the file
	// exists but is no account store: sign-ups are then refused, and the
	// file is left as it is.
	bool useAccountsFile(const QString &path, QString *why = nullptr);
	EmailAccounts &accounts();
	// A test's own session: "QUIB_SES=<session>" names a valid sign-in of
	// the account of email from now on (made when there is none).
	bool signInAs(const QString &email, const QByteArray &session);
	// The accounts' custom streaming destinations (see destinations.h).
	Destinations &destinations();
	// The PBKDF2 rounds of the passwords the accounts set from now on, in
	// this file and any later one (EmailAccounts::k_password_iterations
	// unless set); each stored password keeps the count it was hashed with.
	void setPasswordIterations(int count);

	// Requests to path are checked with key instead of the back end's own
	// (the update check signs with the studio's back-end key).
	void setPathKey(const QString &path, const QByteArray &key);

	// ---- Scripts ----
	// A script answers any path (before the built-in answers). The answers to a path, in turn; the last one repeats. A path of the
	// form "/live/*/end" matches any one segment in place of the star. With
	// bodyContains, only requests whose body holds that text take them. The
	// latest script that matches answers.
	void script(const QString &path, const QList<ScriptedReply> &replies, const QByteArray &bodyContains = {});
	void clearScripts();
	// Unscripted starts answer videoSeq 101, 102, ... in the order they come.
	void setFirstVideoSeq(int seq);
	// A live with several channels ("/live/start") gets a relay of its own:
	// nginx on 127.0.0.1 takes the stream under a key made for the live and
	// pushes it to every channel of the request ("publishUrl" names it). It
	// ends with the live's end, a few seconds after its stream stops, or
	// with the back end. A test may fix the publish address instead: no
	// relay is made then.
	void setPublishUrl(const QString &url);
	// The relays running, and their processes.
	int relayCount() const;
	QList<qint64> relayProcessIds() const;
	// Starts the broker through which the back end tells the studio what
	// its relays do with each channel (see live-broker.h); the service
	// settings then name it. False (with why) when mosquitto cannot start.
	bool startLiveBroker(QString *why = nullptr);
	int liveBrokerPort() const;
	// The cloud B2B service (read from the data folder's backend.ini by the program).
	void setZrb2bSettings(const Zrb2bSettings &settings);
	// Requests whose answer is still held back (silent or delayed).
	int heldCount() const;

	// ---- Notices ----
	// What a GET of k_notice_path answers (status 200, a JSON array) unless
	// a script says otherwise; without an "X-velto-os" header it answers 500.
	// Until notices are set, the content folder's, else none.
	static constexpr const char *k_notice_path = "/veltopc/notice";
	void setNotices(const QJsonArray &notices);

	// ---- Cloud B2B services ----
	// A signed GET of a service's configuration path with a valid "QUIB_SES"
	// session answers the object set for its id (the support links of
	// "serviceSupportUrlPc" among the rest); without one 401
	// {"code": 11001}. Ids without one are another service's: 501.
	static QString zrb2bConfigPath(const QString &serviceId);
	void setZrb2bServiceConfig(const QString &serviceId, const QJsonObject &config);

	// ---- Laboratory ----
	// A signed GET with a valid session answers the lab catalogue: the one set, else the remote
	// chat's record with its package below k_lab_package_path. Packages
	// (GET, unsigned) are those set, else the content folder's
	// (files/laboratory/<name>); any other name is not found. The service
	// settings name this back end as the lab host.
	static constexpr const char *k_lab_catalogue_path = "/veltopc/laboratory/list";
	static constexpr const char *k_lab_package_path = "/veltopc/laboratory/package/";
	void setLabCatalogue(const QJsonArray &labs);
	// False for a name that is not one plain segment.
	bool setLabPackage(const QString &name, const QByteArray &zip);

	// ---- The studio's own content ----
	// Resource lists, their files and the product's pages, served unsigned
	// from a content folder (see content.h), and the service settings that
	// point the studio at them. No folder (the default): none of it.
	void setContentRoot(const QString &folder);

	// ---- Contact us ----
	// A signed multipart POST with a valid session ("attachedFiles" file parts, "replyEmailAddress",
	// "questionType", "serviceType", "question"): {"code": 0}, or 400 with
	// "code" 1001 for a reply address that is no address, 1203 for an
	// attachment of another type than bmp, jpg, gif, png, avi, mp4, mpv, mov,
	// txt or zip, 1200 for more than 5 attachments. A script answers first.
	static QString contactPath();

	// ---- Output quality ----
	// POSTed records of figures; a body that is not a JSON object gets 400.
	static constexpr const char *k_output_quality_path = "/velto/output/quality";
	// The signed records received there, in order.
	QList<QJsonObject> outputQualityRecords() const;

	// What the server answers request (as readRequest makes it from what
	// was sent; its signatureOk is judged here), recorded as received. A
	// held answer (delayed or silent) is returned as such, not waited for.
	// A request whose query, cookies or body cannot be read (see
	// request-reading.h) is answered 400 {"code": 400, "message": why}.
	ScriptedReply reply(const ReceivedRequest &request);

	QList<ReceivedRequest> requests() const;
	QList<ReceivedRequest> requestsTo(const QString &path) const;
	// Keeps only the latest count requests (0: all, the default, which tests
	// read); a program that runs for long sets a bound.
	void setRequestHistoryBound(int count);
	// How many requests were received since the start, and those of them
	// still kept that came after the first seen ones.
	qint64 receivedCount() const;
	QList<ReceivedRequest> requestsSince(qint64 seen) const;

	// Writes a service-settings file that points the studio here with this
	// back end's key (the Twitch ingest list included).
	bool writeServiceSettings(const QString &path) const;
	// The same, with the key under "pc_hmac_key" and another, wrong one as
	// the gateway key, and a request time-out.
	bool writeLiveServiceSettings(const QString &path, int timeoutMs) const;

private:
	struct Impl;
	std::unique_ptr<Impl> d;
};

} // namespace vto::backend
