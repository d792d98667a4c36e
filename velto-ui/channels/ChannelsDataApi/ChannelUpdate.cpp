/*
 * Brings stored channels into line with what their services report. For a service channel,
 * updateChannelTypeFromNet takes a hold on the store and asks the platform's handler; the sorted
 * reply goes through mergeNetChannels, which updates or adds records, drops sub-channels no longer
 * listed, and passes the results to handleChannelStatus to be finished, reported or removed.
 * finishChannelTask ends the operation whether the request starts or not. Address channels skip
 * the handlers: they are reviewed by their stored status or sent through the RTMP sync.
 */
#include "ChannelUpdate.h"

#include "ChannelCommands.h"
#include "ChannelCommonFunctions.h"
#include "ChannelDataBaseHandler.h"
#include "ChannelExpiry.h"
#include "ChannelRtmpSync.h"
#include "ChannelStartup.h"
#include "VTOChannelDataAPI.h"

#include "locale.hpp"
#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QCoreApplication>
#include <QMainWindow>
#include <QPointer>

#include <algorithm>

using namespace channel_data;
using namespace channel_transactions_keys;

namespace {

constexpr const char *cu_k_module = "Channels";
const QString cu_k_channel_name = QStringLiteral("channel_name");
const QString cu_k_settings_task = QStringLiteral("showSettingTransation");

VTOChannelDataAPI *cu_store()
{
	return VTOChannelDataAPI::instance();
}

template<typename T> T cu_value(const QVariantMap &record, const QString &key, const T &fallback)
{
	return VTOChannelDataAPI::readValue<T>(record, key, fallback);
}

void cu_error(const QString &text)
{
	log_error(false, cu_k_module, __FILE__, __LINE__, "Channels :%s ", text.toUtf8().constData());
}

void cu_login_log(const QVariantMap &record)
{
	// Kept in locals, because the logger gets bare pointers into these arrays and they must
	// outlive the call.
	const QByteArray name = cu_value<QString>(record, cu_k_channel_name, {}).toUtf8();
	const QByteArray reason = cu_value<QString>(record, g_channelSreLoginFailed, {}).toUtf8();
	switch (cu_value<int>(record, g_channelStatus, LoginError)) {
	case Valid:
		log_ex(false, VTO_LOG_INFO, cu_k_module, __FILE__, __LINE__,
		       {{"platformName", name.constData()}, {"loginStatus", "Success"}}, "%s channel login success",
		       name.constData());
		break;
	case Expired:
		log_ex(false, VTO_LOG_INFO, cu_k_module, __FILE__, __LINE__,
		       {{"platformName", name.constData()},
			{"loginStatus", "Failed"},
			{"loginFailed", "channel token expired."}},
		       "%s channel login failed", name.constData());
		break;
	case LoginError:
		log_ex(false, VTO_LOG_INFO, cu_k_module, __FILE__, __LINE__,
		       {{"platformName", name.constData()},
			{"loginStatus", "Failed"},
			{"loginFailed", reason.constData()}},
		       "%s channel login failed", name.constData());
		break;
	default:
		break;
	}
}

// A channel whose first refresh failed was never added: what the user
// reads names the service, its server's answer, and that no channel was
// added.
QVariantMap cu_not_added(QVariantMap record)
{
	// The value may be a QVariant held inside another one. Without taking off that outer layer,
	// the conversion below would yield a default RetData and the server's answer would be lost.
	QVariant kept = record.value(g_errorRetdata);
	if (kept.metaType() == QMetaType::fromType<QVariant>())
		kept = kept.value<QVariant>();
	VTOErrorHandler::RetData data = kept.value<VTOErrorHandler::RetData>();
	const QString service = cu_value<QString>(record, cu_k_channel_name, {});
	const QString shown = record.contains(g_errorString) ? record.value(g_errorString).toString() : data.alertMsg;
	// A status code above 0 means the server did answer, so the text names the service and that
	// code, for example 403. Without one, errorKind picks between the unreachable text and the
	// general one, which repeats the message already at hand.
	if (data.statusCode > 0)
		data.alertMsg = QString::fromUtf8(vto_translate("Channels.SignIn.TokenFailed"))
					.arg(service)
					.arg(data.statusCode);
	else if (data.errorKind == 1)
		data.alertMsg = QString::fromUtf8(vto_translate("Channels.SignIn.Unreachable")).arg(service);
	else
		data.alertMsg = QString::fromUtf8(vto_translate("Channels.SignIn.NotAdded")).arg(service, shown);
	// Both fields are rewritten, since addErrorInfo queues the two side by side and they have to
	// tell the same story.
	record[g_errorRetdata] = QVariant::fromValue(data);
	record[g_errorString] = data.alertMsg;
	return record;
}

// The studio's own back end no longer knows the session: a channel just
// added goes, and the user is sent to sign in again.
bool cu_session_expired(const QVariantMap &record, const QString &uuid)
{
	QVariant kept = record.value(g_errorRetdata);
	if (kept.metaType() == QMetaType::fromType<QVariant>())
		kept = kept.value<QVariant>();
	const VTOErrorHandler::RetData data = kept.value<VTOErrorHandler::RetData>();
	if (data.veltoCode != VTOErrorHandler::k_velto_token_expired)
		return false;
	VTOChannelDataAPI *store = cu_store();
	emit store->sigTryRemoveChannel(uuid, false, false);
	emit store->channelCreateError(uuid);
	// Without a main window the application object takes the call, so the user is still sent to
	// sign in. The data is captured by value because the call runs after this function has
	// returned.
	QObject *main = channel_commands_main_window();
	if (!main)
		main = QCoreApplication::instance();
	if (main)
		vto_async_call(main, [data] { handleVeltoTokenExpired(data); });
	// True tells handleChannelStatus that the user is being told already, so it queues no error of
	// its own.
	return true;
}

} // namespace

