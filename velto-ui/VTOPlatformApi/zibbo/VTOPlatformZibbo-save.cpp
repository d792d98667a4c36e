// What the ZIBBO live-information dialog loads and saves through the
// platform: the live (or channel) information, the broadcast's creation or
// update, its thumbnail, the category search, and the alerts of them all.
// Replies reach the platform only while both the dialog and the platform live.

#include "VTOPlatformZibbo.h"

#include "VTOAPIZibbo.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/VTOJsonReaders.h"
#include "VTOPlatformApi/common/service-request.hpp"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "log/log-wrappers.hpp"

#include <QDialogButtonBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWidget>

namespace {

constexpr const char *k_module = "Platform/Zibbo";
// The reason handed to showCustomAlert when a request succeeded but its body could not be used;
// afterAlert puts it into m_lastErrorText in place of the alert's own text.
const QString k_zibbo_body_not_valid = QStringLiteral("body not valid");

// The text under key, or why there is none.
bool zibbo_string_of(const QByteArray &body, const QString &key, QString &text, QString &error)
{
	QJsonValue value;
	if (!get_json_member(body, key, value, error))
		return false;
	// toString() gives an empty string for a value that is not text, so a number or an object
	// under the key ends in the same "is empty" error as a blank text.
	text = value.toString();
	if (text.isEmpty()) {
		error = key + QStringLiteral(" is empty");
		return false;
	}
	return true;
}

} // namespace

// ---- Alerts ------------------------------------------------------------------------------

VTOErrorHandler::ExtraData VTOPlatformZibbo::alertExtra(const QString &requestName) const
{
	VTOErrorHandler::ExtraData extra;
	extra.requestName = requestName;
	extra.extraValues.insert(QStringLiteral("zibboLiveId"), m_liveInfo.liveId);
	return extra;
}

// For a request that failed: the status code, body and network error pick the alert, with
// customErrName naming the operation. No reason is passed on, so m_lastErrorText takes the text
// the user saw.
void VTOPlatformZibbo::showRequestAlert(const QString &requestName, const char *customErrName, int statusCode,
					const QByteArray &body, QNetworkReply::NetworkError error)
{
	const VTOErrorHandler::RetData result = VTOErrorHandler::instance()->showAlert(
		vto::service::networkData(statusCode, body, error), getChannelName(),
		QString::fromLatin1(customErrName), alertExtra(requestName));
	afterAlert(result, requestName, QString());
}

// For a request that succeeded with an unusable body: there is no failure to classify, so the
// alert is chosen by customErrName alone and the caller gives the reason to record.
void VTOPlatformZibbo::showCustomAlert(const QString &requestName, const char *customErrName, const QString &reason)
{
	const VTOErrorHandler::RetData result = VTOErrorHandler::instance()->showAlertByCustomErrName(
		QString::fromLatin1(customErrName), getChannelName(), alertExtra(requestName));
	afterAlert(result, requestName, reason);
}

void VTOPlatformZibbo::afterAlert(const VTOErrorHandler::RetData &result, const QString &requestName,
				  const QString &reason)
{
	// With the reason "body not valid" the text becomes the request's name, a space and "body not
	// valid"; with an empty reason the alert's message takes that place.
	m_lastErrorText = requestName + QLatin1Char(' ') + (reason.isEmpty() ? result.alertMsg : reason);
	if (result.errorCode != VTOErrorHandler::k_code_expired_login)
		return;
	// An expired login ends the dialog whichever button was clicked. The channel is reported as
	// expired only after OK, and after the dialog was told to close.
	emit closeDialogByExpired();
	if (result.clickedBtn == int(QDialogButtonBox::Ok))
		emit VTOChannelDataAPI::instance()->channelExpired(getChannelUUID(), false);
}

// ---- Reading replies ------------------------------------------------------------------------

