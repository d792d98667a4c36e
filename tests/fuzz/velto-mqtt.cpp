// The live's MQTT messages the studio acts on: the services' counters, the
// status orders (notices, ends, token requests, broadcast states) and the
// chat lines. One input feeds every reader.

#include "fuzz-support.h"

#include "VTOPlatformApi/mqtt/VTOMqttMessages.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	vto::fuzz::quiet();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const QByteArray payload(reinterpret_cast<const char *>(data), qsizetype(size));
	(void)mqtt_messages::topicKind(QString::fromUtf8(payload));
	const QJsonDocument document = QJsonDocument::fromJson(payload);
	const QList<mqtt_messages::Stat> stats = mqtt_messages::readStat(payload);
	if (stats.size() > document.object().size())
		__builtin_trap();
	for (const mqtt_messages::Stat &stat : stats) {
		if (stat.serviceType <= 0)
			__builtin_trap();
		for (const auto &[key, value] : mqtt_messages::statValues(stat.serviceType, stat.counters))
			if (key.isEmpty() || !value.isValid())
				__builtin_trap();
	}
	// Any service number, the unknown ones too.
	for (int type = -1; type <= 12; ++type)
		(void)mqtt_messages::statValues(type, document.object());
	const mqtt_messages::Status status = mqtt_messages::readStatus(payload);
	if (status.entries.size() != status.message.value(QLatin1String("statusList")).toArray().size())
		__builtin_trap();
	const QList<mqtt_messages::ChatLine> lines = mqtt_messages::readChat(payload);
	if (lines.size() != document.array().size())
		__builtin_trap();
	return 0;
}