bool updateChannelTypeFromNet(const QString &uuid, bool refresh)
{
	VTOChannelDataAPI *store = cu_store();
	QVariantMap record = store->getChannelInfo(uuid);
	if (record.isEmpty())
		return false;
	// The leader's request returns the records of the whole platform, so the other channels have
	// nothing to ask and count as done. A record without the flag is treated as a leader.
	if (!cu_value<bool>(record, g_isLeader, true))
		return true;
	const QString platform = cu_value<QString>(record, cu_k_channel_name, {});
	const QSharedPointer<ChannelDataBaseHandler> handler = store->getHandler(platform);
	if (!handler && !store->hasHandlers()) {
		// Before the channels area registers the services nothing can ask
		// them: the add ends with the record as stored.
		log_info(false, cu_k_module, __FILE__, __LINE__, "no service handlers yet; %s kept as stored",
			 platform.toUtf8().constData());
		store->finishAdding(uuid);
		if (store->isInitilized())
			emit store->addingHold(false);
		return false;
	}
	// Handlers are registered but none serves this platform, so the channel could never be updated
	// and is removed.
	if (!handler) {
		store->removeChannelInfo(uuid, false, false);
		emit store->addingHold(false);
		return false;
	}
	store->holdLocker();
	const bool updated = cu_value<bool>(record, g_isUpdated, false);
	handler->resetData(2);
	// Read again, so that the request carries the record as it stands after resetData.
	record = store->getChannelInfo(uuid);
	log_flow(false, VTO_LOG_INFO, cu_k_module, updated ? "Update Channel" : "Add Channel", __FILE__, __LINE__,
		 "try get channel info :%s", platform.toUtf8().constData());
	// The callback holds the handler by shared pointer, which keeps it alive until the reply
	// arrives. Sorting comes before merging because the first record becomes the leader. The login
	// log follows the merge, so a record failed there for an empty nick name is logged as
	// LoginError.
	const auto callback = [handler, refresh](const QList<QVariantMap> &reply) {
		QList<QVariantMap> records = reply;
		handler->updateDisplayInfo(records);
		sortChannelsByKey(records, g_sortString);
		mergeNetChannels(records);
		if (refresh) {
			emit cu_store()->channelRefreshEnd(handler->getPlatformName());
			return;
		}
		for (const QVariantMap &one : records)
			cu_login_log(one);
	};
	// The request did not start, so the hold taken above is ended here instead of in
	// mergeNetChannels.
	if (!handler->tryToUpdate(record, callback)) {
		cu_error(QStringLiteral("Error on update platform:") + platform);
		finishChannelTask();
		return false;
	}
	return true;
}

bool tryUpdateChannel(const QString &uuid)
{
	const QVariantMap record = cu_store()->getChannelInfo(uuid);
	if (record.isEmpty())
		return false;
	const int type = cu_value<int>(record, g_data_type, ChannelType);
	if (type == ChannelType)
		return updateChannelTypeFromNet(uuid, false);
	if (type >= RTMPType) {
		if (syncRtmpChannel(uuid))
			return true;
		// Not sent yet (the start-up refresh runs): the add ends here, and
		// the sync that closes the refresh uploads what the back end lacks.
		channelUpdateFinished(uuid);
		return false;
	}
	return true;
}

