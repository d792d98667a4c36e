// The login record's reader over any bytes: the record or nothing, and a
// record read writes back into bytes that read the same.

#include "fuzz-support.h"

#include "frontend-api/VTOLoginRecord.h"

#include <libbasekit/json-cbor.h>
#include <libjournal/journal-testing.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	vto::fuzz::quiet();
	vto::fuzz::app();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
	QJsonObject record;
	if (!login_record::read(bytes, record)) {
		if (!record.isEmpty())
			std::abort();
		return 0;
	}
	for (const char *key : {"token", "userCode", "nickname", "ZORP_expires_in", "QUIB_SES"})
		login_record::text(record, key);
	QJsonObject again;
	if (!login_record::read(vto_json_to_cbor(record), again) || again != record)
		std::abort();
	// Every input masks its own values; the next must not scan them all.
	vto_log_clear_secrets_for_testing();
	return 0;
}
