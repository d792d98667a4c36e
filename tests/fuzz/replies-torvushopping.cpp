// The live-commerce service's replies: every record its replies fill
// (categories, products, the live, schedules, the user, the stores) and a
// failure's code and message, each read from the same bytes.
#include "fuzz-support.h"

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEAPI.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cstddef>
#include <cstdint>

using ShoppingApi = VTOTorvuShoppingLIVEAPI;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	vto::fuzz::quiet();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
	const QJsonDocument document = QJsonDocument::fromJson(body);
	const QJsonObject root = document.object();
	QJsonArray elements = document.array();
	if (elements.isEmpty())
		elements.append(root);
	for (const QJsonValue &value : std::as_const(elements)) {
		const QJsonObject object = value.toObject();
		(void)ShoppingApi::LiveCategory(object);
		const ShoppingApi::ProductInfo product(object);
		(void)product.hasDiscountRate();
		(void)product.hasSpecialPrice();
		(void)product.hasLiveDiscount();
		(void)ShoppingApi::ProductInfo(7, object);
		(void)ShoppingApi::TorvuShoppingLivingInfo(object);
		const ShoppingApi::ScheduleInfo schedule(object);
		(void)schedule.checkStartTime(1800, 259200);
		(void)ShoppingApi::TorvuShoppingUserInfo(object);
		(void)ShoppingApi::GetSelectiveAccountStore(object);
	}
	QString code;
	QString message;
	ShoppingApi::getErrorCodeMessage(body, code, message);
	return 0;
}
