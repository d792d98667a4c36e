// The sign-in and user-info answers: the code-for-token exchange, the
// gateway's sign-in and join answers, the user's record, the token refresh,
// a failure's fields and the cloud B2B service's token. One input feeds every
// reader, under each status the callers see.

#include "fuzz-support.h"

#include "../../velto-ui/velto-login/VTOLoginReplies.h"

#include <QJsonDocument>
#include <QUrl>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	vto::fuzz::quiet();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	using namespace login_replies;
	const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
	for (const int status : {200, 202, 401, 500}) {
		// A record or a reason, never both and never neither.
		const SignIn signIn = readSignIn(status, body);
		if (signIn.record.has_value() == !signIn.reason.isEmpty())
			__builtin_trap();
		if (signIn.record &&
		    (status != 200 || signIn.record->value(QLatin1String("token")).toString().isEmpty()))
			__builtin_trap();
		const AccessToken token = readAccessToken(status, body);
		if (token.token.isEmpty() == token.reason.isEmpty())
			__builtin_trap();
		const JoinAnswer join = readJoin(status, body);
		if ((join.outcome == Join::SignedIn) != join.record.has_value())
			__builtin_trap();
		if (join.outcome == Join::Failed && join.reason.isEmpty())
			__builtin_trap();
		if (join.outcome == Join::TermsNeeded && status != 202)
			__builtin_trap();
		if (join.outcome == Join::SignedIn && !signIn.record)
			__builtin_trap();
	}
	const UserInfo info = readUserInfo(body);
	if (info.record.has_value() == !info.reason.isEmpty())
		__builtin_trap();
	if (info.record && info.userCode != recordText(*info.record, "userCode"))
		__builtin_trap();
	const Refresh refresh = readRefresh(body);
	if (refresh.record && !refresh.record->value(QLatin1String("token")).isString())
		__builtin_trap();
	(void)readFailure(body);
	const ServiceToken service = readServiceToken(body);
	if (!service.object.isEmpty() && !info.record)
		__builtin_trap();
	(void)QUrl(readAuthorizeUrl(body)).host();
	(void)readServiceConfig(body);
	return 0;
}
