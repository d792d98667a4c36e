/*
 * Fetches the service's support links, shows them as selectable rows and maps them by index onto
 * the main window's browser docks. A refresh takes the reply through parseSupportUrls() to
 * updateUrls(), which stores the list in the shared manager, rebuilds the rows and then syncs the
 * docks. Toggling a row only adds to changeLog; Apply replays that log into the manager and shows
 * the flags on the docks. Showing the window, or switching to the list page, reads the flags back
 * from the docks and so drops toggles that were not applied.
 */
#include "VTOZRB2bBrowserSettings.h"
#include "ui_VTOZRB2bBrowserSettings.h"

#include "VTOZRB2bBroSettingsItem.h"

#include "focus-list.hpp"
#include "frontend-api/VTOLoginUserInfo.h"
#include "log/log-wrappers.hpp"
#include "main/VTOBasic.h"
#include "main/VTOMainView.h"
#include "velto-login/VTOLoginDataHandler.h"
#include "window-dock-browser.hpp"

#include <host-api/host-api.h>
#include <host-api/window-config.h>
#include <libwidgetkit/VTOStyle.h>

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QImage>
#include <QJsonValue>
#include <QListWidget>
#include <QMap>
#include <QPixmap>
#include <QPushButton>
#include <QUuid>

#include <cstdlib>

namespace {

constexpr const char *k_zrb2b_settings_module = "VTOZRB2bBrowserSettings";
constexpr int k_zrb2b_service_disabled = 26001;
// Size of a dock that has no saved geometry to restore; otherwise these two are not used.
constexpr int k_zrb2b_dock_width = 460;
constexpr int k_zrb2b_dock_height = 600;
// The logo's width is derived from this height and the image's proportions.
constexpr int k_zrb2b_logo_height = 22;

// Whole numbers become their decimal text, so 42 reads "42". Null, booleans, arrays and objects
// give an empty string; the link then stays in the list without an address.
QString zrb2b_support_url_text(const QJsonValue &value)
{
	if (value.isDouble())
		// A number that is not a whole one (or out of range) reads 0.
		return QString::number(value.toInteger(0));
	if (value.isString())
		return value.toString();
	return {};
}

// The checked state of this action is what the window reads as a dock's visibility. A missing dock
// gives null, which callers have to handle.
QAction *zrb2b_view_action(const std::shared_ptr<QDockWidget> &dock)
{
	return dock ? dock->toggleViewAction() : nullptr;
}

void zrb2b_set_dock_titles(QDockWidget *dock, const QString &name)
{
	// A BrowserDock has a title of its own besides the window title; other docks get the window
	// title alone.
	if (auto *browser = qobject_cast<BrowserDock *>(dock))
		browser->setTitle(name);
	dock->setWindowTitle(name);
}

// A value that is no web address is never loaded: the dock shows a blank page.
void zrb2b_point_dock_at(QDockWidget *dock, const QString &name, const QString &url)
{
	auto *browser = qobject_cast<BrowserDock *>(dock);
	if (!browser)
		return;
	if (vto_zrb2b_is_web_address(url)) {
		browser->loadUrl(url.toUtf8().toStdString());
		return;
	}
	log_warn(false, k_zrb2b_settings_module, __FILE__, __LINE__,
		 "the support link of %s is not an http or https address: not loaded", name.toUtf8().constData());
	// Replaces the page loaded before, so that an old link does not stay on view under the new
	// name.
	browser->loadUrl("about:blank");
}

} // namespace

VTOZRB2bBrowserSettings::VTOZRB2bBrowserSettings(QWidget *parent)
	: VTOZRB2bBrowserSettings(DialogInfo{300, 50, 5, WindowConfigEnum::Zrb2bBrowserSettingsConfig}, parent)
{
}

