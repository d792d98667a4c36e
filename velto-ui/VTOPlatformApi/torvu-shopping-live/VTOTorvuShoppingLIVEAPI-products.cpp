// The catalogue the broadcaster sells from: the category tree, a SELECTIVE
// account's stores, and products by store, search text, page address or
// number.

#include "VTOTorvuShoppingLIVEAPI.h"

#include "VTOPlatformTorvuShoppingLIVE.h"
#include "VTOTorvuShoppingLIVEAPI-common.h"

#include <host-api/net-url-values.h>

#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <memory>

using namespace torvushopping;
using API = VTOTorvuShoppingLIVEAPI;

namespace {

API::ApiProperties catalogueAlertFree()
{
	return {{VTOAllTypes, QVariantMap{{QLatin1String(ApiPropertyShowAlert), false}}}};
}

const QObject *catalogueReceiver(const QObject *receiver, const API::Platform *platform)
{
	// With no receiver given, the callbacks are tied to the platform instead; the result is null
	// only if both are null.
	return receiver ? receiver : static_cast<const QObject *>(platform);
}

API::Url catalogueUrl(const QString &path)
{
	return API::Url{serviceUrl(path), QString()};
}

// max(page, 1) x pageSize < total as the service's 32-bit counters compare it.
bool catalogueHasMore(int page, int pageSize, int total)
{
	// Multiplying in 64 bits avoids signed overflow, and the narrowing below then wraps as a
	// 32-bit counter does. Page 1 of 20 with a total of 25 gives 20 < 25, so more follows; page 2
	// gives 40 and ends the list. Page 0 counts as page 1. A product of 2^32 wraps to 0, which is
	// below any positive total.
	const qint64 wide = qint64(std::max(page, 1)) * qint64(pageSize);
	const auto product = static_cast<qint32>(static_cast<quint32>(wide));
	return product < total;
}

QList<API::ProductInfo> catalogueProducts(const QJsonObject &object)
{
	QList<API::ProductInfo> list;
	// A missing "list" gives no products. The order of the reply is kept.
	const QJsonArray array = object.value(QStringLiteral("list")).toArray();
	for (const QJsonValue &element : array)
		list.append(API::ProductInfo(element.toObject()));
	return list;
}

API::OkCallback cataloguePageReader(const API::ProductPageCallback &callback, int pageSize)
{
	// The page size is captured from the request because it is not read from the reply, while the
	// page and total are. A reply without a page reports page 0, which catalogueHasMore counts as
	// the first page.
	return [callback, pageSize](const QJsonDocument &document) {
		const QJsonObject object = document.object();
		const int page = API::json_int_value(object, QStringLiteral("page"), 0);
		const int total = API::json_int_value(object, QStringLiteral("totalCount"), 0);
		if (callback)
			callback(true, catalogueProducts(object), catalogueHasMore(page, pageSize, total), page);
	};
}

API::FailCallback cataloguePageFailure(const API::ProductPageCallback &callback)
{
	return [callback](VTOAPITorvuShoppingType, const QByteArray &) {
		// The kind of failure and the reply body are dropped, and the page is reported as 0, so a
		// caller that wants to retry must remember which page it asked for.
		if (callback)
			callback(false, {}, false, 0);
	};
}

QList<QString> catalogueNumberTexts(const QList<qint64> &numbers)
{
	QList<QString> texts;
	texts.reserve(numbers.size());
	for (qint64 number : numbers)
		texts.append(QString::number(number));
	return texts;
}

} // namespace

void VTOTorvuShoppingLIVEAPI::getCategoryList(Platform *platform, const CategoryListCallback &callback,
					      const QObject *receiver, const ReceiverCheck &receiverCheck)
{
	getJson(
		platform, catalogueUrl(VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_CATEGORY_LIST_ACT()),
		VTOGetCategoryList,
		[callback](const QJsonDocument &document) {
			QList<LiveCategory> categories;
			// The categories are the top-level array of the document, not a member of an object as
			// in the other catalogue replies. A reply that is an object gives an empty list with
			// VTOSuccess.
			const QJsonArray array = document.array();
			for (const QJsonValue &element : array)
				categories.append(LiveCategory(element.toObject()));
			if (callback)
				callback(VTOSuccess, categories);
		},
		[callback](VTOAPITorvuShoppingType kind, const QByteArray &) {
			if (callback)
				callback(kind, {});
		},
		catalogueReceiver(receiver, platform), receiverCheck, {}, {}, true, {}, false);
}

