#pragma once
// Host front-end services: configuration paths, text translation, the error
// handler and the sink through which modal alerts pass.

#include "host-api/alert-sink.h"
#include "host-api/source-names.h"

#include <QByteArray>
#include <QDataStream>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstddef>
#include <functional>

class QWidget;

using vto_config_path_cb = int (*)(char *buffer, size_t size, const char *name);
using vto_translate_cb = const char *(*)(const char *key);

// Builds configuration paths exactly as the front end does.
void vto_set_config_path(vto_config_path_cb cb);
int vto_get_config_path(char *buffer, size_t size, const char *name);
// The builder set last (null for none), so that a caller can put it back.
vto_config_path_cb vto_get_config_path_cb();
// The full path of a name under the per-user configuration folder, as the
// front end builds it; empty when it cannot be built.
QString vto_get_user_path(const QString &name);
// A path below the configuration folder written relative to it, as settings
// that travel with scene collections keep it; any other path as it is.
QString vto_get_relative_config_path(const QString &path);

// Whether a live, a recording, the virtual camera or any other output runs,
// as the front end's callback table answers; false without a table.
bool vto_is_output_actived();
// Whether the network is reachable, as the front end's callback table
// answers; without a table, as the system's network service reports it.
bool vto_get_network_state();
// Whether a request to url can be made: always to this machine (a local
// back end answers whatever the system says of the network), else as
// vto_get_network_state says.
bool vto_network_reaches(const QString &url);
// The same for the back end of the service settings.
bool vto_backend_reachable();

void vto_set_translate_cb(vto_translate_cb cb);
// The translation of a key, or the key itself.
const char *vto_translate(const char *key);

// The country part of the user's language ("US" of "en-US"); the language
// part is vto_get_current_language_short_str (source-names.h).
QString vto_get_current_country_short_str();
// The country code the back end reported for the user: kept for the host
// and written with every later log record (global field "gcc"). Until it is
// set, records carry none and vto_get_gcc is empty.
void vto_set_gcc(const QString &code);
QString vto_get_gcc();
// A personal value (a name, an e-mail address, an id) as a log may show
// it: the first and the last character kept, the rest starred.
QString vto_masking_person_info(const QString &value);

// API keys and custom error names of the error tables.
inline constexpr const char VTOErrApiKey_OutputStream[] = "OutputStream";
inline constexpr const char VTOErrApiKey_OutputRecord[] = "OutputRecord";
inline constexpr const char VTOErrCustomKey_OutputRecordFailed[] = "OutputRecordFailed";
// Custom error names of the live-information requests; each is a row of the
// table's "default" section, its text's %1 the channel's display name.
inline constexpr const char VTOErrCustomKey_StartLiveFailed_Single[] = "StartLiveFailed_Single";
inline constexpr const char VTOErrCustomKey_StartLiveFailed_Multi[] = "StartLiveFailed_Multi";
inline constexpr const char VTOErrCustomKey_LoadLiveInfoFailed[] = "LoadLiveInfoFailed";
inline constexpr const char VTOErrCustomKey_UpdateLiveInfoFailed[] = "UpdateLiveInfoFailed";
// The service did not take the update (an error page or a refusal of its own).
inline constexpr const char VTOErrCustomKey_UpdateLiveInfoFailedNoService[] = "UpdateLiveInfoFailedNoService";
inline constexpr const char VTOErrCustomKey_StartRehearsalFailed[] = "StartRehearsalFailed";
inline constexpr const char VTOErrCustomKey_UploadImageFailed[] = "UploadImageFailed";
// Error phase of the login requests: rows of the tables marked "phase":
// "login" match only in it.
inline constexpr const char VTOErrPhaseLogin[] = "login";
// Error phase of a channel's own requests while going live (the tables'
// rows without a phase match in it).
inline constexpr const char VTOErrPhaseChannel[] = "channel";
// Error phase of the refreshes of the channels area.
inline constexpr const char VTOErrPhaseDashBoard[] = "dashboard";

