#pragma once
// A fake of the AfreecaTV pages and web endpoints the studio reads, on
// 127.0.0.1 in the test's process.
//
// Channels are told apart by their login cookie: a request whose "Cookie"
// header is not one channel's own gets the signed-out answer of its route
// (the script redirect to the login page, or 401, as scripted). The main
// page carries the channel's stream key and broadcast password in the
// script statements the service writes; the dashboard answers the
// channel's broadcast settings, and its POST stores the form. Every route
// can be scripted to fail, and every request is journaled with its method,
// path, query, headers and decoded form.
//
// Routes (paths below baseUrl()):
//   GET  /script/locale/<locale>/broad_category.js   the category script
//   GET  /api/v1/dashboard/broad_info                the dashboard data
//   POST /api/v1/dashboard/broad_info                the dashboard update
//   GET  /dashboard/broad_info                       the main page (key, password)
//   GET  /api/get_private_info.php                   the user information
//   GET  /api/<user id>/station                      the nickname
//   GET  /afreeca/login.php                          the login page
//   POST /afreeca/login.php                          its form: the login cookies
//                                                    set, back to "request_uri"
//   GET  /avatar/<user id>.png                       the profile picture

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <memory>

namespace vto::services {

// The route names faults and signed-out answers are scripted by.
namespace afreeca_route {
inline const QString categories = QStringLiteral("categories");
inline const QString dashboard = QStringLiteral("dashboard");
inline const QString update = QStringLiteral("update");
inline const QString mainPage = QStringLiteral("mainPage");
inline const QString userInfo = QStringLiteral("userInfo");
inline const QString nickname = QStringLiteral("nickname");
inline const QString login = QStringLiteral("login");
} // namespace afreeca_route

struct AfreecaChannel {
	QString userId;
	QString cookie; // the "Cookie" header its requests carry, as sent
	QString nickname;
	QString streamKey; // the main page's STREAMKEY (without the user id)
	QString password;  // the main page's BROADPW; empty: none
	// The dashboard's values.
	QString title;
	QString category;
	QString rtmpServer;
	QString hashtags;
	QString broadGrade = QStringLiteral("0");
	QString broadHidden = QStringLiteral("0");
	QString broadTuneOut = QStringLiteral("0");
	QString paidPromotion = QStringLiteral("0");
	// "profile_image" of the user information; empty: this fake's picture of the channel.
	QString profileImage;
};

// A scripted answer for the next requests of one route; a default one is a
// 200 with an empty body.
struct AfreecaFault {
	int status = 0;       // this status (200 when 0) ...
	QByteArray body;      // ... with this body (empty when null)
	bool notJson = false; // a 200 whose body is not JSON
	int times = 1;        // requests it takes; -1: all of them
};

// What a request with a cookie of no channel gets.
enum class AfreecaSignedOut {
	LoginRedirect, // 200, "<script>location.href='<login page>...';</script>"
	Unauthorized,  // 401 with an empty body
};

// What the login page does once shown, as a user would.
enum class AfreecaSignIn {
	SignsIn,     // the form is sent for the channel: its cookies set, back to "request_uri"
	SignedOut,   // back to "request_uri" with no login cookie (the user gave up)
	ForgedState, // signs in, but returns with another "state" than the one sent
	Waits,       // nothing is sent
};

struct AfreecaSeenRequest {
	QString route;  // one of afreeca_route, or "other"
	QString method; // "GET", "POST"
	QString path;   // decoded
	QUrlQuery query;
	QMap<QString, QByteArray> headers; // lower-case names
	QByteArray body;
	QMap<QString, QString> form; // the body decoded as a form, for a POST
	QString userId;              // whose cookie it carried; empty when none matched
	int status = 0;              // what the fake answered
};

class FakeAfreecaTV {
public:
	FakeAfreecaTV();
	~FakeAfreecaTV();

	bool start();
	void stop();
	QString baseUrl() const; // "http://127.0.0.1:<port>"
	// The login page the signed-out redirect names (http, on this fake).
	QString loginPageUrl() const;

	// A channel added again replaces the one of its user id.
	void addChannel(const AfreecaChannel &channel);
	// The channel as the fake holds it now (a saved form changes it).
	AfreecaChannel channel(const QString &userId) const;

	// The category script of a locale ("ko_KR", "en_US"); without one the
	// fake answers a small tree of its own, named in that locale.
	void setCategoryScript(const QString &locale, const QByteArray &script);
	// The tree the fake answers without a script: top level "00040000"
	// (games) with the child "00040019" (League of Legends), and "00130000"
	// (talk / cam) without children.
	static QByteArray defaultCategoryScript(const QString &locale);
	// The main page of a channel as sent, in place of the one made from its key and password.
	void setMainPage(const QString &userId, const QByteArray &html);
	// "result" of the next update answers (1 by default), once each; after
	// them the update answers 1 again. A result other than 1 stores nothing.
	void scriptUpdateResults(const QList<int> &results);
	void setSignedOutAnswer(const QString &route, AfreecaSignedOut answer);
	// What the login page does, for the channel of that user id.
	void setSignIn(const QString &userId, AfreecaSignIn behaviour);
	// Faults of a route apply in the order given, before anything else.
	void fail(const QString &route, const AfreecaFault &fault);

	QList<AfreecaSeenRequest> requests() const;
	// The requests of one route, in order.
	QList<AfreecaSeenRequest> requests(const QString &route) const;

	// The [afreecatv] settings group pointing every AfreecaTV address here.
	QByteArray settingsText() const;
	// Writes settingsText into path, after what the file holds when append.
	bool writeSettings(const QString &path, bool append = false) const;

private:
	struct Impl;
	std::unique_ptr<Impl> d;
};

} // namespace vto::services