void VTOTorvuShoppingLIVEAPI::getSelectiveAccountStores(Platform *platform, const StoresCallback &callback,
							const QObject *receiver, const ReceiverCheck &receiverCheck)
{
	// The stores are read out of the reply from the refresh-token address. Only the one array is
	// taken from it here; any other member of the reply is ignored.
	getJson(
		platform, catalogueUrl(VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_REFRESH_TOKEN_ACT()),
		VTOGetSelectiveAccountStores,
		[callback](const QJsonDocument &document) {
			QList<GetSelectiveAccountStore> stores;
			const QJsonArray array = document.object().value(QStringLiteral("quillBayInfo")).toArray();
			for (const QJsonValue &element : array)
				stores.append(GetSelectiveAccountStore(element.toObject()));
			if (callback)
				callback(true, stores);
		},
		[callback](VTOAPITorvuShoppingType, const QByteArray &) {
			if (callback)
				callback(false, {});
		},
		catalogueReceiver(receiver, platform), receiverCheck, {}, {}, true, catalogueAlertFree(), false);
}

vto::http::Request VTOTorvuShoppingLIVEAPI::storeChannelProductSearch(Platform *platform, const QString &channelNo,
								      const QString &productName, int page,
								      int pageSize, const ProductPageCallback &callback,
								      const QObject *receiver,
								      const ReceiverCheck &receiverCheck)
{
	QVariantMap params{{QStringLiteral("page"), page}, {QStringLiteral("pageSize"), pageSize}};
	// An empty name leaves the key out altogether, which asks for the store's products without a
	// name filter.
	if (!productName.isEmpty())
		params.insert(QStringLiteral("productName"), productName);
	// The channel number fills one path segment: nothing in it reaches another address.
	const QString path = VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_STORE_CHANNEL_PRODUCT_SEARCH_ACT().arg(
		vto::service::pathSegment(channelNo));
	// The request is returned as well as sent, so the caller keeps a handle on this search while
	// the callback waits for the reply.
	return getJson(platform, catalogueUrl(path), VTOStoreChannelProductSearch,
		       cataloguePageReader(callback, pageSize), cataloguePageFailure(callback),
		       catalogueReceiver(receiver, platform), receiverCheck, {}, params, true, catalogueAlertFree(),
		       false);
}

void VTOTorvuShoppingLIVEAPI::productSearchByTag(Platform *platform, const QString &query, int page, int pageSize,
						 const ProductPageCallback &callback, const QObject *receiver,
						 const ReceiverCheck &receiverCheck)
{
	// The query is sent even when it is empty, unlike productName in the store search.
	const QVariantMap params{{QStringLiteral("query"), query},
				 {QStringLiteral("page"), page},
				 {QStringLiteral("pageSize"), pageSize}};
	getJson(platform, catalogueUrl(VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_PRODUCT_SEARCH_BY_TAG_ACT()),
		VTOProductSearchByTag, cataloguePageReader(callback, pageSize), cataloguePageFailure(callback),
		catalogueReceiver(receiver, platform), receiverCheck, {}, params, true, catalogueAlertFree(), false);
}

void VTOTorvuShoppingLIVEAPI::productSearchByUrl(Platform *platform, const QString &url,
						 const ProductByUrlCallback &callback, const QObject *receiver,
						 const ReceiverCheck &receiverCheck)
{
	getJson(
		platform, catalogueUrl(VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_PRODUCT_SEARCH_BY_URL_ACT()),
		VTOProductSearchByUrl,
		[callback](const QJsonDocument &document) {
			const QJsonObject object = document.object();
			// A reply without a productNo that is a number or a string means that the address led
			// to no product. The request itself still worked, so the callback gets true, then
			// false and an empty ProductInfo. A failed request gives false for both, and a caller
			// should tell the two cases apart.
			const QJsonValue number = object.value(QStringLiteral("productNo"));
			const bool found = number.isDouble() || number.isString();
			if (callback)
				callback(true, found, found ? ProductInfo(object) : ProductInfo());
		},
		[callback](VTOAPITorvuShoppingType, const QByteArray &) {
			if (callback)
				callback(false, false, ProductInfo());
		},
		catalogueReceiver(receiver, platform), receiverCheck, {}, {{QStringLiteral("url"), url}}, true,
		catalogueAlertFree(), false);
}

vto::http::Request VTOTorvuShoppingLIVEAPI::productSearchByProductNos(Platform *platform, VTOProductType type,
								      const QList<QString> &productNos,
								      const ProductsByNosCallback &callback,
								      const QObject *receiver,
								      const ReceiverCheck &receiverCheck)
{
	// The masked numbers go only into the text form of the address below; the real ones travel in
	// the request parameters. Keep the two apart when changing either.
	QStringList masked;
	for (const QString &number : productNos)
		masked.append(vto_masking_person_info(number));
	const QUrl address =
		serviceUrl(VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_PRODUCT_SEARCH_BY_PRODUCTNOS_ACT());
	// The two-argument arg fills both markers in one pass, so a percent sequence inside the
	// address is not taken for a marker.
	const Url url{address, QStringLiteral("%1?productNos=%2").arg(address.toString(), masked.join(u','))};
	const QStringList numbers(productNos.begin(), productNos.end());
	return getJson(
		platform, url, VTOProductSearchByProNos,
		[callback, type, productNos](const QJsonDocument &document) {
			const QJsonObject object = document.object();
			QList<ProductInfo> products;
			// The reply is an object keyed by product number. Walking the numbers asked for, not
			// the reply's keys, returns the products in the caller's order. A number the reply
			// lacks is skipped, so the list can be shorter than productNos while the callback
			// still gets true; a number asked for twice appears twice.
			for (const QString &number : productNos) {
				const QJsonValue member = object.value(number);
				if (member.isObject())
					products.append(ProductInfo(number.toLongLong(), member.toObject()));
			}
			if (callback)
				callback(true, type, products);
		},
		[callback, type](VTOAPITorvuShoppingType, const QByteArray &) {
			if (callback)
				callback(false, type, {});
		},
		catalogueReceiver(receiver, platform), receiverCheck, {},
		{{QStringLiteral("productNos"), numbers.join(u',')}}, true, catalogueAlertFree(), false);
}

