#pragma once
// The REST client of the live-commerce service: static calls only, nothing
// kept between them. Each call returns at once and answers later on the main
// thread, or not at all once the receiver is gone, its check refuses or the
// application is exiting. Token, device id and cookie are read from the
// platform at request time.

#include <host-api/host-api.h>
#include <libwebfetch/request.h>

#include <QByteArray>
#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <utility>

class QWidget;
class VTOPlatformTorvuShoppingLIVE;

// The kind of result every failure callback of the client gets.
enum VTOAPITorvuShoppingType {
	VTOSuccess = 0,
	VTOFailed = 1,
	VTOTokenExpired = 2,
	VTONetworkError = 3,
	VTONoContent = 4,
	// The platform's error handler took the failure: show no alert of your own.
	VTOErrorHandled = 5,
	// Not a result: the key of the request properties meant for every kind.
	VTOAllTypes = 6,
};

// A product's list: the main list or the sub list.
enum VTOProductType {
	VTOProductMain = 0,
	VTOProductSub = 1,
};

// Request properties, consulted only when a request fails.
inline constexpr const char ApiPropertyShowAlert[] = "ApiPropertyShowAlert";
inline constexpr const char ApiPropertyHandleTokenExpire[] = "ApiPropertyHandleTokenExpire";
using VTOTorvuShoppingApiProperties = QMap<VTOAPITorvuShoppingType, QVariantMap>;

// An amount times 100, truncated toward zero: the service's prices count in hundredths.
qint64 amountInHundredths(double value);

class VTOTorvuShoppingLIVEAPI : public QObject {
	Q_OBJECT
public:
	enum VTOAPITorvuShoppingUrlType {
		VTONone = 0,
		VTORefreshToken,
		VTOCreateScheduleLiving,
		VTOCreateNowLiving,
		VTOUpdateScheduleLiving,
		VTOUpdateNowLiving,
		VTOGetScheduleList,
		VTOGetScheduleListFilter,
		VTOGetCategoryList,
		VTOGetLivingInfo,
		VTOStoreChannelProductSearch,
		VTOUpdateUserImage,
		VTOGetSelectiveAccountStores,
		VTOSendPushNotification,
		VTOSendNoticeRequest,
		VTOProductSearchByUrl,
		VTOProductSearchByTag,
		VTOProductSearchByProNos,
	};
	Q_ENUM(VTOAPITorvuShoppingUrlType)

	// The address a request goes to and the text logged in its place (empty: the masked address).
	struct Url {
		QUrl url;
		QString logText;
	};

	struct LiveCategory {
		LiveCategory() = default;
		explicit LiveCategory(const QJsonObject &object);

		QString id;
		QString displayName;
		QString parentId;
		QList<LiveCategory> children;
	};

	struct ProductInfo {
		ProductInfo() = default;
		explicit ProductInfo(const QJsonObject &object);
		ProductInfo(qint64 productNo, const QJsonObject &object);

		// 0 with "MAIN", 1 with "SUB"; another number leaves the text.
		void setProductType(int type);
		void syncProductType();
		bool hasDiscountRate() const;
		bool hasSpecialPrice() const;
		bool hasLiveDiscount() const;

		qint64 productNo = 0;
		bool represent = false;
		bool carriesDiscountRate = false;
		bool carriesSpecialPrice = false;
		bool isMinorPurchasable = true;
		bool carriesLiveDiscount = false;
		bool activeLiveDiscount = false;
		bool introducing = false;
		bool attachable = true;
		QString accountNo;
		QString channelNo;
		QString key;
		QString productName;
		QString image;
		QString mallName;
		QString productStatus;
		QString productEndUrl;
		double discountedSalePrice = 0;
		double discountRate = 0;
		double specialPrice = 0;
		double liveDiscountPrice = 0;
		double liveDiscountRate = 0;
		double salePrice = 0;
		QString wholeCategoryId;
		QString wholeCategoryName;
		QString attachmentType;
		int productType = VTOProductMain;
	};

	struct TorvuShoppingLivingInfo {
		TorvuShoppingLivingInfo() = default;
		explicit TorvuShoppingLivingInfo(const QJsonObject &object);

