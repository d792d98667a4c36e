#include "VTOAPIAfreecaTV.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/common/service-request.hpp"
#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>
#include <host-api/language-match.h>
#include <host-api/net-url-values.h>
#include <libjournal/journal.h>

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

namespace {

constexpr const char *k_afreeca_module = "Platform/afreecaTV";
const QString k_afreeca_korean_languages = QStringLiteral("ko;q=0.9,en;q=0.8,zh;q=0.7,ja;q=0.6");

using Request = vto::http::Request;

// A key or password as a debug line may show it: never any of its characters.
QByteArray afreeca_hidden(const QString &secret)
{
	return secret.isEmpty() ? QByteArray("(empty)") : QByteArray("****");
}

// Without a platform there is no cookie to sign in with: nothing is sent,
// and the caller hears of it as of a failed request.
bool afreeca_has_platform(const VTOPlatformAfreecaTV *platform, const char *operation, const QObject *receiver,
			  const VTOAPIAfreecaTV::FailedCallback &onFailed)
{
	if (platform)
		return true;
	log_error(false, k_afreeca_module, __FILE__, __LINE__, "%s without a platform; not sent", operation);
	vto::service::Call call;
	call.receiver = receiver;
	call.mainThread = true;
	call.fail = onFailed;
	vto::service::failWithoutSending(call, QNetworkReply::UnknownNetworkError);
	return false;
}

Request afreeca_request(const VTOPlatformAfreecaTV *platform, const QObject *receiver,
			const VTOAPIAfreecaTV::SucceedCallback &onSucceed,
			const VTOAPIAfreecaTV::FailedCallback &onFailed, bool keepKoreanLanguage = false)
{
	Request request(Request::ExcludeDefaultHeaders);
	VTOAPIAfreecaTV::configDefaultRequest(platform, request, receiver, onSucceed, onFailed, keepKoreanLanguage);
	return request;
}

} // namespace

VTOAPIAfreecaTV::VTOAPIAfreecaTV(QObject *parent) : QObject(parent) {}

void VTOAPIAfreecaTV::configDefaultRequest(const VTOPlatformAfreecaTV *platform, vto::http::Request &request,
					   const QObject *receiver, const SucceedCallback &onSucceed,
					   const FailedCallback &onFailed, bool keepKoreanLanguage)
{
	// The calling channel's own login: two AfreecaTV channels never share one.
	const QString cookie = platform ? platform->getChannelCookie() : QString();
	// A line break would end the header and start one of the text's choosing.
	if (cookie.contains(QLatin1Char('\r')) || cookie.contains(QLatin1Char('\n')))
		log_error(false, k_afreeca_module, __FILE__, __LINE__,
			  "the channel's cookie holds a line break; sent without it");
	else if (!cookie.isEmpty())
		request.rawHeader("Cookie", cookie.toUtf8());
	// Korean first, as the service's own site asks; an English UI asks in its
	// language, except where the caller keeps the Korean list (the dashboard).
	const bool english = !keepKoreanLanguage && vto_is_match_current_language(QLocale::English);
	const QString languages = english ? vto_get_current_accept_language() : k_afreeca_korean_languages;
	request.rawHeader("Accept-Language", languages.toUtf8());
	request.id(QStringLiteral("afreecaTV"));
	// Its callers tell their own failures.
	vto::service::Call call;
	call.receiver = receiver;
	call.mainThread = true;
	call.ok = onSucceed;
	call.fail = onFailed;
	call.timeoutMs = VELTO_NET_REQUEST_TIMEOUT();
	vto::service::frame(request, call);
}

void VTOAPIAfreecaTV::requestCategoryList(const VTOPlatformAfreecaTV *platform, const QObject *receiver,
					  const SucceedCallback &onSucceed, const FailedCallback &onFailed)
{
	log_info(false, k_afreeca_module, __FILE__, __LINE__, "requestCategoryList start");
	if (!afreeca_has_platform(platform, "requestCategoryList", receiver, onFailed))
		return;
	const QString locale =
		vto_is_match_current_language(QLocale::English) ? QStringLiteral("en_US") : QStringLiteral("ko_KR");
	Request request = afreeca_request(platform, receiver, onSucceed, onFailed);
	request.method(Request::Get).url(QUrl(g_vtoAfreecaTVCategories().arg(locale))).withLog();
	vto::service::send(request);
}

void VTOAPIAfreecaTV::requestDashboradData(const VTOPlatformAfreecaTV *platform, const QObject *receiver,
					   const SucceedCallback &onSucceed, const FailedCallback &onFailed)
{
	log_info(false, k_afreeca_module, __FILE__, __LINE__, "requestDashboradData start");
	if (!afreeca_has_platform(platform, "requestDashboradData", receiver, onFailed))
		return;
	Request request = afreeca_request(platform, receiver, onSucceed, onFailed, true);
	request.method(Request::Get).url(QUrl(g_vtoAfreecaTVDashboard())).withLog();
	vto::service::send(request);
}

void VTOAPIAfreecaTV::requestMainHtml(const VTOPlatformAfreecaTV *platform, const QObject *receiver,
				      const SucceedCallback &onSucceed, const FailedCallback &onFailed)
{
	log_info(false, k_afreeca_module, __FILE__, __LINE__, "requestMainHtml start");
	if (!afreeca_has_platform(platform, "requestMainHtml", receiver, onFailed))
		return;
	Request request = afreeca_request(platform, receiver, onSucceed, onFailed);
	request.method(Request::Get).url(QUrl(g_vtoAfreecaTVMainHtml())).withLog();
	vto::service::send(request);
}

