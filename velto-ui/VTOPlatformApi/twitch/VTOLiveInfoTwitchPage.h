#pragma once
// What Twitch's live-information page tells the dialog: its script posts a
// message whose "data" names the step (the page shown, the save clicked or
// done, the form's input refused). Any bytes give an event or a reason.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace twitch_page {

enum class Event { PageShow, ClickStart, ClickEnd, SaveSuccess, ErrorInput, None };

struct Message {
	Event event = Event::None;
	// Why the message asks for nothing: no object, no step, or a step the
	// dialog does not act on ("saveFailed", "isSuccessInput").
	QString reason;
};
Message readMessage(const QJsonObject &message);
Message readMessage(const QByteArray &body);

} // namespace twitch_page
