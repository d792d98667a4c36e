/*
 * Gathers the dialog's widgets, layouts and spacer as plain pointers, so that the dialog's code
 * reaches them by name without searching the widget tree. The pointers start out null and setupUi
 * takes the content widget to build on. The struct has no destructor, so deleting it frees none of
 * the widgets it points to.
 */
#pragma once
// The widgets of the shopping-live live-information dialog, named as the
// style sheet and the slots know them.

#include "VTOLiveInfoTorvuShoppingLIVEProductList.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOShoppingCalenderCombox.h"

#include "VTOPlatformApi/common/VTOLiveInfoBase.h"
#include "VTOPlatformApi/common/VTOLiveInfoDualWidget.h"
#include "VTOPlatformApi/common/VTOScheduleCombox.h"
#include "VTOPlatformApi/common/VTOSelectImageButton.h"

#include <libwidgetkit/VTOHelpIcon.h>
#include <libwidgetkit/VTOLineEdit.h>
#include <libwidgetkit/VTORadioButton.h>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Ui {

// Two fields are declared with a leading ::, which makes the lookup take the global class even if
// Ui holds a struct of the same name, as it does for the product row.
struct VTOLiveInfoTorvuShoppingLIVE {
	QWidget *form = nullptr;
	QVBoxLayout *verticalLayout_3 = nullptr;
	QWidget *nvtTitleWidget = nullptr;
	QHBoxLayout *horizontalLayout_3 = nullptr;
	VTOLiveInfoDualWidget *dualWidget = nullptr;
	QScrollArea *scrollArea = nullptr;
	QWidget *scrollAreaWidgetContents = nullptr;
	QVBoxLayout *verticalLayout = nullptr;
	QWidget *thumbnaiBg = nullptr;
	::VTOSelectImageButton *thumbnailButton = nullptr;
	QLabel *starLabel = nullptr;
	QLabel *guideLabel = nullptr;
	QLabel *scheduleLabel = nullptr;
	PressRestoreButton<QPushButton> *linkButton = nullptr;
	VTOScheduleCombox *scheCombox = nullptr;
	QLabel *scheduleGuideLabel = nullptr;
	// A spacer is a layout item and not a QWidget: it has no visibility or object name and belongs
	// to the layout it is added to. To close its gap, change its size and invalidate that layout.
	QSpacerItem *scheduleGuideSpacer = nullptr;
	QLabel *liveTitleLabel = nullptr;
	VTOLineEdit *lineEditTitle = nullptr;
	QLabel *summaryLabel = nullptr;
	VTOLineEdit *summaryLineEdit = nullptr;
	QWidget *dateItemWidget = nullptr;
	QLabel *dateLabel = nullptr;
	QWidget *dateBgWidget = nullptr;
	QHBoxLayout *horizontalLayout_8 = nullptr;
	QHBoxLayout *horizontalLayout_12 = nullptr;
	VTOShoppingCalenderCombox *yearButton = nullptr;
	VTOShoppingCalenderCombox *apButton = nullptr;
	VTOShoppingCalenderCombox *hourButton = nullptr;
	QLabel *colonLabel = nullptr;
	VTOShoppingCalenderCombox *minuteButton = nullptr;
	QWidget *searchSettingWidget = nullptr;
	QLabel *searchTitleLabel = nullptr;
	QPushButton *searchIcon = nullptr;
	VTORadioButton *radioButton_allow = nullptr;
	VTORadioButton *radioButton_disallow = nullptr;
	QWidget *notifyWidget = nullptr;
	QLabel *notifyLabel = nullptr;
	VTOHelpIcon *helpLabel = nullptr;
	QWidget *notifyRadioButtonWidget = nullptr;
	VTORadioButton *sendRadioButton = nullptr;
	VTORadioButton *notSendRadioButton = nullptr;
	::VTOLiveInfoTorvuShoppingLIVEProductList *productWidget = nullptr;
	QFrame *bottomFrame = nullptr;
	QHBoxLayout *horizontalLayout = nullptr;
	QPushButton *cancelButton = nullptr;
	QPushButton *rehearsalButton = nullptr;
	QPushButton *okButton = nullptr;

	// Has to run before any field is used, since a field not yet assigned is null.
	void setupUi(QWidget *content);
};

} // namespace Ui