VTOZRB2bBrowserSettings::VTOZRB2bBrowserSettings(const DialogInfo &info, QWidget *parent)
	: VTOSideBarDialogView(info, parent), ui(std::make_unique<Ui::VTOZRB2bBrowserSettings>())
{
	setObjectName(QStringLiteral("browserSettingsView"));
	setFixedSize(848, 570);
	ui->setupUi(content());
	setResizeEnabled(false);

	// Read once: dock names are built from this copy, so a later change of the service name does
	// not reach getDockName().
	serviceName = VTOLoginUserInfo::instance()->getZORPServiceName();
	setWindowTitle(tr("Zorpb2b.Browser.Settings.Title").arg(serviceName));
	ui->descriptionLabel->setText(tr("Zorpb2b.Browser.Settings.Description").arg(serviceName));
	ui->nameLabel->setText(tr("Zorpb2b.Browser.Settings.Name"));
	ui->urlLabel->setText(tr("Zorpb2b.Browser.Settings.Url"));
	ui->noNetworkLabel->setText(tr("Zorpb2b.Browser.Settings.No.Network.Desc"));
	ui->noContentLabel->setText(tr("Zorpb2b.Browser.Settings.No.Content.Desc"));

	ui->selectLabel->hide();
	// Set before currentChanged is connected below, so this switch runs no handler.
	ui->stackedWidget->setCurrentWidget(ui->noContentPage);
	ui->refreshBtn->setToolTip(tr("Zorpb2b.Browser.Settings.Refresh.Tooltip"));
	ui->refreshBtn->setAttribute(Qt::WA_AlwaysShowToolTips);
	ui->listWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	ui->listWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	vto_add_css(this, {QStringLiteral("VTOZRB2bBrowserSettings")});
	QPushButton *apply = ui->buttonBox->button(QDialogButtonBox::Ok);
	QPushButton *close = ui->buttonBox->button(QDialogButtonBox::Cancel);
	apply->setText(tr("Apply"));
	close->setText(tr("Close"));

	connect(ui->refreshBtn, &QPushButton::clicked, this, &VTOZRB2bBrowserSettings::onRefreshButtonClicked);
	connect(close, &QPushButton::clicked, this, &QWidget::close);
	connect(apply, &QPushButton::clicked, this, &VTOZRB2bBrowserSettings::onOkButtonClicked);
	// Fires only when the page really changes. A refresh that ends on the page already shown does
	// not come here, which is why updateUrls() updates the label and the logo itself.
	connect(ui->stackedWidget, &QStackedWidget::currentChanged, this, [this](int) {
		updateLogo();
		updateSelectLabel();
		if (ui->stackedWidget->currentWidget() == ui->listPage)
			refreshItemsFromDocks();
	});
	updateLogo();
}

VTOZRB2bBrowserSettings::~VTOZRB2bBrowserSettings() = default;

// ---- Support links and their docks ----

QString VTOZRB2bBrowserSettings::getDockName(const QString &key) const
{
	return serviceName + QLatin1Char('_') + key;
}

// A link without a dock counts as visible, so a link the service has just added starts out
// selected.
bool VTOZRB2bBrowserSettings::isDockVisible(const QString &dockName)
{
	VTOBasic *main = VTOBasic::instance();
	if (!main)
		return true;
	// Names and docks are parallel lists. value() gives a null pointer when the dock list is the
	// shorter one, and the answer is then true as well.
	const qsizetype index = main->getZrb2bBrowserDockNames().indexOf(dockName);
	if (index < 0)
		return true;
	QAction *view = zrb2b_view_action(main->getZrb2bBrowserDocks().value(index));
	return view ? view->isChecked() : true;
}

QList<VTOZRB2bBroSettingsData> VTOZRB2bBrowserSettings::parseSupportUrls(const QJsonObject &config) const
{
	QList<VTOZRB2bBroSettingsData> list;
	const QJsonObject links = config.value(QLatin1String("serviceSupportUrlPc")).toObject();
	// The iteration follows the sorted keys and not the reply's order: "b" sent before "a" still
	// gives a, then b. This order decides which dock index a link gets.
	for (auto it = links.begin(); it != links.end(); ++it) {
		VTOZRB2bBroSettingsData record;
		record.name = getDockName(it.key());
		record.url = zrb2b_support_url_text(it.value());
		// Taken from the dock that has this name now, so a refresh keeps a dock hidden that the
		// user had hidden.
		record.selected = isDockVisible(record.name);
		list.append(record);
	}
	return list;
}

