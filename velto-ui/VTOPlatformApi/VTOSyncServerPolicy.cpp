/*
 * Turns sections of loaded policy JSON into fields of one VTOSyncServerPolicy, which the caller
 * owns and passes in by reference. A parser looks up its key, checks the JSON type, stores the
 * result and logs start and outcome; apart from the bool of the resolution parser, the log is the
 * sole report of a failure. No parser reads a field that another one fills, so their order is free
 * and they can run again on a filled policy. On such a repeat an early return leaves standing
 * whatever was not yet written, and some returns come after part of a section has been stored.
 */
#include "VTOSyncServerPolicy.h"

#include "log/log-wrappers.hpp"

#include <QJsonArray>
#include <QJsonValue>

namespace {

constexpr const char *k_policy_module = "SyncServer";

// Log calls take the bytes through constData(). The returned temporary lives until the end of the
// full expression, so the pointer stays good for the whole log call; kept in a variable of its
// own, the pointer would dangle.
QByteArray policy_utf8(const QString &text)
{
	return text.toUtf8();
}

// The sections kept whole as a map: "key" -> member, with their log texts.
bool take_policy_map(const QJsonObject &publish, const char *key, QVariantMap &member)
{
	// value() gives an undefined QJsonValue for a missing key, so the one isObject() test turns
	// away a missing key, a null and a wrong type alike, with member untouched.
	const QJsonValue value = publish.value(QLatin1String(key));
	if (!value.isObject())
		return false;
	// Replaces the whole map and merges nothing: an empty object counts as success and leaves
	// member empty.
	member = value.toObject().toVariantMap();
	return true;
}

} // namespace

