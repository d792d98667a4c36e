#pragma once
// One support link of the browser-dock settings: its check button, dock
// name, address and a button that opens the page in the user's browser.

#include "VTOZRB2bBroSettingsManager.h"

#include <QFrame>

#include <memory>

namespace Ui {
class VTOZRB2bBroSettingsItem;
}

class VTOZRB2bBroSettingsItem : public QFrame {
	Q_OBJECT

public:
	explicit VTOZRB2bBroSettingsItem(const VTOZRB2bBroSettingsData &data, QWidget *parent = nullptr);
	~VTOZRB2bBroSettingsItem() override;

	// The record the row was built from; later checks do not change it.
	VTOZRB2bBroSettingsData getData() const { return data; }
	// A change emits itemSelected.
	void setItemSelected(bool selected);
	bool isItemSelected() const;

signals:
	void itemSelected(bool select);

private:
	void openLink() const;

	std::unique_ptr<Ui::VTOZRB2bBroSettingsItem> ui;
	const VTOZRB2bBroSettingsData data;
};
