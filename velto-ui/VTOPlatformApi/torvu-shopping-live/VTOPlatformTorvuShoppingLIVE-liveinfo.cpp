// The live-information step of a shopping-live channel: until its dialog
// exists, the broadcast prepared on the platform goes out as it stands.

#include "VTOPlatformTorvuShoppingLIVE.h"

#include "log/log-wrappers.hpp"

#include <QEventLoop>
#include <QPointer>

#include <memory>

int showLiveInfoDialog(VTOPlatformTorvuShoppingLIVE *platform, QWidget *)
{
	// TODO(VTOLiveInfoTorvuShoppingLIVE): the dialog that edits the broadcast, its products and schedules.
	if (!platform)
		return 0;
	log_info(false, "TorvuShoppingLIVE/LiveInfo", __FILE__, __LINE__,
		 "live information dialog requested; not available yet, the prepared broadcast is used");
	platform->syncChannelInfo();
	const VTOPlatformTorvuShoppingLIVE::PrepareLiveInfo &prepared = platform->prepareLiveInfo();
	// A rehearsal of a schedule may change it: what it was is restored after.
	if (prepared.liveType == 2 && !prepared.isNowLiving)
		platform->backupPrepareLiveInfo();
	QEventLoop loop;
	auto result = std::make_shared<int>(-1);
	platform->createLiving(
		[result, &loop](int kind, const VTOPlatformTorvuShoppingLIVE::LivingInfo &, const QByteArray &) {
			*result = kind == 0 ? 1 : 0;
			loop.quit();
		},
		&loop, VTOPlatformTorvuShoppingLIVE::aliveCheck(&loop));
	if (*result < 0)
		loop.exec();
	return qMax(*result, 0);
}