void VTOZRB2bBrowserSettings::syncZrb2bBrowserDocks(QWidget *dialog)
{
	VTOBasic *main = VTOBasic::instance();
	if (!main)
		return;
	// Copies, so the loops below run over fixed lists whatever their calls do to the main window's
	// own.
	const QStringList names = main->getZrb2bBrowserDockNames();
	const QList<std::shared_ptr<QDockWidget>> docks = main->getZrb2bBrowserDocks();
	// Keyed by name and not by index, so a link that moves to another index keeps its place on
	// screen. With docks b, c and links a, b, c, dock 0 becomes a at the default size, dock 1
	// becomes b with b's old geometry, and c gets a new dock.
	QMap<QString, QByteArray> geometries;
	for (qsizetype i = 0; i < names.size() && i < docks.size(); ++i)
		if (docks[i])
			geometries.insert(names[i], docks[i]->saveGeometry());

	const QList<VTOZRB2bBroSettingsData> list = VTOZRB2bBroSettingsManager::instance()->getItems();
	if (list.size() < docks.size()) {
		for (qsizetype j = 0; j < list.size(); ++j)
			updateZrb2bBrowserDock(dialog, list[j], int(j), geometries.value(list[j].name));
		for (qsizetype j = list.size(); j < names.size(); ++j)
			main->RemoveDockWidget(names[j]);
		return;
	}
	// The list is at least as long as docks here, so list[j] is in range.
	for (qsizetype j = 0; j < docks.size(); ++j)
		updateZrb2bBrowserDock(dialog, list[j], int(j), geometries.value(list[j].name));
	for (qsizetype j = docks.size(); j < list.size(); ++j) {
		const VTOZRB2bBroSettingsData &record = list[j];
		BrowserDock *dock = main->createBrowserDock(record.name, record.url, QUuid::createUuid().toString(),
							    true, QByteArray());
		if (dock)
			dock->setVisible(record.selected);
	}
}

void VTOZRB2bBrowserSettings::updateZrb2bBrowserDock(QWidget *dialog, const VTOZRB2bBroSettingsData &record, int index,
						     const QByteArray &geometry)
{
	VTOBasic *main = VTOBasic::instance();
	if (!main)
		return;
	// A borrowed pointer: the main window's list keeps the dock alive, and an index past its end
	// gives null.
	QDockWidget *dock = main->getZrb2bBrowserDocks().value(index).get();
	if (!dock)
		return;
	const QString name = main->getZrb2bBrowserDockNames().value(index);
	const QString url = main->getZrb2bBrowserDockUrls().value(index);
	// A dock that already matches is neither moved nor reloaded, so a refresh with unchanged links
	// leaves its page and position alone.
	if (name == record.name && url == record.url && dock->toggleViewAction()->isChecked() == record.selected)
		return;

	zrb2b_set_dock_titles(dock, record.name);
	// No dock had this name before the sync, so there is no place to restore and the dock floats
	// near the dialog.
	if (geometry.isEmpty()) {
		dock->setFloating(true);
		dock->resize(k_zrb2b_dock_width, k_zrb2b_dock_height);
		// The offset is the difference in size, made positive: a dialog of 848 by 570 and a dock
		// of 460 by 600 give 388 to the right and 30 down.
		if (dialog)
			dock->move(dialog->pos() + QPoint(std::abs(dialog->width() - dock->width()),
							  std::abs(dialog->height() - dock->height())));
	} else {
		dock->restoreGeometry(geometry);
	}
	dock->setVisible(record.selected);
	// Written together with the visibility, here and in showSelectionOnDocks(), so that the two
	// agree.
	dock->setProperty("vis", record.selected);

	// name and url were read before any change, so these tests still compare with the dock's old
	// values.
	if (name != record.name) {
		main->setZrb2bBrowserDockName(index, record.name);
		dock->toggleViewAction()->setText(record.name);
		zrb2b_set_dock_titles(dock, record.name);
	}
	// Loading only on a new address keeps the current page through a mere rename or change of
	// visibility.
	if (url != record.url) {
		zrb2b_point_dock_at(dock, record.name, record.url);
		// The address is stored as received even when the dock shows the blank page. The next sync
		// then finds it equal and does not load or warn again.
		main->setZrb2bBrowserDockUrl(index, record.url);
	}
}

void VTOZRB2bBrowserSettings::showSelectionOnDocks()
{
	VTOBasic *main = VTOBasic::instance();
	if (!main)
		return;
	const QList<std::shared_ptr<QDockWidget>> docks = main->getZrb2bBrowserDocks();
	const QList<VTOZRB2bBroSettingsData> list = VTOZRB2bBroSettingsManager::instance()->getItems();
	// Flags and docks are paired by index alone, so with different counts a flag could land on
	// another link's dock.
	if (docks.size() != list.size()) {
		log_warn(false, k_zrb2b_settings_module, __FILE__, __LINE__,
			 "zrb2b browser settings item was not Synchronize with docks.");
		return;
	}
	for (qsizetype j = 0; j < docks.size(); ++j) {
		QDockWidget *dock = docks[j].get();
		if (!dock)
			continue;
		const bool selected = list[j].selected;
		const bool blocked = dock->blockSignals(true);
		// setChecked() does not emit triggered, the signal by which a dock's action shows or hides
		// it, so setVisible() is needed as well.
		dock->toggleViewAction()->setChecked(selected);
		dock->setVisible(selected);
		dock->setProperty("vis", selected);
		// Puts back the earlier state instead of false, so a block set by a caller survives.
		dock->blockSignals(blocked);
	}
}