bool syncRtmpChannel(const QString &uuid)
{
	VTOChannelDataAPI *store = cu_store();
	if (!store->isInitilized())
		return false;
	const QVariantMap record = store->getChannelInfo(uuid);
	if (record.isEmpty())
		return false;
	// An empty sequence id means the back end has not yet given this channel one, so it is sent as
	// new; otherwise the existing entry is updated.
	if (cu_value<QString>(record, g_customUserDataSeq, {}).isEmpty())
		return RTMPAddToVelto(uuid);
	return RTMPUpdateToVelto(uuid);
}

void refreshAllChannels()
{
	VTOChannelDataAPI *store = cu_store();
	emit store->holdOnChannelArea(true);
	const QMap<QString, QVariantMap> all = store->getAllChannelInfo();
	if (!all.isEmpty()) {
		// The refresh itself counts as running, so that no reply ending
		// inside the loop finds the store idle.
		store->holdLocker();
		store->notifyWizardRefreshState(true);
		// mergeNetChannel reads this value: during a refresh, newly found sub-channels start
		// undisplayed, and the settings dialog opens without a platform name.
		store->setTransactionsValue(g_CMDType, RefreshChannel);
		// The task may run after the store is gone; the guarded pointer then reads as null and
		// nothing is invoked.
		const QPointer<VTOChannelDataAPI> target(store);
		store->addTask(
			[target](const QVariant &) {
				if (target)
					QMetaObject::invokeMethod(target, "startUpdateScheduleList",
								  Qt::QueuedConnection);
			},
			channel_commands_main_window());
		for (const QVariantMap &record : all)
			if (cu_value<bool>(record, g_isLeader, true))
				refreshChannel(record.value(g_channelUUID).toString());
		// Taken back without waiting: a plain acquire would block the
		// store's thread on a count the replies already lowered.
		store->tryTakeBackHold();
	}
	// Sent even when the store is empty, because the back end may hold address channels that the
	// store does not.
	emit store->sigUpdateAllRtmp();
	emit store->holdOnChannelArea(false);
}

void refreshChannel(const QString &uuid)
{
	const QVariantMap record = cu_store()->getChannelInfo(uuid);
	if (record.isEmpty())
		return;
	const int type = cu_value<int>(record, g_data_type, ChannelType);
	if (type == ChannelType)
		updateChannelTypeFromNet(uuid, true);
	else if (type > DownloadType)
		reviewChannelStatus(uuid);
}

void reviewChannelStatus(const QString &uuid)
{
	VTOChannelDataAPI *store = cu_store();
	const QVariantMap record = store->getChannelInfo(uuid);
	// A missing status reads as LoginError, so such a channel becomes Valid as well. No service is
	// asked here; the stored status alone decides.
	switch (cu_value<int>(record, g_channelStatus, LoginError)) {
	case LoginError:
		store->setChannelInfoValue<int>(uuid, g_channelStatus, Valid);
		emit store->channelModified(uuid);
		break;
	case Expired:
	case LoginExpired:
		emit store->sigTryRemoveChannel(uuid, true, false);
		// The name comes from the copy read before the removal was requested, so it is still
		// available.
		if (cu_value<QString>(record, QStringLiteral("fix_platform_name"), {}) ==
		    QLatin1String("TORVU Cloud B2B"))
			emit store->sigB2BChannelEndLivingCheckExpired(
				cu_value<QString>(record, cu_k_channel_name, {}));
		break;
	default:
		emit store->channelModified(uuid);
		break;
	}
}

void reviewAllChannelsStatus()
{
	for (const QVariantMap &record : cu_store()->getAllChannelInfo()) {
		const int type = cu_value<int>(record, g_data_type, ChannelType);
		if (type == ChannelType || type > DownloadType)
			reviewChannelStatus(record.value(g_channelUUID).toString());
	}
}

void sortChannelsByKey(QList<QVariantMap> &records, const QString &key)
{
	// The keys are compared as text, so "10" comes before "9", and a record without the key comes
	// first. Equal keys keep the order of the reply.
	std::stable_sort(records.begin(), records.end(), [&key](const QVariantMap &a, const QVariantMap &b) {
		return a.value(key).toString() < b.value(key).toString();
	});
}

