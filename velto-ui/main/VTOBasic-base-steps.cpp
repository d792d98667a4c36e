// The studio's work at steps of the base window: its own dialogs for adding
// a source and editing its properties, and the resolution a template asks for.

#include "VTOBasic.h"

#include "GuideTips/ResolutionTips/ResolutionGuidePage.h"
#include "VTOAddSourceView.h"
#include "VTOBasicProperties.h"
#include "studio-window.hpp"

namespace {

// Windows of the base alone (tests' windows among them) open the studio's
// dialogs too.
const bool k_studio_dialogs_registered = [] {
	set_studio_dialogs({
		[](OBSBasic *main, obs_source_t *source, unsigned int flag) -> QWidget * {
			return new VTOBasicProperties(main, OBSSource(source), flag);
		},
		[](QWidget *parent) { return VTOAddSourceView::ChooseSourceType(parent); },
		[](int width, int height, int fps) {
			ResolutionGuidePage::setVideoResolution(width, height, fps, true, false);
		},
	});
	return true;
}();

} // namespace

QString VTOBasic::chooseSourceType()
{
	return VTOAddSourceView::ChooseSourceType(this);
}

void VTOBasic::applyTemplateResolution(int width, int height, int fps)
{
	ResolutionGuidePage::setVideoResolution(width, height, fps, true, false);
}