vto::http::Request VTOTorvuShoppingLIVEAPI::productSearchByProductNos(Platform *platform, VTOProductType type,
								      const QList<qint64> &productNos,
								      const ProductsByNosCallback &callback,
								      const QObject *receiver,
								      const ReceiverCheck &receiverCheck)
{
	// The numbers become decimal text because the other overload looks them up as JSON keys.
	return productSearchByProductNos(platform, type, catalogueNumberTexts(productNos), callback, receiver,
					 receiverCheck);
}

QString VTOTorvuShoppingLIVEAPI::joinProductNos(const QList<qint64> &fixed, const QList<qint64> &unfixed)
{
	// Each number is followed by a dash, the last one too, and the fixed ones come first: {1, 2}
	// and {3} give "1-2-3-". Two empty lists give an empty key.
	QString key;
	for (const QList<qint64> *numbers : {&fixed, &unfixed})
		for (qint64 number : *numbers)
			key += QString::number(number) + QLatin1Char('-');
	return key;
}

vto::http::Request VTOTorvuShoppingLIVEAPI::productSearchByProductNos(
	Platform *platform, int page, int pageSize, VTOProductType type, const QList<qint64> &represent,
	const QList<qint64> &other, const QList<qint64> &introducing, const PagedProductsCallback &callback,
	const QObject *receiver, const ReceiverCheck &receiverCheck)
{
	// The represent products come first in the joined list, so they fill the earliest pages.
	const QList<QString> all = catalogueNumberTexts(represent + other);
	// The key covers both whole lists, not just this page. It comes back with every callback, so a
	// caller can check that a reply belongs to the lists it now holds.
	const QString key = joinProductNos(represent, other);
	// These early returns give a default Request and never run the callback, so a caller must not
	// wait for one after a bad page or size, or after a page past the end.
	if (page < 0 || pageSize <= 0)
		return vto::http::Request();
	const qint64 count = all.size();
	// Pages count from 0 here. With 45 numbers and a page size of 20, page 2 begins at 40 and ends
	// at 60, so the slice holds the last 5 and hasMore is false. The qint64 casts keep a large
	// page from overflowing int.
	const qint64 begin = qint64(page) * pageSize;
	const qint64 end = qint64(pageSize) * (qint64(page) + 1);
	// This also catches two empty lists, where 0 >= 0 holds.
	if (begin >= count)
		return vto::http::Request();
	const bool hasMore = end < count;
	const QList<QString> slice = all.mid(begin, std::min(end, count) - begin);
	// The number of products asked for is kept, because the reply handler compares it with what
	// was found.
	const qsizetype asked = slice.size();
	// The sets are captured by value, since the caller's lists may be gone when the reply arrives.
	const QSet<qint64> representSet(represent.begin(), represent.end());
	const QSet<qint64> introducingSet(introducing.begin(), introducing.end());

	return productSearchByProductNos(
		platform, type, slice,
		[callback, type, key, hasMore, asked, representSet, introducingSet](bool ok, VTOProductType,
										    const QList<ProductInfo> &found) {
			if (!callback)
				return;
			if (!ok) {
				callback(false, false, type, {}, {}, key);
				return;
			}
			QList<ProductInfo> fixedOnes, otherOnes;
			for (ProductInfo product : found) {
				// The introducing flag is only ever raised here, so a value already in the product
				// survives, while represent is overwritten either way.
				if (introducingSet.contains(product.productNo))
					product.introducing = true;
				product.represent = representSet.contains(product.productNo);
				product.setProductType(type);
				(product.represent ? fixedOnes : otherOnes).append(product);
			}
			// A page is delivered whole or not at all. If 20 numbers were asked for and 19 came
			// back, the callback gets a failure with empty lists and hasMore false, so a caller
			// never shows a page with a gap.
			if (fixedOnes.size() + otherOnes.size() == asked)
				callback(true, hasMore, type, fixedOnes, otherOnes, key);
			else
				callback(false, false, type, {}, {}, key);
		},
		receiver, receiverCheck);
}