// ---- The window ----

void VTOZRB2bBrowserSettings::onOkButtonClicked()
{
	VTOZRB2bBroSettingsManager::instance()->applySelections(changeLog);
	// The flags now stand in the manager, so a second Apply without new toggles changes none of
	// them.
	changeLog.clear();
	showSelectionOnDocks();
}

void VTOZRB2bBrowserSettings::onRefreshButtonClicked()
{
	// Tested before the running request, so a lost network shows the failure page even while an
	// answer is pending.
	if (!vto_get_network_state()) {
		showFailure("Zorpb2b.Browser.Settings.No.Network.Desc");
		return;
	}
	if (requestInFlight) {
		log_info(false, k_zrb2b_settings_module, __FILE__, __LINE__,
			 "The refresh browser settings urls request already exists, avoid duplicate request.");
		return;
	}
	// Set before the call, so that an answer given during it still leaves the flag cleared.
	requestInFlight = true;
	// The handler calls back on the main thread, and only while this window exists.
	VTOLoginDataHandler::instance()->getZRB2BServiceResFromRemote(
		[this](const QJsonObject &config) {
			const QJsonObject links = config.value(QLatin1String("serviceSupportUrlPc")).toObject();
			if (links.isEmpty()) {
				log_info(false, k_zrb2b_settings_module, __FILE__, __LINE__,
					 "There was no serviceSupportUrlPc field value was retrieved from the api.");
				// A reply without links is an answer and not a failure: it empties the list and
				// leads to the no-content page.
				updateUrls({});
			} else {
				updateUrls(parseSupportUrls(config));
			}
			// Cleared last: isRefreshing() stays true until the rows and docks are up to date.
			requestInFlight = false;
		},
		[this](const QJsonObject &, const VTOErrorHandler::RetData &record) {
			log_info(false, k_zrb2b_settings_module, __FILE__, __LINE__,
				 "There was some errors was retrieved from the api.");
			// The back end's own code, or the error table's row that names it.
			const bool disabled = record.backendCode == k_zrb2b_service_disabled ||
					      record.errorCode == k_zrb2b_service_disabled;
			// Only the page changes on a failure; the manager's list, the rows and the docks keep
			// their last state.
			showFailure(disabled ? "Zrb2b.Service.Disable.Status"
					     : "Zorpb2b.Browser.Settings.No.Network.Desc");
			requestInFlight = false;
		},
		this);
}

void VTOZRB2bBrowserSettings::showFailure(const char *textKey)
{
	ui->noNetworkLabel->setText(tr(textKey));
	ui->stackedWidget->setCurrentWidget(ui->noNetworkPage);
}

void VTOZRB2bBrowserSettings::updateUrls(const QList<VTOZRB2bBroSettingsData> &list)
{
	VTOZRB2bBroSettingsManager *manager = VTOZRB2bBroSettingsManager::instance();
	// Has to come before the sync, which reads the links from the manager and not from the
	// argument.
	manager->setItems(list);
	clearItems();
	addItems(list);
	changeLog = manager->getItemsBySelected(true);
	selectedCount = int(changeLog.size());
	syncZrb2bBrowserDocks(this);
	updateSelectLabel();
	updateLogo();
	// Switched last: a change to the list page re-reads the flags from the docks, which by now
	// belong to the new links.
	ui->stackedWidget->setCurrentWidget(list.isEmpty() ? ui->noContentPage : ui->listPage);
}

void VTOZRB2bBrowserSettings::clearItems()
{
	clear_list_widget_items(ui->listWidget);
}

void VTOZRB2bBrowserSettings::addItems(const QList<VTOZRB2bBroSettingsData> &list)
{
	for (const VTOZRB2bBroSettingsData &record : list) {
		// Created without a parent; setItemWidget() below hands the row to the list widget, which
		// then owns it.
		auto *row = new VTOZRB2bBroSettingsItem(record);
		connect(row, &VTOZRB2bBroSettingsItem::itemSelected, this,
			[this, row](bool checked) { onItemSelected(row, checked); });
		auto *item = new QListWidgetItem(ui->listWidget);
		// The item has no text, so without this hint its height would not follow the row's.
		item->setSizeHint(row->sizeHint());
		ui->listWidget->setItemWidget(item, row);
	}
}

