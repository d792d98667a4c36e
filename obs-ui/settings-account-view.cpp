#include "settings-account-view.hpp"

#include "ui_OBSBasicSettings.h"

namespace {

// Made on first use: the studio's library registers while it loads.
settings_account_view_maker &account_view_maker()
{
	static settings_account_view_maker maker;
	return maker;
}

} // namespace

void set_settings_account_view_maker(settings_account_view_maker maker)
{
	account_view_maker() = std::move(maker);
}

void setup_settings_form(Ui_OBSBasicSettings &ui, QWidget *content)
{
	ui.setupUi(content);
	const settings_account_view_maker &make = account_view_maker();
	QWidget *place = ui.accountView;
	if (!make || !place)
		return;
	QWidget *section = make(place->parentWidget());
	if (!section)
		return;
	// The section takes the place's name and looks, so the page's sheet and
	// lookups find it as the form's own.
	section->setObjectName(place->objectName());
	section->setSizePolicy(place->sizePolicy());
	section->setMinimumSize(place->minimumSize());
	section->setStyleSheet(place->styleSheet());
	delete ui.formLayout_27->replaceWidget(place, section);
	// The form has polished its widgets by now: the section, made after
	// them, gets its sheet's fonts as it would have among them.
	if (place->testAttribute(Qt::WA_WState_Polished))
		section->ensurePolished();
	delete place;
	ui.accountView = section;
}
