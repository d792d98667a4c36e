/*
 * Tells the user about a closed dock until the warning is turned off. Both closeEvent handlers
 * call post_dock_close_warning, which queues show_dock_close_warning on the application object;
 * ticking the box there saves the flag that the next post reads.
 */
#include "window-dock.hpp"
#include "app-access.hpp"

#include "locale.hpp"
#include "obs-app.hpp"
#include "window-basic-main.hpp"

#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOViews.h>

#include <util/config-file.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMetaObject>
#include <QShowEvent>

namespace {

constexpr const char *k_section = "General";
constexpr const char *k_warned_key = "WarnedAboutClosingDocks";

} // namespace

void post_dock_close_warning()
{
	config_t *config = global_config();
	if (!config)
		return;
	const OBSBasic *main = main_window();
	// A null main window does not suppress the warning; only a closing one or the saved flag does.
	if ((main && main->IsClosing()) || config_get_bool(config, k_section, k_warned_key))
		return;
	// Queued, so the box comes after the dock has gone.
	QMetaObject::invokeMethod(App(), "Exec", Qt::QueuedConnection, Q_ARG(VoidFunc, show_dock_close_warning));
}

void show_dock_close_warning()
{
	// Checked here as well because the call was queued: exit may have begun since it was posted.
	if (vto_get_app_exiting())
		return;
	const VTOAlertView::Result result = VTOAlertView::information(
		vto_get_main_view(), lookup_text("DockCloseWarning.Title"), lookup_text("DockCloseWarning.Text"),
		lookup_text("DoNotShowAgain"), false, QDialogButtonBox::Ok, QDialogButtonBox::Ok);
	// Without the tick nothing is stored, so the next closed dock warns again.
	if (!result.checkBoxChecked)
		return;
	config_t *config = global_config();
	if (!config)
		return;
	config_set_bool(config, k_section, k_warned_key, true);
	config_save_safe(config, "tmp", nullptr);
}

OBSDock::OBSDock(QWidget *parent) : VTODock(parent) {}

OBSDock::~OBSDock() = default;

void OBSDock::setCssNames(const QStringList &names)
{
	// Names add up over calls: {A} and then {B} leaves {A, B}, while only the new names are passed
	// on to the widget.
	sheets += names;
	vto_add_css(this, names);
}

void OBSDock::closeEvent(QCloseEvent *event)
{
	post_dock_close_warning();
	VTODock::closeEvent(event);
}

void OBSDock::showEvent(QShowEvent *event)
{
	setProperty("vis", true);
	QWidget::showEvent(event);
}

OBSDockOri::OBSDockOri(QWidget *parent) : QDockWidget(parent) {}

OBSDockOri::~OBSDockOri() = default;

void OBSDockOri::closeEvent(QCloseEvent *event)
{
	post_dock_close_warning();
	QDockWidget::closeEvent(event);
}

void OBSDockOri::showEvent(QShowEvent *event)
{
	setProperty("vis", true);
	QWidget::showEvent(event);
}