		QString title;
		QString status;
		QString releaseLevel;
		QString id;
		QString streamSeq;
		QString publishUrl;
		QString standByImage;
		QString broadcastType;
		QList<ProductInfo> shoppingProducts;
		QString broadcastEndUrl;
		QString displayType;
		LiveCategory displayCategory;
		QString description;
		QString externalExposeAgreementStatus = QStringLiteral("NONE");
		QString expectedStartDate;
		bool searchable = true;
		bool sendNotification = true;
	};

	struct ScheduleInfo {
		ScheduleInfo() = default;
		explicit ScheduleInfo(const QJsonObject &object);

		// Sets timeStamp and startTimeText from a start date of the service
		// (a wall-clock time of UTC+9); expectedStartDate stays.
		void updateStartTime(const QString &expectedStartDate);
		// Whether the start lies within [now - before, now + after] seconds.
		bool checkStartTime(int secondsBefore, int secondsAfter) const;

		QString title;
		QString description;
		QString serviceName;
		QString id;
		QString standByImage;
		QString broadcasterId;
		QString broadcastType;
		QString serviceId;
		QString releaseLevel;
		QString expectedStartDate;
		quint32 timeStamp = 0;
		QString startTimeText;
		QString broadcastEndUrl;
		QList<ProductInfo> shoppingProducts;
		QString standByImagePath;
		LiveCategory displayCategory;
		QString externalExposeAgreementStatus = QStringLiteral("NONE");
		bool searchable = false;
		bool highQualityAvailable = false;
		bool sendNotification = true;
		// Carried and copied only: no reply sets it.
		bool isNowLiving = false;
		bool attachable = true;
	};

	struct TorvuShoppingUserInfo {
		TorvuShoppingUserInfo() = default;
		explicit TorvuShoppingUserInfo(const QJsonObject &object);

		QString broadcastOwnerId;
		QString serviceId;
		QString broadcasterId;
		QString profileImageUrl;
		QString profileImagePath;
		QString nickname;
		// In memory only: whoever saves the record keeps the token in the secret store.
		QString accessToken;
		QString storeAccountNo;
	};

	struct GetSelectiveAccountStore {
		GetSelectiveAccountStore() = default;
		explicit GetSelectiveAccountStore(const QJsonObject &object);

		QString channelNo;
		QString channelName;
		QString windowIconImageUrl;
		QString representImageUrl;
	};

	using Platform = VTOPlatformTorvuShoppingLIVE;
	using ReceiverCheck = std::function<bool(const QObject *)>;
	using OkCallback = std::function<void(const QJsonDocument &)>;
	using FailCallback = std::function<void(VTOAPITorvuShoppingType, const QByteArray &)>;
	using ApiProperties = VTOTorvuShoppingApiProperties;

	using LivingInfoCallback = std::function<void(VTOAPITorvuShoppingType, const TorvuShoppingLivingInfo &)>;
	using CreateLivingCallback =
		std::function<void(VTOAPITorvuShoppingType, const TorvuShoppingLivingInfo &, const QByteArray &)>;
	using UpdateLivingCallback = std::function<void(VTOAPITorvuShoppingType, const QByteArray &)>;
	using UpdateScheduleCallback =
		std::function<void(VTOAPITorvuShoppingType, const ScheduleInfo &, const QByteArray &)>;
	using ScheduleListCallback = std::function<void(VTOAPITorvuShoppingType, const QList<ScheduleInfo> &, int page,
							int totalCount, const QByteArray &)>;
	using UserInfoCallback = std::function<void(VTOAPITorvuShoppingType, const TorvuShoppingUserInfo &,
						    const QByteArray &, int statusCode, QNetworkReply::NetworkError)>;
	using ImageCallback = std::function<void(bool ok, const QString &path)>;
	using ImagesCallback = std::function<void(const QList<std::pair<bool, QString>> &results)>;
	using UploadImageCallback =
		std::function<void(VTOAPITorvuShoppingType, const QString &imageUrl, const QByteArray &body)>;
	using CategoryListCallback = std::function<void(VTOAPITorvuShoppingType, const QList<LiveCategory> &)>;
	using StoresCallback = std::function<void(bool ok, const QList<GetSelectiveAccountStore> &)>;
	using ProductPageCallback = std::function<void(bool ok, const QList<ProductInfo> &, bool hasMore, int page)>;
	using ProductByUrlCallback = std::function<void(bool ok, bool found, const ProductInfo &)>;
	using ProductsByNosCallback = std::function<void(bool ok, VTOProductType, const QList<ProductInfo> &)>;
	using PagedProductsCallback =
		std::function<void(bool ok, bool hasMore, VTOProductType, const QList<ProductInfo> &represent,
				   const QList<ProductInfo> &other, const QString &key)>;

