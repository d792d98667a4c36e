#include "VTOShoppingHostChannel.h"

#include <host-api/live-controls.h>

#include <QCoreApplication>
#include <QDialogButtonBox>

int VTOShoppingHostChannel::exec()
{
	// TODO(VTOShoppingHostChannel): the consent dialog of its own; the plain agree/decline question until then.
	const int answer = vto_alert_error_message(
		m_parent, QCoreApplication::translate("VTOShoppingHostChannel", "Alert.Title"),
		QCoreApplication::translate("VTOShoppingHostChannel", "torvushopping.liveinfo.host.channel.tip"),
		QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Yes);
	return answer == QDialogButtonBox::Yes ? 1 : 0;
}
