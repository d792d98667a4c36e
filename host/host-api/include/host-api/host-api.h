#pragma once
// Host front-end services: configuration paths, text translation, the error
// handler and the sink through which modal alerts pass.

#include "host-api/alert-sink.h"

#include <QMap>
#include <QString>

#include <cstddef>
#include <functional>

class QWidget;

using vto_config_path_cb = int (*)(char *buffer, size_t size, const char *name);
using vto_translate_cb = const char *(*)(const char *key);

// Builds configuration paths exactly as the front end does.
void vto_set_config_path(vto_config_path_cb cb);
int vto_get_config_path(char *buffer, size_t size, const char *name);
// The full path of a name under the per-user configuration folder, as the
// front end builds it; empty when it cannot be built.
QString vto_get_user_path(const QString &name);

void vto_set_translate_cb(vto_translate_cb cb);
// The translation of a key, or the key itself.
const char *vto_translate(const char *key);

// API keys and custom error names of the error tables.
inline constexpr const char VTOErrApiKey_OutputStream[] = "OutputStream";
inline constexpr const char VTOErrApiKey_OutputRecord[] = "OutputRecord";
inline constexpr const char VTOErrCustomKey_OutputRecordFailed[] = "OutputRecordFailed";

// Turns error codes into texts and alerts.
class VTOErrorHandler {
public:
	struct ExtraData {
		// "lastError" is added to the text as a detail; "arg_lastError"
		// (with "hasErrorCode" = "1") fills the text's %1.
		QMap<QString, QString> args;
		// The failing output, for the log.
		QString outputLabel;
	};
	struct RetData {
		QString alertTitle;
		QString alertMsg;
		// QDialogButtonBox::StandardButton; 0 when nothing was shown.
		int clickedBtn = 0;
	};
	// Shows an alert (it asks the alert sink first) and returns the pressed button.
	using AlertPresenter = std::function<int(QWidget *parent, const vto::alerts::AlertRequest &request)>;

	static VTOErrorHandler *instance();
	// A text for a key, when the handler knows one.
	bool getTranslateString(const QString &key, QString &text) const;

	// The alert of an error code (decimal text) under an API key, not shown.
	RetData getAlertStringByErrCode(const QString &code, const QString &apiKey, const QString &customErrName,
					const ExtraData &extra) const;
	// The same alert, shown over parent: through the presenter the widget
	// library installs, else through the alert sink alone.
	RetData showAlertByErrCode(const QString &code, const QString &apiKey, const QString &customErrName,
				   const ExtraData &extra, QWidget *parent);
	void setAlertPresenter(AlertPresenter presenter);

private:
	VTOErrorHandler() = default;
};