bool VTOPlatformZibbo::dealLiveInfoSucceed(const QByteArray &body, const QString &requestName, bool toPrepare)
{
	const QByteArray name = requestName.toUtf8();
	QJsonObject object;
	bool isChannel = false;
	QString error;
	if (!zibbo_replies::readLiveOrChannel(body, object, isChannel, error)) {
		log_error(false, k_module, __FILE__, __LINE__, "%s failed, %s", name.constData(),
			  error.toUtf8().constData());
		return false;
	}
	// Reading starts from a copy of the record being replaced because fromJson sets only part of
	// the fields: a channel's reply leaves the live id and the stream's key and address, a live's
	// reply leaves the description. A fresh record would lose them.
	VTOZibboLiveinfoData data = toPrepare ? m_prepareLiveInfo : m_liveInfo;
	data.fromJson(object, isChannel);
	// A draft is just stored. The live record goes through setLiveInfo, which also updates the
	// channel's stored values and may announce the change.
	if (toPrepare)
		m_prepareLiveInfo = data;
	else
		setLiveInfo(data);
	return true;
}

// ---- The dialog's requests ------------------------------------------------------------------

void VTOPlatformZibbo::requestLiveInfo(const QObject *receiver, const StepCallback &onNext)
{
	// With no live id held there is no broadcast to ask about, so the channel's information is
	// loaded. The request's name follows the same choice, so that logs and alerts name the request
	// really sent.
	const bool isChannel = m_liveInfo.liveId.isEmpty();
	const QString name = VTOAPIZibbo::requestName(isChannel ? VTOAPIZibbo::k_label_channel_info
								: VTOAPIZibbo::k_label_live_info);
	VTOAPIZibbo::requestChannelOrLiveInfo(
		receiver, isChannel, this,
		[this, name, onNext](const QByteArray &body) {
			// A load writes straight to m_liveInfo, unlike create and update, whose replies stay
			// in the draft until the save is complete.
			const bool ok = dealLiveInfoSucceed(body, name, false);
			if (!ok)
				showCustomAlert(name, VTOErrCustomKey_LoadLiveInfoFailed, k_zibbo_body_not_valid);
			if (onNext)
				onNext(ok);
		},
		[this, name, onNext](int statusCode, const QByteArray &body, QNetworkReply::NetworkError error) {
			showRequestAlert(name, VTOErrCustomKey_LoadLiveInfoFailed, statusCode, body, error);
			if (onNext)
				onNext(false);
		});
}

// The reply goes into m_prepareLiveInfo, which thereby gains the new broadcast's id and stream
// values. m_liveInfo stays as it was until saveSettings commits the draft, so a later thumbnail
// failure does not replace it.
void VTOPlatformZibbo::requestCreateLive(const QObject *receiver, const VTOZibboLiveinfoData &data,
					 const StepCallback &onNext)
{
	const QString name = VTOAPIZibbo::requestName(VTOAPIZibbo::k_label_create_live);
	VTOAPIZibbo::requestCreateLive(
		receiver, data, this,
		[this, name, onNext](const QByteArray &body) {
			const bool ok = dealLiveInfoSucceed(body, name, true);
			if (!ok)
				showCustomAlert(name, VTOErrCustomKey_StartLiveFailed_Single, k_zibbo_body_not_valid);
			if (onNext)
				onNext(ok);
		},
		[this, name, onNext](int statusCode, const QByteArray &body, QNetworkReply::NetworkError error) {
			showRequestAlert(name, VTOErrCustomKey_StartLiveFailed_Single, statusCode, body, error);
			if (onNext)
				onNext(false);
		});
}