void mergeNetChannels(QList<QVariantMap> &records)
{
	VTOChannelDataAPI *store = cu_store();
	// An empty reply still has to end the operation that the request opened.
	if (records.isEmpty()) {
		finishChannelTask();
		return;
	}
	const QString platform = cu_value<QString>(records.first(), cu_k_channel_name, {});
	const QSharedPointer<ChannelDataBaseHandler> handler = store->getHandler(platform);
	const bool multi = handler && handler->isMultiChannelAccount();
	const int cmdType = store->getTransactionsCMDType();
	// Taken before merging, so that the stale check below compares the reply with the earlier list
	// and not with records just added.
	const QList<QVariantMap> stored = store->getAllChannelInfoByPlatform(platform, ChannelType);
	QList<QVariantMap> merged;
	// Turns false when merging stops early. The merged list then covers only part of the reply,
	// and removing by it would drop channels that were simply not reached.
	bool whole = true;
	for (int index = 0; index < records.size(); ++index) {
		if (!mergeNetChannel(stored, platform, index, records, merged, cmdType, multi)) {
			whole = false;
			break;
		}
	}
	// Equal sizes can hide an exchange in a multi-channel account: with a and b stored and b and c
	// in the reply, both lists hold two, yet a must go. Other accounts are checked only when the
	// sizes differ.
	if (whole && (multi || merged.size() != stored.size()))
		removeStaleSubChannels(stored, merged);
	store->getSortedChannels();
	// Stops at the first record that does not end as valid, so one reply queues at most one error
	// from this loop.
	for (const QVariantMap &record : merged)
		if (!handleChannelStatus(record))
			break;
	finishChannelTask();
}

// Returns false to stop the whole merge. The record is edited in place, so the caller's list shows
// the leader flag and any changed status.
bool mergeNetChannel(const QList<QVariantMap> &stored, const QString &platform, int index, QList<QVariantMap> &records,
		     QList<QVariantMap> &merged, int cmdType, bool multi)
{
	VTOChannelDataAPI *store = cu_store();
	QVariantMap &record = records[index];
	record[g_isLeader] = index == 0;
	if (cu_value<QString>(record, g_nickName, {}).isEmpty()) {
		cu_error(QStringLiteral("empty nick name:") + platform);
		record[g_channelStatus] = int(LoginError);
		return false;
	}
	// Appended without being stored, so that handleChannelStatus can report the failure while the
	// stored record keeps its earlier values.
	if (cu_value<int>(record, g_channelStatus, LoginError) == LoginError) {
		merged.append(record);
		return false;
	}
	if (!multi) {
		store->setChannelInfo(record, false, false);
		merged.append(record);
		return true;
	}
	// Dropped so that the overlay below cannot overwrite the display state held in the store.
	record.remove(g_displayState);
	const QString subId = cu_value<QString>(record, g_subChannelId, {});
	const auto same = std::find_if(stored.cbegin(), stored.cend(), [&subId](const QVariantMap &one) {
		return cu_value<QString>(one, g_subChannelId, {}) == subId;
	});
	if (same != stored.cend()) {
		// The reply's values win and keys it lacks survive: stored {name: A, x: 1} with reply
		// {name: B} gives {name: B, x: 1}.
		QVariantMap copy = *same;
		for (auto it = record.cbegin(); it != record.cend(); ++it)
			copy.insert(it.key(), it.value());
		store->setChannelInfo(copy, false, false);
		merged.append(copy);
		return true;
	}
	const QString fixName = stored.isEmpty()
					? QString()
					: cu_value<QString>(stored.first(), QStringLiteral("fix_platform_name"), {});
	QVariantMap added = createDefaultChannelInfo(fixName, ChannelType, platform);
	// Marked as not yet updated, so a failure is handled as a failed add, with removal and
	// channelCreateError. Only the first record of a user's add is displayed: of three new ones,
	// index 0 gets true, 1 and 2 get false.
	record[g_isUpdated] = false;
	record[g_displayState] = index == 0 && cmdType == AddChannel;
	for (auto it = record.cbegin(); it != record.cend(); ++it)
		added.insert(it.key(), it.value());
	store->addChannelInfo(added, false);
	merged.append(added);
	queueShowSettingsIfNeeded(int(records.size()), cmdType, platform);
	return true;
}

// Needs the merged list of a complete reply, since a stored channel whose sub-channel id is absent
// from it is removed.
void removeStaleSubChannels(const QList<QVariantMap> &stored, const QList<QVariantMap> &merged)
{
	for (const QVariantMap &record : stored) {
		const QString subId = cu_value<QString>(record, g_subChannelId, {});
		const bool listed = std::any_of(merged.cbegin(), merged.cend(), [&subId](const QVariantMap &one) {
			return cu_value<QString>(one, g_subChannelId, {}) == subId;
		});
		if (!listed)
			cu_store()->removeChannelInfo(record.value(g_channelUUID).toString(),
						      cu_value<bool>(record, g_isUpdated, false), false);
	}
}

