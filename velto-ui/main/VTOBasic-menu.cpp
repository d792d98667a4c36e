// The main menu popup and its help, view, virtual-camera and laboratory entries.

#include "VTOBasic.h"

#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "common/VTOOpenSourceView.h"
#include "common/VTOWebPageOpener.h"
#include "frontend-api/VTOAboutView.h"
#include "frontend-api/VTOContactView.h"

#include <QPointer>

#include "laboratory/VTOLaboratory.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main-menu-hook.hpp"
#include "obs-app.hpp"
#include "source-type-table.hpp"
#include "ui_OBSBasic.h"

#include <host-api/host-api.h>
#include <host-api/language-match.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libbasekit/url-safety.h>
#include <libjournal/journal.h>
#include <libwidgetkit/VTOViews.h>

#include <QAbstractButton>
#include <QCursor>
#include <QMenu>
#include <QPushButton>
#include <QUrl>

namespace {

constexpr const char *k_module = "main/main-menu";

// The product web site's page; refused and logged when no site is set.
void open_site_page(const QString &pathAndQuery, bool secure = false)
{
	QUrl site(vto::settings::productSiteUrl(), QUrl::StrictMode);
	// Some pages are asked for over https whatever scheme the setting names;
	// the local back end on this machine serves them over plain http.
	const QString host = site.host();
	const bool local = vto_is_loopback_host(host);
	if (secure && site.isValid() && !host.isEmpty() && !local)
		site.setScheme(QStringLiteral("https"));
	const QString base = site.isValid() ? site.toString(QUrl::FullyEncoded) : QString();
	vto::openWebPage(QUrl(base + pathAndQuery, QUrl::StrictMode));
}

QUrl obs_help_url()
{
	return QUrl(vto::settings::value(vto::settings::k_obs_help_url).trimmed(), QUrl::StrictMode);
}

bool app_locale_is_korean()
{
	const OBSApp *app = App();
	return app && qstrcmp(app->GetLocale(), "ko-KR") == 0;
}

} // namespace

void VTOBasic::showMainMenu()
{
	if (vto_get_app_exiting())
		return;
	// The press that closed the popup over the button must not open it again.
	if (mainMenuShown) {
		mainMenuShown = false;
		return;
	}
	mainMenuShown = true;
	auto *button = qobject_cast<QWidget *>(sender());
	const QPoint anchor = button ? button->mapToGlobal(button->rect().bottomLeft() + QPoint(0, 5)) : QCursor::pos();

	QMenu menu(this);
	vto_push_modal_view(&menu);
	menu.setObjectName(QStringLiteral("mainMenu"));
	menu.setWindowFlags(Qt::Popup | Qt::NoDropShadowWindowHint);
	// Plug-ins fill the Tools menu; with none of their entries it stays out.
	bool tools = false;
	for (const QAction *entry : ui->menuTools->actions())
		tools = tools || (!entry->isSeparator() && entry->isVisible());
	ui->menuTools->menuAction()->setVisible(tools);
	// The other project's help portal has no page here: only an address set
	// in the settings gives the entry something to open.
	ui->actionRepair->setVisible(vto::isWebPage(obs_help_url()));
	// The pages of the product's site, as Tools: listed only with a site to open.
	const bool site = vto::isWebPage(QUrl(vto::settings::productSiteUrl(), QUrl::StrictMode));
	for (QAction *page : {ui->actionWebsite, ui->actionHelpPortal, ui->actionVeltoPolicy})
		page->setVisible(site);
	menu.addActions(adjustedMenu());
	const bool outputs = vto_is_output_actived();
	logoutAction->setEnabled(!outputs);
	ui->profileMenu->setEnabled(!outputs);
	take_main_menu_button_press();
	mainMenuPopup = &menu;
	menu.exec(anchor);
	mainMenuPopup = nullptr;
	vto_pop_modal_view(&menu);

	// The set flag waits for the closing press to reach the button again.
	// X11 gives it to the popup only: nothing reaches the button, and the
	// next click would only clear the flag. A replayed press is posted
	// before this check and holds the button down.
	if (take_main_menu_button_press()) {
		const QPointer<QAbstractButton> pressed = qobject_cast<QAbstractButton *>(button);
		QMetaObject::invokeMethod(
			this,
			[this, pressed] {
				if (!pressed || !pressed->isDown())
					mainMenuShown = false;
			},
			Qt::QueuedConnection);
	}
}

void VTOBasic::on_actionShowAbout_triggered()
{
	VTOAboutView about(this);
	if (about.exec() != QDialog::Accepted)
		return;
	// After the dialog is gone: the check may show dialogs of its own.
	QMetaObject::invokeMethod(this, &VTOBasic::on_checkUpdate_triggered, Qt::QueuedConnection);
}

void VTOBasic::on_actionHelpPortal_triggered()
{
	open_site_page(QStringLiteral("/%1/faq/faq.html?app=pcapp").arg(vto_help_language_code()), true);
}