namespace sync_policy {

// Keeps only the platforms that have a limit, keyed by their JSON name. False is returned just
// when the section is not an object; a section in which no entry has a limit still returns true,
// with an empty map.
bool parseSupportedResolutionFPS(const QJsonObject &publish, VTOSyncServerPolicy &p)
{
	log_info(false, k_policy_module, __FILE__, __LINE__,
		 "sync server status: start init supported resolution fps info");
	const QJsonValue value = publish.value(QStringLiteral("supportedResolutionFPS"));
	if (!value.isObject()) {
		log_info(false, k_policy_module, __FILE__, __LINE__,
			 "sync server status: init supported resolution fps info failed ,because the "
			 "supportedResolutionFPS value is not json object");
		return false;
	}
	// Cleared after the type check: a bad section keeps the earlier map, while a good one leaves
	// none of the earlier platforms behind.
	p.platformFPSMap.clear();
	// The loop's begin() and end() must come from the same object, and value.toObject() returns a
	// new QJsonObject at each call, hence the local.
	const QJsonObject object = value.toObject();
	// With "a" having hasResolutionLimit true and "b" having it false, only "a" is inserted. An
	// entry that is not an object becomes an empty map, reads as having no limit and is skipped.
	for (auto it = object.begin(); it != object.end(); ++it) {
		const QVariantMap entry = it->toObject().toVariantMap();
		if (entry.value(QStringLiteral("hasResolutionLimit")).toBool())
			p.platformFPSMap.insert(it.key(), entry.value(QStringLiteral("resolutionFps")).toMap());
	}
	// Qt 6 containers count in qsizetype, which is wider than int on 64-bit builds, so the size is
	// cast to fit the %d.
	log_info(false, k_policy_module, __FILE__, __LINE__,
		 "sync server status: init supported resolution fps info success ,m_platformFPSMap count() is "
		 "%d",
		 int(p.platformFPSMap.size()));
	return true;
}

// Builds two maps from one array: the destinations, keyed by order, and the resolution limits,
// keyed by id. Both are replaced together at the end; a value that is not an array, or an empty
// array, leaves both as they were.
void parseRtmpDestination(const QJsonObject &publish, VTOSyncServerPolicy &p)
{
	log_info(false, k_policy_module, __FILE__, __LINE__, "sync server status: start init rtmp destination info");
	const QJsonValue value = publish.value(QStringLiteral("rtmpDestination"));
	if (!value.isArray()) {
		log_info(false, k_policy_module, __FILE__, __LINE__,
			 "sync server status: init rtmp destination info failed , because rtmpDestination is "
			 "not json "
			 "array");
		return;
	}
	const QJsonArray array = value.toArray();
	if (array.isEmpty()) {
		log_info(false, k_policy_module, __FILE__, __LINE__,
			 "sync server status: init rtmp destination info failed , because rtmpDestination list "
			 "count "
			 "is zero");
		return;
	}
	// Filled locally so that the policy changes only after the whole array has been read.
	QMap<int, VTOSyncServerPolicy::RtmpDestination> destinations;
	QVariantMap fps;
	for (const QJsonValue &element : array) {
		// An element that is not an object turns into an empty map; its exposure then reads false
		// and it is dropped below.
		const QVariantMap entry = element.toVariant().toMap();
		VTOSyncServerPolicy::RtmpDestination destination;
		destination.streamName = entry.value(QStringLiteral("streamName")).toString();
		destination.rtmpUrl = entry.value(QStringLiteral("rtmpUrl")).toString();
		destination.exposure = entry.value(QStringLiteral("exposure")).toBool();
		// QVariant converts here, so 3 and "3" both give 3; a missing order gives 0.
		destination.order = entry.value(QStringLiteral("order")).toInt();
		// Hidden entries stay out of both maps, even when they carry a resolution limit.
		if (!destination.exposure)
			continue;
		// QMap sorts its keys, so walking the destinations goes by ascending order. Insert
		// replaces an equal key: orders 1, 2 and 2 give two entries, the later one of order 2
		// taking the place of the earlier.
		destinations.insert(destination.order, destination);
		if (entry.value(QStringLiteral("hasResolutionLimit")).toBool())
			fps.insert(entry.value(QStringLiteral("id")).toString(),
				   entry.value(QStringLiteral("resolutionFps")).toMap());
	}
	// An array whose entries are all hidden gets here as well and empties both maps, unlike the
	// early returns above.
	p.destinations = destinations;
	p.rtmpFPSMap = fps;
	log_info(false, k_policy_module, __FILE__, __LINE__,
		 "sync server status: init rtmp destination info success , m_rtmpFPSMap count() is %d , "
		 "m_destinations "
		 "count() is %d",
		 int(p.rtmpFPSMap.size()), int(p.destinations.size()));
}

// There is no failure path: QJsonValue::toInt gives the default 0 for a missing key, for a string
// and for a number with a fraction. So 6000 is stored as 6000, but "6000" and 2.5 are stored as 0.
void parseMultiplePlatformMaxBitrate(const QJsonObject &publish, VTOSyncServerPolicy &p)
{
	log_info(false, k_policy_module, __FILE__, __LINE__,
		 "sync server status: start init multiple platform max bitrate info");
	// The optional holds a value from here on, even when the key is missing, and the dereference
	// in the log call below relies on that.
	p.iMultiplePlatformMaxBitrate = publish.value(QStringLiteral("multiplePlatformMaxBitrate")).toInt(0);
	log_info(false, k_policy_module, __FILE__, __LINE__,
		 "sync server status: init multiple platform max bitrate info success , "
		 "m_iMultiplePlatformMaxBitrate "
		 "is %d",
		 *p.iMultiplePlatformMaxBitrate);
}

// Collects the elements as strings in array order, duplicates included.
void parseTorvuPlatformWhiteList(const QJsonObject &publish, VTOSyncServerPolicy &p)
{
	log_info(false, k_policy_module, __FILE__, __LINE__,
		 "sync server status: start init torvu platform white list info");
	// Emptied before the type check, so a missing or mistyped section ends with an empty list and
	// not with the earlier one.
	p.torvuPlatformWhiteList.clear();
	const QJsonValue value = publish.value(QStringLiteral("torvuPlatformWhitelist"));
	if (!value.isArray()) {
		log_info(false, k_policy_module, __FILE__, __LINE__,
			 "sync server status: init torvu platform white list info failed , because the "
			 "torvuPlatformWhitelist is not json array");
		return;
	}
	// Elements pass through QVariant, so a number such as 5 is stored as "5", and an object as an
	// empty string.
	for (const QJsonValue &element : value.toArray())
		p.torvuPlatformWhiteList.append(element.toVariant().toString());
	log_info(false, k_policy_module, __FILE__, __LINE__,
		 "sync server status: init torvu platform white list info success , m_torvuPlatformWhiteList "
		 "count() "
		 "is %d",
		 int(p.torvuPlatformWhiteList.size()));
}

// The branch hangs on take_policy_map alone, which has already written the map when it returns
// true, so the logged count is that of the new map.
void parseStreamService(const QJsonObject &publish, VTOSyncServerPolicy &p)
{
	log_info(false, k_policy_module, __FILE__, __LINE__, "sync server status: start init stream server list info");
	if (take_policy_map(publish, "streamService", p.streamService))
		log_info(false, k_policy_module, __FILE__, __LINE__,
			 "sync server status: init stream server list info success , m_streamService count() "
			 "is %d",
			 int(p.streamService.size()));
	else
		log_info(false, k_policy_module, __FILE__, __LINE__,
			 "sync server status: init stream server list info failed ,because the streamService "
			 "value is "
			 "not json object");
}

// Neither the keys nor the types of the values are checked here; whoever reads
// platformLiveTimeLimit gets plain variants and has to convert them.
void parsePlatformLiveTimeLimit(const QJsonObject &publish, VTOSyncServerPolicy &p)
{
	log_info(false, k_policy_module, __FILE__, __LINE__,
		 "sync server status: start init platform max live time info");
	if (take_policy_map(publish, "platformLiveTimeLimit", p.platformLiveTimeLimit))
		log_info(false, k_policy_module, __FILE__, __LINE__,
			 "sync server status: init platform max live time info success , "
			 "m_platformLiveTimeLimit "
			 "count() is %d",
			 int(p.platformLiveTimeLimit.size()));
	else
		log_info(false, k_policy_module, __FILE__, __LINE__,
			 "sync server status: init platform max live time info failed ,because the "
			 "platformLiveTimeLimit value is not json object");
}

// The JSON key is remoteControlPlatforms while the field is remoteControlPlatformsInfo, so a
// search for one name does not find every use of the other.
void parseRemoteControlInfo(const QJsonObject &publish, VTOSyncServerPolicy &p)
{
	log_info(false, k_policy_module, __FILE__, __LINE__, "sync server status: start init remote control info");
	if (take_policy_map(publish, "remoteControlPlatforms", p.remoteControlPlatformsInfo))
		log_info(false, k_policy_module, __FILE__, __LINE__,
			 "sync server status: init remote control info success , m_remoteControlPlatformsInfo "
			 "count() "
			 "is %d",
			 int(p.remoteControlPlatformsInfo.size()));
	else
		log_info(false, k_policy_module, __FILE__, __LINE__,
			 "sync server status: init remote control info failed ,because the  remote control "
			 "value is "
			 "not json object");
}

// Walks from win64 to requiredVersion and stores the inner object. Each level has its own check,
// so the log tells which of the two was unusable; in both cases the earlier version info remains.
void parsePlatformRequiredVersion(const QJsonObject &publish, VTOSyncServerPolicy &p)
{
	log_info(false, k_policy_module, __FILE__, __LINE__,
		 "sync server status: start init platform required version info");
	const QJsonValue win64 = publish.value(QStringLiteral("win64"));
	if (!win64.isObject()) {
		log_info(false, k_policy_module, __FILE__, __LINE__,
			 "sync server status: init platform required version info failed ,because the platform "
			 "value "
			 "is not json object");
		return;
	}
	const QJsonValue required = win64.toObject().value(QStringLiteral("requiredVersion"));
	if (!required.isObject()) {
		log_info(false, k_policy_module, __FILE__, __LINE__,
			 "sync server status: init platform required version info failed ,because the required "
			 "version "
			 "value is not json object");
		return;
	}
	p.platformVersionInfo = required.toObject().toVariantMap();
	log_info(false, k_policy_module, __FILE__, __LINE__,
		 "sync server status: init platform required version inf success , m_platformVersionInfo "
		 "count() is %d",
		 int(p.platformVersionInfo.size()));
}

// Works in stages: three plain texts, two notices chosen by country, then the category array. Each
// stage is written as soon as it is read, so a return halfway leaves the earlier stages new and
// the later ones as they were. Moving a stage changes what a damaged section still delivers.
void parseTorvuShoppingInfo(const QJsonObject &platform, VTOSyncServerPolicy &p, const QString &country)
{
	log_info(false, k_policy_module, __FILE__, __LINE__, "sync server status: start init torvushopping info");
	const QJsonValue value = platform.value(QStringLiteral("torvushopping"));
	if (!value.isObject()) {
		log_info(false, k_policy_module, __FILE__, __LINE__,
			 "sync server status: init torvushopping info failed , because the torvushopping value "
			 "is not "
			 "json object");
		return;
	}
	const QJsonObject section = value.toObject();
	// A missing or non-string member gives an empty string, which overwrites the earlier text; the
	// same holds for the next two texts.
	p.torvushoppingTermofUse = section.value(QStringLiteral("serviceTermsOfUse")).toString();
	log_info(false, k_policy_module, __FILE__, __LINE__,
		 "sync server status: init torvushopping serviceTermsOfUse info , m_torvushoppingTermofUse is "
		 "%s",
		 policy_utf8(p.torvushoppingTermofUse).constData());
	p.torvushoppingOperationPolicy = section.value(QStringLiteral("operationPolicy")).toString();
	log_info(false, k_policy_module, __FILE__, __LINE__,
		 "sync server status: init torvushopping operationPolicy info , m_torvushoppingOperationPolicy "
		 "is %s",
		 policy_utf8(p.torvushoppingOperationPolicy).constData());
	p.torvushoppingNotes = section.value(QStringLiteral("serviceNotes")).toString();
	log_info(false, k_policy_module, __FILE__, __LINE__,
		 "sync server status: init torvushopping serviceNotes info , m_torvushoppingNotes is %s",
		 policy_utf8(p.torvushoppingNotes).constData());

	// The notices are looked up by upper-case country code, so "kr" finds the key "KR". The
	// variable is not const because the US fallback below changes it.
	QString lang = country.toUpper();
	const QString us = QStringLiteral("US");
	const QJsonValue notice = section.value(QStringLiteral("noticeOnAutomaticExtractionOfProductSections"));
	// This ends the whole parse: the voluntary notice and the categories are not read either,
	// while the three texts above are already stored.
	if (!notice.isObject()) {
		log_info(false, k_policy_module, __FILE__, __LINE__,
			 "sync server status: init torvushopping info failed , because the "
			 "noticeOnAutomaticExtractionOfProductSections is not json object");
		return;
	}
	const QJsonObject noticeMap = notice.toObject();
	// Testing contains() first keeps a country without an entry from overwriting the field with an
	// empty text.
	if (noticeMap.contains(lang)) {
		p.noticeOnAutomaticExtractionOfProductSections = noticeMap.value(lang).toString();
		log_info(false, k_policy_module, __FILE__, __LINE__,
			 "sync server status: init torvushopping automatic extraction info , "
			 "m_noticeOnAutomaticExtractionOfProductSections is %s , lang is %s",
			 policy_utf8(p.noticeOnAutomaticExtractionOfProductSections).constData(),
			 policy_utf8(lang).constData());
	}
	// The test is on the field and not on the lookup, so it also catches an entry that is empty or
	// not a string. On a fresh policy with texts for KR and US, country "kr" gets the KR text and
	// "fr" the US one.
	if (p.noticeOnAutomaticExtractionOfProductSections.isEmpty()) {
		// lang keeps this value past the block, so the voluntary notice below is then looked up
		// under US from the start.
		lang = us;
		if (noticeMap.contains(lang)) {
			p.noticeOnAutomaticExtractionOfProductSections = noticeMap.value(lang).toString();
			log_info(false, k_policy_module, __FILE__, __LINE__,
				 "sync server status: init torvushopping automatic extraction default value "
				 "info , "
				 "m_noticeOnAutomaticExtractionOfProductSections is %s , lang is %s",
				 policy_utf8(p.noticeOnAutomaticExtractionOfProductSections).constData(),
				 policy_utf8(lang).constData());
		}
	}

	const QJsonValue voluntary = section.value(QStringLiteral("voluntaryReviewProducts"));
	// As with the first notice, a value that is not an object ends the parse, here before the
	// categories.
	if (!voluntary.isObject()) {
		log_info(false, k_policy_module, __FILE__, __LINE__,
			 "sync server status: init torvushopping info failed , because the "
			 "voluntaryReviewProductsValue is not json object");
		return;
	}
	const QJsonObject voluntaryMap = voluntary.toObject();
	if (voluntaryMap.contains(lang)) {
		p.voluntaryReviewProducts = voluntaryMap.value(lang).toString();
		log_info(false, k_policy_module, __FILE__, __LINE__,
			 "sync server status: init torvushopping voluntary review products info , "
			 "m_voluntaryReviewProducts is %s , lang is %s",
			 policy_utf8(p.voluntaryReviewProducts).constData(), policy_utf8(lang).constData());
	}
	// When lang is already US this repeats the lookup above and gives the same result.
	if (p.voluntaryReviewProducts.isEmpty()) {
		lang = us;
		if (voluntaryMap.contains(lang)) {
			p.voluntaryReviewProducts = voluntaryMap.value(lang).toString();
			log_info(false, k_policy_module, __FILE__, __LINE__,
				 "sync server status: init torvushopping voluntary review products default "
				 "value info "
				 ", m_voluntaryReviewProducts is %s , lang is %s",
				 policy_utf8(p.voluntaryReviewProducts).constData(), policy_utf8(lang).constData());
		}
	}

	// The array is stored as raw JSON without a look at its elements; a missing or mistyped value
	// keeps the earlier array.
	const QJsonValue category = section.value(QStringLiteral("category"));
	if (category.isArray()) {
		p.productCategoryJsonArray = category.toArray();
		log_info(false, k_policy_module, __FILE__, __LINE__,
			 "sync server status: init torvushopping info success , m_productCategoryJsonArray "
			 "count() is "
			 "%d",
			 int(p.productCategoryJsonArray.size()));
	} else {
		log_info(false, k_policy_module, __FILE__, __LINE__,
			 "sync server status: init torvushopping info failed , because the categoryValue is "
			 "not json "
			 "object");
	}
}

void parseTwitchWhipServer(const QJsonObject &platform, VTOSyncServerPolicy &p)
{
	log_info(false, k_policy_module, __FILE__, __LINE__, "sync server status: start init Twitch WhipServer");
	const QJsonValue value = platform.value(QStringLiteral("twitch"));
	if (!value.isObject()) {
		log_info(false, k_policy_module, __FILE__, __LINE__,
			 "sync server status: init Twitch WhipServer failed , because the Twitch WhipServer "
			 "value is "
			 "not json object");
		return;
	}
	// A twitch object without a whipServer string gets this far too and sets the field to an empty
	// string; only a missing or mistyped twitch object keeps the earlier value.
	p.twitchWhipServer = value.toObject().value(QStringLiteral("whipServer")).toString();
	log_info(false, k_policy_module, __FILE__, __LINE__,
		 "sync server status: init Twitch WhipServer, m_twitchWhipServer is %s",
		 policy_utf8(p.twitchWhipServer).constData());
}

// Decides which names of context.channelList are supported. A name is taken when the policy does
// not describe it, when its entry names no service, or when both login and service match the
// user's. Channels that occur only in the JSON are not looked at.
void parseSupportedPlatforms(const QJsonObject &publish, VTOSyncServerPolicy &p,
			     const SupportedPlatformsContext &context)
{
	log_info(false, k_policy_module, __FILE__, __LINE__, "sync server status: start init supported platforms info");
	const QJsonValue value = publish.value(QStringLiteral("supportedPlatforms"));
	if (!value.isObject()) {
		log_error(false, k_policy_module, __FILE__, __LINE__,
			  "sync server status: init supported platforms info failed ,because the supported "
			  "platforms "
			  "value is not json object");
		return;
	}
	const QJsonObject section = value.toObject();
	// Both objects are stored before resolutionGuide is checked, so they are already new if that
	// check fails. A missing login or channel becomes an empty object.
	p.loginObject = section.value(QStringLiteral("login")).toObject();
	p.channelJsonObject = section.value(QStringLiteral("channel")).toObject();
	const QJsonValue guide = section.value(QStringLiteral("resolutionGuide"));
	// A bad guide returns before the platform containers are cleared, so they keep their earlier
	// content.
	if (!guide.isArray()) {
		log_error(false, k_policy_module, __FILE__, __LINE__,
			  "sync server status: init supported platforms info failed ,because the "
			  "resolutionGuide value "
			  "is not json array");
		return;
	}
	p.newResolutionGuide = guide.toArray().toVariantList();
	// Map and list are cleared and filled as a pair: each name in the list has its entry in the
	// map. The list also keeps the order of channelList, which the map, sorted by key, cannot.
	p.supportedPlatformsMap.clear();
	p.supportedPlatforms.clear();
	for (const QString &name : context.channelList) {
		if (!p.channelJsonObject.contains(name)) {
			// Calling an empty std::function throws, so a context without an icon source gets an
			// empty map instead.
			p.supportedPlatformsMap.insert(name, context.cloudServiceIcons ? context.cloudServiceIcons()
										       : QVariantMap());
			p.supportedPlatforms.append(name);
			continue;
		}
		// A channel value that is not an object gives an empty entry, which the first condition
		// below accepts.
		const QVariantMap entry = p.channelJsonObject.value(name).toObject().toVariantMap();
		const QString platform = entry.value(QStringLiteral("platform")).toString();
		const QString service = entry.value(QStringLiteral("serviceName")).toString();
		// An entry with platform "x" and serviceName "y" is taken only for a user whose loginName
		// is "x" and serviceName is "y"; a user with "x" and "z" does not get it. An entry without
		// a serviceName is taken whoever the user is.
		if (entry.isEmpty() || service.isEmpty() ||
		    (context.loginName == platform && context.serviceName == service)) {
			p.supportedPlatformsMap.insert(name, entry);
			p.supportedPlatforms.append(name);
		}
	}
	log_info(false, k_policy_module, __FILE__, __LINE__,
		 "sync server status: init supported platforms info success ,m_supportedPlatforms count() is %d",
		 int(p.supportedPlatforms.size()));
}

void parseDiscordInfo(const QJsonObject &publish, VTOSyncServerPolicy &p)
{
	log_info(false, k_policy_module, __FILE__, __LINE__, "sync server status: start init Discord info");
	const QJsonValue value = publish.value(QStringLiteral("discord"));
	if (!value.isObject()) {
		log_info(false, k_policy_module, __FILE__, __LINE__,
			 "sync server status: init Discord info failed , because the Discord info value is not "
			 "json "
			 "object");
		return;
	}
	// A discord object without a url string empties the field; only a missing or mistyped object
	// keeps the earlier one.
	p.strDiscordUrl = value.toObject().value(QStringLiteral("url")).toString();
	log_info(false, k_policy_module, __FILE__, __LINE__,
		 "sync server status: init Discord info, m_strDiscordUrl is %s",
		 policy_utf8(p.strDiscordUrl).constData());
}

// Takes its object whole, with no key to look up, so emptiness is the sign of failure here; the
// earlier watermark is then kept.
void parseWatermarkInfo(const QJsonObject &watermark, VTOSyncServerPolicy &p)
{
	log_info(false, k_policy_module, __FILE__, __LINE__, "sync server status: start init WaterMark info");
	if (watermark.isEmpty()) {
		log_error(false, k_policy_module, __FILE__, __LINE__, "sync server status: init WaterMark info failed");
		return;
	}
	// QJsonObject shares its data implicitly, so this copy is cheap. The count logged below covers
	// the top-level keys, not nested ones.
	p.watermarkObject = watermark;
	log_info(false, k_policy_module, __FILE__, __LINE__,
		 "sync server status: init WaterMark info success ,watermark count() is %d", int(watermark.size()));
}

// Follows the same rule as parseWatermarkInfo: an empty object is logged as an error and changes
// nothing, and a filled one replaces the earlier object without merging.
void parseOutroPolicy(const QJsonObject &outro, VTOSyncServerPolicy &p)
{
	log_info(false, k_policy_module, __FILE__, __LINE__, "sync server status: start OutroPolicy info");
	if (outro.isEmpty()) {
		log_error(false, k_policy_module, __FILE__, __LINE__,
			  "sync server status: init OutroPolicy info failed");
		return;
	}
	p.outroObject = outro;
	log_info(false, k_policy_module, __FILE__, __LINE__,
		 "sync server status: init OutroPolicy success ,outroMap count() is %d", int(outro.size()));
}

} // namespace sync_policy
