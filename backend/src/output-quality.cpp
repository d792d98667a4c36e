// The studio's output-quality records: each one a JSON object of figures,
// answered {"code": 0} and kept with every other request.

#include "velto-backend/backend.h"

#include <QJsonDocument>

namespace vto::backend {

std::optional<ScriptedReply> output_quality_answer(const ReceivedRequest &r)
{
	if (r.path != QLatin1String(Backend::k_output_quality_path))
		return std::nullopt;
	if (r.method != QLatin1String("POST"))
		return ScriptedReply{405, R"({"code":405,"message":"POST a record"})"};
	QJsonParseError error{};
	const QJsonDocument document = QJsonDocument::fromJson(r.body, &error);
	if (error.error != QJsonParseError::NoError || !document.isObject())
		return ScriptedReply{400, R"({"code":400,"message":"the record is not a JSON object"})"};
	return ScriptedReply{200, R"({"code":0,"message":"ok"})"};
}

QList<QJsonObject> Backend::outputQualityRecords() const
{
	QList<QJsonObject> records;
	for (const ReceivedRequest &r : requestsTo(QLatin1String(k_output_quality_path)))
		if (r.signatureOk && r.method == QLatin1String("POST") && !r.json.isEmpty())
			records.append(r.json);
	return records;
}

} // namespace vto::backend