	// ---- Addresses and fixed values ----
	static QString getServiceUrl(const QString &path);
	static QString getUserAgent();
	static QString urlTypeLogName(VTOAPITorvuShoppingUrlType type);

	// ---- Reply handling shared by every call ----
	static void processRequestOkCallback(const Platform *platform, const QByteArray &body,
					     VTOAPITorvuShoppingUrlType urlType, const QObject *receiver,
					     const ReceiverCheck &receiverCheck, const OkCallback &ok,
					     const FailCallback &fail, int statusCode, bool allowEmptyBody);
	static void processRequestFailCallback(Platform *platform, int statusCode, const QByteArray &body,
					       VTOAPITorvuShoppingUrlType urlType, QNetworkReply::NetworkError error,
					       const QString &path, const QObject *receiver,
					       const ReceiverCheck &receiverCheck, const FailCallback &fail,
					       const ApiProperties &apiProperties);

	// ---- Errors and alerts ----
	// An error reply's code ("errorCode", "code", "rtn_cd") and message
	// ("errorMessage", "message", "rtn_msg"); each left alone when absent.
	static void getErrorCodeMessage(const QByteArray &body, QString &code, QString &message);
	static VTOErrorHandler::RetData showApiErrorAlert(const QByteArray &body, int errorCode,
							  const QString &serviceName, const QString &errorKey,
							  const VTOErrorHandler::ExtraData &extraData,
							  QWidget *parent = nullptr);
	static bool isShowApiAlert(VTOAPITorvuShoppingType type, const ApiProperties &apiProperties);
	static bool isHandleTokenExpire(VTOAPITorvuShoppingType type, const ApiProperties &apiProperties);

	// ---- Lenient readers: bool, number and text are converted, anything else gives the default ----
	static bool json_bool_value(const QJsonObject &object, const QString &key, bool defaultValue = false);
	static int json_int_value(const QJsonObject &object, const QString &key, int defaultValue = 0);
	static qint64 json_int64_value(const QJsonObject &object, const QString &key, qint64 defaultValue = 0);
	static double json_double_value(const QJsonObject &object, const QString &key, double defaultValue = 0);
	static QString json_string_value(const QJsonObject &object, const QString &key,
					 const QString &defaultValue = QString());
	// Whether the key holds an amount of at least one hundredth.
	static bool json_has_amount(const QJsonObject &object, const QString &key);

