/*
 * Turns the bytes of server answers into small records, with no state kept between calls. The
 * readers share object_of, which reduces a body to a JSON object or nothing. The sign-in, token,
 * join, user-info and refresh readers report a reason when they refuse an answer, while the
 * remaining ones fall back to empty or zero fields. readJoin hands a plain 200 on to readSignIn,
 * so both accept the same sign-in record.
 */
#include "VTOLoginReplies.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QVariant>

namespace login_replies {

namespace {

constexpr qint64 k_terms_needed = 10000;

// An empty body or broken JSON fails the parse; "[]" parses but is refused because it is an array.
std::optional<QJsonObject> object_of(const QByteArray &body)
{
	QJsonParseError error{};
	const QJsonDocument document = QJsonDocument::fromJson(body, &error);
	if (error.error != QJsonParseError::NoError || !document.isObject())
		return std::nullopt;
	return document.object();
}

QString status_reason(int status)
{
	return QStringLiteral("the answer's status is %1, not 200").arg(status);
}

} // namespace

SignIn readSignIn(int status, const QByteArray &body)
{
	if (status != 200)
		return {std::nullopt, status_reason(status)};
	std::optional<QJsonObject> object = object_of(body);
	if (!object)
		return {std::nullopt, QStringLiteral("the answer is no JSON object")};
	// toString gives an empty text for a missing or non-text value, so a token of 42 is refused
	// just like an absent one.
	if (object->value(QLatin1String("token")).toString().isEmpty())
		return {std::nullopt, QStringLiteral("the answer holds no session token")};
	return {std::move(object), QString()};
}

AccessToken readAccessToken(int status, const QByteArray &body)
{
	if (status != 200)
		return {QString(), status_reason(status)};
	const std::optional<QJsonObject> object = object_of(body);
	if (!object)
		return {QString(), QStringLiteral("the answer is no JSON object")};
	const QString token = object->value(QLatin1String("access_token")).toString();
	if (token.isEmpty())
		return {QString(), QStringLiteral("the answer holds no access token")};
	return {token, QString()};
}

JoinAnswer readJoin(int status, const QByteArray &body)
{
	// Only 202 with the number 10000 asks for the terms. A 202 with another code, or with "10000"
	// as text, falls through to the status failure below.
	if (status == 202) {
		const QJsonValue code = object_of(body).value_or(QJsonObject()).value(QLatin1String("code"));
		if (code.isDouble() && code.toInteger() == k_terms_needed)
			return {Join::TermsNeeded, std::nullopt, QString()};
	}
	if (status != 200)
		return {Join::Failed, std::nullopt, status_reason(status)};
	// The status is 200 by now, so only the body can make this fail.
	SignIn signIn = readSignIn(status, body);
	if (!signIn.record)
		return {Join::Failed, std::nullopt, signIn.reason};
	return {Join::SignedIn, std::move(signIn.record), QString()};
}

QString recordText(const QJsonObject &record, const char *key)
{
	const QJsonValue value = record.value(QLatin1String(key));
	if (value.isDouble())
		return QString::number(value.toInteger());
	// A missing field gives an empty text, and true reads as "true".
	return value.toVariant().toString();
}

UserInfo readUserInfo(const QByteArray &body)
{
	std::optional<QJsonObject> object = object_of(body);
	if (!object)
		return {std::nullopt, QString(), QString(), QStringLiteral("the user info answer is no JSON object")};
	UserInfo info;
	// The codes are copied out before the object is moved into the record. A missing code stays
	// empty and does not make the answer fail.
	info.userCode = recordText(*object, "userCode");
	info.hashedUserCode = recordText(*object, "hashedUserCode");
	info.record = std::move(object);
	return info;
}

Refresh readRefresh(const QByteArray &body)
{
	std::optional<QJsonObject> object = object_of(body);
	// isString lets an empty token pass, unlike readSignIn, but refuses a number or null.
	if (!object || !object->value(QLatin1String("token")).isString())
		return {std::nullopt, QStringLiteral("the refresh answer holds no token")};
	return {std::move(object), QString()};
}

// Works for a body that is no JSON too, such as an HTML error page: the code is then 0 and both
// texts are empty. A code given as text also reads as 0.
Failure readFailure(const QByteArray &body)
{
	const QJsonObject object = object_of(body).value_or(QJsonObject());
	return {object.value(QLatin1String("code")).toInteger(), object.value(QLatin1String("error")).toString(),
		object.value(QLatin1String("message")).toString()};
}

ServiceToken readServiceToken(const QByteArray &body)
{
	// The whole object is kept beside the picked fields, and an empty accessToken is the sign of
	// an unusable answer. expiresIn stays 0 when the field is absent or not a number.
	ServiceToken token;
	token.object = object_of(body).value_or(QJsonObject());
	token.accessToken = token.object.value(QLatin1String("access_token")).toString();
	token.refreshToken = token.object.value(QLatin1String("refresh_token")).toString();
	token.expiresIn = token.object.value(QLatin1String("expires_in")).toInteger();
	return token;
}

QString readAuthorizeUrl(const QByteArray &body)
{
	return object_of(body).value_or(QJsonObject()).value(QLatin1String("oauthAuthorizeUrl")).toString();
}

QJsonObject readServiceConfig(const QByteArray &body)
{
	// Broken JSON or an array gives an empty object here, without a reason.
	return QJsonDocument::fromJson(body).object();
}

} // namespace login_replies