// Turns error codes into texts and alerts.
class VTOErrorHandler {
public:
	struct ExtraData {
		// "lastError" is added to the text as a detail; "arg_lastError"
		// (with "hasErrorCode" = "1") fills the text's %1.
		QMap<QString, QString> args;
		// The failing output, for the log.
		QString outputLabel;
		// VTOErrPhaseLogin, or empty.
		QString phase;
		// The path of the request that failed (no query: it may carry secrets).
		QString urlPath;
		// The name of the failed request ("YouTube Get /liveStreams"), for the log.
		QString requestName;
		// Named values the caller hands on with the record (a service's
		// "requestType"); they reach RetData::extraValues as given.
		QMap<QString, QString> extraValues;
		// The display names of the platforms the failure concerns.
		QStringList platforms;
	};
	// What a failed request brought back.
	struct NetworkData {
		int statusCode = 0;
		// QNetworkReply::NetworkError.
		int networkError = 0;
		QByteArray body;
		// Where the request went: a back end of ours that does not answer is
		// told apart from a network that is down. Never logged (it may carry
		// secrets in its query).
		QUrl url;
	};
	static constexpr int k_no_error_code = -1;
	// Codes of the services' rows that callers test.
	static constexpr int k_code_network_failure = 10000;
	// The request succeeded: there is nothing to show.
	static constexpr int k_code_nothing_to_show = 10001;
	static constexpr int k_code_expired_login = 10002;
	static constexpr int k_code_no_channel = 32001;
	// The code of the "TempErrorTryAgain" text.
	static constexpr int k_code_temp_error = 30025;
	static constexpr int k_error_type_expired_login = 0;
	static constexpr int k_error_type_default = -1;

	struct RetData {
		// True when a text of the tables matched the error.
		bool isExactMatch = false;
		// 0 none, 1 network (no answer), 2 the server answered an error.
		int errorKind = 0;
		// The back end's "code" of the answer; k_velto_token_expired when
		// the session token expired.
		int veltoCode = 0;
		// The answer's "resultCode"; k_result_no_schedule when a service
		// has no schedule to offer.
		int resultCode = -1;
		QString alertTitle;
		QString alertMsg;
		// QDialogButtonBox::StandardButton; 0 when nothing was shown.
		int clickedBtn = 0;
		// The buttons the table's row offers (QDialogButtonBox::StandardButtons);
		// 0 for OK alone.
		int buttons = 0;
		// The back end's own "code" of the answer (a number or its text),
		// 0 when it gave none; e.g. k_velto_terms_not_agreed.
		int backendCode = 0;
		// The error code of the table row that matched (or the code an alert
		// was asked for), k_no_error_code when none did: 0 would read as success.
		int errorCode = k_no_error_code;
		// k_error_type_expired_login when the failure means the login expired
		// (the back end's k_velto_token_expired), else k_error_type_default.
		int errorType = k_error_type_default;
		// What the record was built from, for printLog (not cached).
		int statusCode = 0;
		int networkError = 0;
		QString serviceName;
		QString urlPath;
		QString phase;
		QString requestName;
		// ExtraData::extraValues of the record's failure (not cached).
		QMap<QString, QString> extraValues;
		// True when the record is a failure to alert (getAlertString of a
		// request's network data); false for "nothing to show".
		bool alertFlag = false;
		// ExtraData::platforms (not cached).
		QStringList platforms;
	};
	static constexpr int k_velto_token_expired = 11001;
	static constexpr int k_result_no_schedule = 10000;
	// Back-end codes: the user has not agreed to the terms; no update.
	static constexpr int k_velto_terms_not_agreed = 11504;
	static constexpr int k_velto_no_update = 11505;

	// Shows an alert (it asks the alert sink first) and returns the pressed button.
	using AlertPresenter = std::function<int(QWidget *parent, const vto::alerts::AlertRequest &request)>;