	// ---- Broadcasts and schedules ----
	static void getLivingInfo(Platform *platform, const QString &id, bool silentFailure,
				  const LivingInfoCallback &callback, const QObject *receiver,
				  const ReceiverCheck &receiverCheck);
	// The platform's current broadcast.
	static void getLivingInfo(Platform *platform, bool silentFailure, const LivingInfoCallback &callback,
				  const QObject *receiver, const ReceiverCheck &receiverCheck);
	static void createNowLiving(Platform *platform, const QJsonObject &body, const CreateLivingCallback &callback,
				    const QObject *receiver, const ReceiverCheck &receiverCheck);
	static void createScheduleLiving(Platform *platform, const QString &scheduleId,
					 const CreateLivingCallback &callback, const QObject *receiver,
					 const ReceiverCheck &receiverCheck);
	static void updateNowLiving(Platform *platform, const QString &id, const QJsonObject &body,
				    const UpdateLivingCallback &callback, const QObject *receiver,
				    const ReceiverCheck &receiverCheck);
	static void updateScheduleInfo(Platform *platform, const QString &scheduleId, const QJsonObject &body,
				       const UpdateScheduleCallback &callback, const QObject *receiver,
				       const ReceiverCheck &receiverCheck);
	// isReal: "1" for a real broadcast, "0" for a rehearsal.
	static void stopLiving(const Platform *platform, bool isReal, const std::function<void(bool)> &callback,
			       const QObject *receiver, const ReceiverCheck &receiverCheck);
	static void getScheduleList(Platform *platform, int page, bool silentFailure,
				    const ScheduleListCallback &callback, const QObject *receiver,
				    const ReceiverCheck &receiverCheck);
	static void sendNoticeRequest(Platform *platform, const QJsonObject &body, const QObject *receiver,
				      const OkCallback &ok, const FailCallback &fail,
				      const ReceiverCheck &receiverCheck);
	static void sendPushNotification(Platform *platform, const QObject *receiver, const OkCallback &ok,
					 const FailCallback &fail, const ReceiverCheck &receiverCheck);

	// A start chosen in the dialog (date, "hh", "mm", pm), a local wall-clock time, as seconds since the epoch.
	static qint64 timeTextToSecs(const QDate &date, const QString &hour, const QString &minute, bool pm);
	// Seconds since the epoch as the service's start date text, a wall-clock time of UTC+9.
	static QString expectedStartDateText(qint64 secs);

	// ---- Catalogue: categories, stores and products ----
	static void getCategoryList(Platform *platform, const CategoryListCallback &callback, const QObject *receiver,
				    const ReceiverCheck &receiverCheck);
	static void getSelectiveAccountStores(Platform *platform, const StoresCallback &callback,
					      const QObject *receiver, const ReceiverCheck &receiverCheck);
	// productName and query go as typed: the request builder encodes every query value once.
	static vto::http::Request storeChannelProductSearch(Platform *platform, const QString &channelNo,
							    const QString &productName, int page, int pageSize,
							    const ProductPageCallback &callback,
							    const QObject *receiver,
							    const ReceiverCheck &receiverCheck);
	static void productSearchByTag(Platform *platform, const QString &query, int page, int pageSize,
				       const ProductPageCallback &callback, const QObject *receiver,
				       const ReceiverCheck &receiverCheck);
	static void productSearchByUrl(Platform *platform, const QString &url, const ProductByUrlCallback &callback,
				       const QObject *receiver, const ReceiverCheck &receiverCheck);
	static vto::http::Request productSearchByProductNos(Platform *platform, VTOProductType type,
							    const QList<QString> &productNos,
							    const ProductsByNosCallback &callback,
							    const QObject *receiver,
							    const ReceiverCheck &receiverCheck);
	static vto::http::Request productSearchByProductNos(Platform *platform, VTOProductType type,
							    const QList<qint64> &productNos,
							    const ProductsByNosCallback &callback,
							    const QObject *receiver,
							    const ReceiverCheck &receiverCheck);
	// One page (from 0) of representative then other numbers; an empty page
	// sends nothing, never calls back and returns an empty request.
	static vto::http::Request
	productSearchByProductNos(Platform *platform, int page, int pageSize, VTOProductType type,
				  const QList<qint64> &represent, const QList<qint64> &other,
				  const QList<qint64> &introducing, const PagedProductsCallback &callback,
				  const QObject *receiver, const ReceiverCheck &receiverCheck);
	// The key of a set of products across its pages: each number and "-", fixed ones first.
	static QString joinProductNos(const QList<qint64> &fixed, const QList<qint64> &unfixed);

	// ---- Account ----
	// The user record; its access token comes from the reply's header.
	static void refreshChannelToken(const Platform *platform, const UserInfoCallback &callback,
					const QObject *receiver, const ReceiverCheck &receiverCheck);
	// Before any platform exists: no token, no cookie.
	static void getStoreLoginUrl(const QWidget *widget, const std::function<void(const QString &)> &ok,
				     const std::function<void(const QByteArray &)> &fail);
	// Sends the token given, not the platform's; nobody is told the outcome.
	static void logoutTorvuShopping(const Platform *platform, const QString &accessToken, const QObject *receiver);

