#pragma once
// The AfreecaTV web client. AfreecaTV is reached through its own pages and
// web endpoints, signed in with the channel's login cookie; the stream key,
// the broadcast password and the category tree are read out of page and
// script text. Each request operation works for the platform it is given:
// its cookie goes with the request, and the parsers read and write that
// platform's state. Callbacks run at most once, on the main thread, and not
// at all once the receiver is gone or the application is exiting.

#include "VTOPlatformApi/afreecatv/VTOPlatformAfreecaTV.h"

#include <libwebfetch/request.h>

#include <QByteArray>
#include <QJsonArray>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class VTOAPIAfreecaTV : public QObject {
	Q_OBJECT
public:
	using SucceedCallback = std::function<void(const QByteArray &body)>;
	using FailedCallback =
		std::function<void(int statusCode, const QByteArray &body, QNetworkReply::NetworkError error)>;

	explicit VTOAPIAfreecaTV(QObject *parent = nullptr);

	// ---- The request frame ----
	// The platform's cookie, the accept-language (Korean first unless the
	// application speaks English and keepKoreanLanguage is false), the
	// time-out, the id and the guarded callbacks. Does not send.
	static void configDefaultRequest(const VTOPlatformAfreecaTV *platform, vto::http::Request &request,
					 const QObject *receiver, const SucceedCallback &onSucceed,
					 const FailedCallback &onFailed, bool keepKoreanLanguage = false);

	// ---- Requests (each returns at once) ----
	static void requestCategoryList(const VTOPlatformAfreecaTV *platform, const QObject *receiver,
					const SucceedCallback &onSucceed, const FailedCallback &onFailed);
	static void requestDashboradData(const VTOPlatformAfreecaTV *platform, const QObject *receiver,
					 const SucceedCallback &onSucceed, const FailedCallback &onFailed);
	static void requestMainHtml(const VTOPlatformAfreecaTV *platform, const QObject *receiver,
				    const SucceedCallback &onSucceed, const FailedCallback &onFailed);
	static void requestUsersInfoAndChannel(const VTOPlatformAfreecaTV *platform, const QObject *receiver,
					       const SucceedCallback &onSucceed, const FailedCallback &onFailed);
	static void requestUsersNickName(const VTOPlatformAfreecaTV *platform, const QString &userId,
					 const QObject *receiver, const SucceedCallback &onSucceed,
					 const FailedCallback &onFailed);
	// POSTs the dashboard form built from the platform's live information and title.
	static void updateLiveInfo(const VTOPlatformAfreecaTV *platform, const QObject *receiver, const QString &title,
				   const SucceedCallback &onSucceed, const FailedCallback &onFailed);

	// ---- Scraping ----
	// The key and the password of the main page; an empty page leaves both
	// as they are, a page without them empties both.
	static void parseStreamKeyAndPassword(const QString &html, QString &streamKey, QString &password);
	// Replaces the platform's tree with the script's, unless the script does
	// not parse or its tree is empty.
	static void parseCategoryList(VTOPlatformAfreecaTV *platform, const QString &script);
	// Names from the root to the category, joined with " > "; empty when not found.
	static QString getCategoryPathText(const VTOPlatformAfreecaTV *platform, const QString &categoryNo);

	// ---- Building blocks ----
	// The whole first match of pattern (quantifiers lazy unless marked greedy).
	static QString getFirstMatch(const QString &text, const QString &pattern);
	// The text between the first and the second apostrophe.
	static QString getQuotedValue(const QString &text);
	static void parseCategoryArray(const QJsonArray &array, std::vector<AfreecaTVCategory> &nodes);
	// Depth-first, a node before its children; on success path holds the
	// names from the root down, else it is unchanged.
	static bool findCategoryPath(const QString &categoryNo, QStringList &path,
				     const std::vector<AfreecaTVCategory> &nodes);
};
