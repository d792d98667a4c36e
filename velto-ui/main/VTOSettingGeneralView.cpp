#include "VTOSettingGeneralView.h"

VTOSettingGeneralView::VTOSettingGeneralView(QWidget *parent) : QWidget(parent)
{
	// TODO(VTOSettingGeneralView): the signed-in account's picture, names and actions
}

VTOSettingGeneralView::~VTOSettingGeneralView() = default;
