/*
 * Sorts a message of the page's script into an event by an exact, case-sensitive match of its
 * "data" text. Raw bytes are parsed first and then take the same path, so both overloads answer
 * alike.
 */
#include "VTOLiveInfoTwitchPage.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLatin1String>

#include <array>
#include <utility>

namespace twitch_page {

Message readMessage(const QJsonObject &message)
{
	const QJsonValue data = message.value(QLatin1String("data"));
	if (!data.isString())
		return {Event::None, QStringLiteral("the page's message names no step")};
	static const std::array<std::pair<QLatin1String, Event>, 5> steps{{
		{QLatin1String("pageShow"), Event::PageShow},
		{QLatin1String("clickStart"), Event::ClickStart},
		{QLatin1String("clickEnd"), Event::ClickEnd},
		{QLatin1String("saveSuccess"), Event::SaveSuccess},
		{QLatin1String("isErrorInput"), Event::ErrorInput},
	}};
	const QString step = data.toString();
	for (const auto &[name, event] : steps)
		if (step == name)
			return {event, QString()};
	// The unknown step is cut to 64 characters, so that a long text from the page cannot fill the
	// reason.
	return {Event::None, QStringLiteral("the page's step \"%1\" asks for nothing").arg(step.left(64))};
}

Message readMessage(const QByteArray &body)
{
	QJsonParseError error{};
	const QJsonDocument document = QJsonDocument::fromJson(body, &error);
	if (error.error != QJsonParseError::NoError || !document.isObject())
		return {Event::None, QStringLiteral("the page's message is no JSON object")};
	return readMessage(document.object());
}

} // namespace twitch_page