// Returns true only for a valid, named channel. The g_isUpdated flag separates a channel already
// in use, which keeps its own error text, from one just added, which is taken out again with a
// text saying so.
bool handleChannelStatus(const QVariantMap &record)
{
	VTOChannelDataAPI *store = cu_store();
	const QString uuid = record.value(g_channelUUID).toString();
	const bool updated = cu_value<bool>(record, g_isUpdated, false);
	switch (cu_value<int>(record, g_channelStatus, LoginError)) {
	case LoginError:
		// Asked first, because an expired session sends the user to sign in and should not be
		// followed by a second message about the channel.
		if (!updated && cu_session_expired(record, uuid))
			return false;
		addErrorInfo(updated ? record : cu_not_added(record));
		if (!updated) {
			emit store->sigTryRemoveChannel(uuid, false, false);
			emit store->channelCreateError(uuid);
		}
		return false;
	case Error:
		addErrorInfo(updated ? record : cu_not_added(record));
		emit store->sigTryRemoveChannel(uuid, updated, false);
		if (!updated)
			emit store->channelCreateError(uuid);
		return false;
	case EmptyChannel:
	case 4:
		// The channel stays in the store with a text explaining why it cannot be used yet. The add
		// or update counts as finished, although false is returned.
		store->setChannelInfoValue<int>(uuid, g_channelUserStatus, 0);
		store->setChannelInfoValue<QString>(uuid, g_errorString, lookup_text("Channels.emptyChannelError"));
		emit store->channelGoToInitialize(uuid);
		channelUpdateFinished(uuid);
		return false;
	case UnInitialized:
		store->setChannelInfoValue<int>(uuid, g_channelUserStatus, 0);
		store->setChannelInfoValue<QString>(uuid, g_errorString, lookup_text("Channels.initialChannelError"));
		channelUpdateFinished(uuid);
		return false;
	case Expired:
	case LoginExpired:
		// Its sign-in's token exchange failed: a channel just added goes,
		// with the reason, rather than stay in the strip unusable.
		if (!updated && cu_session_expired(record, uuid))
			return false;
		if (!updated) {
			addErrorInfo(cu_not_added(record));
			emit store->sigTryRemoveChannel(uuid, false, false);
			emit store->channelCreateError(uuid);
			return false;
		}
		// A channel that worked before is not removed here; its expiry is only announced.
		emit store->channelExpired(uuid, true);
		return false;
	case Valid: {
		if (cu_value<QString>(record, g_nickName, {}).isEmpty()) {
			const QString name = cu_value<QString>(record, cu_k_channel_name, {});
			cu_error(QStringLiteral("empty nick name:") + name);
			addErrorInfo(VTOErrorHandler::instance()->getAlertStringByVeltoCode(
				VTOErrorHandler::k_code_nothing_to_show, name, QString()));
			return false;
		}
		store->setChannelInfoValue<bool>(uuid, g_isUserAsked, false);
		channelUpdateFinished(uuid);
		return true;
	}
	default:
		return false;
	}
}

void addErrorInfo(const QVariantMap &record)
{
	QVariant retData = record.value(g_errorRetdata);
	if (retData.metaType() == QMetaType::fromType<QVariant>())
		retData = retData.value<QVariant>();
	// An error text that is present but empty is used as it is; only a missing one is replaced by
	// the general text.
	const QString text = record.contains(g_errorString) ? record.value(g_errorString).toString()
							    : lookup_text("server.unknown.error");
	cu_store()->addPendingError({{g_errorRetdata, retData}, {g_errorString, text}});
}

void addErrorInfo(const VTOErrorHandler::RetData &retData)
{
	cu_store()->addPendingError(
		{{g_errorRetdata, QVariant::fromValue(retData)}, {g_errorString, retData.alertMsg}});
}

void setShowSettingTransation(const QString &platformName)
{
	QObject *main = channel_commands_main_window();
	// The task carries a name so that queueShowSettingsIfNeeded can tell whether one is already
	// waiting.
	cu_store()->addTask([](const QVariant &name) { showChannelsSetting(name.toString()); }, platformName,
			    qobject_cast<QMainWindow *>(main), cu_k_settings_task);
}

void queueShowSettingsIfNeeded(int count, int cmdType, const QString &platformName)
{
	// A single channel leaves nothing to choose. mergeNetChannel calls this for each new
	// sub-channel, so the count of waiting tasks keeps a reply with three of them from opening
	// three dialogs.
	if (count < 2 || cu_store()->taskCountByName(cu_k_settings_task) > 0)
		return;
	setShowSettingTransation(cmdType == AddChannel ? platformName : QString());
}