void VTOAPIAfreecaTV::requestUsersInfoAndChannel(const VTOPlatformAfreecaTV *platform, const QObject *receiver,
						 const SucceedCallback &onSucceed, const FailedCallback &onFailed)
{
	log_info(false, k_afreeca_module, __FILE__, __LINE__, "requestUsersInfoAndChannel start");
	if (!afreeca_has_platform(platform, "requestUsersInfoAndChannel", receiver, onFailed))
		return;
	Request request = afreeca_request(platform, receiver, onSucceed, onFailed);
	request.method(Request::Get).url(QUrl(g_vtoAfreecaTVChannelInfo())).withLog();
	vto::service::send(request);
}

void VTOAPIAfreecaTV::requestUsersNickName(const VTOPlatformAfreecaTV *platform, const QString &userId,
					   const QObject *receiver, const SucceedCallback &onSucceed,
					   const FailedCallback &onFailed)
{
	log_info(false, k_afreeca_module, __FILE__, __LINE__, "requestUsersNickName start");
	if (!afreeca_has_platform(platform, "requestUsersNickName", receiver, onFailed))
		return;
	const QString encodedId = vto::service::pathSegment(userId);
	Request request = afreeca_request(platform, receiver, onSucceed, onFailed);
	request.method(Request::Get).url(QUrl(g_vtoAfreecaTVUserNick().arg(encodedId)));
	VTOAPICommon::maskingUrlKeys(request, {encodedId, userId});
	vto::service::send(request);
}

void VTOAPIAfreecaTV::updateLiveInfo(const VTOPlatformAfreecaTV *platform, const QObject *receiver,
				     const QString &title, const SucceedCallback &onSucceed,
				     const FailedCallback &onFailed)
{
	log_info(false, k_afreeca_module, __FILE__, __LINE__, "updateLiveInfo start");
	if (!afreeca_has_platform(platform, "updateLiveInfo", receiver, onFailed))
		return;
	const AfreecaTVBroadcastInfo &info = platform->getLiveInfo();
	const QHash<QString, QString> form{
		{QStringLiteral("work"), QStringLiteral("setDashboardInfo")},
		{QStringLiteral("broad_pwd_chk"), info.hasPassword ? QStringLiteral("1") : QStringLiteral("0")},
		{QStringLiteral("access_code"), info.password},
		{QStringLiteral("category"), info.categoryNo},
		{QStringLiteral("title"), title},
		{QStringLiteral("hashtags"), info.hashtags},
		{QStringLiteral("broad_grade"), info.broadGrade},
		{QStringLiteral("broad_hidden"), info.broadHidden},
		{QStringLiteral("broad_tune_out"), info.broadTuneOut},
		{QStringLiteral("paid_promotion"), info.paidPromotion},
	};
	Request request = afreeca_request(platform, receiver, onSucceed, onFailed);
	request.method(Request::Post).url(QUrl(g_vtoAfreecaTVUpdate())).form(form).withLog();
	vto::service::send(request);
}

QString VTOAPIAfreecaTV::getFirstMatch(const QString &text, const QString &pattern)
{
	const QString result = afreecatv_replies::firstMatch(text, pattern);
	// The matches carry the stream key and the password.
	log_debug(false, k_afreeca_module, __FILE__, __LINE__, "compareS %s", afreeca_hidden(result).constData());
	return result;
}

QString VTOAPIAfreecaTV::getQuotedValue(const QString &text)
{
	return afreecatv_replies::quotedValue(text);
}

void VTOAPIAfreecaTV::parseStreamKeyAndPassword(const QString &html, QString &streamKey, QString &password)
{
	if (html.isEmpty())
		return;
	afreecatv_replies::readStreamKeyAndPassword(html, streamKey, password);
	// Held as secrets from here on, whoever logs them later.
	vto_log_add_secret(streamKey.toStdString());
	vto_log_add_secret(password.toStdString());
	log_debug(false, k_afreeca_module, __FILE__, __LINE__, "VTOAPIAfreecaTV streamKey:%s password:%s",
		  afreeca_hidden(streamKey).constData(), afreeca_hidden(password).constData());
}

void VTOAPIAfreecaTV::parseCategoryList(VTOPlatformAfreecaTV *platform, const QString &script)
{
	bool parsed = false;
	std::vector<AfreecaTVCategory> nodes = afreecatv_replies::readCategoryScript(script, &parsed);
	if (!parsed) {
		log_error(false, k_afreeca_module, __FILE__, __LINE__,
			  "parseCategoryList failed, the script is not JSON; categories kept");
		return;
	}
	if (nodes.empty() || !platform) {
		log_info(false, k_afreeca_module, __FILE__, __LINE__,
			 "parseCategoryList: no categories; categories kept");
		return;
	}
	platform->m_categories = std::move(nodes);
}

void VTOAPIAfreecaTV::parseCategoryArray(const QJsonArray &array, std::vector<AfreecaTVCategory> &nodes)
{
	afreecatv_replies::readCategoryArray(array, nodes);
}

bool VTOAPIAfreecaTV::findCategoryPath(const QString &categoryNo, QStringList &path,
				       const std::vector<AfreecaTVCategory> &nodes)
{
	return afreecatv_replies::findCategoryPath(categoryNo, path, nodes);
}

QString VTOAPIAfreecaTV::getCategoryPathText(const VTOPlatformAfreecaTV *platform, const QString &categoryNo)
{
	if (!platform)
		return {};
	QStringList path;
	if (!findCategoryPath(categoryNo, path, platform->m_categories))
		return {};
	return path.join(QStringLiteral(" > "));
}
