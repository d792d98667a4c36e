// ZIBBO's and the cloud B2B service's replies: failures, live and channel
// records, channel lists, categories, the object under a key and the
// refreshed token, each read from the same bytes.
#include "fuzz-support.h"

#include "VTOPlatformApi/zibbo/zibbo-replies.h"
#include "VTOPlatformApi/zrb2b/zrb2b-replies.h"

#include <QByteArray>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	vto::fuzz::quiet();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	// The array borrows the caller's buffer without copying it, so nothing read from it may
	// outlive this call.
	const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
	VTOAPIZibbo::ErrorBody error;
	(void)VTOAPIZibbo::parseErrorBody(body, error);
	// One string takes the reason from several readers in turn; its text is not checked here.
	QString reason;
	QJsonObject record;
	bool isChannel = false;
	// The fields are read only from an accepted record, with the isChannel flag that came with it.
	if (zibbo_replies::readLiveOrChannel(body, record, isChannel, reason))
		(void)zibbo_replies::readLiveFields(record, isChannel);
	QList<zibbo_replies::Channel> channels;
	(void)zibbo_replies::readChannels(body, channels, reason);
	QList<zibbo_replies::Category> categories;
	(void)zibbo_replies::readCategories(body, categories, reason);

	QList<VTOZRB2BLiveinfoData> lives;
	// With two or more lives, first and last are different elements; with none, first() would have
	// no element to return.
	if (zrb2b_replies::readLives(body, lives, reason) && lives.size() > 1)
		(void)lives.first().isDifferent(lives.last());
	QJsonObject live;
	if (get_json_object(body, QStringLiteral("live"), live, reason)) {
		VTOZRB2BLiveinfoData read;
		zrb2b_replies::readLive(read, live);
	}
	QList<zrb2b_replies::Channel> zrb2bChannels;
	(void)zrb2b_replies::readChannels(body, zrb2bChannels, reason);
	zrb2b_replies::Failure failure;
	(void)zrb2b_replies::readFailure(body, failure);
	// The constant argument leaves the outcome to the input bytes alone, so a saved input replays
	// the same way.
	zrb2b_replies::RefreshedToken token;
	(void)zrb2b_replies::readRefreshedToken(body, 1700000000, token);
	return 0;
}