void VTOBasic::on_actionHelpOpenSource_triggered()
{
	vto_ui_step(false, k_module, "Main Menu Help Open Source License", "Click", __FILE__, __LINE__);
	VTOOpenSourceView view(this);
	view.exec();
}

void VTOBasic::on_actionDiscord_triggered() const
{
	// The address comes from the policy file: openWebPage takes web pages only.
	vto::openWebPage(QUrl(VTOSyncServerManager::instance()->getDiscordUrl(), QUrl::StrictMode));
}

void VTOBasic::on_actionWebsite_triggered() const
{
	open_site_page(vto_is_match_current_language(QLocale::Korean) ? QStringLiteral("/ko_kr/")
								      : QStringLiteral("/en_us/"));
}

void VTOBasic::on_actionContactUs_triggered(const QString &message, const QString &additionalMessage)
{
	// On the heap: closing the studio during a send may take the window,
	// and its children with it, before exec returns.
	const QPointer<VTOContactView> contact = new VTOContactView(message, additionalMessage, this);
	contact->exec();
	delete contact.data();
}

void VTOBasic::on_actionRepair_triggered() const
{
	vto::openWebPage(obs_help_url());
}

void VTOBasic::on_actionBlog_triggered() const
{
	const char *key = app_locale_is_korean() ? vto::settings::k_blog_kr_url : vto::settings::k_blog_en_url;
	vto::openWebPage(QUrl(vto::settings::value(key).trimmed(), QUrl::StrictMode));
}

void VTOBasic::on_actionStudioMode_triggered()
{
	if (sender() == ui->actionStudioMode)
		vto_ui_step(false, k_module, "Main Menu View Studio Mode", "Click", __FILE__, __LINE__);
	const bool on = IsPreviewProgramMode();
	vto_ui_step(false, "main/main-frame", on ? "Exit studio mode" : "Enter studio mode", "Click", __FILE__,
		    __LINE__);
	SetPreviewProgramMode(!on);
}

void VTOBasic::on_actionVeltoPolicy_triggered() const
{
	open_site_page(app_locale_is_korean() ? QStringLiteral("/ko_kr/policy/privacy_content.html")
					      : QStringLiteral("/en_us/policy/privacy_content.html"));
}

void VTOBasic::initVirtualCamMenu()
{
	if (!virtualCamMenu) {
		virtualCamMenu = new QMenu(lookup_text("Basic.MainMenu.virtualCamera"), this);
		virtualCamMenu->setObjectName(QStringLiteral("camMenu"));
		// Outputs set up again after a settings change may find the device.
		connect(this, &OBSBasic::VirtualCamEnabled, this, &VTOBasic::initVirtualCamMenu);
	}
	if (!virtualCamAction) {
		virtualCamAction = new QAction(
			lookup_text(VirtualCamActive() ? "Basic.Main.StopVirtualCam" : "Basic.Main.StartVirtualCam"),
			this);
		virtualCamAction->setCheckable(true);
		connect(virtualCamAction, &QAction::triggered, this, &OBSBasic::VirtualCamActionTriggered);
		connect(
			this, &VTOBasic::outputStateChanged, this,
			[this] {
				const bool active = VirtualCamActive();
				virtualCamAction->setChecked(active);
				virtualCamAction->setText(lookup_text(active ? "Basic.Main.StopVirtualCam"
									     : "Basic.Main.StartVirtualCam"));
			},
			Qt::QueuedConnection);
	}
	if (!virtualCamConfigAction) {
		virtualCamConfigAction = new QAction(lookup_text("Basic.Main.VirtualCamConfig"), this);
		connect(virtualCamConfigAction, &QAction::triggered, this, &OBSBasic::OpenVirtualCamConfig);
	}
	virtualCamMenu->addAction(virtualCamAction);
	virtualCamMenu->addAction(virtualCamConfigAction);
	virtualCamAction->setChecked(VirtualCamActive());
	virtualCamMenu->setEnabled(vcamEnabled);
}

void VTOBasic::initLabMenu()
{
	if (labAction)
		return;
	labAction = new QAction(lookup_text("Basic.MainMenu.File.laboratory"), this);
	labAction->setObjectName(QStringLiteral("actionLaboratory"));
	// Its shortcut works in the window with the menu closed.
	addAction(labAction);
	connect(labAction, &QAction::triggered, this, &VTOBasic::actionLaboratory_triggered);
}

void VTOBasic::actionLaboratory_triggered()
{
	// One laboratory at a time: the guarded pointer clears when it is destroyed.
	if (!laboratoryView) {
		auto *dialog = new VTOLaboratory(this);
		dialog->setObjectName(QStringLiteral("VTOLaboratory"));
		laboratoryView = dialog;
	}
	laboratoryView->show();
	laboratoryView->raise();
	laboratoryView->activateWindow();
}