	static VTOErrorHandler *instance();
	// A text for a key, when the handler knows one.
	bool getTranslateString(const QString &key, QString &text) const;
	// Reads the error table again: the downloaded policy's "errorCode.json"
	// when it is readable, else the one that ships. False when neither is.
	bool loadJson();

	// The alert of an error code (decimal text) under an API key, not shown.
	RetData getAlertStringByErrCode(const QString &code, const QString &apiKey, const QString &customErrName,
					const ExtraData &extra) const;
	// The same alert, shown over parent: through the presenter the widget
	// library installs, else through the alert sink alone.
	RetData showAlertByErrCode(const QString &code, const QString &apiKey, const QString &customErrName,
				   const ExtraData &extra, QWidget *parent);
	void setAlertPresenter(AlertPresenter presenter);

	// The alert record of a failed request: its HTTP status, its network
	// error (QNetworkReply::NetworkError) and its body. customKey, when not
	// empty, names the text to use instead of the tables' choice.
	RetData getAlertString(int statusCode, int networkError, const QByteArray &body, const QString &platformName,
			       const QString &customKey = {}) const;

	// The same from a request's network data. A row of the section named
	// platformName matched by the answer's error object ("error.code",
	// "error.error_subcode") wins over customErrName: the service named the
	// failure itself. Else, with an empty customErrName, the section is
	// searched: a row whose "api" "code" is the answer's "code" (and
	// "$statusCode" its status, when the row names one) and whose "phase",
	// when it has one, is extra.phase.
	RetData getAlertString(const NetworkData &net, const QString &platformName, const QString &customErrName,
			       const ExtraData &extra) const;
	RetData showAlert(const NetworkData &net, const QString &platformName, const QString &customErrName,
			  const ExtraData &extra, QWidget *parent = nullptr);
	// Writes the record to the log (codes, service, path and texts; never a body).
	// asError logs it as an error, else as a warning.
	void printLog(const RetData &data, bool asError = false) const;

	// ---- Named alerts of the live session ----
	// The alert of the table's "default" row named customErrName (or of the
	// locale key itself when no row names it), its %1 the service name; not
	// shown. extra.args "requestPath" names the request that failed.
	RetData getAlertStringByCustomErrName(const QString &customErrName, const QString &platformName,
					      const ExtraData &extra = {}) const;
	RetData showAlertByCustomErrName(const QString &customErrName, const QString &platformName,
					 const ExtraData &extra = {}, QWidget *parent = nullptr);
	// Shows an alert built before, as it stands.
	RetData directShowAlert(const RetData &data, QWidget *parent = nullptr, const ExtraData &extra = {});
	// getAlertString's alert of a failed request, shown.
	RetData showAlert(int statusCode, int networkError, const QByteArray &body, const QString &platformName,
			  const QString &customKey, const ExtraData &extra = {}, QWidget *parent = nullptr);
	// The alert of one of the tables' own error codes (a row's "veltoCode",
	// e.g. 28010 of the "YouTube" section), its %1 the channel's display
	// name; a code no row lists gets customErrName's text (or the generic
	// one) and keeps the code. Not shown.
	RetData getAlertStringByVeltoCode(int veltoCode, const QString &platformName, const QString &customErrName,
					  const ExtraData &extra = {}) const;
	RetData showAlertByVeltoCode(int veltoCode, const QString &platformName, const QString &customErrName,
				     const ExtraData &extra = {}, QWidget *parent = nullptr);

private:
	VTOErrorHandler() = default;
};

// A channel record carrying an error result goes into the channel cache.
QDataStream &operator<<(QDataStream &out, const VTOErrorHandler::RetData &data);
QDataStream &operator>>(QDataStream &in, VTOErrorHandler::RetData &data);

Q_DECLARE_METATYPE(VTOErrorHandler::RetData)
