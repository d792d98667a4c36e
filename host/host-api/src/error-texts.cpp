#include "error-texts.h"

#include "host-api/host-api.h"

#include <QHash>

namespace vto::errors {

namespace {

// Error code -> locale key of its text; filled as services start reporting
// coded errors.
const QHash<QString, const char *> &error_texts()
{
	static const QHash<QString, const char *> texts = {};
	return texts;
}

// libobs output codes (-1 bad path ... -9 HDR disabled).
const QHash<int, AlertKeys> &stream_alerts()
{
	static const QHash<int, AlertKeys> alerts = {
		{-1, {"Output.ConnectFail.Title", "Output.ConnectFail.BadPath"}},
		{-2, {"Output.ConnectFail.Title", "Output.ConnectFail.ConnectFailed"}},
		{-3, {"Output.ConnectFail.Title", "Output.ConnectFail.InvalidStream"}},
		{-5, {"Output.ConnectFail.Title", "Output.ConnectFail.Disconnected"}},
		{-7, {"Output.ConnectFail.Title", "Output.ConnectFail.NoSpace"}},
		{-8, {"Output.StreamEncodeError.Title", "Output.StreamEncodeError.Msg"}},
		{-9, {"Output.ConnectFail.Title", "Output.ConnectFail.HdrDisabled"}},
	};
	return alerts;
}

const QHash<int, AlertKeys> &record_alerts()
{
	static const QHash<int, AlertKeys> alerts = {
		{-7, {"Output.RecordNoSpace.Title", "Output.RecordNoSpace.Msg"}},
		{-8, {"Output.RecordError.Title", "Output.RecordError.EncodeErrorMsg"}},
	};
	return alerts;
}

} // namespace

const char *text_key_for(const QString &code)
{
	return error_texts().value(code, nullptr);
}

AlertKeys alert_keys_for(const QString &apiKey, int code)
{
	if (apiKey == QLatin1String(VTOErrApiKey_OutputStream))
		return stream_alerts().value(code, {"Output.ConnectFail.Title", "Output.ConnectFail.Error"});
	if (apiKey == QLatin1String(VTOErrApiKey_OutputRecord))
		return record_alerts().value(code, {"Output.RecordError.Title", "Output.RecordError.Msg"});
	return {"Alert.Title", "Output.StartFailedGeneric"};
}

} // namespace vto::errors