	// ---- Images ----
	static void downloadImage(const Platform *platform, const QString &url, const ImageCallback &callback,
				  const QObject *receiver, const ReceiverCheck &receiverCheck, int timeout);
	static void downloadImages(const Platform *platform, const QList<QString> &urls, const ImagesCallback &callback,
				   const QObject *receiver, const ReceiverCheck &receiverCheck, int timeout);
	// The picture of a broadcast: an upload session, then the file; the callback gets the public address.
	static void uploadImage(Platform *platform, const QString &imagePath, const UploadImageCallback &callback,
				const QObject *receiver, const ReceiverCheck &receiverCheck);
	// Posts the file to uploadUrl (https only; http to this machine) and answers deliveryUrl/<path>.
	static void uploadLocalImage(const Platform *platform, const QString &uploadUrl, const QString &deliveryUrl,
				     const QString &imagePath, const UploadImageCallback &callback,
				     const QObject *receiver, const ReceiverCheck &receiverCheck);

	// A start time in seconds as the dialog shows it: its local date, the date
	// text, the hour (01-12), the minute and the AM/PM marker.
	static void formatTimestamp(quint32 secs, QDate &date, QString &dateText, QString &hour, QString &minute,
				    QString &amPm);
	static void formatDate(qint64 secs, QString &dateText);
	// Whether a category (its ">"-joined id path and its whole name) is one the
	// policy lists for recurring and voluntary-review products.
	static bool isRhythmicityProduct(const QString &wholeCategoryId, const QString &wholeCategoryName);

private:
	// The frame's tests reach the request frame directly.
	friend struct TorvuShoppingFrameAccess;

	static vto::http::Request getJson(Platform *platform, const Url &url, VTOAPITorvuShoppingUrlType urlType,
					  const OkCallback &ok, const FailCallback &fail, const QObject *receiver,
					  const ReceiverCheck &receiverCheck, const QVariantMap &headers,
					  const QVariantMap &params, bool useToken, const ApiProperties &apiProperties,
					  bool allowEmptyBody);
	static void postJson(Platform *platform, const Url &url, const QJsonObject &body,
			     VTOAPITorvuShoppingUrlType urlType, const OkCallback &ok, const FailCallback &fail,
			     const QObject *receiver, const ReceiverCheck &receiverCheck, const QVariantMap &headers,
			     const ApiProperties &apiProperties);
	static void putJson(Platform *platform, const Url &url, const QJsonObject &body,
			    VTOAPITorvuShoppingUrlType urlType, const OkCallback &ok, const FailCallback &fail,
			    const QObject *receiver, const ReceiverCheck &receiverCheck, const QVariantMap &headers,
			    const ApiProperties &apiProperties);
	static void customJson(Platform *platform, const Url &url, VTOAPITorvuShoppingUrlType urlType,
			       const OkCallback &ok, const FailCallback &fail, const QObject *receiver,
			       const ReceiverCheck &receiverCheck, const ApiProperties &apiProperties,
			       bool allowEmptyBody);
	static void deleteJson(Platform *platform, const Url &url, VTOAPITorvuShoppingUrlType urlType,
			       const OkCallback &ok, const FailCallback &fail, const QObject *receiver,
			       const ReceiverCheck &receiverCheck, const ApiProperties &apiProperties);
	static void sendWithBody(const QByteArray &method, Platform *platform, const Url &url, const QJsonObject &body,
				 VTOAPITorvuShoppingUrlType urlType, const OkCallback &ok, const FailCallback &fail,
				 const QObject *receiver, const ReceiverCheck &receiverCheck,
				 const QVariantMap &headers, const ApiProperties &apiProperties);
	static void sendWithoutBody(const QByteArray &method, Platform *platform, const Url &url,
				    VTOAPITorvuShoppingUrlType urlType, const OkCallback &ok, const FailCallback &fail,
				    const QObject *receiver, const ReceiverCheck &receiverCheck,
				    const ApiProperties &apiProperties, bool allowEmptyBody);
};
