#pragma once
// Every modal alert passes here. Tests install a handler that answers; with
// none the alert is shown to the user.

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace vto::alerts {

struct AlertRequest {
	QString kind; // "information", "question", "warning", "critical"
	QString title;
	QString message;
	int buttons = 0;       // QDialogButtonBox::StandardButtons
	int defaultButton = 0; // QDialogButtonBox::StandardButton
	std::optional<int> timeoutMs;
	QVariantMap properties;
	// Label of each offered button (QDialogButtonBox::StandardButton -> text);
	// empty when the buttons keep Qt's own labels.
	QMap<int, QString> buttonLabels;
};

// Returns the pressed button.
using Handler = std::function<int(const AlertRequest &)>;

void setHandler(Handler handler);
void clearHandler();
bool hasHandler();
// The handler's answer; nullopt when no handler is installed.
std::optional<int> answer(const AlertRequest &request);

} // namespace vto::alerts
