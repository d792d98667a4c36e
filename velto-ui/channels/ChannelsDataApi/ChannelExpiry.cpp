#include "ChannelExpiry.h"

#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "velto-login/VTOLoginMainView.h"

#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOViews.h>

namespace {

constexpr const char *k_module = "Channel";

// Shows the error handler's record as it stands and keeps the answer in it.
void show_ret_data(VTOErrorHandler::RetData &retData)
{
	const QString title = retData.alertTitle.isEmpty() ? lookup_text("Alert.Title") : retData.alertTitle;
	retData.clickedBtn = int(VTOAlertView::warning(vto_get_main_view(), title, retData.alertMsg,
						       QDialogButtonBox::Ok, QDialogButtonBox::Ok));
}

} // namespace

void handleVeltoTokenExpired(const VTOErrorHandler::RetData &retData)
{
	VTOErrorHandler::RetData shown = retData;
	show_ret_data(shown);
	vto_velto_change_over_login_view();
}

void vto_velto_change_over_login_view()
{
	// TODO(VTOLoginMainView): close the main window and sign in again in place, as the login pages will.
	log_info(false, k_module, __FILE__, __LINE__, "the sign-in expired; showing the login view");
	VTOLoginMainView *view = VTOLoginMainView::instance();
	view->changeView(VTOLoginMainView::k_login);
	view->show();
}
