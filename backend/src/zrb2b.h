#pragma once
// One cloud B2B service as the studio's back end answers it: its id and
// OAuth authorize page (signing in one of this back end's own accounts),
// the code-for-token exchange and its refresh, the join-login that makes the
// studio's login record, and the partner routes of the account's channel
// and its lives. Codes, states and tokens are random, short-lived, kept
// only as their SHA-256 and never logged. The lives (scheduled ones
// included) are kept in a file of the data folder like the other records:
// each change is written before it is answered, and a live id is never
// handed out twice, also across restarts.

#include <velto-backend/backend.h>
#include <velto-backend/email-accounts.h>

#include <QByteArray>
#include <QJsonObject>
#include <QMutex>
#include <QString>

#include <map>
#include <optional>

namespace vto::backend {

class Zrb2bService {
public:
	// Lifetimes, in seconds.
	static constexpr int k_state_life = 600;
	static constexpr int k_code_life = 120;
	static constexpr int k_access_life = 3600;
	static constexpr int k_refresh_life = 30 * 24 * 3600;
	// The lives one channel keeps at most; a further one is refused.
	static constexpr int k_max_lives_per_channel = 100;

	void configure(const Zrb2bSettings &settings);
	// Keeps the tokens it hands out (as their digests) in file, owner-only,
	// and reads back those still valid: a restart of the back end signs no
	// one out of the service. A file it cannot read is started anew.
	void useFile(const QString &file);
	// Keeps the lives in file from now on, read first (a missing file is
	// none). False (with why) when it exists but is no store of this
	// version: it is then left as it is, and the lives' requests are
	// answered 500 until it is mended.
	bool useLivesFile(const QString &file, QString *why = nullptr);
	Zrb2bSettings settings() const;
	QString serviceId() const;

	// The pages a browser asks for unsigned (the authorize form, the
	// pictures, the channel's and lives' links); nullopt for any other request.
	std::optional<ScriptedReply> pageAnswer(const ReceivedRequest &r, EmailAccounts &accounts,
						const QString &baseUrl);
	// A signed request of the sign-in or of the partner API; nullopt for
	// any other request.
	std::optional<ScriptedReply> answer(const ReceivedRequest &r, EmailAccounts &accounts, const QString &baseUrl);

	// The service's own configuration: its pictures, served unsigned by
	// pageAnswer, and its outro text.
	QJsonObject serviceConfig(const QString &baseUrl) const;

	// The one address the authorize page sends its codes to.
	static QString callbackUrl(const QString &baseUrl);

private:
	struct Grant {
		QString account;
		QString state;
		qint64 expires = 0;
	};
	struct Live {
		QString liveId;
		QString channelId;
		QString title;
		QString description;
		QString scope;
		QString reservedAt;
		QString status;
		QString streamKey;
	};

	std::optional<ScriptedReply> authorizePage(const ReceivedRequest &r, EmailAccounts &accounts,
						   const QString &baseUrl);
	std::optional<ScriptedReply> partnerAnswer(const ReceivedRequest &r, const QString &below,
						   EmailAccounts &accounts, const QString &baseUrl);
	// New tokens of account, written before they are handed out; nullopt
	// (and none made) when they could not be.
	std::optional<QJsonObject> tokensFor(const QString &account);
	QJsonObject liveObject(const Live &live, const QString &baseUrl) const;
	void dropExpired();
	bool saveGrants() const;
	bool saveLives() const;

	mutable QMutex mutex;
	Zrb2bSettings config;
	// Keyed by the SHA-256 of the secret.
	std::map<QByteArray, qint64> states;
	std::map<QByteArray, Grant> codes;
	std::map<QByteArray, Grant> accessTokens;
	std::map<QByteArray, Grant> refreshTokens;
	QString grantsFile;
	std::map<QString, Live> lives;
	int liveCounter = 0;
	QString livesFile;
	bool livesReadable = true;
};

} // namespace vto::backend
