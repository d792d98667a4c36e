#pragma once
// The side-bar window in which a broadcaster of a cloud-B2B service chooses
// which of the service's support pages the main window shows as browser
// docks; it also keeps those docks in step with the service's links.

#include "VTOZRB2bBroSettingsManager.h"

#include "common/VTOSideBarDialogView.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

namespace Ui {
class VTOZRB2bBrowserSettings;
}

class VTOZRB2bBroSettingsItem;

class VTOZRB2bBrowserSettings : public VTOSideBarDialogView {
	Q_OBJECT

public:
	// Feature 15's side-bar information (300 by 50, gap 5).
	explicit VTOZRB2bBrowserSettings(QWidget *parent = nullptr);
	VTOZRB2bBrowserSettings(const DialogInfo &info, QWidget *parent);
	~VTOZRB2bBrowserSettings() override;

	// A configuration request of a refresh is running.
	bool isRefreshing() const { return requestInFlight; }

	// ---- Support links and their docks ----
	// The service name, an underscore and the key.
	QString getDockName(const QString &key) const;
	// True when no cloud-B2B dock has the name, else the first such dock's
	// view action.
	static bool isDockVisible(const QString &dockName);
	// The configuration's "serviceSupportUrlPc", in key order.
	QList<VTOZRB2bBroSettingsData> parseSupportUrls(const QJsonObject &config) const;
	// The main window's cloud-B2B docks brought in line with the manager's
	// list: paired by index, the surplus removed or the missing created.
	static void syncZrb2bBrowserDocks(QWidget *dialog);
	static void updateZrb2bBrowserDock(QWidget *dialog, const VTOZRB2bBroSettingsData &record, int index,
					   const QByteArray &geometry);
	// The manager's flags shown on the docks; none changes when the counts differ.
	static void showSelectionOnDocks();

public slots:
	void onOkButtonClicked();
	void onRefreshButtonClicked();

protected:
	void closeEvent(QCloseEvent *event) override;
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;

private:
	void updateUrls(const QList<VTOZRB2bBroSettingsData> &list);
	void clearItems();
	void addItems(const QList<VTOZRB2bBroSettingsData> &list);
	void onItemSelected(VTOZRB2bBroSettingsItem *item, bool checked);
	void refreshItemsFromDocks();
	void updateSelectLabel();
	void updateLogo();
	void showFailure(const char *textKey);

	std::unique_ptr<Ui::VTOZRB2bBrowserSettings> ui;
	QString serviceName;
	// Selection changes since the list was installed or re-read, replayed by Apply.
	QList<VTOZRB2bBroSettingsData> changeLog;
	int selectedCount = 0;
	bool requestInFlight = false;
};