// Works as requestCreateLive does, draft included, but for the broadcast that exists already;
// failures carry the update's alert instead of the start's.
void VTOPlatformZibbo::requestUpdateInfo(const QObject *receiver, const VTOZibboLiveinfoData &data,
					 const StepCallback &onNext)
{
	const QString name = VTOAPIZibbo::requestName(VTOAPIZibbo::k_label_update_live);
	VTOAPIZibbo::requestUpdateLiveInfo(
		receiver, data, this,
		[this, name, onNext](const QByteArray &body) {
			const bool ok = dealLiveInfoSucceed(body, name, true);
			if (!ok)
				showCustomAlert(name, VTOErrCustomKey_UpdateLiveInfoFailed, k_zibbo_body_not_valid);
			if (onNext)
				onNext(ok);
		},
		[this, name, onNext](int statusCode, const QByteArray &body, QNetworkReply::NetworkError error) {
			showRequestAlert(name, VTOErrCustomKey_UpdateLiveInfoFailed, statusCode, body, error);
			if (onNext)
				onNext(false);
		});
}

// Success needs more than a successful request: the reply must hold a non-empty "thumbnailUrl".
// Without one the step reports false and neither the draft nor the cached picture is touched.
void VTOPlatformZibbo::requestUploadImage(const QObject *receiver, const VTOZibboLiveinfoData &data,
					  const QString &imagePath, const StepCallback &onNext)
{
	const QString name = VTOAPIZibbo::requestName(VTOAPIZibbo::k_label_upload_image);
	VTOAPIZibbo::uploadImage(
		receiver, data, imagePath, this,
		[this, name, imagePath, onNext](const QByteArray &body) {
			QString url;
			QString error;
			if (!zibbo_string_of(body, QStringLiteral("thumbnailUrl"), url, error)) {
				log_error(false, k_module, __FILE__, __LINE__, "zibbo %s failed, %s",
					  name.toUtf8().constData(), error.toUtf8().constData());
				showCustomAlert(name, VTOErrCustomKey_UploadImageFailed, k_zibbo_body_not_valid);
				if (onNext)
					onNext(false);
				return;
			}
			// Must be set before onNext: the commit step of saveSettings copies the draft to
			// m_liveInfo, and an address set later would be missing there.
			m_prepareLiveInfo.thumbnailUrl = url;
			if (onNext)
				onNext(true);
			// The picture as chosen stands in for the one at the address: shown without a download.
			const QString cached = getMd5ImagePath(url);
			// QFile::copy does not overwrite an existing file, so an older picture under this name
			// has to go first.
			QFile::remove(cached);
			QFile::copy(imagePath, cached);
		},
		[this, name, onNext](int statusCode, const QByteArray &body, QNetworkReply::NetworkError error) {
			showRequestAlert(name, VTOErrCustomKey_UploadImageFailed, statusCode, body, error);
			if (onNext)
				onNext(false);
		});
}

// The reply's body is not read: a successful request is enough. A failure is shown with the alert
// for updating the live information.
void VTOPlatformZibbo::requestDeleteImage(const QObject *receiver, const VTOZibboLiveinfoData &data,
					  const StepCallback &onNext)
{
	const QString name = VTOAPIZibbo::requestName(VTOAPIZibbo::k_label_delete_image);
	VTOAPIZibbo::deleteImage(
		receiver, data, this,
		[this, onNext](const QByteArray &) {
			// The deleted picture's address leaves both records, so that neither the draft nor the
			// current record points to it.
			m_prepareLiveInfo.thumbnailUrl.clear();
			m_liveInfo.thumbnailUrl.clear();
			if (onNext)
				onNext(true);
		},
		[this, name, onNext](int statusCode, const QByteArray &body, QNetworkReply::NetworkError error) {
			showRequestAlert(name, VTOErrCustomKey_UpdateLiveInfoFailed, statusCode, body, error);
			if (onNext)
				onNext(false);
		});
}

