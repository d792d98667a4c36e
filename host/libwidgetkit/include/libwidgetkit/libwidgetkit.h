#pragma once
// Everything of the widget host library at once.

#include "libwidgetkit/HotKeyLocker.h"
#include "libwidgetkit/VTOAlertView.h"
#include "libwidgetkit/VTOCheckBox.h"
#include "libwidgetkit/VTOComboBox.h"
#include "libwidgetkit/VTODialogButtonBox.h"
#include "libwidgetkit/VTODialogView.h"
#include "libwidgetkit/VTODock.h"
#include "libwidgetkit/VTOHelpIcon.h"
#include "libwidgetkit/VTOStandardButton.h"
#include "libwidgetkit/VTOStyle.h"
#include "libwidgetkit/VTOSvg.h"
#include "libwidgetkit/VTOTitleBar.h"
#include "libwidgetkit/VTOToplevelView.h"
#include "libwidgetkit/VTOUiApp.h"
#include "libwidgetkit/VTOViews.h"
#include "libwidgetkit/VTOWidgetCloseHook.h"
