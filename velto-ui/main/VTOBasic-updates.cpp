// The check-for-updates entry and the installers a finished update left
// behind.

#include "VTOBasic.h"

#include "VTONewIconActionWidget.h"
#include "app-version.hpp"
#include "frontend-api/VTONoticeView.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "ui_OBSBasic.h"

#include <host-api/version-check.h>
#include <libbasekit/basekit.h>

#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QWidgetAction>

namespace {
constexpr const char *k_update_module = "main/update";
constexpr const char *k_menu_module = "main/main-menu";
} // namespace

int VTOBasic::compareVersion(const QString &a, const QString &b)
{
	return vto_compare_dotted_versions(a, b);
}

namespace {

void replace_in(QWidget *container, QAction *oldAction, QAction *newAction, bool topLevel)
{
	for (QAction *action : container->actions()) {
		if (action->isSeparator()) {
			qDebug("this action is a separator");
			continue;
		}
		if (QMenu *menu = action->menu()) {
			if (topLevel)
				qDebug("action: %s", qUtf8Printable(action->text()));
			replace_in(menu, oldAction, newAction, false);
			continue;
		}
		if (action == oldAction) {
			container->insertAction(oldAction, newAction);
			container->removeAction(oldAction);
		}
	}
}

} // namespace

void VTOBasic::replaceMenuAction(QWidget *container, QAction *oldAction, QAction *newAction)
{
	if (container && oldAction && newAction)
		replace_in(container, oldAction, newAction, true);
}

void VTOBasic::removeOldUpdateInstallers()
{
	const QDir folder(vto_get_app_data_dir(QStringLiteral("VeltoCast")) + QStringLiteral("/updates"));
	const QString running = QString::fromLatin1(k_app_version);
	for (const QString &name : folder.entryList(QDir::Files | QDir::NoDotAndDotDot)) {
		if (!name.endsWith(QLatin1String(".exe"), Qt::CaseSensitive))
			continue;
		const QStringList parts = name.split(QLatin1Char('_'));
		if (parts.size() < 4)
			continue;
		QString version = parts.last();
		version.chop(4);
		// A newer installer is still to be run.
		if (compareVersion(version, running) != 1)
			QFile::remove(folder.filePath(name));
	}
}

void VTOBasic::createUpdateEntry()
{
	updateWidgetAction = new QWidgetAction(this);
	updateActionWidget = new VTONewIconActionWidget(ui->actionCheckForUpdates->text());
	updateActionWidget->setTextMarginLeft(20);
	updateActionWidget->setProperty("type", QStringLiteral("mainMenu"));
	connect(updateWidgetAction, &QAction::triggered, this, &VTOBasic::on_checkUpdate_triggered);
	updateWidgetAction->setDefaultWidget(updateActionWidget);
	replaceMenuAction(ui->menubar, ui->actionCheckForUpdates, updateWidgetAction);
}

void VTOBasic::on_checkUpdate_triggered()
{
	checkAppUpdate();
	if (vto_get_app_exiting())
		return;
	// Asked for by the user: a version put off earlier is offered too.
	if (m_checkUpdateResult == 1 || m_updateForceUpdate) {
		log_info(false, k_menu_module, __FILE__, __LINE__, "on_actionCheckUpdate_triggered ShowUpdateView");
		if (showUpdateView(this))
			startDownloading(m_updateForceUpdate);
		return;
	}
	if (m_checkUpdateResult != 2)
		return;
	log_info(false, k_menu_module, __FILE__, __LINE__, "on_actionCheckUpdate_triggered Show Lastest Version View");
	VTONoticeView latest(m_updateInfoUrl, lookup_text("Update.Lastest.Version.Title"), QString(), this);
	latest.exec();
	log_info(false, k_menu_module, __FILE__, __LINE__,
		 "on_actionCheckUpdate_triggered Finished Show Lastest Version View");
}
