/*
 * Finds the code that runs a platform's dialog by the platform's name. execLiveInfoDialog takes
 * the name and the uuid from the record, while the functions for single platforms pass a fixed
 * name to runRowNamed. Both ask the runners set for tests first and the table second. They differ
 * for a name found in neither: the record's way turns to the channel store's handler, runRowNamed
 * just gives 0.
 */
#include "VTOLiveInfoLauncher.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/afreecatv/VTOLiveInfoAfreecaTV.h"
#include "VTOPlatformApi/facebook/VTOLiveInfoFacebook.h"
#include "VTOPlatformApi/gavo/VTOLiveInfoGavo.h"
#include "VTOPlatformApi/torvutv/VTOLiveInfoTorvuTV.h"
#include "VTOPlatformApi/torvutv/VTOPlatformTorvuTV.h"
#include "VTOPlatformApi/twitch/VTOLiveInfoTwitch.h"
#include "VTOPlatformApi/youtube/VTOLiveInfoYoutube.h"
#include "VTOPlatformApi/zibbo/VTOLiveInfoZibbo.h"
#include "VTOPlatformApi/zrb2b/VTOLiveInfoZRB2B.h"
#include "channels/ChannelsDataApi/ChannelStartup.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOLiveInfoTorvuShoppingLIVE.h"
#include "log/log-wrappers.hpp"

#include <libwidgetkit/ChannelDefines.h>

#include <QMap>

#include <functional>

namespace {

constexpr const char *k_module = "VTOLiveInfoLauncher";

using RowRunner = std::function<int(const QString &uuid, const QVariantMap &record, QWidget *parent)>;

// The name is a key compared with the record's "fix_platform_name", so it must match to the letter
// and is not translated.
struct Row {
	const char *name;
	RowRunner run;
};

// In the order names are compared; the comparison is exact.
const QList<Row> &rows()
{
	// Built at the first call and kept from then on, so it does not depend on the order in which
	// globals are initialised.
	static const QList<Row> table = {
		{"Twitch", execLiveInfoDialogOfRow<VTOLiveInfoTwitch>},
		{"YouTube", execLiveInfoDialogOfRow<VTOLiveInfoYoutube>},
		// The former video service has no dialog of its own.
		{"K MOVA", [](const QString &, const QVariantMap &, QWidget *) { return 0; }},
		{"TORVU TV",
		 [](const QString &uuid, const QVariantMap &record, QWidget *parent) {
			 // The cast gives null both for a missing platform and for one of another type, and
			 // exec is handed that null; the template rows return 0 before building a dialog when
			 // the platform is missing.
			 return VTOLiveInfoTorvuTV::exec(
				 qobject_cast<VTOPlatformTorvuTV *>(vto::liveinfo::platformForRecord(uuid, record)),
				 vto::liveinfo::parentOrMainWindow(parent));
		 }},
		{"GAVO", execLiveInfoGavo},
		{"Facebook", execLiveInfoDialogOfRow<VTOLiveInfoFacebook>},
		{"afreecaTV", execLiveInfoDialogOfRow<VTOLiveInfoAfreecaTV>},
		{"Torvu Shopping LIVE",
		 [](const QString &uuid, const QVariantMap &record, QWidget *parent) {
			 // The main window is filled in here because the template passes a null parent on as
			 // it is.
			 return execLiveInfoDialogOfRow<VTOLiveInfoTorvuShoppingLIVE>(
				 uuid, record, vto::liveinfo::parentOrMainWindow(parent));
		 }},
		{"ZIBBO", [](const QString &uuid, const QVariantMap &record,
			     QWidget *parent) { return VTOLiveInfoZibbo::exec(uuid, record, parent); }},
		{"TORVU Cloud B2B", [](const QString &uuid, const QVariantMap &record,
				       QWidget *parent) { return VTOLiveInfoZRB2B::exec(uuid, record, parent); }},
	};
	return table;
}

QMap<QString, RowRunner> &testRunners()
{
	static QMap<QString, RowRunner> runners;
	return runners;
}

int runRowNamed(const char *name, const QString &uuid, const QVariantMap &record, QWidget *parent)
{
	// Looked up on each call, so a runner set or removed by a test counts from the next call on.
	if (const auto runner = testRunners().constFind(QLatin1String(name)); runner != testRunners().cend())
		return (*runner)(uuid, record, parent);
	for (const Row &row : rows()) {
		if (qstrcmp(row.name, name) == 0)
			return row.run(uuid, record, parent);
	}
	return 0;
}

} // namespace

int execLiveInfoTwitch(const QString &uuid, const QVariantMap &record, QWidget *parent)
{
	// Going through the table keeps this call and a record named "Twitch" on the same row, the
	// test runner included.
	return runRowNamed("Twitch", uuid, record, parent);
}

int execLiveInfoAfreecaTV(const QString &uuid, const QVariantMap &record, QWidget *parent)
{
	return runRowNamed("afreecaTV", uuid, record, parent);
}

int execLiveInfoFacebook(const QString &uuid, const QVariantMap &record, QWidget *parent)
{
	return runRowNamed("Facebook", uuid, record, parent);
}

namespace vto::liveinfo {

VTOPlatformBase *platformForRecord(const QString &uuid, const QVariantMap &record)
{
	return VTOPlatformApi::instance()->getPlatformById(uuid, record);
}

QWidget *parentOrMainWindow(QWidget *parent)
{
	return parent ? parent : getMainWindow();
}

void setDialogRunnerForTesting(const QString &name, DialogRunner runner)
{
	// An empty std::function tests as false and removes the entry; insert replaces an earlier
	// runner of the same name.
	if (runner)
		testRunners().insert(name, std::move(runner));
	else
		testRunners().remove(name);
}

} // namespace vto::liveinfo

int execLiveInfoDialog(const QVariantMap &record, QWidget *parent)
{
	// A record without this field gives an empty name, which matches no row of the table.
	const QString name = record.value(QStringLiteral("fix_platform_name")).toString();
	const QString uuid = record.value(channel_data::g_channelUUID).toString();
	if (const auto runner = testRunners().constFind(name); runner != testRunners().cend())
		return (*runner)(uuid, record, parent);
	for (const Row &row : rows()) {
		if (name == QLatin1String(row.name))
			return row.run(uuid, record, parent);
	}
	// The handler's view reports nothing back, so the caller gets 0 whether or not a handler was
	// found.
	if (const auto handler = VTOChannelDataAPI::instance()->getHandler(name))
		handler->showLiveInfo(uuid);
	return 0;
}