void VTOZRB2bBrowserSettings::onItemSelected(VTOZRB2bBroSettingsItem *item, bool checked)
{
	// Counts changes, not states: it relies on the row reporting real changes only, since a
	// repeated value would make the count drift until the next re-read.
	selectedCount += checked ? 1 : -1;
	const VTOZRB2bBroSettingsData built = item->getData();
	bool found = false;
	for (VTOZRB2bBroSettingsData &entry : changeLog) {
		if (entry.name == built.name && entry.selected == built.selected) {
			entry.selected = checked;
			found = true;
			break;
		}
	}
	// The log need not hold the row: it starts with the selected entries alone, and Apply empties
	// it.
	if (!found)
		changeLog.append({built.name, built.url, checked});
	updateSelectLabel();
}

void VTOZRB2bBrowserSettings::refreshItemsFromDocks()
{
	VTOZRB2bBroSettingsManager *manager = VTOZRB2bBroSettingsManager::instance();
	for (int i = 0; i < ui->listWidget->count(); ++i) {
		auto *row =
			qobject_cast<VTOZRB2bBroSettingsItem *>(ui->listWidget->itemWidget(ui->listWidget->item(i)));
		if (!row)
			continue;
		// The docks decide here, so one closed or opened outside this window is picked up.
		const bool visible = isDockVisible(row->getData().name);
		row->setItemSelected(visible);
		manager->setItemSelected(row->getData(), visible);
	}
	// Rebuilt after the loop, which replaces whatever the row updates may have added through
	// onItemSelected().
	changeLog = manager->getItemsBySelected(true);
	selectedCount = int(changeLog.size());
	updateSelectLabel();
}

void VTOZRB2bBrowserSettings::updateSelectLabel()
{
	ui->selectLabel->setText(tr("Zorpb2b.Browser.Settings.Selected").arg(selectedCount));
	ui->selectLabel->setVisible(selectedCount > 0 && ui->stackedWidget->currentWidget() == ui->listPage);
}

void VTOZRB2bBrowserSettings::updateLogo()
{
	const QString path = VTOLoginDataHandler::instance()->getZRB2BServiceOutroPath();
	// An empty path, a missing file and an unreadable image all end as a null image, so one test
	// below covers them.
	const QImage image = path.isEmpty() || !QFileInfo(path).isFile() ? QImage() : QImage(path);
	if (image.isNull() || image.height() <= 0) {
		ui->logoWidget->hide();
		return;
	}
	// An image of 200 by 50 gives a width of 200 * 22 / 50 = 88; fractions are cut off. The pixmap
	// below is four times that in each direction, 352 by 88.
	const int width = int(image.width() * double(k_zrb2b_logo_height) / image.height());
	const QImage scaled =
		image.scaled(4 * width, 4 * k_zrb2b_logo_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
	ui->logo->setFixedWidth(width);
	ui->logo->setPixmap(QPixmap::fromImage(scaled));
	ui->logoWidget->show();
}

void VTOZRB2bBrowserSettings::closeEvent(QCloseEvent *event)
{
	// Closing only hides: the rows and the docks' pairing stay.
	hide();
	// An accepted close event would let Qt go on with the close.
	event->ignore();
}

void VTOZRB2bBrowserSettings::showEvent(QShowEvent *event)
{
	// Done before the base class handles the event; toggles left over from before the window was
	// hidden are lost here.
	refreshItemsFromDocks();
	VTOSideBarDialogView::showEvent(event);
	// Reported from the show and hide events, so the side bar follows whichever way the window was
	// shown or hidden.
	if (VTOBasic *main = VTOBasic::instance())
		if (VTOMainView *frame = main->getMainView())
			frame->updateSideBarButtonShowMode(WindowConfigEnum::Zrb2bBrowserSettingsConfig, true);
}

void VTOZRB2bBrowserSettings::hideEvent(QHideEvent *event)
{
	VTOSideBarDialogView::hideEvent(event);
	if (VTOBasic *main = VTOBasic::instance())
		if (VTOMainView *frame = main->getMainView())
			frame->updateSideBarButtonShowMode(WindowConfigEnum::Zrb2bBrowserSettingsConfig, false);
}
