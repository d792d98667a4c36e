/*
 * Builds one row for a support link and reports changes of its check button. The row works on its
 * own copy of the record: checking changes the button and emits itemSelected, and writing the
 * choice back is left to the receiver. The link button opens the address in the user's browser
 * once it has passed the web address test.
 */
#include "VTOZRB2bBroSettingsItem.h"
#include "ui_VTOZRB2bBroSettingsItem.h"

#include "log/log-wrappers.hpp"

#include <libwidgetkit/VTOStyle.h>

#include <QDesktopServices>
#include <QFontMetrics>
#include <QPushButton>
#include <QUrl>

#include <algorithm>

namespace {

constexpr const char *k_zrb2b_item_module = "VTOZRB2bBrowserSettings";
constexpr int k_zrb2b_url_label_max_width = 423;

} // namespace

VTOZRB2bBroSettingsItem::VTOZRB2bBroSettingsItem(const VTOZRB2bBroSettingsData &record, QWidget *parent)
	: QFrame(parent), ui(std::make_unique<Ui::VTOZRB2bBroSettingsItem>()), data(record)
{
	ui->setupUi(this);
	vto_add_css(this, {QStringLiteral("VTOZRB2bBrowserSettings")});

	// Before any connection: building the row tells nobody.
	ui->selectedBtn->setCheckable(true);
	ui->selectedBtn->setChecked(data.selected);
	vto_flush_style(ui->selectedBtn, "checked", data.selected);
	// toggled comes only when the state really changes, by click or by setItemSelected, so
	// itemSelected is not repeated for the same value.
	connect(ui->selectedBtn, &QPushButton::toggled, this, [this](bool checked) {
		vto_flush_style(ui->selectedBtn, "checked", checked);
		emit itemSelected(checked);
	});
	connect(ui->linkBtn, &QPushButton::clicked, this, &VTOZRB2bBroSettingsItem::openLink);

	ui->realNameLabel->SetText(data.name);
	// Measured in the style sheet's font.
	ui->realUrlLabel->ensurePolished();
	const int urlWidth = ui->realUrlLabel->fontMetrics().horizontalAdvance(data.url);
	// The label is as wide as its text up to the limit: 300 pixels of text give 300, 600 give 423.
	ui->realUrlLabel->setFixedWidth(std::min(urlWidth, k_zrb2b_url_label_max_width));
	ui->realUrlLabel->SetText(data.url);
}

VTOZRB2bBroSettingsItem::~VTOZRB2bBroSettingsItem() = default;

void VTOZRB2bBroSettingsItem::setItemSelected(bool selected)
{
	ui->selectedBtn->setChecked(selected);
	// Setting the state the button already has emits no toggled, so the style is refreshed here as
	// well.
	vto_flush_style(ui->selectedBtn, "checked", selected);
}

bool VTOZRB2bBroSettingsItem::isItemSelected() const
{
	return ui->selectedBtn->isChecked();
}

void VTOZRB2bBroSettingsItem::openLink() const
{
	// openUrl hands other schemes to the desktop too, so a file: address, for example, must be
	// stopped here.
	if (!vto_zrb2b_is_web_address(data.url)) {
		log_warn(false, k_zrb2b_item_module, __FILE__, __LINE__,
			 "the support link of %s is not an http or https address: not opened",
			 data.name.toUtf8().constData());
		return;
	}
	QDesktopServices::openUrl(QUrl(data.url, QUrl::StrictMode));
}
