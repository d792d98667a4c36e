#pragma once
// Every modal alert passes here. Tests install a handler that answers; with
// none the alert is shown to the user.

#include <QMap>
#include <QString>
#include <QStringList>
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
	// The check box under the message ("do not show again"); empty text
	// when the alert has none. checkBoxChecked is its state as it opens.
	QString checkBoxText;
	bool checkBoxChecked = false;
	// The options of an alert that asks for one choice (radio buttons under
	// the message), and the one chosen as it opens; empty when it has none.
	QStringList choices;
	int choice = 0;
	// Empty unless the alert offers a link (an error alert's contact link):
	// calling it is what a click on the link does.
	std::function<void()> link;
};

struct AlertAnswer {
	int button = 0;
	bool checkBoxChecked = false;
	// The option chosen, for an alert with choices; -1 keeps the one chosen
	// as it opened.
	int choice = -1;
};

// Returns the pressed button; the check box stays as the alert opened.
using Handler = std::function<int(const AlertRequest &)>;
// Returns the pressed button and the check box's final state.
using CheckBoxHandler = std::function<AlertAnswer(const AlertRequest &)>;

void setHandler(Handler handler);
void setHandler(CheckBoxHandler handler);
void clearHandler();
bool hasHandler();
// The handler's answer; nullopt when no handler is installed.
std::optional<int> answer(const AlertRequest &request);
std::optional<AlertAnswer> answerWithCheckBox(const AlertRequest &request);

} // namespace vto::alerts
