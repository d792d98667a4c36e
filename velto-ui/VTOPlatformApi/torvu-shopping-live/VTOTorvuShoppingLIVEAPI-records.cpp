// The records of the service's replies and their readers: every key yields a
// value, converted or a fixed default.

#include "VTOTorvuShoppingLIVEAPI.h"

#include <QDateTime>
#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

using API = VTOTorvuShoppingLIVEAPI;

QString text(const QJsonObject &object, const char *key)
{
	return API::json_string_value(object, QLatin1String(key));
}

bool flag(const QJsonObject &object, const char *key, bool defaultValue)
{
	return API::json_bool_value(object, QLatin1String(key), defaultValue);
}

double number(const QJsonObject &object, const char *key)
{
	return API::json_double_value(object, QLatin1String(key), 0);
}

QString textFromNumber(const QJsonObject &object, const char *key)
{
	return QString::number(API::json_int64_value(object, QLatin1String(key), 0));
}

QList<API::ProductInfo> products(const QJsonObject &object)
{
	QList<API::ProductInfo> list;
	const QJsonArray array = object.value(QStringLiteral("shoppingProducts")).toArray();
	for (const QJsonValue &element : array)
		list.append(API::ProductInfo(element.toObject()));
	return list;
}

API::LiveCategory category(const QJsonObject &object)
{
	return API::LiveCategory(object.value(QStringLiteral("displayCategory")).toObject());
}

// The service's start dates are wall-clock times of UTC+9, whatever the
// offset of this machine today or on that date.
const QTimeZone &serviceZone()
{
	static const QTimeZone zone(9 * 3600);
	return zone;
}