// Runs a save as a chain: create or update the broadcast, then upload or delete its thumbnail,
// then commit the draft to m_liveInfo. Each step starts from the callback of the one before; a
// failure skips the rest, calls onNext with false and leaves m_liveInfo uncommitted. A step that
// has nothing to send passes true on directly, so onNext may run before this method returns.
void VTOPlatformZibbo::saveSettings(const StepCallback &onNext, const VTOZibboLiveinfoData &data,
				    const QString &imagePath, const QObject *receiver, bool deletePressed)
{
	m_prepareLiveInfo = data;
	log_info(false, k_module, __FILE__, __LINE__, "VTOPlatformZibbo::saveSettings");
	// The last link of the chain and the place where a save reaches m_liveInfo through
	// setLiveInfo. By then the draft holds the replies' values, including a new thumbnail address.
	const StepCallback commit = [this, onNext](bool ok) {
		if (ok)
			setLiveInfo(m_prepareLiveInfo);
		if (onNext)
			onNext(ok);
	};
	// The thumbnail follows the dialog's own values, not the reply.
	const StepCallback thumbnail = [this, receiver, data, imagePath, deletePressed, onNext, commit](bool ok) {
		if (!ok) {
			if (onNext)
				onNext(false);
			return;
		}
		// Decided on the dialog's values, sent to the broadcast this save
		// made or updated: a new broadcast's picture must not land on the
		// previous one.
		VTOZibboLiveinfoData target = data;
		// If the dialog's record has id A and the creation answered with B, the draft holds B and
		// the picture goes to B. When no request was needed, the draft still has the dialog's id.
		target.liveId = m_prepareLiveInfo.liveId;
		// A newly chosen file is uploaded. An empty path with a known address and the delete
		// button pressed asks for deletion. The cached picture of the current address, chosen
		// again, needs neither and commits at once.
		if (data.isNeedUploadImage(imagePath))
			requestUploadImage(receiver, target, imagePath, commit);
		else if (data.isNeedDeleteImage(imagePath, deletePressed))
			requestDeleteImage(receiver, target, commit);
		else
			commit(true);
	};
	// While going live every save is a new broadcast.
	if (VTOPlatformApi::instance()->getLiveStatus() == VTOPlatformApi::PrepareLive)
		requestCreateLive(receiver, m_prepareLiveInfo, thumbnail);
	else if (m_prepareLiveInfo.isDifferent(m_liveInfo))
		requestUpdateInfo(receiver, m_prepareLiveInfo, thumbnail);
	else
		thumbnail(true);
}

// ---- Category search ------------------------------------------------------------------------

void VTOPlatformZibbo::requestSearchCategory(const QWidget *receiver, const QString &query)
{
	const QString name = VTOAPIZibbo::requestName(VTOAPIZibbo::k_label_search);
	VTOAPIZibbo::requestSearchCategory(
		receiver, query, this,
		[this, name, query](const QByteArray &body) {
			QList<zibbo_replies::Category> categories;
			QString error;
			if (!zibbo_replies::readCategories(body, categories, error)) {
				log_info(false, k_module, __FILE__, __LINE__, "%s failed, %s",
					 name.toUtf8().constData(), error.toUtf8().constData());
				// An unreadable reply counts as no results. The signal below still goes out, so
				// whoever waits for this query gets an answer.
				categories.clear();
			}
			std::vector<VTOSearchData> datas;
			for (const zibbo_replies::Category &category : std::as_const(categories))
				datas.push_back({category.id, category.name, category.logoUrl});
			// The query travels back with its results, so a receiver can tell an answer to an
			// earlier text from one to the current text.
			emit onGetCategory(datas, query, QString());
		},
		[this, name, query](int statusCode, const QByteArray &body, QNetworkReply::NetworkError error) {
			// Only the alert's text is fetched here. afterAlert is not run, so a failed search
			// leaves m_lastErrorText alone.
			const VTOErrorHandler::RetData result = VTOErrorHandler::instance()->getAlertString(
				vto::service::networkData(statusCode, body, error), getChannelName(),
				QString::fromLatin1(VTOErrCustomKey_UpdateLiveInfoFailed), alertExtra(name));
			// The message is passed on for a network failure alone; after other errors the
			// receiver gets an empty list with an empty message, just as for a search without
			// matches.
			const QString message = result.errorCode == VTOErrorHandler::k_code_network_failure
							? result.alertMsg
							: QString();
			emit onGetCategory({}, query, message);
		});
}
