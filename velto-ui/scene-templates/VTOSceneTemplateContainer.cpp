#include "VTOSceneTemplateContainer.h"

VTOSceneTemplateContainer::VTOSceneTemplateContainer(DialogInfo info, QWidget *parent)
	: VTOSideBarDialogView(info, parent)
{
	setObjectName(QStringLiteral("sceneTemplateView"));
}