quint32 startDateToSecs(const QString &date)
{
	if (date.isEmpty())
		return 0;
	QString plain = date;
	plain.remove(QRegularExpression(QStringLiteral("\\.\\d+")));
	QDateTime time = QDateTime::fromString(plain, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
	if (!time.isValid())
		return 0;
	time.setTimeZone(serviceZone());
	const qint64 secs = time.toSecsSinceEpoch();
	return secs > 0 ? quint32(secs) : 0;
}

QString startText(quint32 secs)
{
	if (secs == 0)
		return {};
	const QDateTime local = QDateTime::fromSecsSinceEpoch(secs);
	const int offset = local.offsetFromUtc();
	return QLocale(QLocale::English).toString(local, QStringLiteral("MM/dd/yyyy hh:mm AP")) +
	       QStringLiteral(" UTC%1%2")
		       .arg(offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
		       .arg(std::abs(offset) / 3600);
}

} // namespace

VTOTorvuShoppingLIVEAPI::LiveCategory::LiveCategory(const QJsonObject &object)
	: id(text(object, "id")), displayName(text(object, "displayName")), parentId(text(object, "parentId"))
{
	const QJsonArray array = object.value(QStringLiteral("children")).toArray();
	for (const QJsonValue &child : array)
		children.append(LiveCategory(child.toObject()));
}

VTOTorvuShoppingLIVEAPI::ProductInfo::ProductInfo(const QJsonObject &object)
	: ProductInfo(json_int64_value(object, QStringLiteral("productNo"), 0), object)
{
}

VTOTorvuShoppingLIVEAPI::ProductInfo::ProductInfo(qint64 number_, const QJsonObject &object) : productNo(number_)
{
	represent = flag(object, "represent", false);
	carriesDiscountRate = json_has_amount(object, QStringLiteral("discountRate"));
	carriesSpecialPrice = json_has_amount(object, QStringLiteral("specialPrice"));
	isMinorPurchasable = flag(object, "isMinorPurchasable", false);
	carriesLiveDiscount = json_has_amount(object, QStringLiteral("liveDiscountRate")) ||
			      json_has_amount(object, QStringLiteral("liveDiscountPrice"));
	activeLiveDiscount = flag(object, "activeLiveDiscount", false);
	introducing = flag(object, "introducing", false);
	attachable = flag(object, "attachable", true);
	key = text(object, "key");
	productName = text(object, "productName");
	image = text(object, "image");
	mallName = text(object, "mallName");
	productStatus = text(object, "productStatus");
	productEndUrl = text(object, "productEndUrl");
	discountedSalePrice = number(object, "discountedSalePrice");
	discountRate = number(object, "discountRate");
	specialPrice = number(object, "specialPrice");
	liveDiscountPrice = number(object, "liveDiscountPrice");
	liveDiscountRate = number(object, "liveDiscountRate");
	salePrice = number(object, "salePrice");
	wholeCategoryId = text(object, "wholeCategoryId");
	wholeCategoryName = text(object, "wholeCategoryName");
	attachmentType = text(object, "attachmentType");
	productType = VTOProductMain;
	channelNo = textFromNumber(object, "channelNo");
	accountNo = textFromNumber(object, "accountNo");
	syncProductType();
}

void VTOTorvuShoppingLIVEAPI::ProductInfo::setProductType(int type)
{
	productType = type;
	if (type == VTOProductMain)
		attachmentType = QStringLiteral("MAIN");
	else if (type == VTOProductSub)
		attachmentType = QStringLiteral("SUB");
}

void VTOTorvuShoppingLIVEAPI::ProductInfo::syncProductType()
{
	if (attachmentType == QLatin1String("MAIN"))
		productType = VTOProductMain;
	else if (attachmentType == QLatin1String("SUB"))
		productType = VTOProductSub;
}

bool VTOTorvuShoppingLIVEAPI::ProductInfo::hasDiscountRate() const
{
	return productStatus == QLatin1String("SALE") && carriesDiscountRate;
}

bool VTOTorvuShoppingLIVEAPI::ProductInfo::hasSpecialPrice() const
{
	return productStatus == QLatin1String("SALE") && carriesSpecialPrice;
}

bool VTOTorvuShoppingLIVEAPI::ProductInfo::hasLiveDiscount() const
{
	return productStatus == QLatin1String("SALE") && carriesLiveDiscount;
}

VTOTorvuShoppingLIVEAPI::TorvuShoppingLivingInfo::TorvuShoppingLivingInfo(const QJsonObject &object)
	: title(text(object, "title")), status(text(object, "status")), releaseLevel(text(object, "releaseLevel")),
	  id(textFromNumber(object, "id")), streamSeq(textFromNumber(object, "streamSeq")),
	  publishUrl(text(object, "publishUrl")), standByImage(text(object, "standByImage")),
	  broadcastType(text(object, "broadcastType")), shoppingProducts(products(object)),
	  broadcastEndUrl(text(object, "broadcastEndUrl")), displayType(text(object, "displayType")),
	  displayCategory(category(object)), description(text(object, "description")),
	  externalExposeAgreementStatus(text(object, "externalExposeAgreementStatus")),
	  expectedStartDate(text(object, "expectedStartDate")), searchable(flag(object, "searchable", false)),
	  sendNotification(flag(object, "sendNotification", false))
{
}

VTOTorvuShoppingLIVEAPI::ScheduleInfo::ScheduleInfo(const QJsonObject &object)
	: title(text(object, "title")), description(text(object, "description")),
	  serviceName(text(object, "serviceName")), id(textFromNumber(object, "id")),
	  standByImage(text(object, "standByImage")), broadcasterId(text(object, "broadcasterId")),
	  broadcastType(text(object, "broadcastType")), serviceId(text(object, "serviceId")),
	  releaseLevel(text(object, "releaseLevel")), expectedStartDate(text(object, "expectedStartDate")),
	  broadcastEndUrl(text(object, "broadcastEndUrl")), shoppingProducts(products(object))
{
	updateStartTime(expectedStartDate);
	displayCategory = category(object);
	externalExposeAgreementStatus = text(object, "externalExposeAgreementStatus");
	searchable = flag(object, "searchable", false);
	highQualityAvailable = flag(object, "highQualityAvailable", false);
	sendNotification = flag(object, "sendNotification", false);
	isNowLiving = false;
	attachable = flag(object, "attachable", true);
}

void VTOTorvuShoppingLIVEAPI::ScheduleInfo::updateStartTime(const QString &date)
{
	timeStamp = startDateToSecs(date);
	startTimeText = startText(timeStamp);
}

bool VTOTorvuShoppingLIVEAPI::ScheduleInfo::checkStartTime(int secondsBefore, int secondsAfter) const
{
	if (timeStamp == 0 || expectedStartDate.isEmpty())
		return false;
	const qint64 now = QDateTime::currentMSecsSinceEpoch() / 1000;
	const qint64 start = timeStamp;
	return start >= now - qint64(secondsBefore) && start <= now + qint64(secondsAfter);
}

VTOTorvuShoppingLIVEAPI::TorvuShoppingUserInfo::TorvuShoppingUserInfo(const QJsonObject &object)
	: broadcastOwnerId(text(object, "broadcastOwnerId")), serviceId(text(object, "serviceId")),
	  broadcasterId(text(object, "broadcasterId")), profileImageUrl(text(object, "profileImageUrl")),
	  nickname(text(object, "nickname")), storeAccountNo(text(object, "storeAccountNo"))
{
}

VTOTorvuShoppingLIVEAPI::GetSelectiveAccountStore::GetSelectiveAccountStore(const QJsonObject &object)
	: channelNo(textFromNumber(object, "channelNo")), channelName(text(object, "channelName")),
	  windowIconImageUrl(text(object, "windowIconImageUrl")), representImageUrl(text(object, "representImageUrl"))
{
}

qint64 VTOTorvuShoppingLIVEAPI::timeTextToSecs(const QDate &date, const QString &hour, const QString &minute, bool pm)
{
	const QString clock =
		QStringLiteral("%1:%2 %3").arg(hour, minute, pm ? QStringLiteral("PM") : QStringLiteral("AM"));
	const QTime time = QLocale::c().toTime(clock, QStringLiteral("hh:mm A"));
	return QDateTime(date, time).toSecsSinceEpoch();
}

QString VTOTorvuShoppingLIVEAPI::expectedStartDateText(qint64 secs)
{
	return QDateTime::fromSecsSinceEpoch(secs, serviceZone()).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}
